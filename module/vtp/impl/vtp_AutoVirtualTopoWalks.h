// The walks and measures round the model's vertices, edges and faces that the automatic virtual
// topology's passes share.
#pragma once

#include <cmath>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_ShapeQueries.h"
#include "gml/impl/gml_VertexGI.h"

namespace vtp_walks {


constexpr const char* kSource = "module/vtp/impl/vtp_AutoVirtualTopoBuilder";
constexpr int kMaxWalk = 1000000;
// A merge may leave no corner whose material angles add up to more than this (about 249.98
// degrees).
constexpr double kMergeCornerLimit = 4.363043877305505;
// Two turning angles this close count as equal when a short chain chooses its end.
constexpr double kEqualTurn = 0.01744;
// The short-chain rule of the restore looks this many edges ahead.
constexpr int kShortChainReach = 11;

inline double Radians(double degrees) { return degrees / 180.0 * M_PI; }

inline void Poll(int line) { cmdC_WIP::Get().CheckInterrupt(kSource, line); }

inline int Index(const gml_GeometricComponent* gc) { return gc ? gc->GetGCIndex() : 0; }

// The coedge's partner on its edge, or null.
inline const gml_CoedgeGI* Partner(const gml_CoedgeGI* c) {
    const gml_CoedgeGI* p = c ? c->NextOnEdge() : nullptr;
    return p == c ? nullptr : p;
}

// Every coedge of the partner ring, c first.
inline std::vector<const gml_CoedgeGI*> Ring(const gml_CoedgeGI* c) {
    std::vector<const gml_CoedgeGI*> ring;
    for (const gml_CoedgeGI* p = c; p && static_cast<int>(ring.size()) < kMaxWalk; p = p->NextOnEdge()) {
        ring.push_back(p);
        if (p->NextOnEdge() == c) break;
    }
    return ring;
}

// The coedges the vertex lists for its edges (one per edge).
inline std::vector<const gml_CoedgeGI*> EdgesAt(const gml_VertexGI* v) {
    std::vector<const gml_CoedgeGI*> out;
    if (!v) return out;
    int n = 0;
    gml_CoedgeGI** items = v->CircuitCoedges(n);
    if (!items) return out;
    for (int i = 0; i < n; ++i)
        if (items[i]) out.push_back(items[i]);
    mem_Free(items);
    return out;
}

// The same with repeated edges left out.
inline std::vector<const gml_CoedgeGI*> DistinctEdgesAt(const gml_VertexGI* v) {
    std::vector<const gml_CoedgeGI*> out;
    for (const gml_CoedgeGI* c : EdgesAt(v)) {
        bool repeat = false;
        for (const gml_CoedgeGI* k : out) repeat = repeat || c->SameEdge(k);
        if (!repeat) out.push_back(c);
    }
    return out;
}

inline std::vector<const gml_CoedgeGI*> FaceCoedges(const gml_FaceGI* face) {
    std::vector<const gml_CoedgeGI*> out;
    int n = 0;
    const gml_CoedgeGI** items = gml_GetFaceCoedges(face, n);
    if (!items) return out;
    out.assign(items, items + n);
    mem_Free(items);
    return out;
}

inline bool IsClosed(const gml_CoedgeGI* c) { return c->StartVertex() == c->EndVertex(); }
inline bool ClosedAt(const gml_CoedgeGI* c, const gml_VertexGI* v) { return c->StartVertex() == v && c->EndVertex() == v; }

inline const gml_VertexGI* FarEnd(const gml_CoedgeGI* c, const gml_VertexGI* v) { return gml_GetOtherEndVertex(c, v); }

inline bool Turning(const gml_VertexGI* v, const gml_CoedgeGI* a, const gml_CoedgeGI* b, double& angle) {
    return AngleBetweenEdgesAtVertex(v, a, b, angle);
}

inline bool MaterialAngle(const gml_VertexGI* v, const gml_CoedgeGI* c, const gml_FaceGI* face, double& angle) {
    if (!v || !c || !face) return false;
    try {
        angle = gml_GetMaterialAngle(*v, *c, *face);
        return true;
    } catch (gml_NotFoundException) {
        return false;
    }
}

// The sides of a chain: the start vertex of its first coedge and the end vertex of its last.
inline const gml_VertexGI* ChainStart(const gml_CoedgeList& chain) { return chain.GetCoedge(0)->StartVertex(); }
inline const gml_VertexGI* ChainEnd(const gml_CoedgeList& chain) { return chain.GetCoedge(chain.Size() - 1)->EndVertex(); }


}  // namespace vtp_walks
