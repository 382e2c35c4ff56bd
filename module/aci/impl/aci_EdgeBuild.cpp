// Making and editing edges: copies, transforms, fillets and trims of picked curves, splits of a
// curve, ellipses and interpolating cubics, the end tangent of a closed point list, projection of
// an edge onto a plane, and Boolean marks on a set of entities.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "cax/impl/cax_KernelValues.h"
#include "cax/impl/cax_Point.h"
#include "cax/impl/cax_StLine.h"
#include "cax/impl/cax_Util.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace {

// A pick on the edge at the position, looking down the z axis.
entity_with_ray Pick(EDGE* edge, const cax_Point& p) {
    // The ray passes through the picked position itself and has the fixed direction (0, 0, 1), so
    // a pick says where the edge was touched but carries no view direction of its own.
    return entity_with_ray(edge, Acis(p), SPAunit_vector(0.0, 0.0, 1.0));
}

// Argument order sets the sign: the vector runs from the first point to the second, and the flip
// test in EndTangentFromThreePoints depends on that.
cax_Vector Diff(const cax_Point& from, const cax_Point& to) { return cax_Vector_CreateVector(from, to); }

double Distance(const cax_Point& a, const cax_Point& b) { return cax_Vector_GetLength(Diff(a, b)); }

cax_Point Mid(const cax_Point& a, const cax_Point& b) {
    return cax_Point{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
}

cax_Point PositionAt(EDGE* edge, double t) {
    // Preset so that the result is defined even if the evaluation writes nothing.
    cax_Point p{0.0, 0.0, 0.0};
    aci_Edge::EvalPosition(edge, t, &p);
    return p;
}

// The positions at the two ends of the edge's curve interval.
void IntervalEnds(EDGE* edge, cax_Point& s, cax_Point& e) {
    // The ends follow the curve, not the edge's sense: a reversed edge with parameters 2 to 5 has
    // the interval (-5, -2), so s is the position of its end vertex. The zeros remain for an edge
    // without a range, and both ends are then evaluated at 0.
    double lo = 0.0, hi = 0.0;
    aci_Edge::GetParamRange(edge, &lo, &hi);
    s = PositionAt(edge, lo);
    e = PositionAt(edge, hi);
}

}  // namespace

void aci_Edge::Delete(ENTITY* entity) {
    // The outcome is dropped, so a caller cannot tell whether the deletion succeeded.
    aci_InCallFrame([&] { return api_del_entity(entity); });
}

EDGE* aci_Edge::Copy(EDGE* edge, bool reverse) {
    if (!edge) return nullptr;
    ENTITY* owner = nullptr;
    if (!api_get_owner(edge, owner).ok()) return nullptr;
    EDGE* intermediate = nullptr;
    // An edge that is its own owner is free and can be copied whole. One that belongs to something
    // larger goes through api_edge instead, which hands back a separate edge. Either way the
    // intermediate belongs to this method and only lends its curve to the result.
    if (owner == edge) {
        ENTITY* copy = nullptr;
        if (!api_copy_entity(edge, copy).ok() || !copy) return nullptr;
        intermediate = static_cast<EDGE*>(copy);
    } else if (!api_edge(edge, intermediate).ok() || !intermediate) {
        return nullptr;
    }
    APOINT* first = nullptr;
    APOINT* second = nullptr;
    // The positions come from the original in its own sense, start to end, unlike the curve
    // interval. Making new points keeps the copy from sharing vertices with the original.
    api_create_point(edge->start_pos(), first);
    api_create_point(edge->end_pos(), second);
    if (reverse) std::swap(first, second);
    EDGE* made = nullptr;
    aci_InModifyBracketNoUpdate([&](outcome&) {
        CURVE* geometry = intermediate->geometry();
        // Negating maps parameter t to -t: a forward edge over 2 to 5 becomes one over -5 to -2,
        // and -5 is the old end position. This matches the swapped points, which is why the sense
        // flag can stay as it was. The negation acts on the intermediate's curve, so the original
        // keeps its direction.
        if (reverse && geometry) geometry->equation_for_update().negate();
        made = new EDGE(new VERTEX(first), new VERTEX(second), geometry, edge->sense(), edge->get_convexity());
    });
    // Deleted only after the new edge has taken hold of the curve. Curves are use-counted, so the
    // shared geometry outlives the intermediate.
    Delete(intermediate);
    return made;
}

