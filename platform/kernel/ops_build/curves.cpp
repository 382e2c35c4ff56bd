// Edges and curves: trimming, splitting, filleting, spline edges, projection, spline faces.
#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Tool.hxx>
#include <ChFi2d_FilletAPI.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <memory>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/query/intersect_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/build_occ.h"
#include "kernel/geom/tolerances.h"

using namespace build_occ;

namespace {

// Turns a pick into its edge: a picked coedge is replaced by the edge it refers to, and an edge
// without geometry is refused, so callers can use geometry()->equation() without a null check.
EDGE* picked_edge(const entity_with_ray& p) {
    ENTITY* e = p.entity();
    check_live(e);
    if (is_COEDGE(e)) e = static_cast<COEDGE*>(e)->edge();
    if (!is_EDGE(e) || !static_cast<EDGE*>(e)->geometry()) sys_error(kernel_err::WRONG_TYPE, e);
    return static_cast<EDGE*>(e);
}

// Parameter of a position on the edge, in the edge's sense and inside its range when periodic.
double edge_param(EDGE* e, const SPAposition& p, SPAposition* foot = nullptr) {
    const curve& c = e->geometry()->equation();
    SPAposition f;
    double t = 0.0;
    // The position need not lie on the curve. point_perp drops it onto the curve, and foot lets
    // the caller measure how far off it was.
    c.point_perp(p, f, nullptr, &t);
    if (foot) *foot = f;
    // A reversed edge runs against its curve, so its parameters are the negated curve parameters.
    // Curve parameter 3 is -3 on such an edge; edge_pos undoes the same sign change.
    if (e->sense() == REVERSED) t = -t;
    const SPAinterval r = e->param_range();
    if (c.periodic()) {
        // Whole periods are added or taken off to bring t into the edge's range. With range [5, 7]
        // and period 2*pi, t = 0.5 becomes about 6.78. If the edge does not cover the position, t
        // stays past the end, since one more step back would fall before the start.
        const double per = c.param_period();
        while (t < r.start_pt() - kernel_tol::rounding) t += per;
        while (t > r.end_pt() + kernel_tol::rounding && t - per >= r.start_pt() - kernel_tol::rounding) t -= per;
    }
    return t;
}

// Inverse of edge_param for points on the curve: takes a parameter in the edge's sense. The range
// is not consulted, so trim_edge can evaluate a point beyond the present end.
SPAposition edge_pos(EDGE* e, double t) {
    return e->geometry()->equation().eval_position(e->sense() == REVERSED ? -t : t);
}

// Splits the edge at parameter t (edge sense, strictly inside): the edge keeps [start, t], the
// new edge (returned) runs [t, end] on the same curve.
EDGE* split_at(EDGE* e, double t) {
    VERTEX* v = new VERTEX(new APOINT(edge_pos(e, t)));
    // An edge used by a coedge has loops to keep consistent, so sg_split_edge_at_vertex does that
    // split. The new edge is then recognised as the one at v that is not e.
    if (e->coedge()) {
        VERTEX* old_end = e->end();
        sg_split_edge_at_vertex(e, v, nullptr);
        for (int i = 0; i < v->count_edges(); ++i)
            if (v->edge(i) != e) return v->edge(i);
        (void)old_end;
        sys_error(kernel_err::BAD_TOPOLOGY, e);
    }
    // Without coedges the split is done by hand. The range and the end vertex are read first,
    // because both are overwritten on e below.
    const SPAinterval r = e->param_range();
    VERTEX* old_end = e->end();
    EDGE* e2 = new EDGE(v, old_end, e->geometry(), e->sense(), e->get_convexity());
    e->split_attrib(e2);
    // The old end vertex now bounds the new edge instead of e. Its link is moved only if it
    // pointed at e in the first place.
    if (old_end && old_end->edge_linked(e)) {
        old_end->delete_edge(e);
        old_end->add_edge(e2);
    }
    e->set_end(v);
    // The two ranges share t exactly, leaving no gap or overlap: [0, 10] split at 4 gives [0, 4]
    // and [4, 10].
    SPAinterval r1(r.start_pt(), t), r2(t, r.end_pt());
    e->set_param_range(&r1);
    e2->set_param_range(&r2);
    v->set_edge(e);
    v->add_edge(e2);
    return e2;
}

// Moves one end of the edge to parameter t (keep_start: the start stays and the end moves).
void trim_edge(EDGE* e, double t, bool keep_start) {
    const SPAinterval r = e->param_range();
    const double a = keep_start ? r.start_pt() : t;
    const double b = keep_start ? t : r.end_pt();
    // Written as a negated comparison so that a NaN parameter is refused too, together with
    // reversed and vanishing ranges. Nothing on the edge has changed yet at this point.
    if (!(b - a > SPAresnor)) sys_error(kernel_err::DEGENERATE, e);
    const curve& c = e->geometry()->equation();
    // Lines and periodic curves can be evaluated beyond the edge's current range, so for them t
    // may also lengthen the edge.
    if (!c.periodic() && !is_straight(&c)) {
        // Bounded curves cannot be extended.
        const SPAinterval cr = c.param_range();
        // The curve's range is restated in the edge's sense before comparing. For a reversed edge,
        // [2, 5] on the curve becomes [-5, -2]: the signs change and the ends swap.
        const SPAinterval er = e->sense() == REVERSED ? SPAinterval(-cr.end_pt(), -cr.start_pt()) : cr;
        if (a < er.start_pt() - kernel_tol::angle || b > er.end_pt() + kernel_tol::angle) sys_error(kernel_err::BAD_ARGUMENT, e);
    }
    // This is the vertex at the end that moves; on a closed edge it is also the one at the end
    // that stays.
    VERTEX* v = keep_start ? e->end() : e->start();
    const SPAposition p = edge_pos(e, t);
    if (e->start() == e->end()) {
        // A closed edge opens: give it a second vertex.
        VERTEX* nv = new VERTEX(new APOINT(p));
        if (keep_start) e->set_end(nv);
        else e->set_start(nv);
        // The old vertex still bounds the fixed end, so it gets e back if unlinking left it
        // without any edge.
        v->delete_edge(e);
        if (v->count_edges() == 0) v->add_edge(e);
        nv->set_edge(e);
        if (keep_start) v->set_edge(e);
    } else if (v->count_edges() <= 1) {
        // No other edge is linked to this vertex, so its point can be moved in place and the
        // vertex keeps its identity.
        v->geometry()->set_coords(p);
    } else {
        // Other edges meet here and must not move with the trim. This edge gets a vertex of its
        // own, which also disconnects it from those neighbours.
        VERTEX* nv = new VERTEX(new APOINT(p));
        v->delete_edge(e);
        nv->set_edge(e);
        if (keep_start) e->set_end(nv);
        else e->set_start(nv);
    }
    SPAinterval nr(a, b);
    e->set_param_range(&nr);
}

// Trims e at position p keeping the side of the pick.
void trim_at(EDGE* e, const SPAposition& p, const SPAposition& pick) {
    SPAposition foot;
    const double t = edge_param(e, p, &foot);
    // On a curve other than a line the trim point has to lie within 10 * SPAresabs of it. For a
    // line the foot of the perpendicular is accepted at any distance.
    if (!same_point(foot, p, 10 * SPAresabs) && !is_straight(&e->geometry()->equation()))
        sys_error(build_err::NO_INTERSECTION, e);
    // The pick decides which side survives. With range [0, 10] and t = 6, a pick at 2 keeps [0, 6]
    // and a pick at 8 keeps [6, 10]. With t = 12 and a pick at 8, a line grows to [0, 12].
    const double tp = edge_param(e, pick);
    trim_edge(e, t, tp < t);
}

// The intersection of the two edges' curves nearest to pick (unbounded curves).
SPAposition nearest_intersection(EDGE* a, EDGE* b, const SPAposition& pick) {
    curve_curve_int* ints = nullptr;
    // FALSE asks for intersections beyond the edges' ends as well, which lets a trim extend an
    // edge until it meets the other. api_split_curve passes TRUE because a cut has to fall inside.
    check_outcome(api_intersect_curves(a, b, FALSE, ints));
    if (!ints) sys_error(build_err::NO_INTERSECTION, a, b);
    // The point is copied out of the list node, since the list is freed before returning. On equal
    // distances the earlier entry wins.
    SPAposition best = ints->int_point;
    double bd = (best - pick).len();
    for (curve_curve_int* c = ints->next; c; c = c->next) {
        const double d = (c->int_point - pick).len();
        if (d < bd) {
            bd = d;
            best = c->int_point;
        }
    }
    delete_curve_curve_ints(ints);
    return best;
}

}  // namespace

