// The blend: construction between two lines, a line and a circle or two circles, regeneration,
// radius changes, group transforms and copying. Fitting the lines: ske_BlendFit.cpp.
#include "ske/impl/ske_Blend.h"

#include <cmath>

#include "app/gsl/gsl_Matrix.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Util.h"

namespace {

bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

void Say(const char* text, int line) {
    if (!Debugging()) return;
    pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Blend", line);
    pnt_debugPrint << text << '\n';
    pnt_PrettyPrint::EndDebug();
}

ske_Line* AsLine(ske_Geom* g) {
    return g && g->DynTypeId() == ske_Line::TypeId() ? static_cast<ske_Line*>(g) : nullptr;
}

ske_Circle* AsCircle(ske_Geom* g) {
    return g && g->DynTypeId() == ske_Circle::TypeId() ? static_cast<ske_Circle*>(g) : nullptr;
}

void CopyCoords(gsl_Point& into, const gsl_Point& from) { into.Set(from.X(), from.Y(), from.Z()); }

double Dist(const gsl_Point& a, const gsl_Point& b) { return std::hypot(a.X() - b.X(), a.Y() - b.Y()); }

bool IsConstructionLine(const ske_Line* l) {
    return l->GetDrawType() == CONSTRUCTION || l->GetDrawType() == CENTERLINE_CONSTRUCTION;
}

// Moves the blended end of the line to p and hangs the blend there; the blend that sat there
// before comes back in `replaced`. False, nothing changed, when the line refuses the move.
bool TrimAndLink(ske_Line* line, bool atStart, const gsl_Point& p, ske_Geom* blend, ske_Geom*& replaced) {
    if (!IsConstructionLine(line) && !(atStart ? line->SetStart(p) : line->SetEnd(p))) return false;
    replaced = atStart ? line->StartBlend() : line->EndBlend();
    if (atStart)
        line->SetStartBlend(blend);
    else
        line->SetEndBlend(blend);
    return true;
}

// Relinks the end of the line that names `from` to `to`; false when neither end names it.
bool Relink(ske_Geom* g, const ske_Geom* from, ske_Geom* to) {
    ske_Line* line = AsLine(g);
    if (!line) return true;
    if (line->StartBlend() == from) {
        line->SetStartBlend(to);
        return true;
    }
    if (line->EndBlend() == from) {
        line->SetEndBlend(to);
        return true;
    }
    return false;
}

}  // namespace

ske_Blend::ske_Blend(gsl_Point* start, gsl_Point* end, ske_Geom* a, ske_Geom* b, const gsl_Point& nearA,
                     const gsl_Point& nearB, double radius, unsigned int id)
    : ske_Arc(start, end) {
    SetID(id);
    Build(a, b, nearA, nearB, radius, id, false, false);
}

ske_Blend::ske_Blend(gsl_Point* start, gsl_Point* end, ske_Geom* a, ske_Geom* b, bool aAtStart, bool bAtStart,
                     const gsl_Point& nearA, const gsl_Point& nearB, double radius, unsigned int thisId)
    : ske_Arc(start, end) {
    Build(a, b, nearA, nearB, radius, thisId, aAtStart, bAtStart);
}

ske_Blend::ske_Blend(const ske_Blend& other) : ske_Arc(other) {
    *this = other;
    UpdateColor();
}

ske_Blend& ske_Blend::operator=(const ske_Blend& other) {
    if (this == &other) return *this;
    ske_Arc::operator=(other);
    _geomA = other._geomA;
    _geomB = other._geomB;
    _near_ptA = other._near_ptA;
    _near_ptB = other._near_ptB;
    _near_ptA_at_start = other._near_ptA_at_start;
    _near_ptB_at_start = other._near_ptB_at_start;
    _blend_radius = other._blend_radius;
    _needs_regenerated = other._needs_regenerated;
    _replaced_blendA = other._replaced_blendA;
    _replaced_blendB = other._replaced_blendB;
    _this_id = other._this_id;
    _ok = other._ok;
    _idA = _geomA ? _geomA->GetID() : other._idA;
    _idB = _geomB ? _geomB->GetID() : other._idB;
    return *this;
}

