/*
 * Represents a straight sketch line whose ends are pointers: to the caller's points, to its own
 * storage, or to the points of its handle vertices once FollowHandles has run. Writing an end can
 * therefore move a vertex, while length and unit direction are cached and have to be brought up to
 * date separately. The intersection and foot methods extend the line to infinity and report by
 * flags whether a hit lies within a segment. MakeEdge stretches a temporary line to the big box,
 * and SetFromEdge recognises uncut ends by repeating that stretch.
 */
#include "ske/impl/ske_Line.h"

#include <cmath>
#include <memory>
#include <ostream>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxWire.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "cax/impl/cax_GslConvert.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Util.h"
#include "ske/impl/ske_RecordPoints.h"

// Keeps the two addresses and copies nothing, so the points must outlive their use by the line.
// With coincident ends _ok is false and SetDerived, which divides by the length, is not reached.
ske_Line::ske_Line(gsl_Point* start, gsl_Point* end) : _startp(start), _endp(end) {
    const double tol = ske_Util::Tol();
    const double dx = end->X() - start->X(), dy = end->Y() - start->Y();
    // Built degenerate unless the ends differ by MORE than the tolerance in x or in y.
    _ok = std::fabs(dx) > tol || std::fabs(dy) > tol;
    if (_ok) SetDerived(dx, dy);
    SetColor(1);
}

// The ends are aimed at the copy's own storage before the assignment writes through them. The
// handles are copied as well, so a later FollowHandles makes the copy share the original's vertex
// points.
ske_Line::ske_Line(const ske_Line& other)
    : ske_Geom(other), _startp(&m_OwnStart), _endp(&m_OwnEnd), m_LineUid(other.m_LineUid) {
    *this = other;
}

// Copies coordinates into wherever this line's ends point and leaves the pointers alone; if that
// is a vertex's point, the vertex moves.
ske_Line& ske_Line::operator=(const ske_Line& other) {
    if (this == &other) return *this;
    ske_Geom::operator=(other);
    *_startp = *other._startp;
    *_endp = *other._endp;
    _direction = static_cast<const gsl_Vector&>(other._direction);
    _length = other._length;
    _ok = other._ok;
    _start_blendp = other._start_blendp;
    _end_blendp = other._end_blendp;
    _is_regenerated = other._is_regenerated;
    _cross_over = other._cross_over;
    return *this;
}

ske_Line::~ske_Line() = default;

namespace {

const cls_FieldHandle kStartp(0, "_startp");
const cls_FieldHandle kEndp(1, "_endp");
const cls_FieldHandle kDirection(2, "_direction");
const cls_FieldHandle kLength(3, "_length");
const cls_FieldHandle kOk(4, "_ok");
const cls_FieldHandle kStartBlend(5, "_start_blendp");
const cls_FieldHandle kEndBlend(6, "_end_blendp");
const cls_FieldHandle kRegenerated(7, "_is_regenerated");
const cls_FieldHandle kCrossOver(8, "_cross_over");
constexpr std::uint32_t kBlendTypeId = (779u << 16) | 5u;

// A stored point copied into the line's own storage (an absent one leaves it at the origin).
void ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, gsl_Point& into) {
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, field));
    if (p) into = *p;
}

}  // namespace

// Only the handle ids come back with the base part, so the ends live in the line's own storage
// until vertices are linked again and FollowHandles runs.
ske_Line::ske_Line(const cls_ReadVisitor& visitor)
    : ske_Geom(cls_ReadVisitor(visitor)),
      _startp(&m_OwnStart),
      _endp(&m_OwnEnd),
      _direction(cls_ReadVisitor(visitor, kDirection)),
      _length(visitor.Read(kLength, 0.0)),
      _ok(visitor.Read(kOk, false)),
      _is_regenerated(visitor.Read(kRegenerated, false)),
      _cross_over(visitor.Read(kCrossOver, 0)),
      m_LineUid(visitor.GetUid()) {
    ReadPoint(visitor, kStartp, m_OwnStart);
    ReadPoint(visitor, kEndp, m_OwnEnd);
}

