// The host's one call: a body in, the counts, quality, failures and stage times out; bad options
// and an interrupt come back in the result.
#include "pmj/pmj_MeshJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "app/bas/bas_Mdb.h"
#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/narrow_faces.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/touching_boxes.h"
#include "kernel/facet/facet_api.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "pmj/impl/pmj_JobStages.h"
#include "pmj/impl/pmj_PartJob.h"

namespace CAE_TEST_FILE {

namespace {

class PmjMeshJob : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    // The library's working files go to the scratch folder.
    InScratchFolder m_Scratch{"cae_pmj_mesh_job"};
};
int PmjMeshJob::s_Components = 0;

std::vector<std::string> StageNames(const pmj_JobResult& r) {
    std::vector<std::string> names;
    for (const pmj_StageTime& t : r.times) names.push_back(t.stage);
    return names;
}

}  // namespace

// Each road meshes the solids whole: tetrahedra filling the volume, nothing inverted, every face
// meshed, the stages timed in order, and (given a path) the database written and read back.
TEST_F(PmjMeshJob, EachRoadMeshesTheSolidAndStoresIt) {
    const double pi = std::acos(-1.0);
    struct Case {
        const char* what;
        BODY* body;
        pmj_SurfaceRoad road;
        double volume;
        int faces;
        bool quads;
    } cases[] = {
        {"box, free triangles", kernel_fixtures::make_cuboid(10, 20, 30), pmj_SurfaceRoad::kFree, 6000.0, 6, false},
        {"cylinder, quad-dominant", kernel_fixtures::make_cylinder(2.0, 5.0), pmj_SurfaceRoad::kQuad, pi * 20.0, 3, true},
        {"box, the facets' fit", kernel_fixtures::make_cuboid(10, 10, 10), pmj_SurfaceRoad::kFit, 1000.0, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body, nullptr);
        pmj_JobOptions o;
        o.road = c.road;
        o.database = (m_Scratch.path() / "part.mdb").string();
        std::vector<std::string> announced;
        pmj_JobCallbacks callbacks;
        callbacks.progress = [&](const std::string& stage, const std::string&, int, int) {
            if (announced.empty() || announced.back() != stage) announced.push_back(stage);
        };
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{c.body}, o, callbacks);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_FALSE(r.interrupted);
        EXPECT_EQ(r.faces, c.faces);
        EXPECT_EQ(r.cells, 1);
        EXPECT_GT(r.elementSize, 0.0);
        EXPECT_GT(r.triangles, 0);
        EXPECT_EQ(r.quads > 0, c.quads);
        EXPECT_GT(r.tetrahedra, 0);
        EXPECT_GT(r.volumeNodes, r.surfaceNodes);
        EXPECT_NEAR(r.partVolume, c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(r.tetVolume, c.volume, 0.02 * c.volume);
        EXPECT_TRUE(r.cellVolumes.empty());  // one cell: the part's volumes are its
        EXPECT_EQ(r.quality.inverted, 0);
        EXPECT_GT(r.quality.minScaledJacobian, 0.0);
        EXPECT_GT(r.quality.smallestTriangleAngle, 0.0f);
        for (const pmj_FaceFailure& f : r.failures) EXPECT_TRUE(f.meshed) << "face " << f.face << ": " << f.reason;
        // The virtual topology's choice only when asked for (chooseVirtualTopology, virtualTopology).
        const std::vector<std::string> stages = {"model",         "estimate",    "controls", "save model", "surface mesh",
                                                 "surface check", "volume mesh", "quality",  "store"};
        EXPECT_EQ(StageNames(r), stages);
        EXPECT_EQ(announced, stages);
        EXPECT_TRUE(r.stored);
        const auto mdb = bas_Mdb::Open(o.database);
        for (const char* root : {"part", "surface mesh", "volume mesh", "associated mesh"})
            EXPECT_TRUE(mdb->HasRoot(root)) << root;
    }
}

