/*
 * Stores and restores what a mesh control adds to a mesh set: the referenced set ids, the property
 * type and the dominance level. The base mesh set handles the members; the record written here
 * wraps the base record and then adds its own fields. Set ids are ints in memory and unsigned in
 * the record, so both directions convert.
 */
#include "rgn/ftr/impl/rgnF_MeshProperty.h"

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayList.h"

namespace {
const cls_FieldHandle kSetIds(0, "_set_ids");
const cls_FieldHandle kPropertyType(1, "_property_type");
const cls_FieldHandle kDominance(2, "_dominance_level");
}  // namespace

rgnF_MeshProperty::rgnF_MeshProperty(ftr_FeatureList* list, const std::string& name, const std::vector<int>& members,
                                     const std::vector<int>& setIds, int space, unsigned propertyType,
                                     unsigned dominance, int dim)
    : rgnF_MeshSet(list, name, members, space, dim),
      m_SetIds(setIds),
      m_PropertyType(propertyType),
      m_Dominance(dominance) {}

rgnF_MeshProperty::rgnF_MeshProperty(const rgnF_MeshProperty& other)
    : rgnF_MeshSet(other),
      m_SetIds(other.m_SetIds),
      m_PropertyType(other.m_PropertyType),
      m_Dominance(other.m_Dominance),
      m_OwnUid(other.m_OwnUid) {}

// A missing property type or dominance level is read as 0. The set ids need the body because they
// come from a nested list, whose uid is kept for the next write.
rgnF_MeshProperty::rgnF_MeshProperty(const cls_ReadVisitor& visitor)
    : rgnF_MeshSet(cls_ReadVisitor(visitor)),
      m_PropertyType(visitor.Read(kPropertyType, 0u)),
      m_Dominance(visitor.Read(kDominance, 0u)),
      m_OwnUid(visitor.GetUid()) {
    const cls_xp1DArrayListUint ids(cls_ReadVisitor(visitor, kSetIds), &m_SetIdsUid);
    // The cast undoes the conversion made in DBWrite: -1 is stored as 4294967295 and comes back as
    // -1.
    for (unsigned id : ids.Items()) m_SetIds.push_back(static_cast<int>(id));
}

rgnF_MeshProperty::~rgnF_MeshProperty() = default;

void rgnF_MeshProperty::DBWrite(const cls_WriteVisitor& visitor) const {
    // If StartWrite declines, neither the base part nor the fields are written.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        cls_WriteVisitor base(visitor, rgnF_MeshSet::TypeId());
        rgnF_MeshSet::DBWrite(base);
    }
    visitor.Write(kPropertyType, m_PropertyType);
    visitor.Write(kDominance, m_Dominance);
    cls_WriteVisitor list(visitor, kSetIds);
    cls_xp1DArrayListUint(std::vector<unsigned>(m_SetIds.begin(), m_SetIds.end()), m_SetIdsUid).DBWrite(list);
}

// The abstract adapter is needed because ApplyProperty is pure virtual, so no object of this class
// can be created from a record by itself.
void rgnF_MeshProperty::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_AbsTypeAdapter<rgnF_MeshProperty>("rgnF_MeshProperty", ClassVersion(),
                                                              rgnF_MeshSet::TypeId()))
        .AddAttribute(kSetIds, cls_AttrObject, cls_ListTypeId, cls_CollUintList)
        .AddAttribute(kPropertyType, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kDominance, cls_AttrUnsigned, 0, cls_CollNone);
}
