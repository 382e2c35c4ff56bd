/*
 * Derives the geometry of a full circle from two sketch vertices, so radius, angles, polyline and
 * kernel edge are computed on demand and follow the vertices as they move. The functions in
 * skc_CircleGeom do the arithmetic on plain points, while the class methods check the vertex
 * pointers and pass the coordinates in. A copied circle holds only ids: RemapIds, where ids
 * change, has to come before RecoverPointersFromIds, and until then the geometry queries fall back
 * to zero, false or null.
 */
#include "skc/impl/skc_Circle.h"

#include <cmath>
#include <numbers>

#include "app/gsl/gsl_Util.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kFiveDegrees = std::numbers::pi / 36.0;
}  // namespace

// The radius vector turned by -90 degrees, not normalised: centre (0,0) and point (2,0) give
// (0,-2). The point need not lie on the circle, but one within tolerance of the centre has no
// direction, so the result is false and the tangent stays unchanged.
bool skc_CircleGeom::Tangent(const gsl_Point& centre, const gsl_Point& point, gsl_Vector& tangent) {
    const gsl_Vector r(centre, point);
    if (r.Length() <= gsl_Util::GetTolerance()) return false;
    tangent = gsl_Vector(r.GetY(), -r.GetX(), 0.0);
    return true;
}

double skc_CircleGeom::StartAngle(const gsl_Point& centre, const gsl_Point& start) {
    return std::atan2(start.Y() - centre.Y(), start.X() - centre.X());
}

// Writes x, y, z triples and returns the number of doubles, not of points. The array must hold 3 *
// capacity doubles.
int skc_CircleGeom::DisplayPoints(const gsl_Point& centre, const gsl_Point& start, int capacity, double* points) {
    const double radius = centre.GetDistance(start);
    const double a0 = StartAngle(centre, start);
    int count = 0;
    auto put = [&](double x, double y) {
        points[3 * count] = x;
        points[3 * count + 1] = y;
        points[3 * count + 2] = 0.0;
        ++count;
    };
    put(start.X(), start.Y());
    // Steps run from 5 degrees past the start and stop short of 355, where rounding decides
    // whether a last point gets in. The capacity test keeps one slot free for the closing point:
    // with 73, at most 72 are filled before it.
    for (double t = a0 + kFiveDegrees; t < a0 + kTwoPi - kFiveDegrees && count < capacity - 1; t += kFiveDegrees)
        put(centre.X() + radius * std::cos(t), centre.Y() + radius * std::sin(t));
    // Repeats the exact start coordinates instead of computing them, so the polyline closes
    // without a rounding gap.
    put(start.X(), start.Y());
    return 3 * count;
}

cax_EDGE* skc_CircleGeom::Edge(const gsl_Point& centre, const gsl_Point& start) {
    const double a0 = StartAngle(centre, start);
    // The major axis lies along +x with the radius as its length, so the edge parameter is the
    // same angle atan2 gives and the edge begins at the start point.
    return skc_MakeConicEdge(centre, gsl_Vector(0, 0, 1), gsl_Vector(centre.GetDistance(start), 0, 0), 1.0, a0,
                             a0 + kTwoPi);
}

skc_Circle::skc_Circle(skc_Vertex& centre, skc_Vertex& start)
    : m_CenterVertexId(centre.GetID()), m_StartVertexId(start.GetID()), m_Centre(&centre), m_Start(&start) {
    SetOK(Radius() >= gsl_Util::GetTolerance());
}

skc_Circle::skc_Circle(const skc_Circle& other)
    : skc_Geom(other),
      m_CenterVertexId(other.m_CenterVertexId),
      m_StartVertexId(other.m_StartVertexId),
      m_ClassUid(other.m_ClassUid) {}

skc_Circle::~skc_Circle() = default;

// A missing vertex gives 0.0, which makes IsDegenerate true for a circle whose pointers are not
// resolved.
double skc_Circle::Radius() const {
    return m_Centre && m_Start ? m_Centre->Coords().GetDistance(m_Start->Coords()) : 0.0;
}

