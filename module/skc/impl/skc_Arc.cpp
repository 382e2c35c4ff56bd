/*
 * Models a sketch arc in the plane z = 0 by three vertices: the first two are its ends, the third
 * is the centre or a point on the arc, depending on the type. Centre, radius and sweep are not
 * stored but worked out from the vertices at each call, so moving a vertex reshapes the arc. Each
 * vertex is held as an id and as a pointer. Copying takes over only the ids, so a copy needs
 * RecoverPointersFromIds before its geometry is used. Kernel edges are built from angles measured
 * from the x axis, after skc_ConicRange has put them in order.
 */
#include "skc/impl/skc_Arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "aci/impl/aci_caxWire.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kFiveDegrees = kPi / 36.0;

const gsl_Vector kUp(0.0, 0.0, 1.0);
const gsl_Vector kDown(0.0, 0.0, -1.0);
const gsl_Vector kXAxis(1.0, 0.0, 0.0);

// Callers multiply the result by a radius, so it has to be of length one. Coinciding points have
// no direction and give the default vector.
gsl_Vector Unit2(const gsl_Point& from, const gsl_Point& to) {
    const gsl_Vector v(from, to);
    return v.Length() == 0.0 ? gsl_Vector() : gsl_Vector(v.GetX(), v.GetY(), 0.0);
}

// u turned by t about +z (about -z when `down`).
gsl_Vector Rotated(const gsl_Vector& u, double t, bool down) {
    if (down) t = -t;
    const double c = std::cos(t), s = std::sin(t);
    return gsl_Vector(c * u.StoredX() - s * u.StoredY(), s * u.StoredX() + c * u.StoredY(), 0.0);
}

}  // namespace

double skc_AngleOf(const gsl_Vector& v, const gsl_Vector& normal, bool fullTurn) {
    return kXAxis.AngleWith(v, normal, fullTurn);
}

// Only end is ever rewritten; start keeps its value. On false both are left as they were.
bool skc_ConicRange(double& start, double& end) {
    // The kernel layer takes only increasing ranges of at most a turn. The angles are read on
    // the periodic curve: the end goes up by whole turns until it lies above the start, and an
    // end that then meets the start (equal angles, or a start a whole turn above the end) asks
    // for the whole turn from the start.
    if (!std::isfinite(start) || !std::isfinite(end)) return false;
    // Cuts an overlong range to one turn: 0 to 3 pi becomes 0 to 2 pi.
    if (end - start > kTwoPi) end = start + kTwoPi;
    if (!(end > start)) {
        // From 3/2 pi to 1/2 pi the difference is -pi; fmod keeps the sign, adding a turn gives a
        // span of pi, and end becomes 5/2 pi.
        double span = std::fmod(end - start, kTwoPi);
        if (span <= 0.0) span += kTwoPi;
        // Rounding can leave a difference a hair short of a whole negative turn. Adding a turn
        // then gives almost zero, where a full turn is meant.
        if (span <= 1e-12) span = kTwoPi;
        end = start + span;
    }
    return true;
}

// Returns a handle in a block from mem_Malloc that passes to the caller, or null when an angle is
// not finite or the kernel makes no edge.
cax_EDGE* skc_MakeConicEdge(const gsl_Point& centre, const gsl_Vector& normal, const gsl_Vector& majorAxis,
                            double ratio, double start, double end) {
    if (!skc_ConicRange(start, end)) return nullptr;
    cax_Point c = GslToCax(centre);
    cax_Vector n = GslToCax(normal);
    cax_Vector major = GslToCax(majorAxis);
    cax_EDGE made{};
    if (cax_Wire_MakeEllipse(&c, &n, &major, 0, ratio, start, end, &made) != 0 || !made.edge) return nullptr;
    auto* handle = static_cast<cax_EDGE*>(mem_Malloc(sizeof(cax_EDGE)));
    *handle = made;
    return handle;
}

