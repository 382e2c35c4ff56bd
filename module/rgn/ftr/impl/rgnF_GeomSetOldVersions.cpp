/*
 * Describes two older stored layouts of the geometry set record and binds each to the step that
 * lifts it to the next one: 800 goes to 1012, and 1012 goes to 1048. One shared function defines
 * both layouts, which differ in a single boolean attribute. A reader object per layout supplies
 * the schema and its conversion function, and the registration call hands both readers to the
 * singleton registrar. The conversion functions edit the new row in place and return null.
 */
#include "rgn/ftr/impl/rgnF_GeomSetOldVersions.h"

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/dbc/dbc_Row.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"

namespace {

// Both old schemas: the same attributes, with "_is_reinforcement" (800) or "_is_Mapped" (1012)
// as index 6 and 12.
void DefineOldSchema(cls_ClassRegistrar& registrar, std::uint32_t version) {
    // The old layouts go under the current class name and type id, so the version number is what
    // tells them apart.
    cls_ClassMetadata& md =
        registrar.CreateClassMD("rgnF_GeomSet", rgnF_GeomSet::TypeId(), version, nullptr, rgnF_Set::TypeId());
    // These indices belong to the old layouts and must stay as they are. The current record
    // numbers its fields differently: the reference points are 7 here but 6 there.
    md.AddAttribute(cls_FieldHandle(0, "_vtx_descriptors"), cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(cls_FieldHandle(1, "_edge_descriptors"), cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(cls_FieldHandle(2, "_face_descriptors"), cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(cls_FieldHandle(3, "_cell_descriptors"), cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(cls_FieldHandle(4, "_how_to_split"), cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(cls_FieldHandle(5, "_how_to_merge"), cls_AttrEnumName, 0, cls_CollNone);
    // A 1012 schema simply has no index 6 and an 800 schema no index 12; the attributes in between
    // keep the same numbers in both.
    if (version == 800) md.AddAttribute(cls_FieldHandle(6, "_is_reinforcement"), cls_AttrBool, 0, cls_CollNone);
    md.AddAttribute(cls_FieldHandle(7, "_ref_point_descriptors"), cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(cls_FieldHandle(8, "_vertIsExcluded"), cls_AttrObject, cls_ListTypeId, cls_CollUintList)
        .AddAttribute(cls_FieldHandle(9, "_edgeIsExcluded"), cls_AttrObject, cls_ListTypeId, cls_CollUintList)
        .AddAttribute(cls_FieldHandle(10, "_faceIsExcluded"), cls_AttrObject, cls_ListTypeId, cls_CollUintList)
        .AddAttribute(cls_FieldHandle(11, "_is_bodySet"), cls_AttrBool, 0, cls_CollNone);
    if (version == 1012) md.AddAttribute(cls_FieldHandle(12, "_is_Mapped"), cls_AttrBool, 0, cls_CollNone);
}

class rgnF_GeomSet_800 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override { DefineOldSchema(registrar, 800); }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        // GetConverter takes the version converted to, Upgrade the version converted from.
        converter.GetConverter(1012)
            .Upgrade("rgnF_GeomSet", rgnF_GeomSet::TypeId(), 800)
            .BindConversionFunction(&rgnF_GeomSetUpgrade800);
    }
};

class rgnF_GeomSet_1012 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override { DefineOldSchema(registrar, 1012); }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(1048)
            .Upgrade("rgnF_GeomSet", rgnF_GeomSet::TypeId(), 1012)
            .BindConversionFunction(&rgnF_GeomSetUpgrade1012);
    }
};

void Register(dbc_OldClassVersion* reader) {
    // The raw pointer goes straight into a counted holder, so callers pass a newly allocated
    // reader and keep no pointer to it.
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(cow_CountedHld<dbc_OldClassVersion>(reader), 1);
}

}  // namespace

void* rgnF_GeomSetUpgrade800(const dbc_Row&, dbc_Row& newRow, int) {
    // A version 800 record has no such flag, so it gets false, the value a newly built set starts
    // with.
    newRow.SetBool(rfm_FieldHandle("_is_Mapped"), false);
    newRow.Remove(rfm_FieldHandle("_is_reinforcement"));
    return nullptr;
}

void* rgnF_GeomSetUpgrade1012(const dbc_Row&, dbc_Row&, int) { return nullptr; }

void rgnF_RegisterGeomSetOldVersions() {
    // The static's initialiser runs on the first call only, so repeated calls do not register the
    // readers twice.
    static const bool registered = [] {
        Register(new rgnF_GeomSet_800());
        Register(new rgnF_GeomSet_1012());
        return true;
    }();
    (void)registered;
}
