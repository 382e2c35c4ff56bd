// The tool geometry: ownership of its body and writing it as a kernel save file.
#include <gtest/gtest.h>

#include <string>

#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_caxModeling.h"
#include "face_cell_bodies.h"
#include "fixtures/scratch_folder.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "tool_bodies.h"

namespace CAE_TEST_FILE {

namespace {

TEST(ToolGeometry, OwnsItsBodyAndDeletesItOnce) {
    face_cell::Start();
    gml_ToolGeometry empty(cax_BODY{nullptr});
    EXPECT_FALSE(empty.OK());
    EXPECT_FALSE(empty.WriteAcis("never_written.sat"));

    const std::size_t before = tool_bodies::LiveEntities();
    {
        gml_ToolGeometry tool(face_cell::PlainBlockBody());
        EXPECT_TRUE(tool.OK());
        EXPECT_GT(tool_bodies::LiveEntities(), before);
    }
    // Destroying the tool deleted the body (a second deletion would trip the sanitizer).
    EXPECT_EQ(tool_bodies::LiveEntities(), before);

    // Deleted through a base pointer: the destructor is virtual.
    gml_ToolGeometry* owned = new gml_ToolGeometry(face_cell::PlainBlockBody());
    delete owned;
    EXPECT_EQ(tool_bodies::LiveEntities(), before);
}

TEST(ToolGeometry, SetCaxBodyHandsTheBodyOverWithoutDeletingIt) {
    face_cell::Start();
    const std::size_t before = tool_bodies::LiveEntities();
    const cax_BODY body = face_cell::PlainBlockBody();
    const std::size_t withBody = tool_bodies::LiveEntities();
    {
        gml_ToolGeometry tool(body);
        tool.SetCaxBody(cax_BODY{nullptr});
        EXPECT_FALSE(tool.OK());
    }
    EXPECT_EQ(tool_bodies::LiveEntities(), withBody);
    EXPECT_NEAR(tool_bodies::Volume(body), 1000.0, 1e-6);

    // Replacing one body by another keeps the first alive; the tool deletes the second.
    const cax_BODY second = face_cell::PlainBlockBody();
    EXPECT_GT(tool_bodies::LiveEntities(), withBody);
    {
        gml_ToolGeometry tool(body);
        tool.SetCaxBody(second);
        EXPECT_EQ(tool.GetCaxBody().body, second.body);
    }
    EXPECT_EQ(tool_bodies::LiveEntities(), withBody);
    EXPECT_NEAR(tool_bodies::Volume(body), 1000.0, 1e-6);
    cax_BODY first = body;
    EXPECT_EQ(cax_Modeling_Delete(&first), 0);
    EXPECT_EQ(tool_bodies::LiveEntities(), before);
}

TEST(ToolGeometry, WriteAcisWritesAFileThatReadsBackToAnEqualBody) {
    face_cell::Start();
    InScratchFolder scratch("gml_tool_write");
    gml_ToolGeometry tool(face_cell::PlainBlockBody());
    const std::string path = (scratch.path() / "tool.sat").string();
    ASSERT_TRUE(tool.WriteAcis(path.c_str()));

    cax_BODY back{nullptr};
    ASSERT_EQ(cax_SimpleRead(path.c_str(), &back), 0);
    ASSERT_NE(back.body, nullptr);
    EXPECT_NE(back.body, tool.GetCaxBody().body);
    EXPECT_EQ(tool_bodies::FaceCount(back), tool_bodies::FaceCount(tool.GetCaxBody()));
    EXPECT_NEAR(tool_bodies::Volume(back), tool_bodies::Volume(tool.GetCaxBody()), 1e-6);
    gml_ToolGeometry readBack(back);

    // A folder that does not exist cannot take the file.
    const std::string bad = (scratch.path() / "no_such_folder" / "tool.sat").string();
    EXPECT_FALSE(tool.WriteAcis(bad.c_str()));
    EXPECT_FALSE(tool.WriteAcis(""));
}

}  // namespace

}  // namespace CAE_TEST_FILE
