#pragma once
// A composite hit of one entity: its index, depth and point. Adding an index to a hit that holds
// one replaces it (a single hit never holds two).
#include "app/gdy/gdy_CompositeHit.h"

class gdy_ZsortCompHit;

class gdy_SingleCompHit : public gdy_CompositeHit {
public:
    using gdy_CompositeHit::gdy_CompositeHit;
    gdy_SingleCompHit(const gdy_CompositeHitCTX& context, int index, double depth, const gsl_Point& point);
    // Entry k of a depth-sorted hit as a single hit of its context (empty when k is outside).
    gdy_SingleCompHit(const gdy_ZsortCompHit& hit, int k);

    void AddHit(int index, int a = 0, int b = 0, int c = 0, int d = 0) override;
    int NumHits() const override { return m_Has ? 1 : 0; }
    bool HasHit(int index) const override { return m_Has && index == m_Index; }
    void GetIndices(cow_List<int>& out) const override;
    gdy_CompositeType StorageForm() const override { return gdy_COMPOSITE_SINGLE; }
    gdy_CompositeHit* Clone() const override { return new gdy_SingleCompHit(*this); }
    bool GetEntry(int k, int& index, gsl_Point& point) const override;
    bool RemoveHit(int index) override;

    int Index() const { return m_Index; }
    const gsl_Point& Point() const { return m_Point; }

private:
    bool m_Has = false;
    int m_Index = 0;
    gsl_Point m_Point;
};
