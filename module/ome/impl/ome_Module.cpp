/*
 * Registers ome_Mesh through the module's start-up function: the type table first, then the
 * callback that builds the class metadata.
 */
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gme/impl/gme_Mesh.h"
#include "ome/impl/ome_Mesh.h"

namespace {
// Type table of component 829: {kind, base type id, class name}.
const typ_Entry kTypeTable[4] = {
    {0, 1u, nullptr},
    {0, 1u, nullptr},
    {0, 1u, nullptr},
    {4, gme_Mesh::TypeId(), "ome_Mesh"},
};

void ome_BuildClassMetadata(cls_ClassRegistrar& registrar) { ome_Mesh::BuildClassMetadata(registrar); }

void ome_StartUp() {
    // The type id 0x033D0003 splits into 829 (0x033D) and 3, the row that ome_Mesh fills, so its
    // place in the table must not change.
    typ_ArchCompTable::InsertEntry(829, typ_ArchCompEntry(kTypeTable, 4));
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&ome_BuildClassMetadata, 3);
}
}  // namespace

CAE_MODULE_FRAME(ome, ome_StartUp, cae_NoModuleWork)
