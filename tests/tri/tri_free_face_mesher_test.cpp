// Free meshing of flat faces from their Delaunay triangulation: boundary nodes on the edges'
// curves at the size, the meshed area held to its bound, the sag limit, seeds and a smallest
// size, a plane moved far off, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_FreeFaceMesher.h"
#include "tri_free_face_facts.h"

namespace CAE_TEST_FILE {

namespace {

using tri_face_facts::Facts;
using tri_face_facts::Measure;

struct Circle {
    double x, y, r;
};

// The square [-5, 5]^2 less round holes, each hole two half circles.
cax_BODY SquareWithHoles(const std::vector<Circle>& holes) {
    std::vector<std::vector<mut_test::Piece>> loops = {mut_test::Polygon({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}})};
    for (const Circle& c : holes)
        loops.push_back({mut_test::Arc(c.x + c.r, c.y, c.x - c.r, c.y, c.x, c.y), mut_test::Arc(c.x - c.r, c.y, c.x + c.r, c.y, c.x, c.y)});
    return cax_BODY{mut_test::LoopsBody(loops)};
}

TEST(TriFreeFaceMesher, HolesAreMeshedOnTheirCirclesAtTheSize) {
    const std::vector<Circle> holes = {{-2.5, -1.0, 1.0}, {2.0, 1.5, 1.25}};
    auto plate = gml_fixtures::FirstFaceOf(SquareWithHoles(holes));
    ASSERT_NE(plate.face, nullptr);
    double area = 100.0;
    for (const Circle& c : holes) area -= M_PI * c.r * c.r;

    const double size = 0.08;
    tri_FreeFaceMesher mesher(plate.face);
    std::string why;
    ASSERT_TRUE(mesher.Mesh(size, why)) << why;
    const Facts f = Measure(mesher, 2);
    EXPECT_TRUE(f.up == 0 || f.down == 0) << f.up << " up, " << f.down << " down";
    // Linear sides on the circles lose only their chords' segments: well within 1e-4 here (the
    // triangulation's own boundary points, a polygon of a few sides per circle, lose 1e-3).
    EXPECT_LT(std::fabs(f.area - area) / area, 1e-4) << f.area << " against " << area;
    EXPECT_GE(f.smallest, 30.0);

    // Every boundary node on the square or on its circle; the sides on a circle all alike and
    // about the size long (equal arcs).
    std::vector<std::vector<double>> arcs(holes.size());
    int onSquare = 0;
    for (const auto& [a, b] : f.boundary) {
        const gsl_Point &p = mesher.Nodes()[a], &q = mesher.Nodes()[b];
        ASSERT_TRUE(mesher.OnBoundary()[a] && mesher.OnBoundary()[b]);
        int circle = -1;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            const double dp = std::hypot(p.X() - holes[i].x, p.Y() - holes[i].y) - holes[i].r;
            const double dq = std::hypot(q.X() - holes[i].x, q.Y() - holes[i].y) - holes[i].r;
            if (std::fabs(dp) < 1e-3 && std::fabs(dq) < 1e-3) {
                EXPECT_LT(std::fabs(dp), 1e-7) << "node off its circle";
                EXPECT_LT(std::fabs(dq), 1e-7) << "node off its circle";
                circle = static_cast<int>(i);
            }
        }
        if (circle >= 0) {
            arcs[static_cast<std::size_t>(circle)].push_back(p.GetDistance(q));
        } else {
            ++onSquare;
            EXPECT_LT(std::min(5.0 - std::fabs(p.X()), 5.0 - std::fabs(p.Y())), 1e-9);
            EXPECT_LT(std::min(5.0 - std::fabs(q.X()), 5.0 - std::fabs(q.Y())), 1e-9);
            EXPECT_NEAR(p.GetDistance(q), size, 0.05 * size);
        }
    }
    EXPECT_EQ(onSquare, static_cast<int>(std::lround(40.0 / size)));
    for (std::size_t i = 0; i < holes.size(); ++i) {
        ASSERT_FALSE(arcs[i].empty());
        const auto [lo, hi] = std::minmax_element(arcs[i].begin(), arcs[i].end());
        EXPECT_LT(*hi - *lo, 1e-6 * size) << "circle " << i;
        EXPECT_NEAR(*hi, size, 0.05 * size) << "circle " << i;
    }
}

