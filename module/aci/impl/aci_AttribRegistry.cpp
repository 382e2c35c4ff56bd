/*
 * Switches restore support for the module's attribute classes on and off by walking one constant
 * table of function pairs. Both functions of a pair come from ACI_ATTRIB_DEFINE: the first creates
 * the class's restore definition and method table, the second deletes them. A class absent from
 * the table gets neither from these calls.
 */
#include "aci/impl/aci_AttribRegistry.h"

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_AxisDatum.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyDimension.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CoordSysDatum.h"
#include "aci/impl/aci_DatumFeature.h"
#include "aci/impl/aci_DatumHolder.h"
#include "aci/impl/aci_ElemGeomSenseProp.h"
#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_MyProperty.h"
#include "aci/impl/aci_PartPropHolder.h"
#include "aci/impl/aci_PartProperty.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_PlaneDatum.h"
#include "aci/impl/aci_PointDatum.h"
#include "aci/impl/aci_Property.h"
#include "aci/impl/aci_RefNode.h"
#include "aci/impl/aci_RefNodeHolder.h"
#include "aci/impl/aci_SeamCrackProp.h"
#include "aci/impl/aci_SeamTag.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_SidedSet.h"
#include "aci/impl/aci_TracingMark.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_VirtualTopoProp.h"

namespace {
struct Entry {
    void (*reg)();
    void (*unreg)();
};

// T must use ACI_ATTRIB_FUNCTIONS, which declares both static functions.
#define ACI_ENTRY(T) Entry{&T::RegisterRestoreDef, &T::UnregisterRestoreDef}

// In the module's order of registration.
const Entry kEntries[] = {
    ACI_ENTRY(AttribWPJ),
    ACI_ENTRY(aci_BackPointer),
    ACI_ENTRY(aci_ModOp),
    ACI_ENTRY(aci_AxisDatum),
    ACI_ENTRY(aci_BodyDimension),
    ACI_ENTRY(aci_BoolMark),
    ACI_ENTRY(aci_CoordSysDatum),
    ACI_ENTRY(aci_DatumFeature),
    ACI_ENTRY(aci_DatumHolder),
    ACI_ENTRY(aci_Feature),
    ACI_ENTRY(aci_MyProperty),
    ACI_ENTRY(aci_VirtualTopoProp),
    ACI_ENTRY(aci_PartPropHolder),
    ACI_ENTRY(aci_PartProperty),
    ACI_ENTRY(aci_PersAttrib),
    ACI_ENTRY(aci_PlaneDatum),
    ACI_ENTRY(aci_PointDatum),
    ACI_ENTRY(aci_Property),
    ACI_ENTRY(aci_RefNodeHolder),
    ACI_ENTRY(aci_RefNode),
    ACI_ENTRY(aci_SeamTag),
    ACI_ENTRY(aci_Set),
    ACI_ENTRY(aci_SidedSet),
    ACI_ENTRY(aci_TracingMark),
    ACI_ENTRY(aci_ValidMesh),
    ACI_ENTRY(aci_ElemGeomSenseProp),
    ACI_ENTRY(aci_SeamCrackProp),
};
}  // namespace

// A repeated call changes nothing, because each class creates only what its slots lack. A derived
// class may precede its base, as aci_AxisDatum precedes aci_DatumFeature: the base's Subtypes()
// list is a function-local static, built on first use.
void aci_RegisterAttributeRestoreDefs() {
    for (const Entry& e : kEntries) e.reg();
}

// The slots are set back to null, so the classes can be registered again later.
void aci_UnregisterAttributeRestoreDefs() {
    for (const Entry& e : kEntries) e.unreg();
}