// A sharp face narrower than the smallest size is told apart: the stepped block's riser, a strip
// 0.05 high and 10 long at an element size of 2 (the smallest size 0.2), is spanned by needles
// between its sides' seeds, and it is the only face so named.
TEST_F(PmjMeshJob, TheResultTellsTheSharpFacesNarrowerThanTheSmallestSize) {
    BODY* body = narrow_faces::stepped_block(0.05);
    ASSERT_NE(body, nullptr);
    pmj_JobOptions o;
    o.elementSize = 2.0;
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
    ASSERT_TRUE(r.failedStage.empty()) << r.failedStage << ": " << r.error;
    int narrow = 0;
    for (const pmj_SharpFace& f : r.quality.sharpFaces) narrow += f.narrow;
    EXPECT_EQ(narrow, 1);
}

// A host is told the faces whose surface has a triangle below the sharp angle, a quad's half as
// the tetrahedra stand on it included, each with its smallest angle; a part all in quads has its
// halves' smallest angle. The wedge's end faces narrow to a tip of under 3 degrees: no road meshes
// that corner without a sharper triangle. A box in quads has none.
TEST_F(PmjMeshJob, TheResultNamesTheFacesOfSharpTriangles) {
    const double tip = 10.0 * std::tan(2.5 * std::acos(-1.0) / 180.0);  // the wedge's end faces: 2.5 deg at the tip
    struct Case {
        const char* what;
        BODY* body;
        pmj_SurfaceRoad road;
        bool sharp;     // faces below the sharp angle expected
        bool allQuads;  // the surface all in quads
        double size;
    } cases[] = {
        {"wedge, free triangles", narrow_faces::wedge(tip), pmj_SurfaceRoad::kFree, true, false, 1.0},
        {"wedge, quad-dominant", narrow_faces::wedge(tip), pmj_SurfaceRoad::kQuad, true, false, 1.0},
        {"cube, all quads", kernel_fixtures::make_cuboid(10, 10, 10), pmj_SurfaceRoad::kQuad, false, true, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body, nullptr);
        pmj_JobOptions o;
        o.road = c.road;
        o.elementSize = c.size;
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{c.body}, o);
        ASSERT_TRUE(r.failedStage.empty()) << r.failedStage << ": " << r.error;
        const pmj_JobQuality& q = r.quality;
        EXPECT_EQ(q.sharpAngle, 5.0f);
        EXPECT_EQ(r.triangles == 0, c.allQuads);
        if (c.allQuads) {
            EXPECT_EQ(q.smallestTriangleAngle, 180.0f);
            EXPECT_GT(q.smallestQuadHalfAngle, q.sharpAngle);
            EXPECT_LE(q.smallestQuadHalfAngle, 60.0f);  // no triangle's smallest corner is wider
        }
        if (r.quads == 0) {
            EXPECT_EQ(q.smallestQuadHalfAngle, 180.0f);
        }
        const float smallest = std::min(q.smallestTriangleAngle, q.smallestQuadHalfAngle);
        EXPECT_EQ(!q.sharpFaces.empty(), c.sharp);
        EXPECT_EQ(smallest < q.sharpAngle, c.sharp) << smallest;
        // In the order of the faces, each once, each below the sharp angle; the sharpest is the
        // surface's smallest.
        float least = 180.0f;
        for (std::size_t i = 0; i < q.sharpFaces.size(); ++i) {
            const pmj_SharpFace& f = q.sharpFaces[i];
            EXPECT_GE(f.face, 1);
            EXPECT_LE(f.face, r.faces);
            if (i) {
                EXPECT_LT(q.sharpFaces[i - 1].face, f.face);
            }
            EXPECT_LT(f.smallestAngle, q.sharpAngle) << "face " << f.face;
            // The wedge's end faces are 0.2 wide by their area over their boundary, twice the
            // smallest size.
            EXPECT_FALSE(f.narrow) << "face " << f.face;
            least = std::min(least, f.smallestAngle);
        }
        if (c.sharp) {
            EXPECT_EQ(least, smallest);
            EXPECT_LE(least, 2.5f + 1e-3f);  // the tip's corner holds a triangle no wider than the tip
            // Both end faces hold the tip.
            EXPECT_GE(q.sharpFaces.size(), 2u);
            // The faces whose one triangle fills the tip are named as forced by their corner, no
            // others; a surface with quads names none (their halves are not the face's own
            // triangles at its corners).
            int forced = 0;
            for (const pmj_SharpFace& f : q.sharpFaces) {
                const bool tip = std::fabs(f.smallestAngle - 2.5f) < 1e-3f;
                EXPECT_EQ(f.cornerForced, tip && r.quads == 0) << "face " << f.face << " at " << f.smallestAngle;
                forced += f.cornerForced;
            }
            EXPECT_EQ(forced > 0, r.quads == 0) << forced;
        }
    }
}

