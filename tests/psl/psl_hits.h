#pragma once
// Composite hits for the pick-step suites: a bit-vector hit of some indices, and the indices of a
// set's hits of one code, united and sorted.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/gdy/gdy_CompositeHit.h"

namespace psl_hits {

inline gdy_BitVecCompHit* Hit(int kind, int code, unsigned instance, std::initializer_list<int> indices) {
    auto* hit = new gdy_BitVecCompHit(static_cast<gdy_HitRecType>(kind), static_cast<gdy_CompHitType>(code),
                                      gdy_SURF_NONE, instance);
    for (int i : indices) hit->AddHit(i);
    return hit;
}

inline std::vector<int> IndicesOf(const gdy_CompositeHitSet& set, int code) {
    std::vector<int> all;
    for (int h = 0; h < set.NumCompositeHits(); ++h) {
        if (set.GetNthHit(h)->CompHitType() != code) continue;
        cow_List<int> ids;
        set.GetNthHit(h)->GetIndices(ids);
        for (int k = 0; k < ids.Length(); ++k) all.push_back(ids[k]);
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

}  // namespace psl_hits
