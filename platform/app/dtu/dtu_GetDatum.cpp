/*
 * Finds the picked datum in two lookups, by instance and then by datum id, without transferring
 * ownership.
 */
#include "app/dtu/dtu_GetDatum.h"

#include "app/dtf/dtf_DisplayDatum.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gdy/gdy_DisplayRep.h"

const dtu_Datum* dtu_GetDatum(const dtf_HitRecord& hit, const gdy_DisplayRep& rep) {
    const dtf_DisplayDatum* datums = rep.GetDatum(hit.GetInstanceId());
    return datums ? datums->GetDatum(hit.GetDatumId()) : nullptr;
}
