#include "acm/impl/acm_AttribRegistry.h"
#include "acm/impl/acm_FacetManager.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

namespace {

// The module's mesh manager is installed first: without it nothing can be faceted, and the rest
// of the start-up is skipped. The restore definitions of the mesh-control attributes extend
// those of the aci module, which starts first.
void acm_StartUp() {
    if (!acm_InstallFacetManager()) return;
    acm_RegisterAttributeRestoreDefs();
}

void acm_ShutDown() { acm_UnregisterAttributeRestoreDefs(); }

}  // namespace

CAE_MODULE_FRAME(acm, acm_StartUp, acm_ShutDown)