// Trims one edge, either at an explicit point or where another edge's curve crosses it. The point
// takes precedence: when trim_pt is given, trimming is not looked at.
outcome api_trim_curve(const entity_with_ray& crv, const SPAposition* trim_pt, const entity_with_ray* trimming,
                       AcisOptions*) {
    API_BEGIN
        EDGE* e = picked_edge(crv);
        SPAposition p;
        if (trim_pt) {
            p = *trim_pt;
        } else {
            if (!trimming) sys_error(kernel_err::BAD_ARGUMENT);
            EDGE* t = picked_edge(*trimming);
            // When the curves cross more than once, the pick on the trimming edge selects the
            // crossing, while the pick on crv selects the side to keep.
            p = nearest_intersection(e, t, trimming->root_point());
        }
        trim_at(e, p, crv.root_point());
    API_END
    return result;
}

outcome api_trim_2curves(const entity_with_ray& crv1, const entity_with_ray& crv2, AcisOptions*) {
    API_BEGIN
        EDGE* a = picked_edge(crv1);
        EDGE* b = picked_edge(crv2);
        // An edge cannot be trimmed against itself: there would be no single crossing to choose.
        if (a == b) sys_error(kernel_err::BAD_ARGUMENT, a);
        // The midpoint of the two picks, so that neither edge is favoured in choosing the
        // crossing. Picks at (0, 0, 0) and (4, 2, 0) give (2, 1, 0).
        const SPAposition mid = SPAposition(0, 0, 0) + 0.5 * ((crv1.root_point() - SPAposition(0, 0, 0)) +
                                                            (crv2.root_point() - SPAposition(0, 0, 0)));
        // Found once, before either edge changes, so that both are trimmed to the same point.
        const SPAposition p = nearest_intersection(a, b, mid);
        trim_at(a, p, crv1.root_point());
        trim_at(b, p, crv2.root_point());
    API_END
    return result;
}

