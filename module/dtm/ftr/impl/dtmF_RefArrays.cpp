#include "dtm/ftr/impl/dtmF_RefArrays.h"

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"

template class omu_xoObjVarray<gsl_Plane>;
template class omu_xoObjVarray<gsl_StLine>;
template class omu_xoObjVarray<gsl_Dot>;

namespace {

// An array read on its own takes no owner's uid fields.
template <class A>
class ArrayAdapter : public cls_AbsTypeAdapter<A> {
public:
    ArrayAdapter() : cls_AbsTypeAdapter<A>(A::ClassName(), 800, cls_NoTypeId) {}
    void* Ctor(const cls_ReadVisitor& visitor) const override { return new A(visitor, nullptr, nullptr); }
};

template <class A>
void BuildArray(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new ArrayAdapter<A>())
        .AddAttribute(A::GrowthField(), cls_AttrDouble, 1, cls_CollNone)
        .AddAttribute(A::DataField(), cls_AttrObject, cls_ListTypeId, cls_CollObjectList);
}

}  // namespace

void dtmF_BuildRefArrayMetadata(cls_ClassRegistrar& registrar) {
    BuildArray<dtmF_PlaneArray>(registrar);
    BuildArray<dtmF_LineArray>(registrar);
    BuildArray<dtmF_DotArray>(registrar);
}
