// Stitching, face removal with the gap closed, mesh invalidation around faces, healing, and faces
// covering edge loops.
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

// --- stitching ------------------------------------------------------------------------------

TEST_F(Repair, StitchSettingsAreTheOnesEveryTolerantStitchUses) {
    // Both uses of the settings are walked: joining a new face and stitching a body's own edges.
    // Three values are the same for both, and the body-orientation fix is off exactly when a new
    // face is joined.
    for (bool newFace : {true, false}) {
        edge_tolstitch_options o;
        aci_SetTolerantStitchSettings(o, newFace);
        EXPECT_EQ(o.get_max_stitch_tol(), 1.0);
        EXPECT_EQ(o.get_scan_pre_existing_attribs(), 1);
        EXPECT_EQ(o.get_stch_coincident_face_handling_mode(), 2);
        EXPECT_EQ(o.get_fix_body_orientation(), newFace ? FALSE : TRUE);
    }
}

// Stitches the lone face of the sheet back over the open top. The empty list shows that the stitch
// needs no edges named by the caller to find the rim.
TEST_F(Repair, TolerantStitchOfANewFaceClosesTheBlock) {
    BODY *block = nullptr, *sheet = nullptr;
    OpenBlock(block, sheet);
    ASSERT_EQ(Faces(block), 5);
    ASSERT_GT(FreeEdges(block), 0);
    ENTITY_LIST sheetFaces;
    api_get_faces(sheet, sheetFaces);
    ENTITY_LIST none;
    ASSERT_TRUE(aci_TolerantStitchFace(block, none, static_cast<FACE*>(sheetFaces.first())));
    EXPECT_EQ(Faces(block), 6);
    EXPECT_TRUE(Closed(block));
    // The open block has 12 edges and the sheet 4 of its own. A count of 12 rather than 16 shows
    // that the rim edges were merged and do not merely lie on top of each other.
    EXPECT_EQ(Edges(block), 12);
    api_del_entity(block);
}

TEST_F(Repair, InvalidateFaceMeshesReachesTheNeighboursAcrossEdgesOnly) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY *open = nullptr, *sheet = nullptr;
    OpenBlock(open, sheet);
    // Puts a mesh mark on each face, so that a missing mark later proves an invalidation. The new
    // object is not kept here: it hangs on the face, where aci_ValidMesh::Find looks it up. The
    // returned list keeps the faces for the later checks.
    auto markAll = [](BODY* b) {
        ENTITY_LIST fs;
        api_get_faces(b, fs);
        aci_InModifyBracket([&](outcome&) {
            for (ENTITY* f = fs.first(); f; f = fs.next()) new aci_ValidMesh(f, nullptr, 0, false, true);
        });
        return fs;
    };
    ENTITY_LIST blockFaces = markAll(block), sheetFaces = markAll(sheet);
    FACE* top = FaceWithNormal(block, SPAunit_vector(0, 0, 1));
    FACE* bottom = FaceWithNormal(block, SPAunit_vector(0, 0, -1));
    ENTITY_LIST one;
    one.add(top);
    EXPECT_TRUE(aci_InvalidateFaceMeshes(one));
    // The top shares an edge with each of the four side faces and none with the bottom. So five of
    // the six marks must be gone and the bottom's must remain; spreading a step further, from the
    // sides to their own neighbours, would lose that one too.
    for (ENTITY* f = blockFaces.first(); f; f = blockFaces.next())
        EXPECT_EQ(aci_ValidMesh::Find(f) != nullptr, f == bottom) << "face " << blockFaces.lookup(f);
    // A face whose edges are all free: only itself.
    ENTITY_LIST lone;
    lone.add(sheetFaces.first());
    EXPECT_TRUE(aci_InvalidateFaceMeshes(lone));
    EXPECT_EQ(aci_ValidMesh::Find(sheetFaces.first()), nullptr);
    // The second call worked on a face of another body, so the mark that survived the first call
    // must still be there.
    EXPECT_NE(aci_ValidMesh::Find(bottom), nullptr);
    api_del_entity(block);
    api_del_entity(open);
    api_del_entity(sheet);
}