// Boxes that touch along an edge or at a corner: each box a cell of its own, closed, filled on its
// own, the tetrahedra of both filling the 2000 of the two (the boxes are meshed exactly), nothing
// inverted, and the stored mesh read back equal. A third box overlapping the second, joined
// without regularising, makes four cells, those it cuts conforming on the faces they share.
TEST_F(PmjMeshJob, BoxesTouchingAlongAnEdgeOrAtACornerMeshAsTheirCells) {
    BODY* three = touching_boxes::along_an_edge(true);
    BODY* third = touching_boxes::box(15, 25, 15, 25, 0, 10);
    ASSERT_TRUE(three && third);
    ASSERT_TRUE(api_boolean(third, three, NONREG_UNION).ok());
    struct Case {
        const char* what;
        BODY* body;
        int faces, cells;
        double volume;
    } cases[] = {
        {"along an edge", touching_boxes::along_an_edge(true), 12, 2, 2000.0},
        {"at a corner", touching_boxes::at_a_corner(), 12, 2, 2000.0},
        {"a third box overlapping the second", three, 24, 4, 2750.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body, nullptr);
        pmj_JobOptions o;
        o.elementSize = 2.5;
        o.database = (m_Scratch.path() / "touching.mdb").string();
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{c.body}, o);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_EQ(r.faces, c.faces);
        EXPECT_EQ(r.cells, c.cells);
        EXPECT_NEAR(r.partVolume, c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(r.tetVolume, c.volume, 1e-6 * c.volume);
        // Cell by cell too, the cells in order, each filled by its own tetrahedra.
        ASSERT_EQ(r.cellVolumes.size(), static_cast<std::size_t>(c.cells));
        double sum = 0.0;
        for (std::size_t i = 0; i < r.cellVolumes.size(); ++i) {
            const pmj_CellVolume& v = r.cellVolumes[i];
            EXPECT_EQ(v.cell, static_cast<int>(i) + 1);
            EXPECT_GT(v.volume, 0.0);
            EXPECT_NEAR(v.tetVolume, v.volume, 1e-6 * v.volume) << "cell " << v.cell;
            sum += v.volume;
        }
        EXPECT_NEAR(sum, c.volume, 1e-6 * c.volume);
        EXPECT_GT(r.tetrahedra, 0);
        EXPECT_EQ(r.quality.inverted, 0);
        EXPECT_GT(r.quality.minScaledJacobian, 0.0);
        EXPECT_TRUE(r.stored);
    }
}

