/*
 * Saves containers of shared nodes to a database file and checks what comes back, prints an object
 * from its registered attributes, and fetches roots through shortcuts. The fixture registers the
 * metadata of the local table class before each test. That class uses the same field numbers and
 * names when it writes, when it reads and in its metadata, so the three places have to change
 * together.
 */
#include <sstream>

#include "app/bas/bas_Basis.h"
#include "app/bas/bas_Shortcut.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_PrettyPrintObject.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_xc1DArrayList.h"
#include "app/cls/cls_xcUintTable.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

using NodeHld = cow_CountedHld<tst_Node>;

// Holds a table and a list of shared nodes, as a sketch holds its curves and parameters.
class tst_Tables {
public:
    tst_Tables() = default;
    explicit tst_Tables(const cls_ReadVisitor& v)
        : table(cls_ReadVisitor(v, cls_FieldHandle(0, "table"))),
          list(cls_ReadVisitor(v, cls_FieldHandle(1, "list"))),
          uid(v.GetUid()) {}
    // When StartWrite returns false neither field is written. The inner block ends the table's
    // visitor before the list's visitor is made.
    void DBWrite(const cls_WriteVisitor& v) const {
        if (!v.StartWrite(TypeId(), uid)) return;
        {
            cls_WriteVisitor sub(v, cls_FieldHandle(0, "table"));
            table.DBWrite(sub);
        }
        cls_WriteVisitor sub(v, cls_FieldHandle(1, "list"));
        list.DBWrite(sub);
    }
    static constexpr std::uint32_t TypeId() { return 0x7F000010u; }

    cls_xcUintTable<NodeHld, tst_Node> table;
    cls_xc1DArrayList<NodeHld, tst_Node> list;
    cls_Uid uid;
};

void BuildTablesMetadata(cls_ClassRegistrar& r) {
    r.AddClassMD(new cls_TypeAdapter<tst_Tables>("tst_Tables", 800, 1))
        .AddAttribute(cls_FieldHandle(0, "table"), 15, 0x230002, 3)
        .AddAttribute(cls_FieldHandle(1, "list"), 15, 0x230001, 1);
}

class CollectionsTest : public PersistTest {
protected:
    // The base set-up runs first, then the description of tst_Tables is added to the registrar
    // singleton.
    void SetUp() override {
        PersistTest::SetUp();
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&BuildTablesMetadata, 3);
    }
};

TEST_F(CollectionsTest, TablesAndListsOfSharedObjectsKeepKeysClassesNullsAndSharing) {
    tst_Tables t;
    NodeHld plain(new tst_Node(1, "line"));
    NodeHld derived(new tst_Derived(2, "arc"));
    t.table[10] = plain;
    t.table[20] = NodeHld();  // an empty holder
    t.table[30] = derived;
    // The list holds the table's two nodes in the opposite order with an empty holder between
    // them, so sharing is tested across two containers and not just within one.
    t.list.Items() = {derived, NodeHld(), plain};

    const std::string path = tst_TempPath("tables");
    bas_Mdb::Create(path)->Save("tables", t);
    std::unique_ptr<tst_Tables> read(bas_Mdb::Open(path)->LoadRoot<tst_Tables>("tables"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->table.Size(), 3u);
    EXPECT_EQ(read->table[10]->name, "line");
    EXPECT_FALSE(read->table[20]);
    // The holder is declared for tst_Node, so this fails if loading builds the declared class
    // instead of the stored one.
    EXPECT_EQ(read->table[30]->DynTypeId(), tst_Derived::TypeId());
    EXPECT_EQ(read->table.Uid(), t.table.Uid());
    ASSERT_EQ(read->list.Count(), 3u);
    // Addresses are compared, not contents: two equal copies of the node would fail here.
    EXPECT_EQ(read->list.Items()[0].Get(), read->table[30].Get());
    EXPECT_FALSE(read->list.Items()[1]);
    EXPECT_EQ(read->list.Items()[2].Get(), read->table[10].Get());
}

TEST_F(CollectionsTest, PrettyPrintShowsTheStoredAttributes) {
    tst_Point p(1.5, 2, 3);
    std::ostringstream out;
    out << cls_PrettyPrintObject(&p, tst_Point::TypeId());
    EXPECT_NE(out.str().find("tst_Point"), std::string::npos);
    EXPECT_NE(out.str().find("x = 1.5"), std::string::npos);

    std::ostringstream unknown;
    // No class is registered under this id, and the expected text shows it in decimal: 0x7F00FFFF
    // prints as 2130771967.
    unknown << cls_PrettyPrintObject(&p, 0x7F00FFFFu);
    EXPECT_EQ(unknown.str(), "Unknown Class ID (" + std::to_string(0x7F00FFFFu) + ")");
}

TEST_F(CollectionsTest, ShortcutsFetchOneObjectFromTheCurrentDatabase) {
    const std::string path = tst_TempPath("shortcut");
    const auto model = tst_MakeModel(1);
    bas_Mdb::Create(path)->Save("part-1", *model);

    const bas_Shortcut<tst_Node> shortcut("part-1");
    EXPECT_EQ(shortcut.Fetch(), nullptr);  // no database open
    // The same shortcut that just gave null must now find the root, so the current database is
    // looked up at each fetch and not when the shortcut is made.
    bas_Basis::Instance().SetCurrent(bas_Mdb::Open(path));
    tst_Node* a = shortcut.Fetch();
    tst_Node* b = bas_Shortcut<tst_Node>("part-1").Fetch();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(tst_SameNode(*model, *a));
    EXPECT_EQ(bas_Shortcut<tst_Node>("part-2").Fetch(), nullptr);
    // The current database is process-wide state. Clearing it keeps later tests from starting with
    // this one.
    bas_Basis::Instance().SetCurrent(nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