ske_Blend::~ske_Blend() = default;

void ske_Blend::SetTrimmedGeomA(ske_Geom* g) {
    _geomA = g;
    if (g) _idA = g->GetID();
}

void ske_Blend::SetTrimmedGeomB(ske_Geom* g) {
    _geomB = g;
    if (g) _idB = g->GetID();
}

bool ske_Blend::IsDuplicateOf(const ske_Geom* other) const {
    if (!other || other->DynTypeId() != TypeId()) return false;
    if (GetDrawType() == BACKGROUND || GetDrawType() != other->GetDrawType()) return false;
    if (other == this) return true;
    const auto* o = static_cast<const ske_Blend*>(other);
    // The arc's test, compared as plain arcs.
    return Center() == o->Center() && PointAtParam(0.5) == o->PointAtParam(0.5) &&
           ((Start() == o->Start() && End() == o->End()) || (Start() == o->End() && End() == o->Start()));
}

// --- construction

void ske_Blend::DeriveArc(const gsl_Point& start, const gsl_Point& end, const gsl_Vector& direction) {
    // The arc writes the points given into its own (its vertices' points): they keep their identity.
    gsl_Point s(Start()), e(End());
    CopyCoords(s, start);
    CopyCoords(e, end);
    SetStartEndDirection(&s, &e, direction);
}

void ske_Blend::FindNearEnds() {
    _near_ptA_at_start = false;
    _near_ptB_at_start = false;
    gsl_Vector t;
    if (ske_Line* a = AsLine(_geomA); a && a->PointTangent(_near_ptA, t)) _near_ptA_at_start = !(t == a->Direction());
    if (ske_Line* b = AsLine(_geomB); b && b->PointTangent(_near_ptB, t)) _near_ptB_at_start = !(t == b->Direction());
}

bool ske_Blend::Build(ske_Geom* a, ske_Geom* b, const gsl_Point& nearA, const gsl_Point& nearB, double radius,
                      unsigned int thisId, bool aAtStart, bool bAtStart) {
    _geomA = a;
    _idA = a ? a->GetID() : 0;
    _geomB = b;
    _idB = b ? b->GetID() : 0;
    // Coordinates only: a near point is an object of the blend's own, stored with it, and must not
    // share the identity of the vertex point it was taken from.
    CopyCoords(_near_ptA, nearA);
    CopyCoords(_near_ptB, nearB);
    _near_ptA_at_start = aAtStart;
    _near_ptB_at_start = bAtStart;
    _blend_radius = radius;
    _this_id = thisId;
    _needs_regenerated = false;
    _replaced_blendA = nullptr;
    _replaced_blendB = nullptr;
    _ok = false;
    if (!aAtStart && !bAtStart) FindNearEnds();

    ske_Line *la = AsLine(a), *lb = AsLine(b);
    ske_Circle *ca = AsCircle(a), *cb = AsCircle(b);
    if (la && lb)
        _ok = BuildLines(la, lb);
    else if (la && cb)
        _ok = BuildLineCircle(la, _near_ptA, _near_ptA_at_start, cb, _near_ptB, _replaced_blendA);
    else if (ca && lb)
        _ok = BuildLineCircle(lb, _near_ptB, _near_ptB_at_start, ca, _near_ptA, _replaced_blendA);
    else if (ca && cb)
        _ok = BuildCircles(ca, cb);
    SetDrawType(FOREGROUND);
    return _ok;
}

