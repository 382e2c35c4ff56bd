/*
 * Announces the region classes to the application when the module starts. The start function first
 * enters the type table, which gives names and parents by class number, then passes the metadata
 * builder of each of the twenty classes to the metadata registrar, and last registers the readers
 * of older record versions. A new region class needs both a table row at the position of its class
 * number and an entry in the builder list. The class numbers must agree with the TypeId() of the
 * classes, since records are identified by them.
 */
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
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
#include "rgn/ftr/impl/rgnF_MeshProperty.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"
#include "rgn/ftr/impl/rgnF_MeshStyleProp.h"
#include "rgn/ftr/impl/rgnF_MyProperty.h"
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

// Rgn below spells out the same 599, as does TypeId() in the classes, so the numbers have to stay
// equal.
constexpr int kComponent = 599;
// Component 769, class 1: the parent given to the two rows that do not derive from another region
// class, rgnF_Set and rgnF_PartProperty.
constexpr std::uint32_t kFeature = 769u * 65536u + 1u;
// Component in the high 16 bits, class in the low 16, the same packing as TypeId(). Rgn(3) is 599
// * 65536 + 3 = 39256067.
constexpr std::uint32_t Rgn(int classNumber) { return 599u * 65536u + static_cast<std::uint32_t>(classNumber); }

// Row k describes class 599:k. Row 15 keeps the name the table has always carried.
const typ_Entry kTypeTable[21] = {
    {0, 0, nullptr},
    {7, kFeature, "rgnF_Set"},
    {7, Rgn(5), "rgnF_SidedSet"},
    {7, Rgn(5), "rgnF_Property"},
    {7, Rgn(3), "rgnF_MyProperty"},
    {7, Rgn(1), "rgnF_GeomSet"},
    {7, Rgn(1), "rgnF_MeshSet"},
    {7, Rgn(6), "rgnF_MeshProperty"},
    {7, Rgn(3), "rgnF_ElemTypeProp"},
    {7, Rgn(3), "rgnF_MeshStyleProp"},
    {7, Rgn(3), "rgnF_EdgeSeedProp"},
    {7, Rgn(3), "rgnF_MapRegionProp"},
    {7, Rgn(3), "rgnF_SweepRevRegionProp"},
    {7, Rgn(6), "rgnF_MeshSidedSet"},
    {7, kFeature, "rgnF_PartProperty"},
    {7, Rgn(14), "rgnF_PartSeedsProp"},
    {7, Rgn(14), "rgnF_DelPartSeedProp"},
    {7, Rgn(3), "rgnF_DelEdgeSeedProp"},
    {7, Rgn(3), "rgnF_ElemGeomSenseProp"},
    {7, Rgn(3), "rgnF_SeamCrackCreateProp"},
    {7, Rgn(3), "rgnF_SeamCrackDelProp"},
};

// The records of every region class, the generic control's included: a model holding one must
// read back as it was saved.
void rgnF_StartUp() {
    ftr_EvaluatedData::RegisterClasses();
    // The 21 counts the empty row 0, which keeps row number and class number equal, and must
    // follow the array's length. Row 13, for example, is rgnF_MeshSidedSet with parent Rgn(6), the
    // mesh set, the same parent its own metadata names.
    typ_ArchCompTable::InsertEntry(kComponent, typ_ArchCompEntry(kTypeTable, 21));
    omu_Atom::CreateAtom("rgnF_EvaluatedRegion");
    using Builder = void (*)(cls_ClassRegistrar&);
    // The list is alphabetical, so derived classes such as rgnF_MeshStyleProp come ahead of their
    // base rgnF_Property. The builders name the base by its numeric type id. A class left out here
    // would have a table row but no metadata describing its stored attributes.
    for (Builder build : {&rgnF_DelEdgeSeedProp::BuildClassMetadata,
                          &rgnF_DelPartSeedProp::BuildClassMetadata,
                          &rgnF_EdgeSeedProp::BuildClassMetadata,
                          &rgnF_ElemGeomSenseProp::BuildClassMetadata,
                          &rgnF_ElemTypeProp::BuildClassMetadata,
                          &rgnF_GeomSet::BuildClassMetadata,
                          &rgnF_MapRegionProp::BuildClassMetadata,
                          &rgnF_MeshProperty::BuildClassMetadata,
                          &rgnF_MeshSet::BuildClassMetadata,
                          &rgnF_MeshSidedSet::BuildClassMetadata,
                          &rgnF_MeshStyleProp::BuildClassMetadata,
                          &rgnF_MyProperty::BuildClassMetadata,
                          &rgnF_PartProperty::BuildClassMetadata,
                          &rgnF_PartSeedProp::BuildClassMetadata,
                          &rgnF_Property::BuildClassMetadata,
                          &rgnF_SeamCrackCreateProp::BuildClassMetadata,
                          &rgnF_SeamCrackDelProp::BuildClassMetadata,
                          &rgnF_Set::BuildClassMetadata,
                          &rgnF_SidedSet::BuildClassMetadata,
                          &rgnF_SweepRevRegionProp::BuildClassMetadata})
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(build, 3);
    // Readers of older versions, newest classes' first: the mesh style's 800, the element type's
    // 800 and 868, the geometry set's 800 and 1012, the region base's 800, 1012 and 1034.
    rgnF_MeshStyleProp::RegisterOldVersions();
    rgnF_RegisterElemTypePropOldVersions();
    rgnF_RegisterGeomSetOldVersions();
    rgnF_RegisterSetOldVersions();
}

}  // namespace

// rgnF_StartUp is local to this source, so this is the one place that refers to it; without this
// line none of the registrations above would run.
CAE_MODULE_FRAME(rgnF, rgnF_StartUp, cae_NoModuleWork)
