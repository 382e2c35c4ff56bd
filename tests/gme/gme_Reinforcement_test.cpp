/*
 * Checks the records that tie a reinforcement id to a list of element indices, and the container
 * that holds them. The first tests cover value and identity of gme_Reinforcement and who owns its
 * array; the next ones cover renumbering, searching, deleting and copying in
 * gme_ReinforcementData. The last two look up names, which the container obtains from the
 * session's current primary object. The fixture therefore sets up a database, a resolver and a
 * primary object before each of them, and ThreeRecords provides the common data.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Basis.h"
#include "app/bas/bas_Mdb.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/ses/sesK_SessionState.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementData.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<unsigned> Indices(const gme_Reinforcement& r) {
    return std::vector<unsigned>(r.GetElementIndices(), r.GetElementIndices() + r.GetNumElements());
}

TEST(GmeReinforcement, EqualityIgnoresTheUidAndAssignmentKeepsItForEqualRecords) {
    const unsigned idx[] = {3, 1, 4};
    gme_Reinforcement a(7, 3, idx), b(7, 3, idx);
    ASSERT_NE(a.Uid(), b.Uid());
    EXPECT_TRUE(a == b);
    // Saved before the assignment. As b already equals a, the assignment must leave its uid alone,
    // whereas c differs from a and takes over a's uid.
    const cls_Uid uid = b.Uid();
    b = a;
    EXPECT_EQ(b.Uid(), uid);
    const unsigned other[] = {9};
    gme_Reinforcement c(8, 1, other);
    EXPECT_TRUE(c != a);
    c = a;
    EXPECT_EQ(c.Uid(), a.Uid());
    EXPECT_EQ(c.GetRnfId(), 7u);
    EXPECT_EQ(Indices(c), (std::vector<unsigned>{3, 1, 4}));
    // The indices are equal but stored separately, so each record can be changed or destroyed
    // without touching the other.
    EXPECT_NE(c.GetElementIndices(), a.GetElementIndices());
    std::unique_ptr<gme_Reinforcement> clone(a.Clone());
    EXPECT_TRUE(*clone == a);
    EXPECT_EQ(clone->Uid(), a.Uid());
}

TEST(GmeReinforcement, SetTakesTheArrayAndTheOlderNameDoesTheSame) {
    gme_Reinforcement r;
    // Set keeps this very pointer instead of copying, which is why the array comes from mem_Malloc
    // and not from the stack. The test must not free it afterwards.
    auto* idx = static_cast<unsigned*>(mem_Malloc(2 * sizeof(unsigned)));
    idx[0] = 5, idx[1] = 6;
    r.Set(4, 2, idx);
    EXPECT_EQ(r.GetRnfId(), 4u);
    EXPECT_EQ(r.GetElementIndices(), idx);
    // Replaces the content, so idx must not be used from here on. A record with no elements and a
    // null array is a legal state.
    r.SetElementIndices(2, 0, nullptr);
    EXPECT_EQ(r.GetRnfId(), 2u);
    EXPECT_EQ(r.GetNumElements(), 0u);
    EXPECT_EQ(r.GetElementIndices(), nullptr);
}

gme_ReinforcementData* ThreeRecords() {
    auto* d = new gme_ReinforcementData(4);
    // These arrays end with the function while the records live on, so the constructor has to copy
    // them, unlike Set. Id 10 is used by two records that are not neighbours: ids are not unique
    // in the list.
    const unsigned a[] = {0, 1}, b[] = {2}, c[] = {3, 4};
    d->AppendReinforcement(new gme_Reinforcement(10, 2, a));
    d->AppendReinforcement(new gme_Reinforcement(20, 1, b));
    d->AppendReinforcement(new gme_Reinforcement(10, 2, c));
    return d;
}

TEST(GmeReinforcementData, RewiringDropsEmptiedRecordsAndKeepsTheRest) {
    std::unique_ptr<gme_ReinforcementData> d(ThreeRecords());
    // Elements 0, 1 and 4 deleted; 2 -> 0, 3 -> 1.
    cow_List<int> map;
    // The position is the old element index and the value the new one, with -1 for a deleted
    // element. Record {0, 1} loses everything and is dropped, {2} becomes {0}, and {3, 4} becomes
    // {1}. The remaining records keep their order.
    map.Append(-1).Append(-1).Append(0).Append(1).Append(-1);
    d->RemoveAndRewireElemIds(map);
    ASSERT_EQ(d->GetNumReinforcements(), 2u);
    EXPECT_EQ(d->GetReinforcement(0)->GetRnfId(), 20u);
    EXPECT_EQ(Indices(*d->GetReinforcement(0)), (std::vector<unsigned>{0}));
    EXPECT_EQ(d->GetReinforcement(1)->GetRnfId(), 10u);
    EXPECT_EQ(Indices(*d->GetReinforcement(1)), (std::vector<unsigned>{1}));
    // A map that does not cover an index raises the list's error.
    cow_List<int> shortMap;
    // After the first renumbering the records refer to elements 0 and 1. This map covers 0 but not
    // 1.
    shortMap.Append(0);
    EXPECT_ANY_THROW(d->RemoveAndRewireElemIds(shortMap));
}

TEST(GmeReinforcementData, ListOperations) {
    std::unique_ptr<gme_ReinforcementData> d(ThreeRecords());
    omu_Varray<void*> found;
    // The result holds pointers to the records in the list itself, in list order, not copies.
    d->FindReinforcements(10, found);
    ASSERT_EQ(found.length(), 2);
    EXPECT_EQ(found[0], d->GetReinforcement(0));
    EXPECT_EQ(found[1], d->GetReinforcement(2));
    EXPECT_TRUE(d->ContainsElement(3));
    EXPECT_FALSE(d->ContainsElement(5));
    omi_BlkBitVect marks;
    d->MarkReinforcementElements(marks);
    EXPECT_EQ(marks.Count(), 5);
    EXPECT_TRUE(marks.Test(4));
    // Valid positions are 0 to 2, so this call has no effect and raises nothing.
    d->DeleteReinforcement(3);
    EXPECT_EQ(d->GetNumReinforcements(), 3u);
    // The pointer must be fetched before the deletion. DeleteReinforcement takes the record out of
    // the list without destroying it, and without this pointer it would be leaked.
    gme_Reinforcement* taken = d->GetReinforcementNonConst(1);
    d->DeleteReinforcement(1);
    EXPECT_EQ(d->GetNumReinforcements(), 2u);
    EXPECT_EQ(taken->GetRnfId(), 20u);  // still alive: the caller owns it now
    delete taken;
    // A copy owns copies of the records.
    gme_ReinforcementData copy(*d);
    ASSERT_EQ(copy.GetNumReinforcements(), 2u);
    EXPECT_NE(copy.GetReinforcement(0), d->GetReinforcement(0));
    // Changing the copy's record must not show in the original, which is checked through both its
    // id and its indices.
    copy.GetReinforcementNonConst(0)->Set(99, 0, nullptr);
    EXPECT_EQ(d->GetReinforcement(0)->GetRnfId(), 10u);
    EXPECT_EQ(Indices(*d->GetReinforcement(0)), (std::vector<unsigned>{0, 1}));
}

// A primary object with two skin and one stringer definitions.
struct Model : sesK_PrimaryObject {
    // Mutable because the overridden method is const but has to note the arguments it was called
    // with.
    mutable bool lastFlag = false;
    mutable int lastLimit = 0;
    void GetReinforcementDefinitions(bool flag, int limit, cow_List<cow_String>& skinNames, cow_List<int>& skinIds,
                                     cow_List<cow_String>& stringerNames, cow_List<int>& stringerIds) const override {
        lastFlag = flag;
        lastLimit = limit;
        // Names and ids are parallel lists, matched by position. Id 30 of Skin-2 appears in none
        // of the three records, which gives the case of a listed name without elements.
        skinNames.Append(cow_String("Skin-1")).Append(cow_String("Skin-2"));
        skinIds.Append(10).Append(30);
        stringerNames.Append(cow_String("Stringer-1"));
        stringerIds.Append(20);
    }
};

class GmeReinforcementNames : public testing::Test {
protected:
    void SetUp() override {
        // One file per test process: the suite's tests run side by side under ctest.
        m_Path = testing::TempDir() + "gme_rnf_names_" + std::to_string(::getpid()) + ".mdb";
        // Clears a file left by an earlier run with the same process id, so that Create starts
        // without one.
        std::remove(m_Path.c_str());
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(m_Path));
        // The lambda captures the fixture and returns a pointer to its member, so it must not stay
        // registered after the fixture is gone.
        sesK_SessionState::SetResolver([this](bas_Mdb&, const std::string& root) -> const sesK_PrimaryObject* {
            return root == "Model-1" ? &m_Model : nullptr;
        });
        sesK_SessionState::SetPrimaryObject(sesK_PrimaryObjectShortcut("Model-1"));
    }
    // Undoes SetUp in reverse: the primary object goes before the resolver that finds it, and the
    // current database is reset before its file is deleted.
    void TearDown() override {
        sesK_SessionState::SetPrimaryObject(sesK_PrimaryObjectShortcut());
        sesK_SessionState::SetResolver(nullptr);
        bas_Basis::Instance().SetCurrent(nullptr);
        std::remove(m_Path.c_str());
    }
    Model m_Model;
    std::string m_Path;
};

TEST_F(GmeReinforcementNames, ElementIdsOfANameCoverEveryRecordOfItsId) {
    std::unique_ptr<gme_ReinforcementData> d(ThreeRecords());
    const cow_List<int> ids = d->GetElementIdsFromName(1, cow_String("Skin-1"));
    // Skin-1 has id 10, which the first and third record share, so their elements {0, 1} and {3,
    // 4} are joined in record order.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{0, 1, 3, 4}));
    // The first argument, 1, reaches the model as the flag.
    EXPECT_TRUE(m_Model.lastFlag);
    EXPECT_EQ(m_Model.lastLimit, 1000);
    // The same call finds stringer names as well: Stringer-1 has id 20, whose one record holds
    // element 2.
    const cow_List<int> stringer = d->GetElementIdsFromName(0, cow_String("Stringer-1"));
    EXPECT_EQ(std::vector<int>(stringer.begin(), stringer.end()), (std::vector<int>{2}));
    EXPECT_TRUE(d->GetElementIdsFromName(0, cow_String("Skin-2")).IsEmpty());  // listed, no record
    EXPECT_TRUE(d->GetElementIdsFromName(0, cow_String("Nothing")).IsEmpty());
}

TEST_F(GmeReinforcementNames, NamesOfTheAskedElementsByKind) {
    std::unique_ptr<gme_ReinforcementData> d(ThreeRecords());
    cow_List<int> elems;
    // Element 1 lies in a record with id 10 and element 2 in the one with id 20, so each gets one
    // entry, keyed by element, in the map of its kind. Element 7 is in no record and gets none.
    elems.Append(1).Append(2).Append(7);
    cow_Map<int, cow_String> skins, stringers;
    d->GetReinforcementNames(elems, 0, skins, stringers);
    ASSERT_EQ(skins.Size(), 1);
    EXPECT_EQ(*skins.ConstGet(1), cow_String("Skin-1"));
    ASSERT_EQ(stringers.Size(), 1);
    EXPECT_EQ(*stringers.ConstGet(2), cow_String("Stringer-1"));

    // Without a primary object nothing is looked up and the maps stay as they were.
    sesK_SessionState::SetPrimaryObject(sesK_PrimaryObjectShortcut());
    cow_Map<int, cow_String> a, b;
    // An entry put in beforehand shows that the call does not clear the maps when there is no
    // primary object.
    a.Insert(5, cow_String("kept"));
    d->GetReinforcementNames(elems, 0, a, b);
    EXPECT_EQ(a.Size(), 1);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_TRUE(d->GetElementIdsFromName(0, cow_String("Skin-1")).IsEmpty());
}

}  // namespace

}  // namespace CAE_TEST_FILE
