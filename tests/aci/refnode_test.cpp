// Reference nodes: the holder's flat interface, records of every version, copies.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_RefNode.h"
#include "aci/impl/aci_RefNodeHolder.h"
#include "aci/impl/aci_caxRefNode.h"
#include "app/mem/mem_Alloc.h"
#include "datum_test_start.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/text_match.h"

namespace CAE_TEST_FILE {

namespace {

// Exercises numbered reference points kept on a body: creating, reading, listing and deleting them
// through the flat calls, then saving, copying and rolling them back through the classes
// underneath. Each test starts with a fresh cuboid and fills it through Add. The nodes hang on a
// holder attribute, which hangs on the body, so a lookup goes from body to holder to id. The flat
// calls report 0 for success and 1 for failure.
class RefNodes : public ::testing::Test {
protected:
    void SetUp() override {
        datum_test::Start();
        BODY* b = kernel_fixtures::make_cuboid();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a null
        // body.
        ASSERT_NE(b, nullptr);
        body_ = CaxBody(b);
    }
    // The point is (x, 2x, 3x), so a check on any one coordinate shows which call made the node: x
    // = 2 gives (2, 4, 6).
    int Add(int id, double x, const char* name, int node = -1, const char* instance = "") {
        const cax_Point p{x, 2 * x, 3 * x};
        return cax_RefNodeHolder_Create(&body_, id, &p, name, node, instance);
    }
    cax_BODY body_{};
};

TEST_F(RefNodes, CreateReplaceAndRead) {
    ASSERT_EQ(Add(4, 1.0, "first", 17, "inst-a"), 0);
    ASSERT_EQ(Add(4, 2.0, "second", 18, "inst-b"), 0);
    int count = 0;
    cax_RefNodeHolder_RefNodeCount(&body_, &count);
    // The second call used the same id, so it replaced the node instead of adding one.
    EXPECT_EQ(count, 1);

    cax_Point p{};
    int id = 0, node = 0;
    char* name = nullptr;
    char* instance = nullptr;
    ASSERT_EQ(cax_RefNode_GetProperties(&body_, 4, &p, &id, &node, &name, &instance), 0);
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(p.z, 6.0);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(node, 18);
    EXPECT_STREQ(name, "second");
    EXPECT_STREQ(instance, "inst-b");
    // The returned strings belong to the caller and are released with mem_Free.
    mem_Free(name);
    mem_Free(instance);

    // The first node's properties report its instance name, not its name.
    ASSERT_EQ(Add(6, 3.0, "plain"), 0);
    instance = nullptr;
    ASSERT_EQ(cax_RefNode_GetFirstNode_Properties(&body_, &p, &id, &node, &instance), 0);
    EXPECT_EQ(id, 4);
    EXPECT_STREQ(instance, "inst-b");
    mem_Free(instance);
    ASSERT_EQ(cax_RefNode_GetProperties(&body_, 6, &p, &id, &node, &name, &instance), 0);
    // A node without an instance name still returns a string, an empty one, and it is freed like
    // the others.
    EXPECT_STREQ(instance, "");
    EXPECT_EQ(node, -1);
    mem_Free(name);
    mem_Free(instance);

    ASSERT_EQ(cax_RefNodeHolder_GetRefNode(&body_, &p, 6), 0);
    EXPECT_EQ(p.y, 6.0);
    cax_ENTITY owner = CaxEntity(body_.body);
    ASSERT_EQ(cax_RefNode_GetPoint(&owner, 4, &p), 0);
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(owner.entity, body_.body);
    ASSERT_EQ(cax_RefNodeHolder_GetFirst(&body_, &p, &id), 0);
    EXPECT_EQ(id, 4);

    // Missing ids: status 1, outputs untouched.
    p = cax_Point{9, 9, 9};
    id = 77;
    EXPECT_EQ(cax_RefNodeHolder_GetRefNode(&body_, &p, 5), 1);
    EXPECT_EQ(cax_RefNode_GetProperties(&body_, 5, &p, &id, &node, &name, &instance), 1);
    EXPECT_EQ(cax_RefNode_GetPoint(&owner, 5, &p), 1);
    EXPECT_EQ(p.x, 9.0);
    EXPECT_EQ(id, 77);
}

TEST_F(RefNodes, ListsDeletionAndMissingHolder) {
    // Starting at -1 shows that the calls really write 0 when the body has no holder yet.
    int count = -1, exists = -1;
    // The false count of 5 must be overwritten with 0, so that a caller never walks a null array.
    cax_IntArray ids{5, nullptr};
    cax_PointArray points{5, nullptr};
    cax_Point p{};
    int id = 0;
    cax_RefNodeHolder_RefNodeCount(&body_, &count);
    cax_RefNodeHolder_RefNodeExists(&body_, &exists);
    cax_RefNodeHolder_GetIds(&body_, &ids);
    cax_RefNodeHolder_GetPoints(&body_, &points, &ids);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(ids.count, 0);
    EXPECT_EQ(points.count, 0);
    cax_ClearPointArray(&points);
    cax_ClearIntArray(&ids);
    EXPECT_EQ(cax_RefNodeHolder_GetFirst(&body_, &p, &id), 1);
    EXPECT_EQ(cax_RefNodeHolder_Delete(&body_, 1), 1);

    ASSERT_EQ(Add(1, 1.0, "a"), 0);
    ASSERT_EQ(Add(2, 2.0, "b"), 0);
    ASSERT_EQ(Add(3, 3.0, "c"), 0);
    ASSERT_EQ(cax_RefNodeHolder_GetPoints(&body_, &points, &ids), 0);
    // The count is in numbers, not points: three nodes of three coordinates make 9.
    ASSERT_EQ(points.count, 9);
    ASSERT_EQ(ids.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ids.items[i], i + 1);
        // Index 3 * i + 1 is the y of point i. For i = 2 that is values[7], which holds 2 * 3 = 6.
        EXPECT_EQ(points.values[3 * i + 1], 2.0 * (i + 1));
    }
    cax_ClearPointArray(&points);
    cax_ClearIntArray(&ids);

