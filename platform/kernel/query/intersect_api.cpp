// Intersections and isolines through Open CASCADE (see intersect_api.h).
#include "kernel/query/intersect_api.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtCC.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt2d.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/geom/tolerances.h"

namespace {

// Carries a meeting point from curve_hits to api_intersect_curves. The point is in world
// coordinates, and s1 and s2 belong to the engine's curves: they serve solving and sorting here,
// while the caller's records get parameters computed afresh by our_param.
struct hit {
    gp_Pnt p;
    double s1, s2;   // handle parameters on the two curves
    curve_curve_rel rel;
};

// The world curve of an edge and its handle range (bounded) or its whole range.
Handle(Geom_Curve) edge_curve(occ_body_converter& conv, EDGE* e, bool bounded, double& f, double& l) {
    check_live(e);
    if (!e->geometry()) sys_error(kernel_err::BAD_ARGUMENT, e);
    // The edge is converted in its body's world position, so two edges from differently placed
    // bodies can be compared directly.
    TopoDS_Edge te = conv.to_edge(e, true);
    Handle(Geom_Curve) c = BRep_Tool::Curve(te, f, l);
    if (c.IsNull()) sys_error(kernel_err::NOT_SUPPORTED, e);
    // Unbounded: the edge's own limits from BRep_Tool::Curve are replaced by those of the
    // underlying curve, so hits beyond the edge's ends count too.
    if (!bounded) {
        f = c->FirstParameter();
        l = c->LastParameter();
        if (Precision::IsInfinite(f) || Precision::IsInfinite(l)) {
            // Lines: far enough for any model.
            const double big = 1e7;
            // Only an infinite end is replaced, so a half-infinite curve keeps its finite end. The
            // solver and the end-point checks in curve_hits both need finite limits.
            f = Precision::IsInfinite(f) ? -big : f;
            l = Precision::IsInfinite(l) ? big : l;
        }
    }
    return c;
}

// Gathers hits from two sources: the distance extrema between the curves, kept where the gap
// closes to within SPAresabs, and then the four range ends projected onto the other curve. The
// extrema go first because add keeps the first hit at a place, so a crossing found at an end stays
// normal or tangent instead of becoming unknown.
std::vector<hit> curve_hits(const Handle(Geom_Curve)& c1, double f1, double l1, const Handle(Geom_Curve)& c2,
                            double f2, double l2) {
    const double tol = SPAresabs;
    std::vector<hit> out;
    ShapeAnalysis_Curve sac;
    auto add = [&](const gp_Pnt& p, double s1, double s2, curve_curve_rel rel) {
        // A point within ten tolerances of a kept hit is the same meeting, so two edges sharing an
        // end give one record although the end is tested from both sides.
        for (const hit& h : out)
            if (h.p.Distance(p) <= 10 * tol) return;
        out.push_back({p, s1, s2, rel});
    };
    auto project = [&](const Handle(Geom_Curve)& c, double f, double l, const gp_Pnt& p, double& par) {
        gp_Pnt proj;
        // True only when the foot within [f, l] is no further than tol from the point; par then
        // holds its parameter.
        return sac.Project(c, p, tol, proj, par, f, l) <= tol;
    };
    GeomAPI_ExtremaCurveCurve ex(c1, c2, f1, l1, f2, l2);
    // Parallel curves keep a constant distance and have no isolated extrema to list. Their
    // overlap, if there is one, is found from the range ends below; parallel curves lying apart
    // fail those projections and give no hits.
    const bool parallel = ex.Extrema().IsDone() && ex.Extrema().IsParallel();
    if (!parallel) {
        for (int i = 1; i <= ex.NbExtrema(); ++i) {
            gp_Pnt p1, p2;
            ex.Points(i, p1, p2);
            // An extremum is just a locally extreme distance, so pairs with a real gap between
            // them are not intersections.
            if (p1.Distance(p2) > tol) continue;
            double s1, s2;
            ex.Parameters(i, s1, s2);
            gp_Pnt q;
            gp_Vec d1, d2;
            c1->D1(s1, q, d1);
            c2->D1(s2, q, d2);
            // The cross product's length is the two speeds times the sine of the angle, so
            // dividing the speeds out makes this an angle test that does not depend on
            // parametrisation. A zero derivative gives no direction, and the hit then counts as
            // normal.
            const bool tangent = d1.Magnitude() > 0 && d2.Magnitude() > 0 &&
                                 d1.Crossed(d2).Magnitude() <= kernel_tol::angle * d1.Magnitude() * d2.Magnitude();
            add(p1, s1, s2, tangent ? cur_cur_tangent : cur_cur_normal);
        }
    }
    // Ends lying on the other curve (touching ends, overlaps, extrema the solver missed).
    for (double s2 : {f2, l2}) {
        double s1;
        const gp_Pnt p = c2->Value(s2);
        // For parallel curves an end on the other curve bounds the overlap. On lines covering 0 to
        // 5 and 3 to 8 of one axis, the second's start gives 3 and the first's end gives 5, both
        // as cur_cur_coin.
        if (project(c1, f1, l1, p, s1)) add(p, s1, s2, parallel ? cur_cur_coin : cur_cur_unknown);
    }
    for (double s1 : {f1, l1}) {
        double s2;
        const gp_Pnt p = c1->Value(s1);
        if (project(c2, f2, l2, p, s2)) add(p, s1, s2, parallel ? cur_cur_coin : cur_cur_unknown);
    }
    // The records are chained in this order, and the second loop adds hits out of order along the
    // first curve.
    std::sort(out.begin(), out.end(), [](const hit& a, const hit& b) { return a.s1 < b.s1; });
    return out;
}

// Our curve parameter of a world point on an edge's curve.
double our_param(EDGE* e, const gp_Pnt& p, const SPAtransf& body_tr) {
    SPAposition q = spa_pos(p);
    // The edge's equation is in body coordinates while the hit is a world point, so the body's
    // transformation is undone before asking for the parameter.
    if (!body_tr.identity()) q = q * body_tr.inverse();
    return e->geometry()->equation().param(q);
}

// Gives the identity for an entity without a body or whose body has no transformation, so callers
// need not test for either.
SPAtransf body_tr_of(ENTITY* e) {
    BODY* b = get_owning_body(e);
    return b && b->transform() ? b->transform()->transform() : SPAtransf();
}

}  // namespace

