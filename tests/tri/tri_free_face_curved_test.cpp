// Free meshing of curved faces: a half cylinder and a cone patch, faces meshed round a singular
// point or a pole, walls closed round their surface, and hole walls in their unrolled band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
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
#include "tri/impl/tri_FreeFaceMesher.h"
#include "tri_free_face_facts.h"

namespace CAE_TEST_FILE {

namespace {

using tri_face_facts::Facts;
using tri_face_facts::Measure;
using tri_face_facts::Turn;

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

}  // namespace

}  // namespace CAE_TEST_FILE
