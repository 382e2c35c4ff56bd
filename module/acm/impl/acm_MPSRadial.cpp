// The radial edges of mid-point subdivision (members of acm_MPS): from the face centre C to the
// mid-point M of a side, straight on planes, a cubic through the parametric middle on spline
// faces, the plane section of the face on other surfaces, and a curved edge interpolated between
// the neighbouring sides where those are curved and close to the centre.
#include <cmath>

#include "acm/impl/acm_MPS.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Workaround.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace {

// Upper bound on the steps of the coedge walks below, so that a loop without the corner or
// mid-point looked for still ends the search.
constexpr int kGuard = 100000;

// An edge without geometry counts as straight, and the test comes first so that the equation is
// not read through a null pointer.
bool IsStraightEdge(const EDGE* e) { return !e->geometry() || e->geometry()->equation().type() == straight_type; }

// The weights are used as given and not normalised; 0.5 and 0.5 yield the middle of a and b.
SPAposition Mix(const SPAposition& a, double wa, const SPAposition& b, double wb) {
    return SPAposition(a.x() * wa + b.x() * wb, a.y() * wa + b.y() * wb, a.z() * wa + b.z() * wb);
}

void StoreOutcome(const char* message, const outcome& o) {
    aci_StoreErrorMessage(message);
    aci_StoreAcisError(o.error_number());
}

// A wire body of one cubic edge through the points.
bool CubicWire(int n, const SPAposition pts[], const SPAvector& d0, const SPAvector& d1, double tol,
               const char* wireMessage, BODY*& body) {
    EDGE* e = nullptr;
    outcome o = api_mk_ed_cubic(n, pts, d0, d1, tol, e);
    // A null edge is treated as a failure even if the outcome is good, since the wire is built
    // from it next.
    if (!o.ok() || !e) {
        StoreOutcome("failed to create cubic edge - error:", o);
        return false;
    }
    o = api_make_ewire(1, &e, body);
    if (!o.ok() || !body) {
        StoreOutcome(wireMessage, o);
        return false;
    }
    return true;
}

}  // namespace

// Chooses how to build the radial and stores the result through AddWire. Closeness to curved
// neighbours is tested first, and only then does the surface type decide.
bool acm_MPS::MkFaceRadialEdge(COEDGE* k, const SPAposition& centre) {
    aci_EntryHook();
    bool curved = false;
    if (!NeedsCurvedRadialEdge(k, centre, curved)) return false;
    if (curved) return MkCurvedFaceRadialEdge(k, centre);
    const SPAposition* M = RetEdgeMidPt(k->edge());
    if (!M || !k->loop() || !k->loop()->face()) return false;
    FACE* face = k->loop()->face();
    const surface& surf = face->geometry()->equation();
    BODY* body = nullptr;
    if (surf.type() == plane_type) {
        const SPAposition pts[2] = {centre, *M};
        if (!api_make_wire(nullptr, 2, pts, body).ok() || !body) {
            aci_StoreErrorMessage("Error api_make_wire in acm_MPS::MkFaceRadialEdge");
            return false;
        }
    } else if (surf.type() == spline_type && !surf.periodic_u() && !surf.periodic_v()) {
        if (!MkSurfaceRadialEdge(face, centre, *M, body)) {
            aci_StoreErrorMessage("Error - making surface wire acm_MPS::MkFaceRadialEdge");
            return false;
        }
    } else if (!MkPlaneCutRadialEdge(k, centre, body)) {
        // The interpolated edge is also the fallback when no usable section is found. It stores
        // its own wire, hence the direct return past AddWire.
        return MkCurvedFaceRadialEdge(k, centre);
    }
    return AddWire(body, "Array bound exceeded acm_MPS::MkFaceRadialEdge");
}