// The successor is read before its record is freed, and the caller's pointer ends up null. An
// empty chain is accepted.
void delete_curve_curve_ints(curve_curve_int*& list) {
    while (list) {
        curve_curve_int* n = list->next;
        delete list;
        list = n;
    }
}

// Builds the chain on a local head and hands it over only on success. On failure inters keeps its
// old value and the records made so far are freed; a success without hits sets it to null.
outcome api_intersect_curves(EDGE* e1, EDGE* e2, logical bounded, curve_curve_int*& inters, AcisOptions*) {
    curve_curve_int* head = nullptr;
    API_NOP_BEGIN
        occ_body_converter conv;
        double f1, l1, f2, l2;
        Handle(Geom_Curve) c1 = edge_curve(conv, e1, bounded, f1, l1);
        Handle(Geom_Curve) c2 = edge_curve(conv, e2, bounded, f2, l2);
        std::vector<hit> hs = ops_occ::guarded([&] { return curve_hits(c1, f1, l1, c2, f2, l2); }, kernel_err::API_FAILED, e1);
        const SPAtransf t1 = body_tr_of(e1), t2 = body_tr_of(e2);
        curve_curve_int* tail = nullptr;
        for (const hit& h : hs) {
            curve_curve_int* r = new curve_curve_int(nullptr, spa_pos(h.p), our_param(e1, h.p, t1), our_param(e2, h.p, t2));
            // A hit has one relation for the whole point, so both sides get the same value.
            r->low_rel = r->high_rel = h.rel;
            if (tail) tail->next = r;
            else head = r;
            tail = r;
        }
    API_NOP_END
    if (result.ok()) {
        inters = head;
    } else {
        delete_curve_curve_ints(head);
    }
    return result;
}

