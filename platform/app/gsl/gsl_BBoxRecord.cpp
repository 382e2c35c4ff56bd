// The stored form of the box: its two corners as point records of their own, so that their
// ids come back with them.
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_BBox.h"

namespace {

const cls_FieldHandle kMin(0, "_min");
const cls_FieldHandle kMax(1, "_max");

}  // namespace

gsl_BBox::gsl_BBox(const cls_ReadVisitor& visitor) {
    Clear();
    if (!visitor.HasRecord()) return;
    m_Id = visitor.GetUid();
    const cls_ReadVisitor min(visitor, kMin), max(visitor, kMax);
    if (min.HasRecord()) m_Min = gsl_Point(min);
    if (max.HasRecord()) m_Max = gsl_Point(max);
}

void gsl_BBox::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Id)) return;
    visitor.WriteObject(kMin, &m_Min);
    visitor.WriteObject(kMax, &m_Max);
}

void gsl_BBox::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<gsl_BBox>("gsl_BBox", TypeId(), ClassVersion(), nullptr, cls_NoTypeId))
        .AddAttribute(kMin, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kMax, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone);
}
