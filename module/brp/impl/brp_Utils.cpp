#include "brp/impl/brp_Utils.h"

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VertexGI.h"

const gml_GeometricModel* brp_ConstGetGM(const ftr_EvaluatedRep* rep, unsigned instanceId) {
    if (!rep) return nullptr;
    const brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(rep->GetGeom(instanceId));
    return geom ? geom->ConstGetGM() : nullptr;
}

const gml_CoedgeGI* brp_GetCoedgeGI(const gml_GeometricModel& model, unsigned edge) {
    if (edge == 0) return nullptr;
    const int coedge = model.EdgeToCoedge(edge);
    return coedge > 0 ? model.GetCoedge(coedge) : nullptr;
}

const gml_GeometricComponent* brp_GetGC(const gml_GeometricModel& model, int compHitCode, int index) {
    if (index <= 0) return nullptr;
    switch (compHitCode) {
        case gdy_COMPHIT_CELLS: return model.GetCell(index);
        case gdy_COMPHIT_FACES: return model.GetFace(index);
        case gdy_COMPHIT_EDGES: return brp_GetCoedgeGI(model, static_cast<unsigned>(index));
        case gdy_COMPHIT_VERTICES: return model.GetVertex(index);
        default: return nullptr;
    }
}

bool brp_ConvertCompHitSetToGml(const gdy_CompositeHitSet* hits, const ftr_EvaluatedRep& rep,
                                cow_List<gml_InstanceGC>& out) {
    if (!hits) return true;
    bool all = true;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (!hit || hit->HitRecType() != gdy_HITREC_GEOMETRY) {
            all = false;
            continue;
        }
        const gml_GeometricModel* model = brp_ConstGetGM(&rep, hit->InstanceId());
        cow_List<int> indices;
        hit->GetIndices(indices);
        for (int index : indices) {
            const gml_GeometricComponent* gc = model ? brp_GetGC(*model, hit->CompHitType(), index) : nullptr;
            if (gc)
                out.Append(gml_InstanceGC(gc, hit->InstanceId()));
            else
                all = false;
        }
    }
    return all;
}
