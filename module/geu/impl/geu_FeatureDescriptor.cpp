/*
 * Holds an ordered list of ints in memory and stores it as a nested list record with its own
 * object id. Reading fills the array from that list and keeps both ids, and writing passes the
 * same two ids back.
 */
#include "geu/impl/geu_FeatureDescriptor.h"

#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListInt.h"

namespace {
const cls_FieldHandle kIds(0, "_ids");
}

geu_FeatureDescriptor::geu_FeatureDescriptor(int featureId) { _ids.append(featureId); }

geu_FeatureDescriptor::geu_FeatureDescriptor(int featureId, int instanceId) {
    _ids.append(featureId);
    _ids.append(instanceId);
}

geu_FeatureDescriptor::geu_FeatureDescriptor(const omu_Varray<int>& ids) {
    for (int id : ids) _ids.append(id);
}

geu_FeatureDescriptor::geu_FeatureDescriptor(const geu_FeatureDescriptor& other)
    : mem_AllocationOperators(other), m_Uid(other.m_Uid) {
    for (int id : other._ids) _ids.append(id);
}

geu_FeatureDescriptor::geu_FeatureDescriptor(const cls_ReadVisitor& visitor) {
    // The list's record id goes into m_IdsUid, which DBWrite later hands to the list it builds.
    const cls_xp1DArrayListInt ids(cls_ReadVisitor(visitor, kIds), &m_IdsUid);
    for (int id : ids.Items()) _ids.append(id);
    m_Uid = visitor.GetUid();
}

void geu_FeatureDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite returns false the method stops here, so the nested list is not written
    // either.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    std::vector<int> ids;
    for (int id : _ids) ids.push_back(id);
    cls_WriteVisitor sub(visitor, kIds);
    cls_xp1DArrayListInt(std::move(ids), m_IdsUid).DBWrite(sub);
}

void geu_FeatureDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<geu_FeatureDescriptor>("geu_FeatureDescriptor", 800, cls_NoTypeId))
        .AddAttribute(kIds, cls_AttrObject, cls_ListTypeId, cls_CollIntList);
}

// Position counts: {5, 2} differs from {2, 5}, and {5} from {5, 2}. Two empty lists are equal, and
// the object ids play no part.
bool geu_FeatureDescriptor::operator==(const geu_FeatureDescriptor& other) const {
    if (_ids.length() != other._ids.length()) return false;
    for (int i = 0; i < _ids.length(); ++i)
        if (_ids[i] != other._ids[i]) return false;
    return true;
}
