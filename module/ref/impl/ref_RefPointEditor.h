#pragma once
// ref_RefPointEditor: the composite editor that shows the reference points of every displayed
// page as a label and a marker and turns picks of them into hits (record kind 1005). It makes
// one display object (ref_RefPointPDO) per page from the page's display geometry; the page
// tables, the display groups and the working hit set belong to the base editor. Every per-page
// operation ignores a page without a display object.
#include <functional>

#include "app/gdy/gdy_CompositeEditor.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Atom.h"
#include "app/ses/sesC_DisplayOptions.h"

class brp_RefHitRecord;
class ftr_FeatureList;
class gdr_ASelector;
class gdr_Renderer;
class gdy_DisplayRep;
class g3d_Sphere;
class gsl_BBox;
class ref_RefPointPDO;

class ref_RefPointEditor : public gdy_CompositeEditor, public mem_AllocationOperators {
public:
    // The record kind of the editor's hits.
    static constexpr int kKind = 1005;
    // How a label finds the features of the part an instance shows (installed by the part
    // scene); without it, or when it answers null, labels and entity names are empty.
    using PartFeatures = std::function<const ftr_FeatureList*(unsigned instanceId)>;

    ref_RefPointEditor();
    ~ref_RefPointEditor() override;

    // "ref_RefPointEditor", the name the viewer finds the editor by.
    const omu_Atom& EditorType() const { return m_Type; }
    int EditorKind() const { return kKind; }

    // --- pages
    // Makes and files the page's display object over its display geometry and sets `extent`
    // to the bounding sphere of the reference points' box (empty without a body).
    void LoadPage(int page, gdy_DisplayRep& rep, g3d_Sphere& extent);
    // The same for the page's preview object; `box` is set to the reference points' box.
    void PreviewLoadPage(int page, gdy_DisplayRep& rep, gsl_BBox& box);
    // The base's page loading over the representation set here (none: an object without body).
    void LoadPage(int page) override;
    void SetDisplayRep(gdy_DisplayRep* rep) { m_Rep = rep; }
    gdy_DisplayRep* GetDisplayRep() const { return m_Rep; }
    ref_RefPointPDO* GetRefPDO(int page) const;
    ref_RefPointPDO* GetRefPreviewPDO(int page) const;

    // --- drawing
    void DraftPage(int, gdr_Renderer&) {}
    void DraftPageSilhouettes(int, gdr_Renderer&) {}
    void DraftPageMarkers(int, gdr_Renderer&) {}
    void PaintPageMarkers(int, gdr_Renderer&) {}
    void PaintPage(int, gdr_Renderer&) {}
    // The page's object draws its reference points.
    void DrawPage(int page, gdr_Renderer& r);
    void DrawPageHighlights(int page, gdr_Renderer& r);
    void PreviewDraftPage(int page, gdr_Renderer& r);
    // The same with the renderer's draw mode 1 for the duration.
    void PreviewPaintPage(int page, gdr_Renderer& r);
    // The viewer editor's passes: the reference points, then their highlights.
    void Draft(gdr_Renderer& r, int page) override;
    void Paint(gdr_Renderer& r, int page) override;

    // --- picking: the page's hits are appended to the base's working hit set.
    void PickPage(int page, gdr_ASelector& selector) { PickPageRefPoints(page, selector); }
    void PickPageHighlighted(int page, gdr_ASelector& selector) { PickPageRefPoints(page, selector); }
    void PickPageRefPoints(int page, gdr_ASelector& selector);
    void Select(gdr_ASelector& selector) override;

    // --- highlighting
    // Sets the hit's id in the list of the kind on the page of its instance.
    void HighlightRefPoint(const brp_RefHitRecord* hit, bool on, int kind);
    // Only highlight list 6 (the pre-selection) is drawn while set.
    bool PreselectionOnly() const { return m_PreselectionOnly; }
    void SetPreselectionOnly(bool on) { m_PreselectionOnly = on; }

    const sesC_DisplayOptions& GetDisplayOptions() const { return m_Options; }
    void SetDisplayOptions(const sesC_DisplayOptions& options) { m_Options = options; }
    void SetPartFeatures(PartFeatures lookup) { m_PartFeatures = std::move(lookup); }
    const ftr_FeatureList* PartFeaturesOf(unsigned instanceId) const {
        return m_PartFeatures ? m_PartFeatures(instanceId) : nullptr;
    }

private:
    ref_RefPointPDO* MakePDO(int page, gdy_DisplayRep* rep, bool preview, gsl_BBox& box);

    omu_Atom m_Type;
    gdy_DisplayRep* m_Rep = nullptr;
    sesC_DisplayOptions m_Options;
    bool m_PreselectionOnly = false;
    PartFeatures m_PartFeatures;
};
