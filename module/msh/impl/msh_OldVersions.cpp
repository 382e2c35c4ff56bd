/*
 * Lets the database converter read mesh records stored under older class versions and bring them
 * forward step by step. Each dbc_OldClassVersion subclass declares the attributes as they were
 * stored, then binds a conversion function that adjusts the new row for one upgrade step. A
 * version 800 msh_DiscreteEntity passes through two such steps, bound under 819 and then 1018,
 * while interfaces and reinforcements have one, under 819. The readers take effect once
 * msh_RegisterOldVersions has handed them to the singleton registrar.
 */
#include "msh/impl/msh_OldVersions.h"

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/dbc/dbc_Row.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_Singleton.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_Reinforcement.h"

namespace {

constexpr unsigned kUintList = 0x00230001u;  // the persistent list of unsigned the entities store
constexpr unsigned kPoint = gsl_Point::TypeId();

// The place is passed explicitly rather than counted, so a layout can leave a gap where an
// attribute was dropped.
cls_ClassMetadata& Attr(cls_ClassMetadata& md, int place, const char* name, int type, unsigned argument,
                        int collection = cls_CollNone) {
    return md.AddAttribute(cls_FieldHandle(place, name), type, argument, collection);
}

// The names, places and types here describe data already stored, so they must stay as they are
// even when the current msh_DiscreteEntity changes.
class msh_DiscreteEntity_800 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override {
        cls_ClassMetadata& md =
            registrar.CreateClassMD("msh_DiscreteEntity", msh_DiscreteEntity::TypeId(), 800, nullptr, cls_NoTypeId);
        Attr(md, 0, "nodesIndices", cls_AttrObject, kUintList, cls_CollUintList);
        Attr(md, 1, "elementsIndices", cls_AttrObject, kUintList, cls_CollUintList);
        Attr(md, 2, "gmPid", cls_AttrUnsigned, 1);
        Attr(md, 3, "_usePoint", cls_AttrBool, 1);
        Attr(md, 4, "_point", cls_AttrObject, kPoint);
    }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(819)
            .Upgrade("msh_DiscreteEntity", msh_DiscreteEntity::TypeId(), 800)
            .BindConversionFunction(&msh_SetAcisVersionBelowCurrent);
    }
};

// Matches what the 800 step leaves behind: _usePoint is gone, so place 3 stays vacant, _point
// keeps place 4 and _acisVersion takes place 5.
class msh_DiscreteEntity_819 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override {
        cls_ClassMetadata& md =
            registrar.CreateClassMD("msh_DiscreteEntity", msh_DiscreteEntity::TypeId(), 819, nullptr, cls_NoTypeId);
        Attr(md, 0, "nodesIndices", cls_AttrObject, kUintList, cls_CollUintList);
        Attr(md, 1, "elementsIndices", cls_AttrObject, kUintList, cls_CollUintList);
        Attr(md, 2, "gmPid", cls_AttrUnsigned, 1);
        Attr(md, 4, "_point", cls_AttrObject, kPoint);
        Attr(md, 5, "_acisVersion", cls_AttrInt, 1);
    }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        // This layout has no manuallyCreated attribute, so the bound function supplies its value.
        converter.GetConverter(1018)
            .Upgrade("msh_DiscreteEntity", msh_DiscreteEntity::TypeId(), 819)
            .BindConversionFunction(&msh_ClearManuallyCreated);
    }
};

// Shares its conversion function with msh_DiscreteEntity_800, which works because both store the
// flag as _usePoint and receive _acisVersion.
class msh_Interface_800 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override {
        cls_ClassMetadata& md =
            registrar.CreateClassMD("msh_Interface", msh_Interface::TypeId(), 800, nullptr, cls_NoTypeId);
        Attr(md, 0, "faceId", cls_AttrUnsigned, 1);
        Attr(md, 1, "cellId1", cls_AttrUnsigned, 1);
        Attr(md, 2, "cellId2", cls_AttrUnsigned, 1);
        Attr(md, 3, "_usePoint", cls_AttrBool, 1);
        Attr(md, 4, "_facePoint", cls_AttrObject, kPoint);
        Attr(md, 5, "_cell1Point", cls_AttrObject, kPoint);
        Attr(md, 6, "_cell2Point", cls_AttrObject, kPoint);
        Attr(md, 7, "adjustDistance", cls_AttrDouble, 1);
    }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(819)
            .Upgrade("msh_Interface", msh_Interface::TypeId(), 800)
            .BindConversionFunction(&msh_SetAcisVersionBelowCurrent);
    }
};

// The field names here have no leading underscore, so this class needs its own conversion
// function; the shared one would address fields by the wrong names.
class msh_Reinforcement_800 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override {
        cls_ClassMetadata& md =
            registrar.CreateClassMD("msh_Reinforcement", msh_Reinforcement::TypeId(), 800, nullptr, cls_NoTypeId);
        Attr(md, 0, "gcId", cls_AttrUnsigned, 1);
        Attr(md, 1, "gmPid", cls_AttrUnsigned, 1);
        Attr(md, 2, "usePoint", cls_AttrBool, 1);
        Attr(md, 3, "gcPoint", cls_AttrObject, kPoint);
        Attr(md, 4, "gcType", cls_AttrEnumName, 1);
        Attr(md, 5, "elemGeomSense", cls_AttrBool, 1);
    }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(819)
            .Upgrade("msh_Reinforcement", msh_Reinforcement::TypeId(), 800)
            .BindConversionFunction(&msh_SetRnfAcisVersionBelowCurrent);
    }
};

// Drops the flag and writes a version one below the current one, so if the current version were
// 500, the row would get 499. The number is taken when the conversion runs, not when the record
// was stored, so the result depends on the running program.
void SetBelowCurrent(const dbc_Row& oldRow, dbc_Row& newRow, const char* field, const char* usePoint) {
    (void)oldRow;
    newRow.Remove(rfm_FieldHandle(usePoint));
    newRow.SetInt(rfm_FieldHandle(field), gml_GeometricModel::GetCurrentAcisVersion() - 1);
}

// Expects a freshly allocated reader: the counted handle takes it over, so the caller must not
// delete it or wrap it again.
void Register(dbc_OldClassVersion* reader) {
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(cow_CountedHld<dbc_OldClassVersion>(reader), 1);
}

}  // namespace

void* msh_SetAcisVersionBelowCurrent(const dbc_Row& oldRow, dbc_Row& newRow, int) {
    SetBelowCurrent(oldRow, newRow, "_acisVersion", "_usePoint");
    return nullptr;
}

void* msh_SetRnfAcisVersionBelowCurrent(const dbc_Row& oldRow, dbc_Row& newRow, int) {
    SetBelowCurrent(oldRow, newRow, "acisVersion", "usePoint");
    return nullptr;
}

// Writes 0 whatever the old row holds, since neither the old row nor the version argument is
// consulted.
void* msh_ClearManuallyCreated(const dbc_Row&, dbc_Row& newRow, int) {
    newRow.SetInt(rfm_FieldHandle("manuallyCreated"), 0);
    return nullptr;
}

void msh_RegisterOldVersions() {
    // The initializer of a local static runs once, even with concurrent callers, so repeated calls
    // do not register the readers twice. If it throws, the static stays uninitialized and the next
    // call starts again from the first reader.
    static const bool registered = [] {
        Register(new msh_DiscreteEntity_800());
        Register(new msh_Interface_800());
        Register(new msh_Reinforcement_800());
        Register(new msh_DiscreteEntity_819());
        return true;
    }();
    (void)registered;
}
