// A part taken apart into loose faces (each face a body of its own, with edges of its own, as a
// file of faces gives them) stitches back into a closed body per solid of the engine's volume,
// clean to the check; and healing a sound part leaves it sound. (The bridge, whose file holds each
// face three times over, is not one of them.)
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <BRepBuilderAPI_Copy.hxx>
#include <TopExp_Explorer.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/heal_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/parts/step_parts.h"

namespace CAE_TEST_FILE {

namespace {

struct part {
    const char* file;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of part;
// without it a failing case would print the struct's raw bytes.
void PrintTo(const part& p, std::ostream* os) { *os << p.file; }

class PartStitchTest : public ::testing::TestWithParam<part> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }

    // Gives a null shape for an absent file and leaves the skip to the test body, because
    // GTEST_SKIP returns without a value and cannot stand in a function that returns a shape.
    TopoDS_Shape read_part() {
        const std::string path = step_parts::parts_dir() + "/" + GetParam().file;
        if (!std::filesystem::is_regular_file(path)) return TopoDS_Shape();
        return step_parts::read_step(path);
    }
};

TEST_P(PartStitchTest, LooseFacesStitchIntoTheClosedPart) {
    const TopoDS_Shape shape = read_part();
    if (shape.IsNull()) GTEST_SKIP() << GetParam().file << " is not in " << step_parts::parts_dir() << " (set CAE_PARTS_DIR to the shared parts)";
    const double volume = step_parts::solids_volume(shape);
    int solids = 0;
    // Each solid must come back as one lump, so this count is what the stitched lumps are held to.
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) ++solids;
    ASSERT_GT(solids, 0);
    ENTITY_LIST faces;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        BODY* b = nullptr;
        // The copy gives each face edges and vertices of its own. Neighbouring faces of the shape
        // share theirs, and without the copy that sharing could survive into the loose bodies: a
        // box's six faces have 12 edges between them, but 24 once copied apart.
        ASSERT_TRUE(api_body_from_host_shape(BRepBuilderAPI_Copy(ex.Current()).Shape(), b).ok());
        faces.add(b);
    }
    ENTITY_LIST outs, news;
    edge_tolstitch_options opts;
    const outcome o = api_stitch(faces, outs, news, &opts);
    ASSERT_TRUE(o.ok()) << "error " << o.error_number();
    int lumps = 0;
    double stitched = 0.0;
    for (ENTITY* e : outs) {
        BODY* b = static_cast<BODY*>(e);
        // Lumps and volumes are summed over the output bodies, so the result may be one body of
        // several lumps or several bodies of one lump each.
        lumps += kernel_fixtures::count(b, topo_filter::LUMP);
        stitched += kernel_fixtures::volume_of(b);
        EXPECT_TRUE(kernel_fixtures::checks_clean(b));
    }
    EXPECT_EQ(lumps, solids);
    // The margin is relative: a part of volume 1000 may be off by 0.001.
    EXPECT_NEAR(stitched, volume, 1e-6 * volume);
}

TEST_P(PartStitchTest, HealingASoundPartLeavesItSound) {
    const TopoDS_Shape shape = read_part();
    if (shape.IsNull()) GTEST_SKIP() << GetParam().file << " is not in " << step_parts::parts_dir() << " (set CAE_PARTS_DIR to the shared parts)";
    BODY* b = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(shape, b).ok());
    // Soundness beforehand is a precondition; otherwise a fault found at the end could not be laid
    // to the healing.
    ASSERT_TRUE(kernel_fixtures::checks_clean(b));
    // Measured now because the healing calls below work on this same body, leaving no untouched
    // copy to compare with.
    const double volume = kernel_fixtures::volume_of(b);
    // The healing calls run in sequence between init and end, and each is asserted so that a
    // failed stage stops the test before the next one works on its result.
    ASSERT_TRUE(api_hh_init_body_for_healing(b).ok());
    ASSERT_TRUE(api_hh_preprocess(b).ok());
    ASSERT_TRUE(api_hh_geombuild_analyze(b).ok());
    ASSERT_TRUE(api_hh_geombuild_auto(b).ok());
    ASSERT_TRUE(api_hh_postprocess(b).ok());
    ASSERT_TRUE(api_hh_end_body_for_healing(b).ok());
    EXPECT_TRUE(kernel_fixtures::checks_clean(b));
    EXPECT_NEAR(kernel_fixtures::volume_of(b), volume, 1e-6 * volume);
}

// The name generator is needed because the default names are bare indices, and a file path cannot
// serve as it stands: slashes, dots and hyphens are not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Parts, PartStitchTest,
                         ::testing::Values(part{"i02o_m2.step"}, part{"i14o_s7.step"},
                                           part{"s12o_cube_rounded_1.stp"},
                                           part{"components/BarrelJack_CUI_PJ-063AH_Horizontal.step"},
                                           part{"components/MagneticBuzzer_StarMicronics_HMB-06_HMB-12.step"},
                                           part{"components/Crystal_HC33-U_Horizontal_1EP_style1.step"},
                                           part{"components/Finder_34.81.step"}),
                         [](const testing::TestParamInfo<part>& i) { return step_parts::test_name(i.param.file); });

}  // namespace

}  // namespace CAE_TEST_FILE
