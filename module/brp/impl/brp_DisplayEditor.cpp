/*
 * Connects the viewer's page calls to one brp_PDO per page. Loading goes through MakePDO, which
 * looks up the page's body; the object is then filed in the base editor's table and given the
 * colour context. Later calls find it again by page number, and settings that concern all pages
 * walk the list from GetPageNums. Pick first gathers hits in a local set and then decides which of
 * them reach the base's current hit set.
 */
#include "brp/impl/brp_DisplayEditor.h"

#include <algorithm>

#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/gsl/gsl_BBox.h"
#include "app/omu/omu_Varray.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_PDO.h"

brp_DisplayEditor::brp_DisplayEditor()
    : gdy_CompositeEditor("brp_DisplayEditor"), m_Type(omu_Atom::CreateAtom("brp_DisplayEditor")) {}

brp_DisplayEditor::~brp_DisplayEditor() {
    // The display objects go while this editor still exists: they read its options and versions.
    std::vector<int> pages;
    // The members, such as m_Options and m_PageVersions, are destroyed before the base destructor
    // runs, so leaving the display objects to the base would be too late. The numbers are copied
    // to a vector so that the loop does not walk the table SetPDO writes to.
    GetPageNums(pages);
    for (int page : pages) SetPDO(page, nullptr);
}

// The cast gives null both for a page without an object and for an object of another class, so
// callers need only one test.
brp_PDO* brp_DisplayEditor::GetBrpPDO(int page) const { return dynamic_cast<brp_PDO*>(GetPDO(page)); }
brp_PDO* brp_DisplayEditor::GetBrpPreviewPDO(int page) const { return dynamic_cast<brp_PDO*>(GetPreviewPDO(page)); }

brp_PDO* brp_DisplayEditor::MakePDO(int page, gdy_DisplayRep* rep, gsl_BBox& box) {
    // A null representation, a page without display data and data of another class all lead to an
    // empty body list. An object is still made, and box is left untouched.
    gdy_DisplayData* data = rep ? rep->GetDisplayDataByType(static_cast<unsigned>(page), "brp_DisplayGeom") : nullptr;
    omu_Varray<void*> bodies;
    if (const auto* geom = dynamic_cast<const brp_DisplayGeom*>(data)) geom->GetBodies(bodies);
    auto* pdo = new brp_PDO(data, this);
    // Only the first body is attached to the object and added to the box.
    if (bodies.length() > 0) {
        auto* body = static_cast<brp_Body*>(bodies[0]);
        pdo->SetBody(body);
        box.Add(body->BBox());
    }
    return pdo;
}

void brp_DisplayEditor::LoadPage(int page, gdy_DisplayRep& rep, g3d_Sphere& extent) {
    gsl_BBox box;
    brp_PDO* pdo = MakePDO(page, &rep, box);
    SetPDO(page, pdo);
    pdo->SetColorGC(m_ColorGC);
    // The box starts empty and only MakePDO adds to it, so a page without a body ends here with a
    // default sphere instead of asking an empty box for its extent.
    if (box.IsEmpty()) {
        extent = g3d_Sphere();
        return;
    }
    gsl_Point centre;
    double radius = 0.0;
    box.GetExtent(centre, radius);
    extent = g3d_Sphere(g3d_Point(float(centre.X()), float(centre.Y()), float(centre.Z())), float(radius));
}

void brp_DisplayEditor::LoadPage(int page) {
    // The base's call has no use for an extent, so the sphere is dropped. Without a representation
    // the page still gets an object, which GetBrpPDO can find later.
    g3d_Sphere extent;
    if (m_Rep) {
        LoadPage(page, *m_Rep, extent);
        return;
    }
    gsl_BBox box;
    brp_PDO* pdo = MakePDO(page, nullptr, box);
    SetPDO(page, pdo);
    pdo->SetColorGC(m_ColorGC);
}

