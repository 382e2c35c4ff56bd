/*
 * Holds at most one entity, with m_Has telling whether the stored index and point count.
 */
#include "app/gdy/gdy_SingleCompHit.h"

#include "app/gdy/gdy_ZsortCompHit.h"

gdy_SingleCompHit::gdy_SingleCompHit(const gdy_CompositeHitCTX& context, int index, double depth,
                                     const gsl_Point& point)
    : gdy_CompositeHit(context), m_Has(true), m_Index(index), m_Point(point) {
    SetDepth(depth);
}

gdy_SingleCompHit::gdy_SingleCompHit(const gdy_ZsortCompHit& hit, int k) : gdy_CompositeHit(hit.Context()) {
    if (k < 0 || k >= hit.NumHits()) return;
    const gdy_ZsortCompHit::Entry& e = hit.Entries()[static_cast<std::size_t>(k)];
    m_Has = true;
    m_Index = e.index;
    m_Point = e.point;
    SetDepth(e.depth);
}

void gdy_SingleCompHit::AddHit(int index, int, int, int, int) {
    m_Has = true;
    m_Index = index;
    // The old point belonged to the replaced index, so it is reset.
    m_Point = gsl_Point();
}

void gdy_SingleCompHit::GetIndices(cow_List<int>& out) const {
    // Built apart and then assigned, so earlier contents of the caller's list are replaced and an
    // empty hit yields an empty list.
    cow_List<int> list;
    if (m_Has) list.Append(m_Index);
    out = list;
}

bool gdy_SingleCompHit::GetEntry(int k, int& index, gsl_Point& point) const {
    if (k != 0 || !m_Has) return false;
    index = m_Index;
    point = m_Point;
    return true;
}

bool gdy_SingleCompHit::RemoveHit(int index) {
    if (!HasHit(index)) return false;
    // The old index and point stay stored, but HasHit, GetIndices and GetEntry ignore them once
    // m_Has is false.
    m_Has = false;
    return true;
}
