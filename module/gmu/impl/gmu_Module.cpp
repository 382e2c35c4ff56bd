/*
 * Registers the module's classes when the module starts. The start-up routine first registers the
 * geometry classes that the references derive from, then enters the type table, then registers the
 * module's own classes, and last the converters for older feature records.
 */
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/ftr/ftr_Feature.h"
#include "app/gsl/gsl_References.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "gmu/impl/gmu_Boolean.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_Feature.h"
#include "gmu/impl/gmu_OldVersions.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"

namespace {

// Forms the upper part of a type id, with the class number in the low 16 bits: gmu_Feature is 815
// * 65536 + 4 = 53411844 and stands in row 4 of the table.
constexpr int kComponent = 815;

// Rows by class number; row 0 is empty.
const typ_Entry kTypeTable[] = {
    {0, 0u, nullptr},
    {7, gsl_Plane::TypeId(), "gmu_Plane"},
    {7, gsl_Dot::TypeId(), "gmu_Dot"},
    {7, gsl_StLine::TypeId(), "gmu_StLine"},
    {7, ftr_Feature::TypeId(), "gmu_Feature"},
    {7, ftr_Feature::TypeId(), "gmu_Boolean"},
};

void gmu_StartUp() {
    cls_MetadataRegistrar& r = omi_Singleton<cls_MetadataRegistrar>::Instance();
    // The core-geometry references the module's classes derive from.
    for (auto* base : {&gsl_Point::BuildClassMetadata, &gsl_Dot::BuildClassMetadata, &gsl_StLine::BuildClassMetadata,
                       &gsl_Plane::BuildClassMetadata})
        r.initClassMetadata(base, 3);
    // The 6 counts the table's rows including the empty row 0, so a class added to the table needs
    // a higher count here.
    typ_ArchCompTable::InsertEntry(kComponent, typ_ArchCompEntry(kTypeTable, 6));
    // The module's own classes, in this order.
    r.initClassMetadata(&gmu_Boolean::BuildClassMetadata, 3);
    r.initClassMetadata(&gmu_Dot::BuildClassMetadata, 3);
    r.initClassMetadata(&gmu_Feature::BuildClassMetadata, 3);
    r.initClassMetadata(&gmu_Plane::BuildClassMetadata, 3);
    r.initClassMetadata(&gmu_StLine::BuildClassMetadata, 3);
    dbc_OldClassRegistrar& old = omi_Singleton<dbc_OldClassRegistrar>::Instance();
    // Both old versions are needed, since a version-800 record reaches the current one by way of
    // 845.
    old.Register(cow_CountedHld<dbc_OldClassVersion>(new gmu_Feature_800()), 1);
    old.Register(cow_CountedHld<dbc_OldClassVersion>(new gmu_Feature_845()), 1);
}

}  // namespace

CAE_MODULE_FRAME(gmu, gmu_StartUp, cae_NoModuleWork)