// The return value only says whether a decision was reached; the answer itself is in curved. Walks
// from k in both directions to the mid-points of the adjoining sides, noting on the way whether an
// edge is not straight.
bool acm_MPS::NeedsCurvedRadialEdge(COEDGE* k, const SPAposition& centre, bool& curved) {
    aci_EntryHook();
    curved = false;
    double count = 0;
    if (!RetRadialCount(k, count)) return false;
    // With a count of 0 or 1 the neighbours are not examined and the radial is not curved.
    if (cax_RealEqual(count, 1.0, 1e-8) || cax_RealEqual(count, 0.0, 1e-8)) return true;
    // Previous side: back to the side's first coedge, then through the previous side up to its
    // mid-edge.
    bool prevCurved = false, nextCurved = false;
    COEDGE* c = k;
    int i = 0;
    for (; IsNotCorner(c->start()) && i < kGuard; ++i) {
        c = c->previous();
        if (!IsStraightEdge(c->edge())) prevCurved = true;
    }
    COEDGE* midPrev = nullptr;
    // This walk steps before it tests, so it begins with the last coedge of the previous side and
    // never takes the mid-point of k itself.
    for (i = 0; i < kGuard; ++i) {
        c = c->previous();
        if (!IsStraightEdge(c->edge())) prevCurved = true;
        if (HasMidPoint(c->edge())) {
            midPrev = c;
            break;
        }
    }
    c = k;
    for (i = 0; IsNotCorner(c->end()) && i < kGuard; ++i) {
        c = c->next();
        if (!IsStraightEdge(c->edge())) nextCurved = true;
    }
    COEDGE* midNext = nullptr;
    for (i = 0; i < kGuard; ++i) {
        c = c->next();
        if (!IsStraightEdge(c->edge())) nextCurved = true;
        if (HasMidPoint(c->edge())) {
            midNext = c;
            break;
        }
    }
    if (!prevCurved && !nextCurved) return true;
    const SPAposition* M = RetEdgeMidPt(k->edge());
    const SPAposition* Mp = midPrev ? RetEdgeMidPt(midPrev->edge()) : nullptr;
    const SPAposition* Mn = midNext ? RetEdgeMidPt(midNext->edge()) : nullptr;
    if (!M || !Mp || !Mn) return false;
    const double d = (centre - *M).len();
    // A curved neighbour matters only if its mid-point is less than half as far from the centre as
    // M. With d = 10, a distance of 4 gives 8 < 10 and a curved edge, while 6 gives 12 and does
    // not.
    curved = (prevCurved && 2.0 * (centre - *Mp).len() < d) || (nextCurved && 2.0 * (centre - *Mn).len() < d);
    return true;
}

// Draws a straight line in parameter space from c to m and fits a cubic through its two ends and
// its middle, steered by a direction at each end.
bool acm_MPS::MkSurfaceRadialEdge(FACE* face, const SPAposition& c, const SPAposition& m, BODY*& body) {
    aci_EntryHook();
    const surface& s = face->geometry()->equation();
    const SPApar_pos pc = s.param(c), pm = s.param(m);
    auto at = [&](double w) { return s.eval_position(SPApar_pos(pc.u * (1 - w) + pm.u * w, pc.v * (1 - w) + pm.v * w)); };
    // With pc = (0, 0) and pm = (1, 2), A is evaluated at (0.1, 0.2), S at (0.5, 1) and B at (0.9,
    // 1.8). The short chords c to A and B to m stand in for the end tangents.
    const SPAposition A = at(0.1), B = at(0.9), S = at(0.5);
    SPAvector d0 = A - c, d1 = m - B;
    // A chord of zero length stays a zero vector instead of being divided by zero.
    if (d0.len() > 0) d0 /= d0.len();
    if (d1.len() > 0) d1 /= d1.len();
    const SPAposition pts[3] = {c, S, m};
    return CubicWire(3, pts, d0, d1, 0.0, "failed to create wire - error:", body);
}

// Builds a flat polygon that has centre to M as a diagonal and contains the surface normal near
// the middle of that line, then has the face cut with it.
bool acm_MPS::MkPlaneCutRadialEdge(COEDGE* k, const SPAposition& centre, BODY*& body) {
    aci_EntryHook();
    const SPAposition* M = RetEdgeMidPt(k->edge());
    if (!M) return false;
    FACE* face = k->loop()->face();
    const double d = (centre - *M).len();
    SPAposition foot;
    SPAunit_vector n;
    face->geometry()->equation().point_perp(Mix(*M, 0.5, centre, 0.5), foot, n);
    // P4 is P3 mirrored through the middle of centre and M, so the polygon is a parallelogram
    // reaching to both sides of the surface. For centre (0, 0, 0), M (2, 0, 0), foot (1, 0, 0) and
    // normal (0, 0, 1), d is 2, P3 is (1, 0, 8) and P4 is (1, 0, -8).
    const SPAposition P3 = foot + SPAvector(n.x(), n.y(), n.z()) * (4.0 * d);
    const SPAposition P4(M->x() + centre.x() - P3.x(), M->y() + centre.y() - P3.y(), M->z() + centre.z() - P3.z());
    // The order is a contract with MkSectionWire, which reads M from index 1 and the centre from
    // index 3. The last point repeats the first to close the polygon.
    const SPAposition polygon[5] = {P3, *M, P4, centre, P3};
    return MkSectionWire(face, polygon, body);
}

