/*
 * Holds picks per page until PickPage hands them to the current hit set, and keeps highlighting as
 * tables that the query methods read back. Nothing is drawn here: the highlight calls only change
 * what is remembered. Display objects are stored as plain pointers, so whoever registers one must
 * unregister it with a null SetPDO before destroying it.
 */
#include "app/bmg/bmg_MeshEditor.h"

#include <algorithm>

#include "app/bmg/bmg_MeshDO.h"
#include "app/gdy/gdy_CompositeHit.h"

bmg_MeshEditor::bmg_MeshEditor() : gdy_CompositeEditor("bmg_MeshEditor") {}
bmg_MeshEditor::~bmg_MeshEditor() = default;

void bmg_MeshEditor::QueuePick(int page, gdy_CompositeHit* hit) {
    if (hit) m_Queued[page].emplace_back(hit);
}

void bmg_MeshEditor::PickPage(int page, int) {
    auto it = m_Queued.find(page);
    if (it == m_Queued.end()) return;
    std::vector<std::unique_ptr<gdy_CompositeHit>> hits = std::move(it->second);
    // The page's entry goes before the hit set is looked up, so without a set the local vector
    // destroys the hits and a later call cannot deliver them.
    m_Queued.erase(it);
    gdy_CompositeHitSet* current = GetCurrentHitSet();
    if (!current) return;
    // Ownership leaves the queue here, one hit at a time and in the order they were queued.
    for (auto& h : hits) current->AddHit(h.release());
}

bmg_MeshDO* bmg_MeshEditor::GetPDO(unsigned id) const {
    auto it = m_Displays.find(id);
    return it == m_Displays.end() ? nullptr : it->second;
}

void bmg_MeshEditor::SetPDO(unsigned id, bmg_MeshDO* display) {
    if (display)
        m_Displays[id] = display;
    else
        m_Displays.erase(id);
}

void bmg_MeshEditor::HighlightMesh(unsigned id, bool on, unsigned mode) {
    if (on)
        m_Meshes[id] = mode;
    else
        m_Meshes.erase(id);
}

// Keeps at most one entry per record, found by equality: lighting a record with mode 2 and then
// mode 3 leaves one entry with 3, and switching off an unlit record does nothing.
void bmg_MeshEditor::SetRecord(const bmg_HitRecord& record, bool on, unsigned mode) {
    auto it = std::find_if(m_Records.begin(), m_Records.end(), [&](const auto& r) { return r.first == record; });
    if (!on) {
        if (it != m_Records.end()) m_Records.erase(it);
        return;
    }
    if (it != m_Records.end())
        it->second = mode;
    else
        m_Records.emplace_back(record, mode);
}

void bmg_MeshEditor::HighlightMC(const bmg_HitRecord& record, bool on, unsigned mode) { SetRecord(record, on, mode); }

void bmg_MeshEditor::HighlightHitRecord(const bmg_HitRecord& record, bool on, unsigned mode) {
    SetRecord(record, on, mode);
}

unsigned bmg_MeshEditor::MeshHighlight(unsigned id) const {
    auto it = m_Meshes.find(id);
    return it == m_Meshes.end() ? 0u : it->second;
}

void bmg_MeshEditor::ClearHighlights() {
    m_Meshes.clear();
    m_Records.clear();
    gdy_CompositeEditor::ClearHighlights();
}

unsigned bmg_MeshEditor::RecordHighlight(const bmg_HitRecord& record) const {
    for (const auto& r : m_Records)
        if (r.first == record) return r.second;
    return 0u;
}
