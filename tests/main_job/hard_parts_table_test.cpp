// The main job on the hard parts built here (threads, revolved spline bodies, housings of cones,
// caps and elbows, poorly parameterised splines, many short edges, assemblies, thin walls, a
// component with bent leads; springs, gears, spokes, poles and cusps, tangent faces, rational
// patches, sheet metal, overlapping solids, an arc of a thin wall, a lead whose faces cross, a
// narrow round of revolution, a tolerant corner), a case per part and road: it meshes with the
// checks of the shared parts, or, for the parts listed as known failures, it still ends with the
// reason listed.
#include <gtest/gtest.h>

#include <initializer_list>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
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
    // Quad-dominant: the least share of the surface's elements that are quads (0: not checked).
    double leastQuadShare = 0.0;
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

// The job's share of tetrahedra below a scaled Jacobian of 0.2 is printed, and under `most`.
void ExpectShareBelow(const std::string& out, double most, const std::string& road = "") {
    const double share = job_checks::Figure(out, R"(below 0\.2 \(([0-9.]+) %\))");
    EXPECT_GE(share, 0.0) << road;
    EXPECT_LT(share, most) << road;
}

// The job on the hard part on each road, each run's road and output to check; a run that fails
// fails the test.
template <class Check>
void OnEachRoad(const char* part, const char* scratchName, std::initializer_list<const char*> roads, Check check) {
    Scratch scratch(scratchName);
    ASSERT_EQ(hard_parts::Write(part, scratch.path).error, "");
    for (const char* road : roads) {
        const job_checks::JobRun r =
            job_checks::RunJob(scratch.path / (std::string(part) + ".step"), road, scratch.path / "out", 120);
        ASSERT_EQ(r.status, 0) << road << "\n" << r.out;
        check(std::string(road), r.out);
    }
}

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

// The block bored just under its top: the bore's sides are held fine as a thin wall's, and the
// top plane across the gap grades down to them. At the element size there the tetrahedra across
// the gap joined the bore's short sides to the plane's long ones: 2.8 % of them below a scaled
// Jacobian of 0.2 on the default road, 0.9 % on the Delaunay road; graded, about 0.2 %.
TEST(HardParts, TheFaceAcrossAThinWallsGapKeepsTheTetrahedraAcrossItSound) {
    Scratch scratch("bore_under_lid_quality");
    ASSERT_EQ(hard_parts::Write("bore_under_lid", scratch.path).error, "");
    for (const char* road : {"", "--delaunay"}) {
        const job_checks::JobRun r = job_checks::RunJob(scratch.path / "bore_under_lid.step", road, scratch.path / "out", 120);
        ASSERT_EQ(r.status, 0) << road << "\n" << r.out;
        ExpectShareBelow(r.out, 0.5, road);
    }
}

// A floor 0.15 thick under a pocket: the sides of its two faces, at the element size (3), stood
// twenty times the floor's thickness, and the tetrahedra filling it came out flat: 10.3 % below
// a scaled Jacobian of 0.2 (9.5 % on the quad road). Graded to a few times the thickness, along
// the floor's edges too, 0.3 % (0.4 %, the floor's faces as triangles). The fit of the floor's
// facets, at the size, has the larger angles: taken for them, it left 52 %.
TEST(HardParts, AThinSlabsTetrahedraStandOnSidesLikeItsThickness) {
    OnEachRoad("thin_floor", "thin_floor_quality", {"", "--quad", "--delaunay"},
               [](const std::string& road, const std::string& out) {
                   ExpectShareBelow(out, 1.5, road);
               });
}

// A block seated with a round a little wider than itself: its corners stand as posts thinning
// to sharp edges along its sides, the round meeting the flat sides at 12.7 degrees. Taken for
// thin slabs, the posts' faces were graded to their thickness near those edges, and the
// tetrahedra there, flat as a wedge's are near its edge at any size, came six times as many:
// 6.0 % below a scaled Jacobian of 0.2 on every road (the slabs' faces as triangles on the quad
// road). As wedges, kept at the size, 0.5 % (none on the quad road).
TEST(HardParts, AWedgeThinningToASharpEdgeIsNotGradedAsASlab) {
    OnEachRoad("tapered_corners", "tapered_corners_quality", {"", "--quad", "--delaunay"},
               [](const std::string& road, const std::string& out) {
                   ExpectShareBelow(out, 2.0, road);
               });
}

