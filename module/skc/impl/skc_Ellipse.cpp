/*
 * Models an ellipse or elliptical arc by two axis vectors, a running sense and vertices for
 * centre, start and end, and caches a kernel edge built from them. UpdateFromSolver turns the
 * vertex positions into polar angles and then rebuilds the edge, which the length, midpoint,
 * tangent and containment queries read. Setters change the axes or the sense and raise the moved
 * flag but leave the edge stale, so UpdateFromSolver must follow them. The stored major axis may
 * be the shorter one; edges are built on the longer.
 */
#include "skc/impl/skc_Ellipse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
const gsl_Vector kUp(0.0, 0.0, 1.0);
// Marks a failed tangent query; it points out of the sketch plane, so no tangent of a flat curve
// can equal it.
const gsl_Vector kNoTangent(0.0, 0.0, -1.0);

gsl_Vector Unit(const gsl_Vector& v) { return v.Length() == 0.0 ? gsl_Vector() : v / v.Length(); }

gsl_Vector Flat(const gsl_Vector& v) { return gsl_Vector(v.StoredX(), v.StoredY(), 0.0); }

}  // namespace

double skc_EllipseParameter(double theta, double ratio) {
    // The kernel's ellipse runs through C + M cos t + m sin t: the point at polar angle theta
    // has tan t = tan theta / ratio, in the same quadrant.
    if (!(ratio > 0.0)) return theta;
    // Whole turns are split off and added back at the end, so an angle past one turn keeps its
    // place and an increasing range stays increasing.
    const double turns = std::floor(theta / kTwoPi);
    const double r = theta - kTwoPi * turns;
    double t = std::atan2(std::sin(r), ratio * std::cos(r));
    // Kept within half a turn of the angle (the two share their quadrant), so that an angle
    // just below a whole turn does not fall back to the start of it.
    if (t - r > std::numbers::pi) t -= kTwoPi;
    // atan2 gives -90 degrees for an angle of 270; the difference is a full turn, which this adds
    // back.
    if (r - t > std::numbers::pi) t += kTwoPi;
    return t + kTwoPi * turns;
}

// The major axis runs from the centre to the start vertex, and p only sets the length and side of
// the minor one. The end vertex has no say in the axes; it only bounds the arc.
skc_Ellipse::skc_Ellipse(skc_Vertex& centre, skc_Vertex& start, skc_Vertex& end, const gsl_Point& p)
    : m_CenterVertexId(centre.GetID()),
      m_StartVertexId(start.GetID()),
      m_EndVertexId(end.GetID()),
      m_Centre(&centre),
      m_Start(&start),
      m_End(&end) {
    const gsl_Point& c = centre.Coords();
    const gsl_Vector u(c, start.Coords());
    const double theta = gsl_Vector(1, 0, 0).AngleBetween(u, kUp);
    gsl_Point q;
    if (p == start.Coords()) {
        // With p on the start vertex there is no width to read, so the minor axis becomes half the
        // major, turned a quarter counterclockwise.
        q = gsl_Point(c.X() - 0.5 * u.StoredY(), c.Y() + 0.5 * u.StoredX(), 0.0);
    } else if (theta == std::numbers::pi / 2 || theta == 3 * std::numbers::pi / 2 || theta == -std::numbers::pi / 2) {
        // A vertical major axis has no finite slope; its perpendicular through the centre is
        // level, so q takes its x from p.
        q = gsl_Point(p.X(), c.Y(), 0.0);
    } else {
        const double g = std::tan(theta);
        // q is the foot of p on the line through the centre square to the major axis. With centre
        // (0, 0), start (4, 0) and p (1, 2) the slope is 0 and q is (0, 2).
        const double qx = (g * g * p.X() + c.X() + g * c.Y() - g * p.Y()) / (g * g + 1.0);
        q = gsl_Point(qx, p.Y() + g * (qx - p.X()), 0.0);
    }
    m_MajorAxis = gsl_Vector(u.StoredX(), u.StoredY(), 0.0);
    m_MinorAxis = gsl_Vector(c, q);
    // The ratio is folded to at most 1, so the test catches a flat ellipse whichever axis is the
    // short one.
    SetOK(RadiusRatio(true) >= gsl_Util::GetTolerance());
    UpdateFromSolver();
}