// Cuts an edge at a point, at its crossings with another edge, or at both together. The original
// edge survives as the first piece, and with no usable cut it is the only one.
outcome api_split_curve(EDGE* edge, const SPAposition* split_pt, EDGE* splitter, ENTITY_LIST& pieces, AcisOptions*) {
    // Pieces are gathered locally and appended to the caller's list only on success, so a failure
    // leaves that list as it was.
    ENTITY_LIST got;
    API_BEGIN
        check_live(edge);
        if (!edge->geometry()) sys_error(kernel_err::WRONG_TYPE, edge);
        std::vector<double> ts;
        const SPAinterval r = edge->param_range();
        // The tolerance grows with the length of the range, because a fixed one would be lost in
        // rounding on long ranges. It serves both for keeping off the ends and for merging cuts.
        const double tol = SPAresnor * std::max(1.0, r.length()) + kernel_tol::angle;
        auto consider = [&](const SPAposition& p) {
            SPAposition foot;
            const double t = edge_param(edge, p, &foot);
            // Cuts at or next to an end are dropped silently, since they would leave a piece of no
            // length. split_at relies on t being strictly inside.
            if (t > r.start_pt() + tol && t < r.end_pt() - tol) ts.push_back(t);
        };
        if (split_pt) consider(*split_pt);
        if (splitter) {
            check_live(splitter);
            curve_curve_int* ints = nullptr;
            check_outcome(api_intersect_curves(edge, splitter, TRUE, ints));
            for (curve_curve_int* c = ints; c; c = c->next) consider(c->int_point);
            delete_curve_curve_ints(ints);
        }
        // std::unique compares neighbours only, so the sort must come first. Without the merge, a
        // split_pt that coincides with a crossing would cut twice at one place.
        std::sort(ts.begin(), ts.end());
        ts.erase(std::unique(ts.begin(), ts.end(), [&](double x, double y) { return std::fabs(x - y) <= tol; }), ts.end());
        got.add(edge);
        EDGE* cur = edge;
        // Split from the far end first so that the parameters stay valid on the remaining piece.
        std::vector<EDGE*> tail;
        // With range [0, 10] and cuts 3 and 7, the cut at 7 returns [7, 10] and leaves [0, 7]; the
        // cut at 3 then returns [3, 7] and leaves [0, 3].
        for (auto it = ts.rbegin(); it != ts.rend(); ++it) tail.push_back(split_at(cur, *it));
        // tail was filled from the far end, so it is read backwards to list the pieces from start
        // to end.
        for (auto it = tail.rbegin(); it != tail.rend(); ++it) got.add(*it);
    API_END
    if (result.ok()) pieces.add(got);
    return result;
}

