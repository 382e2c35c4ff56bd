// The hit code of a pick: the side and the exclusion of lower-dimension entities it carries.
#include <gtest/gtest.h>

#include "app/gdy/gdy_HitRecord.h"

namespace CAE_TEST_FILE {

namespace {

TEST(GdyHitRecord, AHitCodeCarriesItsSideAndTheExclusion) {
    struct Case {
        int code;
        int side;
        bool excluded;
    };
    for (const Case& c : {Case{106, 106, false}, Case{116, 116, false}, Case{0, 116, false},
                          Case{gdy_HitRecord::MakeHitCode(107, true), 107, true},
                          Case{gdy_HitRecord::MakeHitCode(116, true), 116, true},
                          Case{gdy_HitRecord::MakeHitCode(0, true), 116, true},
                          Case{gdy_HitRecord::MakeHitCode(100, false), 100, false}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(gdy_HitRecord::GetSurfType(c.code), c.side);
        EXPECT_EQ(gdy_HitRecord::IsExcludedLowerDimEntity(c.code), c.excluded);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
