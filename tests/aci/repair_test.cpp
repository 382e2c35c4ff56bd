// Stitching, face removal with the gap closed, mesh invalidation around faces, and healing.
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

namespace CAE_TEST_FILE {

namespace {

std::vector<int> g_stages;
int g_done = 0;
int g_interruptAfter = -1;   // the interrupt query answers true from this call on (-1: never)
int g_queries = 0;
void Milestone(int code, int*) { g_stages.push_back(code); }
void Display(int code, int*) { g_stages.push_back(1000 + code); }
bool Interrupted() { return g_interruptAfter >= 0 && g_queries++ >= g_interruptAfter; }
void Done() { ++g_done; }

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

int Count(ENTITY* e, int (*get)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    get(e, l);
    return l.count();
}
int Faces(ENTITY* b) { return Count(b, [](ENTITY* e, ENTITY_LIST& l) { return api_get_faces(e, l).ok() ? 0 : 1; }); }
int Edges(ENTITY* b) { return Count(b, [](ENTITY* e, ENTITY_LIST& l) { return api_get_edges(e, l).ok() ? 0 : 1; }); }

int FreeEdges(BODY* b) {
    ENTITY_LIST coedges;
    api_get_coedges(b, coedges);
    int n = 0;
    for (ENTITY* e = coedges.first(); e; e = coedges.next())
        if (!static_cast<COEDGE*>(e)->partner()) ++n;
    return n;
}

FACE* FaceWithNormal(BODY* b, const SPAunit_vector& n) {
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
void OpenBlock(BODY*& block, BODY*& sheet) {
    block = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = FaceWithNormal(block, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(api_unhook_face(top, sheet).ok());
}

bool Closed(BODY* b) { return FreeEdges(b) == 0; }

// Two open blocks far apart in one body: stitching their free edges leaves two bodies.
BODY* TwoOpenBlocksApart() {
    BODY *a = nullptr, *sa = nullptr, *b = nullptr, *sb = nullptr;
    OpenBlock(a, sa);
    OpenBlock(b, sb);
    if (!a || !b || !sa || !sb) return nullptr;
    api_del_entity(sa);
    api_del_entity(sb);
    if (!api_transform_entity(b, translate_transf(SPAvector(100, 0, 0))).ok()) return nullptr;
    return api_combine_body(b, a).ok() ? a : nullptr;
}

}  // namespace

// --- stitching ------------------------------------------------------------------------------

TEST_F(Repair, StitchSettingsAreTheOnesEveryTolerantStitchUses) {
    for (bool newFace : {true, false}) {
        edge_tolstitch_options o;
        aci_SetTolerantStitchSettings(o, newFace);
        EXPECT_EQ(o.get_max_stitch_tol(), 1.0);
        EXPECT_EQ(o.get_scan_pre_existing_attribs(), 1);
        EXPECT_EQ(o.get_stch_coincident_face_handling_mode(), 2);
        EXPECT_EQ(o.get_fix_body_orientation(), newFace ? FALSE : TRUE);
    }
}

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
    EXPECT_EQ(Edges(block), 12);
    api_del_entity(block);
}

TEST_F(Repair, InvalidateFaceMeshesReachesTheNeighboursAcrossEdgesOnly) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY *open = nullptr, *sheet = nullptr;
    OpenBlock(open, sheet);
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
    for (ENTITY* f = blockFaces.first(); f; f = blockFaces.next())
        EXPECT_EQ(aci_ValidMesh::Find(f) != nullptr, f == bottom) << "face " << blockFaces.lookup(f);
    // A face whose edges are all free: only itself.
    ENTITY_LIST lone;
    lone.add(sheetFaces.first());
    EXPECT_TRUE(aci_InvalidateFaceMeshes(lone));
    EXPECT_EQ(aci_ValidMesh::Find(sheetFaces.first()), nullptr);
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
    for (ENTITY* f = faces.first(); f; f = faces.next())
        if (!is_PLANE(static_cast<FACE*>(f)->geometry())) blend.add(f);
    ASSERT_EQ(blend.count(), 1);
    bool flag = false;
    EXPECT_TRUE(aci_RemoveAndStitchFaces(blend, flag, false));
    EXPECT_EQ(Faces(block), 6);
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
    EXPECT_FALSE(aci_RemoveAndStitchFaces(all, flag, false));
    EXPECT_STRNE(cax_GetErrorString(), "");
    EXPECT_EQ(Faces(block), 6);

