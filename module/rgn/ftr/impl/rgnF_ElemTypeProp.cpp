/*
 * Stores the three element control groups of a region as numbered attributes, reads them back and
 * attaches them to kernel entities. One table of field names and kinds drives both the field
 * handles and the class schema, while the writer and the reader follow its order by hand, so the
 * table, WriteGroup and ReadGroup must change together. An attribute index is group * 32 + k,
 * which gives the groups 0 to 95 and the layer id 96. The layer id is stored with the groups and
 * checked again when the attribute is attached.
 */
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"

#include <array>
#include <string>

#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_PrimEnums.h"
#include "gml/impl/gml_ControlRecords.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {

// The first three kinds have attribute types of their own. The rest are enumerations and share one
// type, because their values are stored as names.
enum FieldKind { kName, kFlag, kReal, kGeomOrder, kLibrary, kKinematic, kHourglass, kStress, kAccuracy, kDistortion,
                 kDeletion };

// The name is only the part after the group prefix, so one entry serves all three groups.
struct Field {
    const char* name;
    FieldKind kind;
};

// The 32 fields of a group in stored order (k = 0 .. 31).
constexpr std::array<Field, 32> kFields{{
    {"elemType", kName},
    {"geomOrder", kGeomOrder},
    {"elemLibrary", kLibrary},
    {"hrGlsStiffnessDefined", kFlag},
    {"bendingHrGlsDefined", kFlag},
    {"drillingHrGlsDefined", kFlag},
    {"hrGlsStiffness", kReal},
    {"bendingHrGls", kReal},
    {"drillingHrGls", kReal},
    {"kinematicSplit", kKinematic},
    {"hourglassCtrl", kHourglass},
    {"weightFactor", kReal},
    {"stressRate", kStress},
    {"displHrGlsDefined", kFlag},
    {"rotHrGlsDefined", kFlag},
    {"oopDispHrGlsDefined", kFlag},
    {"displHrGls", kReal},
    {"rotHrGls", kReal},
    {"oopDispHrGls", kReal},
    {"soAccuracy", kAccuracy},
    {"distortionCtrl", kDistortion},
    {"lengthRatioDefined", kFlag},
    {"lengthRatio", kReal},
    {"maxDegradationDefined", kFlag},
    {"viscosityDefined", kFlag},
    {"maxDegradation", kReal},
    {"viscosity", kReal},
    {"elemDeletion", kDeletion},
    {"linearBulkViskDefined", kFlag},
    {"quadraticBulkViskDefined", kFlag},
    {"linearBulkVisk", kReal},
    {"quadraticBulkVisk", kReal},
}};

// Indexed by group number, in the order DBWrite and the reading constructor use. The 800 upgrade
// step spells out the same prefixes, so a change here must be made there as well.
constexpr std::array<const char*, 3> kPrefixes{"lineQuadHexParams_", "triWedgeParams_", "tetParams_"};
// 96 is 3 * 32, the first index after the three groups. It would collide with a group field if the
// groups grew past 32 fields each.
const cls_FieldHandle kLayerId(96, "_layerId");

// Builds the index and the full name together: group 1 with k = 22 gives 54 and
// "triWedgeParams_lengthRatio". Neither argument is checked, so group must be 0 to 2 and k 0 to
// 31.
cls_FieldHandle Handle(int group, int k) {
    return cls_FieldHandle(group * 32 + k, std::string(kPrefixes[static_cast<std::size_t>(group)]) +
                                               kFields[static_cast<std::size_t>(k)].name);
}

// The default case takes the enumeration kinds, so a new kind that is not an enumeration needs a
// case of its own.
int AttributeType(FieldKind kind) {
    switch (kind) {
        case kName: return cls_AttrString;
        case kFlag: return cls_AttrBool;
        case kReal: return cls_AttrDouble;
        default: return cls_AttrEnumName;
    }
}