double skc_Circle::StartAngle() const {
    return m_Centre && m_Start ? skc_CircleGeom::StartAngle(m_Centre->Coords(), m_Start->Coords()) : 0.0;
}

// The point opposite the start vertex: centre (0,0) and start (2,0) give angle pi and so (-2,0).
gsl_Point skc_Circle::GetMidPoint() const {
    if (!m_Centre) return gsl_Point();
    const double a = StartAngle() + std::numbers::pi, r = Radius();
    const gsl_Point& c = m_Centre->Coords();
    return gsl_Point(c.X() + r * std::cos(a), c.Y() + r * std::sin(a), 0.0);
}

bool skc_Circle::IsWellDefined() const {
    return GetStatus() == skc_Status::WD && m_Centre && m_Centre->GetStatus() == skc_Status::WD &&
           (!m_Start || m_Start->GetStatus() != skc_Status::OD);
}

bool skc_Circle::IsOverDefined() const {
    return GetStatus() == skc_Status::OD || (m_Centre && m_Centre->GetStatus() == skc_Status::OD) ||
           (m_Start && m_Start->GetStatus() == skc_Status::OD);
}

skc_Vertex* skc_Circle::GetVertex(int index) { return index == 0 ? m_Start : index == 1 ? m_Centre : nullptr; }

const skc_Vertex* skc_Circle::ConstGetVertex(int index) const {
    return index == 0 ? m_Start : index == 1 ? m_Centre : nullptr;
}

double skc_Circle::Length() const { return kTwoPi * Radius(); }

// Keeps id and pointer in step, with -1 for a null vertex; an index other than 0 or 1 changes
// nothing.
void skc_Circle::SetVertex(int index, skc_Vertex* vertex) {
    const int id = vertex ? vertex->GetID() : -1;
    if (index == 0) {
        m_Start = vertex;
        m_StartVertexId = id;
    } else if (index == 1) {
        m_Centre = vertex;
        m_CenterVertexId = id;
    }
}

bool skc_Circle::IsPointOn(const gsl_Point& point) const {
    return m_Centre && std::fabs(point.GetDistance(m_Centre->Coords()) - Radius()) < gsl_Util::GetTolerance();
}

bool skc_Circle::GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const {
    return m_Centre && skc_CircleGeom::Tangent(m_Centre->Coords(), point, tangent);
}

bool skc_Circle::IsMoved() const {
    return GetMovedFlag() || (m_Centre && m_Centre->GetMovedFlag()) || (m_Start && m_Start->GetMovedFlag());
}

void skc_Circle::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Centre = sketch.GetVertex(m_CenterVertexId);
    m_Start = sketch.GetVertex(m_StartVertexId);
}

// Ids absent from the map stay as they are. The pointers are not touched and still refer to the
// former vertices until they are recovered again.
void skc_Circle::RemapIds(const omi_IntTable<int>& vertexMap) {
    if (const int* id = vertexMap.Find(m_CenterVertexId)) m_CenterVertexId = *id;
    if (const int* id = vertexMap.Find(m_StartVertexId)) m_StartVertexId = *id;
}

int skc_Circle::GetDisplayPoints(double* points, const skc_Sketch&) const {
    if (!m_Centre || !m_Start) return 0;
    return skc_CircleGeom::DisplayPoints(m_Centre->Coords(), m_Start->Coords(), NmrDisplayPoints(), points);
}

cax_EDGE* skc_Circle::MakeEdge(int) const {
    if (!m_Centre || !m_Start) return nullptr;
    return skc_CircleGeom::Edge(m_Centre->Coords(), m_Start->Coords());
}

bool skc_Circle::IsDegenerate() const { return Radius() <= gsl_Util::GetTolerance(); }

bool skc_Circle::SolverCentre(gsl_Point& centre) const {
    if (!m_Centre) return false;
    centre = m_Centre->Coords();
    return true;
}