skc_Arc::skc_Arc(skc_Vertex& v1, skc_Vertex& v2, skc_Vertex& v3, skc_ArcType type, bool antiClockwise)
    : m_VertexId1(v1.GetID()),
      m_VertexId2(v2.GetID()),
      m_VertexId3(v3.GetID()),
      m_IsAntiClockwise(antiClockwise),
      m_Vertex1(&v1),
      m_Vertex2(&v2),
      m_Vertex3(&v3),
      m_ArcType(type) {
    // For an arc given by its centre the second vertex is itself moved, along its ray from the
    // centre, onto the circle through the first. The caller's vertex changes, and with it whatever
    // else uses that vertex.
    if (type == skc_ArcType::CENTERSTARTEND) {
        const gsl_Point target = GetEndPointUsingCenterAndStart(v3.Coords(), v1.Coords(), v2.Coords());
        const gsl_Vector move(v2.Coords(), target);
        // Written row by row, with the shift in the last column.
        double m[16] = {1, 0, 0, move.StoredX(), 0, 1, 0, move.StoredY(), 0, 0, 1, move.StoredZ(), 0, 0, 0, 1};
        v2.ApplyTransform(gsl_Matrix(m));
        SetOK(true);
    } else {
        gsl_Vector normal;
        // Three points on one line have no common circle, so the arc is marked not OK when they
        // yield no normal.
        SetOK(gsl_NormalToThreePoints(v1.Coords(), v2.Coords(), v3.Coords(), normal));
    }
}

skc_Arc::skc_Arc(const skc_Arc& other)
    : skc_Geom(other),
      m_VertexId1(other.m_VertexId1),
      m_VertexId2(other.m_VertexId2),
      m_VertexId3(other.m_VertexId3),
      m_IsAntiClockwise(other.m_IsAntiClockwise),
      m_ArcType(other.m_ArcType),
      m_ClassUid(other.m_ClassUid) {}

skc_Arc::~skc_Arc() = default;

// A three-point arc ignores the stored flag and takes the sign of the cross product of
// first-to-third and first-to-second. For (1,0), (-1,0) and third point (0,1) that is 2, so the
// arc runs anticlockwise.
bool skc_Arc::IsClockWise() const {
    if (m_ArcType == skc_ArcType::CENTERSTARTEND) return !m_IsAntiClockwise;
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return false;
    const gsl_Vector a(m_Vertex1->Coords(), m_Vertex3->Coords());
    const gsl_Vector b(m_Vertex1->Coords(), m_Vertex2->Coords());
    return a.StoredX() * b.StoredY() - a.StoredY() * b.StoredX() <= 0.0;
}

gsl_Point skc_Arc::Center() const {
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return gsl_Point();
    if (m_ArcType == skc_ArcType::CENTERSTARTEND) return m_Vertex3->Coords();
    const double x1 = m_Vertex1->Coords().X(), y1 = m_Vertex1->Coords().Y();
    const double x2 = m_Vertex2->Coords().X(), y2 = m_Vertex2->Coords().Y();
    const double x3 = m_Vertex3->Coords().X(), y3 = m_Vertex3->Coords().Y();
    // Solves for the point equally far from all three vertices. For (0,0), (2,0), (0,2): f = g =
    // -4, h = 0, m = 4, giving x = 8/8 = 1 and y = -8/-8 = 1. The points must not lie on one line,
    // since m then equals h and both divisors are zero.
    const double f = y1 * y1 + x1 * x1 - x2 * x2 - y2 * y2;
    const double g = y1 * y1 + x1 * x1 - x3 * x3 - y3 * y3;
    const double h = (x1 - x3) * (y1 - y2);
    const double m = (y1 - y3) * (x1 - x2);
    return gsl_Point(((y1 - y3) * f - g * (y1 - y2)) / (2.0 * (m - h)),
                     ((x1 - x3) * f - g * (x1 - x2)) / (2.0 * (h - m)), 0.0);
}

double skc_Arc::Radius() const { return m_Vertex1 ? Center().GetDistance(m_Vertex1->Coords()) : 0.0; }

