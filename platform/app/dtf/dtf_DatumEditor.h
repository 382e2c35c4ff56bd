#pragma once
// The viewer's editor of datums: its display pages (the page editor, one page per instance id
// shown, 1000 for the part itself) with a presentation object each, the picks queued on each
// page, the datum selections a page pick produced, the pick switch, and what is highlighted.
//
// A page pick (SelectOnPage) moves the picks queued on the page into the selections, unless
// picking is switched off. Highlights are kept as (record, style) entries: a highlight switched
// off removes the entry of the same datum.
#include <map>
#include <memory>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/bmg/bmg_MeshEditor.h"
#include "app/dtf/dtf_DatumPDO.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gdy/gdy_CompositeEditor.h"

class gdy_CompositeHitSet;

class dtf_DatumEditor : public gdy_CompositeEditor {
public:
    dtf_DatumEditor() : gdy_CompositeEditor("dtf_DatumEditor") {}
    dtf_DatumEditor(const dtf_DatumEditor&) = delete;
    dtf_DatumEditor& operator=(const dtf_DatumEditor&) = delete;
    ~dtf_DatumEditor() override;

    gdy_Editor& GetPageEditor() { return m_Pages; }
    const gdy_Editor& GetPageEditor() const { return m_Pages; }

    // The hit set page picks collect into (not owned; null for none).
    gdy_CompositeHitSet* GetCurrentHitSet() const { return m_HitSet; }
    void SetCurrentHitSet(gdy_CompositeHitSet* set) { m_HitSet = set; }

    // --- picking
    void SetPickable(bool on) { m_Pickable = on; }
    bool IsPickable() const { return m_Pickable; }
    // Queues a pick of a datum on a page.
    void QueuePick(int page, const dtf_HitRecord& hit);
    // Moves the page's queued picks into the selections (nothing while picking is off); the
    // argument is the pick's mode, kept for the caller to read back.
    void SelectOnPage(int page, int argument);
    int LastPickArgument() const { return m_LastArgument; }

    // --- selections
    int NumSelections() const { return static_cast<int>(m_Selections.size()); }
    // The i-th selection, null outside the list.
    const dtf_HitRecord* GetSelection(int i) const;
    void AddSelection(const dtf_HitRecord& hit) { m_Selections.push_back(hit); }
    void ClearSelections() { m_Selections.clear(); }

    // --- pages and their presentation objects
    // The presentation object of a page (not owned), null when the editor shows no such page.
    dtf_DatumPDO* GetPDO(unsigned page) const;
    void SetPDO(unsigned page, dtf_DatumPDO* pdo);
    // The pages that have a presentation object, ascending (replaces the list's content).
    void GetPageNums(std::vector<unsigned>& pages) const;

    // --- highlighting
    void HighlightHit(const dtf_HitRecord& hit, bool on, int style);
    // A datum named by a feature's entity record (record kind 1001): kept with its list (1, 2).
    void HighlightDatum(const bmg_HitRecord& entity, bool on, int list);
    // The style a datum is highlighted with, 0 when it is not.
    int HitHighlight(unsigned datumId, unsigned page) const;
    int NumHighlightedHits() const { return static_cast<int>(m_Highlights.size()); }
    int DatumHighlight(unsigned instanceId, unsigned index) const;
    void ClearHighlights();

private:
    struct Highlight {
        dtf_HitRecord hit;
        int style;
    };
    struct EntityHighlight {
        unsigned instance;
        unsigned index;
        int list;
    };

    gdy_Editor m_Pages;
    gdy_CompositeHitSet* m_HitSet = nullptr;
    bool m_Pickable = true;
    int m_LastArgument = 0;
    std::map<int, std::vector<dtf_HitRecord>> m_Queued;
    std::vector<dtf_HitRecord> m_Selections;
    std::map<unsigned, dtf_DatumPDO*> m_PDOs;
    std::vector<Highlight> m_Highlights;
    std::vector<EntityHighlight> m_EntityHighlights;
};