skc_Ellipse::skc_Ellipse(skc_Vertex& centre, skc_Vertex& start, skc_Vertex& end, const gsl_Vector& majorAxis,
                         double ratio, bool clockwise)
    : m_CenterVertexId(centre.GetID()),
      m_StartVertexId(start.GetID()),
      m_EndVertexId(end.GetID()),
      m_Centre(&centre),
      m_Start(&start),
      m_End(&end),
      m_Clockwise(clockwise) {
    m_MajorAxis = majorAxis;
    // GetNormal reads the sense, which the initialiser list has already set. A major axis (4, 0)
    // with ratio 0.5 gives the minor axis (0, 2) counterclockwise and (0, -2) clockwise.
    m_MinorAxis = Unit(GetNormal().Cross(majorAxis)) * (majorAxis.Length() * ratio);
    SetOK(RadiusRatio(true) >= gsl_Util::GetTolerance());
    UpdateFromSolver();
}

// The vertex pointers are not copied; RecoverPointersFromIds finds them from the ids.
skc_Ellipse::skc_Ellipse(const skc_Ellipse& other)
    : skc_Geom(other),
      m_CenterVertexId(other.m_CenterVertexId),
      m_StartVertexId(other.m_StartVertexId),
      m_EndVertexId(other.m_EndVertexId),
      m_MajorAxis(other.m_MajorAxis),
      m_MinorAxis(other.m_MinorAxis),
      m_Clockwise(other.m_Clockwise),
      m_StartAngle(other.m_StartAngle),
      m_EndAngle(other.m_EndAngle),
      m_ClassUid(other.m_ClassUid) {
    if (other.m_Edge.edge) {
        cax_EDGE source = other.m_Edge;
        cax_EDGE copy{nullptr};
        // The destructor deletes the edge, so the copy needs one of its own. If the kernel fails
        // to copy it, the new ellipse simply has no cached edge.
        if (cax_Edge_Copy(&source, 0, &copy) == 0) m_Edge = copy;
    }
}

skc_Ellipse::~skc_Ellipse() { ReleaseCachedEdge(); }

void skc_Ellipse::ReleaseCachedEdge() {
    if (!m_Edge.edge) return;
    cax_Edge_Delete(&m_Edge);
    // Clearing the handle keeps a second call, such as the one from the destructor, from deleting
    // the edge again.
    m_Edge.edge = nullptr;
}

// Turns only the axes; the centre and ends belong to the vertices and have to be moved on their
// own.
void skc_Ellipse::ApplyTransform(const gsl_Matrix& transform) {
    m_MajorAxis = transform.Transform(static_cast<const gsl_Vector&>(m_MajorAxis));
    m_MinorAxis = transform.Transform(static_cast<const gsl_Vector&>(m_MinorAxis));
    SetMovedFlag(true);
}

gsl_Vector skc_Ellipse::GetMajorAxis(bool longer) const {
    if (!longer) return m_MajorAxis;
    return m_MajorAxis.Length() > m_MinorAxis.Length() ? m_MajorAxis : m_MinorAxis;
}

gsl_Vector skc_Ellipse::GetMinorAxis(bool shorter) const {
    if (!shorter) return m_MinorAxis;
    return m_MinorAxis.Length() <= m_MajorAxis.Length() ? m_MinorAxis : m_MajorAxis;
}

// A clockwise ellipse is measured about the downward normal, so its angles grow in its own running
// direction.
gsl_Vector skc_Ellipse::GetNormal() const { return m_Clockwise ? gsl_Vector(0, 0, -1) : gsl_Vector(0, 0, 1); }

double skc_Ellipse::RadiusRatio(bool atMostOne) const {
    const double major = MajorRadius();
    // A zero major radius yields 0, which the tolerance tests then reject as flat.
    if (major == 0.0) return 0.0;
    const double ratio = MinorRadius() / major;
    return atMostOne && ratio > 1.0 ? 1.0 / ratio : ratio;
}

void skc_Ellipse::SetMajorRadius(double value) {
    // Only the length changes; an axis of zero length has no direction and stays zero.
    m_MajorAxis = Unit(m_MajorAxis) * value;
    SetMovedFlag(true);
}

void skc_Ellipse::SetMinorRadius(double value) {
    m_MinorAxis = Unit(m_MinorAxis) * value;
    SetMovedFlag(true);
}

void skc_Ellipse::SetMajorAxis(const gsl_Vector& axis) {
    // Read before the major axis is overwritten, since the ratio depends on it.
    const double ratio = RadiusRatio(true);
    m_MajorAxis = axis;
    m_MinorAxis = Unit(GetNormal().Cross(axis)) * (axis.Length() * ratio);
    SetMovedFlag(true);
}

