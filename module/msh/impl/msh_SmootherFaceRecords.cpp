// The node smoother's face records: the coedges of a face and the vertices that may swap, locked
// seeds, the surface's seams and the tolerances of edges and faces.
#include <algorithm>
#include <vector>

#include "app/gsl/gsl_BBox.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"

namespace {

bool IsLocked(const dns_EdgeDensity* density) {
    return density && (density->EDStatus() == SEED_FIXED || density->SystemFixed());
}

}  // namespace

bool msh_Smoother::IsFaceIn2DSpace(const gml_FaceGI* face) { return gml_IsFaceIn2DSpace(face); }

void msh_Smoother::SetSurfaceData(const gml_FaceGI* face, bool inPlaneXY, msh_SurfaceData& surface) {
    surface = msh_SurfaceData();
    surface.inPlaneXY = inPlaneXY;
    if (inPlaneXY || !face) return;
    surface.seamU = face->HasUSeam();
    surface.seamV = face->HasVSeam();
    if (!surface.seamU && !surface.seamV) {
        surface.seamU = surface.seamV = false;
        return;
    }
    surface.hasSeam = true;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    face->SurfParamRange(u0, u1, v0, v1);
    surface.uMin = static_cast<float>(std::min(u0, u1));
    surface.uMax = static_cast<float>(std::max(u0, u1));
    surface.uHalf = (surface.uMax - surface.uMin) / 2;
    surface.uMid = surface.uMin + surface.uHalf;
    surface.vMin = static_cast<float>(std::min(v0, v1));
    surface.vMax = static_cast<float>(std::max(v0, v1));
    surface.vHalf = (surface.vMax - surface.vMin) / 2;
    surface.vMid = surface.vMin + surface.vHalf;
}

double msh_Smoother::EdgesTolerance(const gml_CoedgeGI* const* edges, int count) {
    if (count <= 0 || !edges || !edges[0]) return 0;
    double smallest = edges[0]->EdgeLength();
    smallest *= smallest;
    auto between = [](const double* p, int a, int b) {
        const double dx = p[3 * b] - p[3 * a], dy = p[3 * b + 1] - p[3 * a + 1], dz = p[3 * b + 2] - p[3 * a + 2];
        return dx * dx + dy * dy + dz * dz;
    };
    for (int i = 0; i < count; ++i) {
        dns_EdgeDensity* density = edges[i] ? dns_GetDensity(edges[i]) : nullptr;
        if (!density) continue;
        const int g = density->IntproNumElem();
        const double* seeds = g > 0 ? density->GetIntproSeedPosns() : nullptr;
        if (!seeds) continue;
        smallest = std::min(smallest, between(seeds, 0, 1));
        if (density->Type() == SEED_BIASED && g > 1) smallest = std::min(smallest, between(seeds, g - 2, g - 1));
    }
    return smallest / 100.0;
}

double msh_Smoother::FaceTolerance(const gml_FaceGI* face) {
    if (!face) return 0;
    int count = 0;
    const gml_CoedgeGI** edges = gml_GetFaceEdges(face, count);
    double tolerance = 0;
    if (count > 0) {
        tolerance = EdgesTolerance(edges, count);
    } else if (face->Model()) {
        tolerance = face->Model()->GetBBox().Size() / 5000.0;
    }
    mem_Free(edges);
    return tolerance;
}

bool msh_Smoother::FaceHasLockedSeeds(const gml_FaceGI* face) {
    int count = 0;
    const gml_CoedgeGI** edges = gml_GetFaceEdges(face, count);
    bool locked = false;
    for (int i = 0; i < count && !locked; ++i) locked = IsLocked(dns_GetDensity(edges[i]));
    mem_Free(edges);
    return locked;
}

void msh_Smoother::SetFaceCoedges(const msh_Mesh* mesh, const gml_FaceGI* face,
                                  std::vector<msh_DiscreteCoedge*>& coedges) {
    coedges.clear();
    int count = 0;
    const gml_CoedgeGI** all = gml_GetFaceCoedges(face, count);
    std::vector<const gml_CoedgeGI*> taken;
    auto isTaken = [&](const gml_CoedgeGI* c) { return std::find(taken.begin(), taken.end(), c) != taken.end(); };
    for (int i = 0; i < count; ++i) {
        const gml_CoedgeGI* c = all[i];
        if (!c || isTaken(c)) continue;
        msh_DiscreteCoedge* dc = FindDCoedgeOnEdge(mesh, c);
        if (!dc) continue;
        // The edge is taken: the coedge and every partner around it.
        taken.push_back(c);
        int guard = 0;
        for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c && guard < 1000; p = p->NextOnEdge(), ++guard)
            taken.push_back(p);
        coedges.push_back(dc);
        const unsigned* nodes = dc->NodesIndices();
        for (unsigned k = 1; k + 1 < dc->NumNodes(); ++k)
            if (nodes[k] < m_NodeCount) m_Nodes[nodes[k]].anchor = dc;
    }
    mem_Free(all);
}

void msh_Smoother::FixVertexNode(const msh_Mesh* mesh, const gml_VertexGI* vertex) {
    const msh_DiscreteVertex* dv = FindDVertex(mesh, vertex);
    if (dv && dv->NodeIndex() < m_NodeCount) m_Nodes[dv->NodeIndex()].role = msh_SmoothNode::kFixed;
}

