// Start and stop of the constraint sketch module: the start registers the stored schema of the
// sketch's classes (skc_StoredSchema.cpp).
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "skc/impl/skc_StoredSchema.h"

namespace {

void skc_StartUp() { skc_RegisterClassMetadata(); }

}  // namespace

CAE_MODULE_FRAME(skc, skc_StartUp, cae_NoModuleWork)
