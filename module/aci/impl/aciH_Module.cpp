#include "aci/impl/aciH_Kernel.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

// The kernel itself: memory routing, modeller and components, options and caches.
CAE_MODULE_FRAME(aciH, aciH_StartKernel, aciH_StopKernel)
