// The older healing and the older face removal with the gap closed: the steps that always run,
// the bits that select the others, the healing log, interrupts and the cells of a body.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <gp_Pln.hxx>

#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Repair.h"
#include "aci/impl/aci_RepairOld.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/heal_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Codes in the order the healing reports them. The tests compare the whole sequence, so the list
// has to be cleared before each run within a test.
std::vector<int> g_stages;
int g_interruptFrom = -1;   // the interrupt query answers true from this call on (-1: never)
int g_queries = 0;
void Milestone(int code, int*) { g_stages.push_back(code); }
// The call's index is compared before it is counted: with 3 set, calls 0, 1 and 2 answer false,
// the next and all later ones true. With -1 the comparison is skipped, so g_queries does not move.
bool Interrupted() { return g_interruptFrom >= 0 && g_queries++ >= g_interruptFrom; }
void Count() {}
// Counts without ever interrupting, which Interrupted cannot do: its counter stands still while
// g_interruptFrom is negative.
bool CountingQuery() {
    ++g_queries;
    return false;
}

class OlderHealing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    void SetUp() override {
        g_stages.clear();
        g_interruptFrom = -1;
        g_queries = 0;
        cax_ZelInfo_SetWipFunctions(Milestone, nullptr, Interrupted, Count);
        // The refused face removal expects a non-empty error string, which proves something only
        // if none is left from earlier.
        cax_ClearError();
        // scratch_ is built before SetUp and destroyed after TearDown, so both removals act inside
        // the scratch folder.
        std::filesystem::remove(aci_kHealingLogFile);
    }
    void TearDown() override {
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        // Keeps an interrupt raised in one test from carrying over into the next.
        aci_SetInterruptedState(0);
        std::filesystem::remove(aci_kHealingLogFile);
    }
    // The healing log has one fixed name in the working folder: each test process writes its own
    // in a scratch folder, so suites run side by side do not share the file.
    InScratchFolder scratch_{"older_healing"};
};

int Faces(BODY* b) {
    ENTITY_LIST l;
    api_get_faces(b, l);
    return l.iteration_count();
}

// A sheet body of one spline face that is really a piece of the plane z = 1: the simplification
// turns it into a plane.
BODY* PlanarSplineSheet() {
    // Trimmed to 4 by 3 because an unbounded plane has no B-spline form to convert to.
    Handle(Geom_Surface) pl = new Geom_RectangularTrimmedSurface(
        new Geom_Plane(gp_Pln(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1))), 0.0, 4.0, 0.0, 3.0);
    BRepBuilderAPI_MakeFace mf(GeomConvert::SurfaceToBSplineSurface(pl), 1e-7);
    // Null when the face could not be built; callers assert on it before healing.
    return mf.IsDone() ? occ_body_from_shape(mf.Face()) : nullptr;
}

bool HasSpline(BODY* b) { return kernel_fixtures::first_face_of_type(b, SPLINE_TYPE) != nullptr; }

}  // namespace

TEST_F(OlderHealing, WithoutFlagsTheHuskStepsAndTheToleranceFixStillRun) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    aci_BodyWrapper holder(block);
    EXPECT_TRUE(HealBody(&holder, 0, false));
    EXPECT_EQ(g_stages, (std::vector<int>{3, 7, 0}));
    EXPECT_EQ(find_aggr_geombuild(block), nullptr) << "the end of healing took the husk's attributes";
    EXPECT_EQ(Faces(block), 6);
    EXPECT_FALSE(std::filesystem::exists(aci_kHealingLogFile)) << "no log asked, no file written";
    api_del_entity(block);
}

