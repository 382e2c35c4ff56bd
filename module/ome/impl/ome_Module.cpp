#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

CAE_MODULE_FRAME(ome, cae_NoModuleWork, cae_NoModuleWork)
