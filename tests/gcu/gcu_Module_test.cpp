// The gcu module's start: its type table and atom once, the caller's counter raised once.
#include <gtest/gtest.h>

#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"

namespace CAE_TEST_FILE {

namespace {

// Starts the module twice with separate counters and checks that the second start leaves its
// counter at 0, then looks up three type rows and an atom by name. It finalizes in reverse order
// and expects the first counter back at 0.
TEST(GcuModule, StartsOnceWithItsTypeTableAndAtom) {
    int counter = 0, again = 0;
    gcu_initialize(counter);
    gcu_initialize(again);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(again, 0);
    EXPECT_TRUE(typ_ArchCompTable::HasComponent(836));
    struct Row {
        int cls;
        const char* name;
        std::uint32_t parent;
    };
    // The first two rows share base id 1; the third expects 830 * 65536 + 3 = 54394883.
    for (const Row& row : {Row{1, "gcu_Transform", 1u}, Row{2, "gcu_TransformArray", 1u},
                           Row{3, "gcu_Scene", 830u * 65536u + 3u}}) {
        const std::uint32_t id = typ_ArchCompTable::MakeTypeId(836, row.cls);
        ASSERT_NE(typ_ArchCompTable::ClassName(id), nullptr) << row.name;
        EXPECT_STREQ(typ_ArchCompTable::ClassName(id), row.name);
        EXPECT_EQ(typ_ArchCompTable::BaseTypeId(id), row.parent) << row.name;
    }
    EXPECT_EQ(typ_ArchCompTable::FindEntry(typ_ArchCompTable::MakeTypeId(836, 3))->kind, 6);
    EXPECT_FALSE(omu_Atom::Find("gcu_ColorEditor").IsNull());
    gcu_finalize(again);
    gcu_finalize(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
