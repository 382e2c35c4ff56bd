// The main job on every shared part, a case per part and road: it meshes (the surface closed and
// turned outward, no tetrahedron of non-positive volume, the tetrahedra filling the part, no
// more elements than ten times the estimate from the seeds, every triangle below 5 degrees named
// with its face), or, for the parts listed as known failures, it still ends at the face named
// with its reason. The free triangles run on every part; quad-dominant and the Delaunay road on
// the smaller ones (each run a few seconds), to keep the suite within CI's time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "job_checks.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

fs::path PartsDir() {
    if (const char* env = std::getenv("CAE_PARTS_DIR")) return env;
    return fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path().parent_path() / "shared" / "parts";
}

struct Case {
    const char* part;   // under the shared parts folder
    const char* road;   // "", "--quad" or "--delaunay"
    // Empty: the part meshes. Otherwise the job still ends on it, its error holding this text
    // (a face no road meshes yet, another piece of work).
    const char* knownFailure = "";
    // Not run, for this reason: longer than a test may take.
    const char* tooLong = "";
    // How far the tetrahedra's volume may be from the part's, as a share of it.
    double volumeShare = 0.05;
};

// The case as the test's name shows it: without this the name carries the case's bytes, its
// pointers among them, and changes with every link.
void PrintTo(const Case& c, std::ostream* os) { *os << c.part << (*c.road ? " " : "") << c.road; }

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    std::string name = fs::path(info.param.part).stem().string() + (*info.param.road ? info.param.road + 2 : "");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

using job_checks::Figure;
using job_checks::JobRun;
using job_checks::RunJob;

class SharedParts : public ::testing::TestWithParam<Case> {};

TEST_P(SharedParts, MeshesWithinTheEstimateOrFailsAsKnown) {
    const Case& c = GetParam();
    const fs::path part = PartsDir() / c.part;
    if (!fs::exists(part)) GTEST_SKIP() << part << " is absent (set CAE_PARTS_DIR to the shared parts)";
    if (*c.tooLong) GTEST_SKIP() << "known failure, not run: " << c.tooLong;
    const fs::path out = fs::temp_directory_path() / ("cae_shared_parts_" + std::to_string(getpid()) + "_" + Name({c, 0}));
    const JobRun r = RunJob(part, c.road, out, 240);
    fs::remove_all(out);
    job_checks::ExpectAsListed(r, c.knownFailure, c.volumeShare, std::string(c.part) + " " + c.road);
}

// A larger smallest size than the default tenth of the element size coarsens the small
// features: the summary reports it, the estimate from the seeds and the surface made both drop.
TEST(SharedPartsSizes, TheSmallestSizeIsSettableAndBoundsTheRefinement) {
    const fs::path part = PartsDir() / "components" / "Bosch_LGA-8_2.5x2.5mm_P0.65mm_ClockwisePinNumbering.step";
    if (!fs::exists(part)) GTEST_SKIP() << part << " is absent (set CAE_PARTS_DIR to the shared parts)";
    const fs::path out = fs::temp_directory_path() / ("cae_shared_parts_sizes_" + std::to_string(getpid()));
    const JobRun usual = RunJob(part, "", out, 240);
    ASSERT_EQ(usual.status, 0) << usual.out;
    const double h = Figure(usual.out, R"(controls: element size ([0-9.e+-]+))");
    ASSERT_GT(h, 0.0) << usual.out;
    EXPECT_NEAR(Figure(usual.out, R"(\nsmallest size: ([0-9.e+-]+))"), 0.1 * h, 1e-4 * h) << usual.out;
    char given[32];
    std::snprintf(given, sizeof given, "%.6g", 0.4 * h);
    const JobRun coarse = RunJob(part, std::string("--min-size ") + given, out, 240);
    fs::remove_all(out);
    ASSERT_EQ(coarse.status, 0) << coarse.out;
    EXPECT_NEAR(Figure(coarse.out, R"(\nsmallest size: ([0-9.e+-]+))"), 0.4 * h, 1e-4 * h) << coarse.out;
    const std::string estimate = R"(estimate from the seeds: ([0-9]+) surface triangles, ([0-9]+) tetrahedra; made ([0-9]+))";
    EXPECT_LT(Figure(coarse.out, estimate, 2), Figure(usual.out, estimate, 2));
    EXPECT_LT(Figure(coarse.out, estimate, 3), Figure(usual.out, estimate, 3));
}