// Without a size or a fraction the job puts two elements across a bar's thickness, where a tenth
// of the diagonal would put one; a fraction given is taken as it is.
TEST_F(PmjMeshJob, TheDefaultSizePutsTwoElementsAcrossABar) {
    const double diagonal = std::sqrt(30.0 * 30.0 + 2 * 3.0 * 3.0);
    struct Case {
        const char* what;
        double w, d, t;
        double fraction;
        double size;
    } cases[] = {
        {"bar, default", 30, 3, 3, 0.0, 1.5},
        {"bar, a tenth of the diagonal asked for", 30, 3, 3, 0.1, 0.1 * diagonal},
        {"cube, default", 10, 10, 10, 0.0, 0.1 * std::sqrt(300.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pmj_JobOptions o;
        o.sizeFraction = c.fraction;
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{kernel_fixtures::make_cuboid(c.w, c.d, c.t)}, o);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_NEAR(r.elementSize, c.size, 1e-6 * c.size);  // the bounding box carries the tolerance
    }
}

// Options the job cannot mesh with end it before anything is done, the body left to the caller.
TEST_F(PmjMeshJob, BadOptionsComeBackWithTheReason) {
    struct Case {
        const char* what;
        pmj_JobOptions options;
        const char* said;
    };
    pmj_JobOptions mesher, refine, fraction, negative, smallest, roads, threads, tooMany;
    mesher.tetMesher = "delaunay3d";
    threads.threads = -1;
    tooMany.threads = 65;
    smallest.smallestSize = -0.5;
    refine.refine = 7;
    fraction.sizeFraction = 1.5;
    negative.elementSize = -1.0;
    for (const Case& c : {Case{"unknown tetrahedral mesher", mesher, "ghs, tgrid or auto"},
                          Case{"refined too often", refine, "0 to 6"},
                          Case{"fraction above 1", fraction, "between 0 and 1"},
                          Case{"negative size", negative, "positive length"},
                          Case{"negative smallest size", smallest, "smallest size must be a positive length"},
                          Case{"negative threads", threads, "threads must be 0"},
                          Case{"too many threads", tooMany, "to 64"}}) {
        SCOPED_TRACE(c.what);
        BODY* body = kernel_fixtures::make_cuboid(10, 10, 10);
        ASSERT_NE(body, nullptr);
        int calls = 0;
        pmj_JobCallbacks callbacks;
        callbacks.progress = [&](const std::string&, const std::string&, int, int) { ++calls; };
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, c.options, callbacks);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.failedStage, "options");
        EXPECT_NE(r.error.find(c.said), std::string::npos) << r.error;
        EXPECT_TRUE(r.times.empty());
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(api_del_entity(body).ok()) << "the body is still the caller's";
    }
}

// The faces' facets made on several threads, and the faces meshed in several workers, give the
// mesh of one thread: the same counts, the same quality to the last digit, on a part of planes,
// cylinders and holes, triangles and quads.
TEST_F(PmjMeshJob, SeveralThreadsMeshAsOne) {
    for (const pmj_SurfaceRoad road : {pmj_SurfaceRoad::kFree, pmj_SurfaceRoad::kQuad}) {
        std::vector<pmj_JobResult> results;
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            // Three holes: faces enough for the faces' roads to run in several workers too.
            BODY* block = kernel_fixtures::make_cuboid(20.0, 10.0, 10.0);
            ASSERT_TRUE(block);
            for (const double x : {-6.0, 0.0, 6.0}) {
                BODY* tool = kernel_fixtures::make_cylinder(2.0, 30.0);
                ASSERT_TRUE(tool && api_apply_transf(tool, translate_transf(SPAvector(x, 0, 0))).ok());
                ASSERT_TRUE(api_subtract(tool, block).ok());
            }
            pmj_JobOptions o;
            o.elementSize = 1.5;
            o.road = road;
            o.threads = threads;
            results.push_back(pmj_MeshBody(cax_BODY{block}, o));
            ASSERT_TRUE(results.back().done) << results.back().failedStage << ": " << results.back().error;
            // The faces' facetings left no mesh on the shapes while they were meshed; the
            // host's facetings keep theirs again after the job.
            EXPECT_TRUE(api_facet_keep_meshes());
        }
        const pmj_JobResult &one = results[0], &four = results[1];
        EXPECT_GE(one.faces, 9);
        EXPECT_EQ(one.surfaceNodes, four.surfaceNodes);
        EXPECT_EQ(one.volumeNodes, four.volumeNodes);
        EXPECT_EQ(one.triangles, four.triangles);
        EXPECT_EQ(one.quads, four.quads);
        EXPECT_EQ(one.tetrahedra, four.tetrahedra);
        EXPECT_EQ(one.tetVolume, four.tetVolume);
        EXPECT_EQ(one.quality.minScaledJacobian, four.quality.minScaledJacobian);
        EXPECT_EQ(one.quality.meanScaledJacobian, four.quality.meanScaledJacobian);
        EXPECT_EQ(one.quality.smallestTriangleAngle, four.quality.smallestTriangleAngle);
        EXPECT_EQ(one.quality.tetsBelow02, four.quality.tetsBelow02);
    }
}

