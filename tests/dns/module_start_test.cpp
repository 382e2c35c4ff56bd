// Start and stop of the seeding module and of the integer-programming module: the counting and
// the seeding module's component table.
#include <gtest/gtest.h>

#include <cstring>

#include "app/typ/typ_ArchCompTable.h"
#include "att/impl/att_Attrib.h"
#include "cae/impl/CAE_Module.h"
#include "dns/impl/dns_EdgeDensity.h"

namespace CAE_TEST_FILE {

namespace {

using Init = void (*)(int&);

struct ModuleCase {
    const char* name;
    Init initialize;
    Init finalize;
};

void ExpectDnsTable() {
    ASSERT_TRUE(typ_ArchCompTable::HasComponent(803));
    EXPECT_EQ(typ_ArchCompTable::FindEntry(typ_ArchCompTable::MakeTypeId(803, 0)), nullptr) << "row 0 is no class";
    const typ_Entry* ed = typ_ArchCompTable::FindEntry(dns_EdgeDensity::TypeId());
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->kind, 7);
    EXPECT_EQ(ed->baseTypeId, 823u * 65536u + 1u);
    EXPECT_EQ(ed->baseTypeId, att_Attrib::TypeId());
    ASSERT_NE(ed->className, nullptr);
    EXPECT_STREQ(ed->className, "dns_EdgeDensity");
    EXPECT_EQ(typ_ArchCompTable::FindEntry(typ_ArchCompTable::MakeTypeId(803, 2)), nullptr) << "two rows only";
    EXPECT_EQ(typ_ArchCompTable::TypeIdOfName("dns_EdgeDensity"), dns_EdgeDensity::TypeId());
}

// One test for both modules, in one process: the table is checked before, between and after.
TEST(SeedingModules, CountStartsAndRegisterTheSeedingComponentOnce) {
    ASSERT_FALSE(typ_ArchCompTable::HasComponent(803)) << "nothing registers it before the start";
    for (ModuleCase m : {ModuleCase{"dns", &dns_initialize, &dns_finalize},
                         ModuleCase{"ips", &ips_initialize, &ips_finalize}}) {
        SCOPED_TRACE(m.name);
        const bool dns = std::strcmp(m.name, "dns") == 0;
        int counter = 5;
        m.initialize(counter);
        EXPECT_EQ(counter, 6);
        if (dns) ExpectDnsTable();
        m.initialize(counter);
        EXPECT_EQ(counter, 6) << "a second start leaves the caller's counter";
        if (dns) ExpectDnsTable();
        m.finalize(counter);
        EXPECT_EQ(counter, 6) << "one stop of two starts";
        m.finalize(counter);
        EXPECT_EQ(counter, 5);
        // The entry stays after the stop; the integer-programming module registers nothing.
        EXPECT_TRUE(typ_ArchCompTable::HasComponent(803));
        if (dns) ExpectDnsTable();
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
