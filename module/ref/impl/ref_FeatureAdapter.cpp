/*
 * Translates between features and the reference points shown by the editor. Highlighting goes from
 * a feature id to a page's display object, then to the entities the feature itself reports.
 * Selecting goes the other way: the visible pages are picked into a temporary hit set, whose
 * entries are then reduced to feature selections without repeats. The editor pointer may be null,
 * and these operations then do nothing.
 */
#include "ref/impl/ref_FeatureAdapter.h"

#include <algorithm>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "ref/impl/ref_RefPointEditor.h"
#include "ref/impl/ref_RefPointPDO.h"

namespace {
// The page of the part itself.
constexpr unsigned kPartPage = 1000;
}  // namespace

ref_FeatureAdapter::ref_FeatureAdapter(ref_RefPointEditor* editor)
    : ftr_FeatureAdapter(editor), m_Editor(editor), m_Name(omu_Atom::CreateAtom("ref_FeatureAdapter")) {}

void ref_FeatureAdapter::SetFeaturePicking(bool on) {
    if (!m_Editor) return;
    // The pick settings are changed in a copy, which takes effect only when set back.
    sesC_PickGC context = m_Editor->GetPickGC();
    context.SetPickRefPoints(on);
    m_Editor->SetPickGC(context);
}

void ref_FeatureAdapter::HighlightFeature(unsigned featureId, bool on, unsigned kind) {
    if (!m_Editor || !GetDisplayRep()) return;
    std::vector<unsigned> keys;
    GetDisplayRep()->GetDisplayDataIds(keys);
    // An id among the display keys is an instance and doubles as its page number: with keys 1000
    // and 42, id 42 goes to page 42 and id 7 to page 1000.
    const bool instance = std::find(keys.begin(), keys.end(), featureId) != keys.end();
    const unsigned page = instance ? featureId : kPartPage;
    if (ref_RefPointPDO* pdo = m_Editor->GetRefPDO(static_cast<int>(page))) {
        if (instance)
            pdo->HighlightAll(on, 1);
        else
            pdo->HighlightId(static_cast<int>(featureId), on, static_cast<int>(kind));
    }
    const ftr_Feature* feature = GetFeatureList() ? GetFeatureList()->ConstGet(featureId) : nullptr;
    if (!feature) return;
    std::vector<bmg_HitRecord*> first, second;
    feature->GetFeatureEntities(first, second);
    for (int list = 0; list < 2; ++list)
        for (bmg_HitRecord* record : list == 0 ? first : second) {
            if (record->GetKind() != brp_RefHitRecord::kKind) continue;
            // A reference-point entity carries its feature id and instance as a feature hit.
            const auto* point = dynamic_cast<const ftr_FeatureHitRecord*>(static_cast<gdy_HitRecord*>(record));
            if (!point) continue;
            const brp_RefHitRecord hit(static_cast<int>(point->FeatureId()), static_cast<int>(point->InstanceId()), 0.0f);
            m_Editor->HighlightRefPoint(&hit, true, list + 1);
        }
    // The records are freed here, so no return may come between fetching them and these loops.
    for (bmg_HitRecord* record : first) delete record;
    for (bmg_HitRecord* record : second) delete record;
}

void ref_FeatureAdapter::CollectFeatureSelections(gdr_ASelector& selector) {
    if (!m_Editor) return;
    gdy_CompositeHitSet hits;
    gdy_CompositeHitSet* before = m_Editor->GetCurrentHitSet();
    // PickPageRefPoints appends to the editor's current set, so a local one takes its place during
    // the picks. It must be swapped out before this method ends, or the editor would keep a
    // pointer to a dead local.
    m_Editor->SetCurrentHitSet(&hits);
    for (int i = 0; i < m_Editor->GetNumPages(); ++i)
        if (const int page = m_Editor->GetVisiblePage(i)) m_Editor->PickPageRefPoints(page, selector);
    m_Editor->SetCurrentHitSet(before);

    // Cleared before the loop so that FindFeatureId sees only what this pass has appended, which
    // is how repeats are dropped.
    ClearSOL();
    for (int h = 0; h < hits.NumCompositeHits(); ++h) {
        const gdy_CompositeHit* picked = hits.GetNthHit(h);
        const gdy_CompositeHitCTX context = picked->Context();
        for (int k = 0; k < picked->NumHits(); ++k) {
            int id = 0;
            gsl_Point point;
            if (!picked->GetEntry(k, id, point)) continue;
            const brp_RefHitRecord hit(context, static_cast<unsigned>(id), static_cast<float>(picked->Depth()));
            const unsigned instance = hit.InstanceId();
            // Points 7 and 9 picked in instance 42 both give feature 42, and the second is skipped
            // as already found.
            const unsigned feature = instance != kPartPage ? instance : hit.FeatureId();
            if (FindFeatureId(feature) || (feature == 1 && !OwnFeatureAllowed()) ||
                !CheckInstanceFeaturePicking(feature, instance))
                continue;
            AppendSelection(new ftr_FeatureHitRecord(feature, instance, hit.GetDepth(), g3d_Point()));
        }
    }
    m_Editor->ClearSelections();
}
