#pragma once
// The display data of the datums of one instance (or of the part itself): the datum records as
// the viewer shows them, by datum id, owned. The display representation files it under the
// instance id (ftr_DisplayRep::GetDatum).
#include <map>
#include <memory>

#include "app/dtu/dtu_Datum.h"
#include "app/ftr/ftr_DisplayRep.h"

class dtf_DisplayDatum : public ftr_DisplayData {
public:
    dtf_DisplayDatum() = default;
    dtf_DisplayDatum(const dtf_DisplayDatum&) = delete;
    dtf_DisplayDatum& operator=(const dtf_DisplayDatum&) = delete;

    // Takes the record over; it replaces the record of the same datum id.
    void AddDatum(dtu_Datum* datum);
    // The record of a datum id, null when the display shows none.
    const dtu_Datum* GetDatum(unsigned datumId) const;
    int NumDatums() const { return static_cast<int>(m_Datums.size()); }

private:
    std::map<unsigned, std::unique_ptr<dtu_Datum>> m_Datums;
};