// Covers the polygon to get a planar tool face, intersects it with the given face and keeps the
// one section wire that joins centre and M. On success the caller receives the section body; on
// every failure body stays null.
bool acm_MPS::MkSectionWire(FACE* face, const SPAposition polygon[5], BODY*& body) {
    aci_EntryHook();
    body = nullptr;
    BODY* wire = nullptr;
    outcome o = api_make_wire(nullptr, 5, polygon, wire);
    if (!o.ok() || !wire) {
        StoreOutcome("failed to create wire - error:", o);
        return false;
    }
    ENTITY_LIST faces;
    o = api_cover_wires(wire, nullptr, faces);
    if (!o.ok()) {
        StoreOutcome("failed to cover wire - error:", o);
        return false;
    }
    if (faces.iteration_count() != 1) {
        aci_StoreErrorMessage("failed to cover wire \n");
        return false;
    }
    FACE* coverFace = static_cast<FACE*>(faces[0]);
    BODY* cover = nullptr;
    // The cover joins the covered wire's body; only a free face needs a body of its own.
    if (coverFace->shell() && coverFace->shell()->lump())
        cover = coverFace->shell()->lump()->body();
    else
        o = api_mk_by_faces(nullptr, 1, &coverFace, cover);
    if (!o.ok() || !cover) {
        StoreOutcome("Error: failed to make body from face - error:\t", o);
        return false;
    }
    // The covered polygon body is not part of the result.
    if (wire != cover && !wire->is_deleted()) api_del_entity(wire);
    FACE* tool = cover->lump() && cover->lump()->shell() ? cover->lump()->shell()->first_face() : nullptr;
    BODY* section = nullptr;
    o = aci_FaceFaceIntersect(tool, face, section);
    if (!o.ok()) {
        StoreOutcome("ERROR ACIS failed to create wire from fafa_int:", o);
        return false;
    }
    if (section) aci_fix_wire_body_bug(section);
    // The tool is no longer needed once the section exists. A failed deletion is recorded but does
    // not stop the work.
    o = api_del_entity(cover);
    if (!o.ok()) StoreOutcome("ERROR ACIS failed to delete body - error:", o);
    // An intersection can succeed and still produce nothing, so the missing body is checked apart
    // from the outcome.
    if (!section) {
        aci_StoreErrorMessage("ERROR ACIS failed to intersect faces - error");
        return false;
    }
    o = api_clean_wire(section);
    if (!o.ok()) {
        StoreOutcome("failed to clean wire from fafa_int - error:", o);
        return false;
    }
    // Both checks have to pass. KeepRadialLump goes first because SelectRadialWire looks only at
    // the first lump and its first shell.
    if (KeepRadialLump(section) && SelectRadialWire(section, polygon[3], polygon[1])) {
        body = section;
        return true;
    }
    o = api_del_entity(section);
    if (!o.ok()) StoreOutcome("ERROR ACIS failed to delete body - error:", o);
    return false;
}

// Only counts and removes nothing: a section with no lump or with several is rejected.
bool acm_MPS::KeepRadialLump(BODY* section) {
    int lumps = 0;
    for (LUMP* l = section->lump(); l; l = l->next()) ++lumps;
    return lumps == 1;
}

// Reduces the section to the single wire that links c and m, in either direction. It changes the
// shell only after a match has been found.
bool acm_MPS::SelectRadialWire(BODY* section, const SPAposition& c, const SPAposition& m) {
    SHELL* shell = section->lump() ? section->lump()->shell() : nullptr;
    if (!shell || !shell->wire()) {
        aci_StoreErrorMessage("Failed to construct required wire");
        return false;
    }
    auto matches = [&](WIRE* w) {
        COEDGE* c0 = w->coedge();
        if (!c0 || !c0->edge() || !c0->edge()->geometry()) return false;
        // A wire qualifies only if it is a single edge; next and previous may be null or lead back
        // to the same coedge.
        if (c0->next() && c0->next() != c0) return false;
        if (c0->previous() && c0->previous() != c0) return false;
        const SPAposition s = c0->start_pos(), e = c0->end_pos();
        return (Coincident(s, c) && Coincident(e, m)) || (Coincident(s, m) && Coincident(e, c));
    };
    // A lone wire that does not match means the construction failed. Several wires without a match
    // go on to the check below, which reports a too concave face instead.
    if (!matches(shell->wire()) && !shell->wire()->next()) {
        aci_StoreErrorMessage("Failed to construct required wire");
        return false;
    }
    WIRE* keep = nullptr;
    std::vector<WIRE*> drop;
    for (WIRE* w = shell->wire(); w; w = w->next()) {
        // The first match is kept, and any later wire that would also match is dropped.
        if (!keep && matches(w))
            keep = w;
        else
            drop.push_back(w);
    }
    if (!keep) {
        aci_StoreErrorMessage("ERROR*** canot subdivide face is too concave");
        return false;
    }
    // The other wires leave the shell and the model.
    keep->set_next(nullptr);
    shell->set_wire(keep);
    // The wires were gathered in a list beforehand because clearing next here breaks the chain
    // that the loop above followed.
    for (WIRE* w : drop) {
        w->set_next(nullptr);
        w->set_owner(nullptr);
        api_del_entity(w);
    }
    return true;
}