void skc_Ellipse::SetRadiusRatio(double ratio) {
    m_MinorAxis = Unit(GetNormal().Cross(m_MajorAxis)) * (ratio * MajorRadius());
    SetMovedFlag(true);
}

void skc_Ellipse::SetClockwise(bool clockwise) {
    // The stored angles and edge still follow the old sense until UpdateFromSolver runs.
    m_Clockwise = clockwise;
    SetMovedFlag(true);
}

// Measured from the longer axis about the normal, the same zero and sense that NewEdge gives the
// kernel. Without a centre the angle is 0.
double skc_Ellipse::PolarAngle(const gsl_Point& p) const {
    if (!m_Centre) return 0.0;
    return Flat(GetMajorAxis(true)).AngleBetween(gsl_Vector(m_Centre->Coords(), p), GetNormal());
}

double skc_Ellipse::StartAngle() const { return m_Start ? PolarAngle(m_Start->Coords()) : 0.0; }

double skc_Ellipse::EndAngle() const { return m_End ? PolarAngle(m_End->Coords()) : 0.0; }

// Returns a heap handle that the caller owns together with the edge in it, or null for a missing
// centre, a flat or tiny ellipse, a rejected range or a kernel failure.
cax_EDGE* skc_Ellipse::NewEdge(double start, double end) const {
    const double ratio = RadiusRatio(true);
    const gsl_Vector major = GetMajorAxis(true);
    if (!m_Centre || ratio < gsl_Util::GetTolerance() || major.Length() < gsl_Util::GetTolerance()) return nullptr;
    // The kernel takes its own parameters, not polar angles, and increasing ranges only.
    if (!skc_ConicRange(start, end)) return nullptr;
    const double t0 = skc_EllipseParameter(start, ratio);
    double t1 = skc_EllipseParameter(end, ratio);
    // A full ellipse gets exactly one turn in parameters too, so rounding in the two conversions
    // cannot leave it short or too long.
    if (end - start >= kTwoPi) t1 = t0 + kTwoPi;
    cax_EDGE made{nullptr};
    if (cax_Edge_CreateEllipse(GslToCax(m_Centre->Coords()), GslToCax(major), ratio, t0, t1, GslToCax(GetNormal()),
                               &made) != 0 ||
        !made.edge)
        return nullptr;
    auto* handle = static_cast<cax_EDGE*>(mem_Malloc(sizeof(cax_EDGE)));
    *handle = made;
    return handle;
}

// True with no edge is possible: a flat ellipse or one without a centre counts as done, so callers
// must still test the handle. False means that the edge could not be made.
bool skc_Ellipse::RebuildEdge() {
    ReleaseCachedEdge();
    const double ratio = RadiusRatio(true);
    if (!m_Centre || ratio < gsl_Util::GetTolerance() || GetMajorAxis(true).Length() < gsl_Util::GetTolerance())
        return true;
    cax_EDGE* made = NewEdge(m_StartAngle, m_EndAngle);
    if (!made) return false;
    m_Edge = *made;
    // The edge now belongs to m_Edge, so only the heap handle around it is freed.
    mem_Free(made);
    return true;
}

void skc_Ellipse::UpdateFromSolver() {
    // The angles come first because RebuildEdge spans the edge between them.
    m_StartAngle = StartAngle();
    m_EndAngle = EndAngle();
    RebuildEdge();
}

cax_EDGE* skc_Ellipse::MakeEdge(int extension) const {
    double start = m_StartAngle, end = m_EndAngle;
    // 1 and 3 carry the arc on to a full turn from its start, and 2 takes the full turn from its
    // end; any other value keeps the arc as it is.
    if (extension == 1 || extension == 3)
        end = start + kTwoPi;
    else if (extension == 2)
        start = end + kTwoPi;
    return NewEdge(start, end);
}

gsl_Point skc_Ellipse::GetMidPoint() const {
    // A z of -1 lies off the sketch plane and tells callers that there is no midpoint.
    if (!m_Edge.edge) return gsl_Point(0, 0, -1);
    cax_EDGE edge = m_Edge;
    double s = 0.0, e = 0.0;
    cax_Point p{};
    if (cax_Edge_GetStartParam(&edge, &s) != 0 || cax_Edge_GetEndParam(&edge, &e) != 0 ||
        cax_Edge_EvalPosition(&edge, 0.5 * (s + e), &p) != 0)
        return gsl_Point(0, 0, -1);
    return CaxToGsl(p);
}

