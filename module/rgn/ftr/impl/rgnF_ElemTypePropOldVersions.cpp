/*
 * Brings element type records of versions 800 and 868 up to the current version. Each old version
 * has a class that declares its schema and binds a conversion to the next version, so an 800
 * record passes through 868 on its way to 1052. The conversions fill in only the fields that the
 * older schema lacked.
 */
#include "rgn/ftr/impl/rgnF_ElemTypePropOldVersions.h"

#include <string>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/dbc/dbc_Row.h"
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"

namespace {

// The attributes come from the same function and field table as the current class, so editing that
// table also changes what the old schemas declare.
void DefineOldSchema(cls_ClassRegistrar& registrar, std::uint32_t version) {
    cls_ClassMetadata& md = registrar.CreateClassMD("rgnF_ElemTypeProp", rgnF_ElemTypeProp::TypeId(), version,
                                                    nullptr, rgnF_Property::TypeId());
    rgnF_ElemTypeProp::AddAttributes(md, version);
}

class rgnF_ElemTypeProp_800 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override { DefineOldSchema(registrar, 800); }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        // The converter is chosen by target version, while the version given to Upgrade is the
        // source.
        converter.GetConverter(868)
            .Upgrade("rgnF_ElemTypeProp", rgnF_ElemTypeProp::TypeId(), 800)
            .BindConversionFunction(&rgnF_ElemTypePropUpgrade800);
    }
};

class rgnF_ElemTypeProp_868 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override { DefineOldSchema(registrar, 868); }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        // 1052 equals the current ClassVersion(); raising that version calls for a further step
        // from 1052.
        converter.GetConverter(1052)
            .Upgrade("rgnF_ElemTypeProp", rgnF_ElemTypeProp::TypeId(), 868)
            .BindConversionFunction(&rgnF_ElemTypePropUpgrade868);
    }
};

void Register(dbc_OldClassVersion* reader) {
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(cow_CountedHld<dbc_OldClassVersion>(reader), 1);
}

}  // namespace

// Sets the nine fields with k = 23 to 31 in each group and takes nothing from the old row.
void* rgnF_ElemTypePropUpgrade800(const dbc_Row&, dbc_Row& newRow, int) {
    for (const char* prefix : {"lineQuadHexParams_", "triWedgeParams_", "tetParams_"}) {
        auto field = [&](const char* name) { return rfm_FieldHandle((std::string(prefix) + name).c_str()); };
        newRow.SetBool(field("maxDegradationDefined"), false);
        newRow.SetBool(field("viscosityDefined"), false);
        newRow.SetDouble(field("maxDegradation"), 0.0);
        newRow.SetDouble(field("viscosity"), 0.0);
        // Stored as the enumeration's name, because ReadGroup turns the text back into a value.
        newRow.SetString(field("elemDeletion"), "ELEM_DELETION_DEFAULT");
        newRow.SetBool(field("linearBulkViskDefined"), false);
        newRow.SetBool(field("quadraticBulkViskDefined"), false);
        // The bulk viscosity factors become 1.0, not the 0.0 that ReadGroup gives a missing real,
        // although their flags are false.
        newRow.SetDouble(field("linearBulkVisk"), 1.0);
        newRow.SetDouble(field("quadraticBulkVisk"), 1.0);
    }
    return nullptr;
}

void* rgnF_ElemTypePropUpgrade868(const dbc_Row&, dbc_Row& newRow, int) {
    // Zero means no layer, so an upgraded assignment skips the layer test in AttachAttribute.
    newRow.SetUint(rfm_FieldHandle("_layerId"), 0u);
    return nullptr;
}

void rgnF_RegisterElemTypePropOldVersions() {
    // The static local runs the lambda on the first call only, so repeated calls do not register
    // the readers twice.
    static const bool registered = [] {
        Register(new rgnF_ElemTypeProp_800());
        Register(new rgnF_ElemTypeProp_868());
        return true;
    }();
    (void)registered;
}