    EXPECT_EQ(cax_RefNodeHolder_Delete(&body_, 7), 1);
    EXPECT_EQ(cax_RefNodeHolder_Delete(&body_, 1), 0);
    EXPECT_EQ(cax_RefNodeHolder_Delete(&body_, 2), 0);
    EXPECT_EQ(cax_RefNodeHolder_Delete(&body_, 3), 0);
    cax_RefNodeHolder_RefNodeExists(&body_, &exists);
    // This call tells whether there are nodes, not whether there is a holder: it gives 0 here
    // although the empty holder is still on the body.
    EXPECT_EQ(exists, 0);
    EXPECT_NE(aci_RefNodeHolder::Find(body_.body), nullptr);   // the holder stays

    cax_BODY none{nullptr};
    EXPECT_EQ(cax_RefNodeHolder_Create(&none, 1, &p, "x", -1, ""), 1);
}

TEST_F(RefNodes, RoundTripAndOlderRecordVersions) {
    ASSERT_EQ(Add(4, 1.5, "named", 0, "inst"), 0);   // node number 0 reads back as -1
    ASSERT_EQ(Add(8, 2.0, "two words", 12, "part 1"), 0);
    // Runs the same checks on the text and the binary form of the save file.
    for (bool text : {true, false}) {
        BODY* back = datum_test::RestoreBody(datum_test::SaveBody(body_.body, text), text);
        ASSERT_NE(back, nullptr);
        aci_RefNode* n4 = aci_RefNodeHolder::GetRefNode(back, 4);
        aci_RefNode* n8 = aci_RefNodeHolder::GetRefNode(back, 8);
        ASSERT_NE(n4, nullptr);
        ASSERT_NE(n8, nullptr);
        EXPECT_EQ(n4->NodeNumber(), -1);
        EXPECT_EQ(n4->X(), 1.5);
        EXPECT_STREQ(n8->Name().ConstGetString(), "two words");
        EXPECT_STREQ(n8->InstanceName().ConstGetString(), "part 1");
        EXPECT_EQ(n8->NodeNumber(), 12);
        EXPECT_EQ(n8->RecordVersion(), 2);
        // A node's owner is the holder, not the body.
        EXPECT_EQ(n8->entity(), aci_RefNodeHolder::Find(back));
    }

    // Versions 0 and 1 of the record: fewer strings.
    const std::string data = datum_test::SaveBody(body_.body, true);
    // Group 1 takes the start of the record of node 8, up to its version number. The rest of the
    // pattern covers the version, the point 2 4 6, the node number 12 and the strings up to the
    // closing #.
    const std::optional<text_match::Match> m =
        text_match::FindFirst(data, R"((aci_RefNode-aci_Feature-wpj-attrib \$\d+ 1 1 0 1 8 1 )2 (2 4 6) 12 [^#]*#)");
    ASSERT_TRUE(m) << data;
    // Version 0 has no strings, so the name falls back to "Ref Pt". Version 1 has the name only,
    // written with its length: @6 for the six characters of only-1. A node number of 0 becomes -1
    // here too.
    const struct {
        std::string fields;
        const char* name;
        int node;
    } cases[] = {
        {"0 2 4 6 12 #", "Ref Pt", 12},
        {"0 2 4 6 0 #", "Ref Pt", -1},
        {"1 2 4 6 5 @6 only-1 #", "only-1", 5},
    };
    for (const auto& c : cases) {
        std::string edited = data;
        // Keeps group 1 and replaces the rest of the match with the older fields. Each case edits
        // a fresh copy, because the offsets fit only the unedited text.
        edited.replace(m->position[0] + m->length[1], m->length[0] - m->length[1], c.fields);
        BODY* back = datum_test::RestoreBody(edited, true);
        ASSERT_NE(back, nullptr) << c.fields;
        aci_RefNode* n = aci_RefNodeHolder::GetRefNode(back, 8);
        ASSERT_NE(n, nullptr);
        EXPECT_STREQ(n->Name().ConstGetString(), c.name);
        EXPECT_STREQ(n->InstanceName().ConstGetString(), "");
        EXPECT_EQ(n->NodeNumber(), c.node);
        // Whatever version was read, the restored node reports the current one, 2.
        EXPECT_EQ(n->RecordVersion(), 2);
        EXPECT_EQ(n->Y(), 4.0);
    }
}

TEST_F(RefNodes, CopiesOfTheHolderAndOfNodes) {
    ASSERT_EQ(Add(1, 1.0, "a", 3, "i"), 0);
    aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(body_.body);
    ASSERT_NE(holder, nullptr);
    BODY* other = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_NE(other, nullptr);
    AttribWPJ* made = holder->CopyOnto(other);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, aci_RefNodeHolder::Find(other));
    // Copying the holder makes an empty one; its nodes are copied one by one, as below.
    EXPECT_EQ(aci_RefNodeHolder::Find(other)->RefNodeCount(), 0);

