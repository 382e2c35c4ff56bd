#include "app/cls/cls_ClassRegistrar.h"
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

// The region classes so far: the feature kernel's classes they are stored on, their records (the
// generic control's excepted) and the readers of older versions (the classes to come add theirs).
void rgnF_StartUp() {
    ftr_EvaluatedData::RegisterClasses();
    using Builder = void (*)(cls_ClassRegistrar&);
    for (Builder build : {&rgnF_Set::BuildClassMetadata,
                          &rgnF_GeomSet::BuildClassMetadata,
                          &rgnF_SidedSet::BuildClassMetadata,
                          &rgnF_Property::BuildClassMetadata,
                          &rgnF_EdgeSeedProp::BuildClassMetadata,
                          &rgnF_DelEdgeSeedProp::BuildClassMetadata,
                          &rgnF_ElemTypeProp::BuildClassMetadata,
                          &rgnF_MeshStyleProp::BuildClassMetadata,
                          &rgnF_PartProperty::BuildClassMetadata,
                          &rgnF_PartSeedProp::BuildClassMetadata,
                          &rgnF_DelPartSeedProp::BuildClassMetadata,
                          &rgnF_ElemGeomSenseProp::BuildClassMetadata,
                          &rgnF_SeamCrackCreateProp::BuildClassMetadata,
                          &rgnF_SeamCrackDelProp::BuildClassMetadata,
                          &rgnF_MapRegionProp::BuildClassMetadata,
                          &rgnF_SweepRevRegionProp::BuildClassMetadata})
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(build, 3);
    rgnF_RegisterSetOldVersions();
    rgnF_RegisterGeomSetOldVersions();
    rgnF_RegisterElemTypePropOldVersions();
    rgnF_MeshStyleProp::RegisterOldVersions();
}

}  // namespace

CAE_MODULE_FRAME(rgnF, rgnF_StartUp, cae_NoModuleWork)
