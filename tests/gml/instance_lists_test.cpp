/*
 * Checks the list template cow_List with component-and-instance references as elements, then the
 * storing of persistent id pairs as two parallel integer lists. The fixture supplies three
 * vertices whose addresses act as distinct components, and small helpers turn lists into plain
 * vectors so that order and duplicates are compared too. The list tests go from membership and
 * editing to copies that share storage until one is written, then to bad indexes and C arrays. The
 * storage tests write records through a visitor and read them back by the same root id and field
 * handles.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/cls/cls_xp1DArrayListInt.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_PersIdLists.h"
#include "gml/impl/gml_VertexGI.h"
#include "record_roundtrip.h"

namespace CAE_TEST_FILE {

namespace {

// Components of a model without a body: only their identity matters to the lists.
class InstanceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The null kernel entity is enough because the tests compare addresses and never ask for
        // geometry.
        for (int i = 0; i < 3; ++i) m_Vertices.push_back(std::make_unique<gml_VertexGI>(m_Model, cax_ENTITY{nullptr}));
    }
    // The vertices were built with a reference to m_Model, so they are destroyed while the model
    // still exists.
    void TearDown() override { m_Vertices.clear(); }

    const gml_GeometricComponent* Comp(int i) const { return m_Vertices[static_cast<std::size_t>(i)].get(); }

    gml_GeometricModel m_Model;
    std::vector<std::unique_ptr<gml_VertexGI>> m_Vertices;
};

using IGCList = cow_List<gml_InstanceGC>;

// Copies the elements into a vector, whose comparison checks order, duplicates and length at once.
std::vector<gml_InstanceGC> Items(const IGCList& list) { return {list.begin(), list.end()}; }

TEST_F(InstanceListTest, InstanceComponentsAreEqualWhenComponentAndInstanceAre) {
    const gml_InstanceGC a(Comp(0), 7);
    EXPECT_NE(a, gml_InstanceGC(Comp(0), 8));
    EXPECT_NE(a, gml_InstanceGC(Comp(1), 7));
    EXPECT_EQ(a, gml_InstanceGC(Comp(0), 7));
    EXPECT_EQ(gml_InstanceGC(), gml_InstanceGC(nullptr, 0));
    gml_InstanceGC b;
    b = a;
    EXPECT_EQ(b.Component(), Comp(0));
    EXPECT_EQ(b.InstanceId(), 7u);

    // The typed references keep instance and component apart and have no membership operations.
    const gml_BaseIGC<gml_VertexGI> v(3, m_Vertices[1].get());
    // The typed reference takes the instance id first and the component second, the reverse of
    // gml_InstanceGC.
    EXPECT_EQ(static_cast<const gml_VertexGI*>(v), m_Vertices[1].get());
    EXPECT_EQ(v.InstanceId(), 3u);
    EXPECT_TRUE(gml_BaseIGC<gml_VertexGI>().IsEmpty());
    // Checked at compile time: giving the typed reference an equality operator stops this file
    // from building.
    static_assert(!std::equality_comparable<gml_BaseIGC<gml_VertexGI>>);
}

TEST_F(InstanceListTest, MembershipOperations) {
    const gml_InstanceGC a(Comp(0), 1), b(Comp(1), 1), c(Comp(2), 1);
    const IGCList abac{a, b, a, c};
    // Difference drops each occurrence that equals a member of the other list, by value: {a, b, a,
    // c} without a separately built a leaves {b, c}.
    EXPECT_EQ(Items(abac.Difference(IGCList{gml_InstanceGC(Comp(0), 1)})), (std::vector{b, c}));
    // Subtracting nothing keeps duplicates, so Difference does not act as a set operation on its
    // own list.
    EXPECT_EQ(Items(IGCList{a, a}.Difference(IGCList())), (std::vector{a, a}));
    // RemoveMember takes out the first occurrence only, unlike Difference: {a, b, a} becomes {b,
    // a}. An absent member changes nothing.
    EXPECT_EQ(Items(IGCList{a, b, a}.RemoveMember(a)), (std::vector{b, a}));
    EXPECT_EQ(Items(IGCList{a, b}.RemoveMember(c)), (std::vector{a, b}));
    EXPECT_FALSE(IGCList({a, b}).IsEqual(IGCList{b, a}));
    EXPECT_TRUE(IGCList({a, b}).IsEqual(IGCList{gml_InstanceGC(Comp(0), 1), gml_InstanceGC(Comp(1), 1)}));
    EXPECT_FALSE(IGCList({a}).IsEqual(IGCList{a, a}));
    EXPECT_TRUE(IGCList().IsEqual(IGCList()));
    EXPECT_EQ(abac.FindMember(c), 3);
    // Same component but another instance id, so it is not a member and the position is -1.
    EXPECT_EQ(abac.FindMember(gml_InstanceGC(Comp(2), 2)), -1);
    EXPECT_TRUE(abac.IsMember(b));
    IGCList l{a};
    l.AppendUnlessMember(a).AppendUnlessMember(b);
    EXPECT_EQ(Items(l), (std::vector{a, b}));
}

// A five-element list of distinct references, instance ids 0..4.
IGCList Five(const gml_GeometricComponent* comp) {
    IGCList l;
    for (unsigned i = 0; i < 5; ++i) l.Append(gml_InstanceGC(comp, i));
    return l;
}

std::vector<unsigned> Ids(const IGCList& l) {
    std::vector<unsigned> out;
    for (const gml_InstanceGC& g : l) out.push_back(g.InstanceId());
    return out;
}

TEST_F(InstanceListTest, SliceInsertAndFill) {
    const IGCList five = Five(Comp(0));
    struct Case {
        int start, end;
        std::vector<unsigned> ids;
    };
    // The end is exclusive and both bounds are clamped to the list: (-3, 2) gives 0 and 1, (2, 99)
    // gives 2 to 4. Negative bounds do not count from the back, and a start at or past the end
    // gives an empty list.
    for (const Case& c : {Case{-3, 2, {0, 1}}, Case{4, 2, {}}, Case{2, 99, {2, 3, 4}}, Case{-1, -5, {}}, Case{0, 5, {0, 1, 2, 3, 4}}})
        EXPECT_EQ(Ids(five.Slice(c.start, c.end)), c.ids) << c.start << ", " << c.end;

    IGCList l = five;
    // An index equal to the size appends, so 50 goes last; 60 then goes in front and moves the
    // rest up by one. Index 3 is therefore in front of the element with id 2, which is where 70
    // lands.
    l.InsertIndex(5, gml_InstanceGC(Comp(0), 50)).InsertIndex(0, gml_InstanceGC(Comp(0), 60));
    l.InsertIndex(3, gml_InstanceGC(Comp(0), 70));
    EXPECT_EQ(Ids(l), (std::vector<unsigned>{60, 0, 1, 70, 2, 3, 4, 50}));
    IGCList empty;
    empty.InsertIndex(0, gml_InstanceGC(Comp(1), 9));
    IGCList empty2;
    empty2.InsertIndex(empty2.Size(), gml_InstanceGC(Comp(1), 8));
    EXPECT_EQ(Ids(empty), std::vector<unsigned>{9});
    EXPECT_EQ(Ids(empty2), std::vector<unsigned>{8});

    IGCList filled = five;
    // The first argument of Fill is the size to reach, not a number of copies. Five elements
    // already exceed 3, so nothing happens; filling to 7 adds two.
    filled.Fill(3, gml_InstanceGC(Comp(2), 99));
    EXPECT_EQ(Ids(filled), Ids(five));
    filled.Fill(7, gml_InstanceGC(Comp(2), 99));
    EXPECT_EQ(Ids(filled), (std::vector<unsigned>{0, 1, 2, 3, 4, 99, 99}));
    EXPECT_EQ(filled.Pop(), gml_InstanceGC(Comp(2), 99));
    EXPECT_EQ(filled.Size(), 6);
}

TEST_F(InstanceListTest, WritesNeverShowInCopiesAndIteratorsWalkASnapshot) {
    IGCList original = Five(Comp(0));
    IGCList copy = original;
    EXPECT_TRUE(copy.SharesStorageWith(original));
    // The non-const Get hands out a writable reference, so the copy has to leave the shared
    // storage before the write. Otherwise the 41 would appear in the original as well.
    copy.Get(1) = gml_InstanceGC(Comp(1), 41);
    EXPECT_EQ(Ids(original), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Ids(copy), (std::vector<unsigned>{0, 41, 2, 3, 4}));
    IGCList copy2 = original;
    // The same in the other direction: the list that was copied from is written, and the copy must
    // keep the old value.
    original.Get(0) = gml_InstanceGC(Comp(1), 40);
    EXPECT_EQ(Ids(copy2), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Ids(original), (std::vector<unsigned>{40, 1, 2, 3, 4}));

    std::vector<unsigned> walked;
    for (cow_ListIter<gml_InstanceGC> it(copy2); it.More(); it.Next()) {
        walked.push_back(it.Current().InstanceId());
        // The current item is already in walked, so the index is one less than its size.
        EXPECT_EQ(static_cast<unsigned>(it.Index()), it.Index() == 0 ? 0u : walked.size() - 1);
        if (it.Index() == 0) {
            // Index 4 has to go first: after removing index 0 only four elements remain and 4
            // would be out of range. The walk still yields all five old items, and the 77 shows
            // only in the list itself.
            copy2.RemoveIndex(4).RemoveIndex(0);
            copy2.Append(gml_InstanceGC(Comp(2), 77));
        }
    }
    EXPECT_EQ(walked, (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Ids(copy2), (std::vector<unsigned>{1, 2, 3, 77}));
}

TEST_F(InstanceListTest, IndexesOutsideTheListThrowAndLeaveItAlone) {
    IGCList l = Five(Comp(0));
    const IGCList empty;
    IGCList emptyMutable;
    // Each call is wrapped so that it runs, and throws, inside its own EXPECT_THROW. For a list of
    // five, index 5 is already bad for Get and RemoveIndex, but InsertIndex accepts it as the end,
    // so its first bad index is 6.
    const std::vector<std::function<void()>> bad = {
        [&] { l.Get(5); },
        [&] { l.Get(-1); },
        [&] { (void)l.ConstGet(5); },
        [&] { (void)empty.ConstGet(0); },
        [&] { l.RemoveIndex(5); },
        [&] { l.RemoveIndex(-1); },
        [&] { l.InsertIndex(6, gml_InstanceGC()); },
        [&] { l.InsertIndex(-1, gml_InstanceGC()); },
        [&] { emptyMutable.InsertIndex(1, gml_InstanceGC()); },
        [&] { emptyMutable.Pop(); },
    };
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(bad[i](), nex_Exception) << "case " << i;
    // Checked after all the failed calls: a bad index must be refused before any element is moved.
    EXPECT_EQ(Ids(l), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(emptyMutable.Size(), 0);
}

TEST_F(InstanceListTest, CArraysComeFromTheirAllocatorsAndPersIdsRoundTrip) {
    // The negative and the largest 32-bit signed value show that sign and full range survive the
    // array copy and the storage.
    const cow_List<cax_PersId> ids{{1, 10}, {2, 21}, {-3, 0x7fffffff}};
    // Taken after the list is built, so the difference of one below is the block of the C array
    // alone.
    const long before = mem_LiveBlockCount();
    int n = -1;
    cax_PersId* raw = ids.GetCArray(n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(mem_LiveBlockCount(), before + 1);
    EXPECT_EQ(raw[2].first, -3);
    EXPECT_EQ(raw[2].second, 0x7fffffff);
    mem_Free(raw);
    EXPECT_EQ(mem_LiveBlockCount(), before);
    int m = -1;
    mem_Free(cow_List<cax_PersId>().GetCArray(m));
    EXPECT_EQ(m, 0);

    const IGCList refs = Five(Comp(1));
    // Arrays of references are released with delete[], which this unique_ptr does, whereas the id
    // array above goes back through mem_Free. Mixing the two up would pair an allocation with the
    // wrong release.
    std::unique_ptr<gml_InstanceGC[]> arr(refs.GetCArray(n));
    ASSERT_EQ(n, 5);
    EXPECT_EQ(arr[4], gml_InstanceGC(Comp(1), 4));
    std::unique_ptr<gml_InstanceGC[]> none(IGCList().GetCArray(m));
    EXPECT_EQ(m, 0);
    cow_List<gml_BaseIGC<gml_VertexGI>> typed;
    typed.Append(gml_BaseIGC<gml_VertexGI>(2, m_Vertices[2].get()));
    std::unique_ptr<gml_BaseIGC<gml_VertexGI>[]> typedArr(typed.GetCArray(n));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(typedArr[0].Component(), m_Vertices[2].get());

    const cls_Uid firstUid, secondUid;
    const tst_StoredRecords stored([&](const cls_WriteVisitor& v) {
        ASSERT_NE(v.StartWrite(0x032E0001u, firstUid), 0);
        cls_WriteVisitor a(v, cls_FieldHandle(0, "_pers_ids"));
        cls_WriteVisitor b(v, cls_FieldHandle(1, "_feature_ids"));
        WritePersIdVector(a, cls_Uid(), b, cls_Uid(), cow_List<cax_PersId>());
        cls_WriteVisitor c(v, cls_FieldHandle(2, "_pers_ids2"));
        cls_WriteVisitor d(v, cls_FieldHandle(3, "_feature_ids2"));
        // The first list gets a known id and the second a fresh one, so after reading u1 can be
        // compared exactly while u2 is only checked for not being nil.
        WritePersIdVector(c, secondUid, d, cls_Uid::AllocateUid(), ids);
    });
    const cls_ReadVisitor r = stored.Visitor(firstUid);
    cls_Uid u1 = cls_Uid::Nil(), u2 = cls_Uid::Nil();
    EXPECT_EQ(ReadPersIdVector(cls_ReadVisitor(r, cls_FieldHandle(0, "_pers_ids")), u1,
                               cls_ReadVisitor(r, cls_FieldHandle(1, "_feature_ids")), u2)
                  .Size(),
              0);
    const cow_List<cax_PersId> back = ReadPersIdVector(cls_ReadVisitor(r, cls_FieldHandle(2, "_pers_ids2")), u1,
                                                       cls_ReadVisitor(r, cls_FieldHandle(3, "_feature_ids2")), u2);
    EXPECT_EQ(u1, secondUid);
    EXPECT_FALSE(u2.IsNil());
    ASSERT_EQ(back.Size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.ConstGet(i).first, ids.ConstGet(i).first);
        EXPECT_EQ(back.ConstGet(i).second, ids.ConstGet(i).second);
    }
}

// The integer lists are written directly, because WritePersIdVector takes whole pairs and cannot
// produce lists of different lengths.
TEST(PersIdVector, ASecondListShorterThanTheFirstIsADatabaseError) {
    const cls_Uid root;
    const tst_StoredRecords stored([&](const cls_WriteVisitor& v) {
        ASSERT_NE(v.StartWrite(0x032E0001u, root), 0);
        cls_WriteVisitor a(v, cls_FieldHandle(0, "_pers_ids"));
        cls_xp1DArrayListInt({1, 2, 3}).DBWrite(a);
        cls_WriteVisitor b(v, cls_FieldHandle(1, "_feature_ids"));
        cls_xp1DArrayListInt({10, 20}).DBWrite(b);
        cls_WriteVisitor c(v, cls_FieldHandle(2, "_longer"));
        cls_xp1DArrayListInt({10, 20, 30, 40}).DBWrite(c);
    });
    const cls_ReadVisitor r = stored.Visitor(root);
    cls_Uid u1, u2;
    // Three first values meet only two second values, so the third has no partner and the read
    // throws instead of returning a shortened list.
    EXPECT_THROW(ReadPersIdVector(cls_ReadVisitor(r, cls_FieldHandle(0, "_pers_ids")), u1,
                                  cls_ReadVisitor(r, cls_FieldHandle(1, "_feature_ids")), u2),
                 dbm_DatabaseException);
    // A missing second list is as short as it gets.
    EXPECT_THROW(ReadPersIdVector(cls_ReadVisitor(r, cls_FieldHandle(0, "_pers_ids")), u1,
                                  cls_ReadVisitor(r, cls_FieldHandle(9, "_absent")), u2),
                 dbm_DatabaseException);
    // A longer second list pairs up to the first list's size.
    const cow_List<cax_PersId> ids = ReadPersIdVector(cls_ReadVisitor(r, cls_FieldHandle(0, "_pers_ids")), u1,
                                                      cls_ReadVisitor(r, cls_FieldHandle(2, "_longer")), u2);
    // The first list sets the size: 3 pairs with 30, and the surplus 40 is ignored.
    ASSERT_EQ(ids.Size(), 3);
    EXPECT_EQ(ids.ConstGet(2).first, 3);
    EXPECT_EQ(ids.ConstGet(2).second, 30);
}

}  // namespace

}  // namespace CAE_TEST_FILE