void ske_Line::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_LineUid)) return;
    {
        cls_WriteVisitor base(visitor, ske_Geom::TypeId());
        ske_Geom::DBWrite(base);
    }
    // The ends are the vertices' point objects: written by identity, stored once.
    visitor.WriteObject(kStartp, _startp);
    visitor.WriteObject(kEndp, _endp);
    {
        cls_WriteVisitor sub(visitor, kDirection);
        _direction.DBWrite(sub);
    }
    visitor.Write(kLength, _length);
    visitor.Write(kOk, _ok);
    visitor.WriteObject(kStartBlend, _start_blendp, kBlendTypeId);
    visitor.WriteObject(kEndBlend, _end_blendp, kBlendTypeId);
    visitor.Write(kRegenerated, _is_regenerated);
    visitor.Write(kCrossOver, _cross_over);
}

void ske_Line::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_Line>("ske_Line", 800, ske_Geom::TypeId()))
        .AddAttribute(kStartp, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kEndp, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kDirection, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kLength, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kStartBlend, cls_AttrObject, kBlendTypeId, cls_CollNone)
        .AddAttribute(kEndBlend, cls_AttrObject, kBlendTypeId, cls_CollNone)
        .AddAttribute(kRegenerated, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kCrossOver, cls_AttrInt, 0, cls_CollNone);
}

// Divides by the length, so callers first rule out coincident ends. Differences of 3 and 4 give
// length 5 and direction (0.6, 0.8).
void ske_Line::SetDerived(double dx, double dy) {
    _length = std::sqrt(dx * dx + dy * dy);
    _direction = gsl_Vector(dx / _length, dy / _length, 0.0);
}

// SetStart, SetEnd and SetEnds run this before writing, so that the new coordinates reach the
// current vertex and not one the line has left. An end without a vertex keeps its pointer.
void ske_Line::FollowHandles() {
    if (GetHandle1st()) _startp = GetHandle1st()->PointPtr();
    if (GetHandle2nd()) _endp = GetHandle2nd()->PointPtr();
}

bool ske_Line::IsDuplicateOf(const ske_Geom* other) const {
    if (!other || other == this || other->DynTypeId() != DynTypeId()) return false;
    if (GetDrawType() == BACKGROUND || GetDrawType() != other->GetDrawType()) return false;
    return (Start() == other->Start() && End() == other->End()) ||
           (Start() == other->End() && End() == other->Start());
}

int ske_Line::GetPolyline(double* reals) const {
    reals[0] = _startp->X();
    reals[1] = _startp->Y();
    reals[2] = 0.0;
    reals[3] = _endp->X();
    reals[4] = _endp->Y();
    reals[5] = 0.0;
    return 6;
}

ske_SkVertex* ske_Line::GetHandle(int i) const {
    if (i == 0) return GetHandle1st();
    if (i == 1) return GetHandle2nd();
    return nullptr;
}

bool ske_Line::PointTangent(const gsl_Point& point, gsl_Vector& tangent) const {
    // Nearer the start, the tangent points out of the line there.
    tangent = _direction;
    if (point.GetSquaredDistance(*_endp) > point.GetSquaredDistance(*_startp)) tangent = -tangent;
    return true;
}

gsl_Point ske_Line::PointAtParam(double t) const {
    return gsl_Point((1.0 - t) * _startp->X() + t * _endp->X(), (1.0 - t) * _startp->Y() + t * _endp->Y(), 0.0);
}

// Only the coordinates change here; length and direction keep their old values until Regenerate or
// a setter computes them.
bool ske_Line::MoveStart(const gsl_Vector& v) {
    *_startp = gsl_Point(_startp->X() + v.StoredX(), _startp->Y() + v.StoredY(), 0.0);
    return true;
}

bool ske_Line::MoveEnd(const gsl_Vector& v) {
    *_endp = gsl_Point(_endp->X() + v.StoredX(), _endp->Y() + v.StoredY(), 0.0);
    return true;
}