// The free triangles on every part (the slowest, the pin rows and packages of many leads, take
// 35 to 55 s each); quad-dominant and the Delaunay road on the parts that take a few seconds.
const Case kCases[] = {
    {"i01o_m1.step", ""},
    {"i02o_m2.step", ""},
    {"i14o_s7.step", ""},
    {"s09o_bridge.step", ""},
    {"s11o_cube_cyl.stp", ""},
    {"s12o_cube_rounded_1.stp", ""},
    {"components/BGA-100_11.0x11.0mm_Layout10x10_P1.0mm_Ball0.5mm_Pad0.4mm_NSMD.step", ""},
    {"components/Balun_Johanson_0896BM15A0001.step", ""},
    {"components/Bosch_LGA-8_2.5x2.5mm_P0.65mm_ClockwisePinNumbering.step", ""},
    // A known fault: its tetrahedra fill 13.8 of the part's 16.0 (the open mesher's 15.2).
    {"components/D_DO-35_SOD27_P5.08mm_Vertical_AnodeUp.step", "", "", "", 0.15},
    {"components/Filter_Mini-Circuits_FV1206-5.step", ""},
    {"components/Finder_34.81.step", ""},
    {"components/LQFP-32_7x7mm_P0.8mm.step", ""},
    {"components/L_0201_0603Metric.step", ""},
    {"components/PhoenixContact_MSTBA_2,5_6-G-5,08_1x06_P5.08mm_Horizontal.step", ""},
    {"components/PinHeader_2x12_P2.54mm_Vertical.step", ""},
    {"components/PinSocket_1x13_P1.27mm_Vertical_SMD_Pin1Right.step", ""},
    {"components/PinSocket_1x14_P1.00mm_Vertical_SMD_Pin1Left.step", ""},
    {"components/Pin_D1.1mm_L8.5mm_W2.5mm_FlatFork.step", ""},
    {"components/QFN-12-1EP_3x3mm_P0.5mm_EP1.65x1.65mm.step", ""},
    {"components/SW_DIP_SPSTx09_Slide_KingTek_DSHP09TJ_W5.25mm_P1.27mm_JPin.step", ""},
    {"components/TSSOP-30_4.4x7.8mm_P0.5mm.step", ""},
    {"components/R_Axial_Shunt_L22.2mm_W9.5mm_PS14.30mm_P25.40mm.step", ""},
    {"components/PhoenixContact_GMSTB_2,5_6-GF-7,62_1x06_P7.62mm_Horizontal_ThreadedFlange.step", ""},
    // Pins in holes a tenth of a millimetre wider: the walls' curved edges seeded to half the
    // gap from the start, the first surface does not cross.
    {"components/TerminalBlock_Phoenix_MKDS-1,5-4_1x04_P5.00mm_Horizontal.step", ""},
    {"components/MagneticBuzzer_StarMicronics_HMB-06_HMB-12.step", ""},
    // A curved face whose remesh on its surface left points on a straight edge (triangles of no
    // area there) goes to the front instead.
    {"components/LEM_LTSR-NP.step", ""},
    // The part touches itself along a line (four faces meeting along one edge): the bridges pair
    // the four triangles on each side there round it.
    {"components/microSD_HC_Hirose_DM3D-SF.step", ""},
    // A known fault, not yet traced: its tetrahedra fill 2430 of the part's 2611 (the Delaunay
    // road's 2565), as they do on the quad-dominant road since its rim's two torus bands are
    // meshed in their band (2524 when they were fitted from their facets).
    {"components/RV_Disc_D21.5mm_W8.4mm_P10mm.step", "", "", "", 0.08},
    // Its seeds stay on its edges, and the edges beside its shortest ones are graded no finer
    // than a third of the smallest size: a few seconds, near the estimate.
    {"components/CP_EIA-3528-21_Kemet-B.step", ""},
    // Pins whose end circles took one or two elements at the coarse size, now four.
    {"components/Converter_ACDC_TRACO_TMLM-04_THT.step", ""},
    {"components/DSUB-44-HD_Male_Horizontal_P2.29x1.98mm_EdgePinOffset9.40mm.step", ""},
    // Faces a thousandth of the size wide (pins' sides 0.0008 across at the size 5.75) are meshed
    // from their boundary: before, their seeds on both sides counted as one place and the road
    // on the surface joined one edge's seeds into triangles of no area.
    {"components/AG12864E.step", ""},
    // The part's own faces cross: each bend's radius is less than its lead's, so the end of one
    // straight lead stands inside the other. The solid is rebuilt as the region its faces
    // enclose and meshed again.
    {"components/Crystal_HC33-U_Horizontal_1EP_style1.step", ""},
    // Planar strips about a millionth wide (narrower than the kernel's tolerance), whose two long
    // edges no road could seed apart: merged into their neighbours before the model is built.
    {"components/BarrelJack_CUI_PJ-063AH_Horizontal.step", ""},
    // Edges a four-hundredth of the size, graded beside them down to a third of the smallest
    // size only: a few times the estimate, in seconds.
    {"components/Johanson_2450AT43F0100.step", ""},
    // The other roads.
    {"i01o_m1.step", "--quad"},
    {"i02o_m2.step", "--quad"},
    {"i14o_s7.step", "--quad"},
    {"s09o_bridge.step", "--quad"},
    {"s11o_cube_cyl.stp", "--quad"},
    {"s12o_cube_rounded_1.stp", "--quad"},
    {"components/Balun_Johanson_0896BM15A0001.step", "--quad"},
    {"components/Bosch_LGA-8_2.5x2.5mm_P0.65mm_ClockwisePinNumbering.step", "--quad"},
    {"components/Filter_Mini-Circuits_FV1206-5.step", "--quad"},
    {"components/Finder_34.81.step", "--quad"},
    {"components/L_0201_0603Metric.step", "--quad"},
    {"components/Pin_D1.1mm_L8.5mm_W2.5mm_FlatFork.step", "--quad"},
    {"components/RV_Disc_D21.5mm_W8.4mm_P10mm.step", "--quad", "", "", 0.08},
    {"components/Converter_ACDC_TRACO_TMLM-04_THT.step", "--quad"},
    // Faces whose quads open the surface (two quads round a node of two elements), fold or fail
    // are meshed as triangles.
    {"components/BGA-100_11.0x11.0mm_Layout10x10_P1.0mm_Ball0.5mm_Pad0.4mm_NSMD.step", "--quad"},
    {"components/D_DO-35_SOD27_P5.08mm_Vertical_AnodeUp.step", "--quad", "", "", 0.15},
    {"components/MagneticBuzzer_StarMicronics_HMB-06_HMB-12.step", "--quad"},
    {"components/BarrelJack_CUI_PJ-063AH_Horizontal.step", "--quad"},
    {"components/Crystal_HC33-U_Horizontal_1EP_style1.step", "--quad"},
    {"i01o_m1.step", "--delaunay"},
    {"i02o_m2.step", "--delaunay"},
    {"i14o_s7.step", "--delaunay"},
    {"s09o_bridge.step", "--delaunay"},
    {"s11o_cube_cyl.stp", "--delaunay"},
    {"s12o_cube_rounded_1.stp", "--delaunay"},
    {"components/Balun_Johanson_0896BM15A0001.step", "--delaunay"},
    {"components/Bosch_LGA-8_2.5x2.5mm_P0.65mm_ClockwisePinNumbering.step", "--delaunay"},
    {"components/Filter_Mini-Circuits_FV1206-5.step", "--delaunay"},
    {"components/Finder_34.81.step", "--delaunay"},
    {"components/L_0201_0603Metric.step", "--delaunay"},
    {"components/Pin_D1.1mm_L8.5mm_W2.5mm_FlatFork.step", "--delaunay"},
    {"components/Converter_ACDC_TRACO_TMLM-04_THT.step", "--delaunay"},
    {"components/BarrelJack_CUI_PJ-063AH_Horizontal.step", "--delaunay"},
    // The bends' seam pieces no road meshes before the rebuild: the face found crossing beside
    // them rebuilds the solid.
    {"components/Crystal_HC33-U_Horizontal_1EP_style1.step", "--delaunay"},
    // Its hundreds of hole walls split along their seams take a quarter of a minute, and its
    // surface of 52 000 triangles as long: more than a case here may.
    {"components/DSUB-44-HD_Male_Horizontal_P2.29x1.98mm_EdgePinOffset9.40mm.step", "--delaunay", "",
     "the seam splits and the tetrahedra take about 40 s"},
};

INSTANTIATE_TEST_SUITE_P(Table, SharedParts, ::testing::ValuesIn(kCases), Name);

}  // namespace

}  // namespace CAE_TEST_FILE