void brp_DisplayEditor::PreviewLoadPage(int page, gdy_DisplayRep& rep, gsl_BBox& box) {
    // The caller's box is extended, not reset, so loading several previews with one box gives
    // their common bounds.
    brp_PDO* pdo = MakePDO(page, &rep, box);
    pdo->SetColorGC(m_ColorGC);
    // The page number serves as the record's instance id, the same pairing HighlightGC uses in the
    // other direction.
    if (m_PreviewHighlight)
        pdo->Highlight(brp_HitRecord(brp_HitRecord::BODY, static_cast<unsigned>(page), 1, 1, gdy_SURF_NONE), true, 1);
    SetPreviewPDO(page, pdo);
}

// --- drawing

void brp_DisplayEditor::Sketch(unsigned page, gdr_Renderer& r) const {
    (void)page;
    (void)r;
}

void brp_DisplayEditor::DraftPage(int page, gdr_Renderer& r) {
    if (brp_PDO* pdo = GetBrpPDO(page)) pdo->DraftPage(r);
}
void brp_DisplayEditor::DraftPageSilhouettes(int page, gdr_Renderer& r) {
    if (brp_PDO* pdo = GetBrpPDO(page)) pdo->DraftPageSilhouettes(r);
}
void brp_DisplayEditor::DraftPageMarkers(int page, gdr_Renderer& r) {
    if (brp_PDO* pdo = GetBrpPDO(page)) pdo->DrawMarkers(r);
}
void brp_DisplayEditor::PaintPageMarkers(int page, gdr_Renderer& r) {
    if (brp_PDO* pdo = GetBrpPDO(page)) pdo->DrawMarkers(r);
}
void brp_DisplayEditor::PaintPage(int page, gdr_Renderer& r) {
    if (brp_PDO* pdo = GetBrpPDO(page)) pdo->PaintPage(r);
}
void brp_DisplayEditor::PreviewDraftPage(int page, gdr_Renderer& r) {
    if (brp_PDO* pdo = GetBrpPreviewPDO(page)) pdo->DraftPage(r);
}
void brp_DisplayEditor::PreviewPaintPage(int page, gdr_Renderer& r) {
    if (brp_PDO* pdo = GetBrpPreviewPDO(page)) pdo->PaintPage(r);
}
void brp_DisplayEditor::DrawPageHighlights(int page, gdr_Renderer& r) {
    if (brp_PDO* pdo = GetBrpPDO(page)) pdo->DrawHighlights(r);
}

void brp_DisplayEditor::Draft(gdr_Renderer& r, int page) {
    // The passes run in a fixed order with highlights last, after the edges and markers they may
    // overlap.
    DraftPageSilhouettes(page, r);
    DraftPage(page, r);
    DraftPageMarkers(page, r);
    DrawPageHighlights(page, r);
}

void brp_DisplayEditor::Paint(gdr_Renderer& r, int page) {
    PaintPage(page, r);
    PaintPageMarkers(page, r);
    DrawPageHighlights(page, r);
}

// --- picking

void brp_DisplayEditor::Pick(int page, gdr_ASelector& selector, int pickMode) {
    brp_PDO* pdo = GetBrpPDO(page);
    if (!pdo) return;
    gdy_CompositeHitSet found;
    // Hits go into a local set first because what is kept depends on their form. Whatever is not
    // passed on below goes away with this set.
    pdo->PickHits(selector, found, m_State == 0, pickMode);
    gdy_CompositeHitSet* collected = GetCurrentHitSet();
    if (found.NumHits() == 0 || !collected) return;
    const sesC_PickGC& pick = GetPickGC();
    // The first hit's storage form decides for the whole set: anything but a z-sorted hit is
    // passed on complete.
    const gdy_CompositeHit* first = found.GetNthHit(0);
    // The viewer keeps only the nearest hit unless the pick collects everything; this viewer
    // has no area picks and always keeps the closest hit only.
    if (first->StorageForm() != gdy_COMPOSITE_ZSORT || pick.GetTakeAll() || pick.GetKeepEveryHit()) {
        collected->AddCompositeHitSet(found);
        return;
    }
    // Taken when faces are allowed, or when neither vertices nor geometry edges are wanted.
    // Sorting has to come before the single hit is made, since that takes entry 0.
    if ((!pick.GetPickVertices() && !pick.GetPickGeomEdges()) || pick.AllowFaces()) {
        auto* zsort = dynamic_cast<gdy_ZsortCompHit*>(found.GetNthHit(0));
        if (!zsort) return;
        zsort->Sort();
        collected->AddCompositeHit(new gdy_SingleCompHit(*zsort, 0));
        return;
    }
    // Reached only when vertices or edges are wanted and faces are not allowed. If a face is
    // nevertheless the closest hit, the pick yields nothing. The returned hit belongs to this
    // method, so it is either deleted or handed to the collected set.
    gdy_ZsortCompHit* closest = gdy_GetClosestZsortHitFromHitSet(found, 1e-6);
    if (!closest) return;
    if (closest->CompHitType() == gdy_COMPHIT_FACES)
        delete closest;
    else
        collected->AddCompositeHit(closest);
}

