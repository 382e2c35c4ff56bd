// Repair by new faces: a face joined to a body tolerantly or precisely, the entries for 3-D and
// 2-D parts, loops of free edges filled, faces from part edges.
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
#include "repair_fixture.h"

namespace CAE_TEST_FILE {

namespace {

using namespace repair_fixture;

}  // namespace

// --- joining a new face and the entries for 3-D and 2-D parts ---------------------------------

namespace {

std::vector<EDGE*> FreeEdgeList(BODY* b) {
    ENTITY_LIST coedges;
    api_get_coedges(b, coedges);
    std::vector<EDGE*> out;
    for (ENTITY* e : coedges)
        if (e && !static_cast<COEDGE*>(e)->partner()) out.push_back(static_cast<COEDGE*>(e)->edge());
    return out;
}

FACE* FirstFace(BODY* b) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    return static_cast<FACE*>(faces.first());
}

// A wire body of one straight edge far from the blocks, combined into the body.
EDGE* AddWire(BODY* body) {
    const SPAposition pts[2] = {SPAposition(50, 50, 50), SPAposition(60, 50, 50)};
    BODY* wire = nullptr;
    if (!api_make_wire(nullptr, 2, pts, wire).ok()) return nullptr;
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    EDGE* e = static_cast<EDGE*>(edges.first());
    return api_combine_body(wire, body).ok() ? e : nullptr;
}

}  // namespace

TEST_F(Repair, NewFaceJoinChoosesTolerantOrPreciseAndClosesTheBlock) {
    cax_SetDebugFlag("cax_GENERAL_DEBUG");
    struct Case {
        const char* name;
        bool allowed;
        bool sharedEdge;     // a non-free edge of the block joins the list
        bool keptWire;       // a wire stays in the part body
        bool listedWire;     // a wire edge is in the list (deleted before the join)
        const char* method;
    };
    const Case cases[] = {
        {"tolerant", true, false, false, false, "using tolerant stitch"},
        {"not allowed", false, false, false, false, "using precise Boolean-Stitch"},
        {"shared edge", true, true, false, false, "using precise Boolean-Stitch"},
        {"wire kept", true, false, true, false, "using precise Boolean-Stitch"},
        {"wire listed", true, false, false, true, "using tolerant stitch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY *block = nullptr, *sheet = nullptr;
        OpenBlock(block, sheet);
        ENTITY_LIST edges;
        for (EDGE* e : FreeEdgeList(block)) edges.add(e);
        ASSERT_EQ(edges.iteration_count(), 4);
        if (c.sharedEdge) {
            FACE* bottom = FaceWithNormal(block, SPAunit_vector(0, 0, -1));
            ENTITY_LIST bottomEdges;
            api_get_edges(bottom, bottomEdges);
            edges.add(bottomEdges.first());
        }
        EDGE* wireEdge = (c.keptWire || c.listedWire) ? AddWire(block) : nullptr;
        if (c.keptWire || c.listedWire) {
            ASSERT_NE(wireEdge, nullptr);
        }
        if (c.listedWire) edges.add(wireEdge);
        testing::internal::CaptureStdout();
        const bool ok = aci_StitchNewFace(block, edges, FirstFace(sheet), c.allowed);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok);
        EXPECT_NE(out.find(c.method), std::string::npos) << out;
        EXPECT_EQ(Faces(block), 6);
        EXPECT_TRUE(Closed(block));
        if (c.listedWire) {   // the listed wire edge went from the body
            ENTITY_LIST wires;
            api_get_wires(block, wires);
            EXPECT_EQ(wires.iteration_count(), 0);
        }
        api_del_entity(block);
    }
}