// A lid 0.15 thick under a pad 0.06 high: the pad's short sides seed the lid's top finer than
// the lid asks, and there the fit of its facets has both the more nodes and the larger angles.
// A slab's face kept its own graded mesh over any fit: its triangles down to 15.8 degrees (12.1
// on the quad road), 0.77 % of the tetrahedra below a scaled Jacobian of 0.2 (1.25 %). Taking
// the fit where it is no coarser, 17.7 degrees on every road, 0.64 % (0.88 %; 1.03 % once the
// sizes interpolated inside a plane are floored by those grown from its sides, still below the
// 1.25 % of the graded mesh kept over the fit).
TEST(HardParts, AThinSlabsFaceTakesTheFitWhereTheFitIsNoCoarser) {
    OnEachRoad("stepped_lid", "stepped_lid_angles", {"", "--quad", "--delaunay"},
               [](const std::string& road, const std::string& out) {
                   const double angle = job_checks::Figure(out, R"(smallest triangle angle ([0-9.]+) deg)");
                   EXPECT_GT(angle, 17.0) << road;
                   ExpectShareBelow(out, 1.2, road);
               });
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

// Thin pins on a block, on the Delaunay road: each pin's wall split along its seam is a strip two
// seed spans round, which the parameter plane cannot mesh (its triangles cut across the strip)
// and the remeshed fine triangulation left with corners of no angle (0.00 degrees; 21 % of the
// tetrahedra below a scaled Jacobian of 0.2, the worst 6e-8). The front from the same boundary
// nodes meshes the strips at about 10 degrees (8 % of the tetrahedra below 0.2).
TEST(HardParts, ThinPinsSplitAlongTheirSeamsGetNoTrianglesOfNoAngle) {
    Scratch scratch("pin_row_angles");
    ASSERT_EQ(hard_parts::Write("pin_row", scratch.path).error, "");
    const job_checks::JobRun r = job_checks::RunJob(scratch.path / "pin_row.step", "--delaunay", scratch.path / "out", 120);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("sharp triangles: none below 5 deg"), std::string::npos) << r.out;
    EXPECT_GE(job_checks::Figure(r.out, R"(\nquality: [^\n]*smallest triangle angle ([0-9.e+-]+) deg)"), 5.0) << r.out;
    EXPECT_GT(job_checks::Figure(r.out, R"(scaled jacobian C3D4:[^\n]*min ([0-9.e+-]+))"), 0.01) << r.out;
    ExpectShareBelow(r.out, 12.0);
}

// A wire far thinner than the size on the Delaunay road: split along its seam, each half's
// triangles from one straight side to the other stood on edge across the diameter, which the
// free mesher's sag limit (past the radius) did not catch, and the later roads left slivers of
// no angle on it; now less round than the smallest size it is left whole. Either way its
// tetrahedra keep a shape (a wire this thin against its length has slivers inside it). Its
// count against the estimate is checked on every road by the table below.
TEST(HardParts, AThinWireOnTheDelaunayRoadKeepsItsTrianglesOnItsSurface) {
    Scratch scratch("thin_wire_halves");
    ASSERT_EQ(hard_parts::Write("thin_wire", scratch.path).error, "");
    const job_checks::JobRun r = job_checks::RunJob(scratch.path / "thin_wire.step", "--delaunay", scratch.path / "out", 120);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(job_checks::Figure(r.out, R"(\ninverted: ([0-9]+))"), 0.0) << r.out;
    EXPECT_GT(job_checks::Figure(r.out, R"(scaled jacobian C3D4:[^\n]*min ([0-9.e+-]+))"), 1e-4) << r.out;
}

