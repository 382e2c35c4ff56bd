/*
 * Carries a density and a bias along with an ordinary region control, through copying, saving and
 * reading. Neither value reaches the kernel: AttachAttribute sends just the ids, the migration
 * settings and two zeros. The read constructor, DBWrite and BuildClassMetadata share the two field
 * handles and have to change together.
 */
#include "rgn/ftr/impl/rgnF_MyProperty.h"

#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "cax/impl/cax_Arrays.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {
const cls_FieldHandle kDensity(0, "_my_density");
const cls_FieldHandle kBias(1, "_my_bias");

// Converts to the container the base constructor takes, keeping order and duplicates; an empty
// array gives an empty vector.
std::vector<int> Ids(const omu_Varray<int>& ids) {
    std::vector<int> out;
    for (int i = 0; i < ids.length(); ++i) out.push_back(ids[i]);
    return out;
}
}  // namespace

// The set ids come in by non-const reference but are only read.
rgnF_MyProperty::rgnF_MyProperty(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                                 const rgnF_HitArray* faces, const rgnF_HitArray* cells, omu_Varray<int>& setIds,
                                 const cow_String& name, cax_MigrationType split, cax_MigrationType merge,
                                 cax_PropertyKind kind, unsigned density, double bias, unsigned dominance)
    : rgnF_Property(list, vertices, edges, faces, cells, Ids(setIds), name.CStr(), split, merge, kind, dominance),
      m_Density(density),
      m_Bias(bias) {}

rgnF_MyProperty::rgnF_MyProperty(const rgnF_MyProperty& other)
    : rgnF_Property(other), m_Density(other.m_Density), m_Bias(other.m_Bias), m_OwnUid(other.m_OwnUid) {}

// The target keeps its own uid, so it goes on being stored under its own identity.
rgnF_MyProperty& rgnF_MyProperty::operator=(const rgnF_MyProperty& other) {
    if (this == &other) return *this;
    rgnF_Property::operator=(other);
    m_Density = other.m_Density;
    m_Bias = other.m_Bias;
    return *this;
}

// An attribute absent from the record reads as density 0 or bias 0.0 rather than failing.
rgnF_MyProperty::rgnF_MyProperty(const cls_ReadVisitor& visitor)
    : rgnF_Property(cls_ReadVisitor(visitor)),
      m_Density(visitor.Read(kDensity, 0u)),
      m_Bias(visitor.Read(kBias, 0.0)),
      m_OwnUid(visitor.GetUid()) {}

rgnF_MyProperty::~rgnF_MyProperty() = default;

bool rgnF_MyProperty::AttachAttribute(gml_GeometricComponent* component, int instanceId) {
    if (!component) return false;
    const int zero = 0;
    // Two ids are sent, feature first and instance second, where the mesh style control sends the
    // feature id alone.
    cax_IntArray ids = gml_CowToCax(cow_List<int>{static_cast<int>(GetID()), instanceId});
    cax_ENTITY entity = component->CaxRepresentation();
    // Both trailing arguments point to the same zero, which has to outlive the call.
    const int status = cax_MyProperty_MyPropertyFirstCreation(&entity, &ids, HowToSplit(), HowToMerge(), PropertyKind(),
                                                              static_cast<int>(DominanceLevel()), &zero, &zero);
    // Released whatever the status, which is converted to the result afterwards.
    cax_ClearIntArray(&ids);
    return cax_ConvertStatus(status);
}

void rgnF_MyProperty::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // Scoped so that the base visitor is gone before density and bias are written.
        cls_WriteVisitor base(visitor, rgnF_Property::TypeId());
        rgnF_Property::DBWrite(base);
    }
    visitor.Write(kDensity, m_Density);
    visitor.Write(kBias, m_Bias);
}

void rgnF_MyProperty::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The attribute types have to match the members as written: unsigned for the density, double
    // for the bias.
    registrar
        .AddClassMD(new cls_TypeAdapter<rgnF_MyProperty>("rgnF_MyProperty", ClassVersion(), rgnF_Property::TypeId()))
        .AddAttribute(kDensity, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kBias, cls_AttrDouble, 0, cls_CollNone);
}
