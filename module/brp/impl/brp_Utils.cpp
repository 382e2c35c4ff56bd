#include "brp/impl/brp_Utils.h"

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

constexpr int kGeometryHitRecord = 1000;

// The integrator of a model with integrated virtual components, or null.
const gml_VirtualCompIntegrator* Integrator(const gml_GeometricModel* model) {
    const gml_VirtualCompIntegrator* integrator = model->GetVirtualCompIntegrator();
    return integrator && integrator->HasVirtualComps() ? integrator : nullptr;
}

// The position (1-based) in one of the integrator's lists of virtual components.
const gml_GeometricComponent* VirtualAt(const gml_VirtualCompIntegrator& integrator, gml_CompType kind, int n) {
    const auto& list = integrator.VirtualComps(kind);
    return n >= 1 && n <= list.length() ? list.at(n - 1) : nullptr;
}

}  // namespace

const gml_GeometricModel* brp_ConstGetGM(const ftr_EvaluatedRep* rep, unsigned instanceId) {
    const brp_EvaluatedGeom* geometry = rep ? brp_EvaluatedGeom::Cast(rep->GetGeom(instanceId)) : nullptr;
    return geometry ? geometry->ConstGetGM() : nullptr;
}

gml_CompType brp_CompTypeOfHitCode(int code) {
    switch (code) {
        case 12:
            return VERTEX_TYPE;
        case 11:
            return COEDGE_TYPE;
        case 10:
            return FACE_TYPE;
        case 9:
            return CELL_TYPE;
        default:
            return INVALID_COMP_TYPE;
    }
}

const gml_GeometricComponent* brp_GetGC(const gml_GeometricModel* model, gml_CompType kind, int index,
                                        bool softVirtualTopology) {
    if (!model || index < 1) return nullptr;
    switch (kind) {
        case VERTEX_TYPE: {
            if (!softVirtualTopology) return model->GetVertex(index);
            const gml_VirtualCompIntegrator* integrator = Integrator(model);
            return integrator ? VirtualAt(*integrator, VERTEX_TYPE, index) : nullptr;
        }
        case COEDGE_TYPE: {
            if (!softVirtualTopology) return model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(index)));
            const gml_VirtualCompIntegrator* integrator = Integrator(model);
            if (!integrator || index > integrator->SoftEdgeCount()) return nullptr;
            return VirtualAt(*integrator, COEDGE_TYPE, integrator->SoftEdgeToCoedge(index));
        }
        case FACE_TYPE:
            return model->GetFace(index);
        case CELL_TYPE:
            return model->GetCell(index);
        default:
            return nullptr;
    }
}

bool brp_ConvertCompHitSetToGml(const gdy_CompositeHitSet* hits, const ftr_EvaluatedRep& rep,
                                cow_List<gml_InstanceGC>& out) {
    if (!hits) return true;
    bool all = true;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (!hit) continue;
        const gdy_CompositeHitCTX context = hit->Context();
        if (context.hitRecKind != kGeometryHitRecord) {
            all = false;
            continue;
        }
        const gml_GeometricModel* model = brp_ConstGetGM(&rep, context.instanceId);
        const gml_CompType kind = brp_CompTypeOfHitCode(context.compHitCode);
        cow_List<int> ids;
        hit->GetIndices(ids);
        for (int i = 0; i < ids.Size(); ++i) {
            const gml_GeometricComponent* gc = brp_GetGC(model, kind, ids[i], context.softVirtualTopology);
            if (gc)
                out.Append(gml_InstanceGC(gc, context.instanceId));
            else
                all = false;
        }
    }
    return all;
}
