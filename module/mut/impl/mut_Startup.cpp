#include "mut/impl/mut_Startup.h"

#include "mut/impl/mut_MeshOutcome.h"

#include "app/cls/cls_MetadataRegistrar.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "mut/impl/mut_MesException.h"

namespace {
// Type table of component 801: {kind, base type id, class name}.
const typ_Entry kTypeTable[2] = {
    {0, 1u, nullptr},
    {4, nex_Exception::TypeId(), "mut_MesException"},
};
}  // namespace

void mut_BuildClassMetadata(cls_ClassRegistrar& registrar) { mut_MesException::BuildClassMetadata(registrar); }

void mut_StartUp() {
    typ_ArchCompTable::InsertEntry(801, typ_ArchCompEntry(kTypeTable, 2));
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&mut_BuildClassMetadata, 2);
}

void mut_ShutDown() {
    // The outcome of the last meshing run goes; the mesher options stay for the process.
    mut_MeshOutcome::Destroy();
}
