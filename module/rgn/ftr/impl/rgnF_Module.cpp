#include "app/cls/cls_MetadataRegistrar.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omi/omi_Singleton.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "rgn/ftr/impl/rgnF_DelEdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_ElemGeomSenseProp.h"
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"
#include "rgn/ftr/impl/rgnF_ElemTypePropOldVersions.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"
#include "rgn/ftr/impl/rgnF_GeomSetOldVersions.h"
#include "rgn/ftr/impl/rgnF_MapRegionProp.h"
#include "rgn/ftr/impl/rgnF_MeshStyleProp.h"
#include "rgn/ftr/impl/rgnF_PartProperty.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"
#include "rgn/ftr/impl/rgnF_Property.h"
#include "rgn/ftr/impl/rgnF_SeamCrackCreateProp.h"
#include "rgn/ftr/impl/rgnF_SeamCrackDelProp.h"
#include "rgn/ftr/impl/rgnF_Set.h"
#include "rgn/ftr/impl/rgnF_SidedSet.h"
#include "rgn/ftr/impl/rgnF_SweepRevRegionProp.h"
#include "rgn/ftr/impl/rgnF_SetOldVersions.h"

namespace {

// The region classes so far: the feature kernel's classes they are stored on, their records and
// the readers of the region base's older versions (the region classes to come add theirs here).
void rgnF_StartUp() {
    ftr_EvaluatedData::RegisterClasses();
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_Set::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_GeomSet::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_SidedSet::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_Property::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_EdgeSeedProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_DelEdgeSeedProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_ElemTypeProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_MeshStyleProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_PartProperty::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_PartSeedProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_DelPartSeedProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_ElemGeomSenseProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_SeamCrackCreateProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_SeamCrackDelProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_MapRegionProp::BuildClassMetadata, 3);
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_SweepRevRegionProp::BuildClassMetadata, 3);
    rgnF_RegisterSetOldVersions();
    rgnF_RegisterGeomSetOldVersions();
    rgnF_RegisterElemTypePropOldVersions();
    rgnF_MeshStyleProp::RegisterOldVersions();
}

}  // namespace

CAE_MODULE_FRAME(rgnF, rgnF_StartUp, cae_NoModuleWork)
