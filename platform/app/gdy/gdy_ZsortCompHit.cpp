/*
 * Keeps hits as entries with a depth and point, at most one per index. Entries stay in the order
 * added until Sort puts the nearest first, so what GetEntry returns for k depends on whether Sort
 * has run, while GetIndices and Nearest work in either state.
 */
#include "app/gdy/gdy_ZsortCompHit.h"

#include <algorithm>
#include <cmath>

#include "app/gdy/gdy_SingleCompHit.h"

void gdy_ZsortCompHit::AddHit(int index, int, int, int, int) { AddHit(index, 0.0, gsl_Point()); }

void gdy_ZsortCompHit::AddHit(int index, double depth, const gsl_Point& point) {
    for (Entry& e : m_Entries)
        if (e.index == index) {
            // Only a strictly smaller depth replaces the entry: index 7 at 2.0 ignores a later 3.0
            // or 2.0 and takes 1.5.
            if (depth < e.depth) e = {index, depth, point};
            return;
        }
    m_Entries.push_back({index, depth, point});
}

bool gdy_ZsortCompHit::HasHit(int index) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.index == index; });
}

void gdy_ZsortCompHit::GetIndices(cow_List<int>& out) const {
    std::vector<int> ids;
    for (const Entry& e : m_Entries) ids.push_back(e.index);
    std::sort(ids.begin(), ids.end());
    cow_List<int> list;
    for (int i : ids) list.Append(i);
    out = list;
}

bool gdy_ZsortCompHit::GetEntry(int k, int& index, gsl_Point& point) const {
    if (k < 0 || k >= NumHits()) return false;
    index = m_Entries[static_cast<std::size_t>(k)].index;
    point = m_Entries[static_cast<std::size_t>(k)].point;
    return true;
}

bool gdy_ZsortCompHit::RemoveHit(int index) {
    const auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.index == index; });
    if (it == m_Entries.end()) return false;
    m_Entries.erase(it);
    return true;
}

void gdy_ZsortCompHit::Sort() {
    // Entries of equal depth keep their order. The hit's own depth then becomes that of the
    // nearest entry, or stays unchanged when there is none.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    if (!m_Entries.empty()) SetDepth(m_Entries.front().depth);
}

bool gdy_ZsortCompHit::Nearest(Entry& out) const {
    if (m_Entries.empty()) return false;
    out = *std::min_element(m_Entries.begin(), m_Entries.end(),
                            [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    return true;
}

gdy_ZsortCompHit* gdy_GetClosestZsortHitFromHitSet(const gdy_CompositeHitSet& set, double tolerance) {
    const gdy_ZsortCompHit* best = nullptr;
    gdy_ZsortCompHit::Entry nearest;
    for (int h = 0; h < set.NumCompositeHits(); ++h) {
        const auto* hit = dynamic_cast<const gdy_ZsortCompHit*>(set.GetNthHit(h));
        gdy_ZsortCompHit::Entry e;
        // Hits of other storage forms and empty ones are passed over.
        if (!hit || !hit->Nearest(e)) continue;
        // A later hit must be nearer by more than the tolerance to win. With 0.1 and a best depth
        // of 5.0, a hit at 4.95 is not below 4.9 and loses, while 4.8 wins.
        if (!best || e.depth < nearest.depth - std::fabs(tolerance)) {
            best = hit;
            nearest = e;
        }
    }
    if (!best) return nullptr;
    auto* out = new gdy_ZsortCompHit(best->Context());
    out->AddHit(nearest.index, nearest.depth, nearest.point);
    out->SetDepth(nearest.depth);
    return out;
}
