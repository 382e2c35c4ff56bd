// Bands closed round their surface meshed in their unrolled plane: a bend whose round section
// reaches past its axis (the band pinched to a point twice round its turn, its surface's
// parameter range the whole surface's), a bend of a closed spline section run at uneven speed,
// and the turn found from the boundary where the surface's range says nothing of the face's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_BandPlane.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceTurn.h"
#include "tri/impl/tri_SeamBandRoad.h"

namespace CAE_TEST_FILE {

namespace {

BODY* Bend(double radius, double offset) { return mut_test::BendSheet(radius, offset); }
BODY* SplineBend() { return mut_test::SplineBendSheet(); }

struct Mesh {
    std::vector<gsl_Point> nodes;
    std::vector<std::array<int, 3>> triangles;
    std::vector<char> boundary;
};

double Area(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    const gsl_Vector u(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()), v(c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z());
    return 0.5 * u.Cross(v).Length();
}

// Checks what the road promises of its mesh: nodes on the surface, the face's area, sides of
// one triangle only on the boundary, no side used thrice, the angles held but where the band
// pinches (there only triangles of boundary nodes, none flat), all turned one way on the
// surface where `plain` (the surface's normal turns over through a pinch). Returns the smallest
// angle of the triangles with an inside node.
double CheckMesh(const gml_FaceGI& face, const Mesh& m, double size, double areaShare, const std::function<bool(const gsl_Point&)>& plain) {
    EXPECT_FALSE(m.triangles.empty());
    for (const gsl_Point& p : m.nodes) {
        gsl_Point foot;
        face.ProjectOntoSurf(p, foot);
        EXPECT_LT(foot.GetDistance(p), 1e-6 * size);
    }
    std::map<std::pair<int, int>, int> uses;
    double area = 0.0, inside = 180.0;
    int up = 0, down = 0;
    for (const auto& t : m.triangles) {
        const gsl_Point &a = m.nodes[t[0]], &b = m.nodes[t[1]], &c = m.nodes[t[2]];
        area += Area(a, b, c);
        const double angle = tri_SmallestAngle(a, b, c);
        const bool seeds = m.boundary[t[0]] && m.boundary[t[1]] && m.boundary[t[2]];
        EXPECT_GE(angle, seeds ? tri_SeamBandRoad::kPinchAngle : tri_SeamBandRoad::kSmallestAngle);
        if (!seeds) inside = std::min(inside, angle);
        for (int k = 0; k < 3; ++k) ++uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
        const gsl_Point mid((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3);
        if (!plain(mid)) continue;
        const gsl_Vector n = gsl_Vector(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()).Cross(gsl_Vector(c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()));
        gsl_Vector f;
        if (face.EvaluateNormal(f, mid)) (n.Dot(f) > 0.0 ? up : down) += 1;
    }
    EXPECT_TRUE(up == 0 || down == 0) << up << " turned one way, " << down << " the other";
    EXPECT_GT(up + down, static_cast<int>(m.triangles.size()) / 2);
    for (const auto& [side, count] : uses) {
        EXPECT_LE(count, 2);
        if (count == 1) {
            EXPECT_TRUE(m.boundary[side.first] && m.boundary[side.second]) << "a boundary side off the boundary";
        }
    }
    const double want = face.GetArea(1e-6);
    EXPECT_NEAR(area, want, areaShare * want);
    return inside;
}

// Seeds at equal steps of each coedge's parameter (on a curve run at uneven speed, unequal
// lengths apart), as an edge mesh hands them over.
tri_SeedMap EvenParameterSeeds(const gml_FaceGI& face, double size, int least = 3) {
    tri_SeedMap seeds;
    int count = 0;
    gml_CoedgeGI** coedges = face.Coedges(count);
    for (int i = 0; i < count; ++i) {
        const gml_CoedgeGI* c = coedges[i];
        if (tri_IsSeam(c, coedges, count)) continue;
        gsl_Point range;
        c->ParameterRange(range);
        const int n = std::max(least, static_cast<int>(std::ceil(c->EdgeLength() / size)));
        std::vector<gsl_Point> points;
        for (int j = 0; j <= n; ++j) {
            gsl_Point p;
            c->EvaluatePosition(p, range.X() + (range.Y() - range.X()) * j / n);
            points.push_back(p);
        }
        seeds[c] = std::move(points);
    }
    if (coedges) mem_Free(coedges);
    return seeds;
}

// The turn the face's own boundary points (at a size of 0.2) wind round; uv their parameters.
bool BoundaryTurn(const gml_FaceGI& face, std::vector<gsl_Point>& uv, tri_FaceTurn& turn) {
    std::vector<gsl_Point> points;
    std::vector<std::vector<int>> chains;
    std::string why;
    EXPECT_TRUE(tri_FaceBoundaryPoints(&face, 0.2, 0.0, tri_SeedMap(), points, chains, why)) << why;
    uv.assign(points.size(), gsl_Point(0, 0, 0));
    for (std::size_t i = 0; i < points.size(); ++i) face.EvaluateParameters(uv[i], points[i]);
    return tri_FindBoundaryTurn(&face, uv, tri_FaceLoops(chains), turn);
}

gml_FaceGI* TheFace(const gml_GeometricModel& model) {
    const auto faces = gml_fixtures::FacesOf(model);
    return faces.size() == 1 ? faces.front() : nullptr;
}

}  // namespace

// The section's circles cross the axis twice: the band narrows to a point there, and the
// surface's parameters span its whole range both ways while the face takes a quarter turn of one.
TEST(TriSeamBandRoad, MeshesABandPinchedWhereItsSectionCrossesTheAxis) {
    struct Case {
        const char* name;
        double radius, offset, size;
    };
    for (const Case& c : {Case{"section past its axis", 0.7, 0.625, 0.3}, Case{"section past its axis, fine", 0.7, 0.625, 0.1},
                          Case{"section clear of its axis", 0.7, 1.2, 0.2}}) {
        SCOPED_TRACE(c.name);
        auto model = gml_fixtures::PlainModelOf(cax_BODY{Bend(c.radius, c.offset)});
        ASSERT_NE(model, nullptr);
        gml_FaceGI* face = TheFace(*model);
        ASSERT_NE(face, nullptr);
        const tri_SeedMap seeds;
        tri_SeamBandRoad road(face, c.size, 0.0, seeds);
        Mesh m;
        std::string why;
        ASSERT_TRUE(road.Run(m.nodes, m.triangles, m.boundary, why)) << why;
        // The chords of the section cut a little off its area.
        // Away from the axis, where the pinches are.
        const auto plain = [&](const gsl_Point& p) { return std::hypot(p.Y(), p.Z()) > 0.2; };
        EXPECT_GE(CheckMesh(*face, m, c.size, 0.03, plain), tri_SeamBandRoad::kSmallestAngle);
        // The boundary is the section's two circles, a quarter turn apart: every boundary node
        // on one of them.
        for (std::size_t n = 0; n < m.nodes.size(); ++n) {
            if (!m.boundary[n]) continue;
            const gsl_Point& p = m.nodes[n];
            const bool first = std::fabs(p.Z()) < 1e-7, second = std::fabs(p.Y()) < 1e-7;
            EXPECT_TRUE(first || second) << p.X() << " " << p.Y() << " " << p.Z();
            EXPECT_NEAR(std::hypot(p.X(), first ? p.Y() - c.offset : p.Z() - c.offset), c.radius, 1e-6);
        }
    }
}

// The unrolled plane keeps the surface's lengths: a turn the section's length round, the width
// across a quarter circle about the axis at each place (nothing at the pinch), and a point taken
// to the plane and back is the surface's point.
TEST(TriSeamBandRoad, TheUnrolledPlaneKeepsTheBandsLengths) {
    const double radius = 0.7, offset = 0.625;
    auto model = gml_fixtures::PlainModelOf(cax_BODY{Bend(radius, offset)});
    ASSERT_NE(model, nullptr);
    gml_FaceGI* face = TheFace(*model);
    ASSERT_NE(face, nullptr);
    std::vector<gsl_Point> uv;
    tri_FaceTurn turn;
    ASSERT_TRUE(BoundaryTurn(*face, uv, turn));
    std::string why;
    tri_BandPlane plane;
    ASSERT_TRUE(plane.Build(turn, why)) << why;
    // Its chords fall short of the circle by a fraction of a percent.
    EXPECT_NEAR(plane.Turn(), 2 * M_PI * radius, 3e-3 * radius);
    double narrowest = 1e300, widest = 0.0;
    for (int k = 0; k < 97; ++k) {
        const double t = k / 97.0, x = plane.XAt(t);
        const gsl_Point p = turn.At(turn.aRef + turn.period * t, turn.bLow);
        // The distance from the x axis of the section's point there, swept a quarter turn.
        const double along = M_PI / 2 * std::hypot(p.Y(), p.Z());
        // Within the table's step round of the width (sixty-fourth of the turn) at the pinch.
        EXPECT_NEAR(plane.WidthAt(x), along, 0.03 * radius);
        narrowest = std::min(narrowest, plane.WidthAt(x)), widest = std::max(widest, plane.WidthAt(x));
        for (double s : {0.0, 0.3, 0.7, 1.0}) {
            const double b = turn.bLow + s * (turn.bHigh - turn.bLow);
            const gsl_Point back = plane.ToFace(x, plane.YAt(t, b)), there = turn.At(turn.aRef + turn.period * t, b);
            EXPECT_LT(back.GetDistance(there), 1e-3 * radius) << t << " " << s;
        }
    }
    EXPECT_LT(narrowest, 0.03 * radius);
    EXPECT_NEAR(widest, M_PI / 2 * (radius + offset), 0.01);
}

// The turn from the boundary: round the section on the bend (its surface's own range the whole
// of both periods) and on the spline bend; none on a half cylinder.
TEST(TriSeamBandRoad, FindsTheTurnTheBoundaryWindsRound) {
    struct Case {
        const char* name;
        BODY* (*body)();
        bool band;
    };
    const Case cases[] = {
        {"bend", [] { return Bend(0.7, 0.625); }, true},
        {"spline bend", [] { return SplineBend(); }, true},
        {"half cylinder", [] { return mut_test::SurfaceFace(0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = gml_fixtures::PlainModelOf(cax_BODY{c.body()});
        ASSERT_NE(model, nullptr);
        gml_FaceGI* face = TheFace(*model);
        ASSERT_NE(face, nullptr);
        std::vector<gsl_Point> uv;
        tri_FaceTurn turn;
        ASSERT_EQ(BoundaryTurn(*face, uv, turn), c.band);
        ASSERT_FALSE(uv.empty());
        if (c.band) {
            // Less than a whole period across when that is periodic too, every boundary point's
            // parameter across in the range found.
            if (turn.acrossPeriod > 0.0) {
                EXPECT_LT(turn.bHigh - turn.bLow, turn.acrossPeriod);
            }
            for (const gsl_Point& p : uv) {
                const double b = turn.Across(turn.periodic == 0 ? p.Y() : p.X());
                EXPECT_GE(b, turn.bLow - 1e-9);
                EXPECT_LE(b, turn.bHigh + 1e-9);
            }
        }
    }
}

// A bend of a spline section run at uneven speed round it, seeded at equal steps of that
// parameter (dense on one side, sparse on the other), keeps the road's angles in the plane of
// arc lengths round it. At 0.5 its flat triangles, chords across the bend, leave out some 2 % of
// its area, a little more or less as the order of the boundary points lays them.
TEST(TriSeamBandRoad, MeshesABendOfASplineRunAtUnevenSpeed) {
    auto model = gml_fixtures::PlainModelOf(cax_BODY{SplineBend()});
    ASSERT_NE(model, nullptr);
    gml_FaceGI* face = TheFace(*model);
    ASSERT_NE(face, nullptr);
    for (double size : {0.5, 0.2}) {
        SCOPED_TRACE(size);
        const tri_SeedMap seeds = EvenParameterSeeds(*face, size);
        tri_SeamBandRoad road(face, size, 0.0, seeds);
        Mesh m;
        std::string why;
        ASSERT_TRUE(road.Run(m.nodes, m.triangles, m.boundary, why)) << why;
        CheckMesh(*face, m, size, size > 0.3 ? 0.025 : 0.02, [](const gsl_Point&) { return true; });
    }
}

// A bend of a tube far thinner than the size (a pin's round), its circles seeded a quarter turn
// apart as the curvature seeds leave them at the smallest size: the sag limit alone, a share of
// the size, would let sides inside reach across the tube. Every triangle lies on the tube, its
// normal within 60 degrees of the surface's at its middle.
TEST(TriSeamBandRoad, KeepsToATubeFarThinnerThanTheSize) {
    struct Case {
        const char* name;
        double radius, offset, size, sag;
    };
    for (const Case& c : {Case{"radius a seventh of the size", 0.2, 2.0, 1.5, 0.1},
                          Case{"radius a twentieth of the size, no sag limit", 0.1, 1.0, 2.0, 0.0}}) {
        SCOPED_TRACE(c.name);
        auto model = gml_fixtures::PlainModelOf(cax_BODY{Bend(c.radius, c.offset)});
        ASSERT_NE(model, nullptr);
        gml_FaceGI* face = TheFace(*model);
        ASSERT_NE(face, nullptr);
        const tri_SeedMap seeds = EvenParameterSeeds(*face, c.size, 4);
        tri_SeamBandRoad road(face, c.size, c.sag, seeds);
        road.SetSmallestSize(0.1 * c.size);
        Mesh m;
        std::string why;
        ASSERT_TRUE(road.Run(m.nodes, m.triangles, m.boundary, why)) << why;
        // Chords a quarter turn apart cut a little under a tenth off the tube's area.
        CheckMesh(*face, m, c.size, 0.1, [](const gsl_Point&) { return true; });
        int across = 0;
        for (const auto& t : m.triangles) {
            const gsl_Point &a = m.nodes[t[0]], &b = m.nodes[t[1]], &d = m.nodes[t[2]];
            const gsl_Vector n = gsl_Vector(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z())
                                     .Cross(gsl_Vector(d.X() - a.X(), d.Y() - a.Y(), d.Z() - a.Z()));
            const gsl_Point mid((a.X() + b.X() + d.X()) / 3, (a.Y() + b.Y() + d.Y()) / 3, (a.Z() + b.Z() + d.Z()) / 3);
            gsl_Vector f;
            ASSERT_TRUE(face->EvaluateNormal(f, mid));
            if (std::fabs(n.Dot(f)) < 0.5 * std::sqrt(n.SquaredLength() * f.SquaredLength())) ++across;
        }
        EXPECT_EQ(across, 0) << "of " << m.triangles.size() << " triangles cut across the tube";
    }
}

}  // namespace CAE_TEST_FILE
