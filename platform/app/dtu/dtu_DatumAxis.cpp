/*
 * Keeps an axis as a point and a direction, stores and reloads it, and works out the two ends
 * drawn for it. The database gets the point and direction but not the ends, so a reloaded record
 * has both ends at its point until UpdateOutline is given a box. Writing, reading and the
 * registered attributes use the same indices and names, so these must change together.
 */
#include "app/dtu/dtu_DatumAxis.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

#include <algorithm>
#include <cmath>
#include <limits>

dtu_DatumAxis::dtu_DatumAxis(unsigned datumId, unsigned instanceId, const gsl_Point& point, const gsl_Vector& direction)
    : dtu_Datum(dtu_DATUM_AXIS, datumId, instanceId), m_Point(point), m_Direction(UnitOrAsGiven(direction)) {}

dtu_DatumAxis::dtu_DatumAxis(const cls_ReadVisitor& visitor)
    : dtu_Datum(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    double x, y, z;
    ReadTriple(visitor, 0, "_point", x, y, z);
    m_Point = gsl_Point(x, y, z);
    ReadTriple(visitor, 3, "_direction", x, y, z);
    m_Direction = gsl_Vector(x, y, z);
    // The ends were first initialised before the stored point was read, so they are set again
    // here.
    m_End1 = m_End2 = m_Point;
}

void dtu_DatumAxis::TransformData(const gsl_Matrix& transform) {
    m_Point = transform.Transform(m_Point);
    // Made unit again, since a transform that scales would change the length.
    m_Direction = UnitOrAsGiven(transform.Transform(m_Direction));
    m_End1 = transform.Transform(m_End1);
    m_End2 = transform.Transform(m_End2);
}

// Clips the line p + t * u against the box. With a box of 0 to 10 on each axis, point (5,5,20) and
// direction +z, z alone limits t, to -20..-10, and the ends become (5,5,0) and (5,5,10).
void dtu_DatumAxis::UpdateOutline(const gsl_BBox& box) {
    m_End1 = m_End2 = m_Point;
    if (box.IsEmpty() || m_Direction.IsZero()) return;
    const gsl_Vector d = m_Direction.NormalizedCopy();
    const double p[3] = {m_Point.X(), m_Point.Y(), m_Point.Z()};
    const double u[3] = {d.StoredX(), d.StoredY(), d.StoredZ()};
    const double lo[3] = {box.Min().X(), box.Min().Y(), box.Min().Z()};
    const double hi[3] = {box.Max().X(), box.Max().Y(), box.Max().Z()};
    // Slab clipping of the infinite line.
    double t0 = -std::numeric_limits<double>::infinity(), t1 = std::numeric_limits<double>::infinity();
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k) {
        // A line parallel to this pair of faces never crosses them, so its position decides; this
        // also avoids dividing by almost zero.
        if (std::fabs(u[k]) < 1e-12) {
            inside = p[k] >= lo[k] && p[k] <= hi[k];
            continue;
        }
        double a = (lo[k] - p[k]) / u[k], b = (hi[k] - p[k]) / u[k];
        // With a negative component the line meets the high face first; after the swap a is the
        // entry and b the exit.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        inside = t0 <= t1;
    }
    if (!inside) {
        // The line passes the box: the span of the corners' projections.
        t0 = std::numeric_limits<double>::infinity();
        // The limits start reversed so that the first corner sets both.
        t1 = -t0;
        for (int c = 0; c < 8; ++c) {
            const double q[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
            const double t = (q[0] - p[0]) * u[0] + (q[1] - p[1]) * u[1] + (q[2] - p[2]) * u[2];
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
        }
    }
    m_End1 = gsl_Point(p[0] + t0 * u[0], p[1] + t0 * u[1], p[2] + t0 * u[2]);
    m_End2 = gsl_Point(p[0] + t1 * u[0], p[1] + t1 * u[1], p[2] + t1 * u[2]);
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
