/*
 * Gives the seam crack removal control its construction, persistence and mesh attribute step.
 * AttachAttribute takes the component's mesher entity and hands it to the crack-removing call,
 * while IsOccludeProp names the create control's type as the one this control cancels. The stored
 * record has no attributes of its own: the class keeps just a uid, and all other state is read,
 * copied and written by rgnF_Property.
 */
#include "rgn/ftr/impl/rgnF_SeamCrackDelProp.h"

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxSeamCrack.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "cax/impl/cax_Arrays.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "rgn/ftr/impl/rgnF_SeamCrackCreateProp.h"

rgnF_SeamCrackDelProp::rgnF_SeamCrackDelProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                                             cax_MigrationType split, cax_MigrationType merge, cax_PropertyKind kind,
                                             unsigned dominance)
    : rgnF_Property(list, components, split, merge, kind, dominance, false) {}

rgnF_SeamCrackDelProp::rgnF_SeamCrackDelProp(const rgnF_SeamCrackDelProp& other)
    : rgnF_Property(other), m_OwnUid(other.m_OwnUid) {}

rgnF_SeamCrackDelProp& rgnF_SeamCrackDelProp::operator=(const rgnF_SeamCrackDelProp& other) {
    // The own uid is left alone here, whereas the copy constructor takes it over, so Copy() yields
    // an object with the same uid.
    if (this != &other) rgnF_Property::operator=(other);
    return *this;
}

rgnF_SeamCrackDelProp::rgnF_SeamCrackDelProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {}

rgnF_SeamCrackDelProp::~rgnF_SeamCrackDelProp() = default;

bool rgnF_SeamCrackDelProp::IsOccludeProp(unsigned& typeId) const {
    typeId = rgnF_SeamCrackCreateProp::TypeId();
    return true;
}

bool rgnF_SeamCrackDelProp::AttachAttribute(gml_GeometricComponent* component, int /*instanceId*/) {
    // A null component is the one case that reports false; the result of the removal call is
    // discarded.
    if (!component) return false;
    cax_ENTITY entity = component->CaxRepresentation();
    (void)cax_SeamCrackProp_SeamCrackDelProp(&entity);
    return true;
}

void rgnF_SeamCrackDelProp::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite declines, nothing is written, the base record included.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
    rgnF_Property::DBWrite(base);
}

void rgnF_SeamCrackDelProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<rgnF_SeamCrackDelProp>("rgnF_SeamCrackDelProp", ClassVersion(), rgnF_Property::TypeId()));
}
