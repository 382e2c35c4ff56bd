/*
 * Registers the module's classes with the application at start-up and destroys the mesh undo stack
 * at shutdown; the frame macro at the end ties both functions to the module.
 */
#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshUndoStack.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementData.h"

namespace {
// Type table of component 835: {kind (7 a class record), base type id, class name}; index 0
// holds no class.
const typ_Entry kTypeTable[4] = {
    {0, 0u, nullptr},
    {7, bme_Mesh::TypeId(), "gme_Mesh"},
    {7, 1u, "gme_Reinforcement"},
    {7, 1u, "gme_ReinforcementData"},
};

void gme_StartUp() {
    // The base mesh classes go in first, since the gme_Mesh entry of the table added next names
    // bme_Mesh's type id as its base.
    bme_Mesh::RegisterClasses();
    typ_ArchCompTable::InsertEntry(835, typ_ArchCompEntry(kTypeTable, 4));
    cls_MetadataRegistrar& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    registrar.initClassMetadata(&gme_Mesh::BuildClassMetadata, 3);
    registrar.initClassMetadata(&gme_Reinforcement::BuildClassMetadata, 3);
    registrar.initClassMetadata(&gme_ReinforcementData::BuildClassMetadata, 3);
}

void gme_ShutDown() { gme_MeshUndoStack::Destroy(); }
}  // namespace

CAE_MODULE_FRAME(gme, gme_StartUp, gme_ShutDown)
