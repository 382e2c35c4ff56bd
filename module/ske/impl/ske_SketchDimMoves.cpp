// Dimension-driven moves of the old sketch: without a constraint solver, a new dimension value
// is reached by moving (or turning) the group so that exactly its selected side of the dimension
// follows; radii of arcs, blends and ellipses change on the curve itself. Also the searches for
// the vertex through which a dimension or a shared vertex ties the sketch to its reference.
#include <cmath>
#include <numbers>

#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimObl.h"
#include "ske/impl/ske_DimRad.h"
#include "ske/impl/ske_DimVer.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Util.h"

namespace {

// Matches the exact type only. A blend is not taken for an arc although it can be cast to one, so
// code that wants both has to test both. A null pointer matches no kind.
template <class Kind>
bool IsKind(const ske_Geom* g) {
    return g && g->DynTypeId() == Kind::TypeId();
}

template <class Kind>
bool IsDim(const ske_Dim* d) {
    return d && d->DynTypeId() == Kind::TypeId();
}

bool IsLengthDim(const ske_Dim* d) { return IsDim<ske_DimHor>(d) || IsDim<ske_DimVer>(d) || IsDim<ske_DimObl>(d); }

// The caller must have checked IsLengthDim: whatever is neither horizontal nor vertical is cast to
// the oblique kind without a further test.
double LengthOf(const ske_Dim* d) {
    if (IsDim<ske_DimHor>(d)) return static_cast<const ske_DimHor*>(d)->HorizLength();
    if (IsDim<ske_DimVer>(d)) return static_cast<const ske_DimVer*>(d)->VertLength();
    return static_cast<const ske_DimObl*>(d)->ObliqLength();
}

bool OwnedByClosedEllipse(const ske_SkVertex* v, const ske_Geom* g) {
    return IsKind<ske_Ellipse>(g) && static_cast<const ske_Ellipse*>(g)->Closed() && v->IsOwnedBy(g);
}

// Both vertices list one closed ellipse among their owners.
bool OnOneClosedEllipse(const ske_SkVertex* a, const ske_SkVertex* b) {
    // Owners are numbered from 1 to UseCount, unlike handles, which count from 0.
    if (!a || !b) return false;
    for (int k = 1; k <= a->UseCount(); ++k)
        if (OwnedByClosedEllipse(a, a->Owner(k)) && b->IsOwnedBy(a->Owner(k))) return true;
    return false;
}

// The z component of the cross product, positive when b points counterclockwise of a.
// GroupMoveToDimension uses only its sign.
double CrossZ(const gsl_Vector& a, const gsl_Vector& b) { return a.GetX() * b.GetY() - a.GetY() * b.GetX(); }

// A null vertex or a missing first owner reports DOOMED, so it can never pass for BACKGROUND in
// the search below.
DrawType FirstOwnerType(const ske_SkVertex* v) {
    return v && v->Owner(1) ? v->Owner(1)->GetDrawType() : DOOMED;
}

}  // namespace

// Compares handles by address, so another vertex at the same coordinates does not count. An entry
// that joined the group without a selected handle contributes nothing here.
bool ske_Sketch::SelectsEnd(const ske_SkVertex* v) const {
    if (!v) return false;
    for (int i = 0; i < _nmr_group; ++i) {
        const GroupEntry& e = _group[i];
        if ((e.startSelected && e.geom->GetHandle1st() == v) || (e.endSelected && e.geom->GetHandle2nd() == v))
            return true;
    }
    return false;
}

// Widens SelectsEnd by selected centres and by handles selected by number. Length dimensions need
// this because they may be attached to an arc centre or an inner spline point.
bool ske_Sketch::SelectsVertex(const ske_SkVertex* v) const {
    if (!v) return false;
    if (SelectsEnd(v)) return true;
    for (int i = 0; i < _nmr_group; ++i) {
        const GroupEntry& e = _group[i];
        const ske_Geom* g = e.geom;
        if (e.centerSelected) {
            if ((IsKind<ske_Arc>(g) || IsKind<ske_Blend>(g)) && static_cast<const ske_Arc*>(g)->HandleCen() == v)
                return true;
            if (IsKind<ske_Ellipse>(g) && static_cast<const ske_Ellipse*>(g)->CenterHandle() == v) return true;
        }
        // An entry without numbered selections has nFlags 0, so its null flag array is not read.
        for (int k = 0; k < e.nFlags; ++k)
            if (e.handleFlags[k] && g->GetHandle(k) == v) return true;
    }
    return false;
}

