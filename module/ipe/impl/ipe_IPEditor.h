#pragma once
// ipe_IPEditor: the composite editor through which a part scene draws and picks the interesting
// points of its parts' edges (hit-record kind 1004). It makes one display object (ipe_PDO) per
// page from the page's display geometry; the page tables, the display groups and the working
// hit set belong to the base editor. While its display switch is off (as made; the pick steps
// set it from their pick context) it draws no markers; picking follows the pick context alone.
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Atom.h"
#include "app/ses/sesC_DisplayOptions.h"

class gdr_ASelector;
class gdr_Renderer;
class gdy_DisplayRep;
class g3d_Sphere;
class ipe_HitRecord;
class ipe_PDO;

class ipe_IPEditor : public gdy_CompositeEditor, public mem_AllocationOperators {
public:
    static constexpr int kKind = 1004;

    ipe_IPEditor();
    ~ipe_IPEditor() override;

    const omu_Atom& EditorType() const { return m_Type; }
    int EditorKind() const { return kKind; }

    bool DisplaySwitch() const { return m_Display; }
    void SetDisplaySwitch(bool on) { m_Display = on; }

    // --- pages
    // Makes and files the page's display object with every body of the page's display geometry;
    // `extent` becomes the bounding sphere of the bodies' boxes (empty without bodies).
    void LoadPage(int page, gdy_DisplayRep& rep, g3d_Sphere& extent);
    void PreviewLoadPage(int, gdy_DisplayRep&, g3d_Sphere&) {}
    // The base's page loading over the representation set here.
    void LoadPage(int page) override;
    void SetDisplayRep(gdy_DisplayRep* rep) { m_Rep = rep; }
    ipe_PDO* GetIPPDO(int page) const;

    // --- drawing: markers only, while the display switch is on.
    void DraftPage(int, gdr_Renderer&) {}
    void DraftPageSilhouettes(int, gdr_Renderer&) {}
    void DraftPageMarkers(int page, gdr_Renderer& r);
    void PaintPageMarkers(int page, gdr_Renderer& r);
    void PreviewDraftPage(int, gdr_Renderer&) {}
    void PreviewPaintPage(int, gdr_Renderer&) {}
    void PaintPage(int, gdr_Renderer&) {}
    // The viewer editor's passes: the markers (switch on), then the highlights.
    void Draft(gdr_Renderer& r, int page) override;
    void Paint(gdr_Renderer& r, int page) override;

    // --- picking: the page's hits are appended to the base's working hit set.
    void PickPage(int page, gdr_ASelector& selector);
    void PickPageHighlighted(int page, gdr_ASelector& selector) { PickPage(page, selector); }
    void Select(gdr_ASelector& selector) override;

    // --- highlighting: the record's number in the list of the level on its instance's page
    // (nothing when that page has no display object).
    void HighlightIP(const ipe_HitRecord* hit, bool on, int level);
    bool PreselectionOnly() const { return m_PreselectionOnly; }
    void SetPreselectionOnly(bool on) { m_PreselectionOnly = on; }
    const sesC_DisplayOptions& GetDisplayOptions() const { return m_Options; }
    void SetDisplayOptions(const sesC_DisplayOptions& options) { m_Options = options; }

private:
    omu_Atom m_Type;
    bool m_Display = false;
    bool m_PreselectionOnly = false;
    gdy_DisplayRep* m_Rep = nullptr;
    sesC_DisplayOptions m_Options;
};