// Builds an arc of the given radius between two picked edges and optionally trims each edge back
// to it. The picks choose the corner and the side of each edge that the arc joins.
outcome api_curve_fillet(const entity_with_ray& crv1, const entity_with_ray& crv2, double radius, logical trim1,
                         logical trim2, EDGE*& fillet, AcisOptions*) {
    fillet = nullptr;
    EDGE* made = nullptr;
    API_BEGIN
        if (!(radius > SPAresabs)) sys_error(kernel_err::BAD_ARGUMENT);
        EDGE* a = picked_edge(crv1);
        EDGE* b = picked_edge(crv2);
        occ_body_converter conv;
        TopoDS_Edge ea = conv.to_edge(a, false), eb = conv.to_edge(b, false);
        // The plane of the two curves.
        const SPAposition pi = nearest_intersection(a, b, crv1.root_point());
        // These vectors run from the corner to each pick, dropped onto its edge first so that a
        // pick slightly off the curve does not tilt the plane.
        const SPAvector da = edge_pos(a, edge_param(a, crv1.root_point())) - pi;
        const SPAvector db = edge_pos(b, edge_param(b, crv2.root_point())) - pi;
        // The cross product gives the plane's normal. It vanishes when both picks are in line with
        // the corner or when one of them sits on it, and then no plane is defined.
        const SPAvector n = da * db;
        if (n.len() < SPAresnor) sys_error(build_err::NOT_PLANAR);
        gp_Pln pln(occ_pnt(pi), occ_dir(n));
        // Both edges must meet at the intersection for the 2-D filleter: build edges from the
        // picked sides to the intersection.
        auto piece = [&](EDGE* e, const SPAposition& pick) {
            const double ti = edge_param(e, pi), tp = edge_param(e, pick);
            const SPAinterval r = e->param_range();
            // The piece runs from the corner to the edge's end on the picked side. With range [0,
            // 10], corner at 8 and pick at 3, far is 0 and the piece covers [0, 8].
            const double far = tp < ti ? r.start_pt() : r.end_pt();
            Handle(Geom_Curve) h = occ_curve(e->geometry()->equation());
            const geom_curve_impl& im = e->geometry()->equation().impl();
            // Two conversions in order: first from the edge's sense to the curve's, then from the
            // curve's parameter to the one used by the Open CASCADE handle.
            double s0 = im.to_occ(e->sense() == REVERSED ? -far : far), s1 = im.to_occ(e->sense() == REVERSED ? -ti : ti);
            if (std::fabs(s1 - s0) < kernel_tol::rounding) sys_error(build_err::FILLET_FAILED, e);
            // MakeEdge needs its parameters ascending, while the conversion can return them
            // descending.
            BRepBuilderAPI_MakeEdge me(h, std::min(s0, s1), std::max(s0, s1));
            if (!me.IsDone()) sys_error(build_err::FILLET_FAILED, e);
            // The flag tp < ti says that the picked side is the start side. trim_to later receives
            // it as keep_start.
            return std::make_pair(me.Edge(), std::make_pair(ti, tp < ti));
        };
        auto pa = piece(a, crv1.root_point());
        auto pb = piece(b, crv2.root_point());
        TopoDS_Edge fe;
        guarded(build_err::FILLET_FAILED, [&] {
            ChFi2d_FilletAPI api(pa.first, pb.first, pln);
            if (!api.Perform(radius)) sys_error(build_err::FILLET_FAILED);
            TopoDS_Edge m1, m2;
            // m1 and m2 are the filleter's own shortened copies and are not used further; the
            // kernel edges are trimmed separately below.
            fe = api.Result(occ_pnt(pi), m1, m2);
            if (fe.IsNull()) sys_error(build_err::FILLET_FAILED);
        });
        made = occ_make_edge(fe);
        // Trim the edges back to the fillet's ends (the nearer end of the fillet for each).
        auto trim_to = [&](EDGE* e, bool keep_start) {
            const SPAposition s = made->start_pos(), t = made->end_pos();
            SPAposition fs, ft;
            // Both ends of the arc are dropped onto the edge, and the one with the shorter drop is
            // the tangent point on this edge. That spares any assumption about which way the arc
            // runs.
            const double ps = edge_param(e, s, &fs), pt = edge_param(e, t, &ft);
            const bool use_s = (fs - s).len() <= (ft - t).len();
            trim_edge(e, use_s ? ps : pt, keep_start);
        };
        // Trimming waits until the arc exists, because its ends supply the trim parameters. An
        // edge whose flag is off is left alone.
        if (trim1) trim_to(a, pa.second.second);
        if (trim2) trim_to(b, pb.second.second);
    API_END
    if (result.ok()) fillet = made;
    return result;
}

