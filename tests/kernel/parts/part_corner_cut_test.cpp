// An eighth of a part's bounding box cut away at its low corner, by the layer and by Open
// CASCADE's own cut of the same shapes: the layer's cut is done, removes what the engine's
// removes and leaves a body that checks clean. The parts are those whose cut was once refused as
// faulty while the engine's was sound: a unification after the cut that failed half-way and left
// the result without shared edges (FV1206), and circles joined again across a periodic face's
// parameter cut, which the face then took apart (HMB-06, RV disc), and two pieces of a cylinder
// joined into a face whose loops bound nothing of it, the cut body measuring no volume and yet
// checking clean (S7); beside them parts whose cut always went through.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <Precision.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_bool/unify_scan.h"
#include "kernel/parts/step_parts.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

using namespace step_parts;

// The solids of a shape, one compound (what the engine's cut is given).
TopoDS_Shape solids_of(const TopoDS_Shape& s) {
    TopoDS_Compound c;
    BRep_Builder bb;
    bb.MakeCompound(c);
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) bb.Add(c, ex.Current());
    return c;
}

// The low eighth of a shape's bounding box, started just outside the part, so that none of its
// faces lies on one of the part's: as the engine's box, and as our cuboid.
struct corner {
    double x0, y0, z0, dx, dy, dz;
};
corner corner_of(const TopoDS_Shape& shape) {
    Bnd_Box bb;
    BRepBndLib::Add(shape, bb);
    double x0, y0, z0, x1, y1, z1;
    bb.Get(x0, y0, z0, x1, y1, z1);
    const double out = 1e-3;
    return {x0 - out, y0 - out, z0 - out, (x1 - x0) / 2, (y1 - y0) / 2, (z1 - z0) / 2};
}
TopoDS_Shape engine_box(const corner& c) { return BRepPrimAPI_MakeBox(gp_Pnt(c.x0, c.y0, c.z0), c.dx, c.dy, c.dz).Shape(); }
BODY* our_box(const corner& c) {
    BODY* tool = nullptr;
    EXPECT_TRUE(api_make_cuboid(c.dx, c.dy, c.dz, tool).ok());
    EXPECT_TRUE(api_apply_transf(tool, translate_transf(SPAvector(c.x0 + c.dx / 2, c.y0 + c.dy / 2, c.z0 + c.dz / 2))).ok());
    return tool;
}

struct part {
    const char* file;   // under the parts folder
};
void PrintTo(const part& p, std::ostream* os) { *os << p.file; }

class PartCornerCutTest : public ::testing::TestWithParam<part> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_P(PartCornerCutTest, RemovesWhatTheEngineRemovesAndChecksClean) {
    const std::string path = parts_dir() + "/" + GetParam().file;
    if (!std::filesystem::is_regular_file(path))
        GTEST_SKIP() << GetParam().file << " is not in " << parts_dir() << " (set CAE_PARTS_DIR to the shared parts)";
    const TopoDS_Shape shape = read_step(path);
    ASSERT_FALSE(shape.IsNull());
    const corner c = corner_of(shape);
    // The engine's cut, on a shape read apart (its Booleans may change their arguments in place).
    const TopoDS_Shape engine_part = solids_of(read_step(path));
    BRepAlgoAPI_Cut occ_cut(engine_part, engine_box(c));
    ASSERT_TRUE(occ_cut.IsDone());
    ASSERT_TRUE(BRepCheck_Analyzer(occ_cut.Shape()).IsValid());
    const double part_volume = solids_volume(engine_part);
    const double removed_occ = part_volume - solids_volume(occ_cut.Shape());
    ASSERT_GT(removed_occ, 0.0);

    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(shape, body).ok());
    const double before = kernel_fixtures::volume_of(body);
    const outcome o = api_boolean(our_box(c), body, SUBTRACTION);
    ASSERT_TRUE(o.ok()) << "error " << o.error_number();
    EXPECT_NEAR(before - kernel_fixtures::volume_of(body), removed_occ, 1e-6 * part_volume);
    EXPECT_TRUE(kernel_fixtures::checks_clean(body));
}

INSTANTIATE_TEST_SUITE_P(Parts, PartCornerCutTest,
                         ::testing::Values(part{"components/Filter_Mini-Circuits_FV1206-5.step"},
                                           part{"components/MagneticBuzzer_StarMicronics_HMB-06_HMB-12.step"},
                                           part{"components/RV_Disc_D21.5mm_W8.4mm_P10mm.step"},
                                           part{"components/D_DO-35_SOD27_P5.08mm_Vertical_AnodeUp.step"},
                                           part{"components/Crystal_HC33-U_Horizontal_1EP_style1.step"},
                                           part{"components/BarrelJack_CUI_PJ-063AH_Horizontal.step"},
                                           part{"s09o_bridge.step"}, part{"s11o_cube_cyl.stp"},
                                           part{"s12o_cube_rounded_1.stp"}, part{"i01o_m1.step"}, part{"i14o_s7.step"}),
                         [](const testing::TestParamInfo<part>& i) { return test_name(i.param.file); });

