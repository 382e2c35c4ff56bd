/*
 * Implements a control that takes an edge seed away instead of adding an attribute. IsOccludeProp
 * names the edge-seed control as the type it cancels, and AttachAttribute does the removal on the
 * kernel entity of each component it is given. It has no data of its own beyond a uid, so storing
 * it means opening its record and letting the base class write.
 */
#include "rgn/ftr/impl/rgnF_DelEdgeSeedProp.h"

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"

rgnF_DelEdgeSeedProp::rgnF_DelEdgeSeedProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                                           cax_MigrationType split, cax_MigrationType merge, cax_PropertyKind kind,
                                           unsigned dominance)
    : rgnF_Property(list, components, split, merge, kind, dominance, false) {}

rgnF_DelEdgeSeedProp::rgnF_DelEdgeSeedProp(const rgnF_DelEdgeSeedProp& other)
    : rgnF_Property(other), m_OwnUid(other.m_OwnUid) {}

rgnF_DelEdgeSeedProp& rgnF_DelEdgeSeedProp::operator=(const rgnF_DelEdgeSeedProp& other) {
    // The target keeps its own uid; only the copy constructor takes over the source's.
    if (this != &other) rgnF_Property::operator=(other);
    return *this;
}

rgnF_DelEdgeSeedProp::rgnF_DelEdgeSeedProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {}

rgnF_DelEdgeSeedProp::~rgnF_DelEdgeSeedProp() = default;

bool rgnF_DelEdgeSeedProp::IsOccludeProp(unsigned& typeId) const {
    // The id is 599 * 65536 + 10 = 39256074, the dynamic type of rgnF_EdgeSeedProp.
    typeId = rgnF_EdgeSeedProp::TypeId();
    return true;
}

bool rgnF_DelEdgeSeedProp::AttachAttribute(gml_GeometricComponent* component, int /*instanceId*/) {
    // A null component counts as done here, while rgnF_EdgeSeedProp reports it as a failure.
    if (!component) return true;
    cax_ENTITY entity = component->CaxRepresentation();
    (void)cax_MeshPropUtils_DeleteEdgeSeedProp(&entity);
    return true;
}

void rgnF_DelEdgeSeedProp::DBWrite(const cls_WriteVisitor& visitor) const {
    // When the visitor declines the record, the base part must not be written either.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
    rgnF_Property::DBWrite(base);
}

void rgnF_DelEdgeSeedProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<rgnF_DelEdgeSeedProp>("rgnF_DelEdgeSeedProp", ClassVersion(), rgnF_Property::TypeId()));
}