// Reports the present value and decides whether the group holds exactly one side of the dimension.
// Both values start at -1; -2 in both marks a length between two vertices of one closed ellipse,
// which cannot be changed this way. The sides are written only by the branches that compare them,
// so the caller should initialise them.
bool ske_Sketch::GroupValidateDimension(int dimId, double& value, double& value2, bool& sideA, bool& sideB) {
    value = value2 = -1.0;
    const ske_Dim* d = GetDim(dimId);
    if (!d) return false;
    // With an empty group the curve itself supplies the answer. Blends, ellipses and arcs return
    // at once; a circle gets its second handle added to the group, which outlasts this call, and
    // goes on to the radius test further down.
    if (_nmr_group == 0 && IsDim<ske_DimRad>(d)) {
        const ske_Geom* g = d->ReferenceGeomA();
        if (IsKind<ske_Circle>(g)) {
            // The rim point is what a new radius moves.
            if (g->GetHandle2nd()) GroupAddVertex(static_cast<int>(g->GetHandle2nd()->GetID()));
        } else if (IsKind<ske_Blend>(g)) {
            value = static_cast<const ske_Blend*>(g)->Radius();
            return true;
        } else if (IsKind<ske_Ellipse>(g)) {
            const auto* e = static_cast<const ske_Ellipse*>(g);
            value = e->MajorAxis().Length();
            value2 = e->MinorAxis().Length();
            return true;
        } else if (IsKind<ske_Arc>(g)) {
            value = static_cast<const ske_Arc*>(g)->Radius();
            return true;
        } else {
            return false;
        }
    } else if (IsLengthDim(d) && OnOneClosedEllipse(d->ReferenceVertexA(), d->ReferenceVertexB())) {
        value = value2 = -2.0;
        return false;
    }
    if (IsLengthDim(d)) {
        value = LengthOf(d);
        sideA = SelectsVertex(d->ReferenceVertexA());
        sideB = SelectsVertex(d->ReferenceVertexB());
        // Moving both sides together would leave the distance as it is, and with neither side
        // selected nothing would follow, so exactly one is required.
        return sideA != sideB;
    }
    if (IsDim<ske_DimRad>(d)) {
        value = static_cast<const ske_DimRad*>(d)->RadialLength();
        const ske_Geom* g = d->ReferenceGeomA();
        if (!IsKind<ske_Circle>(g)) return false;
        sideA = SelectsEnd(g->GetHandle1st());
        sideB = SelectsEnd(g->GetHandle2nd());
        // Only the second handle may be selected. If the first one moved too, the whole circle
        // would travel and keep its radius.
        return sideA ? false : sideB;
    }
    if (IsDim<ske_DimAng>(d)) {
        // Angles are handled in degrees from here on, so a measured pi/2 is reported as 90;
        // GroupRotate expects degrees as well.
        value = static_cast<const ske_DimAng*>(d)->MeasuredAngle() * 180.0 / std::numbers::pi;
        const ske_Geom* ga = d->ReferenceGeomA();
        const ske_Geom* gb = d->ReferenceGeomB();
        if (!IsKind<ske_Line>(ga) || !IsKind<ske_Line>(gb)) return false;
        const auto* a = static_cast<const ske_Line*>(ga);
        const auto* b = static_cast<const ske_Line*>(gb);
        gsl_Point p;
        bool inside = false;
        // The crossing is the pivot of the later rotation, so lines without one are refused.
        // Whether it lies inside the lines does not matter.
        if (!a->IntersectLine(*b, p, inside)) return false;
        bool touched[2] = {false, false};
        bool side[2] = {false, false};
        int i = 0;
        for (const ske_Line* line : {a, b}) {
            bool s1 = SelectsEnd(line->GetHandle1st());
            bool s2 = SelectsEnd(line->GetHandle2nd());
            // An end at the corner turns with the line whenever its far end does.
            if (ske_coincidentPoints(line->Start(), p))
                s1 = s2;
            else if (ske_coincidentPoints(line->End(), p))
                s2 = s1;
            side[i] = s1 && s2;
            touched[i] = s1 || s2;
            ++i;
        }
        sideA = side[0];
        sideB = side[1];
        // One line must turn whole while the other stays entirely still. If the other had even one
        // selected end away from the corner, the rotation would bend it out of its direction, so
        // that case is refused too.
        return sideA != sideB && !(touched[0] && touched[1]);
    }
    return false;
}