TEST_F(Repair, RemovingTheBlendOfABlendedBlockBringsTheSharpEdgeBack) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY_LIST edges;
    api_get_edges(block, edges);
    ENTITY_LIST one;
    one.add(edges.first());
    ASSERT_TRUE(api_blend_edges(one, 1.0).ok());
    ASSERT_EQ(Faces(block), 7);
    ENTITY_LIST faces, blend;
    api_get_faces(block, faces);
    // The blend is picked by its geometry, not by its place in the list: it is the one face of the
    // seven that is not a plane.
    for (ENTITY* f = faces.first(); f; f = faces.next())
        if (!is_PLANE(static_cast<FACE*>(f)->geometry())) blend.add(f);
    ASSERT_EQ(blend.count(), 1);
    bool flag = false;
    EXPECT_TRUE(aci_RemoveAndStitchFaces(blend, flag, false));
    EXPECT_EQ(Faces(block), 6);
    // The blend had replaced one edge by two long ones and two end arcs, 12 - 1 + 4 = 15 edges.
    // Back at 12, the neighbouring faces were extended until they met again, and no sliver edges
    // are left.
    EXPECT_EQ(Edges(block), 12);
    EXPECT_TRUE(Closed(block));
    ENTITY_LIST insane;
    EXPECT_TRUE(api_check_entity(block, &insane).ok());
    EXPECT_EQ(insane.count(), 0);
    api_del_entity(block);
}

TEST_F(Repair, ARefusedFaceRemovalStoresTheKernelErrorAndRollsBack) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY_LIST all;
    api_get_faces(block, all);   // every face of a block: nothing can close the gap
    bool flag = false;
    // The removal has no neighbouring faces left to extend, so it must fail as a whole. The six
    // faces counted below show that no part of it stays behind.
    EXPECT_FALSE(aci_RemoveAndStitchFaces(all, flag, false));
    EXPECT_STRNE(cax_GetErrorString(), "");
    EXPECT_EQ(Faces(block), 6);

    api_del_entity(block);
}

// --- healing --------------------------------------------------------------------------------

TEST_F(Repair, HealingFlagCases) {
    // The gap cases are built from the tolerance itself, so they stay on either side of the limit
    // if its value changes.
    const double lin = cax_Util_Get_LinTol();
    // Expected result and posted stages per flag, in order; stage 0 closes each run. The limit for
    // 0x100000 includes the tolerance itself: a gap equal to it posts 16 and then 0, while 0.99 of
    // it posts 0 alone. The stitch flag 0x10 posts no stage 5 here because a closed block has no
    // free edges to stitch.
    struct Case {
        const char* name;
        int flags;
        double gap;
        bool expected;
        std::vector<int> stages;
    } cases[] = {
        {"nothing", 0, 0.0, true, {0}},
        {"stitch of a closed body", 0x10, 0.0, true, {0}},
        {"tighten at the linear tolerance", 0x100000, lin, true, {16, 0}},
        {"tighten below it", 0x100000, lin * 0.99, true, {0}},
        {"husk with nothing to build", 0x100, 0.0, true, {3, 6, 0}},
        {"simplify", 0x1, 0.0, true, {4, 0}},
        {"merge faces", 0x1000000, 0.0, true, {0}},
    };
    for (const Case& c : cases) {
        BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
        // The stage list is shared by all cases; without clearing it, the stages of the previous
        // case would be compared too.
        g_stages.clear();
        EXPECT_EQ(aci_HealBody(block, c.flags, 0, c.gap), c.expected) << c.name;
        EXPECT_EQ(g_stages, c.stages) << c.name;
        EXPECT_EQ(Faces(block), 6) << c.name;
        EXPECT_TRUE(Closed(block)) << c.name;
        EXPECT_EQ(find_aggr_geombuild(block), nullptr) << c.name;   // healing ended
        api_del_entity(block);
    }
}

