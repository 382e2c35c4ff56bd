#pragma once
// How the references to datums read a datum: the record of the datum id in the evaluated datum
// store of its instance, copied and moved by the instance's placement, so that a datum of a
// part instance is seen where the instance puts it. Instance 0 stands for the part itself
// (1000), as everywhere.
#include <memory>

#include "app/dtu/dtu_Datum.h"
#include "app/gsl/gsl_Matrix.h"

class ftr_FeatureList;

// The parent feature id of a reference to a datum: the instance when the datum lies in another
// instance, else the datum feature itself.
unsigned dtmF_ParentFeatureId(unsigned datumId, unsigned instanceId);

// A moved copy of the record (the caller owns it); null without a list, without a store for the
// instance or when the store has no record of the id. `transform`, when given, receives the
// instance's placement.
std::unique_ptr<dtu_Datum> dtmF_FetchDatum(const ftr_FeatureList* list, unsigned instanceId, unsigned datumId,
                                           gsl_Matrix* transform = nullptr);
