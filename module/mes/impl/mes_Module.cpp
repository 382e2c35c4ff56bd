#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_MeshAdo.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_ClassConverter.h"
#include "app/dbc/dbc_Converter.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/dbc/dbc_Row.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_References.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "mes/impl/mes_MeshRef.h"
#include "mes/impl/mes_Module.h"

namespace {

constexpr std::uint32_t Id(int component, int number) { return typ_ArchCompTable::MakeTypeId(component, number); }

// Type table of component 783: {kind (7 a class record), base type id, class name}; index 0
// holds no class.
const typ_Entry kTypeTable[6] = {
    {0, 0u, nullptr},
    {7, Id(783, 2), "mes_EvaluatedMesh"},
    {7, Id(769, 8), "mes_EvaluatedData"},
    {7, Id(778, 5), "mes_Dot"},
    {7, Id(778, 6), "mes_StLine"},
    {7, Id(778, 4), "mes_Plane"},
};

// Version 800 of "mes_EvaluatedMesh" held the pointer under "_meshAdo" with a separate flag
// "_meshExists"; version 1006 holds it under "_meshAdoHld", null when there is no mesh.
class mes_EvaluatedMesh_800 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override {
        registrar.CreateClassMD("mes_EvaluatedMesh", mes_EvaluatedMesh::TypeId(), 800, nullptr,
                                mes_EvaluatedData::TypeId())
            .AddAttribute(cls_FieldHandle(2, "_meshExists"), cls_AttrBool, 1, 0)
            .AddAttribute(cls_FieldHandle(1, "_meshAdo"), cls_AttrObject, bme_MeshAdo::TypeId(), 0)
            .AddAttribute(cls_FieldHandle(3, "_meshOwner"), cls_AttrBool, 1, 0);
    }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(mes_EvaluatedMesh::ClassVersion())
            .Upgrade("mes_EvaluatedMesh", mes_EvaluatedMesh::TypeId(), 800)
            .BindConversionFunction(&mes_ConvertEvaluatedMesh800);
    }
};

void Register(dbc_OldClassVersion* reader) {
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(cow_CountedHld<dbc_OldClassVersion>(reader), 1);
}

// The readers of older versions are registered once per process (nothing is unregistered at
// stop, and a reader registered twice would upgrade twice).
void RegisterOldVersions() {
    static const bool registered = [] {
        mes_RegisterMeshRefOldVersions();
        Register(new mes_EvaluatedMesh_800());
        return true;
    }();
    (void)registered;
}

void mes_StartUp() {
    // What the classes of the module are stored on: the mesh record (and its pointer), the
    // feature kernel's evaluated data and the point, line and plane references.
    bme_Mesh::RegisterClasses();
    ftr_EvaluatedData::RegisterClasses();
    cls_MetadataRegistrar& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    for (auto* base : {&gsl_Point::BuildClassMetadata, &gsl_Dot::BuildClassMetadata, &gsl_StLine::BuildClassMetadata,
                       &gsl_Plane::BuildClassMetadata})
        registrar.initClassMetadata(base, 3);

    typ_ArchCompTable::InsertEntry(783, typ_ArchCompEntry(kTypeTable, 6));
    omu_Atom::CreateAtom("mes_EvaluatedData");
    omu_Atom::CreateAtom("mes_FeatureAdapter");
    registrar.initClassMetadata(&mes_Dot::BuildClassMetadata, 3);
    registrar.initClassMetadata(&mes_EvaluatedData::BuildClassMetadata, 3);
    registrar.initClassMetadata(&mes_EvaluatedMesh::BuildClassMetadata, 3);
    registrar.initClassMetadata(&mes_Plane::BuildClassMetadata, 3);
    registrar.initClassMetadata(&mes_StLine::BuildClassMetadata, 3);
    RegisterOldVersions();
}

}  // namespace

void* mes_ConvertEvaluatedMesh800(const dbc_Row& oldRow, dbc_Row& newRow, int) {
    if (oldRow.GetBool(rfm_FieldHandle("_meshExists"), false)) {
        newRow.SetInt(rfm_FieldHandle("_meshAdoHld#ClassID"), oldRow.GetInt(rfm_FieldHandle("_meshAdo#ClassID")));
        newRow.SetInt(rfm_FieldHandle("_meshAdoHld#OID"), oldRow.GetInt(rfm_FieldHandle("_meshAdo#OID")));
    } else {
        newRow.SetInt(rfm_FieldHandle("_meshAdoHld#ClassID"), 1);
        newRow.SetInt(rfm_FieldHandle("_meshAdoHld#OID"), -1);
    }
    newRow.Remove(rfm_FieldHandle("_meshExists"));
    newRow.Remove(rfm_FieldHandle("_meshAdo"));
    return nullptr;
}

CAE_MODULE_FRAME(mes, mes_StartUp, cae_NoModuleWork)