outcome api_make_edge_from_curve(const curve* crv, EDGE*& edge, const SPAinterval* range, AcisOptions*) {
    edge = nullptr;
    EDGE* made = nullptr;
    API_BEGIN
        if (!crv) sys_error(kernel_err::NULL_ENTITY);
        // A missing or empty range means the curve's own range. An unbounded curve such as a line
        // therefore needs an explicit range, or the next check refuses it.
        SPAinterval r = range && !range->empty() ? *range : crv->param_range();
        if (r.infinite() || !(r.length() > SPAresnor)) sys_error(kernel_err::BAD_ARGUMENT);
        CURVE* c = make_curve(*crv);
        const SPAposition a = crv->eval_position(r.start_pt()), b = crv->eval_position(r.end_pt());
        VERTEX* va = new VERTEX(new APOINT(a));
        // One shared vertex makes the edge closed, as for a circle over its full period. A curve
        // that is not periodic gets two vertices even when its ends coincide.
        const bool closed = same_point(a, b) && crv->periodic();
        VERTEX* vb = closed ? va : new VERTEX(new APOINT(b));
        // The sense is FORWARD, so the edge's range is the curve's range without any sign change.
        made = new EDGE(va, vb, c, FORWARD);
        made->set_param_range(&r);
    API_END
    if (result.ok()) edge = made;
    return result;
}