void msh_Smoother::SetVertexCandidate(const msh_Mesh* mesh, const gml_VertexGI* vertex, msh_DiscreteCoedge* coedge1,
                                      msh_DiscreteCoedge* coedge2, std::vector<msh_DiscreteVertex*>& vertices,
                                      std::vector<msh_VertexCoedges>& vertexCoedges) {
    msh_DiscreteVertex* dv = FindDVertex(mesh, vertex);
    if (!dv || dv->NodeIndex() >= m_NodeCount) return;
    msh_SmoothNode& node = m_Nodes[dv->NodeIndex()];
    if (!coedge1) {
        node.role = msh_SmoothNode::kFixed;
        return;
    }
    node.role = msh_SmoothNode::kVertex;
    node.nodeType = ON_VERTEX;
    node.anchor = dv;
    node.coedge1 = coedge1;
    node.coedge2 = coedge2;
    vertices.push_back(dv);
    vertexCoedges.push_back({dv, coedge1, coedge2});
}

void msh_Smoother::SetFaceVertices(const msh_Mesh* mesh, const gml_FaceGI* face,
                                   std::vector<msh_DiscreteVertex*>& vertices,
                                   std::vector<msh_VertexCoedges>& vertexCoedges) {
    vertices.clear();
    vertexCoedges.clear();
    if (!face) return;
    std::vector<const gml_VertexGI*> fixedHere;  // fixed by this set-up
    auto fix = [&](const gml_VertexGI* vertex) {
        FixVertexNode(mesh, vertex);
        fixedHere.push_back(vertex);
    };
    for (int loop = 1; loop <= face->LoopCount(); ++loop) {
        const int n = face->LoopCoedgeCount(loop);
        const gml_CoedgeGI* first = face->LoopFirstCoedge(loop);
        if (n == 0 || !first) {
            fix(face->LoopVertex(loop));
            continue;
        }
        if (n == 1) {
            msh_DiscreteCoedge* dc = FindDCoedgeOnEdge(mesh, first);
            SetVertexCandidate(mesh, first->StartVertex(), dc, nullptr, vertices, vertexCoedges);
            continue;
        }
        if (n == 2) {
            const gml_CoedgeGI* second = first->Next();
            if (!second || first->SameEdge(second)) {
                fix(first->StartVertex());
                fix(first->EndVertex());
                continue;
            }
            msh_DiscreteCoedge* d1 = FindDCoedgeOnEdge(mesh, first);
            msh_DiscreteCoedge* d2 = FindDCoedgeOnEdge(mesh, second);
            if (!d1 || !d2) {
                fix(first->EndVertex());
                fix(second->EndVertex());
                continue;
            }
            SetVertexCandidate(mesh, first->EndVertex(), d1, d2, vertices, vertexCoedges);
            SetVertexCandidate(mesh, second->EndVertex(), d2, d1, vertices, vertexCoedges);
            continue;
        }
        // A longer loop: each coedge with the vertex at its end.
        std::vector<const gml_CoedgeGI*> loopCoedges;
        const gml_CoedgeGI* c = first;
        for (int k = 0; k < n && c; ++k, c = c->Next()) loopCoedges.push_back(c);
        for (const gml_CoedgeGI* here : loopCoedges) {
            const gml_VertexGI* vertex = here->EndVertex();
            const gml_CoedgeGI* next = here->Next();
            if (!vertex || !next) continue;
            if (next->SameEdge(here)) {  // a slit
                fix(vertex);
                continue;
            }
            const msh_DiscreteVertex* dv = FindDVertex(mesh, vertex);
            if (!dv || dv->NodeIndex() >= m_NodeCount) continue;
            // Fixed by this set-up: a fix left by an earlier face's movability test does not count,
            // the set-up of a later face makes the vertex a candidate again.
            if (std::find(fixedHere.begin(), fixedHere.end(), vertex) != fixedHere.end()) continue;
            bool repeated = false;
            for (const gml_CoedgeGI* other : loopCoedges)
                if (other != here && other->EndVertex() == vertex) repeated = true;
            if (repeated) continue;
            msh_DiscreteCoedge* d1 = FindDCoedgeOnEdge(mesh, here);
            msh_DiscreteCoedge* d2 = FindDCoedgeOnEdge(mesh, next);
            if (!d1 || !d2) {
                fix(vertex);
                continue;
            }
            SetVertexCandidate(mesh, vertex, d1, d2, vertices, vertexCoedges);
        }
    }
}

void msh_Smoother::BuildFaceRecord(const msh_Mesh* mesh, msh_DiscreteFace* face, msh_FaceData& record) {
    record = msh_FaceData();
    record.face = face;
    const gml_FaceGI* gf = face ? face->GFace() : nullptr;
    if (!gf) return;
    SetFaceCoedges(mesh, gf, record.coedges);
    SetFaceVertices(mesh, gf, record.vertices, record.vertexCoedges);
    if (m_MoveAlongEdges) record.hasLockedSeeds = FaceHasLockedSeeds(gf);
    SetSurfaceData(gf, IsFaceIn2DSpace(gf), record.surface);
    record.faceTolerance = FaceTolerance(gf);
}
