// The swept tool shell: sweeps of copied coedges along a vector and along a path coedge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Shell.h"
#include "acm_shell_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/scratch_folder.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using acm_shell_test::ShellTest;

class ShellSweep : public ShellTest {};

// Two points give a wire with a single edge. The caller owns the body and deletes it at the end of
// the test.
BODY* Polyline(std::vector<SPAposition> pts) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), b).ok());
    return b;
}

// Works for wire bodies only, since it goes through the shell's wire. With a two-point polyline
// this is the coedge of its one edge.
COEDGE* FirstCoedge(BODY* b) { return b->lump()->shell()->wire()->coedge(); }

// Smallest and largest z of the body's vertices.
std::pair<double, double> ZRange(BODY* b) {
    // Looking at vertices is enough here because the swept edges are straight. A body without
    // vertices would give the starting values back, with the low bound above the high one.
    ENTITY_LIST vs;
    api_get_vertices(b, vs);
    double lo = 1e300, hi = -1e300;
    for (ENTITY* v : vs) {
        const double z = static_cast<VERTEX*>(v)->geometry()->coords().z();
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    return {lo, hi};
}

TEST_F(ShellSweep, StraightCoedgeAlongAVectorGivesOnePlanarSheetFace) {
    BODY* wire = Polyline({SPAposition(0, 0, 0), SPAposition(4, 0, 0)});
    COEDGE* c = FirstCoedge(wire);
    EDGE* e = c->edge();
    BODY* sheet = nullptr;
    // Without a path coedge the three numbers before the output are the sweep vector. The edge of
    // length 4 moved by (0, 3, 0) covers 4 x 3 = 12.
    ASSERT_TRUE(acm_Shell::SweepCoedges(&c, 1, nullptr, true, nullptr, nullptr, 0, 3, 0, &sheet));
    ASSERT_NE(sheet, nullptr);
    const std::vector<FACE*> faces = kernel_fixtures::faces_of(sheet);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->sides(), DOUBLE_SIDED);
    EXPECT_EQ(faces[0]->geometry()->identity(2), PLANE_TYPE);
    EXPECT_NEAR(acm_shell_test::Area(faces[0]), 12.0, 1e-6);
    // the given coedge is unchanged and unmarked; the copies were marked
    EXPECT_EQ(c->edge(), e);
    EXPECT_FALSE(e->is_deleted());
    EXPECT_EQ(aci_BoolMark::First(e), nullptr);
    api_del_entity(sheet);
    api_del_entity(wire);
}

// The z where the sheet's rails (the edges swept out by the profile's ends) start.
std::vector<double> RailStarts(BODY* sheet) {
    ENTITY_LIST edges;
    api_get_edges(sheet, edges);
    std::vector<double> z;
    for (ENTITY* e : edges) {
        const EDGE* ed = static_cast<EDGE*>(e);
        // The profile lies at constant z, so it and its swept copy have no height difference.
        // Edges that do climb are therefore the rails, and their start shows which end the sweep
        // began at.
        if (std::fabs(ed->start_pos().z() - ed->end_pos().z()) > 1e-9) z.push_back(ed->start_pos().z());
    }
    return z;
}

TEST_F(ShellSweep, AlongThePathCoedgeOrAgainstIt) {
    BODY* profileWire = Polyline({SPAposition(0, 0, 0), SPAposition(2, 0, 0)});
    BODY* pathWire = Polyline({SPAposition(0, 0, 0), SPAposition(0, 0, 5)});
    COEDGE* profile = FirstCoedge(profileWire);
    COEDGE* path = FirstCoedge(pathWire);
    EDGE* pathEdge = path->edge();

    // the sheet spans the path; its rails run from where the sweep starts
    BODY* along = nullptr;
    // The vector is zero, so the direction and length of the sweep come from the path alone.
    ASSERT_TRUE(acm_Shell::SweepCoedges(&profile, 1, path, true, nullptr, nullptr, 0, 0, 0, &along));
    EXPECT_NEAR(ZRange(along).first, 0.0, 1e-9);
    EXPECT_NEAR(ZRange(along).second, 5.0, 1e-9);
    for (double z : RailStarts(along)) EXPECT_NEAR(z, 0.0, 1e-9);
    // The loop above would also pass on an empty list, so the count is checked too: one rail for
    // each end of the profile.
    EXPECT_EQ(RailStarts(along).size(), 2u);

    // against the coedge: swept from its end vertex towards its start vertex
    BODY* back = nullptr;
    // The sheet covers the same heights as before, so ZRange cannot tell the two directions apart.
    // Only the rails do, starting at z = 5 instead of 0.
    ASSERT_TRUE(acm_Shell::SweepCoedges(&profile, 1, path, false, nullptr, nullptr, 0, 0, 0, &back));
    EXPECT_NEAR(ZRange(back).first, 0.0, 1e-9);
    EXPECT_NEAR(ZRange(back).second, 5.0, 1e-9);
    for (double z : RailStarts(back)) EXPECT_NEAR(z, 5.0, 1e-9);
    EXPECT_EQ(RailStarts(back).size(), 2u);

    // The sweep has to work on copies: the path coedge, its edge and the wire that holds them are
    // still the same objects afterwards.
    EXPECT_EQ(path->edge(), pathEdge);
    EXPECT_FALSE(pathEdge->is_deleted());
    EXPECT_EQ(FirstCoedge(pathWire), path);
    for (BODY* b : {along, back, profileWire, pathWire}) api_del_entity(b);
}