// Stage 4 is reported for the tolerant sheet too, so the stage alone does not show that the
// surface changed; splineLeft does. The last case sets 0x1110000, whose low sixteen bits are zero,
// and so expects the same stages as no flags at all.
TEST_F(OlderHealing, SimplificationRunsOnlyWithItsBitAndNeverOnATolerantBody) {
    struct Case {
        const char* name;
        int flags;
        bool tolerantEdge;
        bool splineLeft;
        std::vector<int> stages;
    } cases[] = {
        {"no bit", 0, false, true, {3, 7, 0}},
        {"bit 0x1", 0x1, false, false, {3, 4, 7, 0}},
        {"bit 0x1, tolerant edge", 0x1, true, true, {3, 4, 7, 0}},
        {"other bits ignored", 0x10000 | 0x100000 | 0x1000000, false, true, {3, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not for each case.
        g_stages.clear();
        BODY* sheet = PlanarSplineSheet();
        ASSERT_NE(sheet, nullptr);
        // One tolerant edge is enough to keep the simplification off the whole body.
        if (c.tolerantEdge) {
            ENTITY_LIST edges;
            api_get_edges(sheet, edges);
            TEDGE* t = nullptr;
            ASSERT_TRUE(api_replace_edge_with_tedge(static_cast<EDGE*>(edges.first()), t, 1e-4).ok());
        }
        aci_BodyWrapper holder(sheet);
        EXPECT_TRUE(HealBody(&holder, c.flags, false));
        EXPECT_EQ(HasSpline(sheet), c.splineLeft);
        EXPECT_EQ(g_stages, c.stages);
        api_del_entity(sheet);
    }
}

TEST_F(OlderHealing, StitchAndGeometryBuildingCloseAnOpenBlock) {
    // Six faces of a block in one body, every edge free: the stitch (0x10) or the geometry
    // building (0x100) closes it.
    for (int flags : {0x10, 0x100}) {
        SCOPED_TRACE(flags);
        g_stages.clear();
        BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
        ENTITY_LIST faces;
        api_get_faces(block, faces);
        BODY* loose = nullptr;
        // The unhooked face gets a body of its own and is then combined back into the block: it
        // lies in its old place but no longer shares its edges with its neighbours.
        ASSERT_TRUE(api_unhook_face(static_cast<FACE*>(faces.first()), loose).ok());
        ASSERT_TRUE(api_combine_body(loose, block).ok());
        ENTITY_LIST free;
        // True means free edges were found. Without this check a healing that did nothing could
        // pass on a block that was closed all along.
        ASSERT_TRUE(aci_GetFreeEdgeList(block, free));
        aci_BodyWrapper holder(block);
        EXPECT_TRUE(HealBody(&holder, flags, false));
        // Emptied so that the count in the failure message covers only what healing left open.
        free.clear();
        EXPECT_FALSE(aci_GetFreeEdgeList(block, free)) << free.iteration_count() << " free coedges left";
        // The selected step reports between the two fixed ones: 3, 5, 7, 0 for the stitch and 3,
        // 6, 7, 0 for the geometry building.
        EXPECT_EQ(g_stages, (std::vector<int>{3, flags == 0x10 ? 5 : 6, 7, 0}));
        api_del_entity(block);
    }
}

TEST_F(OlderHealing, InterruptsAndTheHealingLog) {
    struct Case {
        const char* name;
        int interruptFrom;   // query index answering true first
        bool log;
        bool result;
        bool splineLeft;     // the simplification rolled back
    } cases[] = {
        {"no interrupt, log", -1, true, true, false},
        {"at the first gate, log", 0, true, false, true},
        {"at the fourth gate", 3, false, false, true},
        {"only at the final query", 5, false, false, false},
    };
    // The gates and the final query: six questions in all.
    {
        BODY* sheet = PlanarSplineSheet();
        cax_ZelInfo_SetWipFunctions(Milestone, nullptr, CountingQuery, Count);
        aci_BodyWrapper holder(sheet);
        ASSERT_TRUE(HealBody(&holder, 0x1, false));
        // The cases below name gates by query index: 0 to 4 are the gates, 5 the final query. With
        // another total those indices would point at other places, so the test stops here.
        ASSERT_EQ(g_queries, 6);
        api_del_entity(sheet);
        cax_ZelInfo_SetWipFunctions(Milestone, nullptr, Interrupted, Count);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(aci_kHealingLogFile);
        // The count above leaves 6 here; a stale value would make the case starting at 3 interrupt
        // on its very first query.
        g_queries = 0;
        g_interruptFrom = c.interruptFrom;
        BODY* sheet = PlanarSplineSheet();
        ASSERT_NE(sheet, nullptr);
        aci_BodyWrapper holder(sheet);
        EXPECT_EQ(HealBody(&holder, 0x1, c.log), c.result);
        // A false result does not imply a rollback: interrupted at query 5, healing reports
        // failure, yet the simplified plane stays.
        EXPECT_EQ(HasSpline(sheet), c.splineLeft);
        EXPECT_EQ(std::filesystem::exists(aci_kHealingLogFile), c.log);
        // file_size throws for a missing file, so it is asked only where a log is expected.
        if (c.log) {
            EXPECT_GT(std::filesystem::file_size(aci_kHealingLogFile), 0u);
        }
        EXPECT_EQ(hh_get_bhl_log_file(), nullptr) << "the closed log stays registered";
        api_del_entity(sheet);
    }
}

TEST_F(OlderHealing, AWireBodyIsLeftAloneWithoutLogOrStage) {
    BODY* wire = nullptr;
    const SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0)};
    ASSERT_TRUE(api_build_wire(nullptr, FALSE, 2, pts, nullptr, wire).ok());
    aci_BodyWrapper holder(wire);
    // 0x111 asks for simplification, stitch and geometry building together, and the log as well,
    // so it is the kind of body that keeps them all from running.
    EXPECT_TRUE(HealBody(&holder, 0x111, true));
    // Not even the closing 0 of the other runs is reported.
    EXPECT_TRUE(g_stages.empty());
    EXPECT_FALSE(std::filesystem::exists(aci_kHealingLogFile));
    // A wrapper without a body is a failure, whereas the wire counts as success with nothing to
    // do.
    aci_BodyWrapper none(nullptr);
    EXPECT_FALSE(HealBody(&none, 0, false));
    api_del_entity(wire);
}

