/*
 * Keeps an editor's per-page display objects, previews and highlighted hits. Pages and previews
 * live in separate maps that own their objects, and lookups return borrowed pointers, or null for
 * a page without an entry. Highlights are a stack of hit sets with a parallel list of colours, and
 * both must change together because an index links them.
 */
#include "app/gdy/gdy_CompositeEditor.h"

#include "app/gdy/gdy_CompositeHit.h"

gdy_PDO::~gdy_PDO() = default;

const sesC_PickGC* gdy_PDO::PickGC() const { return m_Editor ? &m_Editor->GetPickGC() : nullptr; }

gdy_CompositeEditor::gdy_CompositeEditor(std::string typeName) : gdy_PageGeomEditor(std::move(typeName)) {}

gdy_CompositeEditor::~gdy_CompositeEditor() = default;

// Loading a page again replaces its object, and a null result from CreatePDO removes the entry.
void gdy_CompositeEditor::LoadPage(int page) { SetPDO(page, CreatePDO(page)); }

// Takes ownership of pdo; the object previously held for the page is destroyed, so pointers from
// GetPDO to it become invalid.
void gdy_CompositeEditor::SetPDO(int page, gdy_PDO* pdo) {
    if (pdo)
        m_Pages[page].reset(pdo);
    else
        m_Pages.erase(page);
}

gdy_PDO* gdy_CompositeEditor::GetPDO(int page) const {
    const auto it = m_Pages.find(page);
    return it == m_Pages.end() ? nullptr : it->second.get();
}

void gdy_CompositeEditor::SetPreviewPDO(int page, gdy_PDO* pdo) {
    if (pdo)
        m_Previews[page].reset(pdo);
    else
        m_Previews.erase(page);
}

gdy_PDO* gdy_CompositeEditor::GetPreviewPDO(int page) const {
    const auto it = m_Previews.find(page);
    return it == m_Previews.end() ? nullptr : it->second.get();
}

void gdy_CompositeEditor::GetPageNums(std::vector<int>& pages) const {
    pages.clear();
    for (const auto& [page, pdo] : m_Pages) pages.push_back(page);
}

const gdy_DisplayGroup& gdy_CompositeEditor::ConstGetDisplayGroup(int page) const {
    // One shared empty group stands in for an absent page, so a const lookup adds no entry.
    static const gdy_DisplayGroup none;
    const auto it = m_Groups.find(page);
    return it == m_Groups.end() ? none : it->second;
}

void gdy_CompositeEditor::HighlightHits(const gdy_CompositeHitSet& hits, bool on, int colour) {
    if (on) {
        // A private copy is kept because later subtraction alters it, and the caller's set must
        // stay as it is.
        auto copy = std::make_unique<gdy_CompositeHitSet>();
        copy->AddCompositeHitSet(hits);
        m_Highlighted.push_back(std::move(copy));
        m_HighlightColours.push_back(colour);
        return;
    }
    // Off: the entities of the set are no longer highlighted, in whatever colour.
    for (std::size_t i = m_Highlighted.size(); i-- > 0;) {
        // Walking from the end lets an emptied set be erased without shifting the indices still to
        // be visited.
        m_Highlighted[i]->SubtractCompositeHitSet(hits);
        if (m_Highlighted[i]->NumHits() != 0) continue;
        m_Highlighted.erase(m_Highlighted.begin() + static_cast<long>(i));
        m_HighlightColours.erase(m_HighlightColours.begin() + static_cast<long>(i));
    }
}

int gdy_CompositeEditor::HighlightColourOf(int i) const {
    return i >= 0 && i < static_cast<int>(m_HighlightColours.size()) ? m_HighlightColours[static_cast<std::size_t>(i)] : -1;
}

int gdy_CompositeEditor::NumHighlightedHits() const {
    int n = 0;
    // Sets are not merged, so a hit present in two of them counts twice.
    for (const auto& set : m_Highlighted) n += set->NumHits();
    return n;
}

void gdy_CompositeEditor::ClearHighlights() {
    m_Highlighted.clear();
    m_HighlightColours.clear();
}

void gdy_CompositeEditor::ClearSelections() {
    if (m_Current) m_Current->Clear();
}
