#pragma once
// brp_DisplayEditor: the composite editor that puts parts' evaluated geometry on the screen. It
// makes one presentation display object (brp_PDO) per displayed page from the page's display
// geometry and forwards every draw and pick of that page to it; the application sets the colour
// context, highlights hit records, switches vertex marking and clears sided-face data through
// it. The page tables and the collected hit set belong to the base editor. Every per-page
// operation ignores a page without a display object.
#include <map>

#include "app/gdy/gdy_CompositeEditor.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Atom.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "brp/impl/brp_ColorGC.h"

class brp_HitRecord;
class brp_PDO;
class gdr_ASelector;
class gdr_Renderer;
class gdy_DisplayRep;
class g3d_Sphere;
class gsl_BBox;

class brp_DisplayEditor : public gdy_CompositeEditor, public mem_AllocationOperators {
public:
    brp_DisplayEditor();
    ~brp_DisplayEditor() override;

    // "brp_DisplayEditor", the name the viewer finds the editor by; 1000, the record kind of
    // its hits.
    const omu_Atom& EditorType() const { return m_Type; }
    int EditorKind() const { return 1000; }

    // --- pages
    // Makes the page's display object over its display geometry (a page without one, or whose
    // display geometry has no body, gets an object that shows nothing), files it (negative
    // pages too), hands it the colour context and sets `extent` to the body's bounding sphere.
    void LoadPage(int page, gdy_DisplayRep& rep, g3d_Sphere& extent);
    // The same for the page's preview object; the body's box is added to `box`; with preview
    // highlighting on, the whole body is highlighted at level 1.
    void PreviewLoadPage(int page, gdy_DisplayRep& rep, gsl_BBox& box);
    // The base's page loading, over the display representation set here (none: empty objects).
    void LoadPage(int page) override;
    void SetDisplayRep(gdy_DisplayRep* rep) { m_Rep = rep; }
    brp_PDO* GetBrpPDO(int page) const;
    brp_PDO* GetBrpPreviewPDO(int page) const;
    bool PreviewHighlight() const { return m_PreviewHighlight; }
    void SetPreviewHighlight(bool on) { m_PreviewHighlight = on; }

    // --- drawing, forwarded to the page's object
    void Sketch(unsigned page, gdr_Renderer& r) const;   // nothing
    void DraftPage(int page, gdr_Renderer& r);
    void DraftPageSilhouettes(int page, gdr_Renderer& r);
    void DraftPageMarkers(int page, gdr_Renderer& r);
    void PaintPageMarkers(int page, gdr_Renderer& r);
    void PaintPage(int page, gdr_Renderer& r);
    void PreviewDraftPage(int page, gdr_Renderer& r);
    void PreviewPaintPage(int page, gdr_Renderer& r);
    void DrawPageHighlights(int page, gdr_Renderer& r);
    // The viewer editor's passes: draft (silhouettes, edges, markers, highlights) and paint
    // (faces, markers, highlights).
    void Draft(gdr_Renderer& r, int page) override;
    void Paint(gdr_Renderer& r, int page) override;

    // --- picking: the page's hits are collected into the base's current hit set.
    void PickPage(int page, gdr_ASelector& selector) { Pick(page, selector, 0); }
    void PickPageHighlighted(int page, gdr_ASelector& selector) { Pick(page, selector, 1); }
    void PickPageAgain(int page, gdr_ASelector& selector) { Pick(page, selector, 0); }
    // The base editor's state word: 0 makes a page's pick skip edges, faces and cells once
    // earlier probes have hit.
    int StateWord() const { return m_State; }
    void SetStateWord(int state) { m_State = state; }

    // --- colours and highlighting
    brp_ColorGC GetColorGC() const { return m_ColorGC; }
    void SetColorGC(const brp_ColorGC& gc);
    void ResetColorGCOnPDO(int page);
    void ResetColorGCOnPDOs();
    // Highlights the hit on the page of its instance.
    void HighlightGC(const brp_HitRecord& hit, bool on, int level);
    void SetDisplayInstance(int page, bool on);
    void SetMarkVertices(bool mark);
    void ClearSidedFaceData();
    bool HasSidedFaceData() const;
    bool MarkNonMeshableBooleanEdges() const { return m_MarkNonMeshable; }
    void SetMarkNonMeshableBooleanEdges(bool on) { m_MarkNonMeshable = on; }

    // --- display options and versions
    const sesC_DisplayOptions& GetDisplayOptions() const { return m_Options; }
    // Takes the options and tells every page's object (a rebuild drops their display lists).
    void SetDisplayOptions(const sesC_DisplayOptions& options);
    // The display version of a page: the larger of the editor's and the page's own.
    int DisplayVersion(int page) const;
    void SetDisplayVersion(int version) { m_Version = version; }
    void SetPageVersion(int page, int version) { m_PageVersions[page] = version; }

private:
    brp_PDO* MakePDO(int page, gdy_DisplayRep* rep, gsl_BBox& box);
    void Pick(int page, gdr_ASelector& selector, int pickMode);

    omu_Atom m_Type;
    brp_ColorGC m_ColorGC;
    bool m_MarkNonMeshable = false;
    bool m_PreviewHighlight = false;
    int m_State = 1;
    gdy_DisplayRep* m_Rep = nullptr;
    sesC_DisplayOptions m_Options;
    int m_Version = 0;
    std::map<int, int> m_PageVersions;
};
