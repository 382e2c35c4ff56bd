// A face's surface as the roads see it: the normal at a foot it gave is the normal the kernel
// finds there by searching the surface afresh, on a spline, across a cylinder's seam, beside a
// cone's apex and a sphere's pole (where both say there is none), and a point never projected
// is still searched for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_FaceSurface.h"

namespace CAE_TEST_FILE {

namespace {

struct Case {
    const char* name;
    std::function<BODY*()> body;
    int type;  // the face's surface type (the first such face)
};

// The kernel's own unit normal at a point on the face, searched for afresh; false where none.
bool SearchedNormal(const gml_FaceGI& face, const tri_Vec3& at, tri_Vec3& n) {
    gsl_Vector v;
    if (face.EvaluateNormal(v, tri_At(at)) == 0) return false;
    const double l = v.Length();
    n = {v.StoredX() / l, v.StoredY() / l, v.StoredZ() / l};
    return true;
}

}  // namespace

TEST(TriFaceSurface, NormalAtAFootItGaveIsTheSearchedOne) {
    const std::vector<Case> cases = {
        {"spline surface", [] { return mut_test::SurfaceFace(9); }, 5},
        {"seam face of a cylinder", [] { return mut_test::Frustum(1.0); }, 2},
        {"cone through its apex", [] { return mut_test::Frustum(0.0); }, 2},
        {"sphere through its pole", [] { return mut_test::SpherePatch(-M_PI / 2, 0.6, M_PI); }, 3},
        {"torus patch", [] { return mut_test::SurfaceFace(4); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gml_fixtures::PlainFace plain = gml_fixtures::FirstFaceOf(cax_BODY{c.body()}, c.type);
        ASSERT_NE(plain.face, nullptr);
        const gml_FaceGI* face = plain.face;
        const tri_FaceSurface surface(*face);
        // Points off the surface along its normal over a grid of its parameters, the range's
        // ends included: the seam, the apex and the pole among them.
        double u0, u1, v0, v1;
        face->SurfParamRange(u0, u1, v0, v1);
        const int n = 8;
        int compared = 0;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
                gsl_Point on;
                face->EvaluatePositionAtUV(on, u, v);
                gsl_Vector normal;
                tri_Vec3 off = tri_Of(on);
                if (face->EvaluateNormalChkAtUV(normal, u, v)) {
                    const gsl_Vector d = normal.NormalizedCopy() * 0.01;
                    off = {off[0] + d.StoredX(), off[1] + d.StoredY(), off[2] + d.StoredZ()};
                }
                tri_Vec3 foot;
                ASSERT_TRUE(surface.Project(off, foot));
                tri_Vec3 remembered, searched;
                const bool has = surface.Normal(foot, remembered);
                ASSERT_EQ(has, SearchedNormal(*face, foot, searched)) << "at (" << u << ", " << v << ")";
                if (!has) continue;
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(remembered[k], searched[k], 1e-9) << "at (" << u << ", " << v << ")";
                ++compared;
            }
        EXPECT_GT(compared, 0);
    }
    // A point the surface never gave as a foot: its normal is searched for as before.
    const gml_fixtures::PlainFace plain = gml_fixtures::FirstFaceOf(cax_BODY{mut_test::SurfaceFace(9)}, 5);
    ASSERT_NE(plain.face, nullptr);
    const gml_FaceGI* face = plain.face;
    const tri_FaceSurface surface(*face);
    double u0, u1, v0, v1;
    face->SurfParamRange(u0, u1, v0, v1);
    gsl_Point mid;
    face->EvaluatePositionAtUV(mid, 0.5 * (u0 + u1), 0.5 * (v0 + v1));
    tri_Vec3 got, want;
    ASSERT_TRUE(surface.Normal(tri_Of(mid), got));
    ASSERT_TRUE(SearchedNormal(*face, tri_Of(mid), want));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-12);
}

}  // namespace CAE_TEST_FILE