// The order of the statements is the stored order: each one takes the next k, so moving or
// dropping a line shifts the fields after it to wrong names and indexes.
void WriteGroup(const cls_WriteVisitor& v, int g, const cax_ElemCtrlParams p) {
    int k = 0;
    // Must be called exactly once per field, since each call uses up an index.
    auto next = [&]() { return Handle(g, k++); };
    v.Write(next(), p.m_elemType);
    v.Write(next(), cax_GeomOrder_Enum(p.m_geomOrder).AsString());
    v.Write(next(), cax_ElemLibrary_Enum(p.m_elemLibrary).AsString());
    v.Write(next(), p.m_hrGlsStiffnessDefined);
    v.Write(next(), p.m_bendingHrGlsDefined);
    v.Write(next(), p.m_drillingHrGlsDefined);
    v.Write(next(), p.m_hrGlsStiffness);
    v.Write(next(), p.m_bendingHrGls);
    v.Write(next(), p.m_drillingHrGls);
    v.Write(next(), cax_KinematicSplit_Enum(p.m_kinematicSplit).AsString());
    v.Write(next(), cax_HourglassControl_Enum(p.m_hourglassCtrl).AsString());
    v.Write(next(), p.m_weightFactor);
    v.Write(next(), cax_StressRate_Enum(p.m_stressRate).AsString());
    v.Write(next(), p.m_displHrGlsDefined);
    v.Write(next(), p.m_rotHrGlsDefined);
    v.Write(next(), p.m_oopDispHrGlsDefined);
    v.Write(next(), p.m_displHrGls);
    v.Write(next(), p.m_rotHrGls);
    v.Write(next(), p.m_oopDispHrGls);
    v.Write(next(), cax_SoAccuracy_Enum(p.m_soAccuracy).AsString());
    v.Write(next(), cax_DistortionControl_Enum(p.m_distortionCtrl).AsString());
    v.Write(next(), p.m_lengthRatioDefined);
    v.Write(next(), p.m_lengthRatio);
    v.Write(next(), p.m_maxDegradationDefined);
    v.Write(next(), p.m_viscosityDefined);
    v.Write(next(), p.m_maxDegradation);
    v.Write(next(), p.m_viscosity);
    v.Write(next(), cax_ElemDeletion_Enum(p.m_elemDeletion).AsString());
    v.Write(next(), p.m_linearBulkViskDefined);
    v.Write(next(), p.m_quadraticBulkViskDefined);
    v.Write(next(), p.m_linearBulkVisk);
    v.Write(next(), p.m_quadraticBulkVisk);
}

// Missing names read "0", which no table holds; missing reals 0.0 and flags false.
cax_ElemCtrlParams ReadGroup(const cls_ReadVisitor& v, int g) {
    auto name = [&](int k) { return v.Read(Handle(g, k), cow_String("0")); };
    auto flag = [&](int k) { return v.Read(Handle(g, k), false); };
    auto real = [&](int k) { return v.Read(Handle(g, k), 0.0); };
    // C++ leaves the evaluation order of arguments open, so each field is read by an explicit k; a
    // running counter like the one in WriteGroup could hand values to the wrong fields.
    return gml_makeElemCtrlParams(
        name(0), cax_GeomOrder_Enum(name(1)).Get(), cax_ElemLibrary_Enum(name(2)).Get(), flag(3), flag(4), flag(5),
        real(6), real(7), real(8), cax_KinematicSplit_Enum(name(9)).Get(), cax_HourglassControl_Enum(name(10)).Get(),
        real(11), cax_StressRate_Enum(name(12)).Get(), flag(13), flag(14), flag(15), real(16), real(17), real(18),
        cax_SoAccuracy_Enum(name(19)).Get(), cax_DistortionControl_Enum(name(20)).Get(), flag(21), real(22), flag(23),
        flag(24), real(25), real(26), cax_ElemDeletion_Enum(name(27)).Get(), flag(28), flag(29), real(30), real(31));
}

}  // namespace

// The layer id is stored even when no parent is appended, for example when the first component
// lies on an instance other than 1000. AttachAttribute then tests it again for each component it
// is given.
rgnF_ElemTypeProp::rgnF_ElemTypeProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                                     const cax_ElemControls& controls, unsigned layerId)
    : rgnF_Property(list, components, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_ELEMENT, 0, false),
      m_Controls(controls),
      m_LayerId(layerId) {
    // Only the first component decides: a layer of the part's own geometry is a parent.
    if (layerId != 0 && components.Length() > 0 && components[0].InstanceId() == 1000)
        AppendParentID(layerId, true);
}

