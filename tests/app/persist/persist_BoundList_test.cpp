// Write-side lists bound to their owner's id slot, and the stored form of the persistent vector.
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cls/cls_xp1DArrayList.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/omi/omi_Singleton.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

// Holds the id of a list it writes through a bound list.
struct ListOwner {
    cls_Uid listId = cls_Uid::Nil();
    std::vector<int> values;
    // Saving is const, yet it has to store the new list id in the owner, hence the cast. This is
    // valid as long as the saved ListOwner was not itself declared const.
    void DBWrite(const cls_WriteVisitor& visitor) const {
        auto* self = const_cast<ListOwner*>(this);
        // The slot is filled when this local list is destroyed, that is on leaving DBWrite, so
        // listId must not be read for the new id before then.
        cls_xp1DArrayListInt list(&self->listId, static_cast<int>(values.size()));
        for (int v : values) list.Append(v);
        if (!visitor.StartWrite(0x7777u, m_Uid)) return;
        cls_WriteVisitor sub(visitor, cls_FieldHandle(0, "list"));
        list.DBWrite(sub, cls_Uid());  // the save gives the list an id of its own
    }
    cls_Uid m_Uid;
};

TEST(BoundList, AListWritesItsIdBackIntoTheSlotWhenItGoes) {
    cls_Uid slot = cls_Uid::FromValue(4711);
    {
        // Takes over the id found in the slot, here 4711. At the end of the block copy is
        // destroyed first and list last, and the slot then holds the 99 that list was given.
        cls_xp1DArrayListUint list(&slot, 3);
        EXPECT_EQ(list.Uid(), slot);
        list.Append(7u);
        list.Append(8u);
        EXPECT_EQ(list.Count(), 2u);
        EXPECT_EQ(list[1], 8u);
        cls_xp1DArrayListUint copy(list);  // a copy is not bound
        copy.SetUid(cls_Uid::FromValue(1));
        list.SetUid(cls_Uid::FromValue(99));
    }
    EXPECT_EQ(slot.Value(), 99u);

    const std::string path = tst_TempPath("bound_list");
    ListOwner owner;
    owner.values = {3, -4, 5};
    bas_Mdb::Create(path)->Save("o", owner);
    ASSERT_FALSE(owner.listId.IsNil());
    // Fetching by the id handed back proves that the slot names the record really written, with
    // its three items.
    auto rec = bas_Mdb::Open(path)->Store().Fetch(owner.listId.Value());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Find(cls_ItemsField)->Items().size(), 3u);
}

TEST(BoundList, APointListBoundToASlotHandsItsIdBack) {
    cls_Uid slot = cls_Uid::FromValue(31);
    {
        // Without a slot the list makes an id of its own.
        cls_xo1DArrayList<gsl_Point> unbound;
        EXPECT_FALSE(unbound.Uid().IsNil());
        cls_xo1DArrayList<gsl_Point> points(&slot);
        EXPECT_EQ(points.Uid(), slot);
        points.Items().push_back(gsl_Point(1, 2, 3));
        cls_xo1DArrayList<gsl_Point> copy(points);
        copy.SetUid(cls_Uid::FromValue(5));
        points.SetUid(cls_Uid::FromValue(77));
    }
    EXPECT_EQ(slot.Value(), 77u);
}

TEST(BoundList, APersistentVectorRoundTripsItsComponentsAndId) {
    // The class metadata is registered before the vector is saved or loaded.
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&gsl_PersistentVector::BuildClassMetadata, 3);
    const std::string path = tst_TempPath("persistent_vector");
    const gsl_PersistentVector v(gsl_Vector(0.6, -0.8, 0.0));
    bas_Mdb::Create(path)->Save("v", v);
    // Loads through a newly opened database, so the values come from what Save wrote.
    std::unique_ptr<gsl_PersistentVector> back(bas_Mdb::Open(path)->LoadRoot<gsl_PersistentVector>("v"));
    ASSERT_TRUE(back);
    // Compared exactly, because the stored doubles must come back unchanged.
    EXPECT_EQ(back->StoredX(), 0.6);
    EXPECT_EQ(back->StoredY(), -0.8);
    EXPECT_DOUBLE_EQ(back->W(), 1.0);
    // The loaded object takes the id of the saved one and not a new one.
    EXPECT_EQ(back->PersistentId(), v.PersistentId());
    auto rec = bas_Mdb::Open(path)->Store().Fetch(v.PersistentId().Value());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->typeId, (778u << 16) | 3u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
