/*
 * Implements the part-level counterpart of the edge-seed removal: it deletes the seed from the
 * kernel body of an instance's model. IsOccludeProp names the part-seed control as the type it
 * cancels, and ApplyToModel hands back the kernel layer's status. The record holds the base part
 * only, under this class's own uid.
 */
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"

rgnF_DelPartSeedProp::rgnF_DelPartSeedProp(ftr_FeatureList* list, unsigned instanceId, cax_PartPropKind kind)
    : rgnF_PartProperty(list, instanceId, kind) {}

rgnF_DelPartSeedProp::rgnF_DelPartSeedProp(const rgnF_DelPartSeedProp& other)
    : rgnF_PartProperty(other), m_OwnUid(other.m_OwnUid) {}

rgnF_DelPartSeedProp& rgnF_DelPartSeedProp::operator=(const rgnF_DelPartSeedProp& other) {
    // The uid is left out on purpose of identity: the target stays the same stored object with new
    // base data.
    if (this != &other) rgnF_PartProperty::operator=(other);
    return *this;
}

rgnF_DelPartSeedProp::rgnF_DelPartSeedProp(const cls_ReadVisitor& visitor)
    : rgnF_PartProperty(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {}

rgnF_DelPartSeedProp::~rgnF_DelPartSeedProp() = default;

bool rgnF_DelPartSeedProp::IsOccludeProp(unsigned& typeId) const {
    typeId = rgnF_PartSeedProp::TypeId();
    return true;
}

int rgnF_DelPartSeedProp::ApplyToModel(gml_GeometricModel* model, int /*instanceId*/) {
    // A missing model gives the non-zero status 1 and the kernel is not called.
    if (!model) return 1;
    cax_BODY body = model->GetCaxBody();
    return cax_MeshPropUtils_DeletePartSeedProp(&body);
}

void rgnF_DelPartSeedProp::DBWrite(const cls_WriteVisitor& visitor) const {
    // A declined record ends the write before the base part is started.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    cls_WriteVisitor base(visitor, rgnF_PartProperty::TypeId());
    rgnF_PartProperty::DBWrite(base);
}

void rgnF_DelPartSeedProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<rgnF_DelPartSeedProp>("rgnF_DelPartSeedProp", ClassVersion(),
                                                                    rgnF_PartProperty::TypeId()));
}
