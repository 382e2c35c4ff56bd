/*
 * Keeps a picked reference point as a stored feature input and finds its position again after the
 * model changes. The entity id and owner id taken from the hit are the lasting key: regeneration
 * and hit creation both build a fresh hit record from them, while the point is only the last
 * position found. Writing puts the base level first and then the parent id list, and the reading
 * constructor takes them in the same order.
 */
#include "ref/impl/ref_Dot.h"

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListUint.h"
#include "app/cow/cow_List.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_RefHitRecord.h"

namespace {

const cls_FieldHandle kParentIds(0, "parent_ids");
constexpr std::uint32_t kUintList = 0x00230001u;  // the persistent list record
constexpr unsigned kPartInstance = 1000;

}  // namespace

ref_Dot::ref_Dot(const brp_RefHitRecord& hit, const ftr_EvaluatedRep* rep) {
    SetMethod(kMethod);
    SetOwnerId(hit.InstanceId());
    SetEntityId(hit.FeatureId());
    // A reference point of an instance depends on the instance feature; one of the part itself
    // on the reference point's own feature.
    const unsigned instance = hit.InstanceId();
    // Picked in instance 42 with feature id 7, the parent is 42; with instance 1000 or 0 it is 7.
    m_ParentIds.push_back(instance != kPartInstance && instance != 0 ? instance : hit.FeatureId());
    gsl_Point point;
    if (hit.ComputePoint(rep, point)) SetPoint(point);
}

ref_Dot::ref_Dot(const ref_Dot& other) = default;

ref_Dot::ref_Dot(const cls_ReadVisitor& visitor) : gsl_Dot(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {
    // A record without the list leaves no parents, and GetParentId then raises even for index 0.
    if (!visitor.IsNull(kParentIds)) {
        cls_xp1DArrayListUint list(cls_ReadVisitor(visitor, kParentIds), &m_ParentIdsUid);
        m_ParentIds = list.Items();
    }
}

ref_Dot::~ref_Dot() = default;

gsl_Dot* ref_Dot::Copy() const { return new ref_Dot(*this); }

unsigned ref_Dot::GetParentId(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_ParentIds.size())
        cow_RaiseListOutOfRange(index, static_cast<int>(m_ParentIds.size()));
    return m_ParentIds[static_cast<std::size_t>(index)];
}

bool ref_Dot::Regenerate(const ftr_FeatureList* featureList) {
    if (!featureList) return false;
    const brp_RefHitRecord hit(static_cast<int>(GetEntityId()), static_cast<int>(OwnerId()), 0.0f);
    // A failed lookup can only touch this copy, so the stored point survives.
    gsl_Point point = GetPoint();
    if (!hit.ComputePoint(&featureList->ConstEvaluatedRep(), point)) return false;
    SetPoint(point);
    return true;
}

brp_RefHitRecord* ref_Dot::MakeHitRecord() const {
    return new brp_RefHitRecord(static_cast<int>(GetEntityId()), static_cast<int>(OwnerId()), 0.0f);
}

gdy_HitRecord* ref_Dot::CreateHitRecord(const ftr_FeatureList*) const { return MakeHitRecord(); }

void ref_Dot::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The inner scope ends the base visitor before the parent list is opened.
        cls_WriteVisitor base(visitor, gsl_Dot::TypeId());
        gsl_Dot::DBWrite(base);
    }
    // Carries the uid that reading stored, so a list read earlier is written under the same one.
    cls_xp1DArrayListUint list(m_ParentIds, m_ParentIdsUid);
    cls_WriteVisitor sub(visitor, kParentIds);
    list.DBWrite(sub);
}

void ref_Dot::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ref_Dot>("ref_Dot", TypeId(), ClassVersion(), nullptr, gsl_Dot::TypeId()))
        .AddAttribute(kParentIds, cls_AttrObject, kUintList, cls_CollUintList);
}
