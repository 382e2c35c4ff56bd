/*
 * Stores a plain feature as a level with no fields of its own, around the base feature's record.
 */
#include "app/ftr/ftr_PlainFeature.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

ftr_PlainFeature::ftr_PlainFeature(const cls_ReadVisitor& visitor)
    : ftr_Feature(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {}

void ftr_PlainFeature::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite answers false, the base part is left out too, so no part of the record is
    // written here.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    cls_WriteVisitor base(visitor, ftr_Feature::TypeId());
    ftr_Feature::DBWrite(base);
}

void ftr_PlainFeature::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ftr_PlainFeature>("ftr_PlainFeature", 800u, ftr_Feature::TypeId()));
}
