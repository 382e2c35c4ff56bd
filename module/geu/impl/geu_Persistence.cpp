#include "geu/impl/geu_Persistence.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "geu/impl/geu_Arrays.h"
#include "geu/impl/geu_CurvDescriptor.h"
#include "geu/impl/geu_DotDescriptor.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_IgnoredVtxDscr.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"

template class omu_xoObjVarray<geu_EdgeDescriptor>;
template class omu_xoObjVarray<geu_FaceDescriptor>;
template class omu_xoObjVarray<geu_CellDescriptor>;
template class omu_xoObjVarray<geu_IgnoredEdgeDscr>;

namespace {

// An array is created from its record with null owner uid fields.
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

const geu_MetadataBuilder geu_MetadataBuilders[15] = {
    &BuildArray<geu_ArrayCellDescriptor>,
    &geu_CellDescriptor::BuildClassMetadata,
    &geu_CurvDescriptor::BuildClassMetadata,
    &geu_DotDescriptor::BuildClassMetadata,
    &BuildArray<geu_ArrayEdgeDescriptor>,
    &geu_EdgeDescriptor::BuildClassMetadata,
    &BuildArray<geu_ArrayFaceDescriptor>,
    &geu_FaceDescriptor::BuildClassMetadata,
    &geu_FeatureDescriptor::BuildClassMetadata,
    &geu_GeomDescriptor::BuildClassMetadata,
    &geu_SurfDescriptor::BuildClassMetadata,
    &geu_VtxDescriptor::BuildClassMetadata,
    &geu_IgnoredVtxDscr::BuildClassMetadata,
    &geu_IgnoredEdgeDscr::BuildClassMetadata,
    // Not among the builders of old: without it a stored array of ignored-edge descriptors
    // could be written but never read back.
    &BuildArray<geu_ArrayIgnoredEdgeDscr>,
};
