// Wire construction: wires through points and curves, planar offsets, helices, clean-up.
#include <cmath>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <BRepLib.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <gp_Ax3.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/build_occ.h"
#include "kernel/geom/tolerances.h"

using namespace build_occ;

namespace {

// An edge from a to b on (a copy of) the curve; straight when the curve is null.
EDGE* segment(VERTEX* va, VERTEX* vb, const curve* c) {
    const SPAposition a = va->position(), b = vb->position();
    if (!c) {
        if (same_point(a, b)) sys_error(kernel_err::DEGENERATE);
        const SPAvector d = b - a;
        STRAIGHT* s = new STRAIGHT(a, normalise(d));
        EDGE* e = new EDGE(va, vb, s, FORWARD);
        SPAinterval r(0.0, d.len());
        e->set_param_range(&r);
        return e;
    }
    SPAposition fa, fb;
    double ta = 0, tb = 0;
    c->point_perp(a, fa, nullptr, &ta);
    c->point_perp(b, fb, nullptr, &tb);
    if (!same_point(fa, a, 10 * SPAresabs) || !same_point(fb, b, 10 * SPAresabs)) sys_error(kernel_err::BAD_ARGUMENT);
    std::unique_ptr<curve> cc(c->make_copy());
    if (c->periodic()) {
        const double per = c->param_period();
        while (tb <= ta + kernel_tol::rounding) tb += per;
        while (tb > ta + per + kernel_tol::rounding) tb -= per;
    } else if (tb < ta) {
        cc->negate();
        ta = -ta;
        tb = -tb;
    }
    if (!(tb - ta > SPAresnor)) sys_error(kernel_err::DEGENERATE);
    EDGE* e = new EDGE(va, vb, make_curve(*cc), FORWARD);
    SPAinterval r(ta, tb);
    e->set_param_range(&r);
    return e;
}

}  // namespace

outcome api_build_wire(BODY* in_body, logical closed, int num_pts, const SPAposition pts[], curve* const curves[],
                       BODY*& body, AcisOptions*) {
    BODY* out = nullptr;
    API_BEGIN
        // A closed wire of one point is one closed curve (a full circle or ellipse) from the
        // point round to itself; every other wire needs two points.
        const bool oneClosedCurve = closed && num_pts == 1 && curves && curves[0];
        if ((num_pts < 2 && !oneClosedCurve) || !pts) sys_error(kernel_err::BAD_ARGUMENT);
        if (in_body) check_live(in_body);
        const int nseg = closed ? num_pts : num_pts - 1;
        std::vector<VERTEX*> vs;
        for (int i = 0; i < num_pts; ++i) vs.push_back(new VERTEX(new APOINT(pts[i])));
        std::vector<EDGE*> edges;
        for (int i = 0; i < nseg; ++i) {
            VERTEX* a = vs[i];
            VERTEX* b = vs[(i + 1) % num_pts];
            if (closed && nseg > 1 && i == nseg - 1 && same_point(a->position(), vs[0]->position())) break;
            edges.push_back(segment(a, b, curves ? curves[i] : nullptr));
        }
        if (edges.empty()) sys_error(kernel_err::DEGENERATE);
        // Vertices no edge uses (a closing point equal to the first) go again.
        for (VERTEX* v : vs) {
            bool used = false;
            for (EDGE* e : edges) used = used || e->start() == v || e->end() == v;
            if (!used) v->lose();
        }
        BODY* wb = nullptr;
        check_outcome(api_make_ewire(static_cast<int>(edges.size()), edges.data(), wb));
        if (in_body) {
            // The new wire sits in the wire body's shell; it moves to the end of the wires of
            // the given body's first shell, or is held by the body itself when it has no shell.
            SHELL* from = wb->lump() ? wb->lump()->shell() : nullptr;
            WIRE* w = from ? from->wire() : wb->wire();
            if (!w) sys_error(kernel_err::API_FAILED);
            if (from) from->set_wire(nullptr);
            else wb->set_wire(nullptr);
            w->set_next(nullptr);
            SHELL* to = in_body->lump() ? in_body->lump()->shell() : nullptr;
            if (to) {
                WIRE* last = to->wire();
                while (last && last->next()) last = last->next();
                if (last) last->set_next(w);
                else to->set_wire(w);
                w->set_shell(to);
            } else {
                w->set_next(in_body->wire());
                w->set_body(in_body);
                in_body->set_wire(w);
            }
            wb->lose();
            out = in_body;
        } else {
            out = wb;
        }
    API_END
    if (result.ok()) body = out;
    return result;
}