TEST_F(Repair, Fix3DBodyRefusesInternalPartitionsAndRestoresCellsOrShell) {
    {   // internal partition: stage 10 on the display function, nothing else
        BODY* part = kernel_fixtures::make_partitioned_block();
        ASSERT_NE(part, nullptr);
        aci_BodyWrapper holder(part);
        holder.valid = false;
        const int faces = Faces(part);
        EXPECT_FALSE(aci_Fix3DBody(&holder, 0x10010, 1, 0, 0.0));
        EXPECT_EQ(g_stages, std::vector<int>{1010});
        EXPECT_FALSE(holder.valid);
        EXPECT_EQ(holder.body, part);
        EXPECT_EQ(Faces(part), faces);
        EXPECT_GT(aci_GetNumberOfCells(part), 0);
        api_del_entity(part);
    }
    for (int cellMode : {0, 1}) {
        SCOPED_TRACE(cellMode);
        g_stages.clear();
        BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
        ASSERT_EQ(aci_GetNumberOfCells(block), 0);
        aci_BodyWrapper holder(block);
        holder.valid = false;
        EXPECT_TRUE(aci_Fix3DBody(&holder, 0x10, cellMode, 0, 0.0));
        EXPECT_FALSE(holder.valid);   // not re-checked: the validity passed in stays
        if (cellMode == 1) {
            EXPECT_GT(aci_GetNumberOfCells(block), 0);
            EXPECT_EQ(aci_GetBodyType(block), 1);
        } else {
            EXPECT_EQ(aci_GetNumberOfCells(block), 0);
            EXPECT_EQ(aci_GetBodyType(block), 2);   // a shell body
        }
        api_del_entity(block);
    }
    // Re-check with 0x10000: after successful healing stage 2 is posted and the new validity
    // stored; after failed healing neither, and the validity passed in stays.
    for (bool healable : {true, false}) {
        SCOPED_TRACE(healable);
        g_stages.clear();
        BODY* body = healable ? kernel_fixtures::make_cuboid(10, 10, 10) : TwoOpenBlocksApart();
        ASSERT_NE(body, nullptr);
        aci_BodyWrapper holder(body);
        holder.valid = false;
        EXPECT_EQ(aci_Fix3DBody(&holder, healable ? 0x10000 : 0x10010, 1, 0, 0.0), healable);
        EXPECT_EQ(holder.valid, healable);
        EXPECT_EQ(std::find(g_stages.begin(), g_stages.end(), 2) != g_stages.end(), healable);
        api_del_entity(body);
    }
}

// --- filling loops of free edges --------------------------------------------------------------

namespace {

bool TwoDimensional(BODY* b) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (ENTITY* f : faces)
        if (f && static_cast<FACE*>(f)->sides() != DOUBLE_SIDED) return false;
    return aci_GetNumberOfCells(b) == 0;
}

}  // namespace

