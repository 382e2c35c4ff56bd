// The main job on the hard parts built here (threads, revolved spline bodies, housings of cones,
// caps and elbows, poorly parameterised splines, many short edges, assemblies, thin walls, a
// component with bent leads; springs, gears, spokes, poles and cusps, tangent faces, rational
// patches, sheet metal, overlapping solids), a case per part and road: it meshes with the checks of the shared
// parts, or, for the parts listed as known failures, it still ends with the reason listed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <unistd.h>

#include "hard_parts.h"
#include "job_checks.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* part;   // a name of hard_parts::Names()
    const char* road;   // "", "--quad" or "--delaunay" (or other options of the job)
    // Empty: the part meshes. Otherwise the job still ends on it, its output holding this text.
    const char* knownFailure = "";
    // Not run, for this reason: longer than a test may take.
    const char* tooLong = "";
    // How far the tetrahedra's volume may be from the part's, as a share of it.
    double volumeShare = 0.05;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.part << " " << c.road; }

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    std::string road = *info.param.road ? std::string("_") + (info.param.road + 2) : "";
    // A road with a value ("--size 0.5") names its case in letters, digits and underscores.
    for (char& c : road)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return std::string(info.param.part) + road;
}

// A folder of the test's own, removed with it.
struct Scratch {
    fs::path path;
    explicit Scratch(const std::string& name)
        : path(fs::temp_directory_path() / ("cae_hard_parts_" + std::to_string(getpid()) + "_" + name)) {
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Every part is built valid and written; CAE_HARD_PARTS_OUT names a folder to keep them in (to
// run them by hand or through another mesher).
TEST(HardParts, EveryPartIsBuiltValidAndWritten) {
    Scratch scratch("all");
    const char* keep = std::getenv("CAE_HARD_PARTS_OUT");
    const fs::path folder = keep ? fs::path(keep) : scratch.path;
    fs::create_directories(folder);
    for (const std::string& name : hard_parts::Names()) {
        const hard_parts::Written w = hard_parts::Write(name, folder);
        EXPECT_EQ(w.error, "") << name;
        EXPECT_GT(fs::file_size(folder / (name + ".step")), 0u) << name;
    }
    EXPECT_NE(hard_parts::Write("no_such_part", folder).error, "");
}

// The uneven loft is a sound wall whose parameter runs unevenly; the loft it replaced, which
// turns inside out up its side though the engine's shape check passes it, shows what the grid
// of normals finds.
TEST(HardParts, TheUnevenLoftIsSoundAndItsParameterUneven) {
    const hard_parts::Soundness uneven = hard_parts::Check("uneven_loft");
    ASSERT_EQ(uneven.error, "");
    EXPECT_TRUE(uneven.valid);
    EXPECT_FALSE(uneven.selfCrossing);
    EXPECT_EQ(uneven.turned, 0);
    EXPECT_GT(uneven.speedRatio, 10.0);
    const hard_parts::Soundness turned = hard_parts::Check("turned_loft", false);
    ASSERT_EQ(turned.error, "");
    EXPECT_TRUE(turned.valid);
    EXPECT_GT(turned.turned, 0);
    EXPECT_NE(hard_parts::Check("no_such_part").error, "");
}

class HardPartsJob : public ::testing::TestWithParam<Case> {};

TEST_P(HardPartsJob, MeshesWithinTheEstimateOrFailsAsKnown) {
    const Case& c = GetParam();
    if (*c.tooLong) GTEST_SKIP() << "not run: " << c.tooLong;
    Scratch scratch(Name({c, 0}));
    const hard_parts::Written w = hard_parts::Write(c.part, scratch.path);
    ASSERT_EQ(w.error, "") << c.part;
    const job_checks::JobRun r =
        job_checks::RunJob(scratch.path / (std::string(c.part) + ".step"), c.road, scratch.path / "out", 120);
    job_checks::ExpectAsListed(r, c.knownFailure, c.volumeShare, std::string(c.part) + " " + c.road);
}

// Tetrahedra on a surface that the bridges could not fill.
constexpr const char* kVolumeFails = "error: volume mesh: tetrahedral meshing of cell";

const Case kCases[] = {
    {"assembly", ""},
    {"assembly", "--quad"},
    {"assembly", "--delaunay"},
    // Cones through their apex (read before as degenerate geometry), a sphere cap through its
    // pole, a variable round, a torus elbow, a bracket's round corners, holes into curved walls.
    {"housing", ""},
    {"housing", "--quad"},
    {"housing", "--delaunay"},
    // The same with the inlet's round: the reader gives its spline's seam both p-curves on one
    // side of the cut, which the import puts right.
    {"pump", ""},
    {"pump", "--quad"},
    {"pump", "--delaunay"},
    {"screw", ""},
    {"screw", "--quad"},
    {"screw", "--delaunay"},
    {"periodic_spline", ""},
    {"periodic_spline", "--quad"},
    {"periodic_spline", "--delaunay"},
    {"loft_to_point", ""},
    {"loft_to_point", "--quad"},
    {"loft_to_point", "--delaunay"},
    {"bosses", ""},
    {"bosses", "--quad"},
    // The sphere's divide cuts it with edges whose curves on its pieces run on ranges of their
    // own; the split moves them onto the 3-D range, or the pieces' boundaries are read elsewhere.
    {"bosses", "--delaunay"},
    // The same alone: a square boss through the pole of a sphere fused on a cylinder.
    {"pole_boss", ""},
    {"pole_boss", "--quad"},
    {"pole_boss", "--delaunay"},
    {"knurl", ""},
    {"knurl", "--quad"},
    {"knurl", "--delaunay"},
    // A lid resting on a hollowed box, a solid of its own: the hollow stays empty, and with flat
    // faces only the tetrahedra's volume is the part's to rounding.
    {"lidded_box", "", "", "", 1e-6},
    {"lidded_box", "--quad", "", "", 1e-6},
    {"lidded_box", "--delaunay", "", "", 1e-6},
    // A wall a fiftieth of the size.
    {"thin_tray", ""},
    {"thin_tray", "--quad"},
    {"thin_tray", "--delaunay"},
    {"thin_cup", ""},
    {"thin_cup", "--quad"},
    {"thin_cup", "--delaunay"},
    {"gull_wing", ""},
    {"gull_wing", "--quad"},
    {"gull_wing", "--delaunay"},
    {"split_strip", ""},
    {"split_strip", "--quad"},
    {"split_strip", "--delaunay"},
    // A revolved spline wall 2.2 thick at the element size 14.8: its curved sides are held to a
    // sag of a twentieth of the wall (at the part's limit the inner wall's chords cut 0.7 into
    // the hollow and cell 1 came 17 to 24 % over its volume); both cells now come within 4 % of
    // their volumes on every road. Quad-dominant its spline faces take the surface stage about a
    // minute alone: past a case's two minutes beside other cases.
    {"pot", ""},
    {"pot", "--quad", "", "the surface stage takes about a minute alone"},
    {"pot", "--delaunay"},
    // A loft through sections crowded at one end, its parameter over twenty times faster at the
    // other.
    {"uneven_loft", ""},
    {"uneven_loft", "--quad"},
    {"uneven_loft", "--delaunay"},
    // The loft it replaced: the one span of its side across the sections overshoots them so far
    // that its section loops pass through themselves and come out wound the other way, four
    // times up the side. The part's surface turns inside out, which no mesh can follow: the job
    // ends on that face (on every road; one is run).
    {"turned_loft", "", "error: surface mesh: face 1 (spline surface"},
    // The second set. A circle swept along a helix, its ends ground flat: each cut plane touches
    // the tube at the corner where its loop begins. Quad-dominant, the tube and an end held the
    // same triangle across that corner, a pocket of no volume (the surface was not closed): a
    // quad's half takes its other diagonal there, and where the tube's own triangle lies in the
    // end's plane the tube is meshed as triangles. On the Delaunay road the refiner on the tube
    // reads its nodes' parameters from the roads that made them (it inverted every node by the
    // search over the whole surface, over a minute).
    {"coil_spring", ""},
    {"coil_spring", "--quad"},
    {"coil_spring", "--delaunay"},
    {"spur_gear", ""},
    {"spur_gear", "--quad"},
    {"spur_gear", "--delaunay"},
    // A shell a seventh of the size thick, rounded inside and out: the chords on the rounds of
    // both sides take 3 % of its volume, the quads' 7 to 8 % (their count differs from run to
    // run, not yet traced).
    {"bottle", "", "", "", 0.08},
    {"bottle", "--quad", "", "", 0.1},
    {"bottle", "--delaunay", "", "", 0.08},
    {"spoked_wheel", ""},
    {"spoked_wheel", "--quad"},
    {"spoked_wheel", "--delaunay"},
    // One closed face whose ends are poles: at the size a quarter of its width the chords take
    // 5 % of its volume.
    {"revolved_poles", "", "", "", 0.08},
    {"revolved_poles", "--quad", "", "", 0.08},
    {"revolved_poles", "--delaunay", "", "", 0.08},
    // One closed face whose ends are cusps (the profile leaves the axis along it): a needle at
    // each end, its triangles as thin as it is.
    {"revolved_cusps", ""},
    {"revolved_cusps", "--quad"},
    {"revolved_cusps", "--delaunay"},
    // At a finer size the swaps to Delaunay on the surface joined a needle's folded pair across
    // it and turned both over: the free mesh stands unswapped there.
    {"revolved_cusps", "--size 0.5"},
    {"tangent_slot", ""},
    {"tangent_slot", "--quad"},
    {"tangent_slot", "--delaunay"},
    {"sphere_holes", ""},
    {"sphere_holes", "--quad"},
    {"sphere_holes", "--delaunay"},
    // A rational patch of degree 9, thickened: its wall is thin against the size, so its sides
    // are held to the thin wall's sag (about 2 000 triangles where the size gives 300), and the
    // front road that takes its faces scans its whole front at every step: minutes.
    {"nurbs_patch", "", "", "the front road takes minutes at the thin wall's finer size"},
    {"nurbs_patch", "--quad", "", "the front road takes minutes at the thin wall's finer size"},
    {"nurbs_patch", "--delaunay", "", "the front road takes minutes at the thin wall's finer size"},
    {"sheet_bracket", ""},
    {"sheet_bracket", "--quad"},
    {"sheet_bracket", "--delaunay"},
    // Two solids overlapping: meshed as three cells, the overlap one of them.
    {"interfering", ""},
    {"interfering", "--quad"},
    {"interfering", "--delaunay"},
};

INSTANTIATE_TEST_SUITE_P(Table, HardPartsJob, ::testing::ValuesIn(kCases), Name);

}  // namespace

}  // namespace CAE_TEST_FILE
