#pragma once
// The lookup of an edge's interesting point by rule, which the point reference needs for the
// hit records of its edge-centre and edge-middle methods. The lookup belongs to the interesting
// points (ipe), a module on the display layer above this one, so it cannot be called from here:
// ipe installs it at its start and removes it at its stop. Without it (a program that does not
// load that layer) those hit records are null.
#include "cax/impl/cax_IPRules.h"

class ftr_EvaluatedRep;
class gdy_HitRecord;
class gml_CoedgeGI;

// A new hit record (the caller owns it) naming the first interesting point of the rule on the
// edge in the instance's model, or null when there is none.
using gmu_IPOnEdgeFinder = gdy_HitRecord* (*)(unsigned instanceId, const ftr_EvaluatedRep& rep,
                                              const gml_CoedgeGI& edge, cax_IPRules rule);

// Installs the lookup (null removes it).
void gmu_SetIPOnEdgeFinder(gmu_IPOnEdgeFinder finder);
gmu_IPOnEdgeFinder gmu_GetIPOnEdgeFinder();