double skc_Ellipse::Length() const {
    if (!m_Edge.edge) return -1.0;
    cax_EDGE edge = m_Edge;
    double length = -1.0;
    return cax_Edge_GetLength(&edge, &length) == 0 ? length : -1.0;
}

bool skc_Ellipse::IsWellDefined() const {
    // The ellipse and all three of its vertices must be well defined; a missing vertex is enough
    // to fail.
    return GetStatus() == skc_Status::WD && m_Centre && m_Centre->GetStatus() == skc_Status::WD && m_Start &&
           m_Start->GetStatus() == skc_Status::WD && m_End && m_End->GetStatus() == skc_Status::WD;
}

bool skc_Ellipse::IsOverDefined() const {
    if (GetStatus() == skc_Status::OD) return true;
    for (const skc_Vertex* v : {m_Centre, m_Start, m_End})
        if (v && v->GetStatus() == skc_Status::OD) return true;
    return false;
}

int skc_Ellipse::CompareDuplicate(const skc_Geom& other) const {
    const int base = skc_Geom::CompareDuplicate(other);
    if (base == -1) return 0;
    const auto* e = dynamic_cast<const skc_Ellipse*>(&other);
    if (!e) return 0;
    // A base result of -2 is accepted only for the same arc run backwards: one centre, start and
    // end swapped, and opposite senses. The axes must match as well.
    if (base == -2 && !(e->m_Centre == m_Centre && e->m_Start == m_End && e->m_End == m_Start &&
                        e->m_Clockwise != m_Clockwise))
        return 0;
    return GetMajorAxis(true) == e->GetMajorAxis(true) && GetMinorAxis(true) == e->GetMinorAxis(true) ? 1 : 0;
}

bool skc_Ellipse::IsClosed() const {
    // Judged by distance, so two separate vertices at the same place also close the ellipse.
    return m_Start && m_End && m_Start->Coords().GetDistance(m_End->Coords()) < gsl_Util::GetTolerance();
}

skc_Vertex* skc_Ellipse::GetVertex(int index) {
    return index == 0 ? m_Start : index == 1 ? m_End : index == 2 ? m_Centre : nullptr;
}

const skc_Vertex* skc_Ellipse::ConstGetVertex(int index) const {
    return index == 0 ? m_Start : index == 1 ? m_End : index == 2 ? m_Centre : nullptr;
}

void skc_Ellipse::SetVertex(int index, skc_Vertex* vertex) {
    // The id is stored with the pointer so that RecoverPointersFromIds later finds the same
    // vertex; null is kept as -1.
    const int id = vertex ? vertex->GetID() : -1;
    if (index == 0) {
        m_Start = vertex;
        m_StartVertexId = id;
    } else if (index == 1) {
        m_End = vertex;
        m_EndVertexId = id;
    } else if (index == 2) {
        m_Centre = vertex;
        m_CenterVertexId = id;
    }
}

double skc_Ellipse::SmallestSize() const {
    // A closed ellipse has no gap between its ends, so its smallest size is 0.
    const double gap = m_Start && m_End ? m_Start->Coords().GetDistance(m_End->Coords()) : 0.0;
    return std::min(MinorRadius(), gap);
}

bool skc_Ellipse::ProjectPoint(const gsl_Point& point, gsl_Point& foot) const {
    if (!m_Edge.edge) return false;
    cax_EDGE edge = m_Edge;
    cax_Point p = GslToCax(point), f{};
    // Succeeds only for a point that the kernel finds on the edge; otherwise foot is left
    // untouched.
    if (cax_Edge_PointContained(&edge, &p, &f) != 0) return false;
    foot = CaxToGsl(f);
    return true;
}

bool skc_Ellipse::IsPointOn(const gsl_Point& point) const {
    gsl_Point foot;
    return ProjectPoint(point, foot);
}

namespace {
gsl_Vector TangentAt(cax_EDGE edge, bool atStart) {
    double t = 0.0;
    if ((atStart ? cax_Edge_GetStartParam(&edge, &t) : cax_Edge_GetEndParam(&edge, &t)) != 0) return kNoTangent;
    cax_Vector v{};
    if (cax_Edge_GetUnitTangent(&edge, t, &v) != 0) return kNoTangent;
    return CaxToGsl(v);
}
}  // namespace

gsl_Vector skc_Ellipse::StartTangent() const { return m_Edge.edge ? TangentAt(m_Edge, true) : kNoTangent; }

