#pragma once
// Lookups of interesting points of a part instance's geometric model.
#include "cax/impl/cax_IPRules.h"
#include "ipe/impl/ipe_HitRecord.h"

class ftr_EvaluatedRep;
class gml_CoedgeGI;

// The first interesting point of the rule on the coedge's edge (either coedge of it) in the
// instance's model: instance id, the model's persistent id as body id, the point's number, depth
// 0. The empty record (all 0) when there is none or the instance has no model.
ipe_HitRecord ipe_FindIPOnEdge(unsigned instanceId, const ftr_EvaluatedRep& rep, const gml_CoedgeGI& edge,
                               cax_IPRules rule);

// The same lookup as a new record (the caller owns it), null when there is no such point: the
// form the point references on model geometry call (gmu_IPOnEdge.h), installed at module start.
gdy_HitRecord* ipe_NewIPOnEdgeHit(unsigned instanceId, const ftr_EvaluatedRep& rep, const gml_CoedgeGI& edge,
                                  cax_IPRules rule);