bool ske_Blend::BuildLines(ske_Line* a, ske_Line* b) {
    const double tol = ske_Util::Tol();
    gsl_Point& na = _near_ptA;
    gsl_Point& nb = _near_ptB;
    const bool atA = _near_ptA_at_start, atB = _near_ptB_at_start;
    gsl_Point x;
    bool inside = false;
    const bool parallel = !a->IntersectLine(*b, x, inside);
    gsl_Vector ta, tb;
    a->PointTangent(na, ta);
    b->PointTangent(nb, tb);
    if (parallel) {
        Say("Parallel lines ", __LINE__);
        CopyCoords(na, atA ? a->Start() : a->End());
        gsl_Point foot;
        b->FootPoint(na, foot, inside);
        nb = gsl_Point(foot.X(), foot.Y(), 0.0);
    } else {
        const gsl_Vector fromX(x, na);
        const double sign = (Dist(na, x) >= tol && fromX.Dot(ta) > 0.0) ? 1.0 : -1.0;
        const double h = ta.AngleWith(tb) / 2.0;
        if (h < ske_Util::Instance()._parameterTolerance) return false;
        const double m = _blend_radius > 0.0 ? _blend_radius / std::tan(h) : Dist(na, x);
        const gsl_Vector ua = ta.NormalizedCopy(), ub = tb.NormalizedCopy();
        na = gsl_Point(x.X() + sign * m * ua.StoredX(), x.Y() + sign * m * ua.StoredY(), 0.0);
        nb = gsl_Point(x.X() + sign * m * ub.StoredX(), x.Y() + sign * m * ub.StoredY(), 0.0);
    }
    const ske_Line keepA(*a), keepB(*b);
    if (!TrimAndLink(a, atA, na, this, _replaced_blendA)) {
        Say("Error Can't trim the lines (blend too big?)", __LINE__);
        return false;
    }
    if (!TrimAndLink(b, atB, nb, this, _replaced_blendB)) {
        Say("Error Can't trim the lines (blend too big?)", __LINE__);
        *a = keepA;
        return false;
    }
    DeriveArc(na, nb, ta);
    if (OK()) {
        if (parallel || _blend_radius <= 0.0) _blend_radius = Radius();
        a->SetRegenerated(false);
        b->SetRegenerated(false);
        if (RefitLines()) return true;
    } else {
        Say("Error - can't create a valid arc", __LINE__);
    }
    *a = keepA;
    *b = keepB;
    return false;
}

bool ske_Blend::BuildLineCircle(ske_Line* line, gsl_Point& nl, bool atL, ske_Circle* circle, gsl_Point& nc,
                                ske_Geom*& replaced) {
    const double tol = ske_Util::Tol();
    const double r = _blend_radius;
    const gsl_Point& e0 = atL ? line->Start() : line->End();
    const bool inside = circle->Radius() > Dist(e0, circle->Center());
    const double len0 = line->GetLength();
    gsl_Point f;
    bool in = false;
    line->FootPoint(nc, f, in);
    const double off = Dist(nc, f);
    if (off < tol) {
        Say("** Error ** ske_Line is too close to near circle's point", __LINE__);
        return false;
    }
    const double wx = r * (nc.X() - f.X()) / off, wy = r * (nc.Y() - f.Y()) / off;
    gsl_Point os(line->Start().X() + wx, line->Start().Y() + wy, 0.0);
    gsl_Point oe(line->End().X() + wx, line->End().Y() + wy, 0.0);
    const ske_Line offLine(&os, &oe);
    if (!offLine.OK()) return false;
    gsl_Point cc(circle->Center().X(), circle->Center().Y(), 0.0);
    gsl_Point rim(cc.X() + circle->Radius() + r, cc.Y(), 0.0);
    const ske_Circle offCircle(&cc, &rim);
    if (!offCircle.OK()) return false;
    gsl_Point p1, p2;
    bool i1 = false, i2 = false;
    const int n = offLine.IntersectCircle(offCircle, p1, i1, p2, i2);
    if (n == 0) return false;
    const gsl_Point q = (n == 2 && Dist(p2, nl) < Dist(p1, nl)) ? p2 : p1;
    gsl_Point d, e;
    line->FootPoint(q, d, in);
    d = gsl_Point(d.X(), d.Y(), 0.0);
    if (!circle->NearestPoint(q, e)) return false;
    e = gsl_Point(e.X(), e.Y(), 0.0);
    gsl_Vector tl;
    line->PointTangent(nl, tl);
    nl = d;
    nc = e;
    const ske_Line keep(*line);
    if (!TrimAndLink(line, atL, d, this, replaced)) return false;
    if (inside && !(Dist(d, circle->Center()) < circle->Radius()) && line->GetLength() > len0) {
        *line = keep;
        return false;
    }
    DeriveArc(d, e, tl);
    if (OK() && FitLine(line)) return true;
    *line = keep;
    return false;
}

