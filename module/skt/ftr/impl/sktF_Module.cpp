// Start and stop of the sketch-placement module: the type table of component 643, the stored
// schema of the placement and the reader of its version 800. Only the first start registers;
// nothing is unregistered at the stop.
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gml/impl/gml_BasePlacement.h"
#include "skt/ftr/impl/sktF_Placement.h"

namespace {

constexpr int kComponent = 643;

// Rows by class number; row 0 is empty.
const typ_Entry kTypeTable[] = {
    {0, 0u, nullptr},
    {7, 1u, "sktF_UpDirn"},
    {7, gml_BasePlacement::TypeId(), "sktF_Placement"},
};

void sktF_StartUp() {
    typ_ArchCompTable::InsertEntry(kComponent, typ_ArchCompEntry(kTypeTable, 3));
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&sktF_Placement::BuildClassMetadata, 3);
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(
        cow_CountedHld<dbc_OldClassVersion>(new sktF_Placement_800()), 1);
}

}  // namespace

CAE_MODULE_FRAME(sktF, sktF_StartUp, cae_NoModuleWork)
