// The fixture of the repair suites (progress calls recorded, an interrupt after a number of
// queries) and the bodies they repair: open blocks, sheets with a hole; counts of their entities.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Repair.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_ValidMesh.h"
#include "cax/impl/cax_Util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/heal_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/options.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace repair_fixture {


inline std::vector<int> g_stages;
inline int g_done = 0;
inline int g_interruptAfter = -1;   // the interrupt query answers true from this call on (-1: never)
inline int g_queries = 0;
inline void Milestone(int code, int*) { g_stages.push_back(code); }
inline void Display(int code, int*) { g_stages.push_back(1000 + code); }
inline bool Interrupted() { return g_interruptAfter >= 0 && g_queries++ >= g_interruptAfter; }
inline void Done() { ++g_done; }

class Repair : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    void SetUp() override {
        g_stages.clear();
        g_done = 0;
        g_interruptAfter = -1;
        g_queries = 0;
        cax_ZelInfo_SetWipFunctions(Milestone, Display, Interrupted, Done);
        cax_ClearError();
    }
    void TearDown() override {
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        cax_SetDebugFlag(nullptr);
        aci_SetInterruptedState(0);
    }
};

inline int Count(ENTITY* e, int (*get)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    get(e, l);
    return l.count();
}
inline int Faces(ENTITY* b) { return Count(b, [](ENTITY* e, ENTITY_LIST& l) { return api_get_faces(e, l).ok() ? 0 : 1; }); }
inline int Edges(ENTITY* b) { return Count(b, [](ENTITY* e, ENTITY_LIST& l) { return api_get_edges(e, l).ok() ? 0 : 1; }); }

inline int FreeEdges(BODY* b) {
    ENTITY_LIST coedges;
    api_get_coedges(b, coedges);
    int n = 0;
    for (ENTITY* e = coedges.first(); e; e = coedges.next())
        if (!static_cast<COEDGE*>(e)->partner()) ++n;
    return n;
}

inline FACE* FaceWithNormal(BODY* b, const SPAunit_vector& n) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (ENTITY* e = faces.first(); e; e = faces.next()) {
        SPAposition root;
        SPAunit_vector nn;
        if (api_plane_of_face(static_cast<FACE*>(e), root, nn).ok() && (nn % n) > 0.999) return static_cast<FACE*>(e);
    }
    return nullptr;
}

// A block with its top face moved out into a sheet body of its own: the block is open, the
// sheet holds the matching face.
inline void OpenBlock(BODY*& block, BODY*& sheet) {
    block = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = FaceWithNormal(block, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(api_unhook_face(top, sheet).ok());
}

inline bool Closed(BODY* b) { return FreeEdges(b) == 0; }

// Two open blocks far apart in one body: stitching their free edges leaves two bodies.
inline BODY* TwoOpenBlocksApart() {
    BODY *a = nullptr, *sa = nullptr, *b = nullptr, *sb = nullptr;
    OpenBlock(a, sa);
    OpenBlock(b, sb);
    if (!a || !b || !sa || !sb) return nullptr;
    api_del_entity(sa);
    api_del_entity(sb);
    if (!api_transform_entity(b, translate_transf(SPAvector(100, 0, 0))).ok()) return nullptr;
    return api_combine_body(b, a).ok() ? a : nullptr;
}

// The sheet made of the face with the given surface type and an inner loop, moved out of the
// body; its inner loop's edges go to the list.
inline BODY* SheetWithHole(BODY* body, int surfaceType, ENTITY_LIST& holeEdges) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* e = faces.first(); e; e = faces.next()) {
        FACE* f = static_cast<FACE*>(e);
        if (f->geometry()->equation().type() != surfaceType || !f->loop() || !f->loop()->next()) continue;
        BODY* sheet = nullptr;
        if (!api_unhook_face(f, sheet).ok()) return nullptr;
        ENTITY_LIST loops;
        api_get_loops(sheet, loops);
        for (ENTITY* l = loops.first(); l; l = loops.next()) {
            logical external = TRUE;
            if (api_loop_external(static_cast<LOOP*>(l), external).ok() && !external) {
                api_get_edges(l, holeEdges);
                return sheet;
            }
        }
        return sheet;
    }
    return nullptr;
}

}  // namespace repair_fixture