// Finds the point at fraction x of the arc length from a corner to the mid-point of the side,
// where c is the coedge at the corner. One pass measures the half-side, a second one walks the
// wanted distance. x = 0 gives the corner and x = 1 the mid-point.
bool acm_MPS::HalfSidePointAtFraction(COEDGE* c, double x, bool backward, SPAposition& out) {
    aci_EntryHook();
    auto step = [&](COEDGE* e) { return backward ? e->previous() : e->next(); };
    // The absolute value is taken because the parameters of a coedge that runs against its curve
    // decrease, and the length may then come out negative.
    auto arc = [](const COEDGE* e, double t0, double t1) { return std::fabs(e->edge()->geometry()->equation().length(t0, t1)); };
    auto coedgeLength = [&](const COEDGE* e, double& len) {
        double a = 0, b = 0;
        if (!CoedgeStartParam(e, a) || !CoedgeEndParam(e, b)) return false;
        len = arc(e, a, b);
        return true;
    };
    double sum = 0.0;
    COEDGE* m = c;
    int i = 0;
    for (; !HasMidPoint(m->edge()) && i < kGuard; ++i) {
        double len = 0;
        if (!coedgeLength(m, len)) return false;
        sum += len;
        m = step(m);
    }
    const SPAposition* M = RetEdgeMidPt(m->edge());
    double a = 0, b = 0;
    if (!M || !CoedgeStartParam(m, a) || !CoedgeEndParam(m, b)) return false;
    const curve& crv = m->edge()->geometry()->equation();
    double t = crv.param(*M);
    // On a periodic curve the parameter of M may lie a whole period away from the coedge's range,
    // so it is classified against that range and refused when the result is 1.
    if (crv.periodic()) {
        const double lo = a < b ? a : b, hi = a < b ? b : a;
        if (aci_Coedge::ClassifyParam(&t, lo, hi, crv.param_period()) == 1) return false;
    } else if (crv.closed()) {
        // At the joint of a closed curve one position belongs to two parameters, so the value is
        // taken from the coedge end that M lies on.
        if (Coincident(*M, m->start_pos())) t = a;
        else if (Coincident(*M, m->end_pos())) t = b;
    }
    // A backward walk enters the coedge at its end, so the part beyond M counts. With sum 5, a
    // coedge of length 10 and M at 4 from its start, h is 9 forward and 5 + 10 - 4 = 11 backward.
    const double h = backward ? sum + std::fabs(crv.length(a, b)) - std::fabs(crv.length(a, t))
                              : sum + std::fabs(crv.length(a, t));
    double target = x * h;
    COEDGE* e = c;
    for (i = 0; i < kGuard; ++i) {
        double len = 0;
        if (!coedgeLength(e, len)) return false;
        // A target that falls on a joint, within tolerance, stays with the coedge before it. For h
        // = 9 with a first coedge of length 5, x = 0.5 leaves 4.5 and stops there, while x = 1
        // moves on with 4 remaining.
        if (target - len <= SPAresabs) break;
        target -= len;
        e = step(e);
    }
    // The vertex on the corner side of the walk and the curve parameter there.
    const SPAposition base = backward ? e->end_pos() : e->start_pos();
    if (target < SPAresabs) {
        out = base;
        return true;
    }
    double ts = 0, te = 0, len = 0;
    if (!CoedgeStartParam(e, ts) || !CoedgeEndParam(e, te) || !coedgeLength(e, len)) return false;
    const curve& ec = e->edge()->geometry()->equation();
    const double tBase = backward ? te : ts;   // parameter at the corner-side vertex
    const double tOther = backward ? ts : te;
    double tt = 0;
    // Length is measured from the end with the lower parameter in both cases. If a unit-speed
    // coedge runs from parameter 10 down to 0 and target is 3, the call starts at 0 with length 7
    // and lands at 7, which is 3 from the corner side.
    if (tOther > tBase)   // the curve runs from the corner-side vertex into the coedge
        tt = ec.length_param(tBase, target);
    else
        tt = ec.length_param(tOther, len - target);
    out = ec.eval_position(tt);
    return true;
}

