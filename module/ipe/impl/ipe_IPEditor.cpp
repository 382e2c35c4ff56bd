/*
 * Keeps one display object per page and passes drawing, picking and highlighting on to it.
 * LoadPage fills that object with the page's bodies and must come first, since the other calls do
 * nothing for a page without one. Pages are numbered by instance id, which is how a hit record
 * finds its page.
 */
#include "ipe/impl/ipe_IPEditor.h"

#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_BBox.h"
#include "app/omu/omu_Varray.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "ipe/impl/ipe_PDO.h"

ipe_IPEditor::ipe_IPEditor() : gdy_CompositeEditor("ipe_IPEditor"), m_Type(omu_Atom::CreateAtom("ipe_IPEditor")) {}

ipe_IPEditor::~ipe_IPEditor() {
    // The display objects go while this editor still exists: they read its options.
    std::vector<int> pages;
    // The page numbers are gathered before anything is removed, so the loop does not walk a table
    // it is changing.
    GetPageNums(pages);
    for (int page : pages) SetPDO(page, nullptr);
}

ipe_PDO* ipe_IPEditor::GetIPPDO(int page) const { return dynamic_cast<ipe_PDO*>(GetPDO(page)); }

void ipe_IPEditor::LoadPage(int page, gdy_DisplayRep& rep, g3d_Sphere& extent) {
    // Pages 3 and -3 both read geometry 3 and are filed under 3; the display object is still told
    // the signed number.
    const unsigned key = static_cast<unsigned>(page < 0 ? -page : page);
    const auto* geom = dynamic_cast<const brp_DisplayGeom*>(rep.GetDisplayDataByType(key, "brp_DisplayGeom"));
    auto* pdo = new ipe_PDO(geom, this, page);
    gsl_BBox box;
    if (geom) {
        omu_Varray<void*> bodies;
        geom->GetBodies(bodies);
        for (int i = 0; i < bodies.length(); ++i) {
            auto* body = static_cast<brp_Body*>(bodies[i]);
            pdo->AddBody(body);
            box.Add(body->BBox());
        }
    }
    SetPDO(static_cast<int>(key), pdo);
    extent = g3d_Sphere();
    // Without bodies the extent stays the default sphere, as an empty box has no centre to give.
    if (box.IsEmpty()) return;
    gsl_Point centre;
    double radius = 0.0;
    box.GetExtent(centre, radius);
    extent = g3d_Sphere(g3d_Point(float(centre.X()), float(centre.Y()), float(centre.Z())), float(radius));
}

void ipe_IPEditor::LoadPage(int page) {
    if (!m_Rep) {
        // The page still gets a display object, just one with no geometry or bodies.
        SetPDO(page, new ipe_PDO(nullptr, this, page));
        return;
    }
    g3d_Sphere extent;
    LoadPage(page, *m_Rep, extent);
}

void ipe_IPEditor::DraftPageMarkers(int page, gdr_Renderer& r) {
    if (ipe_PDO* pdo = GetIPPDO(page); pdo && m_Display) pdo->DrawMarkers(r);
}

void ipe_IPEditor::PaintPageMarkers(int page, gdr_Renderer& r) { DraftPageMarkers(page, r); }

void ipe_IPEditor::Draft(gdr_Renderer& r, int page) {
    DraftPageMarkers(page, r);
    // Highlights do not depend on the display switch, so they show even when the markers are off.
    if (ipe_PDO* pdo = GetIPPDO(page)) pdo->DrawHighlights(r);
}

void ipe_IPEditor::Paint(gdr_Renderer& r, int page) { Draft(r, page); }

void ipe_IPEditor::PickPage(int page, gdr_ASelector& selector) {
    ipe_PDO* pdo = GetIPPDO(page);
    if (!pdo) return;
    // Hits are collected in a local set and then appended, which keeps hits already in the working
    // set.
    gdy_CompositeHitSet hits;
    pdo->Pick(selector, hits);
    if (gdy_CompositeHitSet* working = GetCurrentHitSet()) working->AddCompositeHitSet(hits);
}

void ipe_IPEditor::Select(gdr_ASelector& selector) {
    for (int i = 0; i < GetNumPages(); ++i)
        if (const int page = GetVisiblePage(i)) PickPage(page, selector);
}

void ipe_IPEditor::HighlightIP(const ipe_HitRecord* hit, bool on, int level) {
    if (!hit) return;
    if (ipe_PDO* pdo = GetIPPDO(static_cast<int>(hit->InstanceId())))
        pdo->HighlightNumber(static_cast<int>(hit->Number()), on, level);
}