// Brings the dimension to the given value and returns false when that is not possible. Radii of
// curves other than circles are set on the curve; the remaining cases become one GroupMove or
// GroupRotate of the selected side. Angles are passed in degrees.
bool ske_Sketch::GroupMoveToDimension(int dimId, double value, double value2, bool recalculate) {
    const ske_Dim* d = GetDim(dimId);
    if (!d) return false;
    if (IsDim<ske_DimRad>(d) && !IsKind<ske_Circle>(d->ReferenceGeomA())) {
        ske_Geom* g = const_cast<ske_Geom*>(d->ReferenceGeomA());
        if (IsKind<ske_Blend>(g)) return SetBlendRadius(static_cast<int>(g->GetID()), value);
        if (!IsKind<ske_Ellipse>(g) && !IsKind<ske_Arc>(g)) return false;
        bool ok = false;
        // A positive second value means the two axis lengths of an ellipse; otherwise the first
        // value is the new radius of an arc.
        if (value2 > 0.0)
            ok = IsKind<ske_Ellipse>(g) && static_cast<ske_Ellipse*>(g)->SetAxisLengths(value, value2);
        else
            ok = IsKind<ske_Arc>(g) && static_cast<ske_Arc*>(g)->ScaleToRadius(value);
        if (!ok) return false;
        // Resizing may shift the curve's ends, so the owners of both end vertices are rebuilt from
        // them before points and dimensions are recalculated.
        for (const ske_SkVertex* v : {g->GetHandle1st(), g->GetHandle2nd()}) {
            if (!v) continue;
            for (int k = 1; k <= v->UseCount(); ++k)
                if (v->Owner(k) && !v->Owner(k)->Regenerate()) return false;
        }
        RecalculateIPsDims();
        UpdateTimeStamp();
        return true;
    }
    double current = 0.0, current2 = 0.0;
    bool sideA = false, sideB = false;
    // Besides checking the selection this fetches the present value, from which the signed change
    // is taken, and may put a circle's handle into an empty group.
    if (!GroupValidateDimension(dimId, current, current2, sideA, sideB)) return false;
    const double delta = value - current;
    if (IsDim<ske_DimHor>(d) || IsDim<ske_DimVer>(d) || IsDim<ske_DimObl>(d)) {
        const gsl_Point& a = d->ReferenceVertexA()->Coords();
        const gsl_Point& b = d->ReferenceVertexB()->Coords();
        // The unit direction from A to B. Example: A at x = 10 and B at x = 40 measure 30, and 50
        // is wanted, so delta is 20. A selected B moves by +20 to 60; a selected A moves by -20 to
        // -10. Both give 50.
        gsl_Vector u;
        if (IsDim<ske_DimHor>(d)) {
            u = gsl_Vector(b.X() > a.X() ? 1.0 : -1.0, 0.0, 0.0);
        } else if (IsDim<ske_DimVer>(d)) {
            u = gsl_Vector(0.0, b.Y() > a.Y() ? 1.0 : -1.0, 0.0);
        } else {
            const double dx = b.X() - a.X(), dy = b.Y() - a.Y(), len = std::sqrt(dx * dx + dy * dy);
            // Two points in one place give no direction to move along. Written as a negation, the
            // test refuses a NaN length as well.
            if (!(len > 0.0)) return false;
            u = gsl_Vector(dx / len, dy / len, 0.0);
        }
        const double s = sideB ? delta : -delta;
        return GroupMove(gsl_Vector(u.GetX() * s, u.GetY() * s, 0.0), recalculate);
    }
    if (IsDim<ske_DimRad>(d)) {
        const auto* c = static_cast<const ske_Circle*>(d->ReferenceGeomA());
        // The selected handle moves along the radius through the start point. With the centre at
        // (0, 0), the start at (3, 4) and a change from 5 to 10, the displacement is (3, 4).
        const double dx = c->Start().X() - c->Center().X(), dy = c->Start().Y() - c->Center().Y();
        const double len = std::sqrt(dx * dx + dy * dy);
        if (!(len > 0.0)) return false;
        return GroupMove(gsl_Vector(delta * dx / len, delta * dy / len, 0.0), recalculate);
    }
    if (IsDim<ske_DimAng>(d)) {
        const auto* a = static_cast<const ske_Line*>(d->ReferenceGeomA());
        const auto* b = static_cast<const ske_Line*>(d->ReferenceGeomB());
        gsl_Point p;
        bool inside = false;
        if (!a->IntersectLine(*b, p, inside)) return false;
        // The position of the text tells which of the angles at the crossing is dimensioned, and
        // so which way a turn opens it.
        const gsl_Point& text = const_cast<ske_Dim*>(d)->TextPoint();
        const gsl_Vector t(text.X() - p.X(), text.Y() - p.Y(), 0.0);
        const bool sA = CrossZ(a->Direction(), t) < 0.0;
        const bool sB = CrossZ(b->Direction(), t) < 0.0;
        // Example: A points along (1, 0), B along (0, 1), so k is -1. With the text at (1, 1) from
        // the corner, sA and sB differ, and a selected B turns by +delta, away from A. With the
        // text at (-1, 1) they agree, the angle lies between B and the backward side of A, and B
        // must turn by -delta to widen it.
        double k = CrossZ(a->Direction(), b->Direction()) < 0.0 ? 1.0 : -1.0;
        // Above 180 degrees the dimension spans the outer side, where the turn that would open the
        // inner angle closes this one.
        if (current > 180.0) k = -k;
        double angle = 0.0;
        if (sA == sB)
            angle = sideA ? -k * delta : k * delta;
        else
            angle = sideA ? k * delta : -k * delta;
        return GroupRotate(p, angle, recalculate);
    }
    return false;
}

