#include "app/dtu/dtu_DatumAxis.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

dtu_DatumAxis::dtu_DatumAxis(unsigned datumId, unsigned instanceId, const gsl_Point& point, const gsl_Vector& direction)
    : dtu_Datum(dtu_DATUM_AXIS, datumId, instanceId), m_Point(point), m_Direction(UnitOrAsGiven(direction)) {}

dtu_DatumAxis::dtu_DatumAxis(const cls_ReadVisitor& visitor)
    : dtu_Datum(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    double x, y, z;
    ReadTriple(visitor, 0, "_point", x, y, z);
    m_Point = gsl_Point(x, y, z);
    ReadTriple(visitor, 3, "_direction", x, y, z);
    m_Direction = gsl_Vector(x, y, z);
}

void dtu_DatumAxis::TransformData(const gsl_Matrix& transform) {
    m_Point = transform.Transform(m_Point);
    m_Direction = UnitOrAsGiven(transform.Transform(m_Direction));
}

gsl_BBox dtu_DatumAxis::GetBBox() const { return gsl_BBox(m_Point, m_Point); }

void dtu_DatumAxis::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    WriteBase(visitor);
    WriteTriple(visitor, 0, "_point", m_Point.X(), m_Point.Y(), m_Point.Z());
    WriteTriple(visitor, 3, "_direction", m_Direction.StoredX(), m_Direction.StoredY(), m_Direction.StoredZ());
}

void dtu_DatumAxis::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    cls_ClassMetadata& md =
        registrar.AddClassMD(new cls_TypeAdapter<dtu_DatumAxis>("dtu_DatumAxis", 800u, dtu_Datum::TypeId()));
    for (int i = 0; i < 3; ++i) {
        md.AddAttribute(cls_FieldHandle(i, std::string("_point") + "XYZ"[i]), cls_AttrDouble, 1, 0);
        md.AddAttribute(cls_FieldHandle(3 + i, std::string("_direction") + "XYZ"[i]), cls_AttrDouble, 1, 0);
    }
}