TEST_F(Repair, StitchOfFreeEdgesClosesAnOpenBodyAndFailsWhenTwoBodiesComeBack) {
    BODY *block = nullptr, *sheet = nullptr;
    OpenBlock(block, sheet);
    // Combining moves the sheet's face into the block without connecting it: the edges coincide
    // but have no partners yet. That gives the stitch something to do, as the free-edge check
    // confirms.
    ASSERT_TRUE(api_combine_body(sheet, block).ok());
    ASSERT_GT(FreeEdges(block), 0);
    EXPECT_TRUE(aci_HealBody(block, 0x10, 0, 0.0));
    EXPECT_TRUE(Closed(block));
    // Unlike the closed block under the same flag, this body has free edges, so stage 5 is posted
    // before the closing 0.
    EXPECT_EQ(g_stages, (std::vector<int>{5, 0}));
    api_del_entity(block);

    BODY* a = TwoOpenBlocksApart();
    ASSERT_NE(a, nullptr);
    const int facesBefore = Faces(a), freeBefore = FreeEdges(a);
    // The two blocks are too far apart to become one body. The face and free-edge counts taken
    // before must come back, since a failed healing may not leave a half-stitched body.
    EXPECT_FALSE(aci_HealBody(a, 0x10, 0, 0.0));
    EXPECT_EQ(Faces(a), facesBefore);
    EXPECT_EQ(FreeEdges(a), freeBefore);
    api_del_entity(a);
}

TEST_F(Repair, WireBodyIsHealedAtOnceAndAnInterruptRollsBack) {
    SPAposition pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, wire).ok());
    // The flags ask for simplifying, stitching and the husk at once, yet a body without faces
    // returns before any of them: not even the closing stage 0 is posted.
    EXPECT_TRUE(aci_HealBody(wire, 0x111, 0, 1.0));
    EXPECT_TRUE(g_stages.empty());
    EXPECT_EQ(g_done, 0);
    api_del_entity(wire);

    BODY *block = nullptr, *sheet = nullptr;
    OpenBlock(block, sheet);
    ASSERT_TRUE(api_combine_body(sheet, block).ok());
    const int freeBefore = FreeEdges(block);
    g_interruptAfter = 0;   // the first poll, right after the stitch
    EXPECT_FALSE(aci_HealBody(block, 0x10, 0, 0.0));
    EXPECT_EQ(FreeEdges(block), freeBefore);   // the stitch was rolled back
    // An interrupted healing still raises this counter, whereas the wire body, which returned
    // early, left it at 0.
    EXPECT_EQ(g_done, 1);
    int number = 0;
    cax_GetErrorNumber(&number);
    api_del_entity(block);
}

TEST_F(Repair, SkipSplineSolverOptionIsRestoredAfterHealing) {
    ::setenv("WPJ_REPAIR_SKIP_GEN_SPLINE_SOLVER", "", 1);
    BODY *block = nullptr, *sheet = nullptr;
    OpenBlock(block, sheet);
    ASSERT_TRUE(api_combine_body(sheet, block).ok());
    // 0x100 is given without 0x10, so the open rim is not closed by the stitch that the other flag
    // asks for.
    EXPECT_TRUE(aci_HealBody(block, 0x100, 0, 0.0));
    ::unsetenv("WPJ_REPAIR_SKIP_GEN_SPLINE_SOLVER");
    // Kernel options are global to the process: a value left on by this healing would change later
    // operations on other bodies, so it is read back after the call.
    option_header* opt = find_option("hh_skip_gen_spline_solver");
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(opt->count(), 0);
    EXPECT_TRUE(Closed(block));   // the husk built the missing connection
    api_del_entity(block);
}