bool ske_Line::Translate(const gsl_Vector& v) {
    _startp->Set(_startp->X() + v.StoredX(), _startp->Y() + v.StoredY(), _startp->Z());
    _endp->Set(_endp->X() + v.StoredX(), _endp->Y() + v.StoredY(), _endp->Z());
    _is_regenerated = false;
    return true;
}

bool ske_Line::Regenerate() {
    if (!GetHandle1st() || !GetHandle2nd()) return false;
    FollowHandles();
    // The test below differs from the constructor's only at equality: a larger difference of
    // exactly the tolerance passes here but leaves a newly built line not OK. On refusal the old
    // length and direction stay.
    const double tol = ske_Util::Tol();
    const double dx = _endp->X() - _startp->X(), dy = _endp->Y() - _startp->Y();
    // Refused only when BOTH differences are below the tolerance (unlike the constructor).
    if (std::fabs(dx) < tol && std::fabs(dy) < tol) return false;
    SetDerived(dx, dy);
    _is_regenerated = false;
    return true;
}

void ske_Line::Print(std::ostream& os) const {
    os << "ske_Sketch line, id:\t" << GetID() << '\n';
    os << "\tStart\t";
    _startp->Print(os);
    os << "\tEnd\t";
    _endp->Print(os);
    os << "\tDirection\t";
    _direction.Print(os);
    os << "\tLength\t" << _length << '\n';
    if (_start_blendp) os << "\t\tBlend on 1st id:\t" << _start_blendp->GetID() << '\n';
    if (_end_blendp) os << "\t\tBlend on 2nd id:\t" << _end_blendp->GetID() << '\n';
}

namespace {

const gsl_Point kBigLower(-ske_Geom::kBigBox, -ske_Geom::kBigBox, 0.0);
const gsl_Point kBigUpper(ske_Geom::kBigBox, ske_Geom::kBigBox, 0.0);

}  // namespace

// Works on local copies of the ends, so stretching does not move the real ones or their vertices.
// Any mode but 0 extends both ends: (0,0)-(10,0) becomes (-123456.78,0)-(123456.78,0). A line at
// least kBigBox long is left as it is.
cax_EDGE* ske_Line::MakeEdge(int mode) const {
    gsl_Point s = *_startp, e = *_endp;
    ske_Line temp(&s, &e);
    if (mode != 0 && temp.GetLength() < kBigBox) temp.ClipToBox(kBigLower, kBigUpper, true);
    cax_Point start = GslToCax(temp.Start());
    cax_Vector offset{temp.Direction().StoredX() * temp.GetLength(), temp.Direction().StoredY() * temp.GetLength(),
                      0.0};
    auto* edge = new cax_EDGE{nullptr};
    if (cax_Wire_MakeStraight(&start, &offset, 0, edge) != 0 || !edge->edge) {
        delete edge;
        return nullptr;
    }
    return edge;
}

// The edge has to run the line's way, as MakeEdge builds it. If (0,0)-(10,0) was stretched to the
// box and cut at x = 4, the edge start on the box maps back to (0,0) and the edge end gives (4,0).
bool ske_Line::SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) {
    gsl_Point x0 = *_startp, x1 = *_endp;
    ske_Line big(&x0, &x1);
    big.ClipToBox(kBigLower, kBigUpper, true);
    double t0 = 0.0, t1 = 0.0;
    cax_Point c0{0.0, 0.0, 0.0}, c1{0.0, 0.0, 0.0};
    if (cax_Edge_GetStartParam(edge, &t0) != 0 || cax_Edge_GetEndParam(edge, &t1) != 0 ||
        cax_Edge_EvalPosition(edge, t0, &c0) != 0 || cax_Edge_EvalPosition(edge, t1, &c1) != 0)
        return false;
    gsl_Point ps = CaxToGsl(c0), pe = CaxToGsl(c1);
    // An edge end on the big box is an end the operation did not cut.
    if (ske_coincidentPoints(ps, big.Start())) ps = *_startp;
    if (ske_coincidentPoints(pe, big.End())) pe = *_endp;
    // Detaching must come before SetEnds, which writes through the vertices: a shared vertex would
    // otherwise drag its other geometry along.
    if (sketch) {
        if (!ske_coincidentPoints(ps, *_startp)) {
            if (GetHandle1st()) DetachHandle(GetHandle1st(), sketch);
            if (_start_blendp) _start_blendp->SetDrawType(DOOMED);
        }
        if (!ske_coincidentPoints(pe, *_endp)) {
            if (GetHandle2nd()) DetachHandle(GetHandle2nd(), sketch);
            if (_end_blendp) _end_blendp->SetDrawType(DOOMED);
        }
    }
    return SetEnds(ps, pe);
}