// Parts whose splits along their seams spoiled the Delaunay road, which now meshes them like
// the default road, in about its count of triangles. The fine wire: split, its wall became two
// strips a fortieth of a seed span wide, across which the parameter plane's triangles cut and on
// which the front found no room, and the job ended on it; less round than the smallest size, it
// stays whole.
TEST(HardParts, SeamSplitsLeaveTheDelaunayRoadMeshingAsTheDefaultRoad) {
    struct Row {
        const char* part;
        const char* says;  // on the Delaunay road
    };
    for (const Row row : {Row{"fine_wire", "left whole, narrower round their seams than the smallest size: faces "}}) {
        Scratch scratch(std::string(row.part) + "_seam_splits");
        ASSERT_EQ(hard_parts::Write(row.part, scratch.path).error, "");
        const fs::path step = scratch.path / (std::string(row.part) + ".step");
        double count[2] = {0.0, 0.0};
        for (const int delaunay : {0, 1}) {
            const char* road = delaunay ? "--delaunay" : "";
            const job_checks::JobRun r = job_checks::RunJob(step, road, scratch.path / "out", 120);
            ASSERT_EQ(r.status, 0) << row.part << " " << road << "\n" << r.out;
            count[delaunay] = job_checks::Figure(r.out, R"(\nmesh: ([0-9]+) triangles)");
            if (delaunay) {
                EXPECT_NE(r.out.find(row.says), std::string::npos) << row.part << "\n" << r.out;
            }
        }
        ASSERT_GT(count[0], 0.0) << row.part;
        EXPECT_LT(count[1], 2.0 * count[0]) << row.part;
        EXPECT_GT(count[1], 0.5 * count[0]) << row.part;
    }
}

// A pin in a bore a thirtieth of the size wider, the circles' short arcs over a slot: seeded at the
// part's sag, their chords cut across the gap, and the crossing mend meshed five faces again with
// 28 edges seeded finer (the surface some 2.3 times its estimate). The walls' edges held to half
// the gap from the start, the first surface is clear on every road.
TEST(HardParts, AThinWallsGapIsClearOfItsEdgesChordsAtTheFirstSurface) {
    OnEachRoad("pin_in_bore", "pin_in_bore_chords", {"", "--quad", "--delaunay"},
               [](const std::string& road, const std::string& out) {
                   EXPECT_NE(out.find("self-intersection: none"), std::string::npos) << road << "\n" << out;
               });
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
    if (c.leastQuadShare > 0.0) {
        const double triangles = job_checks::Figure(r.out, R"(\nmesh: ([0-9]+) triangles)");
        const double quads = job_checks::Figure(r.out, R"(\nmesh: [0-9]+ triangles, ([0-9]+) quads)");
        ASSERT_GE(triangles, 0.0) << r.out;
        EXPECT_GE(quads, c.leastQuadShare * (triangles + quads)) << r.out;
    }
}

// Tetrahedra on a surface that the bridges could not fill.
constexpr const char* kVolumeFails = "error: volume mesh: tetrahedral meshing of cell";

