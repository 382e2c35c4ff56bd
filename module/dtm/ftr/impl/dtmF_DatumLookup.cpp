/*
 * Serves references to datums by treating instance ids 0 and 1000 alike, choosing the feature id
 * to depend on, and handing out placed copies of stored records.
 */
#include "dtm/ftr/impl/dtmF_DatumLookup.h"

#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"

namespace {
constexpr unsigned kPart = 1000u;
bool IsPart(unsigned instanceId) { return instanceId == kPart || instanceId == 0u; }
}  // namespace

// Datum 12 gives 12 in the part, but 5 when it lies in instance 5.
unsigned dtmF_ParentFeatureId(unsigned datumId, unsigned instanceId) { return IsPart(instanceId) ? datumId : instanceId; }

std::unique_ptr<dtu_Datum> dtmF_FetchDatum(const ftr_FeatureList* list, unsigned instanceId, unsigned datumId,
                                           gsl_Matrix* transform) {
    if (!list) return nullptr;
    const unsigned instance = IsPart(instanceId) ? kPart : instanceId;
    const ftr_EvaluatedDatum* store = ftr_GetEvalDatum(instance, list->ConstEvaluatedRep());
    if (!store) return nullptr;
    const dtu_Datum* record = store->GetDatum(datumId);
    if (!record) return nullptr;
    std::unique_ptr<dtu_Datum> copy(record->Copy());
    const gsl_Matrix placement = list->ConstEvaluatedRep().GetTransform(instance);
    // Only the copy is moved; the stored record keeps its coordinates, so repeated fetches do not
    // add up placements.
    copy->TransformData(placement);
    if (transform) *transform = placement;
    return copy;
}