outcome api_inter_ed_ed(EDGE* e1, EDGE* e2, curve_curve_int*& inters, AcisOptions* ao) {
    return api_intersect_curves(e1, e2, TRUE, inters, ao);
}

// Sections the edge with the face, then turns each overlap into an EDGE and each isolated point
// into a VERTEX, each with a parameter s along the edge for the final sort. On success inters is
// set to a newly allocated list, empty when nothing meets; on failure it is left as it was.
outcome api_edfa_int(EDGE* edge, FACE* face, ENTITY_LIST*& inters, AcisOptions*) {
    ENTITY_LIST* out = nullptr;
    API_BEGIN
        check_live(edge);
        check_live(face);
        if (!edge->geometry()) sys_error(kernel_err::BAD_ARGUMENT, edge);
        occ_body_converter conv;
        TopoDS_Edge te = conv.to_edge(edge, true);
        TopoDS_Shape tf = conv.to_shape(face, true);
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(te, f, l);
        struct piece {
            double s;
            ENTITY* e;
        };
        std::vector<piece> pieces;
        ops_occ::guarded([&] {
            BRepAlgoAPI_Section sec(te, tf);
            if (!sec.IsDone()) sys_error(kernel_err::API_FAILED, edge);
            ShapeAnalysis_Curve sac;
            auto param_of = [&](const gp_Pnt& p) {
                gp_Pnt proj;
                double par = f;
                // The returned distance is not needed: points passed in come from the section, and
                // only their place along the edge matters for ordering.
                sac.Project(c, p, SPAresabs, proj, par, f, l);
                return par;
            };
            // Overlaps first (their end points are not reported again as points).
            std::vector<gp_Pnt> overlap_ends;
            for (TopExp_Explorer ex(sec.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
                TopoDS_Edge se = TopoDS::Edge(ex.Current());
                EDGE* ne = occ_make_edge(se);
                double a, b;
                Handle(Geom_Curve) sc = BRep_Tool::Curve(se, a, b);
                // An overlap is placed by its middle: one running from 2 to 6 along the edge sorts
                // at 4, after a point at 1 and before one at 7.
                pieces.push_back({param_of(sc->Value(0.5 * (a + b))), ne});
                overlap_ends.push_back(sc->Value(a));
                overlap_ends.push_back(sc->Value(b));
            }
            // The third argument skips vertices belonging to section edges, leaving those that
            // stand alone in the result.
            for (TopExp_Explorer ex(sec.Shape(), TopAbs_VERTEX, TopAbs_EDGE); ex.More(); ex.Next()) {
                const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(ex.Current()));
                bool dup = false;
                // A lone vertex may still coincide with an overlap's end without being shared with
                // it, so positions are compared too.
                for (const gp_Pnt& q : overlap_ends) dup = dup || q.Distance(p) <= 10 * SPAresabs;
                for (const piece& pc : pieces)
                    if (is_VERTEX(pc.e)) dup = dup || (static_cast<VERTEX*>(pc.e)->position() - spa_pos(p)).len() <= 10 * SPAresabs;
                if (dup) continue;
                pieces.push_back({param_of(p), new VERTEX(new APOINT(spa_pos(p)))});
            }
            return 0;
        }, kernel_err::API_FAILED, edge);
        // Overlaps were pushed first, and the stable sort keeps them ahead of a point with an
        // equal parameter.
        std::stable_sort(pieces.begin(), pieces.end(), [](const piece& a, const piece& b) { return a.s < b.s; });
        out = new ENTITY_LIST();
        for (const piece& pc : pieces) out->add(pc.e);
    API_END
    if (result.ok()) {
        inters = out;
    } else {
        delete out;
    }
    return result;
}