const Case kCases[] = {
    // A part measured in metres: one face closed round both its parameters. Its tube is as thick
    // as twice the job's own size, so the chords round it at the seeds' sag take some 6 % of the
    // volume.
    {"large_torus", "", "", "", 0.08},
    {"large_torus", "--quad", "", "", 0.08},
    {"large_torus", "--delaunay", "", "", 0.08},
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
    // their volumes on every road. Quad-dominant its spline faces took the surface stage about a
    // minute alone, the QMorph smoother's projections each a search over the whole surface
    // (about 10 s since they start from the nodes' last parameters).
    {"pot", ""},
    {"pot", "--quad"},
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
    // end's plane the tube is meshed as triangles. The QMorph clean-up made that triangle, a
    // Delaunay swap of the halves of a bad quad it dissolved in the corner: it no longer swaps
    // into a triangle closing a corner of the boundary, and the tube keeps its quads (it had
    // none, all triangles). On the Delaunay
    // road the refiner on the tube reads its nodes' parameters from the roads that made them (it
    // inverted every node by the search over the whole surface, over a minute); so do the QMorph
    // mesher's moves and projections (over a minute of the quad road's 75 s).
    {"coil_spring", ""},
    {"coil_spring", "--quad", "", "", 0.05, 0.5},
    {"coil_spring", "--delaunay"},
    // A prism of a circle's segment whose arc's sag is a quarter of the sag the seeds allow:
    // both its long faces were meshed on their edges' nodes alone, their triangles on each other,
    // and the surface was not closed. The sides inside both are split onto the arc's face. The
    // arc has one node inside it at this size, so the tetrahedra take a triangle of the segment:
    // a quarter of its volume is left out.
    {"segment_prism", "--size 1.19", "", "", 0.3},
    {"segment_prism", "--size 1.19 --quad", "", "", 0.3},
    {"segment_prism", "--size 1.19 --delaunay", "", "", 0.3},
    {"spur_gear", ""},
    {"spur_gear", "--quad"},
    {"spur_gear", "--delaunay"},
    // A shell a seventh of the size thick, rounded inside and out: the chords on the rounds of
    // both sides take 3 % of its volume, the quads' 7 to 8 % (their count differs from run to
    // run, not yet traced).
    {"bottle", "", "", "", 0.08},
    {"bottle", "--quad", "", "", 0.1},
    {"bottle", "--delaunay", "", "", 0.08},
    // Crescents between an ellipse arc and a circle arc nearly tangent: the seeds of one arc stood
    // beyond the chord between two seeds of the other, so no road could take the point of the
    // triangulation between those seeds off (every road failed on one plane face). The face's
    // edges are seeded finer, as where triangles cut across a face.
    {"sample_exhaust", ""},
    {"sample_exhaust", "--quad"},
    {"sample_exhaust", "--delaunay"},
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
    // are held to the thin wall's sag (about 2 000 triangles where the size gives 300). The
    // curvature at a corner of the patch is a thousand times its inside's: the front road holds
    // the inside to the smallest size and finds its sides by place, so it refuses the two patch
    // faces in seconds (its front does not close on them) and their facets' fit meshes them.
    {"nurbs_patch", ""},
    {"nurbs_patch", "--quad"},
    {"nurbs_patch", "--delaunay"},
    {"sheet_bracket", ""},
    {"sheet_bracket", "--quad"},
    {"sheet_bracket", "--delaunay"},
    // Two solids overlapping: meshed as three cells, the overlap one of them.
    {"interfering", ""},
    {"interfering", "--quad"},
    {"interfering", "--delaunay"},
    {"shouldered_pin", ""},
    {"shouldered_pin", "--quad"},
    {"shouldered_pin", "--delaunay"},
    {"rounded_sector", ""},
    {"rounded_sector", "--quad"},
    {"rounded_sector", "--delaunay"},
    {"arc_wall", ""},
    {"arc_wall", "--quad"},
    {"arc_wall", "--delaunay"},
    // A bore's wall a sixth of the size under the block's top: the bore's sides are held to the
    // thin wall's sag, and the top plane across the gap grades down to them there, so that the
    // tetrahedra across the gap join sides of like length.
    {"bore_under_lid", ""},
    {"bore_under_lid", "--quad"},
    {"bore_under_lid", "--delaunay"},
    // Its own faces cross (rebuilt as the region they enclose); the round section, half as wide
    // as the default size, loses up to an eighth to its chords.
    {"crossing_lead", "", "", "", 0.125},
    {"crossing_lead", "--quad", "", "", 0.125},
    {"crossing_lead", "--delaunay", "", "", 0.125},
    {"pin_row", ""},
    {"pin_row", "--quad"},
    {"pin_row", "--delaunay"},
    // A wire of a thousandth of the size's radius: its wall, less round than the smallest size,
    // keeps its sides along it at that size on every road (73 times the estimate's triangles
    // when the cut band's sides were held to a share of its turn).
    {"thin_wire", ""},
    {"thin_wire", "--quad"},
    {"thin_wire", "--delaunay"},
    // The round is one seed span across a quarter turn, the seeds along it far apart against its
    // width: its triangles stood 60 degrees and more off its surface at their lone corners on
    // the default and quad roads, every way of meshing it refused, until its edges were seeded
    // finer.
    {"rounded_can", "--size 2.5"},
    {"rounded_can", "--quad --size 2.5"},
    {"rounded_can", "--delaunay --size 2.5"},
    // The faces' nodes at the tolerant corner stand at their edges' ends, 0.003 from the vertex:
    // every road refused a face there, its seeds at the corner without a boundary node.
    {"tolerant_corner", ""},
    {"tolerant_corner", "--quad"},
    {"tolerant_corner", "--delaunay"},
    // A rim narrower than its corners' chords sag: the walls' chords at the size stand off their
    // rounds by up to a tenth of the volume of walls so thin.
    {"chamfered_thin_rim", "", "", "", 0.1},
    {"chamfered_thin_rim", "--quad", "", "", 0.1},
    {"chamfered_thin_rim", "--delaunay", "", "", 0.1},
    // The plate's corner vertex 0.0019 off its edges' ends, inside its tolerance of 0.002: a seed
    // at the corner had no boundary node on every road.
    {"tolerant_plate_corner", ""},
    {"tolerant_plate_corner", "--quad"},
    {"tolerant_plate_corner", "--delaunay"},
    {"pin_in_bore", ""},
    {"pin_in_bore", "--quad"},
    {"pin_in_bore", "--delaunay"},
};