double skc_Arc::SweepAngle() const {
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return 0.0;
    const gsl_Point c = Center();
    gsl_Point s = m_Vertex1->Coords(), e = m_Vertex2->Coords();
    // Swapping the ends lets a clockwise arc be measured anticlockwise like the others.
    if (!m_IsAntiClockwise) std::swap(s, e);
    const gsl_Vector u1 = Unit2(c, s), u2 = Unit2(c, e);
    gsl_Vector n = kUp;
    const double sweep = u1.AngleWith(u2, n, true);
    // If the third point is not met on the way round, the arc is the other part of the circle and
    // is measured about -z. From (1,0) to (0,1) through (-1,0), the third point lies at pi, beyond
    // the sweep of pi/2, so the result is 3/2 pi.
    if (m_ArcType == skc_ArcType::THREEPOINTSARC && u1.AngleWith(Unit2(c, m_Vertex3->Coords()), n, true) > sweep)
        n = kDown;
    const double a1 = skc_AngleOf(u1, n, true), a2 = skc_AngleOf(u2, n, true);
    // Equal angles count as a full turn, not as zero, so an arc whose ends meet is a whole circle.
    return a2 <= a1 ? a2 - a1 + kTwoPi : a2 - a1;
}

// Takes a wished angle in p and returns the point there. If the angle is off the arc, or force is
// set, p is replaced by the angle halfway between the ends. With a vertex pointer null, point and
// p stay unchanged.
void skc_Arc::PointAtAngle(gsl_Point& point, double& p, bool force) const {
    if (!m_Vertex1 || !m_Vertex2) return;
    const gsl_Point c = Center();
    const double e = skc_AngleOf(gsl_Vector(c, m_Vertex1->Coords()), kUp, false);
    double d = skc_AngleOf(gsl_Vector(c, m_Vertex2->Coords()), kUp, false);
    if (IsClockWise()) {
        if (d > e) {
            if (d < p) p -= kTwoPi;
            d -= kTwoPi;
        }
        if (force || e < p || d > p) p = 0.5 * (e + d);
    } else {
        // The end is lifted above the start, and p with it if it lies past the jump in angle. For
        // start 135, end -135 and p -170 degrees, the end becomes 225 and p 190, which is on the
        // arc. The clockwise branch mirrors this downwards.
        if (d < e) {
            if (d > p) p += kTwoPi;
            d += kTwoPi;
        }
        if (force || d < p || e > p) p = 0.5 * (e + d);
    }
    const double r = Radius();
    point = gsl_Point(c.X() + r * std::cos(p), c.Y() + r * std::sin(p), 0.0);
}

gsl_Point skc_Arc::GetMidPoint() const {
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return gsl_Point();
    const gsl_Point c = Center();
    const gsl_Point m(m_Vertex1->Coords(), m_Vertex2->Coords());
    gsl_Point result;
    // The chord's midpoint gives the direction to try. On an arc of more than half a turn that
    // direction points away from the arc, and PointAtAngle corrects it. On a half circle the
    // midpoint is the centre and gives no direction, so the halfway angle is forced.
    const bool throughCentre = c.GetDistance(m) <= gsl_Util::GetTolerance();
    double p = throughCentre ? 0.0 : skc_AngleOf(gsl_Vector(c, m), kUp, false);
    PointAtAngle(result, p, throughCentre);
    return result;
}

bool skc_Arc::IsWellDefined() const {
    return GetStatus() == skc_Status::WD && m_Vertex1 && m_Vertex1->GetStatus() == skc_Status::WD && m_Vertex2 &&
           m_Vertex2->GetStatus() == skc_Status::WD && m_Vertex3 && m_Vertex3->GetStatus() == skc_Status::WD;
}

bool skc_Arc::IsOverDefined() const {
    if (GetStatus() == skc_Status::OD) return true;
    for (const skc_Vertex* v : {m_Vertex1, m_Vertex2, m_Vertex3})
        if (v && v->GetStatus() == skc_Status::OD) return true;
    return false;
}