// A plate with round holes large against the size's chords (the benchmark's plate of a hundred
// holes, scaled): chords of the size would cut 3e-4 of its area off; its area bound brings the
// nodes on the circles closer, all at equal arcs, each on its circle within the kernel's
// tolerance, and the triangles keep their quality. The sizes grow back to the element size
// round the holes: the plate takes only a band of triangles more than without the bound (the
// closer spacing spread over the whole plate would make it about three times as many at 5e-5,
// thirty times at 1e-5, where the band about doubles the plate's triangles). The
// walls of a tube (a cylinder's face) keep their boundary nodes on their circles within that
// tolerance too.
TEST(TriFreeFaceMesher, MeshedAreaOfAHoledPlateIsHeldToItsBound) {
    std::vector<Circle> holes;
    for (const double x : {-2.5, 2.5})
        for (const double y : {-2.5, 2.5}) holes.push_back({x, y, 1.5});
    auto plate = gml_fixtures::FirstFaceOf(SquareWithHoles(holes));
    ASSERT_NE(plate.face, nullptr);
    double area = 100.0;
    for (const Circle& c : holes) area -= M_PI * c.r * c.r;
    const double size = 0.1, tol = gsl_Util::GetTolerance();
    // Without the bound (the default) the chords stay at the size and miss it.
    tri_FreeFaceMesher loose(plate.face);
    std::string why;
    ASSERT_TRUE(loose.Mesh(size, why)) << why;
    EXPECT_GT(std::fabs(Measure(loose, 2).area - area) / area, 1e-4);
    const double unbounded = static_cast<double>(loose.Triangles().size());
    // The bound with the most triangles it may cost against the plate without it.
    for (const auto& [bound, growth] : {std::pair{1e-4, 1.3}, std::pair{5e-5, 1.6}, std::pair{1e-5, 2.4}}) {
        SCOPED_TRACE(bound);
        tri_FreeFaceMesher mesher(plate.face, 0.1, bound);
        std::string why;
        ASSERT_TRUE(mesher.Mesh(size, why)) << why;
        const Facts f = Measure(mesher, 2);
        EXPECT_TRUE(f.up == 0 || f.down == 0);
        EXPECT_LT(std::fabs(f.area - area) / area, bound) << f.area << " against " << area;
        EXPECT_GE(f.smallest, 30.0);
        EXPECT_LT(static_cast<double>(mesher.Triangles().size()), growth * unbounded);
        std::vector<std::vector<double>> arcs(holes.size());
        for (const auto& [a, b] : f.boundary) {
            const gsl_Point &p = mesher.Nodes()[a], &q = mesher.Nodes()[b];
            for (std::size_t i = 0; i < holes.size(); ++i) {
                const double dp = std::hypot(p.X() - holes[i].x, p.Y() - holes[i].y) - holes[i].r;
                const double dq = std::hypot(q.X() - holes[i].x, q.Y() - holes[i].y) - holes[i].r;
                if (std::fabs(dp) > 0.05 || std::fabs(dq) > 0.05) continue;
                EXPECT_LT(std::fabs(dp), tol) << "node off its circle";
                EXPECT_LT(std::fabs(dq), tol) << "node off its circle";
                arcs[i].push_back(p.GetDistance(q));
            }
        }
        for (std::size_t i = 0; i < holes.size(); ++i) {
            ASSERT_FALSE(arcs[i].empty());
            const auto [lo, hi] = std::minmax_element(arcs[i].begin(), arcs[i].end());
            EXPECT_LT(*hi - *lo, 1e-6 * size) << "circle " << i;
            EXPECT_LT(*hi, size) << "circle " << i;
        }
    }

    auto model = gml_fixtures::PlainModelOf(dtr_fixtures::Tube(3.0, 2.0));
    ASSERT_NE(model, nullptr);
    for (gml_FaceGI* face : gml_fixtures::FacesOf(*model)) {
        if (face->Type() == 1) continue;
        tri_FreeFaceMesher wall(face);
        ASSERT_TRUE(wall.Mesh(0.2, why)) << why;
        double radius = 0.0, low = 1e300, high = -1e300;
        for (const gsl_Point& p : wall.Nodes()) {
            radius = std::max(radius, std::hypot(p.X(), p.Y()));
            low = std::min(low, p.Z()), high = std::max(high, p.Z());
        }
        for (std::size_t n = 0; n < wall.Nodes().size(); ++n) {
            if (!wall.OnBoundary()[n]) continue;
            const gsl_Point& p = wall.Nodes()[n];
            EXPECT_LT(std::fabs(std::hypot(p.X(), p.Y()) - radius), tol);
            EXPECT_LT(std::min(std::fabs(p.Z() - low), std::fabs(p.Z() - high)), tol);
        }
    }
}