INSTANTIATE_TEST_SUITE_P(Table, HardPartsJob, ::testing::ValuesIn(kCases), Name);

// The arc of a thin wall: its curved sides, held to the wall's sag limit, take triangles with
// nodes inside, which the quads of their few-sided boundary would drop (it closes into a
// quad or two, their chords across the wall as coarse as without the limit): the quad road
// meshes them as triangles and says why.
TEST(HardParts, AThinWallsCurvedSidesStayFineOnTheQuadRoad) {
    Scratch scratch("arc_wall_sides");
    ASSERT_EQ(hard_parts::Write("arc_wall", scratch.path).error, "");
    const job_checks::JobRun r = job_checks::RunJob(scratch.path / "arc_wall.step", "--quad", scratch.path / "out", 120);
    job_checks::ExpectMeshed(r, 0.001);
    // The wall's two curved sides, and no other face, for that reason alone.
    const std::regex sides(R"(as triangles, the quads failing there: faces [0-9]+, [0-9]+ \(from the boundary: the quads )"
                           R"(keep fewer than half the inside nodes of the thin wall's triangles; from the facets: the )"
                           R"(quads keep fewer than half the inside nodes of the thin wall's triangles\)\n)");
    EXPECT_TRUE(std::regex_search(r.out, sides)) << r.out;
}

// A ball of radius 1.5 and a pin of that radius beside a block, at the element size 10 (the
// smallest size 1): the ball's inside was held to a sag that is a share of the size, its face
// came out an octahedron of 7 tetrahedra and lost 57 % of its volume on the default and the
// Delaunay roads; held to the side the curvature seeds take round its bend, it loses 21 %
// (sides of 1.2 round a radius of 1.5). The pin holds to its end circles' seeds, 8 % on the
// default road. The Delaunay road's pin, its wall split along the seam, is not checked here.
TEST(HardParts, ASmallBallAndAThinPinKeepTheirVolume) {
    Scratch scratch("small_rounds_volume");
    ASSERT_EQ(hard_parts::Write("small_rounds", scratch.path).error, "");
    const std::regex cellLine(R"(\ncell ([0-9]+): [0-9]+ tetrahedra, volume [0-9.e+-]+ \(the cell's own ([0-9.e+-]+), ([-+0-9.]+)%\))");
    for (const char* road : {"", "--quad", "--delaunay"}) {
        SCOPED_TRACE(road);
        const job_checks::JobRun r =
            job_checks::RunJob(scratch.path / "small_rounds.step", road, scratch.path / "out", 120);
        job_checks::ExpectMeshed(r, 0.01);
        int cells = 0;
        for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), cellLine); it != std::sregex_iterator(); ++it) {
            ++cells;
            const double own = std::stod((*it)[2]), off = std::stod((*it)[3]);
            const bool ball = own < 20.0, pin = own > 200.0 && own < 400.0;
            if (ball) {
                EXPECT_GT(off, -25.0) << "the ball\n" << r.out;
            } else if (pin && std::string(road) != "--delaunay") {
                EXPECT_GT(off, -12.0) << "the pin\n" << r.out;
            }
            EXPECT_LT(off, 1.0) << r.out;
        }
        EXPECT_EQ(cells, 3) << r.out;
        ExpectShareBelow(r.out, 2.0, road);
    }
}

