/*
 * Holds the mesh controls of a region, hands them to the kernel as an attribute and converts them
 * to and from database records. Enumerations are stored by name and the growth ratio as a number,
 * through one set of field handles shared by the reader, the writer and the schema. Records of
 * version 800 have a schema class of their own, which RegisterOldVersions must have registered
 * before such records can be converted. The conversion fills in the structured-algorithm
 * permission, after which the ordinary read constructor can take the row.
 */
#include "rgn/ftr/impl/rgnF_MeshStyleProp.h"

#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/dbc/dbc_Row.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_PrimEnums.h"
#include "gml/impl/gml_ControlRecords.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {

const cls_FieldHandle kTopology(0, "_mesh_ctrls_meshTopology");
const cls_FieldHandle kTechnique(1, "_mesh_ctrls_meshTechnique");
const cls_FieldHandle kAlgorithm(2, "_mesh_ctrls_meshAlgorithm");
const cls_FieldHandle kTransition(3, "_mesh_ctrls_meshTransition");
// The numbers of this handle and the next run against their order of declaration: the permission
// has 5, the growth ratio 4.
const cls_FieldHandle kAllowStruct(5, "_mesh_ctrls_allowStructAlg");
const cls_FieldHandle kGrowth(4, "_mesh_ctrls_growthRatio");

class rgnF_MeshStyleProp_800 : public dbc_OldClassVersion {
public:
    // Version 800 shares AddAttributes with the current version. An attribute added there would
    // therefore also appear in the old schema, so a future change of fields needs a separate list
    // for 800.
    void DefineSchema(cls_ClassRegistrar& registrar) override {
        rgnF_MeshStyleProp::AddAttributes(registrar.CreateClassMD("rgnF_MeshStyleProp", rgnF_MeshStyleProp::TypeId(),
                                                                  800, nullptr, rgnF_Property::TypeId()));
    }
    // Binds Upgrade800 to the step from 800 to 842 for this class's type id.
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(842)
            .Upgrade("rgnF_MeshStyleProp", rgnF_MeshStyleProp::TypeId(), 800)
            .BindConversionFunction(&rgnF_MeshStyleProp::Upgrade800);
    }
};

}  // namespace

rgnF_MeshStyleProp::rgnF_MeshStyleProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                                       const cax_MeshControls& controls, cax_MigrationType split,
                                       cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance)
    : rgnF_Property(list, components, split, merge, kind, dominance, false), m_Controls(controls) {}

rgnF_MeshStyleProp::rgnF_MeshStyleProp(const rgnF_MeshStyleProp& other)
    : rgnF_Property(other), m_Controls(other.m_Controls), m_OwnUid(other.m_OwnUid) {}

rgnF_MeshStyleProp& rgnF_MeshStyleProp::operator=(const rgnF_MeshStyleProp& other) {
    if (this == &other) return *this;
    rgnF_Property::operator=(other);
    m_Controls = other.m_Controls;
    return *this;
}

rgnF_MeshStyleProp::rgnF_MeshStyleProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    // A missing enumeration attribute becomes the text "0" and goes through the same name lookup
    // as a stored one. A missing growth ratio simply reads as 0.0.
    const cow_String zero("0");
    const cax_MeshTopology topology = cax_MeshTopology_Enum(visitor.Read(kTopology, zero)).Get();
    const cax_MeshTechnique technique = cax_MeshTechnique_Enum(visitor.Read(kTechnique, zero)).Get();
    const cax_MeshAlgorithm algorithm = cax_MeshAlgorithm_Enum(visitor.Read(kAlgorithm, zero)).Get();
    const cax_MeshTransition transition = cax_MeshTransition_Enum(visitor.Read(kTransition, zero)).Get();
    const cax_AllowStructAlg allow = cax_AllowStructAlg_Enum(visitor.Read(kAllowStruct, zero)).Get();
    // The controls are assembled only after the five names have been converted, so a failing name
    // never leaves them half filled.
    m_Controls = gml_makeMeshControls(topology, technique, algorithm, transition, allow, visitor.Read(kGrowth, 0.0));
}

rgnF_MeshStyleProp::~rgnF_MeshStyleProp() = default;

void rgnF_MeshStyleProp::UpdateTimeStamps() {
    UpdateTimeStamp(0, false);
    UpdateTimeStamp(3, false);
    UpdateTimeStamp(4, false);
}

// The kernel attribute is given the feature id alone, without the instance id, and a pointer to
// the controls. A null component gives false before anything is allocated.
bool rgnF_MeshStyleProp::AttachAttribute(gml_GeometricComponent* component, int /*instanceId*/) {
    if (!component) return false;
    cax_IntArray ids = gml_CowToCax(cow_List<int>{static_cast<int>(GetID())});
    cax_ENTITY entity = component->CaxRepresentation();
    const int status = cax_MeshStylePropFirstCreation(&entity, &ids, HowToSplit(), HowToMerge(), PropertyKind(),
                                                      static_cast<int>(DominanceLevel()), &m_Controls);
    // The id array is released before the status is looked at, so a failed creation does not leak
    // it.
    cax_ClearIntArray(&ids);
    return cax_ConvertStatus(status);
}

void rgnF_MeshStyleProp::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The block ends the base visitor's life before this class's own attributes are written.
        cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
        rgnF_Property::DBWrite(base);
    }
    // Names are looked up one at a time while writing. If the transition has no name, for example,
    // the base part and the first three attributes have already gone to the visitor when the
    // failure occurs.
    visitor.Write(kTopology, cax_MeshTopology_Enum(m_Controls.m_meshTopology).AsString());
    visitor.Write(kTechnique, cax_MeshTechnique_Enum(m_Controls.m_meshTechnique).AsString());
    visitor.Write(kAlgorithm, cax_MeshAlgorithm_Enum(m_Controls.m_meshAlgorithm).AsString());
    visitor.Write(kTransition, cax_MeshTransition_Enum(m_Controls.m_meshTransition).AsString());
    visitor.Write(kAllowStruct, cax_AllowStructAlg_Enum(m_Controls.m_allowStructAlg).AsString());
    visitor.Write(kGrowth, m_Controls.m_growthRatio);
}

void rgnF_MeshStyleProp::AddAttributes(cls_ClassMetadata& md) {
    md.AddAttribute(kTopology, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kTechnique, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kAlgorithm, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kTransition, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kAllowStruct, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kGrowth, cls_AttrDouble, 0, cls_CollNone);
}

void rgnF_MeshStyleProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    AddAttributes(registrar.AddClassMD(
        new cls_TypeAdapter<rgnF_MeshStyleProp>("rgnF_MeshStyleProp", ClassVersion(), rgnF_Property::TypeId())));
}

// The old row is not consulted. The text must be a name that cax_AllowStructAlg_Enum knows, and
// the field name must equal that of kAllowStruct, because the read constructor looks up both.
void* rgnF_MeshStyleProp::Upgrade800(const dbc_Row&, dbc_Row& newRow, int) {
    newRow.SetString(rfm_FieldHandle("_mesh_ctrls_allowStructAlg"), "DISALLOW_STRUCT_ALG");
    return nullptr;
}

void rgnF_MeshStyleProp::RegisterOldVersions() {
    // The initializer of a function-local static runs once, so repeated calls do not register the
    // old version twice.
    static const bool registered = [] {
        omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(
            cow_CountedHld<dbc_OldClassVersion>(new rgnF_MeshStyleProp_800()), 1);
        return true;
    }();
    (void)registered;
}
