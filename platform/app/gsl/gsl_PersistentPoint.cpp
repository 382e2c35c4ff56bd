// The stored record of a point.
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_Point.h"

namespace {
// Reading, writing and registration share these handles, which keeps index and name in step.
// Changing one changes the stored format of the point.
const cls_FieldHandle kX(0, "x");
const cls_FieldHandle kY(1, "y");
const cls_FieldHandle kZ(2, "z");
}  // namespace

// Each coordinate is read with 0.0 as its fallback, and the id is taken from the visitor in every
// case.
gsl_Point::gsl_Point(const cls_ReadVisitor& visitor)
    : m_X(visitor.Read(kX, 0.0)), m_Y(visitor.Read(kY, 0.0)), m_Z(visitor.Read(kZ, 0.0)), m_Id(visitor.GetUid()) {}

void gsl_Point::DBWrite(const cls_WriteVisitor& visitor) const {
    // Coordinates are written only after StartWrite has accepted this type and id.
    if (!visitor.StartWrite(TypeId(), m_Id)) return;
    visitor.Write(kX, m_X);
    visitor.Write(kY, m_Y);
    visitor.Write(kZ, m_Z);
}

void gsl_Point::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The attributes are registered in the order of their field indexes, x, y, z.
    registrar.CreateClassMD("gsl_Point", TypeId(), 800, nullptr, cls_NoTypeId)
        .AddAttribute(kX, cls_AttrDouble, 1, cls_CollNone)
        .AddAttribute(kY, cls_AttrDouble, 1, cls_CollNone)
        .AddAttribute(kZ, cls_AttrDouble, 1, cls_CollNone);
}
