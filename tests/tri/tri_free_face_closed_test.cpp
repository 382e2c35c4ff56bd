// Free meshing of closed faces without edges of their own (spheres, tori, turned splines), and
// the size inside a face: its sag limit, the smallest size, and the faces that turn round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FreeFaceMesher.h"
#include "tri_free_face_facts.h"

namespace CAE_TEST_FILE {

namespace {

using tri_face_facts::Facts;
using tri_face_facts::Measure;
using tri_face_facts::Turn;

// A face with no edges of its own: a whole sphere (two caps round its poles over its middle
// circle) and a whole torus (a band cut along one circle round its axis), meshed from coarse (an
// octahedron's few triangles) to fine. The mesh is one closed surface: every side in two
// triangles, once each way (all turned alike), as many nodes less sides plus triangles as the
// surface's Euler characteristic (2, 0: the cut's copies joined), every node on the surface, the
// area the surface's less its chords' share, the sides about the size.
TEST(TriFreeFaceMesher, ClosedFacesWithoutEdgesAreMeshedInPiecesCutAcrossTheirTurn) {
    struct Case {
        const char* name;
        cax_BODY (*body)();
        double sag, size;
        double area;      // of the surface
        double loss;  // the largest share of it the chords may cut off
        int euler;
    };
    auto sphere = [] { return dtr_fixtures::Sphere(); };
    auto ring = [] { return dtr_fixtures::Torus(3.0, 1.0); };
    auto fat = [] { return dtr_fixtures::Torus(3.0, 2.0); };
    const double sphereArea = 4 * M_PI * 4.0, ringArea = 4 * M_PI * M_PI * 3.0, fatArea = 4 * M_PI * M_PI * 6.0;
    const Case cases[] = {
        {"sphere, four round", sphere, 0.0, 3.0, sphereArea, 0.5, 2},
        {"sphere, coarse", sphere, 0.1, 1.0, sphereArea, 0.05, 2},
        {"sphere", sphere, 0.1, 0.4, sphereArea, 0.01, 2},
        {"sphere, fine", sphere, 0.1, 0.1, sphereArea, 1e-3, 2},
        {"torus, coarse", ring, 0.0, 1.5, ringArea, 0.3, 0},
        {"torus", ring, 0.1, 0.4, ringArea, 0.02, 0},
        {"torus, fine", ring, 0.1, 0.1, ringArea, 2e-3, 0},
        {"fat torus", fat, 0.1, 0.3, fatArea, 0.02, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = gml_fixtures::PlainModelOf(c.body());
        ASSERT_NE(model, nullptr);
        const auto faces = gml_fixtures::FacesOf(*model);
        ASSERT_EQ(faces.size(), 1u);
        gml_FaceGI* face = faces[0];
        tri_FreeFaceMesher mesher(face, c.sag);
        std::string why;
        ASSERT_TRUE(mesher.Mesh(c.size, why)) << why;
        const Facts f = Measure(mesher, 2);
        // Measured: 33.5 degrees at the least (the coarse torus), 37.6 to 60 on the sphere.
        EXPECT_GE(f.smallest, 30.0);
        EXPECT_TRUE(f.boundary.empty()) << f.boundary.size() << " sides in one triangle";
        std::map<std::pair<int, int>, int> directed;
        double longest = 0.0, total = 0.0;
        for (const auto& t : mesher.Triangles())
            for (int k = 0; k < 3; ++k) {
                ++directed[{t[k], t[(k + 1) % 3]}];
                const double l = mesher.Nodes()[t[k]].GetDistance(mesher.Nodes()[t[(k + 1) % 3]]);
                longest = std::max(longest, l), total += l;
            }
        int once = 0;
        for (const auto& [side, uses] : directed) once += uses == 1 && directed.count({side.second, side.first}) ? 1 : 0;
        EXPECT_EQ(once, static_cast<int>(directed.size())) << "a side not in two triangles turned alike";
        const int sides = static_cast<int>(directed.size()) / 2;
        EXPECT_EQ(static_cast<int>(mesher.Nodes().size()) - sides + static_cast<int>(mesher.Triangles().size()), c.euler);
        EXPECT_NE(Turn(mesher, *face), 0);
        for (std::size_t n = 0; n < mesher.Nodes().size(); ++n) {
            gsl_Point foot;
            face->ProjectOntoSurf(mesher.Nodes()[n], foot);
            EXPECT_LT(foot.GetDistance(mesher.Nodes()[n]), 1e-7);
            EXPECT_FALSE(mesher.OnBoundary()[n]);
        }
        EXPECT_LE(f.area, c.area * (1.0 + 1e-9));
        EXPECT_GT(f.area, c.area * (1.0 - c.loss)) << f.area << " against " << c.area;
        const double mean = total / (3.0 * static_cast<double>(mesher.Triangles().size()));
        EXPECT_LT(longest, 1.5 * c.size);
        EXPECT_GT(mean, 0.8 * c.size);
        EXPECT_LT(mean, 1.05 * c.size);
    }
}

// A whole face turned from a spline that meets the axis at both ends: its curvature round the
// turn at the poles is a quotient of vanishing terms, which once sized the whole face at the
// smallest size (a hundred times the triangles). Its sides are about the element size, the sag
// limit of its own bends above that.
TEST(TriFreeFaceMesher, AClosedFaceIsNotSizedByItsPoles) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::SplineSpindle()});
    ASSERT_NE(model, nullptr);
    const auto faces = gml_fixtures::FacesOf(*model);
    ASSERT_EQ(faces.size(), 1u);
    const double size = 5.0;
    tri_FreeFaceMesher mesher(faces[0], 0.1 * size);
    mesher.SetSmallestSize(0.1 * size);
    std::string why;
    ASSERT_TRUE(mesher.Mesh(size, why)) << why;
    const Facts f = Measure(mesher, 2);
    EXPECT_TRUE(f.boundary.empty()) << f.boundary.size() << " sides in one triangle";
    double total = 0.0;
    for (const auto& t : mesher.Triangles())
        for (int k = 0; k < 3; ++k) total += mesher.Nodes()[t[k]].GetDistance(mesher.Nodes()[t[(k + 1) % 3]]);
    const double mean = total / (3.0 * static_cast<double>(mesher.Triangles().size()));
    EXPECT_GT(mean, 0.5 * size);
    EXPECT_LT(mean, 1.05 * size);
}