// The disc capacitor's caps are four-sided and matched: the long rim arc, graded finer beside the
// leads, took the count of the short arc opposite and came down to a few elements, its chords
// sagging far past the seeds' limit (a tenth of the size) off both caps. The part lost 7.4 % of
// its volume (6.8 % as quads, 8.4 % on the Delaunay road); with the rim held to chords within the
// limit it loses under 4 % (Gmsh at the same size with curvature sizing: 2.6 %).
TEST(HardParts, AMappedFaceKeepsItsCurvedSidesToTheSeedsSag) {
    Scratch scratch("disc_capacitor");
    ASSERT_EQ(hard_parts::Write("disc_capacitor", scratch.path).error, "");
    for (const char* road : {"", "--quad", "--delaunay"}) {
        SCOPED_TRACE(road);
        const job_checks::JobRun r =
            job_checks::RunJob(scratch.path / "disc_capacitor.step", road, scratch.path / "out", 120);
        job_checks::ExpectMeshed(r, 0.1);
        const double made = job_checks::Figure(r.out, R"(\ntetrahedra volume: ([0-9.e+-]+) \(part)");
        const double own = job_checks::Figure(r.out, R"(\ntetrahedra volume: [0-9.e+-]+ \(part ([0-9.e+-]+)\))");
        ASSERT_GT(own, 0.0) << r.out;
        EXPECT_GT(made, 0.95 * own) << r.out;
        EXPECT_LT(made, own) << r.out;
    }
}

// The rod's rounded ends at the size 2.4: each round a strip of torus between two circles of 8
// seeds, narrower than the half again over its inside size that the refiner leaves unsplit, so
// its triangles spanned it from circle to circle and stood off the round by up to a fifth of the
// size; the rod lost 12.4 % of its volume. Its sides split where they sag past the seeds' limit,
// it loses some 8 %, the most of it the chords round the rod itself (Gmsh at the same size with
// curvature sizing: 3.4 %, with 1089 tetrahedra to our 460).
TEST(HardParts, ARoundNarrowerThanItsSidesFollowsItsSurface) {
    Scratch scratch("rounded_rod");
    ASSERT_EQ(hard_parts::Write("rounded_rod", scratch.path).error, "");
    for (const char* road : {"--size 2.4", "--size 2.4 --delaunay"}) {
        SCOPED_TRACE(road);
        const job_checks::JobRun r = job_checks::RunJob(scratch.path / "rounded_rod.step", road, scratch.path / "out", 120);
        job_checks::ExpectMeshed(r, 0.15);
        const double made = job_checks::Figure(r.out, R"(\ntetrahedra volume: ([0-9.e+-]+) \(part)");
        const double own = job_checks::Figure(r.out, R"(\ntetrahedra volume: [0-9.e+-]+ \(part ([0-9.e+-]+)\))");
        ASSERT_GT(own, 0.0) << r.out;
        EXPECT_GT(made, 0.9 * own) << r.out;
        EXPECT_LT(made, own) << r.out;
        ExpectShareBelow(r.out, 1.0, road);
    }
}

// A part's area is integrated to a share of itself whatever its size: given the part's size as
// the accuracy, a torus 2.8 m across came out 0.9 % short of its area.
TEST(HardParts, ALargePartsAreaHoldsToAShareOfItself) {
    Scratch scratch("large_torus");
    ASSERT_EQ(hard_parts::Write("large_torus", scratch.path).error, "");
    const job_checks::JobRun r = job_checks::RunJob(scratch.path / "large_torus.step", "", scratch.path / "out", 120);
    const double area = job_checks::Figure(r.out, R"(\npart: [^\n]*, area ([0-9.e+-]+),)");
    const double exact = 4.0 * M_PI * M_PI * 1000.0 * 400.0;
    EXPECT_NEAR(area, exact, 1e-4 * exact) << r.out;
}

}  // namespace

}  // namespace CAE_TEST_FILE
