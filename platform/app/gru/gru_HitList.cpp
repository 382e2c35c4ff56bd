/*
 * Two parallel vectors hold the owned hits and their selected flags, so each change must touch
 * both to keep index i on the same hit.
 */
#include "app/gru/gru_HitList.h"

#include <algorithm>

gru_HitList::Hit::~Hit() = default;

void gru_HitList::Add(Hit* hit) {
    if (!hit) return;
    m_Hits.emplace_back(hit);
    m_Selected.push_back(m_SelectAll);
}

bool gru_HitList::Remove(Hit* hit) {
    for (std::size_t i = 0; i < m_Hits.size(); ++i)
        if (m_Hits[i].get() == hit) {
            // Erasing the unique_ptr deletes the hit, so the caller's pointer dangles once this
            // returns true.
            m_Hits.erase(m_Hits.begin() + static_cast<long>(i));
            m_Selected.erase(m_Selected.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

void gru_HitList::Clear() {
    m_Hits.clear();
    m_Selected.clear();
    // Without this reset, hits added after a SelectAll and a Clear would start out selected.
    m_SelectAll = false;
}

void gru_HitList::SelectAll() {
    m_SelectAll = true;
    std::fill(m_Selected.begin(), m_Selected.end(), true);
}

int gru_HitList::GetNumSelected() const { return static_cast<int>(std::count(m_Selected.begin(), m_Selected.end(), true)); }

gru_HitList::Hit* gru_HitList::GetHit(int i) const {
    return i >= 0 && i < GetNumHits() ? m_Hits[static_cast<std::size_t>(i)].get() : nullptr;
}

bool gru_HitList::IsSelected(int i) const { return i >= 0 && i < GetNumHits() && m_Selected[static_cast<std::size_t>(i)]; }
