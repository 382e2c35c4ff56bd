#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "skc/impl/skc_UndoRedoStack.h"

namespace {

void skc_StartUp() {
    skc_UndoRedoStack::CreateStore();
}

void skc_ShutDown() {
    skc_UndoRedoStack::FreeStore();
}

}  // namespace

CAE_MODULE_FRAME(skc, skc_StartUp, skc_ShutDown)