TEST(TriFreeFaceMesher, SagLimitBringsNodesCloserOnTightCurves) {
    // A hole of radius 0.5 at a size of 1: a chord of 1 would sag 0.27, past the limit of a
    // tenth of the size; the nodes come closer, but no closer than the limit needs.
    auto plate = gml_fixtures::FirstFaceOf(SquareWithHoles({{0.0, 0.0, 0.5}}));
    ASSERT_NE(plate.face, nullptr);
    tri_FreeFaceMesher mesher(plate.face, 0.1);
    std::string why;
    ASSERT_TRUE(mesher.Mesh(1.0, why)) << why;
    const Facts f = Measure(mesher, 2);
    int around = 0;
    for (const auto& [a, b] : f.boundary) {
        const gsl_Point &p = mesher.Nodes()[a], &q = mesher.Nodes()[b];
        if (std::hypot(p.X(), p.Y()) > 1.0) continue;
        ++around;
        EXPECT_NEAR(std::hypot(p.X(), p.Y()), 0.5, 1e-7);
        const double sag = 0.5 - std::hypot(0.5 * (p.X() + q.X()), 0.5 * (p.Y() + q.Y()));
        EXPECT_LE(sag, 0.1 * 1.0 + 1e-9) << "chord sags past the limit";
        EXPECT_GT(sag, 0.25 * 0.1) << "chords shorter than the limit needs";
    }
    EXPECT_GE(around, 4);
    EXPECT_TRUE(f.up == 0 || f.down == 0);
}

// The side y = -5 of the square.
const gml_CoedgeGI* BottomSide(const gml_FaceGI& square) {
    const gml_CoedgeGI* bottom = nullptr;
    int count = 0;
    gml_CoedgeGI** coedges = square.Coedges(count);
    for (int i = 0; i < count; ++i) {
        gsl_Point mid;
        coedges[i]->EvaluateMidPoint(mid);
        if (std::fabs(mid.Y() + 5.0) < 1e-9) bottom = coedges[i];
    }
    if (coedges) mem_Free(coedges);
    return bottom;
}

TEST(TriFreeFaceMesher, SeedsOfAnEdgeAreItsNodes) {
    auto square = gml_fixtures::FirstFaceOf(SquareWithHoles({}));
    ASSERT_NE(square.face, nullptr);
    // The side y = -5, seeded more densely towards x = -5.
    const gml_CoedgeGI* bottom = BottomSide(*square.face);
    ASSERT_NE(bottom, nullptr);
    std::vector<gsl_Point> seeds;
    for (int j = 7; j >= 1; --j) seeds.emplace_back(-5.0 + 10.0 * (j / 8.0) * (j / 8.0), -5.0, 0.0);
    // Either way of handing the places to the triangulation's points puts the nodes at the seeds.
    for (const bool claim : {false, true}) {
        SCOPED_TRACE(claim);
        tri_FreeFaceMesher mesher(square.face);
        mesher.SetSeeds(bottom, seeds);
        mesher.SetOneClaimPerPlace(claim);
        std::string why;
        ASSERT_TRUE(mesher.Mesh(1.0, why)) << why;
        std::vector<double> xs;
        for (std::size_t i = 0; i < mesher.Nodes().size(); ++i)
            if (std::fabs(mesher.Nodes()[i].Y() + 5.0) < 1e-9) xs.push_back(mesher.Nodes()[i].X());
        std::sort(xs.begin(), xs.end());
        ASSERT_EQ(xs.size(), seeds.size() + 2);
        EXPECT_NEAR(xs.front(), -5.0, 1e-9);
        EXPECT_NEAR(xs.back(), 5.0, 1e-9);
        for (std::size_t j = 1; j + 1 < xs.size(); ++j) EXPECT_NEAR(xs[j], -5.0 + 10.0 * (j / 8.0) * (j / 8.0), 1e-9);
        // The other sides keep equal arcs at the size.
        const Facts f = Measure(mesher, 2);
        EXPECT_EQ(static_cast<int>(f.boundary.size()), 8 + 30);
        EXPECT_TRUE(f.up == 0 || f.down == 0);
        // The corner at (-5, -5) joins a side of 0.16 to one of 1 (both fixed): no 30 degrees there.
        EXPECT_GE(f.smallest, 15.0);
    }
}

