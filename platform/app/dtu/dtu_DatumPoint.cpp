/*
 * Moves, stores and reloads a single datum point. The point is the one thing stored beyond the
 * base level, under the stem and index that the reader, the writer and the metadata share.
 */
#include "app/dtu/dtu_DatumPoint.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

dtu_DatumPoint::dtu_DatumPoint(const cls_ReadVisitor& visitor)
    : dtu_Datum(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    double x, y, z;
    ReadTriple(visitor, 0, "_point", x, y, z);
    m_Point = gsl_Point(x, y, z);
}

void dtu_DatumPoint::TransformData(const gsl_Matrix& transform) { m_Point = transform.Transform(m_Point); }

gsl_BBox dtu_DatumPoint::GetBBox() const { return gsl_BBox(m_Point, m_Point); }

void dtu_DatumPoint::DBWrite(const cls_WriteVisitor& visitor) const {
    // The record's own uid, taken from the visitor on reading, identifies this level; WriteBase
    // handles the base level separately.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    WriteBase(visitor);
    WriteTriple(visitor, 0, "_point", m_Point.X(), m_Point.Y(), m_Point.Z());
}

void dtu_DatumPoint::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    cls_ClassMetadata& md =
        registrar.AddClassMD(new cls_TypeAdapter<dtu_DatumPoint>("dtu_DatumPoint", 800u, dtu_Datum::TypeId()));
    // Gives _pointX, _pointY and _pointZ the indices 0, 1 and 2.
    for (int i = 0; i < 3; ++i) md.AddAttribute(cls_FieldHandle(i, std::string("_point") + "XYZ"[i]), cls_AttrDouble, 1, 0);
}