// Interpolates between the half-sides on both sides of k, as in a Coons patch: s runs from the
// centre to M, and w from the previous side to the next. The points are dropped onto the surface
// and joined by a cubic.
bool acm_MPS::MkCurvedFaceRadialEdge(COEDGE* k, const SPAposition& centre) {
    aci_EntryHook();
    double count = 0;
    if (!RetRadialCount(k, count)) return false;
    // The count is truncated and raised to at least 3, which yields n + 1 points including both
    // ends, so at least two lie between centre and M.
    int n = static_cast<int>(count);
    if (n < 3) n = 3;
    // Vp, P, Mp behind k; Vn, N, Mn ahead of it.
    COEDGE* first = k;
    int i = 0;
    for (; IsNotCorner(first->start()) && i < kGuard; ++i) first = first->previous();
    COEDGE* P = first->previous();
    const SPAposition Vp = first->start_pos();
    COEDGE* last = k;
    for (i = 0; IsNotCorner(last->end()) && i < kGuard; ++i) last = last->next();
    COEDGE* N = last->next();
    const SPAposition Vn = last->end_pos();
    COEDGE* mp = P;
    for (i = 0; !HasMidPoint(mp->edge()) && i < kGuard; ++i) mp = mp->previous();
    COEDGE* mn = N;
    for (i = 0; !HasMidPoint(mn->edge()) && i < kGuard; ++i) mn = mn->next();
    const SPAposition* M = RetEdgeMidPt(k->edge());
    const SPAposition* Mp = RetEdgeMidPt(mp->edge());
    const SPAposition* Mn = RetEdgeMidPt(mn->edge());
    if (!M || !Mp || !Mn) return false;
    const double dp = (*Mp - centre).len(), dn = (*Mn - centre).len();
    // rho is the centre's position between Mp and Mn: dp = 3 and dn = 1 give 0.75. The value 0.5
    // avoids a division by zero when both distances vanish.
    const double rho = dp + dn > 0 ? dp / (dp + dn) : 0.5;
    const double f = RetSideFraction(k);
    const surface& surf = k->loop()->face()->geometry()->equation();
    std::vector<SPAposition> q;
    q.push_back(centre);
    for (i = 1; i < n; ++i) {
        const double s = static_cast<double>(i) / n;
        // w moves linearly from rho at the centre to the side fraction f at M.
        const double w = (1 - s) * rho + s * f;
        SPAposition R, L;
        // The fraction is 1 - s because both half-sides are measured from their corner. Near the
        // centre (s = 0) the points are close to Mn and Mp, near M (s = 1) close to the corners Vn
        // and Vp.
        if (!HalfSidePointAtFraction(N, 1 - s, false, R) || !HalfSidePointAtFraction(P, 1 - s, true, L))
            return false;
        double X[3];
        for (int j = 0; j < 3; ++j)
            X[j] = s * (*M)[j] + (1 - s) * centre[j] + (1 - w) * L[j] + w * R[j] - (1 - w) * (1 - s) * (*Mp)[j] -
                   w * (1 - s) * (*Mn)[j] - (1 - w) * s * Vp[j] - w * s * Vn[j];
        SPAposition foot;
        // The blended point generally lies off the surface, so its foot on the surface is used
        // instead.
        surf.point_perp(SPAposition(X[0], X[1], X[2]), foot);
        q.push_back(foot);
    }
    q.push_back(*M);
    // Stored before the edge is made, so the member holds the points of the latest attempt even if
    // the cubic fails.
    m_lastCurved = q;
    BODY* body = nullptr;
    if (!CubicWire(static_cast<int>(q.size()), q.data(), SPAvector(), SPAvector(), 0.01, "failed to create wire - error:",
                   body))
        return false;
    return AddWire(body, "Array bound exceeded acm_MPS::MkCurvedFaceRadialEdge");
}
