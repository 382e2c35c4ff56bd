/*
 * Marks the chosen entities as a seam crack by attaching a kernel attribute to each. Recovery of
 * the entities and the loop over them come from rgnF_Property, which calls AttachAttribute for
 * each component; split, merge, kind and dominance are also kept there. This level adds only its
 * own uid, so its record has no fields beyond the base record.
 */
#include "rgn/ftr/impl/rgnF_SeamCrackCreateProp.h"

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxSeamCrack.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "cax/impl/cax_Arrays.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"

rgnF_SeamCrackCreateProp::rgnF_SeamCrackCreateProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                                                   cax_MigrationType split, cax_MigrationType merge,
                                                   cax_PropertyKind kind, unsigned dominance)
    : rgnF_Property(list, components, split, merge, kind, dominance, false) {}

rgnF_SeamCrackCreateProp::rgnF_SeamCrackCreateProp(const rgnF_SeamCrackCreateProp& other)
    : rgnF_Property(other), m_OwnUid(other.m_OwnUid) {}

// The own uid stays with the target; the copy constructor takes that of the source.
rgnF_SeamCrackCreateProp& rgnF_SeamCrackCreateProp::operator=(const rgnF_SeamCrackCreateProp& other) {
    if (this != &other) rgnF_Property::operator=(other);
    return *this;
}

rgnF_SeamCrackCreateProp::rgnF_SeamCrackCreateProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {}

rgnF_SeamCrackCreateProp::~rgnF_SeamCrackCreateProp() = default;

// Only stamp 3 is renewed.
void rgnF_SeamCrackCreateProp::UpdateTimeStamps() {
    UpdateTimeStamp(3, false);
}

bool rgnF_SeamCrackCreateProp::AttachAttribute(gml_GeometricComponent* component, int /*instanceId*/) {
    if (!component) return false;
    int crack = 1;
    // The attribute carries the id of this feature as a list of one element.
    cax_IntArray ids = gml_CowToCax(cow_List<int>{static_cast<int>(GetID())});
    cax_ENTITY entity = component->CaxRepresentation();
    const int status = cax_SeamCrackPropFirstCreation(&entity, &ids, HowToSplit(), HowToMerge(), PropertyKind(),
                                                      static_cast<int>(DominanceLevel()), &crack);
    // The array is cleared whether or not the attribute was created, so the status is kept first
    // and converted to the bool answer afterwards.
    cax_ClearIntArray(&ids);
    return cax_ConvertStatus(status);
}

// When StartWrite answers false, the base record is skipped too.
void rgnF_SeamCrackCreateProp::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
    rgnF_Property::DBWrite(base);
}

void rgnF_SeamCrackCreateProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<rgnF_SeamCrackCreateProp>("rgnF_SeamCrackCreateProp", ClassVersion(),
                                                                       rgnF_Property::TypeId()));
}
