// A plane face's corners bound the smallest angle of every triangulation of it: the bound from
// loops of points, and a fit of a plane wedge that stops before refining where it cannot beat
// an angle and runs (to a mesh under the bound) where it can. Curved faces are always refined.
#include "pmj/impl/pmj_FaceAngles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/dtr_faces.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_DisplayFacets.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "tri/impl/tri_MeshRefiner.h"

namespace CAE_TEST_FILE {

namespace {

using Vec = std::array<double, 3>;
using Loop = std::vector<Vec>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kWedge = 12.0;  // degrees at the wedge's sharp corner

// Points (x, y) in z = 0.
Loop Points(const std::vector<double>& xy) {
    Loop out;
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) out.push_back({xy[i], xy[i + 1], 0.0});
    return out;
}

Loop Reversed(Loop loop) { return Loop(loop.rbegin(), loop.rend()); }

// The triangle of the wedge: its corner at the origin, sides 10 long.
std::vector<double> WedgeXY() {
    const double a = kWedge * kPi / 180.0;
    return {0.0, 0.0, 10.0, 0.0, 10.0 * std::cos(a), 10.0 * std::sin(a)};
}

// Every coedge of the model's first face seeded uniformly, `elements` to an edge.
gml_FaceGI* SeededFace(gml_GeometricModel& model, int elements) {
    gml_FaceGI* face = model.GetFace(1);
    int count = 0;
    gml_CoedgeGI** coedges = face->Coedges(count);
    for (int i = 0; i < count; ++i)
        if (!dns_GetDensity(coedges[i])) (new dns_EdgeDensity(coedges[i], elements))->ApplyToEdge();
    if (coedges) mem_Free(coedges);
    return face;
}

// The face fitted from its fine facets to the seeds; the smallest angle of the fit in angle.
FitEnd Fit(gml_FaceGI* face, double size, bool fillFirst, double outdo, double& angle, std::string& why) {
    bool planar = false;
    cax_DisplayMesh* facets = FacetsOf(face, size, planar, Facets::kFine);
    if (!facets) {
        why = "no facets";
        return FitEnd::kFailed;
    }
    auto start = std::make_unique<btr_Mesh>(facets);
    cax_DisplayMesh_Delete(facets);
    tri_MeshRefiner refiner;
    if (!refiner.Initialize(start.get(), planar, face)) {
        why = "the refiner did not start";
        return FitEnd::kFailed;
    }
    const FitEnd end = FitFaceToSeeds(refiner, *face, size, 0.05, fillFirst, why, 0, outdo);
    angle = end == FitEnd::kFitted ? JudgeFace(refiner).smallestAngle : -1.0;
    // The fits are weighed by the smallest angle alone, JudgeFace's to the bit.
    if (end == FitEnd::kFitted) {
        EXPECT_EQ(SmallestAngle(refiner), angle);
    }
    return end;
}

}  // namespace