TEST_F(Repair, Fix2DBodyTurnsShellsWhoseFirstFaceLooksDown) {
    // The check below reads the trace text from standard output, so the debug flag is set before
    // the output is captured.
    cax_SetDebugFlag("cax_GENERAL_DEBUG");
    for (double dir : {-1.0, 1.0}) {
        BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
        FACE* f = FaceWithNormal(block, SPAunit_vector(0, 0, dir));
        BODY* sheet = nullptr;
        // The face moves into a sheet body of its own, which is why the rest of the block can be
        // deleted before the sheet is used.
        ASSERT_TRUE(api_unhook_face(f, sheet).ok());
        api_del_entity(block);
        ENTITY_LIST faces;
        api_get_faces(sheet, faces);
        FACE* face = static_cast<FACE*>(faces.first());
        // The sense is taken before the call because a turn shows as a change of it. For direction
        // -1 the normal is (0, 0, -1) and the face must be turned; for +1 it already looks up and
        // must stay.
        const REVBIT before = face->sense();
        aci_BodyWrapper holder(sheet);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(aci_Fix2DBody(&holder, 0, 0, 0.0));
        const std::string out = testing::internal::GetCapturedStdout();
        const bool reversed = face->sense() != before;
        EXPECT_EQ(reversed, dir < 0);
        EXPECT_EQ(out.find("reversing face") != std::string::npos, dir < 0) << out;
        api_del_entity(sheet);
    }
}

TEST_F(Repair, Fix2DBodyReportsAFailedHealingAsFailed) {
    BODY* a = TwoOpenBlocksApart();
    ASSERT_NE(a, nullptr);
    aci_BodyWrapper holder(a);
    // The validity is set to true so that the false answer can come from the failed healing alone
    // and not from a holder that was invalid to begin with.
    holder.valid = true;
    EXPECT_FALSE(aci_Fix2DBody(&holder, 0x10, 0, 0.0));
    EXPECT_TRUE(holder.valid);   // the holder keeps the validity passed in
    api_del_entity(a);
}

// --- faces from edge loops --------------------------------------------------------------------

TEST_F(Repair, AHoleInAPlanarFaceIsCoveredByTheDefaultPlaneAndIsExact) {
    BODY* plate = kernel_fixtures::make_plate_with_hole();
    ASSERT_NE(plate, nullptr);
    ENTITY_LIST hole;
    BODY* sheet = SheetWithHole(plate, plane_type, hole);
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(hole.count(), 0);
    // A non-null dummy shows that the call itself resets the pointer to null; it must not be
    // dereferenced.
    surface* surf = reinterpret_cast<surface*>(1);
    EXPECT_TRUE(aci_FindHoleSurface(hole, surf));
    EXPECT_EQ(surf, nullptr);   // a plane is not passed on
    bool approximate = false;
    FACE* face = nullptr;
    ASSERT_TRUE(aci_MakeFaceFromCircuit(hole, nullptr, approximate, false, face));
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(approximate);
    EXPECT_TRUE(is_PLANE(face->geometry()));
    EXPECT_NE(aci_GetOwningBody(face), sheet);   // a sheet body of its own
    // The absolute value is taken because the cover may face up or down; what matters is that its
    // plane is horizontal, like the plate.
    EXPECT_NEAR(std::fabs(face->geometry()->equation().eval_normal(SPApar_pos(0, 0)).z()), 1.0, 1e-9);
    // The outer loop of the sheet is no hole.
    ENTITY_LIST outer, all;
    api_get_edges(sheet, all);
    // What is left after taking out the hole's edges is the outer boundary. It is made of free
    // edges as well, so freeness alone cannot be what makes a loop a hole.
    for (ENTITY* e = all.first(); e; e = all.next())
        if (hole.lookup(e) < 0) outer.add(e);
    EXPECT_FALSE(aci_FindHoleSurface(outer, surf));
    // Edges of a closed body are not free.
    ENTITY_LIST plateEdges;
    api_get_edges(plate, plateEdges);
    EXPECT_FALSE(aci_FindHoleSurface(plateEdges, surf));
    api_del_entity(aci_GetOwningBody(face));

    // The hole is one closed edge. The wire made from a copy of it (the first attempt of a face
    // from a loop) gives its one edge back, walkable and closed, and that edge alone is covered.
    ASSERT_EQ(hole.iteration_count(), 1);
    ASSERT_TRUE(static_cast<EDGE*>(hole.first())->closed());
    ENTITY_LIST copies = hole;
    BODY* wire = nullptr;
    ENTITY_LIST wireEdges;
    ASSERT_TRUE(aci_Edge::MakeWireAndGetEdges(copies, wire, wireEdges, true));
    ASSERT_EQ(wireEdges.iteration_count(), 1);
    EDGE* copy = static_cast<EDGE*>(wireEdges.first());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->closed());
    FACE* disc = nullptr;
    ASSERT_TRUE(aci_MakeFaceFromCircuit(wireEdges, nullptr, approximate, false, disc)) << cax_GetErrorString();
    EXPECT_FALSE(approximate);
    EXPECT_TRUE(is_PLANE(disc->geometry()));
    double area = 0, accuracy = 0;
    ASSERT_TRUE(api_ent_area(disc, 1e-6, area, accuracy).ok());
    // The hole has radius 2, so the disc's area is pi * 2 * 2 = 4 pi. A cover with the wrong side
    // trimmed would miss this value.
    EXPECT_NEAR(area, 4 * M_PI, 1e-6);
    api_del_entity(aci_GetOwningBody(disc));
    api_del_entity(wire);
    api_del_entity(sheet);
    api_del_entity(plate);
}

