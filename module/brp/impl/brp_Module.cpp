#include "brp/impl/brp_FormatData.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

namespace {
// The number format lives until the module stops.
void brp_finalize() { brp_FormatData::Release(); }
}  // namespace

CAE_MODULE_FRAME(brp, cae_NoModuleWork, brp_finalize)
