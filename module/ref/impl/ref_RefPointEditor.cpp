/*
 * Connects the base editor's page tables with a normal and a preview display object per page, and
 * passes drawing, picking and highlighting on to them. Loading builds the object from the page's
 * display geometry and files it; until then the page draws nothing and yields no hits. Picks go
 * through a local set into the base's working hit set. When highlighting, a hit's instance id
 * serves as its page number.
 */
#include "ref/impl/ref_RefPointEditor.h"

#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_BBox.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ref/impl/ref_RefPointPDO.h"

ref_RefPointEditor::ref_RefPointEditor()
    : gdy_CompositeEditor("ref_RefPointEditor"), m_Type(omu_Atom::CreateAtom("ref_RefPointEditor")) {}

ref_RefPointEditor::~ref_RefPointEditor() {
    // The display objects go while this editor still exists: they read its options.
    std::vector<int> pages;
    // The loop walks a separate list of page numbers, so emptying the entries cannot disturb it.
    GetPageNums(pages);
    for (int page : pages) {
        SetPDO(page, nullptr);
        SetPreviewPDO(page, nullptr);
    }
}

// Null both for a page without an object and for an object of another type; the callers in this
// class test for it.
ref_RefPointPDO* ref_RefPointEditor::GetRefPDO(int page) const { return dynamic_cast<ref_RefPointPDO*>(GetPDO(page)); }
ref_RefPointPDO* ref_RefPointEditor::GetRefPreviewPDO(int page) const {
    return dynamic_cast<ref_RefPointPDO*>(GetPreviewPDO(page));
}

ref_RefPointPDO* ref_RefPointEditor::MakePDO(int page, gdy_DisplayRep* rep, bool preview, gsl_BBox& box) {
    // Without a representation or matching data the object is still made, only without a body, and
    // the box is a default one.
    gdy_DisplayData* data = rep ? rep->GetDisplayDataByType(static_cast<unsigned>(page), "brp_DisplayGeom") : nullptr;
    auto* pdo = new ref_RefPointPDO(dynamic_cast<const brp_DisplayGeom*>(data), rep, this, page, preview);
    box = pdo->Model() ? pdo->Model()->GetRefPointsBBox() : gsl_BBox();
    return pdo;
}

void ref_RefPointEditor::LoadPage(int page, gdy_DisplayRep& rep, g3d_Sphere& extent) {
    gsl_BBox box;
    SetPDO(page, MakePDO(page, &rep, false, box));
    // With no points there is no centre or radius to compute, so the caller gets a default sphere.
    if (box.IsEmpty()) {
        extent = g3d_Sphere();
        return;
    }
    gsl_Point centre;
    double radius = 0.0;
    box.GetExtent(centre, radius);
    extent = g3d_Sphere(g3d_Point(float(centre.X()), float(centre.Y()), float(centre.Z())), float(radius));
}

void ref_RefPointEditor::PreviewLoadPage(int page, gdy_DisplayRep& rep, gsl_BBox& box) {
    SetPreviewPDO(page, MakePDO(page, &rep, true, box));
}

void ref_RefPointEditor::LoadPage(int page) {
    // MakePDO needs somewhere to put the box, but this form has no caller to report it to.
    gsl_BBox box;
    SetPDO(page, MakePDO(page, m_Rep, false, box));
}

// --- drawing

void ref_RefPointEditor::DrawPage(int page, gdr_Renderer& r) {
    if (ref_RefPointPDO* pdo = GetRefPDO(page)) pdo->Draw(r);
}

void ref_RefPointEditor::DrawPageHighlights(int page, gdr_Renderer& r) {
    if (ref_RefPointPDO* pdo = GetRefPDO(page)) pdo->DrawHighlights(r);
}

void ref_RefPointEditor::PreviewDraftPage(int page, gdr_Renderer& r) {
    if (ref_RefPointPDO* pdo = GetRefPreviewPDO(page)) pdo->Draw(r);
}

void ref_RefPointEditor::PreviewPaintPage(int page, gdr_Renderer& r) {
    ref_RefPointPDO* pdo = GetRefPreviewPDO(page);
    if (!pdo) return;
    // The old mode is put back afterwards so that later drawing with the same renderer is
    // unaffected.
    const int mode = r.DrawMode();
    r.SetDrawMode(1);
    pdo->Draw(r);
    r.SetDrawMode(mode);
}

void ref_RefPointEditor::Draft(gdr_Renderer& r, int page) {
    DrawPage(page, r);
    DrawPageHighlights(page, r);
}

void ref_RefPointEditor::Paint(gdr_Renderer& r, int page) {
    DrawPage(page, r);
    DrawPageHighlights(page, r);
}

// --- picking

void ref_RefPointEditor::PickPageRefPoints(int page, gdr_ASelector& selector) {
    ref_RefPointPDO* pdo = GetRefPDO(page);
    if (!pdo) return;
    gdy_CompositeHitSet hits;
    pdo->Pick(selector, hits);
    // With no working set the page's hits are dropped.
    if (gdy_CompositeHitSet* working = GetCurrentHitSet()) working->AddCompositeHitSet(hits);
}

void ref_RefPointEditor::Select(gdr_ASelector& selector) {
    // A position for which GetVisiblePage answers 0 is skipped.
    for (int i = 0; i < GetNumPages(); ++i)
        if (const int page = GetVisiblePage(i)) PickPageRefPoints(page, selector);
}

// --- highlighting

void ref_RefPointEditor::HighlightRefPoint(const brp_RefHitRecord* hit, bool on, int kind) {
    if (!hit) return;
    // An id the page does not hold is ignored by HighlightId.
    if (ref_RefPointPDO* pdo = GetRefPDO(static_cast<int>(hit->InstanceId())))
        pdo->HighlightId(static_cast<int>(hit->FeatureId()), on, kind);
}
