// Kernel save files through the flat interface: header, versions, part names, options, tags and
// bad input.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SaveFile.h"
#include "attrib_test_util.h"
#include "kernel/io/file_info.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

namespace {

// Adds no separator of its own and so relies on the gtest directory ending in one.
std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + name; }

// Gives each test a fresh cuboid with sides of 10 and a fixed product name and version, which end
// up in the header of the files it writes. Bodies that a test restores are separate entities and
// have to be deleted by the test.
class SaveFile : public testing::Test {
protected:
    void SetUp() override {
        attrib_test::Start();
        cax_ZelInfo_SetProductName("Prep");
        cax_ZelInfo_SetVersionNumber("2.1");
        ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
    }
    void TearDown() override { api_del_entity(body); }
    BODY* body = nullptr;
};

// The version numbers are joined without separators, and the last one is left out when it is zero:
// 17, 0, 0 gives 170, while 17, 0, 3 gives 1703.
TEST(SaveFileHeader, ProductIdDigits) {
    cax_ZelInfo_SetProductName("Prep");
    cax_ZelInfo_SetVersionNumber("2.1");
    EXPECT_STREQ(aci_BuildProductId("M - ", 17, 0, 0).ConstGetString(), "M - Prep 2.1 - 170");
    EXPECT_STREQ(aci_BuildProductId("M - ", 17, 0, 3).ConstGetString(), "M - Prep 2.1 - 1703");
}

TEST_F(SaveFile, WriteRestoreVersionsAndPartName) {
    // This list borrows a local array, so it is not passed to cax_ClearEntityList, unlike the list
    // filled by the restore.
    ENTITY* items[1] = {body};
    cax_ENTITY_LIST bodies{items, 1};
    cax_AttachPartName(&bodies, "bracket");
    const std::string path = TempPath("h13_sat_a.sat");
    ASSERT_EQ(cax_WriteEntityList_Sat(&bodies, path.c_str(), 0, 0), 0);
    // Binary mode keeps the line ends as they are in the file, which the check of the last two
    // characters needs.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // Guards the subtraction below, which would wrap around for a shorter text.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    // The option is switched off first, so finding it at 1 afterwards shows that the restore
    // switched it on.
    find_option("ct_validity_check")->set(0);
    FILE* fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    cax_ENTITY_LIST back{nullptr, 0};
    EXPECT_EQ(cax_RestoreEntityList(fp, 1, &back), 0);
    std::fclose(fp);
    EXPECT_EQ(find_option("ct_validity_check")->count(), 1);
    EXPECT_EQ(last_restored_file_info().file_version(), 1700);
    const std::string id = last_restored_file_info().product_id();
    // The expected ending is six characters long, and its digits are those of version 17.0.0.
    EXPECT_EQ(id.substr(id.size() - 6), " - 170");
    ASSERT_EQ(back.count, 1);
    ATTRIB_GEN_NAME* name = find_named_attrib(back.items[0], aci_kPartNameAttrib);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(static_cast<ATTRIB_GEN_STRING*>(name)->value(), "bracket");
    // The body is reached through the list, so it must be deleted before the list is cleared.
    api_del_entity(back.items[0]);
    cax_ClearEntityList(&back);

    // One body written through the simple writer has save version 12.0.
    const std::string path2 = TempPath("h13_sat_b.sat");
    cax_BODY hb = CaxBody(body);
    ASSERT_EQ(cax_SimpleWrite(path2.c_str(), &hb), 0);
    cax_BODY read{nullptr};
    EXPECT_EQ(cax_SimpleRead(path2.c_str(), &read), 0);
    ASSERT_NE(read.body, nullptr);
    EXPECT_EQ(last_restored_file_info().file_version(), 1200);
    api_del_entity(read.body);
    std::remove(path.c_str());
    std::remove(path2.c_str());
}

TEST_F(SaveFile, BadInputGivesStatusOneWithTheError) {
    ENTITY* items[1] = {body};
    cax_ENTITY_LIST bodies{items, 1};
    // Drops any earlier error, so that a nonzero number below must come from the failed write.
    cax_ClearError();
    EXPECT_EQ(cax_WriteEntityList_Sat(&bodies, "/nonexistent-dir/x/y.sat", 0, 0), 1);
    int number = 0;
    cax_GetErrorNumber(&number);
    EXPECT_NE(number, 0);
    // The handle starts with a live body to show that a failed read sets it to null. The body
    // itself stays with the fixture.
    cax_BODY read{body};
    EXPECT_EQ(cax_SimpleRead("/nonexistent-dir/none.sat", &read), 1);
    EXPECT_EQ(read.body, nullptr);
    cax_ENTITY_LIST back{nullptr, 0};
    EXPECT_EQ(cax_RestoreEntityList(nullptr, 1, &back), 1);
    EXPECT_EQ(cax_Find_IntOptions("no_such_option_anywhere", 3), 1);
    // A value of 2 is accepted with status 0, but the option then reads 0, not 1.
    EXPECT_EQ(cax_Find_BoolOptions("binary_format", 2), 0);
    EXPECT_EQ(find_option("binary_format")->count(), 0);
}

TEST_F(SaveFile, EdgeTagsByDistanceAndLongTags) {
    // Cuboid edges lie on x, y, z = +-5; the point (0, -5.004, -5) is 0.004 from the edge y=-5, z=-5.
    double near[3] = {0.0, -5.004, -5.0};
    // This point is 0.006 from the edge y=-5, z=5 and must stay untagged, so the reach of the
    // search lies between 0.004 and 0.006.
    double far[3] = {0.0, -5.006, 5.0};
    const std::string longTag(300, 't');
    const char* t1[1] = {longTag.c_str()};
    void* tags1[1] = {const_cast<char*>(t1[0])};
    cax_VoidArray tags{1, tags1};
    cax_BODY hb = CaxBody(body);
    // The length counts coordinates, not points: three numbers make one point, matched by one tag.
    cax_PointArray p1{3, near};
    EXPECT_EQ(cax_Body_TagEdgesAtPoints(&hb, &p1, &tags, nullptr, nullptr, nullptr), 0);
    cax_PointArray p2{3, far};
    void* tags2[1] = {const_cast<char*>("FAR")};
    cax_VoidArray tagsFar{1, tags2};
    // Finding no edge near the point is not an error; the status is still 0.
    EXPECT_EQ(cax_Body_TagEdgesAtPoints(&hb, &p2, &tagsFar, "TAG", nullptr, nullptr), 0);
    ENTITY_LIST edges = attrib_test::Edges(body);
    int longTagged = 0, farTagged = 0;
    // Without an attribute name the tag becomes part of the name itself, behind a fixed prefix.
    // All 300 characters must survive for the lookup to succeed.
    const std::string expected = std::string("ATTRIB_XACIS_ID:") + longTag;
    for (ENTITY* e : edges) {
        if (find_named_attrib(e, expected.c_str())) ++longTagged;
        if (find_named_attrib(e, "TAG")) ++farTagged;
    }
    EXPECT_EQ(longTagged, 1);
    EXPECT_EQ(farTagged, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