// Changes the edge in place. A null edge is ignored and a kernel failure is not reported.
void aci_Edge::Transform(EDGE* edge, const cax_Transform& transform) {
    if (!edge) return;
    SPAtransf t;
    aci_MakeAcisTransf(transform, t);
    api_apply_transf(edge, t);
}

bool aci_Edge::FilletCurves(EDGE* a, const cax_Point& pickA, EDGE* b, const cax_Point& pickB, double radius,
                            EDGE*& fillet) {
    // The two TRUE flags ask the kernel to trim both picked edges back to the fillet, so a
    // successful call alters a and b as well as making a new edge.
    const outcome r =
        aci_InCallFrame([&] { return api_curve_fillet(Pick(a, pickA), Pick(b, pickB), radius, TRUE, TRUE, fillet); });
    return r.ok();
}

bool aci_Edge::TrimCurves(EDGE* a, const cax_Point& pickA, EDGE* b, const cax_Point& pickB, int bounded) {
    return aci_InCallFrame([&] {
        // Only the presence of the variable counts, so a value of 0 also selects this route.
        // WPJ_TRIM2 wins when both are set, and neither route looks at the bounded argument.
        if (std::getenv("WPJ_TRIM2")) return api_trim_2curves(Pick(a, pickA), Pick(b, pickB)).ok();
        if (std::getenv("WPJ_TRIM1")) {
            const entity_with_ray trimming = Pick(b, pickB);
            return api_trim_curve(Pick(a, pickA), nullptr, &trimming).ok();
        }
        curve_curve_int* inters = nullptr;
        api_intersect_curves(a, b, bounded ? TRUE : FALSE, inters);
        if (!inters) return false;
        const SPAposition target = Acis(pickB);
        // The search starts from the first intersection and replaces it only for a strictly
        // smaller distance, so a tie keeps the earlier one: distances 5, 3, 3 from pick b select
        // the second. The position is held by value because the list is freed before the trim uses
        // it.
        SPAposition nearest = inters->int_point;
        for (const curve_curve_int* x = inters->next; x; x = x->next)
            if ((x->int_point - target).len() < (nearest - target).len()) nearest = x->int_point;
        delete_curve_curve_ints(inters);
        const outcome r = api_trim_curve(Pick(a, pickA), &nearest, nullptr);
        if (!r.ok()) aci_StoreAcisError(r.error_number());
        return r.ok();
    });
}

bool aci_Edge::SplitCurve(EDGE* edge, const cax_Point* position, EDGE* splitter, ENTITY_LIST& pieces) {
    cax_Point s{}, e{}, s2{}, e2{};
    // Taken before the split, since the kernel may change the given edges and the pieces are
    // judged against their former ends.
    IntervalEnds(edge, s, e);
    if (splitter) IntervalEnds(splitter, s2, e2);
    ENTITY_LIST made;
    const SPAposition at = position ? Acis(*position) : SPAposition();
    // A null pointer tells the kernel that no position was given; the default position is then
    // never passed on.
    const outcome r = aci_InCallFrame([&] { return api_split_curve(edge, position ? &at : nullptr, splitter, made); });
    for (ENTITY* x : made) {
        EDGE* piece = static_cast<EDGE*>(x);
        cax_Point ps{}, pe{};
        IntervalEnds(piece, ps, pe);
        // Pieces are recognised by position, not by pointer: both ends must coincide, start with
        // start and end with end along the curve. An edge running 0 to 10 cut at 4 gives 0 to 4
        // and 4 to 10, and neither matches the whole.
        const bool whole = cax_Util_CoincidentPoints(ps, s) && cax_Util_CoincidentPoints(pe, e);
        const bool other = splitter && cax_Util_CoincidentPoints(ps, s2) && cax_Util_CoincidentPoints(pe, e2);
        if (!whole && !other) {
            // Appended to whatever the caller's list already holds.
            pieces.add(piece);
        } else if (piece != edge && piece != splitter) {
            Delete(piece);   // a stray copy of one of the given edges
        }
    }
    return r.ok();
}

bool aci_Edge::CreateEllipse(const cax_Point& centre, const cax_Vector& majorAxis, double ratio, double start,
                             double end, const cax_Vector& normal, EDGE*& edge) {
    // The kernel takes the normal before the major axis, the reverse of this method's order. Only
    // the normal is made a unit vector, because the length of the major axis is the major radius:
    // axis (2, 0, 0) with ratio 0.5 gives radii 2 and 1.
    const outcome r = aci_InCallFrame(
        [&] { return api_mk_ed_ellipse(Acis(centre), UnitAcis(normal), Acis(majorAxis), ratio, start, end, edge); });
    return r.ok();
}