// Works in the plane without a kernel edge. For (0,0)-(10,0) and from = (4,3), p is 40 / 10 = 4
// and the foot (4,0). A foot beyond an end, or closer to it than the tolerance, is refused.
bool ske_Line::ProjectPoint(const gsl_Point& cursor, const gsl_Point& from, float tolerance, gsl_Point& foot,
                            int& kind) const {
    const double tol = ske_Util::Tol();
    const double vx = _endp->X() - _startp->X(), vy = _endp->Y() - _startp->Y();
    const double len = std::sqrt(vx * vx + vy * vy);
    if (len < tol) return false;
    const double p = ((from.X() - _startp->X()) * vx + (from.Y() - _startp->Y()) * vy) / len;
    if (p < tol || p > len - tol) return false;
    const gsl_Point f(_startp->X() + p * vx / len, _startp->Y() + p * vy / len, 0.0);
    if (static_cast<double>(tolerance) < f.GetDistance(cursor)) return false;
    foot = f;
    kind = 6;
    return true;
}

// The distances to the two ends add up to the length only on the segment, so the excess is tested;
// _length must be current. Beside the middle of a line of length 10, an offset of 0.1 gives 2 *
// sqrt(25.01) - 10, about 0.002.
bool ske_Line::ContainsPoint(const gsl_Point& p) const {
    const auto dist = [](const gsl_Point& a, const gsl_Point& b) { return std::hypot(a.X() - b.X(), a.Y() - b.Y()); };
    return dist(p, *_endp) + dist(p, *_startp) - _length <= ske_Util::Tol();
}

// u runs along the other line, so inside speaks of that line alone while this one counts as
// infinite; ClipToParallelogram depends on it. For (0,0)-(10,0) against (4,-2)-(4,6), det is -80,
// u is -20 / -80 = 0.25 and the point (4,0).
bool ske_Line::IntersectLine(const ske_Line& other, gsl_Point& point, bool& inside) const {
    if (_direction.IsParallel(other._direction, 1e-5)) return false;
    const double ax = _endp->X() - _startp->X(), ay = _endp->Y() - _startp->Y();
    const double bx = other._endp->X() - other._startp->X(), by = other._endp->Y() - other._startp->Y();
    const double det = ay * bx - ax * by;
    // Guards the division below: very short lines can give a tiny det without being parallel.
    if (std::fabs(det) < ske_Util::Tol2()) return false;
    const double u =
        (ax * (other._startp->Y() - _startp->Y()) - ay * (other._startp->X() - _startp->X())) / det;
    point = gsl_Point(other._startp->X() + u * bx, other._startp->Y() + u * by, 0.0);
    const double tol = ske_Util::Tol();
    inside = tol < u && u < 1.0 - tol;
    return true;
}

