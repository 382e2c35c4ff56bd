/*
 * Hands the mut start-up and shut-down functions to the CAE_MODULE_FRAME macro.
 */
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "mut/impl/mut_Startup.h"

CAE_MODULE_FRAME(mut, mut_StartUp, mut_ShutDown)