// Returns the id of the BACKGROUND vertex of a horizontal or vertical dimension whose other vertex
// is not BACKGROUND, or 0. The first pass accepts only vertices marked as constraining unless any
// is set; the second accepts every candidate, so a marked vertex wins even when it comes later in
// the table.
int ske_Sketch::SearchForConstrainingDimension(ConstrainByDim direction, bool any) const {
    for (bool anyPass : {any, true}) {
        for (int i = 0; i < _nmr_dims; ++i) {
            const ske_Dim* d = _dims[i];
            // Each direction other than VER_DIM is treated as horizontal; oblique dimensions never
            // qualify.
            if (direction == VER_DIM ? !IsDim<ske_DimVer>(d) : !IsDim<ske_DimHor>(d)) continue;
            const ske_SkVertex* a = d->ReferenceVertexA();
            const ske_SkVertex* b = d->ReferenceVertexB();
            if (!a || !b || a->_dtmax_id != 0 || b->_dtmax_id != 0) continue;
            const bool aBack = FirstOwnerType(a) == BACKGROUND, bBack = FirstOwnerType(b) == BACKGROUND;
            if (aBack && !bBack) {
                if (anyPass || a->_isConstraining) return static_cast<int>(a->GetID());
            } else if (bBack && !aBack) {
                if (anyPass || b->_isConstraining) return static_cast<int>(b->GetID());
            }
        }
    }
    return 0;
}

// Uses the same two passes as the search by dimension, but looks for one vertex shared between
// BACKGROUND geometry and other geometry. It returns that vertex's id, or 0 if there is none.
int ske_Sketch::SearchForConstrainingCoincidence(bool any) const {
    for (bool anyPass : {any, true}) {
        for (int i = 0; i < _nmr_vertices; ++i) {
            const ske_SkVertex* v = _vertices[i];
            if (v->_dtmax_id != 0) continue;
            bool found = false;
            // One mixed pair of owners is enough. With owners BACKGROUND, BACKGROUND and a normal
            // line, the pair 1 and 3 decides, although the first two agree.
            for (int k = 1; k <= v->UseCount() && !found; ++k)
                for (int l = k + 1; l <= v->UseCount() && !found; ++l) {
                    const bool kb = v->Owner(k) && v->Owner(k)->GetDrawType() == BACKGROUND;
                    const bool lb = v->Owner(l) && v->Owner(l)->GetDrawType() == BACKGROUND;
                    found = kb != lb;
                }
            if (found && (anyPass || v->_isConstraining)) return static_cast<int>(v->GetID());
        }
    }
    return 0;
}
