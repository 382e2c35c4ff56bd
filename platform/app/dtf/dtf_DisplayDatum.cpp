/*
 * Files datum records by their own id in an owning map; a null is ignored.
 */
#include "app/dtf/dtf_DisplayDatum.h"

void dtf_DisplayDatum::AddDatum(dtu_Datum* datum) {
    if (datum) m_Datums[datum->DatumId()].reset(datum);
}

const dtu_Datum* dtf_DisplayDatum::GetDatum(unsigned datumId) const {
    auto it = m_Datums.find(datumId);
    return it == m_Datums.end() ? nullptr : it->second.get();
}