// Besides what the base class finds, an arc is a duplicate when it is the same one drawn
// backwards: same third vertex, ends exchanged, opposite sense. Vertices are compared by pointer,
// so separate vertices at the same place do not match. A base result of -1 settles it as no
// duplicate.
int skc_Arc::CompareDuplicate(const skc_Geom& other) const {
    const int base = skc_Geom::CompareDuplicate(other);
    if (base == 1) return 1;
    if (base == -1) return 0;
    const auto* arc = dynamic_cast<const skc_Arc*>(&other);
    if (!arc) return 0;
    return arc->m_Vertex3 == m_Vertex3 && arc->m_Vertex1 == m_Vertex2 && arc->m_Vertex2 == m_Vertex1 &&
                   arc->IsClockWise() != IsClockWise()
               ? 1
               : 0;
}

bool skc_Arc::IsCenterVertex(const skc_Vertex* vertex) const {
    return m_ArcType == skc_ArcType::CENTERSTARTEND && vertex && vertex == m_Vertex3;
}

skc_Vertex* skc_Arc::GetVertex(int index) {
    return index == 0 ? m_Vertex1 : index == 1 ? m_Vertex2 : index == 2 ? m_Vertex3 : nullptr;
}

const skc_Vertex* skc_Arc::ConstGetVertex(int index) const {
    return index == 0 ? m_Vertex1 : index == 1 ? m_Vertex2 : index == 2 ? m_Vertex3 : nullptr;
}

double skc_Arc::Length() const { return Radius() * SweepAngle(); }

// Pointer and id change together, because RecoverPointersFromIds later rebuilds the pointers from
// the ids. A null vertex is recorded as id -1, and an index outside 0 to 2 changes nothing.
void skc_Arc::SetVertex(int index, skc_Vertex* vertex) {
    const int id = vertex ? vertex->GetID() : -1;
    if (index == 0) {
        m_Vertex1 = vertex;
        m_VertexId1 = id;
    } else if (index == 1) {
        m_Vertex2 = vertex;
        m_VertexId2 = id;
    } else if (index == 2) {
        m_Vertex3 = vertex;
        m_VertexId3 = id;
    }
}

double skc_Arc::SmallestSize() const {
    if (!m_Vertex1 || !m_Vertex2) return 0.0;
    return std::min(m_Vertex1->Coords().GetDistance(m_Vertex2->Coords()), Radius());
}

bool skc_Arc::IsPointOn(const gsl_Point& point) const {
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return false;
    const gsl_Point c = Center();
    if (std::fabs(point.GetDistance(c) - Radius()) > gsl_Util::GetTolerance()) return false;
    double d = skc_AngleOf(gsl_Vector(c, point), kUp, false);
    const double cs = skc_AngleOf(gsl_Vector(c, m_Vertex1->Coords()), kUp, false);
    const double b = skc_AngleOf(gsl_Vector(c, m_Vertex2->Coords()), kUp, false);
    // Angles jump at half a turn, so end and point are shifted to run on from the start. Clockwise
    // from -135 to 135 degrees, a point at 170 becomes -190 and the end -225; -190 lies between
    // them, so the point is on the arc.
    if (IsClockWise()) {
        if (b > cs && b < d) d -= kTwoPi;
        return cs >= d && d >= (b > cs ? b - kTwoPi : b);
    }
    if (b < cs && d < b) d += kTwoPi;
    return d <= (b < cs ? b + kTwoPi : b) && cs <= d;
}

// Gives the radius turned by a quarter in the direction of travel. At the first vertex it is
// reversed, so that at both ends the tangent points out of the arc. The point is not checked to be
// on the arc; only the centre, which has no direction, is refused.
bool skc_Arc::GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const {
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return false;
    const gsl_Point c = Center();
    const double tol = gsl_Util::GetTolerance();
    if (point.GetDistance(c) <= tol) return false;
    const gsl_Vector r = Unit2(c, point);
    const double dx = r.StoredX(), dy = r.StoredY();
    tangent = IsClockWise() ? gsl_Vector(dy, -dx, 0.0) : gsl_Vector(-dy, dx, 0.0);
    if (point.GetDistance(m_Vertex1->Coords()) <= tol) tangent = -tangent;
    return true;
}