// Shorter form for callers that do not need the range of the projected curve.
outcome api_project_curve_to_surface(const curve& crv, const SPAinterval& range, const surface& surf,
                                     curve*& projected, AcisOptions* ao) {
    return api_project_curve_to_surface(crv, range, surf, projected, nullptr, ao);
}

outcome api_project_curve_to_surface(const curve& crv, const SPAinterval& range, const surface& surf,
                                     curve*& projected, SPAinterval* projected_range, AcisOptions*) {
    projected = nullptr;
    curve* made = nullptr;
    SPAinterval made_range;
    API_NOP_BEGIN
        if (range.empty() || range.infinite()) sys_error(kernel_err::BAD_ARGUMENT);
        const geom_curve_impl& im = crv.impl();
        double s0 = im.to_occ(range.start_pt()), s1 = im.to_occ(range.end_pt());
        // The conversion can turn an ascending range into a descending one, so the bounds are put
        // in order before trimming.
        if (s0 > s1) std::swap(s0, s1);
        guarded(kernel_err::NOT_SUPPORTED, [&] {
            Handle(Geom_Curve) tc = new Geom_TrimmedCurve(im.h, s0, s1);
            Handle(Geom_Curve) pc = GeomProjLib::Project(tc, occ_surface(surf));
            if (pc.IsNull()) sys_error(kernel_err::NOT_SUPPORTED);
            made = make_curve_from_occ(pc);
            // The projection follows the direction of the handle's curve. Negating it makes the
            // result run the same way as crv.
            if (crv.reversed()) made->negate();
            // The projection of the range's ends, in the made curve's own parameters (a line or
            // circle comes back as the whole curve, without the trimming).
            SPAposition first = spa_pos(pc->Value(pc->FirstParameter()));
            SPAposition last = spa_pos(pc->Value(pc->LastParameter()));
            // pc itself was not negated, so its first point is the last one of the made curve.
            if (crv.reversed()) std::swap(first, last);
            double t0 = made->param(first), t1 = made->param(last);
            if (made->periodic()) {
                const double period = made->param_period();
                while (t1 <= t0 + SPAresnor) t1 += period;
            } else if (t1 < t0) {
                std::swap(t0, t1);
            }
            made_range = SPAinterval(t0, t1);
        });
    API_NOP_END
    if (result.ok()) {
        projected = made;
        if (projected_range) *projected_range = made_range;
    } else {
        // The curve is a plain heap object held only here until success, so a failure after its
        // creation has to free it. Deleting null does nothing.
        delete made;
    }
    return result;
}

outcome api_curve_spline(int num_pts, const SPAposition pts[], const SPAunit_vector* start_dir,
                         const SPAunit_vector* end_dir, EDGE*& edge, logical approx_ok, logical periodic,
                         AcisOptions*) {
    (void)approx_ok;
    edge = nullptr;
    EDGE* made = nullptr;
    API_BEGIN
        if (num_pts < 2 || !pts) sys_error(kernel_err::BAD_ARGUMENT);
        // Only neighbouring points are compared, so the first and last may coincide, as they do
        // for a closed shape.
        for (int i = 1; i < num_pts; ++i)
            if (same_point(pts[i], pts[i - 1])) sys_error(kernel_err::DEGENERATE);
        const SPAvector zero(0, 0, 0);
        // An end direction that was not given is passed on as a zero vector.
        const SPAvector sd = start_dir ? SPAvector(*start_dir) : zero;
        const SPAvector ed = end_dir ? SPAvector(*end_dir) : zero;
        (void)periodic;
        check_outcome(api_mk_ed_cubic(num_pts, pts, sd, ed, 0.0, made));
    API_END
    if (result.ok()) edge = made;
    return result;
}

