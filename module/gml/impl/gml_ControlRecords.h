#pragma once
// Builders of the value records of the mesh controls from their stored fields, as the stored
// controls and the scripting layer hand them over.
#include "app/cls/cls_xp1DArrayListDouble.h"
#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_SeedControls.h"

// A seed record with the given fields. The list's values become the explicit positions only for
// a status argument of 4 and a list that is not empty (the stored controls drop them anyway).
cax_SeedControls gml_makeSeedControls(cax_SeedStatus status, cax_SeedType type, cax_SeedCreator creator, int numElems,
                                      double approxElemSz, double lfRatio, const cls_xp1DArrayListDouble& positions);
