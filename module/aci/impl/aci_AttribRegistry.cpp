#include "aci/impl/aci_AttribRegistry.h"

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyDimension.h"
#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_PartPropHolder.h"
#include "aci/impl/aci_PartProperty.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_Property.h"
#include "aci/impl/aci_SeamTag.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_SidedSet.h"
#include "aci/impl/aci_TracingMark.h"

namespace {
struct Entry {
    void (*reg)();
    void (*unreg)();
};

#define ACI_ENTRY(T) Entry{&T::RegisterRestoreDef, &T::UnregisterRestoreDef}

// In the module's order of registration. The datum, holder, reference-node, Boolean-mark,
// valid-mesh, seam-crack, element-sense, virtual-topology and user-property classes join this
// table where they stand in that order as they are added.
const Entry kEntries[] = {
    ACI_ENTRY(AttribWPJ),
    ACI_ENTRY(aci_BackPointer),
    ACI_ENTRY(aci_ModOp),
    // aci_AxisDatum
    ACI_ENTRY(aci_BodyDimension),
    // aci_BoolMark, aci_CoordSysDatum, aci_DatumFeature, aci_DatumHolder
    ACI_ENTRY(aci_Feature),
    // aci_MyProperty, aci_VirtualTopoProp
    ACI_ENTRY(aci_PartPropHolder),
    ACI_ENTRY(aci_PartProperty),
    ACI_ENTRY(aci_PersAttrib),
    // aci_PlaneDatum, aci_PointDatum
    ACI_ENTRY(aci_Property),
    // aci_RefNodeHolder, aci_RefNode
    ACI_ENTRY(aci_SeamTag),
    ACI_ENTRY(aci_Set),
    ACI_ENTRY(aci_SidedSet),
    ACI_ENTRY(aci_TracingMark),
    // aci_ValidMesh, aci_ElemGeomSenseProp, aci_SeamCrackProp
};
}  // namespace

void aci_RegisterAttributeRestoreDefs() {
    for (const Entry& e : kEntries) e.reg();
}

void aci_UnregisterAttributeRestoreDefs() {
    for (const Entry& e : kEntries) e.unreg();
}