    api_del_entity(block);
}

// --- healing --------------------------------------------------------------------------------

TEST_F(Repair, HealingFlagCases) {
    const double lin = cax_Util_Get_LinTol();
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
    ASSERT_TRUE(api_combine_body(sheet, block).ok());
    ASSERT_GT(FreeEdges(block), 0);
    EXPECT_TRUE(aci_HealBody(block, 0x10, 0, 0.0));
    EXPECT_TRUE(Closed(block));
    EXPECT_EQ(g_stages, (std::vector<int>{5, 0}));
    api_del_entity(block);

    BODY* a = TwoOpenBlocksApart();
    ASSERT_NE(a, nullptr);
    const int facesBefore = Faces(a), freeBefore = FreeEdges(a);
    EXPECT_FALSE(aci_HealBody(a, 0x10, 0, 0.0));
    EXPECT_EQ(Faces(a), facesBefore);
    EXPECT_EQ(FreeEdges(a), freeBefore);
    api_del_entity(a);
}

TEST_F(Repair, WireBodyIsHealedAtOnceAndAnInterruptRollsBack) {
    SPAposition pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, wire).ok());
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
    EXPECT_TRUE(aci_HealBody(block, 0x100, 0, 0.0));
    ::unsetenv("WPJ_REPAIR_SKIP_GEN_SPLINE_SOLVER");
    option_header* opt = find_option("hh_skip_gen_spline_solver");
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(opt->count(), 0);
    EXPECT_TRUE(Closed(block));   // the husk built the missing connection
    api_del_entity(block);
}

TEST_F(Repair, Fix2DBodyTurnsShellsWhoseFirstFaceLooksDown) {
    cax_SetDebugFlag("cax_GENERAL_DEBUG");
    for (double dir : {-1.0, 1.0}) {
        BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
        FACE* f = FaceWithNormal(block, SPAunit_vector(0, 0, dir));
        BODY* sheet = nullptr;
        ASSERT_TRUE(api_unhook_face(f, sheet).ok());
        api_del_entity(block);
        ENTITY_LIST faces;
        api_get_faces(sheet, faces);
        FACE* face = static_cast<FACE*>(faces.first());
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
    holder.valid = true;
    EXPECT_FALSE(aci_Fix2DBody(&holder, 0x10, 0, 0.0));
    EXPECT_TRUE(holder.valid);   // the holder keeps the validity passed in
    api_del_entity(a);
}

// --- faces from edge loops --------------------------------------------------------------------

namespace {

// The sheet made of the face with the given surface type and an inner loop, moved out of the
// body; its inner loop's edges go to the list.
BODY* SheetWithHole(BODY* body, int surfaceType, ENTITY_LIST& holeEdges) {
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

}  // namespace

TEST_F(Repair, AHoleInAPlanarFaceIsCoveredByTheDefaultPlaneAndIsExact) {
    BODY* plate = kernel_fixtures::make_plate_with_hole();
    ASSERT_NE(plate, nullptr);
    ENTITY_LIST hole;
    BODY* sheet = SheetWithHole(plate, plane_type, hole);
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(hole.count(), 0);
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
    EXPECT_NEAR(std::fabs(face->geometry()->equation().eval_normal(SPApar_pos(0, 0)).z()), 1.0, 1e-9);
    // The outer loop of the sheet is no hole.
    ENTITY_LIST outer, all;
    api_get_edges(sheet, all);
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
    EXPECT_NEAR(area, 4 * M_PI, 1e-6);
    api_del_entity(aci_GetOwningBody(disc));
    api_del_entity(wire);
    api_del_entity(sheet);
    api_del_entity(plate);
}

TEST_F(Repair, AHoleInACylindricalFaceGivesACopyOfTheCylinder) {
    BODY* cyl = kernel_fixtures::make_cylinder(5.0, 20.0);
    BODY* drill = kernel_fixtures::make_cylinder(1.0, 20.0);
    ASSERT_TRUE(api_transform_entity(drill, rotate_transf(M_PI / 2, SPAvector(0, 1, 0))).ok());
    ASSERT_TRUE(api_transform_entity(drill, translate_transf(SPAvector(0, 0, 10))).ok());
    ASSERT_TRUE(api_subtract(drill, cyl).ok());
    ENTITY_LIST hole;
    BODY* sheet = SheetWithHole(cyl, cone_type, hole);
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(hole.count(), 0);
    surface* surf = nullptr;
    ASSERT_TRUE(aci_FindHoleSurface(hole, surf));
    ASSERT_NE(surf, nullptr);
    EXPECT_EQ(surf->type(), cone_type);
    bool approximate = false;
    FACE* face = nullptr;
    ASSERT_TRUE(aci_MakeFaceFromCircuit(hole, surf, approximate, false, face));
    EXPECT_FALSE(approximate);
    EXPECT_EQ(face->geometry()->equation().type(), cone_type);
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
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) net.push_back(SPAposition(i, j, 0.3 * ((i - 1.5) * (i - 1.5) + (j - 1.5) * (j - 1.5))));
    std::vector<double> w(n * n, 1.0);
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
        for (ENTITY* e = edges.first(); e; e = edges.next()) api_del_entity(e);
    }
}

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
