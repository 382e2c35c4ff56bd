#include "brp/impl/brp_Utils.h"

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_SetMarks.h"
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

namespace {

const gml_GeometricComponent* HitComponent(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit,
                                           brp_HitRecord::brp_CType type) {
    if (hit.Type() != type) return nullptr;
    const gml_GeometricModel* model = brp_ConstGetGM(rep, hit.InstanceId());
    if (!model) return nullptr;
    switch (type) {
        case brp_HitRecord::CELL: return brp_GetGC(*model, gdy_COMPHIT_CELLS, static_cast<int>(hit.Index()));
        case brp_HitRecord::FACE: return brp_GetGC(*model, gdy_COMPHIT_FACES, static_cast<int>(hit.Index()));
        case brp_HitRecord::EDGE: return brp_GetGC(*model, gdy_COMPHIT_EDGES, static_cast<int>(hit.Index()));
        case brp_HitRecord::VERTEX: return brp_GetGC(*model, gdy_COMPHIT_VERTICES, static_cast<int>(hit.Index()));
        default: return nullptr;
    }
}

}  // namespace

const gml_VertexGI* brp_GetVertexGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit) {
    return static_cast<const gml_VertexGI*>(HitComponent(rep, hit, brp_HitRecord::VERTEX));
}
const gml_CoedgeGI* brp_GetCoedgeGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit) {
    return static_cast<const gml_CoedgeGI*>(HitComponent(rep, hit, brp_HitRecord::EDGE));
}
const gml_FaceGI* brp_GetFaceGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit) {
    return static_cast<const gml_FaceGI*>(HitComponent(rep, hit, brp_HitRecord::FACE));
}
const gml_CellGI* brp_GetCellGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit) {
    return static_cast<const gml_CellGI*>(HitComponent(rep, hit, brp_HitRecord::CELL));
}

cow_List<cow_String> brp_GetReinforcementsOnGC(const gml_GeometricComponent* component, int instanceId,
                                               const ftr_FeatureList& list, bool edges) {
    cow_List<cow_String> names;
    const std::vector<gdy_Reinforcement>* reinforcements =
        component ? list.Reinforcements(static_cast<unsigned>(instanceId)) : nullptr;
    if (!reinforcements || reinforcements->empty()) return names;
    cow_List<int> setIds = gml_ComponentSetIds(component);
    const gml_GeometricModel* model = component->Model();
    if (edges && component->CompType() == COEDGE_TYPE && model) {
        const int edge = model->CoedgeToEdge(static_cast<unsigned>(component->GetGCIndex()));
        if (const omu_Varray<int>* ring = edge > 0 ? model->EdgeCoedgeList(static_cast<unsigned>(edge)) : nullptr)
            for (int c : *ring)
                if (c != component->GetGCIndex()) setIds.Concatenate(gml_ComponentSetIds(model->GetCoedge(c)));
    }
    for (const gdy_Reinforcement& r : *reinforcements)
        if (setIds.IsMember(r.setId)) names.Append(r.name);
    return names;
}