// --- face removal -----------------------------------------------------------------------------

TEST_F(OlderHealing, TheRemovalBoxIsTheBodyBoxDoubledAboutItsMiddle) {
    SPAposition low, high;
    // The middle is (5, 10, 15) and the half sizes are the same; doubled to (10, 20, 30) they give
    // -5 to 15, -10 to 30 and -15 to 45. Three different sizes expose swapped axes, and these
    // values are exact in a double, hence the comparison with 0.0.
    aci_DoubledBox(SPAbox(SPAposition(0, 0, 0), SPAposition(10, 20, 30)), low, high);
    EXPECT_EQ((low - SPAposition(-5, -10, -15)).len(), 0.0);
    EXPECT_EQ((high - SPAposition(15, 30, 45)).len(), 0.0);
}

TEST_F(OlderHealing, FaceRemovalTakesTheCellsOffAndAttachesThemAgain) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY_LIST edges;
    api_get_edges(block, edges);
    ENTITY_LIST one;
    one.add(edges.first());
    ASSERT_TRUE(api_blend_edges(one, 1.0).ok());
    // Attached after the blend, so the cells belong to the body the removal works on.
    ASSERT_TRUE(aci_AttachCells(block));
    ASSERT_GT(aci_GetNumberOfCells(block), 0);
    ENTITY_LIST blend;
    // The kernel's cone type covers cylinders, which is what a constant-radius blend of a straight
    // edge gives.
    blend.add(kernel_fixtures::first_face_of_type(block, CONE_TYPE));
    ASSERT_NE(blend[0], nullptr);
    bool flag = false;
    EXPECT_TRUE(RemoveAndStitchFacesFromBody(blend, flag, false));
    // Seven faces with the blend; its neighbours meet again in a sharp edge once it is gone.
    EXPECT_EQ(Faces(block), 6);
    EXPECT_EQ(aci_GetNumberOfCells(block), 1);
    ENTITY_LIST insane;
    // The call succeeding only says the check ran; the faults it finds go into the list, so both
    // are tested.
    EXPECT_TRUE(api_check_entity(block, &insane).ok());
    EXPECT_EQ(insane.iteration_count(), 0);
    api_del_entity(block);
}

TEST_F(OlderHealing, ARefusedFaceRemovalStoresTheKernelErrorAndRollsBack) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    ASSERT_TRUE(aci_AttachCells(block));
    ENTITY_LIST all;
    api_get_faces(block, all);
    bool flag = false;
    // With all six faces listed, no neighbour remains that could be extended over the gap.
    EXPECT_FALSE(RemoveAndStitchFacesFromBody(all, flag, false));
    EXPECT_STRNE(cax_GetErrorString(), "");
    EXPECT_EQ(Faces(block), 6);
    EXPECT_EQ(aci_GetNumberOfCells(block), 1) << "the cells come back with the rollback";
    ENTITY_LIST none;
    EXPECT_FALSE(RemoveAndStitchFacesFromBody(none, flag, false));
    api_del_entity(block);
}

}  // namespace CAE_TEST_FILE