TEST_F(ShellSweep, TransformsMoveTheCopies) {
    BODY* profileWire = Polyline({SPAposition(0, 0, 0), SPAposition(2, 0, 0)});
    COEDGE* profile = FirstCoedge(profileWire);
    const cax_Transform up = acm_shell_test::Translation(0, 0, 7);
    BODY* sheet = nullptr;
    // The profile is lifted to z = 7 first and then swept by 1, so the sheet runs from 7 to 8.
    ASSERT_TRUE(acm_Shell::SweepCoedges(&profile, 1, nullptr, true, &up, nullptr, 0, 0, 1, &sheet));
    EXPECT_NEAR(ZRange(sheet).first, 7.0, 1e-9);
    EXPECT_NEAR(ZRange(sheet).second, 8.0, 1e-9);
    EXPECT_EQ(sheet->transform(), nullptr);   // folded into the geometry
    api_del_entity(sheet);
    api_del_entity(profileWire);
}

TEST_F(ShellSweep, DebugFilesOnlyAtLevelOneAndOnlyAlongAPath) {
    namespace fs = std::filesystem;
    // The debug files have names without a folder, so they are looked for in the working
    // directory. A scratch folder starts empty, which the checks below rely on.
    InScratchFolder scratch("acm_sweep");
    BODY* profileWire = Polyline({SPAposition(0, 0, 0), SPAposition(2, 0, 0)});
    BODY* pathWire = Polyline({SPAposition(0, 0, 0), SPAposition(0, 0, 5)});
    COEDGE* profile = FirstCoedge(profileWire);
    COEDGE* path = FirstCoedge(pathWire);
    const char* files[] = {"sweep_profile.sat", "sweep_path.sat", "sweep_profile_after.sat", "sweep_path_after.sat",
                           "sweep_wire_for_partition.jrl"};
    auto sweep = [&](COEDGE* p) {
        BODY* b = nullptr;
        EXPECT_TRUE(acm_Shell::SweepCoedges(&profile, 1, p, true, nullptr, nullptr, 1, 0, 1, &b));
        api_del_entity(b);
    };
    // Level 2 writes nothing either: the files belong to level 1 exactly, not to level 1 and
    // above.
    for (int level : {0, 2}) {
        acm_shell_test::DebugCapture debug(level);
        sweep(path);
        EXPECT_TRUE(fs::is_empty(scratch.path())) << level;
    }
    {
        acm_shell_test::DebugCapture debug(1);
        sweep(nullptr);
        EXPECT_TRUE(fs::is_empty(scratch.path()));
        // This sweep must come last, because it is the one that writes files and the earlier
        // checks need an empty folder.
        sweep(path);
    }
    for (const char* f : files) EXPECT_TRUE(fs::exists(f)) << f;
    api_del_entity(profileWire);
    api_del_entity(pathWire);
}

TEST_F(ShellSweep, FlatInterfaceAndFailures) {
    BODY* profileWire = Polyline({SPAposition(0, 0, 0), SPAposition(2, 0, 0)});
    COEDGE* profile = FirstCoedge(profileWire);
    // The list takes the address of an ENTITY pointer, and the address of a COEDGE pointer does
    // not convert to that, hence the separate variable.
    ENTITY* item = profile;
    cax_ENTITY_LIST list{&item, 1};
    cax_BODY out = CaxBody(nullptr);
    // The flat function returns 0 for success and 1 for failure, the reverse of the bool returned
    // by acm_Shell::SweepCoedges.
    EXPECT_EQ(cax_Shell_SweepCoedges(&list, nullptr, 1, nullptr, nullptr, 0, 1, 0, &out), 0);
    ASSERT_NE(Acis(&out), nullptr);
    api_del_entity(Acis(&out));

    // a zero vector sweeps nothing: no body, the message
    out = CaxBody(profileWire);
    EXPECT_EQ(cax_Shell_SweepCoedges(&list, nullptr, 1, nullptr, nullptr, 0, 0, 0, &out), 1);
    EXPECT_EQ(Acis(&out), nullptr);
    int number = 0;
    cax_GetErrorNumber(&number);
    EXPECT_EQ(number, kernel_err::DEGENERATE);   // the message, then the kernel's error over it
    cax_ENTITY_LIST empty{nullptr, 0};
    // The vector is not zero this time, so the failure can only come from the empty list. It is
    // reported as a failed copy, with nothing after the tab.
    EXPECT_EQ(cax_Shell_SweepCoedges(&empty, nullptr, 1, nullptr, nullptr, 0, 1, 0, &out), 1);
    EXPECT_STREQ(cax_GetErrorString(), "Error: failed to copy edge - error:\t");
    api_del_entity(profileWire);
}

}  // namespace

}  // namespace CAE_TEST_FILE