namespace {

// Twice the area the closed wire encloses, signed by its sense about n: positive when it runs
// counter-clockwise seen from n. Points are taken along each edge in the wire's order and in
// the edge's sense within the wire.
double turning_about(const TopoDS_Wire& w, const gp_Dir& n) {
    gp_Vec sum(0.0, 0.0, 0.0);
    bool first = true;
    gp_Pnt start, prev;
    for (BRepTools_WireExplorer ex(w); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = ex.Current();
        double f, l;
        Handle(Geom_Curve) h = BRep_Tool::Curve(e, f, l);
        if (h.IsNull()) continue;
        const bool reversed = e.Orientation() == TopAbs_REVERSED;
        constexpr int kSteps = 16;
        for (int i = 0; i <= kSteps; ++i) {
            const double t = reversed ? l - (l - f) * i / kSteps : f + (l - f) * i / kSteps;
            const gp_Pnt p = h->Value(t);
            if (first) {
                start = prev = p;
                first = false;
                continue;
            }
            sum += gp_Vec(prev.XYZ()).Crossed(gp_Vec(p.XYZ()));
            prev = p;
        }
    }
    if (!first) sum += gp_Vec(prev.XYZ()).Crossed(gp_Vec(start.XYZ()));
    return sum.Dot(gp_Vec(n));
}

}  // namespace

outcome api_offset_planar_wire(BODY* wire_body, law* dist_law, law* twist_law, const SPAunit_vector& normal,
                               BODY*& offset_wire, sg_gap_type gap_type, logical trim, logical zero_length,
                               AcisOptions*) {
    (void)trim;
    (void)zero_length;
    BODY* out = nullptr;
    API_BEGIN
        check_live(wire_body);
        if (!dist_law) sys_error(kernel_err::NULL_ENTITY);
        double d = 0.0;
        if (!dist_law->is_constant(&d)) sys_error(kernel_err::NOT_SUPPORTED);
        double tw = 0.0;
        if (twist_law && (!twist_law->is_constant(&tw) || tw != 0.0)) sys_error(kernel_err::NOT_SUPPORTED);
        occ_body_converter conv;
        TopoDS_Wire w = wire_of(conv, wire_body);
        out = guarded(build_err::OFFSET_FAILED, [&]() -> BODY* {
            // The wire must lie in a plane with the given normal.
            gp_Dir n = occ_dir(normal);
            TopoDS_Vertex v1, v2;
            TopExp::Vertices(w, v1, v2);
            gp_Pln pln(BRep_Tool::Pnt(v1), n);
            for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) {
                double f, l;
                Handle(Geom_Curve) h = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
                for (int i = 0; i <= 8; ++i)
                    if (pln.Distance(h->Value(f + (l - f) * i / 8.0)) > kernel_tol::linear) sys_error(build_err::NOT_PLANAR);
            }
            const bool closed = !v1.IsNull() && v1.IsSame(v2);
            // Open Cascade offsets to the outside of a face (the side away from its material),
            // and the face it is given bounds the area inside the wire whichever way the wire
            // runs. The left of the wire seen from the normal is inside when the wire runs
            // counter-clockwise about the normal (a positive distance is then a negative Open
            // Cascade offset) and outside when it runs clockwise. An open wire's positive Open
            // Cascade offset goes to its right seen from the normal.
            const double left_is_inside = closed && turning_about(w, n) < 0.0 ? -1.0 : 1.0;
            TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(BRep_Tool::Pnt(v1), n), w, Standard_True).Face();
            BRepOffsetAPI_MakeOffset mo(face, gap_type == sg_arc ? GeomAbs_Arc : GeomAbs_Intersection,
                                        closed ? Standard_False : Standard_True);
            mo.Perform(-d * left_is_inside);
            if (!mo.IsDone()) sys_error(build_err::OFFSET_FAILED);
            TopoDS_Shape res = mo.Shape();
            TopExp_Explorer ex(res, TopAbs_WIRE);
            if (!ex.More()) sys_error(build_err::OFFSET_FAILED);
            return wire_body_from_shape(TopoDS::Wire(ex.Current()));
        });
    API_END
    if (result.ok()) offset_wire = out;
    return result;
}

outcome api_offset_planar_wire(BODY* wire_body, double distance, const SPAunit_vector& normal, BODY*& offset_wire,
                               sg_gap_type gap_type, AcisOptions* ao) {
    constant_law* l = new constant_law(distance);
    outcome r = api_offset_planar_wire(wire_body, l, nullptr, normal, offset_wire, gap_type, TRUE, FALSE, ao);
    l->remove();
    return r;
}

