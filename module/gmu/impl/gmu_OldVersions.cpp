/*
 * Describes the two older layouts of the stored feature and the steps that lead from one to the
 * next. Each version class supplies its old schema and binds a conversion function to the
 * converter of the version that follows it.
 */
#include "gmu/impl/gmu_OldVersions.h"

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/dbc/dbc_ClassConverter.h"
#include "app/dbc/dbc_Converter.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_Row.h"
#include "app/ftr/ftr_Feature.h"
#include "gmu/impl/gmu_Feature.h"

namespace {
const cls_FieldHandle kSketches(0, "_sketches");
const cls_FieldHandle kBackups(1, "_bck_sketches");
const cls_FieldHandle kAcisVersion(2, "_acis_version");

// Builds both layouts. For 800 the version field is left out, and for 845 it is added; the two
// sketch lists are common to both.
cls_ClassMetadata& OldSchema(cls_ClassRegistrar& registrar, std::uint32_t version) {
    cls_ClassMetadata& md =
        registrar.CreateClassMD("gmu_Feature", gmu_Feature::TypeId(), version, nullptr, ftr_Feature::TypeId());
    if (version >= 845) md.AddAttribute(kAcisVersion, cls_AttrInt, 1, 0);
    md.AddAttribute(kSketches, cls_AttrObject, cls_ListTypeId, 1).AddAttribute(kBackups, cls_AttrObject, cls_ListTypeId, 1);
    return md;
}

void* Upgrade800(const dbc_Row&, dbc_Row& newRow, int) {
    newRow.SetInt(rfm_FieldHandle("_acis_version"), -1);
    return nullptr;
}

// Sets the value without looking at the old row, so a record that began as 800 has its -1 replaced
// here and ends with 14500.
void* Upgrade845(const dbc_Row&, dbc_Row& newRow, int) {
    newRow.SetInt(rfm_FieldHandle("_acis_version"), 14500);
    return nullptr;
}
}  // namespace

void gmu_Feature_800::OldClassMetadata(cls_ClassRegistrar& registrar) { OldSchema(registrar, 800); }

void gmu_Feature_800::SchemaChanges(dbc_DatabaseConverter& converter) {
    // The converter is chosen by the target version, 845, while the last argument of Upgrade is
    // the source version, 800.
    converter.GetConverter(845).Upgrade("gmu_Feature", gmu_Feature::TypeId(), 800).BindConversionFunction(&Upgrade800);
}

void gmu_Feature_845::OldClassMetadata(cls_ClassRegistrar& registrar) { OldSchema(registrar, 845); }

void gmu_Feature_845::SchemaChanges(dbc_DatabaseConverter& converter) {
    converter.GetConverter(1009).Upgrade("gmu_Feature", gmu_Feature::TypeId(), 845).BindConversionFunction(&Upgrade845);
}
