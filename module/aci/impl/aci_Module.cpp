#include "aci/impl/aciH_Kernel.h"
#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_Interface.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

namespace {

void aci_StartUp() {
    aciH_Touch();
    // The restore definitions of the kernel attribute classes, before the interface opens.
    aci_RegisterAttributeRestoreDefs();
    aci_StartInterface();
    aci_InstallInterruptChecker();
}

void aci_ShutDown() {
    aci_StopInterface();
    aci_UnregisterAttributeRestoreDefs();
}

}  // namespace

CAE_MODULE_FRAME(aci, aci_StartUp, aci_ShutDown)
