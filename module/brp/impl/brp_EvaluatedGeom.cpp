#include "brp/impl/brp_EvaluatedGeom.h"

#include "app/nex/nex_DynamicCast.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_SetMarks.h"

brp_EvaluatedGeom::brp_EvaluatedGeom(unsigned instanceId) : ftr_EvaluatedData(instanceId) {}

brp_EvaluatedGeom::brp_EvaluatedGeom(unsigned instanceId, gml_GeometricModel* model)
    : ftr_EvaluatedData(instanceId), m_Model(model), m_Exists(model != nullptr) {}

brp_EvaluatedGeom::~brp_EvaluatedGeom() = default;

const gml_GeometricModel* brp_EvaluatedGeom::ConstGetGM() const { return m_Exists ? m_Model.ConstGet() : nullptr; }

gml_GeometricModel* brp_EvaluatedGeom::GetGM(unsigned /*unused*/) {
    if (!m_Owner) return nullptr;
    if (!m_Exists) Set(new gml_GeometricModel());
    return m_Model.Get();
}

void brp_EvaluatedGeom::Set(gml_GeometricModel* model) {
    UpdateTimeStamp();
    if (!m_Exists || m_Model.Get() != model) m_Model = cow_IntrusiveCountedHld<gml_GeometricModel>(model);
    m_Owner = true;
    m_Exists = model != nullptr;
}

brp_EvaluatedGeom* brp_EvaluatedGeom::Copy(bool share, unsigned instanceId) const {
    auto* copy = new brp_EvaluatedGeom(instanceId);
    if (share && ConstGetGM()) {
        copy->m_Model = m_Model;
        copy->m_Exists = true;
        copy->m_Owner = false;
    }
    return copy;
}

void brp_EvaluatedGeom::ClearGeometry() {
    m_Model = cow_IntrusiveCountedHld<gml_GeometricModel>();
    m_Exists = false;
    UpdateTimeStamp();
}

const brp_EvaluatedGeom* brp_EvaluatedGeom::Cast(const ftr_EvaluatedData* data) {
    return data && nex_canDynamicCastPtr(TypeId(), data->DynTypeId()) ? static_cast<const brp_EvaluatedGeom*>(data)
                                                                        : nullptr;
}

brp_EvaluatedGeom* brp_EvaluatedGeom::Cast(ftr_EvaluatedData* data) {
    return data && nex_canDynamicCastPtr(TypeId(), data->DynTypeId()) ? static_cast<brp_EvaluatedGeom*>(data)
                                                                        : nullptr;
}

void brp_EvaluatedGeom::DeleteSetAttributes(int setId, bool /*allStates*/) {
    if (!m_Owner || !m_Exists) return;
    gml_DeleteSetMarks(m_Model.ConstGet(), setId);
}

gml_BaseIGC<gml_FaceGI> brp_EvaluatedGeom::FindEntity(geu_SurfDescriptor* descriptor) const {
    const gml_GeometricModel* model = ConstGetGM();
    if (!model || !descriptor) return {};
    const gml_FaceGI* face = descriptor->FindEntity(model);
    return face ? gml_BaseIGC<gml_FaceGI>(descriptor->PartInst(), face) : gml_BaseIGC<gml_FaceGI>();
}