TEST_F(Repair, AddFacesFillsHolesAndOpenBoundaries) {
    struct Case {
        const char* name;
        int kind;           // 0 planar hole, 1 cylindrical hole, 2 open block
        bool mba;
        int surfaceType;    // of the new face
        bool approximate;   // the out-flag
    };
    const Case cases[] = {
        {"planar hole", 0, true, plane_type, false},
        {"cylindrical hole", 1, true, cone_type, false},
        {"open boundary, default covering", 2, false, plane_type, false},
        // The fitted spline holds the loop's edges: covered on it as they are, exact.
        {"open boundary, multilevel fit", 2, true, spline_type, false},
    };
    // The kernel's default merge, whatever earlier operations of the process left (the blend
    // wrapper and the interface start turn it off).
    struct MergeOn {
        option_header* option = find_option("merge");
        int before = option ? option->count() : 0;
        MergeOn() {
            if (option) option->set(1);
        }
        ~MergeOn() {
            if (option) option->set(before);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MergeOn merge;
        BODY* keep = nullptr;
        BODY* part = nullptr;
        ENTITY_LIST edges;
        if (c.kind == 0) {
            keep = kernel_fixtures::make_plate_with_hole();
            part = SheetWithHole(keep, plane_type, edges);
        } else if (c.kind == 1) {
            keep = kernel_fixtures::make_cylinder(5.0, 20.0);
            BODY* drill = kernel_fixtures::make_cylinder(1.0, 20.0);
            ASSERT_TRUE(api_transform_entity(drill, rotate_transf(M_PI / 2, SPAvector(0, 1, 0))).ok());
            ASSERT_TRUE(api_transform_entity(drill, translate_transf(SPAvector(0, 0, 10))).ok());
            ASSERT_TRUE(api_subtract(drill, keep).ok());
            part = SheetWithHole(keep, cone_type, edges);
        } else {
            BODY* sheet = nullptr;
            OpenBlock(part, sheet);
            api_del_entity(sheet);
            for (EDGE* e : FreeEdgeList(part)) edges.add(e);
        }
        ASSERT_NE(part, nullptr);
        ASSERT_GT(edges.iteration_count(), 0);
        const int faces = Faces(part);
        const int freeBefore = FreeEdges(part);
        ENTITY_LIST newFaces;
        bool approximate = true;
        ASSERT_TRUE(aci_AddFaces(edges, newFaces, c.mba, approximate, 0)) << cax_GetErrorString();
        ASSERT_EQ(newFaces.iteration_count(), 1);
        FACE* face = static_cast<FACE*>(newFaces.first());
        EXPECT_EQ(aci_GetOwningBody(face), part);
        EXPECT_EQ(face->geometry()->equation().type(), c.surfaceType);
        EXPECT_EQ(Faces(part), faces + 1);
        // The stitch leaves the end circles of the cylinder split in halves (it runs with merge
        // off): that the hole is closed is checked coedge by coedge in the case that follows.
        if (c.kind != 1) {
            EXPECT_LT(FreeEdges(part), freeBefore);
        }
        if (c.kind == 2) {
            EXPECT_TRUE(Closed(part));
        }
        EXPECT_TRUE(TwoDimensional(part));
        EXPECT_EQ(approximate, c.approximate);
        api_del_entity(part);
        if (keep) api_del_entity(keep);
    }
}

// The hole drilled through the wall of a cylinder is closed by a face on the cylinder whatever
// the kernel's merge option (the interface start turns it off): every coedge of the hole gets its
// partner, and the cover has the positive area of the patch the drill took out (a little more
// than the drill's cross-section). With merge off the hole stayed open, and the cover's area was
// negative.
TEST_F(Repair, AddFacesClosesACylindricalHoleWithMergeOnOrOff) {
    for (int merge : {0, 1}) {
        SCOPED_TRACE(merge);
        option_header* option = find_option("merge");
        ASSERT_NE(option, nullptr);
        const int saved = option->count();
        option->set(merge);
        BODY* keep = kernel_fixtures::make_cylinder(5.0, 20.0);
        BODY* drill = kernel_fixtures::make_cylinder(1.0, 20.0);
        ASSERT_TRUE(api_transform_entity(drill, rotate_transf(M_PI / 2, SPAvector(0, 1, 0))).ok());
        ASSERT_TRUE(api_transform_entity(drill, translate_transf(SPAvector(0, 0, 10))).ok());
        ASSERT_TRUE(api_subtract(drill, keep).ok());
        ENTITY_LIST hole;
        BODY* part = SheetWithHole(keep, cone_type, hole);
        ASSERT_NE(part, nullptr);
        ENTITY_LIST newFaces;
        bool approximate = true;
        ASSERT_TRUE(aci_AddFaces(hole, newFaces, false, approximate, 0)) << cax_GetErrorString();
        ASSERT_EQ(newFaces.iteration_count(), 1);
        // Free coedges are left on the end circles only (merge off leaves them split in halves).
        ENTITY_LIST coedges;
        api_get_coedges(part, coedges);
        int free = 0;
        for (ENTITY* e : coedges) {
            const COEDGE* c = static_cast<COEDGE*>(e);
            if (c->partner()) continue;
            ++free;
            const double z = c->edge()->mid_pos().z();
            EXPECT_TRUE(std::fabs(z) < 1e-6 || std::fabs(z - 20.0) < 1e-6) << "free coedge at z = " << z;
        }
        EXPECT_GE(free, 2);
        double area = 0, accuracy = 0;
        ASSERT_TRUE(api_ent_area(newFaces.first(), 1e-6, area, accuracy).ok());
        EXPECT_GT(area, M_PI);
        EXPECT_LT(area, 1.1 * M_PI);
        option->set(saved);
        api_del_entity(part);
        api_del_entity(keep);
    }
}

TEST_F(Repair, AddFacesAppendsOneFacePerLoopInTheOrderFound) {
    BODY* part = TwoOpenBlocksApart();
    ASSERT_NE(part, nullptr);
    // The far block's edges first: its loop is found first.
    std::vector<EDGE*> free = FreeEdgeList(part);
    ASSERT_EQ(free.size(), 8u);
    std::stable_partition(free.begin(), free.end(), [](EDGE* e) { return e->start()->geometry()->coords().x() > 50; });
    ENTITY_LIST edges;
    for (EDGE* e : free) edges.add(e);
    ENTITY_LIST newFaces;
    bool approximate = true;
    ASSERT_TRUE(aci_AddFaces(edges, newFaces, false, approximate, 0)) << cax_GetErrorString();
    EXPECT_FALSE(approximate);
    ASSERT_EQ(newFaces.iteration_count(), 2);
    SPAposition root;
    SPAunit_vector n;
    ASSERT_TRUE(api_plane_of_face(static_cast<FACE*>(newFaces[0]), root, n).ok());
    EXPECT_GT(root.x(), 50);
    ASSERT_TRUE(api_plane_of_face(static_cast<FACE*>(newFaces[1]), root, n).ok());
    EXPECT_LT(root.x(), 50);
    EXPECT_TRUE(Closed(part));
    EXPECT_EQ(Faces(part), 12);
    api_del_entity(part);
}

TEST_F(Repair, AddFacesRollsBackOnAnOpenChainOrAnInterrupt) {
    for (int interruptAfter : {-1, 0}) {
        SCOPED_TRACE(interruptAfter);
        BODY *part = nullptr, *sheet = nullptr;
        OpenBlock(part, sheet);
        api_del_entity(sheet);
        std::vector<EDGE*> free = FreeEdgeList(part);
        ASSERT_EQ(free.size(), 4u);
        ENTITY_LIST edges;
        // Without an interrupt, three of the four edges close no loop.
        for (size_t k = 0; k < free.size() - (interruptAfter < 0 ? 1 : 0); ++k) edges.add(free[k]);
        ENTITY_LIST newFaces;
        newFaces.add(part);   // the caller's entries stay
        bool approximate = true;
        cax_ClearError();
        g_interruptAfter = interruptAfter;
        EXPECT_FALSE(aci_AddFaces(edges, newFaces, false, approximate, 0));
        g_interruptAfter = -1;
        aci_SetInterruptedState(0);
        if (interruptAfter < 0) {
            EXPECT_STREQ(cax_GetErrorString(), "Cannot find a closed loop");
        }
        EXPECT_FALSE(approximate);
        EXPECT_EQ(newFaces.iteration_count(), 1);
        EXPECT_EQ(Faces(part), 5);
        EXPECT_EQ(FreeEdges(part), 4);
        EXPECT_EQ(aci_GetBodyType(part), 1);   // still the open block, not made two-dimensional
        api_del_entity(part);
    }
}

TEST_F(Repair, FaceFromPartEdgesMovesOutOrNeedsAValidWire) {
    {   // without a wire: the face is covered and moved out; the part keeps its faces
        BODY *part = nullptr, *sheet = nullptr;
        OpenBlock(part, sheet);
        api_del_entity(sheet);
        ENTITY_LIST edges;
        for (EDGE* e : FreeEdgeList(part)) edges.add(e);
        bool approximate = false;
        FACE* face = nullptr;
        ASSERT_TRUE(aci_MakeFaceFromEdges(part, edges, nullptr, approximate, false, false, face));
        ASSERT_NE(face, nullptr);
        EXPECT_NE(aci_GetOwningBody(face), part);
        EXPECT_EQ(face->sides(), DOUBLE_SIDED);
        EXPECT_FALSE(approximate);
        EXPECT_EQ(Faces(part), 5);
        api_del_entity(aci_GetOwningBody(face));
        api_del_entity(part);
    }
    {   // with a wire: edges of the part that make no single wire fail with the message
        BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
        FACE* top = FaceWithNormal(block, SPAunit_vector(0, 0, 1));
        FACE* bottom = FaceWithNormal(block, SPAunit_vector(0, 0, -1));
        ENTITY_LIST topEdges, bottomEdges, edges;
        api_get_edges(top, topEdges);
        api_get_edges(bottom, bottomEdges);
        edges.add(topEdges.first());
        edges.add(bottomEdges.first());
        cax_ClearError();
        bool approximate = false;
        FACE* face = reinterpret_cast<FACE*>(1);
        EXPECT_FALSE(aci_MakeFaceFromEdges(block, edges, nullptr, approximate, true, false, face));
        EXPECT_EQ(face, nullptr);
        EXPECT_STREQ(cax_GetErrorString(), "Cannot create valid wire loop to make face");
        EXPECT_EQ(Faces(block), 6);
        api_del_entity(block);
    }
}

}  // namespace CAE_TEST_FILE
