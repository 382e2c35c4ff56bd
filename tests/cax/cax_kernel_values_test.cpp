/*
 * Checks the conversions between the plain cax values and the ACIS kernel types. Points and
 * vectors are converted and compared by component, with UnitAcis also normalising. For transforms,
 * sample points are moved once by cax and once by the kernel, and both results must agree.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "aci/impl/aci_BodyKinds.h"
#include "cax/impl/cax_GeomValues.h"
#include "cax/impl/cax_KernelValues.h"

namespace CAE_TEST_FILE {

namespace {

TEST(CaxKernelValues, PointsVectorsAndUnits) {
    const SPAposition p = Acis(CaxPoint(1, 2, 3));
    EXPECT_EQ(p.x(), 1.0);
    EXPECT_EQ(p.z(), 3.0);
    const cax_Point back = Cax(SPAposition(4, 5, 6));
    EXPECT_EQ(back.y, 5.0);
    const SPAvector v = Acis(CaxVector(0, 3, 4));
    EXPECT_EQ(v.y(), 3.0);
    const SPAunit_vector u = UnitAcis(CaxVector(0, 3, 4));
    EXPECT_NEAR(u.y(), 0.6, 1e-15);
    EXPECT_NEAR(u.z(), 0.8, 1e-15);
    cax_Point q{};
    cax_point_init(&q, SPAposition(7, 8, 9));
    EXPECT_EQ(q.z, 9.0);
    cax_point_init2(&q, SPAvector(-1, -2, -3));
    EXPECT_EQ(q.x, -1.0);
}

TEST(CaxKernelValues, TransformMapsPointsAlike) {
    cax_Transform t;
    ASSERT_TRUE(cax_Transform_AxisRotation(&t, CaxPoint(1, 2, 0), CaxVector(1, 1, 1), 0.7));
    t.m[3][0] = 42.0;  // row 3 is not used
    SPAtransf k;
    aci_MakeAcisTransf(t, k);
    const cax_Point samples[] = {{0, 0, 0}, {1, -2, 3}, {5, 5, -1}};
    for (const auto& s : samples) {
        cax_Point mine = s;
        cax_Point_Transform(&mine, t);
        const SPAposition theirs = Acis(s) * k;
        EXPECT_NEAR(theirs.x(), mine.x, 1e-12);
        EXPECT_NEAR(theirs.y(), mine.y, 1e-12);
        EXPECT_NEAR(theirs.z(), mine.z, 1e-12);
    }
    // A pure rotation must arrive without scale or reflection. The 42.0 placed in row 3 would show
    // up here or in the mapped points if it were read.
    EXPECT_EQ(k.scaling(), 1.0);
    EXPECT_FALSE(k.reflect());
}

}  // namespace

}  // namespace CAE_TEST_FILE