// Sections the two faces, joins the resulting edges into wires and gathers the wires under one
// body. With no section edges, as when the faces meet only at a point, the call succeeds and sets
// wire_body to null.
outcome api_fafa_int(FACE* f1, FACE* f2, BODY*& wire_body, AcisOptions*) {
    BODY* out = nullptr;
    API_BEGIN
        check_live(f1);
        check_live(f2);
        occ_body_converter conv;
        TopoDS_Shape a = conv.to_shape(f1, true);
        TopoDS_Shape b = conv.to_shape(f2, true);
        std::vector<EDGE*> edges;
        ops_occ::guarded([&] {
            BRepAlgoAPI_Section sec(a, b);
            if (!sec.IsDone()) sys_error(kernel_err::API_FAILED, f1);
            for (TopExp_Explorer ex(sec.Shape(), TopAbs_EDGE); ex.More(); ex.Next())
                edges.push_back(occ_make_edge(TopoDS::Edge(ex.Current())));
            return 0;
        }, kernel_err::API_FAILED, f1);
        if (!edges.empty()) {
            int n = 0;
            BODY** bodies = nullptr;
            check_outcome(api_make_ewires(static_cast<int>(edges.size()), edges.data(), n, bodies));
            // Frees just the array of pointers; the bodies in it are either returned or given up
            // below.
            std::unique_ptr<BODY*[]> hold(bodies);
            if (n < 1) sys_error(kernel_err::API_FAILED, f1);
            out = bodies[0];
            // One body holds every wire.
            WIRE* last = out->wire();
            while (last && last->next()) last = last->next();
            for (int i = 1; i < n; ++i) {
                WIRE* w = bodies[i]->wire();
                // The wires are detached first, so the emptied body no longer refers to them when
                // it is lost.
                bodies[i]->set_wire(nullptr);
                // Each moved wire must name its new body as owner before it joins that body's
                // chain.
                for (WIRE* x = w; x; x = x->next()) x->set_owner(out);
                if (last) last->set_next(w);
                else out->set_wire(w);
                while (w && w->next()) w = w->next();
                // Here w has advanced to the end of the moved chain, so the next body's wires are
                // linked after it without walking the list again.
                if (w) last = w;
                bodies[i]->lose();
            }
        }
    API_END
    if (result.ok()) wire_body = out;
    return result;
}