TEST_F(Repair, AHoleInACylindricalFaceGivesACopyOfTheCylinder) {
    BODY* cyl = kernel_fixtures::make_cylinder(5.0, 20.0);
    BODY* drill = kernel_fixtures::make_cylinder(1.0, 20.0);
    // The quarter turn about y lays the drill along x, and the shift lifts it to z = 10, half the
    // cylinder's height. It starts at the cylinder's axis and runs outwards, so it goes through
    // the wall once and leaves one hole.
    ASSERT_TRUE(api_transform_entity(drill, rotate_transf(M_PI / 2, SPAvector(0, 1, 0))).ok());
    ASSERT_TRUE(api_transform_entity(drill, translate_transf(SPAvector(0, 0, 10))).ok());
    ASSERT_TRUE(api_subtract(drill, cyl).ok());
    ENTITY_LIST hole;
    BODY* sheet = SheetWithHole(cyl, cone_type, hole);
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(hole.count(), 0);
    surface* surf = nullptr;
    ASSERT_TRUE(aci_FindHoleSurface(hole, surf));
    // Unlike a plane, a cylinder is handed back: the default covering is planar and could not
    // follow this curved rim.
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(surf->type(), cone_type);
    bool approximate = false;
    FACE* face = nullptr;
    ASSERT_TRUE(aci_MakeFaceFromCircuit(hole, surf, approximate, false, face));
    EXPECT_FALSE(approximate);
    EXPECT_EQ(face->geometry()->equation().type(), cone_type);
    // The surface belongs to the caller and is deleted here, while the face made on it still
    // exists and is deleted with its own body.
    delete surf;
    api_del_entity(aci_GetOwningBody(face));
    api_del_entity(sheet);
    api_del_entity(cyl);
}

