// The fixture of the mid-point subdivision suites and the face input as the flat interface
// builds it: tagged entities, coedge records, the face to split; a few measures of the result.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Workaround.h"
#include "acm/impl/acm_MPS2D.h"
#include "acm_test_util.h"
#include "fixtures/body_measures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace acm_mps2d_fixture {

using kernel_fixtures::faces_of;

class MPS2D : public ::testing::Test {
protected:
    static void SetUpTestSuite() { acm_test::Start(); }
};

using acm_test::PolygonFace;

inline std::vector<COEDGE*> Loop(FACE* f) {
    std::vector<COEDGE*> cs;
    f->loop()->coedges(cs);
    return cs;
}

// Test interface objects: distinct addresses standing for the entities' interface objects.
struct Tags {
    std::vector<std::unique_ptr<int>> objects;
    void* Tag(ENTITY* e) {
        objects.push_back(std::make_unique<int>(static_cast<int>(objects.size())));
        void* p = objects.back().get();
        aci_InModifyBracket([&](outcome&) { aci_BackPointer::SetOnEntity(e, p, nullptr); });
        return p;
    }
    // The face, its coedges and its vertices.
    void TagFace(FACE* f) {
        Tag(f);
        for (COEDGE* c : Loop(f)) {
            Tag(c);
            Tag(c->start());
        }
    }
};

// Records as the flat interface builds them.
struct Records {
    std::vector<cax_CoedgeMpTable> items;
    std::vector<cax_CoedgeMpTable*> ptrs;
    void Add(COEDGE* c, const SPAposition& at, double fraction, double count = 2.0, double partner = 2.0) {
        cax_CoedgeMpTable r;
        r.coedge = c;
        r.parameter = c->edge()->geometry()->equation().param(at);
        r.sideFraction = fraction;
        r.radialCount = count;
        r.partnerRadialCount = partner;
        items.push_back(r);
    }
    cax_CoedgeMpTable** Ptrs() {
        ptrs.clear();
        for (auto& r : items) ptrs.push_back(&r);
        return ptrs.data();
    }
    int Count() const { return static_cast<int>(items.size()); }
};

// One record per coedge at its middle; the corners are all loop vertices.
inline void EveryEdgeAtMiddle(FACE* f, Records& recs, std::vector<VERTEX*>& corners) {
    for (COEDGE* c : Loop(f)) {
        recs.Add(c, c->edge()->mid_pos(), 0.5);
        corners.push_back(c->start());
    }
}

// A face to split with its input as the flat interface builds it: every loop vertex a corner and
// one record at the middle of every edge (unless told otherwise), the face, its coedges and
// vertices tagged with test interface objects (when asked).
struct Split {
    FACE* face = nullptr;
    Tags tags;
    Records recs;
    std::vector<VERTEX*> corners;
    explicit Split(FACE* f, bool tagged = true, bool everyEdge = true) : face(f) {
        if (!f) return;
        if (tagged) tags.TagFace(f);
        if (everyEdge) EveryEdgeAtMiddle(f, recs, corners);
    }
    std::unique_ptr<acm_MPS2D> Make() {
        return std::make_unique<acm_MPS2D>(face, corners.data(), static_cast<int>(corners.size()), recs.Ptrs(),
                                           recs.Count());
    }
};

inline double Area(FACE* f) {
    double area = 0, acc = 0;
    EXPECT_TRUE(api_ent_area(f, 1e-6, area, acc).ok());
    return area;
}

inline int FacesAtVertex(BODY* b, const SPAposition& p) {
    int n = 0;
    for (FACE* f : faces_of(b)) {
        ENTITY_LIST vs;
        api_get_vertices(f, vs);
        for (ENTITY* v : vs)
            if ((static_cast<VERTEX*>(v)->position() - p).len() < 1e-6) ++n;
    }
    return n;
}

inline VERTEX* VertexAt(BODY* b, const SPAposition& p) {
    ENTITY_LIST vs;
    api_get_vertices(b, vs);
    for (ENTITY* v : vs)
        if ((static_cast<VERTEX*>(v)->position() - p).len() < 1e-6) return static_cast<VERTEX*>(v);
    return nullptr;
}

}  // namespace acm_mps2d_fixture
