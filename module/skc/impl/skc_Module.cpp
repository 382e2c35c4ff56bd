// Start and stop of the constraint sketch module: the start registers the stored schema of the
// sketch's classes (skc_StoredSchema.cpp) and makes the undo/redo store, the stop frees the store
// with every state it holds.
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "skc/impl/skc_StoredSchema.h"
#include "skc/impl/skc_UndoRedoStack.h"

namespace {

void skc_StartUp() {
    skc_RegisterClassMetadata();
    skc_UndoRedoStack::CreateStore();
}

void skc_ShutDown() {
    skc_UndoRedoStack::FreeStore();
}

}  // namespace

CAE_MODULE_FRAME(skc, skc_StartUp, skc_ShutDown)