cax_Vector aci_Edge::EndTangentFromThreePoints(const cax_Point& b, const cax_Point& c, const cax_Point& d) {
    const cax_Vector u = Diff(b, c);
    const cax_Vector w = Diff(c, d);
    // When this test holds, the chord direction serves as the tangent and the circle construction
    // below is skipped; parallel chords would give a zero normal and no centre.
    if (cax_Vector_IsOn(u, w)) return cax_Vector_NormalizedCopy(u);
    const double lu = cax_Vector_GetLength(u);
    const double lw = cax_Vector_GetLength(w);
    const cax_Vector n = cax_Vector_GetCrossProduct(u, w);
    cax_Point centre{0.0, 0.0, 0.0};
    double gap = 0.0;
    // The centre is where the perpendicular bisectors of the two chords meet. Crossing each chord
    // with n gives a direction that is square to the chord and stays in the plane of the points.
    cax_StLine_Intersect(cax_Vector_NormalizedCopy(cax_Vector_GetCrossProduct(u, n)), Mid(b, c),
                         cax_Vector_NormalizedCopy(cax_Vector_GetCrossProduct(w, n)), Mid(d, c), &centre, &gap);
    // The tangent at c is square to the radius there. For b (1, 0, 0), c (0, 1, 0), d (-1, 0, 0)
    // the centre is the origin, n points along +z and the tangent is (-1, 0, 0), the way the
    // points run.
    cax_Vector t = cax_Vector_NormalizedCopy(cax_Vector_GetCrossProduct(n, Diff(centre, c)));
    // The direction is checked against the shorter chord, or against both when they are equally
    // long. With lengths 1 and 3 only the product with u decides.
    const bool flip = (cax_Vector_GetDotProduct(t, u) < 0.0 && lw >= lu) ||
                      (cax_Vector_GetDotProduct(t, w) < 0.0 && lw <= lu);
    if (flip) cax_Vector_Scale(&t, -1.0);
    return t;
}

bool aci_Edge::CreateSpline(const cax_Point* const* points, int n, bool reverse, EDGE*& edge) {
    if (!points || n < 2) return false;
    for (int i = 0; i < n; ++i)
        if (!points[i]) return false;
    const double tol = cax_Util_Get_LinTol();
    const cax_Point& p0 = *points[0];
    cax_Vector tangent{0.0, 0.0, 0.0};
    if (cax_Point_IsOn(p0, *points[n - 1])) {
        // Walks back over repeats of the first point to the last distinct one. For A, B, C, A, A
        // it starts at index 3, skips that A and stops at C, so the tangent comes from C, A, B.
        int i = n - 2;
        while (i >= 1 && Distance(*points[i], p0) < tol) --i;
        if (n < 3) {
            if (Distance(p0, *points[1]) <= tol) return false;
            tangent = Diff(p0, *points[1]);
        } else {
            // Index 0 is the first point itself, so a walk that found nothing distinct ends here
            // as a failure. The second point must also differ from the first, or one chord would
            // have no length.
            if (i < 0 || Distance(*points[i], p0) < tol || Distance(*points[1], p0) < tol) return false;
            tangent = EndTangentFromThreePoints(*points[i], p0, *points[1]);
        }
        tangent = cax_Vector_NormalizedCopy(tangent);
    }
    std::vector<SPAposition> positions;
    for (int i = 0; i < n; ++i) positions.push_back(Acis(*points[reverse ? n - 1 - i : i]));
    // Reading the points backwards turns the travel direction round, so the tangent must turn with
    // them. For an open list it is still the zero vector and this changes nothing.
    if (reverse) cax_Vector_Scale(&tangent, -1.0);
    const SPAvector dir = Acis(tangent);
    edge = nullptr;
    // Passing the same direction for both ends lets a closed curve join itself smoothly. The edge
    // is cleared just before the call, so success also requires that one was made; the earlier
    // returns leave the caller's pointer untouched.
    const outcome r = aci_InCallFrame([&] { return api_mk_ed_cubic(n, positions.data(), dir, dir, 0.0, edge); });
    return r.ok() && edge;
}

