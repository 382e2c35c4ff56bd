// Arrays of typed records back into hit sets, and vectors read from command tuples.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/omu/omu_PrimValues.h"
#include "psl/impl/psl_HitUtils.h"
#include "psl/impl/psl_Utils.h"

#include "psl_hits.h"

namespace CAE_TEST_FILE {

namespace {

using psl_hits::Hit;
using psl_hits::IndicesOf;

// Each hit as "kind/code/instance:indices".
std::vector<std::string> Describe(const gdy_CompositeHitSet& set) {
    std::vector<std::string> out;
    for (int h = 0; h < set.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *set.GetNthHit(h);
        std::string text = std::to_string(hit.HitRecType()) + "/" + std::to_string(hit.CompHitType()) + "/" +
                           std::to_string(hit.InstanceId()) + ":";
        cow_List<int> ids;
        hit.GetIndices(ids);
        for (int k = 0; k < ids.Length(); ++k) text += std::to_string(ids[k]) + ",";
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PslUtilsRecords, RecordsGoBackIntoTheHitsTheyCameFrom) {
    // Every kind of record, made from a set and turned back: the same hits.
    gdy_CompositeHitSet original;
    original.AddCompositeHit(Hit(1000, 10, 1000, {2, 5}));
    original.AddCompositeHit(Hit(1000, 12, 4, {3}));
    original.AddCompositeHit(Hit(1001, 16, 1000, {51}));
    original.AddCompositeHit(Hit(1004, 18, 1000, {7}));
    original.AddCompositeHit(Hit(1005, 13, 3, {9}));
    omu_Varray<void*> records;
    psl_ConvertHitsetToVarray(original, records);
    ASSERT_EQ(records.length(), 6);
    // A null entry and a whole set standing as one entry.
    records.append(nullptr);
    auto* whole = new psl_HitSetRecord();
    whole->Set().AddCompositeHit(Hit(1000, 11, 1000, {4}));
    records.append(whole);
    gdy_CompositeHitSet back;
    psl_ConvertVarrayToHitSet(records, back);
    original.AddCompositeHit(Hit(1000, 11, 1000, {4}));
    EXPECT_EQ(Describe(back), Describe(original));
    psl_DeleteHitRecords(records);
}

TEST(PslUtilsRecords, AVectorIsTheTuplesFirstThreeReals) {
    omu_PrimTuple tuple;
    tuple.Put(1.5);
    tuple.Put(-2.0);
    tuple.Put(3.25);
    const gsl_Vector v = psl_CreateVector(tuple);
    EXPECT_DOUBLE_EQ(v.StoredX(), 1.5);
    EXPECT_DOUBLE_EQ(v.StoredY(), -2.0);
    EXPECT_DOUBLE_EQ(v.StoredZ(), 3.25);
    // Read from the start again: the same vector.
    EXPECT_DOUBLE_EQ(psl_CreateVector(tuple).StoredX(), 1.5);
    omu_PrimTuple shorter;
    shorter.Put(4.0);
    const gsl_Vector w = psl_CreateVector(shorter);
    EXPECT_DOUBLE_EQ(w.StoredX(), 4.0);
    EXPECT_DOUBLE_EQ(w.StoredY(), 0.0);
    EXPECT_DOUBLE_EQ(w.StoredZ(), 0.0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