bool skc_Arc::IsMoved() const {
    if (GetMovedFlag()) return true;
    for (const skc_Vertex* v : {m_Vertex1, m_Vertex2, m_Vertex3})
        if (v && v->GetMovedFlag()) return true;
    return false;
}

void skc_Arc::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Vertex1 = sketch.GetVertex(m_VertexId1);
    m_Vertex2 = sketch.GetVertex(m_VertexId2);
    m_Vertex3 = sketch.GetVertex(m_VertexId3);
}

// Changes ids only, and keeps those absent from the map. The pointers still show the former
// vertices until RecoverPointersFromIds is called.
void skc_Arc::RemapIds(const omi_IntTable<int>& vertexMap) {
    for (int* id : {&m_VertexId1, &m_VertexId2, &m_VertexId3})
        if (const int* mapped = vertexMap.Find(*id)) *id = *mapped;
}

// Returns the number of doubles written, three per point, not the number of points. The buffer
// must hold three times NmrDisplayPoints() values. Without the anticlockwise flag the points run
// from the second vertex to the first.
int skc_Arc::GetDisplayPoints(double* points, const skc_Sketch&) const {
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return 0;
    const gsl_Point c = Center();
    const double radius = c.GetDistance(m_Vertex1->Coords());
    gsl_Point s = m_Vertex1->Coords(), e = m_Vertex2->Coords();
    if (!m_IsAntiClockwise) std::swap(s, e);
    const gsl_Vector u1 = Unit2(c, s), u2 = Unit2(c, e);
    bool down = false;
    double sweep = u1.AngleWith(u2, kUp, true);
    if (sweep < gsl_Util::GetTolerance()) sweep = kTwoPi;
    if (m_ArcType == skc_ArcType::THREEPOINTSARC && u1.AngleWith(Unit2(c, m_Vertex3->Coords()), kUp, true) > sweep) {
        down = true;
        sweep = u1.AngleWith(u2, kDown, true);
        if (sweep < gsl_Util::GetTolerance()) sweep = kTwoPi;
    }
    // Takes at least 36 steps and none above five degrees: a quarter turn uses steps of 2.5
    // degrees, a full turn about 72 steps of 5.
    const double step = std::min(sweep / 36.0, kFiveDegrees);
    int count = 0;
    const int capacity = NmrDisplayPoints();
    // Capping t at the sweep makes the last step land on it exactly, which the equality tests
    // below depend on. Both ends are copied from the vertices, so rounding leaves no gap to
    // neighbouring curves.
    for (double t = 0.0; count < capacity; t = std::min(t + step, sweep)) {
        gsl_Point p;
        if (t == 0.0)
            p = s;
        else if (t == sweep)
            p = e;
        else
            p = c + Rotated(u1, t, down) * radius;
        points[3 * count] = p.X();
        points[3 * count + 1] = p.Y();
        points[3 * count + 2] = 0.0;
        ++count;
        if (t == sweep) break;
    }
    return 3 * count;
}

// Picks the normal about which the arc runs anticlockwise from the first vertex to the second, so
// the ends need no swapping here. The end may still come out below the start; skc_ConicRange puts
// that right later.
bool skc_Arc::EdgeAngles(int extension, gsl_Vector& normal, double& start, double& end) const {
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return false;
    const gsl_Point c = Center();
    const gsl_Vector u1 = Unit2(c, m_Vertex1->Coords()), u2 = Unit2(c, m_Vertex2->Coords());
    normal = kUp;
    if (m_ArcType == skc_ArcType::THREEPOINTSARC) {
        if (u1.AngleWith(Unit2(c, m_Vertex3->Coords()), kUp, true) > u1.AngleWith(u2, kUp, true)) normal = kDown;
    } else if (!m_IsAntiClockwise) {
        normal = kDown;
    }
    start = skc_AngleOf(u1, normal, false);
    end = skc_AngleOf(u2, normal, false);
    // Extensions 1 and 3 close the circle from the first vertex. Extension 2 sets the start a turn
    // above the end, which skc_ConicRange reads as a whole turn, so that circle begins at the
    // second vertex.
    if (extension == 1 || extension == 3)
        end = start + kTwoPi;
    else if (extension == 2)
        start = end + kTwoPi;
    return true;
}