bool ske_Blend::BuildCircles(ske_Circle* a, ske_Circle* b) {
    const double r = _blend_radius;
    gsl_Point ca(a->Center().X(), a->Center().Y(), 0.0), ra(ca.X() + a->Radius() + r, ca.Y(), 0.0);
    gsl_Point cb(b->Center().X(), b->Center().Y(), 0.0), rb(cb.X() + b->Radius() + r, cb.Y(), 0.0);
    const ske_Circle oa(&ca, &ra), ob(&cb, &rb);
    if (!oa.OK() || !ob.OK()) return false;
    gsl_Point p1, p2;
    if (!oa.IntersectCircle(&ob, p1, p2)) return false;
    const gsl_Point q = Dist(p2, _near_ptA) < Dist(p1, _near_ptA) ? p2 : p1;
    gsl_Point d, e;
    if (!a->NearestPoint(q, d) || !b->NearestPoint(q, e)) return false;
    d = gsl_Point(d.X(), d.Y(), 0.0);
    e = gsl_Point(e.X(), e.Y(), 0.0);
    gsl_Vector ta;
    a->PointTangent(d, ta);
    if (gsl_Vector(d, e).Dot(ta) < 0.0) ta = -ta;
    _near_ptA = d;
    _near_ptB = e;
    DeriveArc(d, e, ta);
    return OK();
}

bool ske_Blend::RefitLines() {
    ske_Line *a = AsLine(_geomA), *b = AsLine(_geomB);
    if (!a || !b) return false;
    if (!a->IsRegenerated() && !FitLine(a)) {
        Say("Error - can't set line A to be tangent", __LINE__);
        return false;
    }
    if (!b->IsRegenerated() && !FitLine(b)) {
        Say("Error - can't set line B to be tangent", __LINE__);
        return false;
    }
    CopyCoords(_near_ptA, _near_ptA_at_start ? a->Start() : a->End());
    CopyCoords(_near_ptB, _near_ptB_at_start ? b->Start() : b->End());
    gsl_Vector ta;
    a->PointTangent(_near_ptA, ta);
    DeriveArc(_near_ptA, _near_ptB, ta);
    if (!OK()) {
        Say("Error - can't create a valid arc", __LINE__);
        return false;
    }
    return true;
}

// --- regeneration

bool ske_Blend::Regenerate() {
    ske_Arc::Regenerate();
    return RegenerateBlend();
}

bool ske_Blend::RegenerateBlend() {
    if (GetDrawType() == DOOMED) return true;
    _needs_regenerated = false;
    if (AsLine(_geomA) && AsLine(_geomB)) return RefitLines();
    if (AsLine(_geomA) && AsCircle(_geomB)) return RegenerateLineCircle();
    if (AsCircle(_geomA) && AsLine(_geomB)) {
        // The line takes the first place for the regeneration, and gives it back.
        const auto swap = [this] {
            std::swap(_geomA, _geomB);
            std::swap(_near_ptA, _near_ptB);
            std::swap(_near_ptA_at_start, _near_ptB_at_start);
        };
        swap();
        const bool ok = RegenerateLineCircle();
        swap();
        _idA = _geomA->GetID();
        _idB = _geomB->GetID();
        return ok;
    }
    if (AsCircle(_geomA) && AsCircle(_geomB)) return RegenerateCircles();
    return _ok;
}

void ske_Blend::TakeOver(ske_Blend& temp) {
    temp.ske_Geom::operator=(*this);
    // Only the arc and blend values move: the geometry part is this blend's own again.
    *this = temp;
}

