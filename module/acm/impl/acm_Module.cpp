#include "acm/impl/acm_AttribRegistry.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

namespace {

// The module's kernel mesh manager is installed here once the faceting layer provides it; the
// restore definitions of the mesh-control attributes extend those of the aci module, which
// starts first.
void acm_StartUp() { acm_RegisterAttributeRestoreDefs(); }

void acm_ShutDown() { acm_UnregisterAttributeRestoreDefs(); }

}  // namespace

CAE_MODULE_FRAME(acm, acm_StartUp, acm_ShutDown)
