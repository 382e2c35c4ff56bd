/*
 * Turns picks of b-rep vertices, edges and faces into feature selections, and feature ids back
 * into highlighted geometry. Both directions go through the displayed body of an instance, which
 * maps entity indices to the ids of the features that made them and the reverse. Collecting
 * borrows the editor's picking machinery by swapping in a hit set of its own for the length of the
 * re-pick, then filters what was caught into selection records. Highlighting visits the displayed
 * instances that have a page and falls back from faces and edges to vertices and reported
 * entities.
 */
#include "brp/impl/brp_FeatureAdapter.h"

#include <algorithm>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/omu/omu_Varray.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_HitRecord.h"

namespace {

// The displayed body of the instance (body id 1 of its display geometry); null without one.
brp_Body* BodyOf(const gdy_DisplayRep* rep, unsigned key) {
    if (!rep) return nullptr;
    // The cast gives null when the key has no geometry or geometry of another kind, so callers
    // skip such instances.
    auto* geom = dynamic_cast<brp_DisplayGeom*>(rep->GetGeom(key));
    return geom ? geom->GetBody(1) : nullptr;
}

}  // namespace

brp_FeatureAdapter::brp_FeatureAdapter(brp_DisplayEditor* editor)
    : ftr_FeatureAdapter(editor), m_Editor(editor), m_Name(omu_Atom::CreateAtom("brp_FeatureAdapter")) {}

void brp_FeatureAdapter::SetFeaturePicking(bool on) {
    if (!m_Editor) return;
    // The context is a copy, so the changes take effect only once it is handed back by SetPickGC.
    sesC_PickGC context = m_Editor->GetPickGC();
    context.SetPickVertices(on);
    context.SetPickEdges(on);
    context.SetPickFaces(on);
    m_Editor->SetPickGC(context);
}

void brp_FeatureAdapter::CollectFeatureSelections(gdr_ASelector& selector) {
    if (!m_Editor) return;
    // This local set receives the picks. The editor holds a pointer to it while picking, so the
    // previous set has to be back in place before this function returns.
    gdy_CompositeHitSet hits;
    gdy_CompositeHitSet* before = m_Editor->GetCurrentHitSet();
    m_Editor->SetCurrentHitSet(&hits);
    for (int i = 0; i < m_Editor->GetNumPages(); ++i)
        if (const int page = m_Editor->GetVisiblePage(i)) m_Editor->PickPageAgain(page, selector);
    m_Editor->SetCurrentHitSet(before);

    ClearSOL();
    for (int n = 0; n < hits.NumCompositeHits(); ++n) {
        const gdy_CompositeHit* hit = hits.GetNthHit(n);
        if (!hit || hit->IsEmpty()) continue;
        const unsigned key = hit->InstanceId();
        const brp_Body* body = BodyOf(GetDisplayRep(), key);
        if (!body) continue;
        for (int k = 0; k < hit->NumHits(); ++k) {
            int index = 0;
            gsl_Point point;
            // Fills in the entity index and the picked point; an entry that yields neither is
            // dropped.
            if (!hit->GetEntry(k, index, point)) continue;
            int feature = 0;
            switch (hit->CompHitType()) {
                case gdy_COMPHIT_EDGES: feature = body->EdgeFeatureId(index); break;
                case gdy_COMPHIT_FACES: feature = body->FaceFeatureId(index); break;
                case gdy_COMPHIT_VERTICES: feature = body->VertexFeatureId(index); break;
                // The continue belongs to the loop over k, so hits of other kinds never reach the
                // filter below.
                default: continue;
            }
            const unsigned id = static_cast<unsigned>(feature);
            // Finding the id among the selections keeps one record per feature: if faces 3 and 4
            // both come from feature 7, face 3 adds the record with its depth and point, and face
            // 4 is skipped.
            if (feature <= 0 || FindFeatureId(id) || (id == 1 && !OwnFeatureAllowed()) ||
                !CheckInstanceFeaturePicking(id, key))
                continue;
            AppendSelection(new ftr_FeatureHitRecord(id, key, hit->Depth(),
                                                     g3d_Point(static_cast<float>(point.X()), static_cast<float>(point.Y()), static_cast<float>(point.Z()))));
        }
    }
    m_Editor->ClearSelections();
}

void brp_FeatureAdapter::HighlightFeature(unsigned featureId, bool on, unsigned style) {
    if (!m_Editor || !GetDisplayRep()) return;
    std::vector<unsigned> keys;
    GetDisplayRep()->GetDisplayDataIds(keys);
    std::vector<int> pages;
    m_Editor->GetPageNums(pages);
    // A feature id that is itself an instance key narrows the loop to that instance, which then
    // takes the whole-body branch; otherwise each displayed instance is searched for the feature's
    // entities.
    if (std::find(keys.begin(), keys.end(), featureId) != keys.end()) keys = {featureId};
    const int level = static_cast<int>(style);
    for (unsigned key : keys) {
        if (std::find(pages.begin(), pages.end(), static_cast<int>(key)) == pages.end()) continue;
        const brp_Body* body = BodyOf(GetDisplayRep(), key);
        if (!body) continue;
        if (featureId == key) {
            m_Editor->HighlightGC(brp_HitRecord(brp_HitRecord::BODY, key, 1, 0, 0), on, level);
            continue;
        }
        const int feature = static_cast<int>(featureId);
        omu_Varray<int> faces, edges, vertices;
        body->FacesOfFeature(feature, faces);
        for (int i = 0; i < faces.length(); ++i)
            m_Editor->HighlightGC(brp_HitRecord(brp_HitRecord::FACE, key, 1, faces[i], 0), on, level);
        // The last argument depends on the faces just collected, so the face query has to run
        // first.
        body->EdgesOfFeature(feature, edges, faces.length() > 0 ? 3 : 0);
        for (int i = 0; i < edges.length(); ++i)
            m_Editor->HighlightGC(brp_HitRecord(brp_HitRecord::EDGE, key, 1, edges[i], 0), on, level);
        // Moves on to the next instance, not out of the function, since the same feature may have
        // entities there too.
        if (faces.length() > 0 || edges.length() > 0) continue;
        body->VerticesOfFeature(feature, vertices);
        for (int i = 0; i < vertices.length(); ++i)
            m_Editor->HighlightGC(brp_HitRecord(brp_HitRecord::VERTEX, key, 1, vertices[i], 0), on, level);
        const ftr_Feature* owner = GetFeatureList() ? GetFeatureList()->ConstGet(featureId) : nullptr;
        if (!owner) continue;
        // The records put into these two lists are owned here: they are highlighted first and
        // deleted at the end of the pass.
        std::vector<bmg_HitRecord*> first, second;
        owner->GetFeatureEntities(first, second);
        for (int list = 0; list < 2; ++list)
            for (bmg_HitRecord* record : list == 0 ? first : second) {
                const auto* geometry = dynamic_cast<const brp_HitRecord*>(static_cast<gdy_HitRecord*>(record));
                // The level comes from the list, not from the style argument: 1 for the first
                // list, 2 for the second.
                if (geometry && record->GetKind() == 1000) m_Editor->HighlightGC(*geometry, on, list + 1);
            }
        for (bmg_HitRecord* record : first) delete record;
        for (bmg_HitRecord* record : second) delete record;
    }
}