// With a database and several threads the tetrahedra's shapes are measured in a worker beside
// the store: the job keeps that worker's facts, the same to the bit as one process measures them
// (the tetrahedra's histograms among them), and the facts' bytes read back only whole.
TEST_F(PmjMeshJob, TheQualityMeasuredBesideTheStoreIsTheSame) {
    std::vector<std::string> facts;
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        BODY* block = kernel_fixtures::make_cuboid(20.0, 10.0, 10.0);
        BODY* tool = kernel_fixtures::make_cylinder(2.0, 30.0);
        ASSERT_TRUE(block && tool && api_subtract(tool, block).ok());
        PartJob job(cax_BODY{block});
        pmj_JobOptions o;
        o.elementSize = 2.0;
        o.threads = threads;
        o.database = (m_Scratch.path() / ("beside" + std::to_string(threads) + ".mdb")).string();
        JobState s;
        const pmj_JobResult r = RunJobStages(job, false, o, pmj_JobCallbacks(), &s);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_GT(r.tetrahedra, 0);
        EXPECT_EQ(s.quality.tets.count, r.tetrahedra);
        int binned = 0;
        for (int n : s.quality.tets.shapeBins) binned += n;
        EXPECT_EQ(binned, r.tetrahedra);
        EXPECT_EQ(s.quality.minScaledJacobian, r.quality.minScaledJacobian);
        facts.push_back(QualityBytes(s.quality));
        QualityFacts back;
        ASSERT_TRUE(QualityFromBytes(facts.back(), back));
        EXPECT_EQ(QualityBytes(back), facts.back());
        EXPECT_FALSE(QualityFromBytes(facts.back().substr(0, facts.back().size() - 1), back));
        EXPECT_FALSE(QualityFromBytes(facts.back() + std::string(8, '\0'), back));
    }
    EXPECT_EQ(facts[0], facts[1]);
}

// A host's own stages run in the job's order, each before the job's stage it names (or after the
// last), whether that stage runs or not; each is announced and timed as the job's own, and each
// stage that ends well is told before the next starts, with what it found in the result.
TEST_F(PmjMeshJob, TheHostsStagesRunInTheJobsOrder) {
    std::vector<std::string> events;
    pmj_JobCallbacks callbacks;
    callbacks.progress = [&](const std::string& stage, const std::string&, int, int) {
        if (events.empty() || events.back() != "start " + stage) events.push_back("start " + stage);
    };
    callbacks.stageDone = [&](const std::string& stage, const pmj_JobResult& r) {
        events.push_back("done " + stage);
        if (stage == "model") {
            EXPECT_EQ(r.faces, 6);
        } else if (stage == "surface mesh") {
            EXPECT_GT(r.triangles, 0);
        }
    };
    int trianglesSeen = -1;
    const auto host = [&](const char* name, const char* before) {
        callbacks.stages.push_back({name, before, [&, name](const pmj_JobResult& r) {
                                        events.push_back(std::string("work ") + name);
                                        if (std::string(name) == "last") trianglesSeen = r.triangles;
                                    }});
    };
    host("first", "model");
    host("second", "model");
    host("before splits", "face splits");  // the free road splits no faces: its place stays
    host("before the surface", "surface mesh");
    host("last", "");
    pmj_JobOptions o;
    o.elementSize = 4.0;
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{kernel_fixtures::make_cuboid(10, 10, 10)}, o, callbacks);
    ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
    EXPECT_EQ(trianglesSeen, r.triangles);
    std::vector<std::string> expected;
    for (const char* stage : {"first", "second", "model", "before splits", "estimate", "controls",
                              "before the surface", "surface mesh", "surface check", "volume mesh", "quality", "last"}) {
        const std::string name(stage);
        expected.push_back("start " + name);
        if (name == "first" || name == "second" || name == "before splits" || name == "before the surface" ||
            name == "last")
            expected.push_back("work " + name);
        expected.push_back("done " + name);
    }
    EXPECT_EQ(events, expected);
    std::vector<std::string> timed;
    for (const std::string& e : expected)
        if (e.rfind("done ", 0) == 0) timed.push_back(e.substr(5));
    EXPECT_EQ(StageNames(r), timed);
}