    // A node's own copy carries every field.
    AttribWPJ* nodeCopy = aci_RefNodeHolder::GetRefNode(body_.body, 1)->CopyOnto(made);
    ASSERT_NE(nodeCopy, nullptr);
    aci_RefNode* n = aci_RefNodeHolder::GetRefNode(other, 1);
    // The copy is found under id 1 on the other body, so the id is carried over as well.
    ASSERT_EQ(n, nodeCopy);
    EXPECT_EQ(n->NodeNumber(), 3);
    EXPECT_STREQ(n->Name().ConstGetString(), "a");
    EXPECT_STREQ(n->InstanceName().ConstGetString(), "i");
    // The original's strings are its own.
    EXPECT_NE(n->Name().ConstGetString(), aci_RefNodeHolder::GetRefNode(body_.body, 1)->Name().ConstGetString());
}

TEST_F(RefNodes, SettersAreRolledBackWithTheirBracket) {
    ASSERT_EQ(Add(1, 1.0, "a", 3, "i"), 0);
    aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(body_.body);
    // The bracket fails on purpose, so the three changes made inside it must all be undone.
    attrib_test::InFailingBracket([&] {
        aci_RefNode* n = holder->FindRefNode(1);
        n->SetName("changed");
        n->SetInstanceName("other");
        EXPECT_TRUE(holder->SetFirstNodeNumber(1, 44));
    });
    const aci_RefNode* n = holder->FindRefNode(1);
    EXPECT_STREQ(n->Name().ConstGetString(), "a");
    EXPECT_STREQ(n->InstanceName().ConstGetString(), "i");
    EXPECT_EQ(holder->GetFirstNodeNumber(), 3);
    // Number 2 is refused while the holder has only node 1.
    EXPECT_FALSE(holder->SetFirstNodeNumber(2, 44));
    ASSERT_TRUE(aci_RefNodeHolder::CreateNumbered(body_.body, 2, cax_Point{0, 0, 0}, 25));
    // A node made this way gets its number, written as text, for a name.
    EXPECT_STREQ(holder->FindRefNode(2)->Name().ConstGetString(), "25");
}

}  // namespace

}  // namespace CAE_TEST_FILE