outcome api_edge_spring(const SPAposition& axis_point, const SPAunit_vector& axis_dir, const SPAposition& start_pos,
                        logical right_handed, int helix_count, double thread_distance, double rotation_angle,
                        EDGE*& edge, AcisOptions*) {
    edge = nullptr;
    EDGE* made = nullptr;
    API_BEGIN
        if (helix_count < 1 || !(rotation_angle > 0.0) || !std::isfinite(thread_distance))
            sys_error(kernel_err::BAD_ARGUMENT);
        const SPAvector ax = normalise(SPAvector(axis_dir));
        const SPAvector rel = start_pos - axis_point;
        const SPAvector radial = rel - (rel % ax) * ax;
        const double r = radial.len();
        if (r < SPAresabs) sys_error(kernel_err::DEGENERATE);
        const SPAposition base = start_pos - radial;      // axis point level with the start
        const double k = thread_distance / (2.0 * M_PI);   // rise per radian
        // The helix is a straight line in the parameter plane (angle, height) of the cylinder
        // through the start; its 3-D curve is built from that line.
        Handle(Geom_BSplineCurve) bs = guarded(kernel_err::NOT_SUPPORTED, [&] {
            gp_Ax3 frame(occ_pnt(base), occ_dir(ax), occ_dir(radial));
            Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(frame, r);
            const double du = right_handed ? 1.0 : -1.0;
            const double norm = std::sqrt(1.0 + k * k);
            Handle(Geom2d_Line) l2 = new Geom2d_Line(gp_Pnt2d(0.0, 0.0), gp_Dir2d(du / norm, k / norm));
            TopoDS_Edge e = BRepBuilderAPI_MakeEdge(l2, cyl, 0.0, rotation_angle * norm).Edge();
            if (!BRepLib::BuildCurves3d(e, kernel_tol::occ_confusion, GeomAbs_C2, 14, 2000)) sys_error(kernel_err::NOT_SUPPORTED);
            double f, l;
            Handle(Geom_Curve) c3 = BRep_Tool::Curve(e, f, l);
            Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c3);
            if (b.IsNull()) sys_error(kernel_err::NOT_SUPPORTED);
            b = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
            if (f > b->FirstParameter() + kernel_tol::rounding || l < b->LastParameter() - kernel_tol::rounding) b->Segment(f, l);
            return b;
        });
        bs3_curve b3 = bs3_curve_from_occ(bs);
        INTCURVE* ic = new INTCURVE(b3);
        bs3_curve_delete(b3);
        const SPAinterval pr = ic->equation().param_range();
        VERTEX* va = new VERTEX(new APOINT(ic->equation().eval_position(pr.start_pt())));
        VERTEX* vb = new VERTEX(new APOINT(ic->equation().eval_position(pr.end_pt())));
        made = new EDGE(va, vb, ic, FORWARD);
        made->set_param_range(&pr);
    API_END
    if (result.ok()) edge = made;
    return result;
}

outcome api_clean_wire(BODY* wire_body, AcisOptions*) {
    API_BEGIN
        check_live(wire_body);
        std::vector<WIRE*> ws;
        wires_of_body(wire_body, ws);
        if (ws.empty()) sys_error(kernel_err::WRONG_TYPE, wire_body);
        for (WIRE* w : ws) {
            bool changed = true;
            while (changed) {
                changed = false;
                ENTITY_LIST chain;
                check_outcome(api_wire_to_chain(w, chain));
                for (int i = 0; i + 1 < chain.count() && !changed; ++i) {
                    COEDGE* a = static_cast<COEDGE*>(chain[i]);
                    COEDGE* b = static_cast<COEDGE*>(chain[i + 1]);
                    EDGE* ea = a->edge();
                    EDGE* eb = b->edge();
                    if (ea == eb || !ea->geometry() || !eb->geometry()) continue;
                    if (a->sense() != b->sense() || ea->sense() != eb->sense()) continue;
                    EDGE* first = a->sense() == FORWARD ? ea : eb;
                    EDGE* second = a->sense() == FORWARD ? eb : ea;
                    if (first->end() != second->start()) continue;
                    const curve& c1 = first->geometry()->equation();
                    const curve& c2 = second->geometry()->equation();
                    if (!c1.same_curve(c2, SPAresabs)) {
                        // Collinear straights running the same way: put the second on the first's
                        // line before joining.
                        if (!is_straight(&c1) || !is_straight(&c2)) continue;
                        const SPAvector d1 = first->end_pos() - first->start_pos();
                        const SPAvector d2 = second->end_pos() - second->start_pos();
                        if ((d1 * d2).len() > SPAresnor * d1.len() * d2.len() || d1 % d2 <= 0.0) continue;
                        SPAposition foot;
                        c1.point_perp(second->end_pos(), foot);
                        if (!same_point(foot, second->end_pos())) continue;
                        const double t0 = first->param_range().end_pt();
                        double t1 = c1.param(second->end_pos());
                        if (first->sense() == REVERSED) t1 = -t1;
                        second->set_geometry(first->geometry());
                        SPAinterval r(t0, t1);
                        second->set_param_range(&r);
                    }
                    check_outcome(api_merge_edges(first, second));
                    changed = true;
                }
            }
        }
    API_END
    return result;
}
