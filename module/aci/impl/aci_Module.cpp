#include "aci/impl/aciH_Kernel.h"
#include "aci/impl/aci_Interface.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

namespace {

void aci_StartUp() {
    aciH_Touch();
    // TODO(attributes): register the restore definitions of the 27 kernel attribute classes
    // here, in this order: AttribWPJ, aci_BackPointer, aci_ModOp, aci_AxisDatum,
    // aci_BodyDimension, aci_BoolMark, aci_CoordSysDatum, aci_DatumFeature, aci_DatumHolder,
    // aci_Feature, aci_MyProperty, aci_VirtualTopoProp, aci_PartPropHolder, aci_PartProperty,
    // aci_PersAttrib, aci_PlaneDatum, aci_PointDatum, aci_Property, aci_RefNodeHolder,
    // aci_RefNode, aci_SeamTag, aci_Set, aci_SidedSet, aci_TracingMark, aci_ValidMesh,
    // aci_ElemGeomSenseProp, aci_SeamCrackProp.
    aci_StartInterface();
    aci_InstallInterruptChecker();
}

void aci_ShutDown() {
    aci_StopInterface();
    // TODO(attributes): unregister the 27 restore definitions, in the order of registration.
}

}  // namespace

CAE_MODULE_FRAME(aci, aci_StartUp, aci_ShutDown)
