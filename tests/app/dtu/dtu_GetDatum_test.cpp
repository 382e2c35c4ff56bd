// The datum a datum pick names in the display representation, and a command's datum reference.
#include <gtest/gtest.h>

#include "app/dtf/dtf_DisplayDatum.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtmC/dtmC_DatumRef.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/gru/gru_DirectionArrow.h"
#include "app/dtu/dtu_GetDatum.h"
#include "app/gdy/gdy_DisplayRep.h"

namespace CAE_TEST_FILE {

namespace {

// Both keys have to match: the instance id picks the display data and the datum id picks within
// it.
TEST(DtuGetDatum, ThePickedDatumOfThePickedInstance) {
    gdy_DisplayRep rep;
    auto* shown = new dtf_DisplayDatum();
    shown->AddDatum(new dtu_DatumPoint(4, 12, gsl_Point(1, 2, 3)));
    // Display data is filed under the instance id, here 12, the same id the datum and the pick
    // carry. The test holds on to none of these objects after handing them over and deletes none
    // itself.
    rep.AddDisplayData(12, shown);
    const dtu_Datum* datum = dtu_GetDatum(dtf_HitRecord(dtu_DATUM_POINT, 4, 12), rep);
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(datum->DatumId(), 4u);
    // The downcast holds because the one datum added is a dtu_DatumPoint.
    EXPECT_EQ(static_cast<const dtu_DatumPoint*>(datum)->Point().Z(), 3.0);
    // Another datum id, or an instance that shows no datums: none.
    EXPECT_EQ(dtu_GetDatum(dtf_HitRecord(dtu_DATUM_POINT, 5, 12), rep), nullptr);
    // Nothing was added for instance 1000, so this null comes from the instance lookup, while the
    // one above comes from the datum id.
    EXPECT_EQ(dtu_GetDatum(dtf_HitRecord(dtu_DATUM_POINT, 4, 1000), rep), nullptr);
}

// A datum pick's arrow, as the display shows the datum: an axis along its direction, a plane along
// its normal, a coordinate system's picked axis; a point, a whole system or a datum not shown
// give the default arrow.
TEST(DtfHitRecord, TheArrowOfADatumPickFollowsItsKind) {
    gdy_DisplayRep rep;
    auto* shown = new dtf_DisplayDatum();
    // The direction has length 4 while the table expects {0, 0, 1}, so the row also checks that
    // the arrow's vector comes out at unit length. The plane's normal of length 2 does the same.
    shown->AddDatum(new dtu_DatumAxis(1, 12, gsl_Point(1, 2, 3), gsl_Vector(0, 0, 4)));
    shown->AddDatum(new dtu_DatumPlane(2, 12, gsl_Point(0, 5, 0), gsl_Vector(0, 2, 0)));
    // The origin (7, 0, 0) and three distinct axes let the row for axis 2 tell the picked axis
    // from its neighbours: only the second one gives {0, 1, 0}.
    shown->AddDatum(new dtu_DatumCsys(3, 12, gsl_Point(7, 0, 0), gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0), gsl_Vector(0, 0, 1),
                                      dtu_CSYS_CARTESIAN));
    shown->AddDatum(new dtu_DatumPoint(4, 12, gsl_Point(1, 1, 1)));
    rep.AddDisplayData(12, shown);
    // One row per kind of pick. With null set, the point and vector columns are only placeholders.
    struct Case {
        const char* what;
        dtf_HitRecord hit;
        bool reverse;
        double point[3], vector[3];
        bool null;
    } cases[] = {
        {"axis", dtf_HitRecord(dtu_DATUM_AXIS, 1, 12), false, {1, 2, 3}, {0, 0, 1}, false},
        {"axis turned", dtf_HitRecord(dtu_DATUM_AXIS, 1, 12), true, {1, 2, 3}, {0, 0, -1}, false},
        {"plane", dtf_HitRecord(dtu_DATUM_PLANE, 2, 12), false, {0, 5, 0}, {0, 1, 0}, false},
        {"system's second axis", dtf_HitRecord(dtu_DATUM_CSYS, 3, 12, static_cast<gdy_CsysAxisType>(2)), false, {7, 0, 0}, {0, 1, 0}, false},
        {"whole system", dtf_HitRecord(dtu_DATUM_CSYS, 3, 12), false, {0, 0, 0}, {0, 0, 0}, true},
        {"point", dtf_HitRecord(dtu_DATUM_POINT, 4, 12), false, {0, 0, 0}, {0, 0, 0}, true},
        {"not shown", dtf_HitRecord(dtu_DATUM_AXIS, 1, 13), false, {0, 0, 0}, {0, 0, 0}, true},
    };
    // Each row goes through the same CreateArrow call; only the pick and the reverse flag vary.
    // Reversing flips the vector and leaves the point where it was, as the two axis rows show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const gru_DirectionArrow arrow = c.hit.CreateArrow(nullptr, rep, c.reverse, false);
        EXPECT_EQ(arrow.IsNull(), c.null);
        // A default arrow has no expected geometry, so its zeros are not compared.
        if (c.null) continue;
        EXPECT_NEAR(arrow.GetPoint().X(), c.point[0], 1e-12);
        EXPECT_NEAR(arrow.GetPoint().Y(), c.point[1], 1e-12);
        EXPECT_NEAR(arrow.GetPoint().Z(), c.point[2], 1e-12);
        EXPECT_NEAR(arrow.GetVector().X(), c.vector[0], 1e-12);
        EXPECT_NEAR(arrow.GetVector().Y(), c.vector[1], 1e-12);
        EXPECT_NEAR(arrow.GetVector().Z(), c.vector[2], 1e-12);
    }
}

TEST(DtmCDatumRef, TheDefaultNamesNoDatumAndAnAxisOutsideOneToThreeNone) {
    const dtmC_DatumRef none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.InstanceId(), 0u);
    const dtmC_DatumRef axis(7, 3, "Part-1-1", 2);
    EXPECT_FALSE(axis.IsEmpty());
    EXPECT_EQ(axis.FeatureId(), 7u);
    EXPECT_EQ(axis.InstanceId(), 3u);
    EXPECT_EQ(axis.InstanceName(), "Part-1-1");
    EXPECT_EQ(axis.Axis(), 2);
    // An axis number outside 1 to 3 is stored as 0 instead of being refused. The values sit just
    // below the range, just above it and below zero.
    for (int bad : {0, 4, -1}) EXPECT_EQ(dtmC_DatumRef(7, 1000, "", bad).Axis(), 0) << bad;
    EXPECT_EQ(axis, dtmC_DatumRef(7, 3, "Part-1-1", 2));
    // Only the axis differs here, so equality must take it into account as well as the ids and the
    // name.
    EXPECT_FALSE(axis == dtmC_DatumRef(7, 3, "Part-1-1", 3));
}

}  // namespace

}  // namespace CAE_TEST_FILE