rgnF_ElemTypeProp::rgnF_ElemTypeProp(const rgnF_ElemTypeProp& other)
    : rgnF_Property(other), m_Controls(other.m_Controls), m_LayerId(other.m_LayerId), m_OwnUid(other.m_OwnUid) {}

rgnF_ElemTypeProp& rgnF_ElemTypeProp::operator=(const rgnF_ElemTypeProp& other) {
    if (this == &other) return *this;
    rgnF_Property::operator=(other);
    m_Controls = other.m_Controls;
    m_LayerId = other.m_LayerId;
    return *this;
}

// The base part is read through a copy of the visitor, then the groups in the order DBWrite wrote
// them. The uid taken here is the one DBWrite later passes to StartWrite.
rgnF_ElemTypeProp::rgnF_ElemTypeProp(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    m_Controls.m_lineQuadHexParams = ReadGroup(visitor, 0);
    m_Controls.m_triWedgeParams = ReadGroup(visitor, 1);
    m_Controls.m_tetParams = ReadGroup(visitor, 2);
    m_LayerId = visitor.Read(kLayerId, 0u);
}

rgnF_ElemTypeProp::~rgnF_ElemTypeProp() = default;

void rgnF_ElemTypeProp::UpdateTimeStamps() { UpdateTimeStamp(4, false); }

bool rgnF_ElemTypeProp::AttachAttribute(gml_GeometricComponent* component, int instanceId) {
    if (!component) return false;
    // The parent feature is looked up at attach time, and a null list counts as a missing feature.
    // With layer id 7, a component of instance 1000 is refused once feature 7 is gone, while one
    // of instance 1001 skips the test. Layer id 0 skips it everywhere.
    if (m_LayerId != 0 && instanceId == 1000) {
        const ftr_FeatureList* list = GetFeatureList();
        if (!list || !list->ConstGet(m_LayerId)) return false;
    }
    // The attribute is tagged with this feature's id alone, as a list of one entry.
    cax_IntArray ids = gml_CowToCax(cow_List<int>{static_cast<int>(GetID())});
    cax_ENTITY entity = component->CaxRepresentation();
    // Same group order as in storage: line/quad/hex, tri/wedge, tet.
    const cax_ElemCtrlParams groups[3] = {m_Controls.GetLineQuadHexParams(), m_Controls.GetTriWedgeParams(),
                                          m_Controls.GetTetParams()};
    const int status =
        cax_ElemTypePropFirstCreation(&entity, &ids, HowToSplit(), HowToMerge(), PropertyKind(),
                                      static_cast<int>(DominanceLevel()), groups, static_cast<int>(m_LayerId));
    // The array is released before the status is converted, so it is cleared whether the kernel
    // call succeeded or failed.
    cax_ClearIntArray(&ids);
    return cax_ConvertStatus(status);
}

// When StartWrite returns false, neither the base record nor the fields of this class are written.
void rgnF_ElemTypeProp::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The base visitor lives only inside this block, so it is destroyed before the first group
        // field goes out.
        cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
        rgnF_Property::DBWrite(base);
    }
    WriteGroup(visitor, 0, m_Controls.GetLineQuadHexParams());
    WriteGroup(visitor, 1, m_Controls.GetTriWedgeParams());
    WriteGroup(visitor, 2, m_Controls.GetTetParams());
    visitor.Write(kLayerId, m_LayerId);
}

// Indexes do not close up in the short schema: version 800 has 23 fields per group at 0 to 22, 32
// to 54 and 64 to 86, 69 in all. Version 868 has 96 attributes and the current version 97.
void rgnF_ElemTypeProp::AddAttributes(cls_ClassMetadata& md, std::uint32_t version) {
    // Version 800 ends each group at lengthRatio (k = 22); 868 has the full groups, no layer.
    const int last = version == 800 ? 22 : 31;
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k <= last; ++k)
            md.AddAttribute(Handle(g, k), AttributeType(kFields[static_cast<std::size_t>(k)].kind), 0, cls_CollNone);
    if (version > 868) md.AddAttribute(kLayerId, cls_AttrUnsigned, 0, cls_CollNone);
}

void rgnF_ElemTypeProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    AddAttributes(registrar.AddClassMD(new cls_TypeAdapter<rgnF_ElemTypeProp>("rgnF_ElemTypeProp", ClassVersion(),
                                                                              rgnF_Property::TypeId())),
                  ClassVersion());
}
