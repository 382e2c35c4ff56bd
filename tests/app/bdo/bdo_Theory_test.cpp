// bdo_Theory: the part geometry's default and the stored record.
#include <gtest/gtest.h>

#include <memory>

#include "app/bdo/bdo_Theory.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cls/cls_WriteVisitor.h"

namespace CAE_TEST_FILE {

namespace {

// Writes the theory as a root record and reads it back from the stored bytes.
bdo_Theory RoundTrip(const bdo_Theory& theory) {
    cls_WriteSession session;
    {
        // The visitor is destroyed at the end of this block, before the session's records are
        // walked.
        cls_WriteVisitor v = session.RootVisitor("theory");
        theory.DBWrite(v);
    }
    auto source = std::make_shared<cls_MemoryRecordSource>();
    for (const cls_Record* r : session.Records()) {
        // Passing through Encode and Decode means a value left out of the bytes is lost and shows
        // in the comparisons. The uid, type id and version travel beside the bytes.
        const std::string bytes = r->Encode();
        source->Put(std::make_shared<const cls_Record>(
            cls_Record::Decode(r->uid, r->typeId, r->version, bytes.data(), bytes.size())));
    }
    auto reader = std::make_shared<cls_ReadSession>(source);
    // The lookup relies on the root record being stored under the theory's own uid.
    return bdo_Theory(cls_ReadVisitor(reader, reader->Stored(theory.Uid().Value())));
}

TEST(BdoTheory, GeometryDefaultAndStoredRecordKeepEveryValue) {
    const bdo_Theory d = bdo_Theory::GeometryDefault();
    EXPECT_EQ(d.GetSpace(), 2003);
    EXPECT_EQ(d.GetAnalysis(), 4000);
    EXPECT_EQ(d.GetType(), 133);
    EXPECT_FALSE(d.GetFlag());

    // The uid is compared along with the values, so the read theory keeps its identity.
    const bdo_Theory read = RoundTrip(d);
    EXPECT_EQ(read.GetSpace(), 2003);
    EXPECT_EQ(read.GetAnalysis(), 4000);
    EXPECT_EQ(read.GetType(), 133);
    EXPECT_FALSE(read.GetFlag());
    EXPECT_EQ(read.Uid(), d.Uid());

    // The flag is true here and false in the default, so a reader that returned a fixed flag would
    // fail one of the two round trips.
    bdo_Theory axi(bdo_SPACE_AXISYMMETRIC, bdo_ANALYSIS_DISCRETE_RIGID, bdo_TYPE_PART, true);
    const bdo_Theory back = RoundTrip(axi);
    EXPECT_EQ(back.GetSpace(), bdo_SPACE_AXISYMMETRIC);
    EXPECT_EQ(back.GetAnalysis(), bdo_ANALYSIS_DISCRETE_RIGID);
    EXPECT_TRUE(back.GetFlag());
}

}  // namespace

}  // namespace CAE_TEST_FILE
