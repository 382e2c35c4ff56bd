/*
 * Resolves a hit record to a point in a geometric model, either through the evaluated
 * representation or through the display geometry's body. The scripting overloads first extract the
 * record from a value and then take the evaluated route. Each step passes null on, so callers need
 * only test the final result.
 */
#include "ipe/impl/ipe_GetIP.h"

#include "app/gdy/gdy_DisplayRep.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_IPIntObj.h"
#include "ipe/impl/ipe_InterfaceObj.h"

const gml_Interesting_point* ipe_GetIP(const ftr_EvaluatedRep& rep, const ipe_HitRecord& hit) {
    const gml_GeometricModel* model = brp_ConstGetGM(&rep, hit.InstanceId());
    // Point numbers start at 1, so 0 is turned away before the model is asked.
    return model && hit.Number() != 0 ? model->FindInterestingPoint(static_cast<int>(hit.Number())) : nullptr;
}

const gml_Interesting_point* ipe_GetIP(const gdy_DisplayRep& rep, const ipe_HitRecord* hit) {
    if (!hit || hit->Number() == 0) return nullptr;
    const auto* geom = dynamic_cast<const brp_DisplayGeom*>(rep.GetDisplayDataByType(hit->InstanceId(), "brp_DisplayGeom"));
    const brp_Body* body = geom ? geom->GetBody(hit->BodyId()) : nullptr;
    const gml_GeometricModel* model = body ? body->Model() : nullptr;
    return model ? model->FindInterestingPoint(static_cast<int>(hit->Number())) : nullptr;
}

// The returned pointer refers to the record inside the scripting value and is valid only as long
// as that value lives.
const ipe_HitRecord* ipe_RecordOf(const omu_Primitive* value) {
    if (const auto* element = dynamic_cast<const ipe_InterfaceObj*>(value)) return &element->Hit();
    if (const auto* made = dynamic_cast<const ipe_IPIntObj*>(value)) return &made->Hit();
    return nullptr;
}

namespace {

const gml_Interesting_point* Found(const ftr_EvaluatedRep& rep, const ipe_HitRecord* hit, unsigned& instanceId) {
    if (!hit) return nullptr;
    // The instance is set as soon as there is a record, even if the point is then not found;
    // without a record it is left untouched.
    instanceId = hit->InstanceId();
    return ipe_GetIP(rep, *hit);
}

}  // namespace

const gml_Interesting_point* ipe_GetIP(const ftr_EvaluatedRep& rep, const omu_PrimTuple& tuple, unsigned& instanceId) {
    // An element of the sequence first, then a point made by a command, as a script may give either.
    for (std::size_t i = 0; i < tuple.Size(); ++i)
        if (dynamic_cast<const ipe_InterfaceObj*>(tuple.Get(i))) return Found(rep, ipe_RecordOf(tuple.Get(i)), instanceId);
    // Reached only if the whole tuple holds no sequence element, so an element at index 1 wins
    // over a made point at index 0.
    for (std::size_t i = 0; i < tuple.Size(); ++i)
        if (dynamic_cast<const ipe_IPIntObj*>(tuple.Get(i))) return Found(rep, ipe_RecordOf(tuple.Get(i)), instanceId);
    return nullptr;
}

const gml_Interesting_point* ipe_GetIP(const ftr_EvaluatedRep& rep, omu_Arguments& args, const std::string& keyword,
                                       unsigned& instanceId) {
    const omu_Primitive* value = keyword.empty() ? args.Next("ip", false) : args.FindKeyword(keyword.c_str());
    return Found(rep, ipe_RecordOf(value), instanceId);
}