cax_EDGE* skc_Arc::MakeEdge(int extension) const {
    gsl_Vector normal;
    double start = 0.0, end = 0.0;
    if (!EdgeAngles(extension, normal, start, end)) return nullptr;
    // The major axis lies along x because the angles are measured from there. Its length is the
    // radius, and the ratio 1 makes the ellipse a circle.
    return skc_MakeConicEdge(Center(), normal, gsl_Vector(Radius(), 0.0, 0.0), 1.0, start, end);
}

bool skc_Arc::IsDegenerate() const {
    if (!m_Vertex1 || !m_Vertex2) return true;
    // Ends that meet mean either a full circle or an arc shrunk to nothing; a sweep below a
    // quarter turn tells the second from the first.
    return (m_Vertex1->Coords().IsOn(m_Vertex2->Coords()) && SweepAngle() < kPi / 2.0) ||
           Radius() < gsl_Util::GetTolerance();
}

// The third vertex is not considered. Equal distances give the second vertex, and if one end is
// missing the other is returned, which may be null too.
skc_Vertex* skc_Arc::NearestEndVertex(const gsl_Point& point) {
    if (!m_Vertex1 || !m_Vertex2) return m_Vertex1 ? m_Vertex1 : m_Vertex2;
    return point.GetDistance(m_Vertex1->Coords()) < point.GetDistance(m_Vertex2->Coords()) ? m_Vertex1 : m_Vertex2;
}

bool skc_Arc::SolverCentre(gsl_Point& centre) const {
    if (!m_Vertex1 || !m_Vertex2 || !m_Vertex3) return false;
    centre = Center();
    return true;
}

// Finds the circle through both points that touches t at p1. Its centre lies on the line through
// p1 along w, to the right of the tangent, at the signed distance f that makes both points equally
// far. For p1 (0,0), p2 (0,2) and t (1,0): w = (0,-1), k = 2, f = -1, so the centre is (0,1), on
// the left, and the arc is anticlockwise.
gsl_Point skc_Arc::GetCenterUsingTwoPointsAndTangent(const gsl_Point& p1, const gsl_Point& p2, const gsl_Vector& t,
                                                     bool& antiClockwise) {
    const double tol = gsl_Util::GetTolerance();
    const gsl_Vector flat(t.StoredX(), t.StoredY(), 0.0);
    // A tangent with no usable length in the plane is replaced by the x axis.
    const gsl_Vector u = flat.Length() > tol ? gsl_Vector(flat.GetX(), flat.GetY(), 0.0) : kXAxis;
    const gsl_Vector w = u.Cross(kUp);
    const gsl_Vector q(p2, p1);
    const double k = q.Dot(w);
    if (std::fabs(k) > tol) {
        const double f = -q.SquaredLength() / (2.0 * k);
        const gsl_Point c = p1 + w * f;
        antiClockwise = f < 0.0;
        return gsl_Point(c.X(), c.Y(), 0.0);
    }
    // Here p2 lies straight ahead or behind along the tangent and no finite circle fits, so a half
    // circle about the midpoint is taken. If the points coincide as well, antiClockwise is left
    // unset by this method.
    if (!p1.IsOn(p2)) {
        antiClockwise = true;
        const gsl_Point m(p2, p1);
        return gsl_Point(m.X(), m.Y(), 0.0);
    }
    return gsl_Point();
}

// Slides e along its ray from c to the distance of s: with c (0,0), s (2,0) and e (0,5) the result
// is (0,2).
gsl_Point skc_Arc::GetEndPointUsingCenterAndStart(const gsl_Point& c, const gsl_Point& s, const gsl_Point& e) {
    const gsl_Point p = c + Unit2(c, e) * c.GetDistance(s);
    return gsl_Point(p.X(), p.Y(), 0.0);
}
