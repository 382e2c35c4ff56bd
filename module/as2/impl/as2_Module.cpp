/*
 * Defines the as2 module's frame, passing cae_NoModuleWork for both work arguments.
 */
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

CAE_MODULE_FRAME(as2, cae_NoModuleWork, cae_NoModuleWork)
