// The parameters of a face's nodes: those the free face mesher hands out with them, and the face's
// feet, which keep, carry and search them.
#include <gtest/gtest.h>

#include <string>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FaceFeet.h"
#include "tri/impl/tri_FreeFaceMesher.h"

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
