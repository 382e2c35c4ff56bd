#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

CAE_MODULE_FRAME(tet, cae_NoModuleWork, cae_NoModuleWork)