// Makes a separate spline edge with the same shape and direction; the source edge is only read.
outcome api_edge_to_spline(EDGE* edge, EDGE*& spline_edge, AcisOptions*) {
    spline_edge = nullptr;
    EDGE* made = nullptr;
    API_BEGIN
        check_live(edge);
        if (!edge->geometry()) sys_error(kernel_err::WRONG_TYPE, edge);
        const SPAinterval r = edge->param_range();
        const curve& c = edge->geometry()->equation();
        curve* piece = guarded(kernel_err::NOT_SUPPORTED, [&] {
            // bounded_curve works in the curve's own sense. For a reversed edge with range [2, 5]
            // the part to take is [-5, -2] on the curve.
            return edge->sense() == REVERSED ? bounded_curve(c, -r.end_pt(), -r.start_pt())
                                             : bounded_curve(c, r.start_pt(), r.end_pt());
        });
        // After the negation the spline runs in the edge's direction, which is why the new edge
        // can be FORWARD.
        if (edge->sense() == REVERSED) piece->negate();
        INTCURVE* ic = new INTCURVE(*static_cast<intcurve*>(piece));
        delete piece;
        // The range is read back from the new spline instead of being copied from the source edge,
        // so vertices and range agree with the curve actually stored.
        const SPAinterval pr = ic->equation().param_range();
        VERTEX* a = new VERTEX(new APOINT(ic->equation().eval_position(pr.start_pt())));
        // A closed source edge gives a closed result with a single vertex at both ends.
        VERTEX* b = edge->closed() ? a : new VERTEX(new APOINT(ic->equation().eval_position(pr.end_pt())));
        made = new EDGE(a, b, ic, FORWARD);
        made->set_param_range(&pr);
    API_END
    if (result.ok()) spline_edge = made;
    return result;
}