// A whole face turned from a spline that leaves the axis along it: a needle at each end, its
// circles shrinking as the square of the distance to the point. At a size whose rows stay off
// the needles and at one whose rows run into them, the mesh is one closed surface turned one way,
// every triangle on the surface (its normal within 60 degrees of the surface's at its corners but
// the points, where the surface has none), the area the surface's less its chords, and the sides
// the size the face's own bends ask for, not the needles' circles.
TEST(TriFreeFaceMesher, ClosedFacesWithCuspsAreMeshedAlongTheirNeedles) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::SplineCusps()});
    ASSERT_NE(model, nullptr);
    const auto faces = gml_fixtures::FacesOf(*model);
    ASSERT_EQ(faces.size(), 1u);
    const gml_FaceGI& face = *faces[0];
    // The area of the turned x = 9 sin^2 (pi z / 30), which the spline follows closely.
    double area = 0.0;
    for (int k = 0; k < 3000; ++k) {
        const double z = 30.0 * (k + 0.5) / 3000, w = M_PI * z / 30.0, x = 9.0 * std::sin(w) * std::sin(w);
        const double slope = 9.0 * (M_PI / 30.0) * std::sin(2.0 * w);
        area += 2.0 * M_PI * x * std::sqrt(1.0 + slope * slope) * 0.01;
    }
    for (const double size : {4.0, 1.0}) {
        SCOPED_TRACE(size);
        tri_FreeFaceMesher mesher(&face, 0.1);
        mesher.SetSmallestSize(0.1 * size);
        std::string why;
        ASSERT_TRUE(mesher.Mesh(size, why)) << why;
        const Facts f = Measure(mesher, 2);
        EXPECT_TRUE(f.boundary.empty()) << f.boundary.size() << " sides in one triangle";
        EXPECT_NE(Turn(mesher, face), 0);
        EXPECT_LE(f.area, area * 1.001);
        EXPECT_GT(f.area, area * 0.95) << f.area << " against " << area;
        int across = 0;
        double total = 0.0;
        for (const auto& t : mesher.Triangles()) {
            const gsl_Point &a = mesher.Nodes()[t[0]], &b = mesher.Nodes()[t[1]], &c = mesher.Nodes()[t[2]];
            const gsl_Vector n = gsl_Vector(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z())
                                     .Cross(gsl_Vector(c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()));
            bool off = false;
            for (const gsl_Point* p : {&a, &b, &c}) {
                total += p->GetDistance(p == &a ? b : p == &b ? c : a);
                if (std::hypot(p->X(), p->Y()) < 1e-9) continue;
                gsl_Vector s;
                face.EvaluateNormal(s, *p);
                off = off || std::fabs(n.Dot(s)) < 0.5 * std::sqrt(n.SquaredLength() * s.SquaredLength());
            }
            across += off ? 1 : 0;
        }
        EXPECT_EQ(across, 0) << "triangles across the face";
        const double mean = total / (3.0 * static_cast<double>(mesher.Triangles().size()));
        EXPECT_GT(mean, 0.4 * size);
        EXPECT_LT(mean, 1.05 * size);
    }
}

