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
// Type table of component 835: {kind, base type id, class name}.
const typ_Entry kTypeTable[4] = {
    {0, 1u, nullptr},
    {4, bme_Mesh::TypeId(), "gme_Mesh"},
    {4, 1u, "gme_Reinforcement"},
    {4, 1u, "gme_ReinforcementData"},
};

void gme_BuildClassMetadata(cls_ClassRegistrar& registrar) {
    gme_Mesh::BuildClassMetadata(registrar);
    gme_Reinforcement::BuildClassMetadata(registrar);
    gme_ReinforcementData::BuildClassMetadata(registrar);
}

void gme_StartUp() {
    bme_Mesh::RegisterClasses();
    typ_ArchCompTable::InsertEntry(835, typ_ArchCompEntry(kTypeTable, 4));
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&gme_BuildClassMetadata, 2);
}

void gme_ShutDown() { gme_MeshUndoStack::Destroy(); }
}  // namespace

CAE_MODULE_FRAME(gme, gme_StartUp, gme_ShutDown)