// Finds the foot of the centre at u0 and steps half the chord both ways. For (0,0)-(10,0), centre
// (5,3) and radius 5, u0 is 0.5, dist 3 and h 4 / 10 = 0.4, giving p1 = (9,0) and p2 = (1,0). The
// inside flags concern this line.
int ske_Line::IntersectCircle(const ske_Circle& circle, gsl_Point& p1, bool& inside1, gsl_Point& p2,
                              bool& inside2) const {
    const double tol = ske_Util::Tol();
    const double dx = _endp->X() - _startp->X(), dy = _endp->Y() - _startp->Y();
    const double len2 = dx * dx + dy * dy;
    const double len = std::sqrt(len2);
    if (len < tol) return 0;
    const gsl_Point& c = circle.Center();
    const double r = circle.Radius();
    const double u0 = (dx * (c.X() - _startp->X()) + dy * (c.Y() - _startp->Y())) / len2;
    const double fx = _startp->X() + u0 * dx, fy = _startp->Y() + u0 * dy;
    const double dist = std::hypot(fx - c.X(), fy - c.Y());
    if (r < dist) return 0;
    const auto within = [tol](double u) { return tol < u && u < 1.0 - tol; };
    // Tangency: both roots merge into the foot, and p2 and inside2 are left unwritten.
    if (std::fabs(dist - r) < 1e-8 * dist) {
        p1.Set(fx, fy, p1.Z());
        inside1 = within(u0);
        return 1;
    }
    const double h = std::sqrt(r * r - dist * dist) / len;
    const double u1 = u0 + h, u2 = u0 - h;
    p1.Set(_startp->X() + u1 * dx, _startp->Y() + u1 * dy, p1.Z());
    inside1 = within(u1);
    p2.Set(_startp->X() + u2 * dx, _startp->Y() + u2 * dy, p2.Z());
    inside2 = within(u2);
    return 2;
}

int ske_Line::IntersectArc(const ske_Arc& arc, gsl_Point& p1, bool& inside1, gsl_Point& p2, bool& inside2) const {
    gsl_Point c = arc.Center(), s = arc.Start();
    const ske_Circle circle(&c, &s);
    if (!circle.OK()) return 0;
    // The whole circle is intersected first and the hits are then filtered by the arc, so p1 may
    // have been written even when the result is 0. A single hit is handed back in p1.
    const int n = IntersectCircle(circle, p1, inside1, p2, inside2);
    if (n == 1) return arc.IsOnArc(p1) ? 1 : 0;
    if (n != 2) return 0;
    const bool on1 = arc.IsOnArc(p1), on2 = arc.IsOnArc(p2);
    if (on1 && on2) return 2;
    if (on1) return 1;
    if (on2) {
        p1 = p2;
        inside1 = inside2;
        return 1;
    }
    return 0;
}

// The result 1 only says that the line has length. From (12,5) onto (0,0)-(10,0), u is 1.2, the
// foot (12,0) and inside false.
int ske_Line::FootPoint(const gsl_Point& p, gsl_Point& foot, bool& inside) const {
    const double dx = _endp->X() - _startp->X(), dy = _endp->Y() - _startp->Y();
    const double len2 = dx * dx + dy * dy;
    const double tol = ske_Util::Tol();
    if (std::sqrt(len2) < tol) return 0;
    const double u = (dx * (p.X() - _startp->X()) + dy * (p.Y() - _startp->Y())) / len2;
    foot = gsl_Point(_startp->X() + u * dx, _startp->Y() + u * dy, 0.0);
    inside = tol < u && u < 1.0 - tol;
    return 1;
}

// A start moved past the end along the line is refused: with (0,0)-(10,0) and p = (12,0), dx is -2
// and the reversed direction (1,0) equals the current one.
bool ske_Line::SetStart(const gsl_Point& p) {
    FollowHandles();
    const double tol = ske_Util::Tol();
    const double dx = _endp->X() - p.X(), dy = _endp->Y() - p.Y();
    if (std::fabs(dx) < tol && std::fabs(dy) < tol) return false;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The new direction opposite to the current one would turn the line over.
    if (gsl_Vector(-dx / len, -dy / len, 0.0) == _direction) return false;
    *_startp = p;
    _length = len;
    _direction = gsl_Vector(dx / len, dy / len, 0.0);
    return true;
}

