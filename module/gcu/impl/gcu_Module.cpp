#include "app/cls/cls_MetadataRegistrar.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gcu/impl/gcu_Transform.h"

namespace {

// Type table of component 836: {kind, parent type id, class name} by class number. The two
// transform classes have no parent; the part scene derives from the viewer's scene (830:3).
// The transforms' stored classes are registered with their builders.
const typ_Entry kTypeTable[4] = {
    {0, 1u, nullptr},
    {7, 1u, "gcu_Transform"},
    {7, 1u, "gcu_TransformArray"},
    {6, 830u * 65536u + 3u, "gcu_Scene"},
};

// The entry and the atom stay after the module stops.
void gcu_StartUp() {
    typ_ArchCompTable::InsertEntry(836, typ_ArchCompEntry(kTypeTable, 4));
    omu_Atom::CreateAtom("gcu_ColorEditor");
    cls_MetadataRegistrar& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    registrar.initClassMetadata(&gcu_Transform::BuildClassMetadata, 836);
    registrar.initClassMetadata(&gcu_TransformArray::BuildClassMetadata, 836);
}

}  // namespace

CAE_MODULE_FRAME(gcu, gcu_StartUp, cae_NoModuleWork)
