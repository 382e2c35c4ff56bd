#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

CAE_MODULE_FRAME(dtmF, cae_NoModuleWork, cae_NoModuleWork)
