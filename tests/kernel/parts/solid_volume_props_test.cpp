// The volume of a solid integrated face by face on threads: the engine's own integration of the
// solid to the last bit (volume, centre and inertia), whatever the threads, on the fixtures' solids
// and on parts read from STEP files (spline faces, faces of many loops, internal faces of a
// partition), and the body's mass properties the same on one thread as on several.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/parts/step_parts.h"
#include "kernel/query/query_api.h"
#include "kernel/query/query_occ.h"

namespace CAE_TEST_FILE {

namespace {

// Every figure of b the same bit for bit as a's.
void ExpectSameProps(const GProp_GProps& a, const GProp_GProps& b, const std::string& what) {
    EXPECT_EQ(a.Mass(), b.Mass()) << what;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(a.CentreOfMass().Coord(k), b.CentreOfMass().Coord(k)) << what;
    const gp_Mat ma = a.MatrixOfInertia(), mb = b.MatrixOfInertia();
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(ma.Value(r, c), mb.Value(r, c)) << what;
}

// The solids of the body's shape against the engine's own call, on one thread and on four; and
// the body's mass properties on one and on four. The number of solids looked at.
int CompareWithEngine(BODY* body, const std::string& what) {
    occ_body_converter conv;
    const TopoDS_Shape shape = conv.to_shape(body, true);
    int solids = 0;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next(), ++solids) {
        GProp_GProps engine;
        BRepGProp::VolumeProperties(ex.Current(), engine);
        for (int threads : {1, 4}) {
            GProp_GProps ours;
            query_occ::solid_volume_props(ex.Current(), threads, ours);
            ExpectSameProps(engine, ours, what + ", solid " + std::to_string(solids) + ", threads " + std::to_string(threads));
        }
    }
    mass_props_options one, four;
    four.set_threads(4);
    mass_props a, b;
    EXPECT_TRUE(api_body_mass_props(body, a, &one).ok()) << what;
    EXPECT_TRUE(api_body_mass_props(body, b, &four).ok()) << what;
    EXPECT_EQ(a.get_volume(), b.get_volume()) << what;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.get_centroid().coordinate(k), b.get_centroid().coordinate(k)) << what;
    return solids;
}

TEST(SolidVolumeProps, FixtureSolidsAreTheEnginesToTheBit) {
    kernel_fixtures::start_modeller();
    struct Case {
        const char* what;
        BODY* body;
        int solids;
    } cases[] = {
        {"a cuboid: planes only", kernel_fixtures::make_cuboid(1, 2, 3), 1},
        {"a cylinder: a periodic face and its caps", kernel_fixtures::make_cylinder(1.0, 2.0), 1},
        {"a plate with a hole: a face of two loops", kernel_fixtures::make_plate_with_hole(), 1},
        {"a partitioned block: cells sharing a face", kernel_fixtures::make_partitioned_block(), 1},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.body, nullptr) << c.what;
        EXPECT_GE(CompareWithEngine(c.body, c.what), c.solids) << c.what;
    }
}

class SolidVolumePropsParts : public ::testing::TestWithParam<const char*> {};

TEST_P(SolidVolumePropsParts, ReadPartsAreTheEnginesToTheBit) {
    kernel_fixtures::start_modeller();
    const std::string path = step_parts::parts_dir() + "/" + GetParam();
    if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << GetParam() << " is not in " << step_parts::parts_dir();
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(step_parts::read_step(path), body).ok());
    EXPECT_GE(CompareWithEngine(body, GetParam()), 1);
}

INSTANTIATE_TEST_SUITE_P(Parts, SolidVolumePropsParts,
                         ::testing::Values("i14o_s7.step", "i02o_m2.step", "s09o_bridge.step", "s11o_cube_cyl.stp", "s12o_cube_rounded_1.stp"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return step_parts::test_name(i.param); });

}  // namespace

}  // namespace CAE_TEST_FILE