// A side seeded a hundredth of the size apart at one corner (as a small edge beside it would
// be): unbounded, the seeds' spacing spreads over the face; with a smallest size the sizes
// grown from them start there, and the seeds stay nodes either way.
TEST(TriFreeFaceMesher, ASmallestSizeKeepsShortSidesFromFillingTheFace) {
    auto square = gml_fixtures::FirstFaceOf(SquareWithHoles({}));
    ASSERT_NE(square.face, nullptr);
    const gml_CoedgeGI* bottom = BottomSide(*square.face);
    ASSERT_NE(bottom, nullptr);
    const double size = 1.0;
    std::vector<gsl_Point> seeds;
    for (int j = 8; j >= 1; --j) seeds.emplace_back(-4.0 + j, -5.0, 0.0);
    for (int j = 10; j >= 1; --j) seeds.emplace_back(-5.0 + 0.01 * j * size, -5.0, 0.0);
    std::vector<int> triangles;
    std::vector<double> shortestInside;
    for (const double smallest : {0.0, 0.1 * size, 0.25 * size}) {
        SCOPED_TRACE(smallest);
        tri_FreeFaceMesher mesher(square.face);
        mesher.SetSeeds(bottom, seeds);
        mesher.SetSmallestSize(smallest);
        std::string why;
        ASSERT_TRUE(mesher.Mesh(size, why)) << why;
        int onSide = 0;
        for (const gsl_Point& p : mesher.Nodes()) onSide += std::fabs(p.Y() + 5.0) < 1e-9;
        EXPECT_EQ(onSide, static_cast<int>(seeds.size()) + 2);
        const Facts f = Measure(mesher, 2);
        EXPECT_TRUE(f.up == 0 || f.down == 0);
        // The shortest side between two nodes inside the face.
        double shortest = 1e300;
        for (const auto& t : mesher.Triangles())
            for (int k = 0; k < 3; ++k) {
                const int a = t[k], b = t[(k + 1) % 3];
                if (!mesher.OnBoundary()[a] && !mesher.OnBoundary()[b])
                    shortest = std::min(shortest, mesher.Nodes()[a].GetDistance(mesher.Nodes()[b]));
            }
        triangles.push_back(static_cast<int>(mesher.Triangles().size()));
        shortestInside.push_back(shortest);
        if (smallest > 0.0) {
            EXPECT_GT(shortest, 0.5 * smallest);
        }
    }
    // Unbounded, nodes inside come about as close as the seeds.
    EXPECT_LT(shortestInside[0], 0.05 * size);
    EXPECT_LT(triangles[1], triangles[0]);
}

// A plane's inside nodes are placed by an affine map of its parameters: on a sheet turned about
// a skew axis and moved far from the origin they must still lie on the plane, inside the sheet,
// and cover its area.
TEST(TriFreeFaceMesher, NodesOfAPlaneTurnedAndMovedFarLieOnIt) {
    const double axis[3] = {1, 2, 3}, move[3] = {1.0e3, -2.0e3, 5.0e2};
    double frame[9];
    cax_BODY body = dtr_fixtures::MovedPolygonSheet({0, 0, 6, 0, 6, 4, 0, 4}, 0.7, axis, move, frame);
    ASSERT_NE(body.body, nullptr);
    gml_GeometricModel model(&body);
    const auto& faces = model.GetComps(FACE_TYPE);
    ASSERT_EQ(faces.length(), 1);
    const auto* face = static_cast<const gml_FaceGI*>(faces.at(0));
    tri_FreeFaceMesher mesher(face, 0.1);
    std::string why;
    ASSERT_TRUE(mesher.Mesh(0.2, why)) << why;
    ASSERT_GT(mesher.Nodes().size(), 300u);
    // The sheet's frame where the transform put it.
    const gsl_Point o(frame[0], frame[1], frame[2]), ex(frame[3], frame[4], frame[5]), ey(frame[6], frame[7], frame[8]);
    const gsl_Vector u(ex.X() - o.X(), ex.Y() - o.Y(), ex.Z() - o.Z()), v(ey.X() - o.X(), ey.Y() - o.Y(), ey.Z() - o.Z());
    const gsl_Vector n = u.Cross(v);
    for (const gsl_Point& p : mesher.Nodes()) {
        const gsl_Vector d(p.X() - o.X(), p.Y() - o.Y(), p.Z() - o.Z());
        EXPECT_LT(std::fabs(d.Dot(n)), 1e-9);
        // Back in the sheet's own frame: inside [0, 6] x [0, 4].
        EXPECT_GT(d.Dot(u), -1e-9);
        EXPECT_LT(d.Dot(u), 6 + 1e-9);
        EXPECT_GT(d.Dot(v), -1e-9);
        EXPECT_LT(d.Dot(v), 4 + 1e-9);
    }
    const Facts f = Measure(mesher, 2);
    EXPECT_NEAR(f.area, 24.0, 1e-8);
    EXPECT_GT(f.smallest, 25.0);
}

TEST(TriFreeFaceMesher, FailuresSayWhyAndLeaveNoMesh) {
    auto plate = gml_fixtures::FirstFaceOf(SquareWithHoles({{0.0, 0.0, 1.0}}));
    ASSERT_NE(plate.face, nullptr);
    tri_FreeFaceMesher mesher(plate.face);
    std::string why;
    ASSERT_TRUE(mesher.Mesh(1.0, why)) << why;
    ASSERT_FALSE(mesher.Triangles().empty());
    for (const double size : {0.0, -1.0, std::nan("")}) {
        why.clear();
        EXPECT_FALSE(mesher.Mesh(size, why));
        EXPECT_EQ(why, "the element size must be a positive number");
        EXPECT_TRUE(mesher.Nodes().empty() && mesher.Triangles().empty() && mesher.OnBoundary().empty());
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