TEST(PmjCornerBound, IsTheLeastConvexCornerOfTheLoops) {
    const Vec up = {0.0, 0.0, 1.0};
    const Loop square = Points({0, 0, 4, 0, 4, 4, 0, 4});
    const Loop wedge = Points(WedgeXY());
    // A notch into the square's top: its floor corners (225 degrees inside) are reflex, its
    // tip is 2 atan(1 / 4), 28.07 degrees.
    const Loop notched = Points({0, 0, 4, 0, 4, 4, 2.5, 4, 2, 2, 1.5, 4, 0, 4});
    // A square hole, run so that the region stays on the left: its corners are reflex.
    const Loop hole = Reversed(Points({1, 1, 3, 1, 3, 3, 1, 3}));
    struct Case {
        const char* what;
        std::vector<Loop> loops;
        Vec normal;
        double bound;
    };
    const Case cases[] = {
        {"a square: its right angles", {square}, up, 90.0},
        {"the wedge: its sharp corner", {wedge}, up, kWedge},
        {"the wedge looked at from below: every corner is reflex, no bound", {wedge}, {0.0, 0.0, -1.0}, 180.0},
        {"a notch: its reflex corners left out, its convex ones in", {notched}, up, 90.0},
        {"a square with a hole: the hole's corners are reflex", {square, hole}, up, 90.0},
        {"the wedge beside a square: the least of both", {square, wedge}, up, kWedge},
        {"points in a line: no convex corner", {Points({0, 0, 1, 0, 2, 0})}, up, 180.0},
        {"two points: no corner", {Points({0, 0, 1, 0})}, up, 180.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(PlaneCornerBound(c.loops, c.normal), c.bound, 1e-9) << c.what;
    // The notch's tip, below the square's right angles, once the square's corners are cut off.
    const Loop tip = Points({2, 2, 2.5, 4, 1.5, 4});
    EXPECT_NEAR(PlaneCornerBound({tip}, up), 2.0 * std::atan(0.25) * 180.0 / kPi, 1e-9);
    // The one triangle that fills a corner has exactly the corner's angle (JudgeFace's
    // arithmetic), so that a mesh at the bound is not taken for one above it.
    const Vec &a = wedge[0], &b = wedge[1], &c = wedge[2];
    EXPECT_EQ(PlaneCornerBound({wedge}, up), CornerAngle(a, b, c));
    EXPECT_EQ(CornerAngle(a, a, c), 0.0);
}

TEST(PmjCornerBound, AFitOfAPlaneStopsOnlyWhereItCannotBeatTheAngle) {
    const double axis[3] = {1.0, 2.0, 0.5}, move[3] = {3.0, -1.0, 2.0};
    double frame[9];
    for (const bool fillFirst : {false, true}) {
        SCOPED_TRACE(fillFirst ? "filled first" : "plain");
        // Turned out of z = 0, so that the refiner takes its general road.
        cax_BODY body = dtr_fixtures::MovedPolygonSheet(WedgeXY(), 0.6, axis, move, frame);
        ASSERT_NE(body.body, nullptr);
        gml_GeometricModel model(&body);
        gml_FaceGI* face = SeededFace(model, 6);
        const double size = 10.0 / 6.0;
        double angle = -1.0;
        std::string why;
        // Without an angle to beat the fit runs; its smallest angle is at most the corner's.
        double free = -1.0;
        ASSERT_EQ(Fit(face, size, fillFirst, -1.0, free, why), FitEnd::kFitted) << why;
        EXPECT_LE(free, kWedge + 1e-9);
        // Below the corner it runs too, to the same mesh, which beats the angle: a stop there
        // would have lost it.
        const double below = kWedge - 1.5;
        ASSERT_EQ(Fit(face, size, fillFirst, below, angle, why), FitEnd::kFitted) << why;
        EXPECT_EQ(angle, free);
        EXPECT_GT(angle, below);
        // At or above the corner (the seeds are on the straight sides, so the corner is the
        // wedge's to rounding), no fit can beat it: not refined.
        EXPECT_EQ(Fit(face, size, fillFirst, kWedge + 1e-6, angle, why), FitEnd::kOutdone);
        EXPECT_EQ(Fit(face, size, fillFirst, 60.0, angle, why), FitEnd::kOutdone);
    }
}

TEST(PmjCornerBound, ACurvedFaceIsAlwaysRefined) {
    cax_BODY body = dtr_fixtures::TorusPatch();
    ASSERT_NE(body.body, nullptr);
    gml_GeometricModel model(&body);
    gml_FaceGI* face = SeededFace(model, 6);
    double angle = -1.0;
    std::string why;
    // A torus patch's fan of triangles round a boundary node may open wider than the chords of
    // its boundary sides: no angle, however large, stops its fit.
    EXPECT_EQ(Fit(face, 1.0, false, 179.0, angle, why), FitEnd::kFitted) << why;
    EXPECT_GT(angle, 0.0);
}

// The surface takes a fit's bound by the face's own mesh without measuring the face's area
// wherever that bound is at or under kFitFewestMostNodes: FitMostNodes must never come out lower,
// at any size, on a plane or a curved face (the seeds' band, whichever way the size goes, adds to
// it), while a small size's area asks far more.
TEST(PmjFitMostNodes, NeverBelowItsFloor) {
    const double axis[3] = {1.0, 2.0, 0.5}, move[3] = {3.0, -1.0, 2.0};
    double frame[9];
    struct Case {
        const char* what;
        cax_BODY body;
    };
    const Case cases[] = {{"a plane wedge", dtr_fixtures::MovedPolygonSheet(WedgeXY(), 0.6, axis, move, frame)},
                          {"a torus patch", dtr_fixtures::TorusPatch()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body.body, nullptr);
        cax_BODY body = c.body;
        gml_GeometricModel model(&body);
        gml_FaceGI* face = SeededFace(model, 6);
        for (const double size : {1e4, 10.0, 1.0, 0.1}) {
            SCOPED_TRACE(size);
            EXPECT_GE(FitMostNodes(*face, size), kFitFewestMostNodes);
        }
        EXPECT_GT(FitMostNodes(*face, 0.01), 2 * kFitFewestMostNodes);
    }
}

// The least corner of a face's own triangles, which the quality stage names as forcing a sharp
// angle when the face's smallest angle is its: the corner is the sum of the face's angles at a
// boundary node, so a corner split between triangles still counts whole; inner nodes and other
// faces' triangles do not count.
TEST(PmjLeastMeshCorners, TheSumAtTheSharpestBoundaryNodeOfEachFace) {
    const double t = std::tan(3.0 * kPi / 180.0);
    // Face 1: a wedge of 3 degrees at node 0, one triangle. Face 2: the same wedge split at the
    // middle of its far side (node 3), two triangles of 1.5 degrees at node 0. Face 3: a unit
    // square round a centre node (4 triangles) beside them; face 4 is not listed.
    const std::vector<float> xyz = {0, 0, 0, 10, 0, 0, 10, static_cast<float>(10 * t), 0,  // 0-2
                                    10, static_cast<float>(5 * t), 0,                      // 3
                                    20, 0, 0, 21, 0, 0, 21, 1, 0, 20, 1, 0, 20.5f, 0.5f, 0};  // 4-8
    const std::vector<int> triangles = {0, 1, 2,  0, 1, 3,  0, 3, 2,  4, 5, 8,  5, 6, 8,  6, 7, 8,  7, 4, 8,  0, 4, 7};
    const std::vector<int> faceOf = {1, 2, 2, 3, 3, 3, 3, 4};
    const std::vector<double> least = LeastMeshCorners(xyz, triangles, faceOf, {1, 2, 3, 9});
    ASSERT_EQ(least.size(), 4u);
    EXPECT_NEAR(least[0], 3.0, 1e-4) << "the one triangle that fills the corner";
    EXPECT_NEAR(least[1], 3.0, 1e-4) << "the corner split between two triangles counts whole";
    EXPECT_NEAR(least[2], 90.0, 1e-4) << "the square's corners, not its centre node's full turn";
    EXPECT_EQ(least[3], 180.0) << "a face of no triangles";
}

}  // namespace CAE_TEST_FILE