// The corner cut of the filter holds a fillet in two quarter-cylinder pieces whose frames differ
// by a quarter turn (one piece's range ends at the period). The engine's unification, joining
// them, throws ("TopoDS_Vertex hasn't gp_Pnt"); kept apart from it, the rest of the result is
// unified, soundly. (With an engine that joins them, the first expectation tells.)
TEST(PartCornerCut, TheUnificationLeavesPiecesOfOneCylinderInTurnedFramesApart) {
    const std::string path = parts_dir() + "/components/Filter_Mini-Circuits_FV1206-5.step";
    if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << path << " is absent (set CAE_PARTS_DIR to the shared parts)";
    // A cut of its own for each unification: one that fails half-way leaves its input changed.
    auto cut = [&] {
        const TopoDS_Shape part = solids_of(read_step(path));
        BRepAlgoAPI_Cut op(part, engine_box(corner_of(part)));
        EXPECT_TRUE(op.IsDone());
        EXPECT_TRUE(BRepCheck_Analyzer(op.Shape()).IsValid());
        return std::make_pair(op.Shape(), op.FuzzyValue());
    };
    auto unified = [&](const TopoDS_Shape& s, double fuzzy, const TopTools_MapOfShape& kept) {
        ShapeUpgrade_UnifySameDomain u(s, Standard_True, Standard_True, Standard_True);
        u.SetLinearTolerance(fuzzy);
        u.SetAngularTolerance(Precision::Angular());
        u.SetSafeInputMode(Standard_True);
        u.AllowInternalEdges(Standard_False);
        u.KeepShapes(kept);
        u.Build();
        return u.Shape();
    };
    {
        const auto [s, fuzzy] = cut();
        EXPECT_THROW(unified(s, fuzzy, TopTools_MapOfShape()), Standard_Failure);
    }
    const auto [s, fuzzy] = cut();
    const TopTools_MapOfShape apart = ops_occ::edges_between_turned_frames(s);
    EXPECT_GT(apart.Extent(), 0);
    TopoDS_Shape joined;
    ASSERT_NO_THROW(joined = unified(s, fuzzy, apart));
    EXPECT_TRUE(BRepCheck_Analyzer(joined).IsValid());
    TopTools_IndexedMapOfShape before, after;
    TopExp::MapShapes(s, TopAbs_FACE, before);
    TopExp::MapShapes(joined, TopAbs_FACE, after);
    EXPECT_LT(after.Extent(), before.Extent());
    EXPECT_NEAR(solids_volume(joined), solids_volume(s), 1e-9 * solids_volume(s));
}

// A file of solids that overlap (the current sensor's pins through its housing): the body holds
// the space they fill, one 3-D cell per region of the engine's general fuse, and a corner cut
// removes what the engine's cut of that fuse removes. The engine's own cut of the solids as read
// is no measure here: an argument whose solids overlap is outside what its Booleans take (it
// removes 21.5 of a corner the fuse loses 503 of), and the sum of the solids' volumes counts the
// overlaps twice. The body checks clean before and after (its faces between cells once went to
// the engine as one shell not connected through edges).
TEST(PartCornerCut, OverlappingSolidsLoseWhatTheEnginesCutOfTheirFuseLoses) {
    // The engine's general fuse of its solids alone takes over a minute under the sanitizers;
    // the part tables of that build read and cut LEM through the kernel all the same.
    if (kSanitized) GTEST_SKIP() << "the engine's fuse of LEM's solids is too slow under the sanitizers";
    kernel_fixtures::start_modeller();
    const std::string path = parts_dir() + "/components/LEM_LTSR-NP.step";
    if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << path << " is absent (set CAE_PARTS_DIR to the shared parts)";
    const TopoDS_Shape shape = read_step(path);
    ASSERT_FALSE(shape.IsNull());
    TopTools_ListOfShape solids;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) solids.Append(ex.Current());
    ASSERT_GT(solids.Extent(), 1);
    BRepAlgoAPI_BuilderAlgo fuse;
    fuse.SetArguments(solids);
    fuse.Build();
    ASSERT_TRUE(fuse.IsDone());
    const double filled = solids_volume(fuse.Shape());
    int regions = 0;
    for (TopExp_Explorer ex(fuse.Shape(), TopAbs_SOLID); ex.More(); ex.Next()) ++regions;
    ASSERT_LT(filled, solids_volume(shape));   // the solids do overlap

    const corner c = corner_of(shape);
    BRepAlgoAPI_Cut occ_cut(fuse.Shape(), engine_box(c));
    ASSERT_TRUE(occ_cut.IsDone());
    const double removed_occ = filled - solids_volume(occ_cut.Shape());
    ASSERT_GT(removed_occ, 0.0);

    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(shape, body).ok());
    ENTITY_LIST bodies, cells;
    bodies.add(body);
    ASSERT_TRUE(api_ct_get_all_cells(bodies, cells).ok());
    EXPECT_EQ(cells.iteration_count(), regions);
    const double before = kernel_fixtures::volume_of(body);
    EXPECT_NEAR(before, filled, 1e-8 * filled);
    EXPECT_TRUE(kernel_fixtures::checks_clean(body));
    const outcome o = api_boolean(our_box(c), body, SUBTRACTION);
    ASSERT_TRUE(o.ok()) << "error " << o.error_number();
    EXPECT_NEAR(before - kernel_fixtures::volume_of(body), removed_occ, 1e-6 * filled);
    EXPECT_TRUE(kernel_fixtures::checks_clean(body));
}

}  // namespace

}  // namespace CAE_TEST_FILE
