/*
 * Holds the datum editor's picks, selections, presentation objects and highlights in separate
 * containers. Picks wait by page until SelectOnPage appends them to the selections, which
 * GetSelection then reads by position. The two highlight lists work alike: an entry is found by a
 * pair of ids, and setting one first removes the old entry.
 */
#include "app/dtf/dtf_DatumEditor.h"

#include <algorithm>

dtf_DatumEditor::~dtf_DatumEditor() = default;

void dtf_DatumEditor::QueuePick(int page, const dtf_HitRecord& hit) { m_Queued[page].push_back(hit); }

void dtf_DatumEditor::SelectOnPage(int page, int argument) {
    m_LastArgument = argument;
    // The argument is recorded even while picking is off; the queued picks then stay and can still
    // be selected later.
    if (!m_Pickable) return;
    auto it = m_Queued.find(page);
    if (it == m_Queued.end()) return;
    m_Selections.insert(m_Selections.end(), it->second.begin(), it->second.end());
    // Without this, a second call for the page would select the same picks again.
    m_Queued.erase(it);
}

// The pointer leads into the vector, so adding or clearing selections can invalidate it.
const dtf_HitRecord* dtf_DatumEditor::GetSelection(int i) const {
    return i >= 0 && i < NumSelections() ? &m_Selections[static_cast<std::size_t>(i)] : nullptr;
}

dtf_DatumPDO* dtf_DatumEditor::GetPDO(unsigned page) const {
    auto it = m_PDOs.find(page);
    return it == m_PDOs.end() ? nullptr : it->second;
}

void dtf_DatumEditor::SetPDO(unsigned page, dtf_DatumPDO* pdo) {
    if (pdo)
        m_PDOs[page] = pdo;
    else
        m_PDOs.erase(page);
}

void dtf_DatumEditor::GetPageNums(std::vector<unsigned>& pages) const {
    pages.clear();
    for (const auto& [page, pdo] : m_PDOs) pages.push_back(page);
}

void dtf_DatumEditor::HighlightHit(const dtf_HitRecord& hit, bool on, int style) {
    auto same = [&](const Highlight& h) {
        return h.hit.GetDatumId() == hit.GetDatumId() && h.hit.GetInstanceId() == hit.GetInstanceId();
    };
    // Removing first keeps one entry per datum and instance: style 1 followed by style 2 leaves
    // only 2. The axis is not compared, so two axes of one coordinate system share an entry.
    m_Highlights.erase(std::remove_if(m_Highlights.begin(), m_Highlights.end(), same), m_Highlights.end());
    if (on) m_Highlights.push_back({hit, style});
}

void dtf_DatumEditor::HighlightDatum(const bmg_HitRecord& entity, bool on, int list) {
    auto same = [&](const EntityHighlight& h) { return h.instance == entity.InstanceId() && h.index == entity.Index(); };
    m_EntityHighlights.erase(std::remove_if(m_EntityHighlights.begin(), m_EntityHighlights.end(), same),
                             m_EntityHighlights.end());
    if (on) m_EntityHighlights.push_back({entity.InstanceId(), entity.Index(), list});
}

int dtf_DatumEditor::HitHighlight(unsigned datumId, unsigned page) const {
    for (const Highlight& h : m_Highlights)
        if (h.hit.GetDatumId() == datumId && h.hit.GetInstanceId() == page) return h.style;
    return 0;
}

int dtf_DatumEditor::DatumHighlight(unsigned instanceId, unsigned index) const {
    for (const EntityHighlight& h : m_EntityHighlights)
        if (h.instance == instanceId && h.index == index) return h.list;
    return 0;
}

void dtf_DatumEditor::ClearHighlights() {
    m_Highlights.clear();
    m_EntityHighlights.clear();
}