bool ske_Blend::RegenerateLineCircle() {
    ske_Line* line = AsLine(_geomA);
    const ske_Line keep(*line);
    gsl_Vector tl, tarc;
    line->PointTangent(_near_ptA_at_start ? line->Start() : line->End(), tl);
    ske_Arc::PointTangent(_near_ptA, tarc);
    if (!(tarc == -tl) && !FitLine(line)) return false;
    gsl_Point s, e;
    ske_Blend temp(&s, &e, _geomA, _geomB, _near_ptA_at_start, _near_ptB_at_start, _near_ptA, _near_ptB,
                   _blend_radius, _this_id);
    if (!temp.OK()) {
        *line = keep;
        return false;
    }
    TakeOver(temp);
    return Relink(line, &temp, this);
}

bool ske_Blend::RegenerateCircles() {
    gsl_Point s, e;
    ske_Blend temp(&s, &e, _geomA, _geomB, _near_ptA, _near_ptB, _blend_radius, GetID());
    if (!temp.OK()) return false;
    TakeOver(temp);
    return true;
}

bool ske_Blend::ChangeRadius(double radius) {
    const double old = _blend_radius;
    ske_Line *a = AsLine(_geomA), *b = AsLine(_geomB);
    const double tol = ske_Util::Instance()._parameterTolerance;
    if (a && b) {
        const double angle = a->Direction().AngleWith(b->Direction());
        if (angle > tol && angle < M_PI - tol) {
            const ske_Line keepA(*a), keepB(*b);
            a->SetRegenerated(false);
            b->SetRegenerated(false);
            gsl_Point s, e;
            ske_Blend temp(&s, &e, a, b, _near_ptA_at_start, _near_ptB_at_start, _near_ptA, _near_ptB, radius,
                           _this_id);
            if (temp.OK()) {
                TakeOver(temp);
                // The temporary replaced this blend on the lines; it is no blend to go back to.
                _replaced_blendA = nullptr;
                _replaced_blendB = nullptr;
                return Relink(a, &temp, this) && Relink(b, &temp, this);
            }
            *a = keepA;
            *b = keepB;
        }
    }
    _blend_radius = radius;
    const bool ok = RegenerateBlend();
    if (!ok) {
        _blend_radius = old;
        RegenerateBlend();
    }
    return ok;
}

// --- group transforms

void ske_Blend::DetachForTransform(int kind) {
    ske_Line *a = AsLine(_geomA), *b = AsLine(_geomB);
    if (kind == 0 || kind == 1 || !a || !b) return;
    a->SetCrossOver(0);
    b->SetCrossOver(0);
    FindNearEnds();
    for (auto [line, atStart] : {std::pair{a, _near_ptA_at_start}, std::pair{b, _near_ptB_at_start}}) {
        if (atStart)
            line->SetStartBlend(nullptr);
        else
            line->SetEndBlend(nullptr);
    }
}

bool ske_Blend::TranslateBlend(const gsl_Vector& v) {
    Translate(v);
    _near_ptA = gsl_Point(_near_ptA.X() + v.StoredX(), _near_ptA.Y() + v.StoredY(), _near_ptA.Z());
    _near_ptB = gsl_Point(_near_ptB.X() + v.StoredX(), _near_ptB.Y() + v.StoredY(), _near_ptB.Z());
    for (ske_Geom* g : {_geomA, _geomB})
        if (ske_Line* l = AsLine(g)) l->SetRegenerated(false);
    return true;
}

bool ske_Blend::Rebuild(const gsl_Matrix* m, int kind) {
    const gsl_Matrix identity = gsl_Matrix::Identity();
    const gsl_Matrix& t = m ? *m : identity;
    gsl_Point na(_near_ptA), nb(_near_ptB);
    na.Transform(t);
    nb.Transform(t);
    double r = _blend_radius;
    if (kind == 3) r *= t.Transform(gsl_Vector(1.0, 0.0, 0.0)).StoredX();
    Build(_geomA, _geomB, na, nb, r, _this_id, false, false);
    return _ok;
}
