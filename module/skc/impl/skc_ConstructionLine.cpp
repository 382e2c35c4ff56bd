#include "skc/impl/skc_ConstructionLine.h"

#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Util.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Sketch.h"

namespace {
gsl_Point Flat(const gsl_Point& p) {
    gsl_Point q(p);
    q.SetZ(0.0);
    return q;
}
}  // namespace

skc_ConstructionLine::skc_ConstructionLine()
    : m_Point1(0.0, 0.0, 0.0), m_Point2(1.0, 0.0, 0.0), m_Direction(gsl_Vector(1.0, 0.0, 0.0)) {
    SetDrawType(skc_DrawType::CONS);
    SetOK(true);
}

// The direction is built from the flattened members, not from p and q, which relies on both points
// being declared before m_Direction in the class.
skc_ConstructionLine::skc_ConstructionLine(const gsl_Point& p, const gsl_Point& q)
    : m_Point1(Flat(p)), m_Point2(Flat(q)), m_Direction(gsl_Vector(m_Point1, m_Point2)) {
    SetDrawType(skc_DrawType::CONS);
    // Points no farther apart than the tolerance give no usable direction, so SetOK is skipped for
    // them.
    if (m_Direction.Length() > gsl_Util::GetTolerance()) SetOK(true);
}

skc_ConstructionLine::skc_ConstructionLine(const skc_ConstructionLine& other)
    : skc_Geom(other),
      m_Point1(other.m_Point1),
      m_Point2(other.m_Point2),
      m_Direction(other.m_Direction),
      m_IsCenterLine(other.m_IsCenterLine),
      m_ClassUid(other.m_ClassUid) {}

skc_ConstructionLine::~skc_ConstructionLine() = default;

// The direction is transformed by itself rather than rebuilt from the points, and the moved flag
// is set so that dependents such as dimensions notice the change.
void skc_ConstructionLine::ApplyTransform(const gsl_Matrix& transform) {
    m_Direction = transform.Transform(static_cast<const gsl_Vector&>(m_Direction));
    m_Point1.Transform(transform);
    m_Point2.Transform(transform);
    SetMovedFlag(true);
}

// Compares the point with its foot on the line, so points beyond the two defining points count as
// well. A distance equal to the tolerance is already off the line.
bool skc_ConstructionLine::IsPointOn(const gsl_Point& point) const {
    return point.GetDistance(point.ProjectOn(m_Point1, m_Direction)) < gsl_Util::GetTolerance();
}

bool skc_ConstructionLine::GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const {
    tangent = skc_StraightTangent(m_Point1, m_Point2, m_Direction, point);
    return true;
}

int skc_ConstructionLine::GetDisplayPoints(double* points, const skc_Sketch& sketch) const {
    // Corners lie half a sheet from the grid origin: a sheet size of 200 gives h = 100 and offsets
    // such as (-100, 100) before t is applied.
    const double h = 0.5 * sketch.GetSheetSize();
    const gsl_Matrix& t = sketch.SketchToGridTransform();
    const gsl_Point o(t.Get(0, 3), t.Get(1, 3), 0.0);
    const gsl_Point a = o + gsl_Vector(-h, h, 0.0).RotateAndTransform(t);
    const gsl_Point b = o + gsl_Vector(h, h, 0.0).RotateAndTransform(t);
    const gsl_Point c = o + gsl_Vector(h, -h, 0.0).RotateAndTransform(t);
    const gsl_Point d = o + gsl_Vector(-h, -h, 0.0).RotateAndTransform(t);
    gsl_StLine line;
    line.SetPointOn(m_Point1);
    line.SetDirection(gsl_Vector(m_Point1, m_Point2));
    const gsl_Segment edges[4] = {{a, b}, {c, d}, {a, d}, {b, c}};  // top, bottom, left, right
    int found = 0;
    for (const gsl_Segment& edge : edges) {
        gsl_Point hit;
        // Stopping at two hits keeps the writes within the six doubles that two display points
        // need.
        if (found == 2 || !edge.Intersect(line, hit)) continue;
        points[3 * found] = hit.X();
        points[3 * found + 1] = hit.Y();
        points[3 * found + 2] = 0.0;
        ++found;
    }
    // This overwrites a single hit that may already be stored, so the caller gets either two
    // crossings or the two defining points, never a mixture.
    if (found < 2) {
        const double values[6] = {m_Point1.X(), m_Point1.Y(), 0.0, m_Point2.X(), m_Point2.Y(), 0.0};
        for (int i = 0; i < 6; ++i) points[i] = values[i];
    }
    return 6;
}

cax_EDGE* skc_ConstructionLine::MakeEdge(int) const {
    const gsl_Vector v(m_Point1, m_Point2);
    // v is not normalised, so the extension grows with the spacing of the points: points 2 apart
    // push each end out by 2 * kExtension.
    return skc_MakeStraightEdge(m_Point1 - v * skc_Line::kExtension, m_Point2 + v * skc_Line::kExtension, 1);
}

void skc_ConstructionLine::SetPoints(const gsl_Point& p, const gsl_Point& q) {
    m_Point1 = p;
    m_Point2 = q;
    // Rebuilt only once both points are in place; any earlier it would mix a new point with an old
    // one.
    m_Direction = gsl_Vector(m_Point1, m_Point2);
}