// The sag limit inside a face off its parameter plane, held to the smallest size: at most the
// size, at least the smallest size (itself at most the size), the sag's own figure between.
TEST(TriFreeFaceMesher, TheSagLimitInsideStopsAtTheSmallestSize) {
    struct Case {
        double bend, size, sag, smallest, expected;
    } cases[] = {
        {0.0, 2.0, 0.1, 0.0, 2.0},                            // flat: the size
        {10.0, 1.0, 0.1, 0.0, std::sqrt(0.08)},               // a tight curve: the sag's side
        {10.0, 1.0, 0.1, 0.1, std::sqrt(0.08)},               // a bound below it changes nothing
        {10.0, 1.0, 0.1, 0.5, 0.5},                           // a bound above it holds
        {10.0, 1.0, 0.1, 5.0, 1.0},                           // a bound over the size: the size
        {1e6, 1.0, 0.1, std::nan(""), std::sqrt(0.8e-6)},      // no bound
    };
    for (const Case& c : cases) EXPECT_NEAR(tri_SagLimitedSize(c.bend, c.size, c.sag, c.smallest), c.expected, 1e-12);
}

// Round a face that turns round, the inside is held as well to the side the curvature seeds take
// round the bend (8 times their relative sag times the radius, never below the smallest size),
// unless the smallest size leaves fewer than six sides round a whole turn; without a smallest
// size, or on a face that does not turn round, the sag's side alone.
TEST(TriFreeFaceMesher, AFaceThatTurnsRoundTakesTheSeedsSideRoundItsBend) {
    const double seeds = 8.0 * tri_kSeedRelativeSag;   // side over radius
    struct Case {
        const char* what;
        double bend, size, smallest;
        bool round;
        double expected;
    } cases[] = {
        // A ball of radius 2 at the size 14.2: the sag's side 4.77 spans a quarter turn.
        {"a small ball", 0.5, 14.2, 1.42, true, 2.0 * seeds},
        {"not round: the sag's side", 0.5, 14.2, 1.42, false, std::sqrt(8.0 * 0.1 * 14.2 * 2.0)},
        {"no smallest size", 0.5, 14.2, 0.0, true, std::sqrt(8.0 * 0.1 * 14.2 * 2.0)},
        // Radius 2, smallest 1.8: the seeds' 1.6 is below it, and 2 pi 2 / 1.8 is seven sides.
        {"the smallest size bounds it", 0.5, 14.2, 1.8, true, 1.8},
        // Radius 1, smallest 1.2: five sides round, too few to keep a shape; the sag's side.
        {"too thin for the smallest size", 1.0, 14.2, 1.2, true, std::sqrt(8.0 * 0.1 * 14.2)},
        // Radius 20 at the size 10: the seeds' 16 is over the size.
        {"a wide bend: the size", 0.05, 10.0, 1.0, true, 10.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tri_SagLimitedSize(c.bend, c.size, 0.1, c.smallest, c.round), c.expected, 1e-9) << c.what;
    EXPECT_EQ(tri_RoundSide(0.0, 1.0), HUGE_VAL);
    EXPECT_EQ(tri_RoundSide(std::nan(""), 1.0), HUGE_VAL);
}

// A face turns round where its normals, round its tight bend, span more than a third of a turn
// past square: a ball, a half pin, a half tube; not a fillet's quarter turn, a quarter of a
// torus's tube (whose turn round its axis is not its tight bend), a plane or a spline.
TEST(TriFreeFaceMesher, TheFacesThatTurnRoundAreTheBallsPinsAndTubes) {
    struct Case {
        const char* what;
        cax_BODY body;
        bool round;
    } cases[] = {
        {"sphere", cax_BODY{mut_test::SurfaceFace(7)}, true},
        {"half cylinder", cax_BODY{mut_test::SurfaceFace(0)}, true},
        {"half cone", cax_BODY{mut_test::SurfaceFace(1)}, true},
        {"half a torus's tube", cax_BODY{mut_test::SurfaceFace(4)}, true},
        {"a fillet's quarter turn", cax_BODY{mut_test::SurfaceFace(10)}, false},
        {"a quarter of a torus's tube", dtr_fixtures::TorusPatch(), false},
        {"plane", cax_BODY{mut_test::SurfaceFace(8)}, false},
        {"spline", cax_BODY{mut_test::SurfaceFace(9)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto face = gml_fixtures::FirstFaceOf(c.body);
        ASSERT_NE(face.face, nullptr);
        std::vector<gsl_Point> points;
        std::vector<std::vector<int>> chains;
        std::string why;
        ASSERT_TRUE(tri_FaceBoundaryPoints(face.face, 0.3, 0.1, tri_SeedMap{}, points, chains, why)) << why;
        EXPECT_EQ(tri_TurnsRound(face.face, points), c.round);
    }
    EXPECT_FALSE(tri_TurnsRound(nullptr, {}));
}

// A whole torus whose turn bends tighter than the size: its sides follow the sag limit, or the
// smallest size where that is larger, with fewer triangles and the surface still closed.
TEST(TriFreeFaceMesher, ClosedFacesHoldTheirInsideSizeToTheSmallestSize) {
    auto model = gml_fixtures::PlainModelOf(dtr_fixtures::Torus(3.0, 1.0));
    ASSERT_NE(model, nullptr);
    gml_FaceGI* face = gml_fixtures::FacesOf(*model)[0];
    const double size = 1.5, sag = 0.1;
    const double sagSide = std::sqrt(8.0 * sag * size);  // curvature 1 across the tube
    std::vector<std::size_t> triangles;
    for (const double smallest : {0.0, 1.4}) {
        SCOPED_TRACE(smallest);
        tri_FreeFaceMesher mesher(face, sag);
        mesher.SetSmallestSize(smallest);
        std::string why;
        ASSERT_TRUE(mesher.Mesh(size, why)) << why;
        const Facts f = Measure(mesher, 2);
        EXPECT_TRUE(f.boundary.empty());
        double total = 0.0;
        for (const auto& t : mesher.Triangles())
            for (int k = 0; k < 3; ++k) total += mesher.Nodes()[t[k]].GetDistance(mesher.Nodes()[t[(k + 1) % 3]]);
        const double mean = total / (3.0 * static_cast<double>(mesher.Triangles().size()));
        const double inside = std::max(sagSide, smallest);
        EXPECT_GT(mean, 0.8 * inside);
        EXPECT_LT(mean, 1.05 * inside);
        triangles.push_back(mesher.Triangles().size());
    }
    EXPECT_LT(triangles[1], triangles[0]);
}

}  // namespace

}  // namespace CAE_TEST_FILE
