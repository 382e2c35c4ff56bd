// The point as a stored object of its own (with its persistent id), and batches of points.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_AssertException.h"
#include "app/uti/uti_CoordCont3D.h"
#include "fixtures/scratch_folder.h"

namespace CAE_TEST_FILE {

namespace {

TEST(GslPointStore, PointRoundTripsWithItsIdThroughAModelDatabase) {
    // The point's class description has to be registered before the database stores or loads a
    // point.
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&gsl_Point::BuildClassMetadata, 3);
    InScratchFolder scratch("gsl_point");
    const gsl_Point p(1.5, -2.25, 1e9);
    // A copy keeps the id of its source, while a newly built point gets its own.
    const gsl_Point q(p);
    EXPECT_EQ(q.PersistentId(), p.PersistentId());
    EXPECT_NE(gsl_Point(0, 0, 0).PersistentId(), p.PersistentId());
    // The id packs two numbers, 778 in the upper 16 bits and 1 in the lower: 50987008 + 1 =
    // 50987009.
    EXPECT_EQ(gsl_Point::TypeId(), 778u * 65536u + 1u);
    {
        // The block ends the writer's life before the file is opened again, so the point is read
        // back from storage.
        auto db = bas_Mdb::Create("points.db");
        db->Save("point", p);
    }
    auto db = bas_Mdb::Open("points.db");
    std::unique_ptr<gsl_Point> back(db->LoadRoot<gsl_Point>("point"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->X(), 1.5);
    EXPECT_EQ(back->Y(), -2.25);
    EXPECT_EQ(back->Z(), 1e9);
    EXPECT_EQ(back->PersistentId(), p.PersistentId());
}

TEST(UtiCoordCont3D, AppendsBatchesIncludingItself) {
    uti_CoordCont3D a;
    a.Append(1, 2, 3);
    uti_CoordCont3D b;
    b.Append(4, 5, 6);
    b.Append(7, 8, 9);
    // Append returns the index of the first point added, which is the size before the call.
    EXPECT_EQ(a.Append(b), 1u);
    EXPECT_EQ(a.Size(), 3u);
    EXPECT_EQ(a.GetCoord(2)[2], 9.0f);
    // The source grows while it is being read, so its size must be fixed first. Points 0 to 2 are
    // repeated as 3 to 5, and point 5 repeats (7, 8, 9).
    EXPECT_EQ(a.Append(a), 3u);
    EXPECT_EQ(a.Size(), 6u);
    EXPECT_EQ(a.GetCoord(5)[0], 7.0f);
    const float raw[6] = {10, 11, 12, 13, 14, 15};
    // The count is in points, not floats: six floats make two points.
    EXPECT_EQ(a.Append(raw, 2), 6u);
    EXPECT_EQ(a.GetCoord(7)[1], 14.0f);
    // An empty batch adds nothing and still returns the index where it would have begun.
    EXPECT_EQ(a.Append(raw, 0), 8u);
    EXPECT_EQ(a.Size(), 8u);
    EXPECT_THROW(a.GetCoord(8), nex_AssertException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
