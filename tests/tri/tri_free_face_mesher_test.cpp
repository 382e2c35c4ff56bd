// Free meshing of a face from its Delaunay triangulation: boundary nodes on the edges' curves,
// the meshed area against the true one, quality at a uniform size, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceFeet.h"
#include "tri/impl/tri_FreeFaceMesher.h"

namespace CAE_TEST_FILE {

namespace {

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

double Angle(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    const double u[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
    const double v[3] = {c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return std::atan2(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) *
           180.0 / M_PI;
}

struct Facts {
    double area = 0.0;
    double smallest = 180.0;
    int up = 0, down = 0;  // triangles by the sign of their normal along `axis`
    // Boundary sides (packed node pairs), found as the sides of one triangle only.
    std::vector<std::pair<int, int>> boundary;
};

Facts Measure(const tri_FreeFaceMesher& m, int axis) {
    Facts f;
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : m.Triangles()) {
        const gsl_Point &a = m.Nodes()[t[0]], &b = m.Nodes()[t[1]], &c = m.Nodes()[t[2]];
        const double u[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
        const double v[3] = {c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        f.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        (n[axis] > 0.0 ? f.up : f.down) += 1;
        f.smallest = std::min({f.smallest, Angle(a, b, c), Angle(b, c, a), Angle(c, a, b)});
        for (int k = 0; k < 3; ++k) ++uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
    }
    for (const auto& [side, count] : uses)
        if (count == 1) f.boundary.push_back(side);
    return f;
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

TEST(TriFreeFaceMesher, HalfCylinderNodesLieOnTheSurface) {
    // Radius 2 about the z axis over half a turn, height 3.
    auto half = gml_fixtures::FirstFaceOf(cax_BODY{mut_test::SurfaceFace(0)});
    ASSERT_NE(half.face, nullptr);
    tri_FreeFaceMesher mesher(half.face);
    std::string why;
    const double size = 0.15;
    ASSERT_TRUE(mesher.Mesh(size, why)) << why;
    const Facts f = Measure(mesher, 1);
    double top = 0.0;
    for (const gsl_Point& p : mesher.Nodes()) {
        EXPECT_NEAR(std::hypot(p.X(), p.Y()), 2.0, 1e-7);
        top = std::max(top, std::fabs(p.Z()));
    }
    const double area = M_PI * 2.0 * top;
    EXPECT_NEAR(f.area, area, 2e-3 * area);
    EXPECT_GE(f.smallest, 25.0);
    // The boundary nodes: on the two half circles at equal arcs, or on the two straight sides.
    int onCircles = 0;
    for (const auto& [a, b] : f.boundary) {
        const gsl_Point &p = mesher.Nodes()[a], &q = mesher.Nodes()[b];
        if (std::fabs(p.Z() - q.Z()) < 1e-9) {
            ++onCircles;
            EXPECT_TRUE(std::fabs(p.Z()) < 1e-9 || std::fabs(std::fabs(p.Z()) - top) < 1e-9);
            EXPECT_NEAR(p.GetDistance(q), 2.0 * 2.0 * std::sin(M_PI / 2.0 / std::lround(2.0 * M_PI / size)), 1e-6);
        } else {
            EXPECT_NEAR(p.Y(), 0.0, 1e-9);
            EXPECT_NEAR(q.Y(), 0.0, 1e-9);
        }
    }
    EXPECT_EQ(onCircles, 2 * static_cast<int>(std::lround(2.0 * M_PI / size)));
}

// A cone's parameter plane is stretched differently from point to point (its circles shrink
// toward the apex): one mean stretch maps it as long as no triangle turns over in it; the
// boundary nodes lie on the cone and no triangle is turned against the others.
TEST(TriFreeFaceMesher, AConePatchIsMeshedInOneMeanStretch) {
    auto cone = gml_fixtures::FirstFaceOf(cax_BODY{mut_test::SurfaceFace(1)});
    ASSERT_NE(cone.face, nullptr);
    tri_FreeFaceMesher mesher(cone.face);
    std::string why;
    ASSERT_TRUE(mesher.Mesh(0.2, why)) << why;
    ASSERT_GT(mesher.Triangles().size(), 20u);
    int up = 0, down = 0;
    for (const auto& t : mesher.Triangles()) {
        const gsl_Point &a = mesher.Nodes()[t[0]], &b = mesher.Nodes()[t[1]], &c = mesher.Nodes()[t[2]];
        const gsl_Point m((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3);
        gsl_Vector n;
        cone.face->EvaluateNormal(n, m);
        const double u[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
        const double v[3] = {c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()};
        const double d = (u[1] * v[2] - u[2] * v[1]) * n.StoredX() + (u[2] * v[0] - u[0] * v[2]) * n.StoredY() +
                         (u[0] * v[1] - u[1] * v[0]) * n.StoredZ();
        (d > 0.0 ? up : down) += 1;
    }
    EXPECT_TRUE(up == 0 || down == 0) << up << " against " << down;
    EXPECT_GE(Measure(mesher, 2).smallest, 15.0);
}

// The sign of the triangles' normals against the face's (+1 all along it, -1 all against it, 0
// mixed).
int Turn(const tri_FreeFaceMesher& m, const gml_FaceGI& face) {
    int up = 0, down = 0;
    for (const auto& t : m.Triangles()) {
        const gsl_Point &a = m.Nodes()[t[0]], &b = m.Nodes()[t[1]], &c = m.Nodes()[t[2]];
        const gsl_Point mid((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3);
        gsl_Vector n;
        face.EvaluateNormal(n, mid);
        const gsl_Vector s = gsl_Vector(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z())
                                 .Cross(gsl_Vector(c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()));
        (s.Dot(n) > 0.0 ? up : down) += 1;
    }
    return down == 0 ? 1 : up == 0 ? -1 : 0;
}

// Triangles counter-clockwise and clockwise in the face's parameter plane, of those whose corners
// are all `clear` and that do not cross the seam.
template <class Clear>
std::pair<int, int> ParameterTurns(const tri_FreeFaceMesher& m, const gml_FaceGI& face, Clear clear) {
    int ccw = 0, cw = 0;
    for (const auto& t : m.Triangles()) {
        gsl_Point uv[3];
        bool counted = true;
        for (int k = 0; k < 3; ++k) {
            face.EvaluateParameters(uv[k], m.Nodes()[t[k]]);
            counted = counted && clear(m.Nodes()[t[k]]);
        }
        for (int k = 0; k < 3; ++k)
            counted = counted && std::fabs(uv[k].X() - uv[(k + 1) % 3].X()) < 1.0 && std::fabs(uv[k].Y() - uv[(k + 1) % 3].Y()) < 1.0;
        if (!counted) continue;
        const double turn = (uv[1].X() - uv[0].X()) * (uv[2].Y() - uv[0].Y()) - (uv[2].X() - uv[0].X()) * (uv[1].Y() - uv[0].Y());
        (turn > 0.0 ? ccw : cw) += 1;
    }
    return {ccw, cw};
}

// The face of a model with a singular point (a cone's apex, a sphere's pole).
gml_FaceGI* SingularFace(const gml_GeometricModel& model) {
    for (gml_FaceGI* f : gml_fixtures::FacesOf(model))
        if (f->HasSingularity()) return f;
    return nullptr;
}

// A face with a singular point is meshed round it in its polar plane: the point is one node,
// the seam lies inside the mesh (the only boundary is the face's other edge, at equal arcs), no
// triangle is below 10 degrees on the surface, the nodes lie on it, the area is the surface's
// and the triangles turn as those of a face meshed in its parameter plane.
TEST(TriFreeFaceMesher, FacesWithASingularPointAreMeshedRoundIt) {
    struct Case {
        const char* name;
        BODY* body;
        double area;
    };
    // The cone: base radius 1, height 2; the hemisphere: radius 2.
    for (const Case& c : {Case{"cone", mut_test::Frustum(0.0), M_PI * std::sqrt(5.0)},
                          Case{"hemisphere", mut_test::SpherePatch(0.0, M_PI / 2, 2 * M_PI), 2 * M_PI * 4.0}}) {
        SCOPED_TRACE(c.name);
        auto model = gml_fixtures::PlainModelOf(cax_BODY{c.body});
        ASSERT_NE(model, nullptr);
        gml_FaceGI* face = SingularFace(*model);
        ASSERT_NE(face, nullptr);
        tri_FreeFaceMesher mesher(face);
        std::string why;
        const double size = 0.2;
        ASSERT_TRUE(mesher.Mesh(size, why)) << why;
        const Facts f = Measure(mesher, 2);
        EXPECT_GE(f.smallest, 10.0);
        EXPECT_NEAR(f.area, c.area, 5e-3 * c.area);
        EXPECT_NE(Turn(mesher, *face), 0);
        // Counter-clockwise in the parameter plane, as the free face mesher's other road gives
        // them: every triangle clear of the seam and the point.
        const auto [ccw, cw] = ParameterTurns(mesher, *face, [](const gsl_Point& p) { return std::hypot(p.X(), p.Y()) > 0.3; });
        EXPECT_EQ(cw, 0);
        EXPECT_GT(ccw, static_cast<int>(mesher.Triangles().size()) / 2);
        int boundaryNodes = 0;
        for (std::size_t n = 0; n < mesher.Nodes().size(); ++n) {
            gsl_Point foot;
            face->ProjectOntoSurf(mesher.Nodes()[n], foot);
            EXPECT_LT(foot.GetDistance(mesher.Nodes()[n]), 1e-7);
            boundaryNodes += mesher.OnBoundary()[n] ? 1 : 0;
        }
        // The boundary: one closed circle of equal sides, every boundary node on it but the point
        // (a boundary node where a vertex stands there).
        std::set<int> onSides;
        for (const auto& [a, b] : f.boundary) onSides.insert(a), onSides.insert(b);
        EXPECT_EQ(onSides.size(), f.boundary.size());
        EXPECT_GE(boundaryNodes, static_cast<int>(f.boundary.size()));
        EXPECT_LE(boundaryNodes, static_cast<int>(f.boundary.size()) + 1);
        const double side = mesher.Nodes()[f.boundary[0].first].GetDistance(mesher.Nodes()[f.boundary[0].second]);
        for (const auto& [a, b] : f.boundary) {
            EXPECT_TRUE(mesher.OnBoundary()[a] && mesher.OnBoundary()[b]);
            EXPECT_NEAR(mesher.Nodes()[a].GetDistance(mesher.Nodes()[b]), side, 1e-6);
        }
    }
}

// A sphere patch whose edges meet at its pole (a rounded block's corner, a wedge of the turn) is
// meshed round the pole, whether or not the kernel flags the point: the pole is a boundary node
// at the vertex, every boundary node on the patch's edges, no triangle below 10 degrees on the
// surface, the area the patch's, all turned one way. Latitudes over longitudes 0 to the sweep.
TEST(TriFreeFaceMesher, WedgesWhoseEdgesMeetAtThePoleAreMeshedRoundIt) {
    struct Case {
        const char* name;
        double lat0, lat1, sweep;
    };
    for (const Case& c : {Case{"north octant", 0.0, M_PI / 2, M_PI / 2}, Case{"south octant", -M_PI / 2, 0.0, M_PI / 2},
                          Case{"three quarters round", 0.0, M_PI / 2, 1.5 * M_PI}, Case{"polar cap", M_PI / 6, M_PI / 2, M_PI / 3}}) {
        SCOPED_TRACE(c.name);
        auto model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::SpherePatch(c.lat0, c.lat1, c.sweep)});
        ASSERT_NE(model, nullptr);
        const auto faces = gml_fixtures::FacesOf(*model);
        ASSERT_EQ(faces.size(), 1u);
        gml_FaceGI* face = faces[0];
        tri_FreeFaceMesher mesher(face);
        std::string why;
        const double size = 0.25;
        ASSERT_TRUE(mesher.Mesh(size, why)) << why;
        const Facts f = Measure(mesher, 2);
        EXPECT_GE(f.smallest, 10.0);
        const double area = 4.0 * c.sweep * (std::sin(c.lat1) - std::sin(c.lat0));
        EXPECT_NEAR(f.area, area, 1e-2 * area);
        EXPECT_NE(Turn(mesher, *face), 0);
        const gsl_Point pole(0.0, 0.0, c.lat1 > 0.0 ? 2.0 : -2.0);
        int atPole = 0;
        for (std::size_t n = 0; n < mesher.Nodes().size(); ++n) {
            const gsl_Point& p = mesher.Nodes()[n];
            EXPECT_NEAR(std::hypot(std::hypot(p.X(), p.Y()), p.Z()), 2.0, 1e-7);
            if (p.GetDistance(pole) < 1e-9) {
                ++atPole;
                EXPECT_TRUE(mesher.OnBoundary()[n]);
            }
        }
        EXPECT_EQ(atPole, 1);
        // The boundary: the two meridians and the parallel, each node on one of them.
        for (const auto& [a, b] : f.boundary)
            for (const int n : {a, b}) {
                EXPECT_TRUE(mesher.OnBoundary()[static_cast<std::size_t>(n)]);
                const gsl_Point& p = mesher.Nodes()[static_cast<std::size_t>(n)];
                const double lon = std::atan2(p.Y(), p.X()), lat = std::asin(std::clamp(p.Z() / 2.0, -1.0, 1.0));
                const double toMeridian = std::min(std::fabs(std::remainder(lon, 2 * M_PI)), std::fabs(std::remainder(lon - c.sweep, 2 * M_PI)));
                const double toParallel = std::min(std::fabs(lat - c.lat0), std::fabs(lat - c.lat1));
                EXPECT_TRUE(toMeridian < 1e-7 || toParallel < 1e-7 || std::hypot(p.X(), p.Y()) < 1e-7) << p.X() << " " << p.Y() << " " << p.Z();
            }
    }
}

// A wall closed round its surface between two circles, with no seam (the walls of a tube, a
// cylinder twice as tall as its radius), is meshed round its turn: its nodes on the surface, its
// area the wall's, its boundary the two circles at equal arcs, no triangle below 10 degrees, all
// turned one way.
TEST(TriFreeFaceMesher, WallsClosedRoundTheirSurfaceAreMeshedRoundTheTurn) {
    for (const auto& [body, count] :
         {std::pair<cax_BODY, int>{dtr_fixtures::Tube(3.0, 2.0), 2}, {dtr_fixtures::Cone(true), 1}}) {
        auto model = gml_fixtures::PlainModelOf(body);
        ASSERT_NE(model, nullptr);
        int walls = 0;
        for (gml_FaceGI* face : gml_fixtures::FacesOf(*model)) {
            if (face->Type() == 1) continue;
            ++walls;
            tri_FreeFaceMesher mesher(face);
            std::string why;
            ASSERT_TRUE(mesher.Mesh(0.2, why)) << why;
            const Facts f = Measure(mesher, 2);
            double radius = 0.0, low = 1e300, high = -1e300;
            for (const gsl_Point& p : mesher.Nodes()) {
                radius = std::max(radius, std::hypot(p.X(), p.Y()));
                low = std::min(low, p.Z()), high = std::max(high, p.Z());
            }
            SCOPED_TRACE(radius);
            for (const gsl_Point& p : mesher.Nodes()) EXPECT_NEAR(std::hypot(p.X(), p.Y()), radius, 1e-7);
            const double area = 2.0 * M_PI * radius * (high - low);
            EXPECT_NEAR(f.area, area, 5e-3 * area);
            EXPECT_GE(f.smallest, 10.0);
            EXPECT_NE(Turn(mesher, *face), 0);
            const auto [ccw, cw] = ParameterTurns(mesher, *face, [](const gsl_Point&) { return true; });
            EXPECT_EQ(cw, 0);
            EXPECT_GT(ccw, static_cast<int>(mesher.Triangles().size()) / 2);
            const int perCircle = static_cast<int>(std::lround(2.0 * M_PI * radius / 0.2));
            EXPECT_GE(static_cast<int>(f.boundary.size()), 2 * perCircle);
            for (const auto& [a, b] : f.boundary) {
                const gsl_Point &p = mesher.Nodes()[a], &q = mesher.Nodes()[b];
                EXPECT_NEAR(p.Z(), q.Z(), 1e-9);
                EXPECT_TRUE(std::fabs(p.Z() - low) < 1e-9 || std::fabs(p.Z() - high) < 1e-9);
            }
        }
        EXPECT_EQ(walls, count);
    }
}

// The boundary sides' loops: the number of closed chains they make.
int BoundaryLoops(const std::vector<std::pair<int, int>>& sides) {
    std::map<int, std::vector<int>> next;
    for (const auto& [a, b] : sides) next[a].push_back(b), next[b].push_back(a);
    std::set<int> seen;
    int loops = 0;
    for (const auto& [start, ends] : next) {
        if (seen.count(start)) continue;
        ++loops;
        std::vector<int> stack{start};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            if (!seen.insert(n).second) continue;
            for (int m : next[n]) stack.push_back(m);
        }
    }
    return loops;
}

// A hole's wall at a size near its radius (i14o_s7's two hole walls: lengths 4.6 and 4.7 radii,
// sizes 0.94 and 1.09 radii) and walls too long for the conformal plane round its turn (up to a
// hundred radii: no limit of their length stands on this road): meshed in
// the band cut along a seam, every angle on the surface at least 35 degrees (round the turn such
// walls came out at 15 to 19), the nodes on the cylinder, the boundary the two circles only (the
// seam's nodes joined inside the face), all turned one way.
TEST(TriFreeFaceMesher, CoarseHoleWallsKeepTheirAnglesInTheirUnrolledBand) {
    struct Case {
        const char* name;
        double length, size;
    };
    for (const Case& c : {Case{"short, sized as its radius", 4.57, 0.94}, Case{"short, sized past its radius", 4.67, 1.09},
                          Case{"twelve radii long", 12.0, 0.5}, Case{"forty radii long", 40.0, 0.5},
                          Case{"a hundred radii long", 100.0, 1.0}}) {
        SCOPED_TRACE(c.name);
        auto model = gml_fixtures::PlainModelOf(dtr_fixtures::DrilledBar(1.0, c.length, 0, 0.0));
        ASSERT_NE(model, nullptr);
        int walls = 0;
        for (gml_FaceGI* face : gml_fixtures::FacesOf(*model)) {
            if (face->Type() == 1) continue;
            ++walls;
            tri_FreeFaceMesher mesher(face);
            std::string why;
            ASSERT_TRUE(mesher.Mesh(c.size, why)) << why;
            const Facts f = Measure(mesher, 2);
            EXPECT_GE(f.smallest, 35.0);
            for (const gsl_Point& p : mesher.Nodes()) EXPECT_NEAR(std::hypot(p.X(), p.Y()), 1.0, 1e-7);
            // The chords of the circles cut the area a little: a few hundredths at these sizes.
            const double area = 2.0 * M_PI * c.length;
            EXPECT_NEAR(f.area, area, 4e-2 * area);
            EXPECT_EQ(BoundaryLoops(f.boundary), 2);
            for (const auto& [a, b] : f.boundary)
                for (const int n : {a, b}) {
                    const double z = mesher.Nodes()[static_cast<std::size_t>(n)].Z();
                    EXPECT_TRUE(std::fabs(z) < 1e-9 || std::fabs(z - c.length) < 1e-9) << z;
                }
            EXPECT_NE(Turn(mesher, *face), 0);
            const auto [ccw, cw] = ParameterTurns(mesher, *face, [](const gsl_Point&) { return true; });
            EXPECT_EQ(cw, 0);
            EXPECT_GT(ccw, 0);
        }
        EXPECT_EQ(walls, 1);
    }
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

namespace CAE_TEST_FILE {

namespace {

// The parameters the mesher hands out with its nodes (read by the refiner in place of inverting
// every node on the surface): an inside node is the surface's point at its parameters, a
// boundary node lies within a small part of the size of it. Wrong parameters would give the
// nodes wrong normals and feet without any other sign.
TEST(TriFreeFaceMesher, NodesComeWithTheirParametersOnTheFace) {
    struct Case {
        int kind;  // of mut_test::SurfaceFace
        double size;
        const char* what;
    };
    const Case cases[] = {{0, 0.4, "half cylinder"}, {9, 0.3, "spline filling"}, {4, 0.5, "torus patch"}};
    for (const Case& c : cases) {
        auto face = gml_fixtures::FirstFaceOf(cax_BODY{mut_test::SurfaceFace(c.kind)});
        ASSERT_NE(face.face, nullptr) << c.what;
        tri_FreeFaceMesher mesher(face.face);
        std::string why;
        ASSERT_TRUE(mesher.Mesh(c.size, why)) << c.what << ": " << why;
        const auto& nodes = mesher.Nodes();
        ASSERT_EQ(mesher.Params().size(), nodes.size()) << c.what;
        int inside = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            gsl_Point at;
            face.face->EvaluatePositionAtUV(at, mesher.Params()[i][0], mesher.Params()[i][1]);
            if (mesher.OnBoundary()[i]) {
                EXPECT_LT(at.GetDistance(nodes[i]), 0.1 * c.size) << c.what << " boundary node " << i;
            } else {
                ++inside;
                EXPECT_LT(at.GetDistance(nodes[i]), 1e-9) << c.what << " node " << i;
            }
        }
        EXPECT_GT(inside, 0) << c.what;
    }
}

// The filling face over four points not in a plane, with its parameter box: the feet's face.
struct SplineFace {
    SplineFace() : face(gml_fixtures::FirstFaceOf(cax_BODY{mut_test::SurfaceFace(9)})) {
        if (face.face) face.face->ParameterRangeUV(u0, u1, v0, v1);
    }
    bool Served() const { return face.face && tri_FaceFeet::Serves(*face.face); }
    gml_fixtures::PlainFace face;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

// Parameters handed to the feet: exact ones are kept as given (a periodic face's u a turn on
// answers as given, where a search would find the one in range); near ones lead to the point's
// own foot.
TEST(TriFaceFeet, KnownParametersAreKeptOrLeadToTheFoot) {
    const SplineFace spline;
    ASSERT_TRUE(spline.Served());
    const auto& face = spline.face;
    const double u0 = spline.u0, u1 = spline.u1, v0 = spline.v0, v1 = spline.v1;
    const double u = 0.3 * u0 + 0.7 * u1, v = 0.6 * v0 + 0.4 * v1;
    gsl_Point p;
    face.face->EvaluatePositionAtUV(p, u, v);
    const tri_FaceFeet::Point point{p.X(), p.Y(), p.Z()};
    {
        const tri_FaceFeet feet(*face.face);
        // A point is kept with what was handed for it, unchecked: the caller vouches for it.
        const tri_FaceFeet::UV handed{u + 0.25 * (u1 - u0), v};
        feet.Know(point, handed, true);
        EXPECT_EQ(feet.Find(point), handed);
    }
    {
        const tri_FaceFeet feet(*face.face);
        feet.Know(point, {u + 0.02 * (u1 - u0), v - 0.02 * (v1 - v0)}, false);
        const tri_FaceFeet::UV found = feet.Find(point);
        EXPECT_NEAR(found[0], u, 1e-6 * (u1 - u0));
        EXPECT_NEAR(found[1], v, 1e-6 * (v1 - v0));
    }
}

// Parameters carried along with a moving node (a start for the foot of its new place) lead to
// the new place's own foot, the search's: from a kept foot, from a start handed in, through two
// moves (the start goes along), and copied to a node put beside another (whose own start stays).
// A place whose parameters are kept keeps them.
TEST(TriFaceFeet, CarriedParametersLeadToTheMovedPointsFoot) {
    const SplineFace spline;
    ASSERT_TRUE(spline.Served());
    const auto& face = spline.face;
    const double u0 = spline.u0, u1 = spline.u1, v0 = spline.v0, v1 = spline.v1;
    auto at = [&](double su, double sv, double off) {
        const double u = u0 + su * (u1 - u0), v = v0 + sv * (v1 - v0);
        gsl_Point on;
        gsl_Vector n;
        face.face->EvaluatePositionAtUV(on, u, v);
        EXPECT_NE(face.face->EvaluateNormalChkAtUV(n, u, v), 0);
        n.Normalize();
        return tri_FaceFeet::Point{on.X() + off * n.GetX(), on.Y() + off * n.GetY(), on.Z() + off * n.GetZ()};
    };
    auto expectSearched = [&](const tri_FaceFeet& feet, const tri_FaceFeet::Point& p, const char* what) {
        const tri_FaceFeet::UV found = feet.Find(p);
        const tri_FaceFeet::UV searched = tri_FaceFeet(*face.face).Find(p);
        EXPECT_NEAR(found[0], searched[0], 1e-7 * (u1 - u0)) << what;
        EXPECT_NEAR(found[1], searched[1], 1e-7 * (v1 - v0)) << what;
    };
    const tri_FaceFeet::Point a = at(0.4, 0.5, 0.0), b = at(0.42, 0.49, 0.01), c = at(0.45, 0.47, -0.01);
    {
        const tri_FaceFeet feet(*face.face);
        feet.Find(a);
        feet.Carry(a, b, true);
        expectSearched(feet, b, "moved from a kept foot");
    }
    {
        const tri_FaceFeet feet(*face.face);
        feet.Know(a, {u0 + 0.41 * (u1 - u0), v0 + 0.5 * (v1 - v0)}, false);
        feet.Carry(a, b, true);
        feet.Carry(b, c, true);
        expectSearched(feet, c, "moved twice from a start");
    }
    {
        const tri_FaceFeet feet(*face.face);
        feet.Know(a, {u0 + 0.41 * (u1 - u0), v0 + 0.5 * (v1 - v0)}, false);
        feet.Carry(a, b, false);
        expectSearched(feet, b, "put beside a start");
        expectSearched(feet, a, "the start it was put beside");
    }
    {
        const tri_FaceFeet feet(*face.face);
        const tri_FaceFeet::UV handed{u0 + 0.9 * (u1 - u0), v0 + 0.1 * (v1 - v0)};
        feet.Know(b, handed, true);
        feet.Find(a);
        feet.Carry(a, b, true);
        EXPECT_EQ(feet.Find(b), handed);
    }
}

// A point asked with no near one starts from the foot kept nearest it and still gets its own
// foot: on the surface, a little off it on either side, beside a kept foot and a few cubes of the
// grid away from the nearest; the feet of a face asked afresh (a search each) are the reference.
TEST(TriFaceFeet, PointsNearAKeptFootGetTheSearchsFoot) {
    const SplineFace spline;
    ASSERT_TRUE(spline.Served());
    const auto& face = spline.face;
    const double u0 = spline.u0, u1 = spline.u1, v0 = spline.v0, v1 = spline.v1;
    gsl_Point corner0, corner1;
    face.face->EvaluatePositionAtUV(corner0, u0, v0);
    face.face->EvaluatePositionAtUV(corner1, u1, v1);
    const double across = corner0.GetDistance(corner1);
    ASSERT_GT(across, 0.0);
    const tri_FaceFeet feet(*face.face, true);
    gsl_Point kept;
    face.face->EvaluatePositionAtUV(kept, 0.5 * (u0 + u1), 0.5 * (v0 + v1));
    feet.Find({kept.X(), kept.Y(), kept.Z()});
    struct Case {
        const char* what;
        double su, sv;   // share of the parameter spans from the kept foot
        double off;      // along the normal, as a share of the face's box
    };
    const Case cases[] = {
        {"beside it on the surface", 0.01, 0.005, 0.0},
        {"beside it above the surface", -0.008, 0.01, 0.004},
        {"beside it below the surface", 0.006, -0.012, -0.004},
        {"three cubes away", 0.04, 0.03, 0.002},
    };
    for (const Case& c : cases) {
        const double u = 0.5 * (u0 + u1) + c.su * (u1 - u0), v = 0.5 * (v0 + v1) + c.sv * (v1 - v0);
        gsl_Point on;
        gsl_Vector n;
        face.face->EvaluatePositionAtUV(on, u, v);
        ASSERT_NE(face.face->EvaluateNormalChkAtUV(n, u, v), 0) << c.what;
        n.Normalize();
        const double d = c.off * across;
        const tri_FaceFeet::Point p{on.X() + d * n.GetX(), on.Y() + d * n.GetY(), on.Z() + d * n.GetZ()};
        const tri_FaceFeet::UV found = feet.Find(p);
        const tri_FaceFeet::UV searched = tri_FaceFeet(*face.face).Find(p);
        EXPECT_NEAR(found[0], searched[0], 1e-7 * (u1 - u0)) << c.what;
        EXPECT_NEAR(found[1], searched[1], 1e-7 * (v1 - v0)) << c.what;
        EXPECT_NEAR(found[0], u, 1e-6 * (u1 - u0)) << c.what;
        EXPECT_NEAR(found[1], v, 1e-6 * (v1 - v0)) << c.what;
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
