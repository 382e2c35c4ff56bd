/*
 * Carries the global seed of a part instance between the feature list, the database record and the
 * body of the model. The values come from the constructor arguments or a read visitor and leave
 * through DBWrite or, at regeneration, through ApplyToModel, which hands them to the kernel in one
 * call. Instance and kind live in the base class, so copying, assigning, reading and writing each
 * run the base step first.
 */
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"

#include "acm/impl/acm_caxMeshProps.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "cax/impl/cax_PrimEnums.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {
// The numbers follow the order in which BuildClassMetadata adds the attributes. Reading, writing
// and the metadata share these handles, so a changed name or position affects all three.
const cls_FieldHandle kSize(0, "_part_seed_size");
const cls_FieldHandle kStatus(1, "_seed_status");
const cls_FieldHandle kSag(2, "_max_relative_sag");
const cls_FieldHandle kFactor(3, "_min_elem_sz_factor");
}  // namespace

rgnF_PartSeedProp::rgnF_PartSeedProp(ftr_FeatureList* list, unsigned instanceId, double size, double maxRelativeSag,
                                     double minElemSizeFactor, cax_SeedStatus status, cax_PartPropKind kind)
    : rgnF_PartProperty(list, instanceId, kind),
      m_Size(size),
      m_MaxRelativeSag(maxRelativeSag),
      m_MinElemSizeFactor(minElemSizeFactor),
      m_Status(status) {}

rgnF_PartSeedProp::rgnF_PartSeedProp(const rgnF_PartSeedProp& other)
    : rgnF_PartProperty(other),
      m_Size(other.m_Size),
      m_MaxRelativeSag(other.m_MaxRelativeSag),
      m_MinElemSizeFactor(other.m_MinElemSizeFactor),
      m_Status(other.m_Status),
      m_OwnUid(other.m_OwnUid) {}

// m_OwnUid is not assigned: the target keeps its own identity, whereas the copy constructor, and
// with it Copy(), takes over the uid of the source.
rgnF_PartSeedProp& rgnF_PartSeedProp::operator=(const rgnF_PartSeedProp& other) {
    if (this == &other) return *this;
    rgnF_PartProperty::operator=(other);
    m_Size = other.m_Size;
    m_MaxRelativeSag = other.m_MaxRelativeSag;
    m_MinElemSizeFactor = other.m_MinElemSizeFactor;
    m_Status = other.m_Status;
    return *this;
}

// The status is stored by name, so it is read as text and converted back through the enum table.
rgnF_PartSeedProp::rgnF_PartSeedProp(const cls_ReadVisitor& visitor)
    : rgnF_PartProperty(cls_ReadVisitor(visitor)),
      m_Size(visitor.Read(kSize, 0.0)),
      m_MaxRelativeSag(visitor.Read(kSag, 0.0)),
      m_MinElemSizeFactor(visitor.Read(kFactor, 0.0)),
      m_Status(cax_SeedStatus_Enum(visitor.Read(kStatus, cow_String("0"))).Get()),
      m_OwnUid(visitor.GetUid()) {}

rgnF_PartSeedProp::~rgnF_PartSeedProp() = default;

// Without a model nothing is attached and the answer is 1; otherwise the status of the kernel call
// is returned unconverted.
int rgnF_PartSeedProp::ApplyToModel(gml_GeometricModel* model, int instanceId) {
    if (!model) return 1;
    cax_BODY body = model->GetCaxBody();
    return cax_PartSeedPropFirstCreation(&body, instanceId, m_Size, m_MaxRelativeSag, m_MinElemSizeFactor,
                                         static_cast<int>(m_Status));
}

void rgnF_PartSeedProp::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The base record goes out first through a visitor of its own, whose scope ends before the
        // seed fields are written.
        cls_WriteVisitor base(visitor, rgnF_PartProperty::TypeId());
        rgnF_PartProperty::DBWrite(base);
    }
    visitor.Write(kSize, m_Size);
    visitor.Write(kStatus, cax_SeedStatus_Enum(m_Status).AsString());
    visitor.Write(kSag, m_MaxRelativeSag);
    visitor.Write(kFactor, m_MinElemSizeFactor);
}

void rgnF_PartSeedProp::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<rgnF_PartSeedProp>("rgnF_PartSeedProp", ClassVersion(),
                                                            rgnF_PartProperty::TypeId()))
        .AddAttribute(kSize, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kStatus, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kSag, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kFactor, cls_AttrDouble, 0, cls_CollNone);
}
