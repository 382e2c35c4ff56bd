/*
 * Keeps a plane as a point and a normal, and moves, stores and reloads the pair. The constructor
 * from geometry and TransformData both pass the normal through UnitOrAsGiven, while reading takes
 * the stored components unchanged. The attribute names and indices in the reader, the writer and
 * the metadata have to agree.
 */
#include "app/dtu/dtu_DatumPlane.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

dtu_DatumPlane::dtu_DatumPlane(unsigned datumId, unsigned instanceId, const gsl_Point& point, const gsl_Vector& normal)
    : dtu_Datum(dtu_DATUM_PLANE, datumId, instanceId), m_Point(point), m_Normal(UnitOrAsGiven(normal)) {}

dtu_DatumPlane::dtu_DatumPlane(const cls_ReadVisitor& visitor)
    : dtu_Datum(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    double x, y, z;
    ReadTriple(visitor, 0, "_point", x, y, z);
    m_Point = gsl_Point(x, y, z);
    ReadTriple(visitor, 3, "_normal", x, y, z);
    m_Normal = gsl_Vector(x, y, z);
}

void dtu_DatumPlane::TransformData(const gsl_Matrix& transform) {
    m_Point = transform.Transform(m_Point);
    // Made unit again after the transform, which may scale; a zero normal stays zero.
    m_Normal = UnitOrAsGiven(transform.Transform(m_Normal));
}

gsl_BBox dtu_DatumPlane::GetBBox() const { return gsl_BBox(m_Point, m_Point); }

void dtu_DatumPlane::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false return ends the write before the base level or any coordinate is written.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    WriteBase(visitor);
    WriteTriple(visitor, 0, "_point", m_Point.X(), m_Point.Y(), m_Point.Z());
    WriteTriple(visitor, 3, "_normal", m_Normal.StoredX(), m_Normal.StoredY(), m_Normal.StoredZ());
}

void dtu_DatumPlane::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    cls_ClassMetadata& md =
        registrar.AddClassMD(new cls_TypeAdapter<dtu_DatumPlane>("dtu_DatumPlane", 800u, dtu_Datum::TypeId()));
    for (int i = 0; i < 3; ++i) {
        // Appends one letter to the stem: _pointX to _pointZ take indices 0 to 2, _normalX to
        // _normalZ 3 to 5.
        md.AddAttribute(cls_FieldHandle(i, std::string("_point") + "XYZ"[i]), cls_AttrDouble, 1, 0);
        md.AddAttribute(cls_FieldHandle(3 + i, std::string("_normal") + "XYZ"[i]), cls_AttrDouble, 1, 0);
    }
}