// A host's stage that throws ends the job there with its message; a size the run could not
// finish is refused at the estimate (too coarse for the part, or too many tetrahedra unless
// forced), the result saying so, before anything that grows with the size is done.
TEST_F(PmjMeshJob, AHostStageThatFailsAndASizeTooLargeEndTheJob) {
    {
        pmj_JobCallbacks callbacks;
        bool after = false;
        callbacks.stages.push_back({"check", "surface mesh", [](const pmj_JobResult&) { throw std::runtime_error("no"); }});
        callbacks.stages.push_back({"after", "", [&](const pmj_JobResult&) { after = true; }});
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{kernel_fixtures::make_cuboid(10, 10, 10)}, pmj_JobOptions{}, callbacks);
        EXPECT_FALSE(r.done);
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(r.failedStage, "check");
        EXPECT_EQ(r.error, "no");
        EXPECT_EQ(r.triangles, 0);
        EXPECT_FALSE(after);
    }
    struct Case {
        const char* what;
        double size;
        bool force;
        const char* said;  // empty: not refused
    } cases[] = {
        {"larger than the part", 40.0, true, "larger than the part itself"},
        {"too many tetrahedra", 0.01, false, "more than the 20 million this job takes"},
        {"too many tetrahedra, forced", 0.01, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pmj_JobOptions o;
        o.elementSize = c.size;
        o.force = c.force;
        // A forced run is stopped as soon as it has passed the estimate.
        std::string stage;
        pmj_JobCallbacks callbacks;
        callbacks.progress = [&](const std::string& s, const std::string&, int, int) { stage = s; };
        callbacks.interrupted = [&] { return stage == "controls"; };
        // The refused stage is told too, with what it was refused for.
        std::string toldRefused;
        callbacks.stageDone = [&](const std::string& s, const pmj_JobResult& sofar) {
            if (sofar.refused) toldRefused = s;
        };
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{kernel_fixtures::make_cuboid(10, 10, 10)}, o, callbacks);
        EXPECT_EQ(toldRefused, *c.said ? "estimate" : "");
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.refused, *c.said != 0);
        EXPECT_EQ(r.interrupted, *c.said == 0);
        EXPECT_EQ(r.failedStage, *c.said ? "estimate" : "controls");
        EXPECT_NE(r.error.find(c.said), std::string::npos) << r.error;
        EXPECT_GT(r.estimatedTetrahedra, 0.0);
    }
}

// A run writes its database beside one already there: a run that does not end well keeps the
// earlier one as it was and drops its own; with none there, it leaves the model it saved.
TEST_F(PmjMeshJob, AnEarlierDatabaseStaysUntilTheNewOneIsWhole) {
    const std::string earlier = (m_Scratch.path() / "earlier.mdb").string();
    const std::string none = (m_Scratch.path() / "none.mdb").string();
    pmj_JobOptions o;
    o.elementSize = 4.0;
    o.database = earlier;
    const pmj_JobResult first = pmj_MeshBody(cax_BODY{kernel_fixtures::make_cuboid(10, 10, 10)}, o);
    ASSERT_TRUE(first.done) << first.failedStage << ": " << first.error;
    EXPECT_TRUE(first.databaseNote.empty()) << first.databaseNote;
    std::string stage;
    pmj_JobCallbacks stop;
    stop.progress = [&](const std::string& s, const std::string&, int, int) { stage = s; };
    stop.interrupted = [&] { return stage == "surface mesh"; };
    struct Case {
        const std::string& path;
        const char* note;
        bool meshes;  // the database there holds meshes (the earlier run's)
    } cases[] = {{earlier, "is kept unchanged", true}, {none, "keeps the last saved model", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        o.database = c.path;
        o.elementSize = 2.0;
        stage.clear();
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{kernel_fixtures::make_cuboid(10, 10, 10)}, o, stop);
        ASSERT_TRUE(r.interrupted);
        EXPECT_NE(r.databaseNote.find(c.note), std::string::npos) << r.databaseNote;
        EXPECT_FALSE(std::filesystem::exists(c.path + ".new"));
        const auto mdb = bas_Mdb::Open(c.path);
        EXPECT_TRUE(mdb->HasRoot("part"));
        EXPECT_EQ(mdb->HasRoot("volume mesh"), c.meshes);
    }
}