bool aci_Edge::ProjectToPlane(EDGE* edge, const cax_Point& planePoint, const cax_Vector& planeNormal,
                              const cax_Transform* before, const cax_Transform* after, EDGE*& out) {
    out = nullptr;
    // Having nothing to project is not an error: the result is true with a null edge, so callers
    // must test the edge and not the return value.
    if (!edge || !edge->geometry()) return true;
    const SPAposition root = Acis(planePoint);
    const SPAunit_vector normal = UnitAcis(planeNormal);
    // Default transforms are the identity, so a missing before or after can be applied below
    // without a special case.
    SPAtransf t1, t2;
    if (before) aci_MakeAcisTransf(*before, t1);
    if (after) aci_MakeAcisTransf(*after, t2);
    // Removes the component along the unit normal: with the root at the origin and normal (0, 0,
    // 1), (1, 2, 5) goes to (1, 2, 0).
    const auto onPlane = [&](const SPAposition& p) { return p - ((p - root) % normal) * normal; };
    EDGE* result = nullptr;
    const outcome bracket = aci_InModifyBracket([&](outcome& r) {
        const curve& eq = edge->geometry()->equation();
        if (eq.type() == intcurve_type) {
            bs3_curve copy = bs3_curve_copy(static_cast<const intcurve&>(eq).cur());
            // The copy is ours whatever happens below.
            struct Release {
                bs3_curve& bs;
                ~Release() { bs3_curve_delete(bs); }
            } release{copy};
            // The spline data ignores both the curve's reversed flag and the edge's sense. Two
            // reversals cancel, so the copy is turned only when exactly one of them is set.
            if (eq.reversed() != (edge->sense() == REVERSED)) bs3_curve_reverse(copy);
            bs3_curve_trans(copy, t1);
            SPAunit_vector lineNormal;
            if (bs3_curve_planar(copy, lineNormal, SPAresabs) == -1) {
                const SPAinterval range = bs3_curve_range(copy);
                const SPAposition a = bs3_curve_position(range.start_pt(), copy);
                const SPAposition b = bs3_curve_position(range.end_pt(), copy);
                // A line along the plane normal would shrink to a single point, so it is refused
                // and the caller gets a null edge.
                if (biparallel(a - b, normal, SPAresnor)) aci_RaiseApiError();
                EDGE* line = nullptr;
                r = api_mk_ed_line(onPlane(a), onPlane(b), line);
                if (!line) aci_RaiseApiError();
                api_apply_transf(line, t2);
                EDGE* spline = nullptr;
                r = api_edge_to_spline(line, spline);
                // The temporary line goes before the outcome is examined, so it is removed whether
                // or not the conversion worked.
                api_del_entity(line);
                if (!r.ok()) aci_RaiseApiError();
                result = spline;
            }
            if (!result) {
                bs3_curve projected = bs3_curve_project(copy, root, normal);
                struct ReleaseProjected {
                    bs3_curve& bs;
                    ~ReleaseProjected() { bs3_curve_delete(bs); }
                } releaseProjected{projected};
                if (!projected) aci_RaiseApiError();
                bs3_curve_trans(projected, t2);
                r = api_mk_ed_bs3_curve(projected, result);
            }
        } else {
            double lo = 0.0, hi = 0.0;
            GetParamRange(edge, &lo, &hi);
            std::unique_ptr<curve> bounded(bounded_curve(eq, lo, hi));
            *bounded *= t1;
            bs3_curve projected = bs3_curve_project(static_cast<intcurve&>(*bounded).cur(), root, normal);
            if (!projected) aci_RaiseApiError();
            r = api_mk_ed_bs3_curve(projected, result);
            bs3_curve_delete(projected);
            if (result) api_apply_transf(result, t2);
        }
    });
    // A failed bracket took back whatever it had made.
    if (!bracket.ok()) result = nullptr;
    if (result) {
        ENTITY_LIST one;
        one.add(result);
        BODY* wire = nullptr;
        // The wire is a throwaway made from a copy, which leaves the result a free edge. It is
        // deleted whenever it was made; the result itself is deleted only when the wire failed to
        // build or to pass the check.
        const bool made = MakeWire(one, wire, true, true);
        if (!made || !aci_IsBodyValid(wire, false, 70)) {
            Delete(result);
            result = nullptr;
        }
        if (made && wire) Delete(wire);
    }
    out = result;
    return true;
}

void aci_Edge::MarkEntities(ENTITY* const* entities, int n, int kind) {
    if (!entities || n <= 0) return;
    // One bracket covers the whole array. Null entries are passed over without stopping the rest,
    // and an entity listed twice has a mark constructed on it twice.
    aci_InModifyBracketNoUpdate([&](outcome&) {
        for (int i = 0; i < n; ++i)
            if (entities[i]) new aci_BoolMark(entities[i], -1, -1, kind);
    });
}