// --- colours and highlighting

void brp_DisplayEditor::SetColorGC(const brp_ColorGC& gc) {
    // Both steps are needed: the stored context serves pages loaded later, and the reset reaches
    // the objects already filed. Preview objects get theirs in PreviewLoadPage.
    m_ColorGC = gc;
    ResetColorGCOnPDOs();
}

void brp_DisplayEditor::ResetColorGCOnPDO(int page) {
    if (brp_PDO* pdo = GetBrpPDO(page)) pdo->SetColorGC(m_ColorGC);
}

void brp_DisplayEditor::ResetColorGCOnPDOs() {
    std::vector<int> pages;
    GetPageNums(pages);
    for (int page : pages) ResetColorGCOnPDO(page);
}

void brp_DisplayEditor::HighlightGC(const brp_HitRecord& hit, bool on, int level) {
    // The hit's instance id is used as the page number.
    if (brp_PDO* pdo = GetBrpPDO(static_cast<int>(hit.InstanceId()))) pdo->Highlight(hit, on, level);
}

void brp_DisplayEditor::SetDisplayInstance(int page, bool on) {
    if (brp_PDO* pdo = GetBrpPDO(page)) pdo->SetDisplayInstance(on);
}

void brp_DisplayEditor::SetMarkVertices(bool mark) {
    std::vector<int> pages;
    GetPageNums(pages);
    // An object can exist without a body, so the body is tested as well before marking is set.
    for (int page : pages)
        if (brp_PDO* pdo = GetBrpPDO(page); pdo && pdo->GetBody()) pdo->SetVertexMarking(mark ? 1 : 0);
}

void brp_DisplayEditor::ClearSidedFaceData() {
    std::vector<int> pages;
    GetPageNums(pages);
    for (int page : pages)
        if (brp_PDO* pdo = GetBrpPDO(page)) pdo->ClearSidedFaceData();
}

bool brp_DisplayEditor::HasSidedFaceData() const {
    std::vector<int> pages;
    GetPageNums(pages);
    // Stops at the first page with data; an object whose SidedFaces is null counts as having none.
    for (int page : pages) {
        const brp_PDO* pdo = GetBrpPDO(page);
        if (pdo && pdo->SidedFaces() && !pdo->SidedFaces()->IsEmpty()) return true;
    }
    return false;
}

void brp_DisplayEditor::SetDisplayOptions(const sesC_DisplayOptions& options) {
    // The options must be stored before the loop, because DisplayOptionsChanged receives none and
    // the objects read them from this editor.
    m_Options = options;
    std::vector<int> pages;
    GetPageNums(pages);
    for (int page : pages)
        if (brp_PDO* pdo = GetBrpPDO(page)) pdo->DisplayOptionsChanged();
}

int brp_DisplayEditor::DisplayVersion(int page) const {
    // A page without an entry counts as version 0. With an editor version of 3, a page at 5 gives
    // 5 and a page without an entry gives 3; raising the editor to 6 gives 6 for both.
    const auto it = m_PageVersions.find(page);
    return std::max(m_Version, it == m_PageVersions.end() ? 0 : it->second);
}