// The host's poll ends the job in the stage under way; the stages before it keep their times
// and nothing after it runs.
TEST_F(PmjMeshJob, TheInterruptPollEndsTheStageUnderWay) {
    BODY* body = kernel_fixtures::make_cylinder(2.0, 5.0);
    ASSERT_NE(body, nullptr);
    std::string stage;
    pmj_JobCallbacks callbacks;
    callbacks.progress = [&](const std::string& s, const std::string&, int, int) { stage = s; };
    callbacks.interrupted = [&] { return stage == "surface mesh"; };
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, pmj_JobOptions{}, callbacks);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.failedStage, "surface mesh");
    EXPECT_EQ(StageNames(r),
              (std::vector<std::string>{"model", "estimate", "controls", "surface mesh"}));
    EXPECT_EQ(r.tetrahedra, 0);
    EXPECT_EQ(r.faces, 3);
}

// An interrupt asked for while the kernel works for the model stage (its facets) stops that
// work at the kernel's next poll: the job ends there as interrupted, no model reported, within a
// few polls, and an earlier database at the path is left byte for byte as it was.
TEST_F(PmjMeshJob, TheKernelsOwnPollsEndTheJobOnAnInterrupt) {
    const std::string path = (m_Scratch.path() / "kept.mdb").string();
    pmj_JobOptions o;
    o.elementSize = 4.0;
    o.database = path;
    ASSERT_TRUE(pmj_MeshBody(cax_BODY{kernel_fixtures::make_cylinder(2.0, 5.0)}, o).done);
    const auto bytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    ASSERT_FALSE(before.empty());
    for (const int threads : {1, 4}) {
        SCOPED_TRACE("facet threads " + std::to_string(threads));
        o.threads = threads;
        std::string stage;
        int yes = 0;
        pmj_JobCallbacks callbacks;
        callbacks.progress = [&](const std::string& s, const std::string&, int, int) { stage = s; };
        callbacks.interrupted = [&] { return stage == "model" && ++yes > 0; };
        cax_SetInterrupted(0);
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{kernel_fixtures::make_cylinder(2.0, 5.0)}, o, callbacks);
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.interrupted);
        EXPECT_EQ(r.failedStage, "model");
        EXPECT_EQ(r.error, "interrupted during the model stage");
        EXPECT_EQ(r.faces, 0);
        EXPECT_EQ(cax_Interrupted(), 1);   // the kernel's checker stopped it
        EXPECT_GE(yes, 1);
        EXPECT_LE(yes, 4);
        EXPECT_EQ(bytes(), before);
    }
    cax_SetInterrupted(0);
}

// A thin cylinder on the Delaunay road is split along its seam into two half cylinders of two
// elements round. The swaps to Delaunay on such a piece joined its two sides by a diameter,
// which the other piece used too: the surface was not closed. The free mesh is kept unswapped
// there, and the tetrahedra fill the cylinder.
TEST_F(PmjMeshJob, TheDelaunayRoadMeshesAThinCylinderSplitIntoHalves) {
    const double pi = std::acos(-1.0), height = 2.5;
    for (const double radius : {0.25, 0.5}) {
        SCOPED_TRACE("radius " + std::to_string(radius));
        pmj_JobOptions o;
        o.road = pmj_SurfaceRoad::kDelaunay;
        o.elementSize = 0.8;
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{kernel_fixtures::make_cylinder(radius, height)}, o);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_GT(r.faces, 3);  // the wall split
        EXPECT_EQ(r.quality.inverted, 0);
        EXPECT_GT(r.quality.minScaledJacobian, 0.0);
        // Between the cylinder and the square prism in it: at least four chords round, inside.
        EXPECT_LE(r.tetVolume, pi * radius * radius * height);
        EXPECT_GE(r.tetVolume, 2.0 * radius * radius * height);
        for (const pmj_FaceFailure& f : r.failures) EXPECT_TRUE(f.meshed) << "face " << f.face << ": " << f.reason;
    }
}

}  // namespace CAE_TEST_FILE
