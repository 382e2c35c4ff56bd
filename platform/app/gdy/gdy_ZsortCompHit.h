#pragma once
// A composite hit whose entries carry the depth and point of each pick, kept in the order added
// until Sort puts them in increasing depth (ties keep their order). An index added twice keeps
// the nearer of its two entries.
#include <vector>

#include "app/gdy/gdy_CompositeHit.h"

class gdy_ZsortCompHit : public gdy_CompositeHit {
public:
    using gdy_CompositeHit::gdy_CompositeHit;

    struct Entry {
        int index = 0;
        double depth = 0.0;
        gsl_Point point;
    };

    // An entry at depth 0 at the origin (the four values of a pick record are not kept).
    void AddHit(int index, int a = 0, int b = 0, int c = 0, int d = 0) override;
    void AddHit(int index, double depth, const gsl_Point& point);
    int NumHits() const override { return static_cast<int>(m_Entries.size()); }
    bool HasHit(int index) const override;
    void GetIndices(cow_List<int>& out) const override;
    gdy_CompositeType StorageForm() const override { return gdy_COMPOSITE_ZSORT; }
    gdy_CompositeHit* Clone() const override { return new gdy_ZsortCompHit(*this); }
    bool GetEntry(int k, int& index, gsl_Point& point) const override;
    bool RemoveHit(int index) override;

    void Sort();
    const std::vector<Entry>& Entries() const { return m_Entries; }
    // The nearest entry; false for an empty hit.
    bool Nearest(Entry& out) const;

private:
    std::vector<Entry> m_Entries;
};

// The nearest entry over every depth-sorted hit of the set, as a new depth-sorted hit of that
// hit's context holding only it (the caller owns it); null when the set holds no depth-sorted
// entry. Entries within `tolerance` of the nearest depth count as equally near, and of those the
// first in hit order wins, so that a vertex drawn over its edge is not lost to rounding.
class gdy_CompositeHitSet;
gdy_ZsortCompHit* gdy_GetClosestZsortHitFromHitSet(const gdy_CompositeHitSet& set, double tolerance = 0.0);