TEST_F(Repair, EdgesLyingOnAFittedSplineAreCoveredOnItAsTheyAre) {
    // A bowl-shaped cubic patch over [0, 3] x [0, 3]; its rim edges lie on it. Covered on its
    // surface without projection, the face is made at the first attempt and is exact.
    const int n = 4;
    std::vector<SPAposition> net;
    // The heights form the bowl: a corner point such as (0, 0) gets 0.3 * (2.25 + 2.25) = 1.35, an
    // inner one such as (1, 1) gets 0.3 * (0.25 + 0.25) = 0.15.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) net.push_back(SPAposition(i, j, 0.3 * ((i - 1.5) * (i - 1.5) + (j - 1.5) * (j - 1.5))));
    std::vector<double> w(n * n, 1.0);
    // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots. Repeating each end value four
    // times makes the patch start and end at its outer control points.
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    FACE* patch = nullptr;
    ASSERT_TRUE(api_mk_fa_spl_ctrlpts(3, FALSE, 0, 0, n, 3, FALSE, 0, 0, n, net.data(), w.data(), SPAresabs, 8, knots,
                                      8, knots, SPAresnor, patch)
                    .ok());
    ENTITY_LIST rim;
    api_get_edges(patch, rim);
    ASSERT_EQ(rim.iteration_count(), 4);
    bool approximate = false;   // set only when the face is not exact
    FACE* face = nullptr;
    // The surface is borrowed from the patch, so the patch has to live until the face is made, and
    // there is no copy to delete.
    ASSERT_TRUE(aci_MakeFaceFromCircuit(rim, &patch->geometry()->equation(), approximate, false, face))
        << cax_GetErrorString();
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(approximate);
    EXPECT_EQ(face->geometry()->equation().type(), spline_type);
    EXPECT_EQ(face->sides(), DOUBLE_SIDED);
    double area = 0, patchArea = 0, accuracy = 0;
    ASSERT_TRUE(api_ent_area(face, 1e-6, area, accuracy).ok());
    ASSERT_TRUE(api_ent_area(patch, 1e-6, patchArea, accuracy).ok());
    EXPECT_NEAR(area, patchArea, 1e-6);
    api_del_entity(aci_GetOwningBody(face));
    api_del_entity(aci_GetOwningBody(patch));
}

TEST_F(Repair, ProjectionOntoTheBestFitPlaneMarksTheFaceApproximateOrFails) {
    // With one corner lifted by h, a least-squares plane misses every corner by h / 4. A lift of
    // 1e-4 gives 2.5e-5, near enough to project but no longer exact; 0.5 gives 0.125, and the
    // projection fails. The approximate flag is set in that failing case too, so it says nothing
    // about whether a face was made.
    struct Case {
        double lift;      // height of one corner above the others' plane
        bool made;
        bool approximate;
    } cases[] = {{0.0, true, false}, {1e-4, true, true}, {0.5, false, true}};
    for (const Case& c : cases) {
        const SPAposition p[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, c.lift}, {0, 10, 0}};
        ENTITY_LIST edges;
        for (int k = 0; k < 4; ++k) {
            EDGE* e = nullptr;
            // The index wraps around, so the edge for k = 3 runs from p[3] back to p[0] and closes
            // the loop. The edges are made one by one and meet by position only.
            ASSERT_TRUE(api_mk_ed_line(p[k], p[(k + 1) % 4], e).ok());
            edges.add(e);
        }
        cax_ClearError();
        bool approximate = false;
        FACE* face = nullptr;
        EXPECT_EQ(aci_MakeFaceFromCircuit(edges, nullptr, approximate, true, face), c.made) << c.lift;
        EXPECT_EQ(face != nullptr, c.made);
        EXPECT_EQ(approximate, c.approximate) << c.lift;
        if (!c.made) {
            EXPECT_STREQ(cax_GetErrorString(), "Could not project edges onto face");
        }
        if (face) {
            EXPECT_TRUE(is_PLANE(face->geometry()));
            api_del_entity(aci_GetOwningBody(face));
        }
        // The input edges remain the test's own whether or not a face was made, so they are
        // deleted apart from the face's body.
        for (ENTITY* e = edges.first(); e; e = edges.next()) api_del_entity(e);
    }
}

}  // namespace CAE_TEST_FILE
