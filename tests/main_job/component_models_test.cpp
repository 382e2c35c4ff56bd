// Electronic component models the main job once refused, each kept compressed beside this suite
// (components/, with their copyright) and unpacked into a scratch folder for its run.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include <unistd.h>

#include "job_checks.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* model;  // components/<model>.step.gz
    const char* road;
    const char* fault;  // what the job did with it before
    // How far the tetrahedra's volume may be from the part's, as a share of it.
    double volumeShare = 0.05;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.model << (*c.road ? " " : "") << c.road; }

class ComponentModel : public ::testing::TestWithParam<Case> {};

TEST_P(ComponentModel, Meshes) {
    const Case& c = GetParam();
    SCOPED_TRACE(std::string("before: ") + c.fault);
    const fs::path scratch = fs::temp_directory_path() / ("cae_component_" + std::to_string(getpid()) + "_" + c.model);
    fs::create_directories(scratch);
    const fs::path packed = fs::path(CAE_TEST_SOURCE_DIR) / "components" / (std::string(c.model) + ".step.gz");
    const fs::path step = scratch / (std::string(c.model) + ".step");
    ASSERT_EQ(std::system(("gzip -dc '" + packed.string() + "' > '" + step.string() + "'").c_str()), 0) << packed;
    const job_checks::JobRun r = job_checks::RunJob(step, c.road, scratch / "out", 120);
    job_checks::ExpectMeshed(r, c.volumeShare);
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

const Case kCases[] = {
    // A crescent between two arcs nearly tangent on a plane face: the seeds of one arc stood
    // beyond the chord between two seeds of the other, and every road refused the face.
    {"Fuseholder_Cylinder-5x20mm_Bulgin_FX0457_Horizontal_Closed", "", "one plane face refused on every road"},
    // The same on a cylinder face, met only when the crossing mend meshed it again on the seeds
    // it had made finer: no road was left, and the mend gave up.
    {"USB_Micro-B_Molex_47346-0001", "", "the surface check ended on one cylinder face"},
    // A ball grid's substrate: a plate whose hundred small holes stand along its rim. The holes'
    // fine spacing was interpolated across the plate's whole middle, 87 000 triangles on one face
    // and 21 times the tetrahedra estimated.
    {"BGA-352_35.0x35.0mm_Layout26x26_P1.27mm", "", "21 times the tetrahedra estimated"},
    // A terminal block whose round screws stand in slots their own width: rebuilt for its leads'
    // crossing faces, the screws' sides lay on the slots' walls along lines the walls' faces did
    // not hold, and the surface check ended on faces touching away from their edges.
    {"Altech_AK300_1x02_P5.00mm_45-Degree", "", "faces 1 and 12 touched away from any edge they share"},
    // Trimmers whose pins' rim vertices a reader's healing left wider than the pins: the seam
    // split's cut of a rim fell onto its vertex, each half of the rim read back as a whole turn,
    // and the next round's split of the pieces was refused.
    {"Potentiometer_Bourns_3299P_Horizontal", "--delaunay", "the kernel refused the pieces of nine pin walls"},
    // The same on the walls of the holder's contacts.
    {"BatteryHolder_Keystone_2466_1xAAA", "--delaunay", "no road meshed the pieces of four contact walls"},
    // A pin whose rim touches the outline of the top face it stands in, at an edge 2e-9 long
    // between two vertices that the top face's hole and outline both pass: the top face's mesh
    // left the cusp there open.
    {"Potentiometer_Bourns_3266X_Horizontal", "--delaunay", "the surface mesh was not closed round faces 1, 2 and 5"},
    // A battery holder with a sliver of a cylinder face, 0.3 long, whose end is an arc shorter
    // than three times the fit's tolerance: the fit's chain along the arc ended at the facets'
    // node inside it, the vertex's node went as one between the next edge's seeds, and the
    // neighbouring faces' meshes met a corner the sliver's did not have, on every road.
    {"BatteryHolder_MPD_BC2AAPC_2xAA", "", "the surface of cell 1 open at faces 38, 40 and 45"},
    {"BatteryHolder_MPD_BC2AAPC_2xAA", "--quad", "the surface of cell 1 open at faces 38, 40 and 45"},
    {"BatteryHolder_MPD_BC2AAPC_2xAA", "--delaunay", "the surface of cell 1 open at faces 43, 45 and 50"},
    // A disc capacitor whose leads meet its body in four small faces, each bounded by two edges
    // shorter than the smallest size: one element each, two nodes round the face, and no road
    // could mesh it. The body's two large faces are fitted from their display facets, whose
    // chords leave out 11 to 12 % of its volume.
    {"C_Disc_D11.0mm_W5.0mm_P7.50mm", "", "four faces of two boundary nodes refused by every road", 0.15},
    {"C_Disc_D11.0mm_W5.0mm_P7.50mm", "--delaunay", "four faces of two boundary nodes refused by every road", 0.15},
    // An inductor whose two leads' circles touch the outline of the base they stand in, each at
    // a vertex the outline and the hole share, the curves' ends a hair off it: the base's
    // triangulation took a lead circle's own parameter at that vertex from the outline's curve
    // and refused the face, and the front that stood in for it closed over half of a hole.
    {"L_Radial_D24.4mm_P22.90mm_muRATA_1400series", "", "the surface left open round the base and a lead, then both refused"},
    {"L_Radial_D24.4mm_P22.90mm_muRATA_1400series", "--quad", "the surface left open round the base and a lead, then both refused"},
    // A lens whose round rim meets its flat side at a point, through an edge 4e-8 long on the
    // outline and another on the rim: two vertices a rounding apart that no road could give two
    // nodes. The lens's dome, coarse at the job's size, leaves 7 % of its volume out.
    {"LED_D3.0mm_Horizontal_O1.27mm_Z2.0mm_IRGrey", "", "one plane face refused by every road", 0.1},
    {"LED_D3.0mm_Horizontal_O1.27mm_Z2.0mm_IRGrey", "--delaunay", "one plane face refused by every road", 0.1},
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.model;
    // A road's case after the model's, by the option's name.
    if (*info.param.road) name += std::string("_") + (info.param.road + std::strspn(info.param.road, "-"));
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Models, ComponentModel, ::testing::ValuesIn(kCases), Name);

}  // namespace

}  // namespace CAE_TEST_FILE