outcome api_mk_fa_spl_ctrlpts(int degree_u, logical rational_u, int form_u, int pole_u, int num_ctrlpts_u,
                              int degree_v, logical rational_v, int form_v, int pole_v, int num_ctrlpts_v,
                              const SPAposition ctrlpts[], const double weights[], double point_tol,
                              int num_knots_u, const double knots_u[], int num_knots_v, const double knots_v[],
                              double knot_tol, FACE*& face, AcisOptions*) {
    (void)form_u;
    (void)form_v;
    (void)pole_u;
    (void)pole_v;
    (void)point_tol;
    face = nullptr;
    FACE* made = nullptr;
    API_BEGIN
        if (degree_u < 1 || degree_v < 1 || num_ctrlpts_u <= degree_u || num_ctrlpts_v <= degree_v || !ctrlpts)
            sys_error(kernel_err::BAD_ARGUMENT);
        // One rational direction is enough to make the whole surface rational, and weights are
        // then required. Otherwise they are ignored, even if supplied.
        const bool rational = rational_u || rational_v;
        if (rational && !weights) sys_error(kernel_err::BAD_ARGUMENT);
        // Knot vectors with multiplicities, full clamped form.
        auto full_knots = [&](int n, const double* k, int deg, int np) {
            std::vector<double> v;
            if (!k) sys_error(kernel_err::BAD_ARGUMENT);
            // Two knot conventions are accepted, told apart by count. For degree 3 and 4 points, 8
            // knots are taken as they are; 6 knots such as 0,0,0,1,1,1 get the first and last
            // repeated to give 0,0,0,0,1,1,1,1. Other counts are refused.
            if (n == np + deg + 1) {
                v.assign(k, k + n);
            } else if (n == np + deg - 1) {
                v.push_back(k[0]);
                v.insert(v.end(), k, k + n);
                v.push_back(k[n - 1]);
            } else {
                sys_error(kernel_err::BAD_ARGUMENT);
            }
            // Knots may step back by at most knot_tol, which the grouping below absorbs into one
            // knot.
            for (std::size_t i = 1; i < v.size(); ++i)
                if (v[i] < v[i - 1] - knot_tol) sys_error(kernel_err::BAD_ARGUMENT);
            return v;
        };
        const std::vector<double> ku = full_knots(num_knots_u, knots_u, degree_u, num_ctrlpts_u);
        const std::vector<double> kv = full_knots(num_knots_v, knots_v, degree_v, num_ctrlpts_v);
        auto distinct = [&](const std::vector<double>& v, TColStd_Array1OfReal*& knots, TColStd_Array1OfInteger*& mults) {
            std::vector<double> k;
            std::vector<int> m;
            for (double x : v) {
                // Each value is compared with the first knot of its group, not with its
                // predecessor, so a chain of tiny steps cannot drift into one knot.
                // 0,0,0,0,1,1,1,1 becomes knots 0,1 with multiplicities 4,4.
                if (!k.empty() && std::fabs(x - k.back()) <= std::max(knot_tol, kernel_tol::rounding)) ++m.back();
                else {
                    k.push_back(x);
                    m.push_back(1);
                }
            }
            // Open CASCADE arrays are indexed from 1 here, hence the +1 on every store, for the
            // poles and weights as well.
            knots = new TColStd_Array1OfReal(1, static_cast<int>(k.size()));
            mults = new TColStd_Array1OfInteger(1, static_cast<int>(m.size()));
            for (std::size_t i = 0; i < k.size(); ++i) {
                knots->SetValue(static_cast<int>(i) + 1, k[i]);
                mults->SetValue(static_cast<int>(i) + 1, m[i]);
            }
        };
        TColStd_Array1OfReal *kU = nullptr, *kV = nullptr;
        TColStd_Array1OfInteger *mU = nullptr, *mV = nullptr;
        distinct(ku, kU, mU);
        distinct(kv, kV, mV);
        std::unique_ptr<TColStd_Array1OfReal> hold1(kU), hold2(kV);
        std::unique_ptr<TColStd_Array1OfInteger> hold3(mU), hold4(mV);
        TColgp_Array2OfPnt poles(1, num_ctrlpts_u, 1, num_ctrlpts_v);
        TColStd_Array2OfReal w(1, num_ctrlpts_u, 1, num_ctrlpts_v);
        for (int i = 0; i < num_ctrlpts_u; ++i)
            for (int j = 0; j < num_ctrlpts_v; ++j) {
                // Control points and weights are stored with v running fastest. With 4 points in
                // v, the entry at i = 1, j = 2 is number 6.
                poles.SetValue(i + 1, j + 1, occ_pnt(ctrlpts[i * num_ctrlpts_v + j]));
                const double wt = rational ? weights[i * num_ctrlpts_v + j] : 1.0;
                // A weight must be strictly positive, and the negated test also turns away NaN.
                if (!(wt > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
                w.SetValue(i + 1, j + 1, wt);
            }
        TopoDS_Face f = guarded(kernel_err::BAD_ARGUMENT, [&] {
            // The surface constructor makes checks of its own, such as on interior multiplicities,
            // and raises an exception when they fail. That is why it runs inside guarded.
            Handle(Geom_BSplineSurface) s =
                new Geom_BSplineSurface(poles, w, *kU, *kV, *mU, *mV, degree_u, degree_v);
            BRepBuilderAPI_MakeFace mf(s, kernel_tol::occ_confusion);
            if (!mf.IsDone()) sys_error(kernel_err::BAD_ARGUMENT);
            return mf.Face();
        });
        BODY* b = occ_body_from_shape(f);
        std::vector<FACE*> fs;
        faces_of_body(b, fs);
        // The surface is expected to convert to exactly one face, and only one can be returned.
        if (fs.size() != 1) sys_error(kernel_err::API_FAILED);
        made = fs.front();
        // The face is handed out on its own: take it out of the temporary body.
        SHELL* sh = made->shell();
        LUMP* lu = sh->lump();
        sh->set_face(nullptr);
        made->set_shell(nullptr);
        lu->set_shell(nullptr);
        b->set_lump(nullptr);
        sh->lose();
        lu->lose();
        b->lose();
    API_END
    if (result.ok()) face = made;
    return result;
}
