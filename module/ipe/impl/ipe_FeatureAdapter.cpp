/*
 * Turns a feature's entity records into highlight calls on the editor, skipping those that are not
 * interesting points. The list a record came from sets its level, and unknown features are
 * ignored.
 */
#include "ipe/impl/ipe_FeatureAdapter.h"

#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "ipe/impl/ipe_IPEditor.h"

ipe_FeatureAdapter::ipe_FeatureAdapter(ipe_IPEditor* editor)
    : ftr_FeatureAdapter(editor), m_Editor(editor), m_Name(omu_Atom::CreateAtom("ipe_FeatureAdapter")) {}

void ipe_FeatureAdapter::HighlightFeature(unsigned featureId, bool on, unsigned) {
    const ftr_Feature* feature = GetFeatureList() ? GetFeatureList()->ConstGet(featureId) : nullptr;
    if (!feature) return;
    std::vector<bmg_HitRecord*> first, second;
    feature->GetFeatureEntities(first, second);
    for (int list = 0; list < 2; ++list)
        for (bmg_HitRecord* record : list == 0 ? first : second) {
            if (!m_Editor || (record->GetKind() != ipe_HitRecord::kHitRecordKind &&
                               record->HitRecType() != ipe_HitRecord::kHitRecordKind))
                continue;
            // An interesting-point entity carries the instance and the point's number.
            const ipe_HitRecord hit(record->InstanceId(), 1u, record->Index(), 0.0f);
            // Only the hit's instance and number are read by HighlightIP, so the fixed body 1 and
            // depth 0 have no effect.
            m_Editor->HighlightIP(&hit, on, list + 1);
        }
    // The records belong to this method once fetched; separate loops free the skipped ones too.
    for (bmg_HitRecord* record : first) delete record;
    for (bmg_HitRecord* record : second) delete record;
}
