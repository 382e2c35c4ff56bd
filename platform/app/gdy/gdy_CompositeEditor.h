#pragma once
// The viewer's composite editor: an editor of several kinds of display objects at once, one
// display object (gdy_PDO) per page, negative pages included (the viewer's preview pages), and a
// preview object per page. LoadPage asks the derived editor for a page's object (CreatePDO) and
// files it. The hit set picks fill (not owned; set by the pick step) and the pick context come
// with the editor.
#include <map>
#include <memory>
#include <vector>

#include "app/gdy/gdy_GeomEditor.h"
#include "app/gdy/gdy_PDO.h"

class gdy_CompositeHitSet;

// What a page shows of a part: the viewer ids of its visible vertices, edges, faces and cells,
// and the ids of its shown reference points (an empty set shows none of that kind).
struct gdy_DisplayGroup {
    std::vector<int> vertices, edges, faces, cells;
    std::vector<int> refPoints;
};

class gdy_CompositeEditor : public gdy_PageGeomEditor {
public:
    explicit gdy_CompositeEditor(std::string typeName = "gdy_CompositeEditor");
    ~gdy_CompositeEditor() override;

    // Makes and files the page's object through CreatePDO (replacing what was there; a null
    // answer leaves the page empty).
    void LoadPage(int page) override;
    // Files an object under a page (taken over; null empties the page).
    void SetPDO(int page, gdy_PDO* pdo);
    gdy_PDO* GetPDO(int page) const;
    void SetPreviewPDO(int page, gdy_PDO* pdo);
    gdy_PDO* GetPreviewPDO(int page) const;
    // The pages holding an object, ascending.
    void GetPageNums(std::vector<int>& pages) const;
    void UnloadPage(int page) { SetPDO(page, nullptr); }

    gdy_CompositeHitSet* GetCurrentHitSet() const { return m_Current; }
    void SetCurrentHitSet(gdy_CompositeHitSet* set) { m_Current = set; }

    // The display group of a page (an empty group for a page without one).
    const gdy_DisplayGroup& ConstGetDisplayGroup(int page) const;
    void SetDisplayGroup(int page, gdy_DisplayGroup group) { m_Groups[page] = std::move(group); }
    // Whether the page has a display group (without one the page shows everything).
    bool HasDisplayGroup(int page) const { return m_Groups.count(page) != 0; }

    // Highlighting: a copy of each set highlighted (on) is kept until it is switched off or
    // the highlights are cleared; ClearSelections empties the current hit set.
    // The colour is the highlight colour number the set is shown in (0 the picks' own).
    virtual void HighlightHits(const gdy_CompositeHitSet& hits, bool on, int colour = 0);
    int NumHighlightedHits() const;
    // The colour number of the i-th highlighted set, -1 outside.
    int HighlightColourOf(int i) const;
    // The single-level switch: while on, the display objects draw only the highlight level 6
    // (a transient highlight over the others), uncached.
    bool GetSingleLevelHighlight() const { return m_SingleLevel; }
    void SetSingleLevelHighlight(bool on) { m_SingleLevel = on; }
    void ClearHighlights() override;
    void ClearSelections() override;
    // Re-reads the session's display options (the derived editor redraws what they change).
    virtual void ProcessDisplayOptions() {}

protected:
    // The derived editor's object for a page (the editor takes it); none by default.
    virtual gdy_PDO* CreatePDO(int page) {
        (void)page;
        return nullptr;
    }

private:
    std::map<int, std::unique_ptr<gdy_PDO>> m_Pages;
    std::map<int, std::unique_ptr<gdy_PDO>> m_Previews;
    gdy_CompositeHitSet* m_Current = nullptr;
    std::map<int, gdy_DisplayGroup> m_Groups;
    bool m_SingleLevel = false;
    std::vector<std::unique_ptr<gdy_CompositeHitSet>> m_Highlighted;
    std::vector<int> m_HighlightColours;  // one per highlighted set
};
