#pragma once
// Helpers shared by the source files of gml_CoedgeGI (not for use outside the module).

#include "cax/impl/cax_Types.h"

struct cax_COEDGE;
struct cax_EDGE;

namespace gml_coedge {

constexpr cax_Point kOrigin{0, 0, 0};

// With debug flag 814 above 0, the failure of a flat-interface call of the operation.
void ApiFailed(const char* operation);

// Flag query of the coedge: the flag when the call succeeded, false otherwise.
bool CoedgeFlag(cax_COEDGE coedge, int (*query)(cax_COEDGE*, int*));
// The same for the edge; false for a null edge.
bool EdgeFlag(cax_EDGE edge, int (*query)(cax_EDGE*, int*));

}  // namespace gml_coedge
