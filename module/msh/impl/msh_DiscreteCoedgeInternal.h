#pragma once
// Helpers shared by the source files of msh_DiscreteCoedge (not for use outside the module).

#include "app/gsl/gsl_Point.h"

class bme_NodeData;
class gml_CoedgeGI;

namespace msh_coedge {

gsl_Point NodePoint(const bme_NodeData& nodes, unsigned node);
// Whether the coedge starts and ends at one vertex (false for none).
bool IsClosed(const gml_CoedgeGI* coedge);

}  // namespace msh_coedge