gsl_Vector skc_Ellipse::EndTangent() const { return m_Edge.edge ? TangentAt(m_Edge, false) : kNoTangent; }

bool skc_Ellipse::GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const {
    gsl_Point foot;
    if (!ProjectPoint(point, foot)) return false;
    // The ends are answered first: at the end vertex the piece built below would have no length.
    if (m_Start && point == m_Start->Coords()) {
        tangent = StartTangent();
        return true;
    }
    if (m_End && point == m_End->Coords()) {
        tangent = EndTangent();
        return true;
    }
    // The piece begins at the point, so the tangent at its start is the one asked for.
    cax_EDGE* piece = NewEdge(PolarAngle(point), m_EndAngle);
    // The start tangent is still written, but the false result says that it is not the one at the
    // point.
    if (!piece) {
        tangent = StartTangent();
        return false;
    }
    tangent = TangentAt(*piece, true);
    ReleaseEdge(piece);
    return true;
}

bool skc_Ellipse::IsMoved() const {
    if (GetMovedFlag()) return true;
    // A moved vertex changes the ellipse without setting its own flag.
    for (const skc_Vertex* v : {m_Centre, m_Start, m_End})
        if (v && v->GetMovedFlag()) return true;
    return false;
}

void skc_Ellipse::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Centre = sketch.GetVertex(m_CenterVertexId);
    m_Start = sketch.GetVertex(m_StartVertexId);
    m_End = sketch.GetVertex(m_EndVertexId);
}

void skc_Ellipse::RemapIds(const omi_IntTable<int>& vertexMap) {
    // Ids that the map does not hold are kept, and the pointers stay on the old vertices until
    // they are recovered.
    for (int* id : {&m_CenterVertexId, &m_StartVertexId, &m_EndVertexId})
        if (const int* mapped = vertexMap.Find(*id)) *id = *mapped;
}

int skc_Ellipse::GetDisplayPoints(double* points, const skc_Sketch&) const {
    // The edge is only a cache, so this const method may fill it when it is empty.
    if (!m_Edge.edge && !const_cast<skc_Ellipse*>(this)->RebuildEdge()) return 0;
    if (!m_Edge.edge) return 0;
    cax_EDGE edge = m_Edge;
    double s = 0.0, e = 0.0;
    int reversed = 0;
    if (cax_Edge_GetStartParam(&edge, &s) != 0 || cax_Edge_GetEndParam(&edge, &e) != 0) return 0;
    cax_Edge_IsSenseReversed(&edge, &reversed);
    // A reversed edge has its parameters negated and, if need be, swapped, so that the loop below
    // steps upwards.
    if (reversed) {
        s = -s;
        e = -e;
    }
    if (e < s) std::swap(s, e);
    // The caller's buffer must hold 3 * n doubles, which is also the count returned. Dividing by n
    // - 1 includes both ends, so n has to be at least 2.
    const int n = NmrDisplayPoints();
    for (int i = 0; i < n; ++i) {
        cax_Point p{};
        cax_Edge_EvalPosition(&edge, s + i * (e - s) / (n - 1), &p);
        points[3 * i] = p.x;
        points[3 * i + 1] = p.y;
        points[3 * i + 2] = p.z;
    }
    return 3 * n;
}

bool skc_Ellipse::IsDegenerate() const {
    const double tol = gsl_Util::GetTolerance();
    if (MajorRadius() <= tol || MinorRadius() <= tol) return true;
    // Equal angles are normal for a closed ellipse; only an open one with equal angles has no
    // extent.
    return !IsClosed() && std::fabs(StartAngle() - EndAngle()) < gsl_Util::GetTolerance(2);
}

skc_Vertex* skc_Ellipse::NearestEndVertex(const gsl_Point& point) {
    if (!m_Start || !m_End) return m_Start ? m_Start : m_End;
    // An equal distance goes to the end vertex.
    return point.GetDistance(m_Start->Coords()) < point.GetDistance(m_End->Coords()) ? m_Start : m_End;
}

bool skc_Ellipse::SolverCentre(gsl_Point& centre) const {
    if (!m_Centre) return false;
    centre = m_Centre->Coords();
    return true;
}

bool skc_Ellipse::SolverMajorAxis(gsl_Vector& axis) const {
    // The stored axis is handed over even when the minor one is longer, unlike the edge, which
    // takes the longer.
    axis = m_MajorAxis;
    return true;
}
