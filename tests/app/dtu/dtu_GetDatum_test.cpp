// The datum a datum pick names in the display representation, and a command's datum reference.
#include <gtest/gtest.h>

#include "app/dtf/dtf_DisplayDatum.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtmC/dtmC_DatumRef.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/dtu/dtu_GetDatum.h"
#include "app/gdy/gdy_DisplayRep.h"

namespace CAE_TEST_FILE {

namespace {

TEST(DtuGetDatum, ThePickedDatumOfThePickedInstance) {
    gdy_DisplayRep rep;
    auto* shown = new dtf_DisplayDatum();
    shown->AddDatum(new dtu_DatumPoint(4, 12, gsl_Point(1, 2, 3)));
    rep.AddDisplayData(12, shown);
    const dtu_Datum* datum = dtu_GetDatum(dtf_HitRecord(dtu_DATUM_POINT, 4, 12), rep);
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(datum->DatumId(), 4u);
    EXPECT_EQ(static_cast<const dtu_DatumPoint*>(datum)->Point().Z(), 3.0);
    // Another datum id, or an instance that shows no datums: none.
    EXPECT_EQ(dtu_GetDatum(dtf_HitRecord(dtu_DATUM_POINT, 5, 12), rep), nullptr);
    EXPECT_EQ(dtu_GetDatum(dtf_HitRecord(dtu_DATUM_POINT, 4, 1000), rep), nullptr);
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
    for (int bad : {0, 4, -1}) EXPECT_EQ(dtmC_DatumRef(7, 1000, "", bad).Axis(), 0) << bad;
    EXPECT_EQ(axis, dtmC_DatumRef(7, 3, "Part-1-1", 2));
    EXPECT_FALSE(axis == dtmC_DatumRef(7, 3, "Part-1-1", 3));
}

}  // namespace

}  // namespace CAE_TEST_FILE