// =============================================================================================
namespace {

// Three points of a line are collinear (it is no circle) when the squared length of the cross
// product of their differences is below this.
constexpr double kCollinear = 1e-24;

// The pieces of an iso-parameter line inside the face: constant u (const_u) or constant v.
// A B-spline parameter line of a spline surface that is a circle over [a, b] (within a small
// fraction of its radius) becomes that circle: an ellipse of ratio 1 whose major axis points at
// the line's start, and the range [0, swept angle] to go with it. Null when it is no circle.
curve* circle_of_param_line(const curve& line, double& a, double& b) {
    if (line.type() != intcurve_type) return nullptr;
    // Samples at the start and at one and two thirds stay distinct on a closed line, where start
    // and end would coincide and give no plane.
    const SPAposition p0 = line.eval_position(a);
    const SPAposition p1 = line.eval_position(a + (b - a) / 3.0);
    const SPAposition p2 = line.eval_position(a + 2.0 * (b - a) / 3.0);
    const SPAvector u = p1 - p0, v = p2 - p0, n = u * v;
    const double nn = n % n;
    if (nn <= kCollinear) return nullptr;
    // Circumcentre of the three points.
    const SPAvector w = ((v * n) * (u % u) + (n * u) * (v % v)) / (2.0 * nn);
    // With differences (2,0,0) and (0,2,0), n is (0,0,4) and nn is 16, so w is (32,32,0)/32 =
    // (1,1,0): the centre lies at equal distance from all three points.
    const SPAposition centre = p0 + w;
    const double radius = w.len();
    const SPAunit_vector normal = normalise(n);
    const double tol = kernel_tol::occ_confusion * std::max(1.0, radius);
    // Three points fit a circle whatever the curve, so 25 samples along the line must also keep
    // the radius and stay in the plane.
    for (int i = 0; i <= 24; ++i) {
        const SPAposition q = line.eval_position(a + (b - a) * i / 24.0);
        const SPAvector d = q - centre;
        if (std::fabs(d.len() - radius) > tol || std::fabs(d % normal) > tol) return nullptr;
    }
    const SPAposition pe = line.eval_position(b);
    const SPAvector major = p0 - centre;
    // The normal follows the order of the samples, so angles grow in the line's own direction.
    // This vector is as long as major, which the atan2 below relies on.
    const SPAvector minor = normal * major;
    double end = std::atan2((pe - centre) % minor, (pe - centre) % major);
    // atan2 gives at most half a turn either way. A three-quarter arc comes out as -pi/2 and
    // becomes 3pi/2; a closed line ends near 0 and becomes a full turn.
    if (end <= SPAresnor) end += 2.0 * M_PI;
    // The caller's range is rewritten only once the circle is accepted; on a null return a and b
    // still fit the original line.
    a = 0.0;
    b = end;
    return new ellipse(centre, normal, major, 1.0);
}

// Samples the line across the face's parameter range, refines each passage in or out by bisection,
// and makes one edge per inside run. Edges are built in the body frame, transformed by t and added
// to the list.
void face_iso(FACE* face, bool const_u, double value, const SPAtransf& t, ENTITY_LIST& edges) {
    check_live(face);
    if (!face->geometry()) sys_error(kernel_err::BAD_ARGUMENT, face);
    const surface& s = face->geometry()->equation();
    const geom_surface_impl& si = s.impl();
    occ_body_converter conv;
    TopoDS_Face tf = TopoDS::Face(conv.to_shape(face, false).Oriented(TopAbs_FORWARD));
    // The face's range in our parameters.
    double U0, U1, V0, V1;
    BRepTools::UVBounds(tf, U0, U1, V0, V1);
    // All four corners are mapped and the extremes taken, so the range comes out right even if a
    // parameter runs the other way in our surface.
    SPApar_pos c[4] = {si.from_occ(U0, V0), si.from_occ(U1, V0), si.from_occ(U0, V1), si.from_occ(U1, V1)};
    double lo = 1e300, hi = -1e300;
    for (const SPApar_pos& p : c) {
        const double r = const_u ? p.v : p.u;
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    if (!(hi > lo)) return;
    auto inside = [&](double r) {
        const SPApar_pos uv = const_u ? SPApar_pos(value, r) : SPApar_pos(r, value);
        double U, V;
        si.to_occ(uv, U, V);
        BRepClass_FaceClassifier fc(tf, gp_Pnt2d(U, V), Precision::Confusion());
        // A point on the boundary counts as inside, so a line that starts on the face's border
        // opens its run at lo.
        return fc.State() == TopAbs_IN || fc.State() == TopAbs_ON;
    };
    auto edge_between = [&](bool a_in, double a, double b) {
        // Bisection for the change of state between a and b.
        for (int k = 0; k < 40; ++k) {
            const double m = 0.5 * (a + b);
            if (inside(m) == a_in) a = m;
            else b = m;
        }
        // Returns the end that is still inside, so cuts do not fall outside the face. Forty
        // halvings shrink a step of 1 to about 1e-12.
        return a_in ? a : b;
    };
    // A passage shows as a change between neighbouring samples, so this count sets the spacing:
    // over a full turn, about 0.025 radians.
    const int n = 256;
    std::vector<std::pair<double, double>> runs;
    bool prev_in = inside(lo);
    double start = lo;
    double prev = lo;
    for (int i = 1; i <= n; ++i) {
        const double r = lo + (hi - lo) * i / n;
        const bool in = inside(r);
        if (in != prev_in) {
            // Leaving the face closes the run at the cut, while entering it opens a new one there.
            // A hole across the line thus yields two runs.
            const double cut = edge_between(prev_in, prev, r);
            if (prev_in) runs.emplace_back(start, cut);
            else start = cut;
            prev_in = in;
        }
        prev = r;
    }
    // A run still open after the last sample reaches the end of the range.
    if (prev_in) runs.emplace_back(start, hi);
    for (auto& [a, b] : runs) {
        // Drops runs with practically no length, such as where the line merely touches the face,
        // since they would make degenerate edges.
        if (b - a <= SPAresnor * std::max(1.0, std::fabs(b))) continue;
        std::unique_ptr<curve> line(const_u ? s.v_param_line(value) : s.u_param_line(value));
        // A circle replaces the line together with its range: a and b refer into the run, so the
        // code below uses the swept angle without further change.
        if (s.type() == spline_type)
            if (curve* circle = circle_of_param_line(*line, a, b)) line.reset(circle);
        const SPAposition pa = line->eval_position(a), pb = line->eval_position(b);
        VERTEX* va = new VERTEX(new APOINT(pa));
        // A closed piece gets one vertex at both ends, which makes the edge closed in topology as
        // well.
        VERTEX* vb = same_point(pa, pb) ? va : new VERTEX(new APOINT(pb));
        EDGE* e = new EDGE(va, vb, make_curve(*line), FORWARD);
        SPAinterval r(a, b);
        e->set_param_range(&r);
        if (!t.identity()) check_outcome(api_transform_entity(e, t));
        edges.add(e);
    }
}

}  // namespace

outcome api_face_u_iso(double u, FACE* face, const SPAtransf& t, ENTITY_LIST& edges, AcisOptions*) {
    // Edges are collected here first and passed on only on success, so a failure leaves the
    // caller's list unchanged.
    ENTITY_LIST made;
    API_BEGIN
        ops_occ::guarded([&] {
            face_iso(face, true, u, t, made);
            return 0;
        }, kernel_err::API_FAILED, face);
    API_END
    if (result.ok()) edges.add(made);
    return result;
}

outcome api_face_v_iso(double v, FACE* face, const SPAtransf& t, ENTITY_LIST& edges, AcisOptions*) {
    ENTITY_LIST made;
    API_BEGIN
        ops_occ::guarded([&] {
            face_iso(face, false, v, t, made);
            return 0;
        }, kernel_err::API_FAILED, face);
    API_END
    if (result.ok()) edges.add(made);
    return result;
}

outcome api_face_nu_nv_isolines(int nu, int nv, FACE* face, const SPAtransf& t, ENTITY_LIST& edges, AcisOptions*) {
    ENTITY_LIST made;
    API_BEGIN
        check_live(face);
        // A count of zero is valid and simply gives no lines in that direction.
        if (nu < 0 || nv < 0 || !face->geometry()) sys_error(kernel_err::BAD_ARGUMENT, face);
        const geom_surface_impl& si = face->geometry()->equation().impl();
        occ_body_converter conv;
        TopoDS_Face tf = TopoDS::Face(conv.to_shape(face, false));
        double U0, U1, V0, V1;
        ops_occ::guarded([&] {
            BRepTools::UVBounds(tf, U0, U1, V0, V1);
            return 0;
        }, kernel_err::API_FAILED, face);
        const SPApar_pos a = si.from_occ(U0, V0), b = si.from_occ(U1, V1);
        // Opposite corners suffice with min and max, which put the limits in order if the mapping
        // reverses a parameter.
        const double u0 = std::min(a.u, b.u), u1 = std::max(a.u, b.u);
        const double v0 = std::min(a.v, b.v), v1 = std::max(a.v, b.v);
        ops_occ::guarded([&] {
            // Lines sit at the middle of equal strips, off the range's limits: two lines over 0 to
            // 4 fall at 1 and 3.
            for (int i = 0; i < nu; ++i) face_iso(face, true, u0 + (i + 0.5) * (u1 - u0) / nu, t, made);
            for (int i = 0; i < nv; ++i) face_iso(face, false, v0 + (i + 0.5) * (v1 - v0) / nv, t, made);
            return 0;
        }, kernel_err::API_FAILED, face);
    API_END
    if (result.ok()) edges.add(made);
    return result;
}
