#pragma once
// The viewer's mesh editor (a composite editor) as the feature adapters use it: its page editor
// (the viewports and which of them are visible), the current composite hit set that page picks
// fill, the display objects it shows by display id, mesh and entity highlighting, and its pick
// context.
//
// Picks: the pointer device's picks are queued per page (QueuePick); PickPage moves the page's
// queued hits into the current hit set (they are dropped when there is none).
// Highlighting: the editor keeps what is highlighted, by display id for whole meshes and by
// record for entities, each with its highlight mode.
#include <map>
#include <memory>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_Editor.h"
#include "app/ses/sesC_PickGC.h"

class bmg_MeshDO;
class gdy_CompositeHit;
class gdy_CompositeHitSet;

class bmg_MeshEditor : public gdy_CompositeEditor {
public:
    bmg_MeshEditor();
    ~bmg_MeshEditor() override;
    bmg_MeshEditor(const bmg_MeshEditor&) = delete;
    bmg_MeshEditor& operator=(const bmg_MeshEditor&) = delete;

    gdy_Editor& GetPageEditor() { return m_Pages; }
    const gdy_Editor& GetPageEditor() const { return m_Pages; }

    // The hit set page picks fill is the composite editor's (GetCurrentHitSet; null for none).
    // Queues a pick of the pointer device on a page (the hit is taken over).
    void QueuePick(int page, gdy_CompositeHit* hit);
    // Moves the page's queued picks into the current hit set; `argument` is the pick's mode,
    // passed on by the caller (not used by this editor).
    virtual void PickPage(int page, int argument);

    // The display object of a display id (not owned), null when the editor shows none. (The
    // mesh editor files its objects by display id, not by page.)
    bmg_MeshDO* GetPDO(unsigned id) const;
    void SetPDO(unsigned id, bmg_MeshDO* display);

    void HighlightMesh(unsigned id, bool on, unsigned mode);
    // Highlights an element-face record (mesh component).
    void HighlightMC(const bmg_HitRecord& record, bool on, unsigned mode);
    virtual void HighlightHitRecord(const bmg_HitRecord& record, bool on, unsigned mode);
    // The highlight mode of a display id or record, 0 when not highlighted.
    unsigned MeshHighlight(unsigned id) const;
    unsigned RecordHighlight(const bmg_HitRecord& record) const;
    int NumHighlightedRecords() const { return static_cast<int>(m_Records.size()); }
    // Switches off the lit meshes and records as well as the highlighted hit sets.
    void ClearHighlights() override;

private:
    void SetRecord(const bmg_HitRecord& record, bool on, unsigned mode);

    gdy_Editor m_Pages;
    std::map<int, std::vector<std::unique_ptr<gdy_CompositeHit>>> m_Queued;
    std::map<unsigned, bmg_MeshDO*> m_Displays;
    std::map<unsigned, unsigned> m_Meshes;
    std::vector<std::pair<bmg_HitRecord, unsigned>> m_Records;
};
