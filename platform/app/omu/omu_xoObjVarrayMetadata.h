#pragma once
// The class metadata of a stored array class A (an omu_xoObjVarray<T> with its stored name,
// ClassName, GrowthField and DataField): version 800, "growthRatio_" and the "data_" list. An
// array read on its own is made from its record with no owner uid fields to write back to.
#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Record.h"

template <class A>
class omu_xoObjVarrayAdapter : public cls_AbsTypeAdapter<A> {
public:
    omu_xoObjVarrayAdapter() : cls_AbsTypeAdapter<A>(A::ClassName(), 800, cls_NoTypeId) {}
    void* Ctor(const cls_ReadVisitor& visitor) const override { return new A(visitor, nullptr, nullptr); }
};

template <class A>
void omu_BuildObjVarrayMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new omu_xoObjVarrayAdapter<A>())
        .AddAttribute(A::GrowthField(), cls_AttrDouble, 1, cls_CollNone)
        .AddAttribute(A::DataField(), cls_AttrObject, cls_ListTypeId, cls_CollObjectList);
}
