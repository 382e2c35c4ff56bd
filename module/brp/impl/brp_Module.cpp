#include "app/cls/cls_MetadataRegistrar.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FormatData.h"
#include "brp/impl/brp_ImportHolder.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"

namespace {

constexpr int kComponent = 776;

// Type table of component 776: {kind, base type id, class name} by class number. The evaluated
// geometry (class 2) derives from the feature kernel's evaluated data (769:8) and the evaluated
// datums (class 3) from its evaluated-datum store.
const typ_Entry kTypeTable[4] = {
    {0, 0u, nullptr},
    {7, 769u * 65536u + 1u, "brp_Blank"},
    {7, 769u * 65536u + 8u, "brp_EvaluatedGeom"},
    {7, ftr_EvaluatedDatum::TypeId(), "brp_EvaluatedDatum"},
};

void brp_StartUp() {
    brp_FormatData::Get();
    for (const char* name :
         {"brp_DisplayEditor", "brp_DisplayGeom", "brp_PickFragment", "brp_FeatureAdapter", "brp_EvaluatedGeom"})
        omu_Atom::CreateAtom(name);
    typ_ArchCompTable::InsertEntry(kComponent, typ_ArchCompEntry(kTypeTable, 4));
    cls_MetadataRegistrar& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    registrar.initClassMetadata(&brp_EvaluatedDatum::BuildClassMetadata, 3);
    registrar.initClassMetadata(&brp_EvaluatedGeom::BuildClassMetadata, 3);
}

// The number format and the import in progress live until the module stops.
void brp_ShutDown() {
    brp_FormatData::Release();
    omi_Singleton<brp_ImportHolder>::DestroyInstance();
}

}  // namespace

CAE_MODULE_FRAME(brp, brp_StartUp, brp_ShutDown)
