#include "ipe/impl/ipe_FindIPOnEdge.h"

#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"


ipe_HitRecord ipe_FindIPOnEdge(unsigned instanceId, const ftr_EvaluatedRep& rep, const gml_CoedgeGI& edge,
                               cax_IPRules rule) {
    const gml_GeometricModel* model = brp_ConstGetGM(&rep, instanceId);
    if (!model) return {};
    // The count is asked again at every step: finding a point may build the list.
    for (int n = 1; n <= model->GetNumIPs(); ++n) {
        const gml_Interesting_point* ip = model->FindInterestingPoint(n);
        if (!ip || !ip->component || ip->kind != static_cast<int>(rule)) continue;
        if (ip->component != &edge && !edge.SameEdge(ip->component)) continue;
        return ipe_HitRecord(instanceId, static_cast<unsigned>(model->GetPID()), static_cast<unsigned>(n), 0.0f);
    }
    return {};
}

gdy_HitRecord* ipe_NewIPOnEdgeHit(unsigned instanceId, const ftr_EvaluatedRep& rep, const gml_CoedgeGI& edge,
                                  cax_IPRules rule) {
    const ipe_HitRecord hit = ipe_FindIPOnEdge(instanceId, rep, edge, rule);
    // Number 0 names no point: a record of it would name nothing to the caller.
    return hit.Number() != 0 ? new ipe_HitRecord(hit) : nullptr;
}