bool ske_Line::SetEnd(const gsl_Point& p) {
    FollowHandles();
    const double tol = ske_Util::Tol();
    const double dx = p.X() - _startp->X(), dy = p.Y() - _startp->Y();
    if (std::fabs(dx) < tol && std::fabs(dy) < tol) return false;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (gsl_Vector(-dx / len, -dy / len, 0.0) == _direction) return false;
    *_endp = p;
    _length = len;
    _direction = gsl_Vector(dx / len, dy / len, 0.0);
    return true;
}

bool ske_Line::SetEnds(const gsl_Point& start, const gsl_Point& end) {
    FollowHandles();
    const double tol = ske_Util::Tol();
    const double dx = end.X() - start.X(), dy = end.Y() - start.Y();
    if (std::fabs(dx) < tol && std::fabs(dy) < tol) return false;
    *_startp = start;
    *_endp = end;
    SetDerived(dx, dy);
    return true;
}

// Treats the line as infinite and makes the first two border points its ends, so a short line
// inside grows to the border. The corners must follow each other round the figure. False means a
// side without length; a line that misses returns true unchanged.
bool ske_Line::ClipToParallelogram(const gsl_Point& p0, const gsl_Point& p1, const gsl_Point& p2, bool keep) {
    gsl_Point c[4] = {p0, p1, p2, gsl_Point(p0.X() + p2.X() - p1.X(), p0.Y() + p2.Y() - p1.Y(), 0.0)};
    // The sides in the order their crossings are taken: P0-P1, P2-P3, P1-P2, P3-P0.
    const int sideEnds[4][2] = {{0, 1}, {2, 3}, {1, 2}, {3, 0}};
    // The sides are built on the addresses of these points, so the arrays must outlive them.
    gsl_Point a[4], b[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = c[sideEnds[i][0]];
        b[i] = c[sideEnds[i][1]];
    }
    const ske_Line sides[4] = {ske_Line(&a[0], &b[0]), ske_Line(&a[1], &b[1]), ske_Line(&a[2], &b[2]),
                               ske_Line(&a[3], &b[3])};
    for (const ske_Line& side : sides)
        if (!side.OK()) return false;

    gsl_Point candidates[6];
    int n = 0;
    const auto isCorner = [&c](const gsl_Point& q) { return q == c[0] || q == c[1] || q == c[2] || q == c[3]; };
    if (isCorner(*_startp)) candidates[n++] = *_startp;
    if (isCorner(*_endp)) candidates[n++] = *_endp;
    gsl_Point crossing[4];
    bool found[4] = {false, false, false, false}, inside[4] = {false, false, false, false};
    // Opposite sides come in pairs for the sake of the corner pass below: along the diagonal P1-P3
    // the first two sides give P1 and P3, whereas the neighbours P0-P1 and P1-P2 would give P1
    // twice.
    for (int i = 0; i < 4; ++i) {
        found[i] = IntersectLine(sides[i], crossing[i], inside[i]);
        if (found[i] && inside[i]) candidates[n++] = crossing[i];
    }
    // A line through a corner crosses two sides at their ends.
    for (int i = 0; i < 4 && n < 2; ++i)
        if (found[i] && isCorner(crossing[i])) candidates[n++] = crossing[i];
    if (n < 2) return true;

    gsl_Point r0 = candidates[0], r1 = candidates[1];
    // Crossings come in side order, not along the line: (0,0)-(10,0) in the big box meets the
    // right side first, so the pair is swapped to keep the direction.
    if (keep && !gsl_Vector(r0, r1).SameDirection(_direction, 1e-5)) std::swap(r0, r1);
    SetEnds(r0, r1);
    return true;
}

// Three corners are enough: the fourth works out at the x of lowerLeft and the y of upperRight.
bool ske_Line::ClipToBox(const gsl_Point& lowerLeft, const gsl_Point& upperRight, bool keep) {
    return ClipToParallelogram(lowerLeft, gsl_Point(upperRight.X(), lowerLeft.Y(), 0.0), upperRight, keep);
}
