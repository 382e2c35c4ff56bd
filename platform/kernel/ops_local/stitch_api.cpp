// Stitching, gap tightening, simplification and face merging (see stitch_api.h).
#include "kernel/ops_local/stitch_api.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BRepLib.hxx>
#include <BRepTools_History.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <GeomLProp_SLProps.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/ops_local/occ_sew.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/geom/tolerances.h"

// Joins bodies along matching edges, closes gaps, turns flat splines into planes and straight ones
// into lines, and merges faces that share a surface. Stitching, tightening and merging convert the
// body to an Open CASCADE shape, change it there, and write it back with the history of the
// change. The same converter must serve both ways, because it links the shapes to the kernel's
// entities. Simplification skips that round trip and swaps the geometry of faces and edges in
// place. Unless overridden, the stitching tolerance is SPAresabs.
double stitch_options::max_stitch_tol() const { return SPAresabs; }

namespace {


// Options can widen the tolerance but not take it below SPAresabs: a maximum of 0 still gives
// SPAresabs.
double stitch_tol(const stitch_options* o) {
    return std::max(o ? o->max_stitch_tol() : SPAresabs, SPAresabs);
}

// Sews the bodies into the first one (the others are deleted); the result's lumps are then
// separated into bodies of their own when there are several and `separate` is set.
void stitch_bodies(const std::vector<BODY*>& bodies, const stitch_options* opts, bool separate,
                   ENTITY_LIST* outputs, ENTITY_LIST* news) {
    if (bodies.empty()) sys_error(kernel_err::BAD_ARGUMENT);
    // One converter takes all the bodies, so that the single history from the sewing can be traced
    // back to entities of each of them.
    occ_body_converter conv;
    std::vector<TopoDS_Shape> shapes;
    for (BODY* b : bodies) shapes.push_back(conv.to_shape(b));
    const bool orient = opts ? opts->get_fix_body_orientation() : true;
    occ_sew::result r = occ_sew::sew(shapes, stitch_tol(opts), true, orient);
    occ_result_builder rb(conv);
    rb.apply(bodies.front(), r.shape, r.history);
    // Sewing at SPAresabs bridges no gap wide enough to need tolerant edges or vertices, so the
    // extra conversion is spared.
    if (stitch_tol(opts) > SPAresabs) settle_tolerances(bodies.front());
    // The other bodies go only after the result is applied, since the converter still refers to
    // their entities until then.
    for (std::size_t i = 1; i < bodies.size(); ++i) check_outcome(api_del_entity(bodies[i]));
    BODY* main = bodies.front();
    if (separate && main->lump() && main->lump()->next()) {
        int n = 0;
        BODY** parts = nullptr;
        check_outcome(api_separate_body(main, n, parts));
        for (int i = 0; i < n; ++i) {
            if (outputs) outputs->add(parts[i]);
            // The first part counts as the stitched body and the rest as new: three lumps give
            // three outputs and two new bodies.
            if (news && i > 0) news->add(parts[i]);
        }
        delete[] parts;
    } else if (outputs) {
        outputs->add(main);
    }
}

}  // namespace

outcome api_stitch(BODY* blank, BODY* tool, logical split, AcisOptions* ao) {
    (void)split;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(blank);
        check_live(tool);
        // The second body is deleted after sewing, so passing one body twice would delete the
        // result itself.
        if (blank == tool) sys_error(kernel_err::BAD_ARGUMENT, blank);
        stitch_bodies({blank, tool}, nullptr, false, nullptr, nullptr);
    API_END
    return result;
}

outcome api_stitch(const ENTITY_LIST& to_be_stitched, ENTITY_LIST& output_bodies, ENTITY_LIST& new_bodies,
                   stitch_options* opts, AcisOptions* ao) {
    // Filled locally and handed over only on success, so a failed call leaves the caller's lists
    // as they were.
    ENTITY_LIST outs, news;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        std::vector<BODY*> bodies;
        for (ENTITY* e : to_be_stitched) {
            check_live(e);
            BODY* b = is_BODY(e) ? static_cast<BODY*>(e) : get_owning_body(e);
            if (!b) {
                if (!is_FACE(e)) sys_error(kernel_err::WRONG_TYPE, e);
                // A free face: it gets a body of its own first.
                FACE* faces[] = {static_cast<FACE*>(e)};
                check_outcome(api_mk_by_faces(nullptr, 1, faces, b));
            }
            // Several faces of one body bring it in once; a second entry would sew its faces twice
            // and then delete the body that holds the result. The first body found is the one that
            // receives it.
            if (std::find(bodies.begin(), bodies.end(), b) == bodies.end()) bodies.push_back(b);
        }
        if (bodies.empty()) sys_error(kernel_err::BAD_ARGUMENT);
        stitch_bodies(bodies, opts, true, &outs, &news);
    API_END
    if (result.ok()) {
        output_bodies.add(outs);
        new_bodies.add(news);
    }
    return result;
}

outcome api_stitch(BODY* body, const ENTITY_LIST& edges, stitch_options* opts, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        for (ENTITY* e : edges) {
            check_live(e);
            if (get_owning_body(e) != body) sys_error(kernel_err::BAD_ARGUMENT, e);
        }
        // With a single body its own faces are sewn to each other, and separate lumps stay
        // together in it.
        stitch_bodies({body}, opts, false, nullptr, nullptr);
    API_END
    return result;
}

outcome api_tighten_gaps(BODY* body, double tolerance, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        // Written as a negation so that NaN is refused along with zero and negative values.
        if (!(tolerance > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
        occ_body_converter conv;
        const TopoDS_Shape s = conv.to_shape(body);
        occ_sew::result r = occ_sew::sew({s}, tolerance, true, true);
        ops_occ::guarded([&] {
            BRepLib::SameParameter(r.shape, tolerance, Standard_True);
            // Brings every tolerance into the range from SPAresabs to the given one: with 0.1
            // allowed, a vertex at 0.5 comes down to 0.1. The call to settle_tolerances measures
            // again on the finished body.
            ShapeFix_ShapeTolerance().LimitTolerance(r.shape, SPAresabs, tolerance);
        });
        occ_result_builder rb(conv);
        rb.apply(body, r.shape, r.history);
        settle_tolerances(body);
    API_END
    return result;
}

namespace {

// The plane a spline surface lies in, with the spline's normal direction; null when not planar.
PLANE* plane_of(const SURFACE* s, double tol) {
    Handle(Geom_Surface) h = occ_surface(s->equation());
    // A surface that is already a plane also gives null, so the caller leaves that face and its
    // p-curves untouched.
    if (h.IsNull() || h->IsKind(STANDARD_TYPE(Geom_Plane))) return nullptr;
    GeomLib_IsPlanarSurface pl(h, tol);
    if (!pl.IsPlanar()) return nullptr;
    gp_Pln p = pl.Plan();
    double u1, u2, v1, v2;
    h->Bounds(u1, u2, v1, v2);
    auto mid = [](double a, double b) {
        // A direction without a finite bound is sampled at parameter 0; one from 0 to 4 is sampled
        // at 2.
        if (Precision::IsInfinite(a) || Precision::IsInfinite(b)) return 0.0;
        return 0.5 * (a + b);
    };
    GeomLProp_SLProps props(h, mid(u1, u2), mid(v1, v2), 1, tol);
    gp_Dir n = p.Axis().Direction();
    // The fitted plane may point either way. The caller keeps the face's sense, so a normal
    // opposite to the spline's would turn the face inside out. Where the spline has no normal at
    // the sample point, the fitted direction stands.
    if (props.IsNormalDefined() && props.Normal().Dot(n) < 0) n.Reverse();
    return new PLANE(spa_pos(p.Location()), spa_dir(n));
}

// A straight line matching a spline curve within tol, or null.
STRAIGHT* straight_of(const CURVE* c, double tol) {
    if (!is_INTCURVE(c)) return nullptr;
    Handle(Geom_Curve) h = occ_curve(c->equation());
    Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(h);
    if (bs.IsNull() || bs->NbPoles() < 2) return nullptr;
    const gp_Pnt a = bs->Pole(1), b = bs->Pole(bs->NbPoles());
    // Ends this close, as on a closed curve, give no usable direction.
    if (a.Distance(b) <= tol) return nullptr;
    const gp_Dir d(gp_Vec(a, b));
    for (int i = 2; i < bs->NbPoles(); ++i) {
        gp_Vec ap(a, bs->Pole(i));
        // The cross product with a unit direction is the pole's distance from the line: for a line
        // along x through the origin, a pole at (3, 0.002, 0) gives 0.002 and fails a tolerance of
        // 0.001. A spline with positive weights stays within the hull of its poles, so testing the
        // poles bounds the whole curve.
        if (ap.Crossed(gp_Vec(d)).Magnitude() > tol) return nullptr;
    }
    // A line parametrised like the curve is not needed: edges keep their vertices and take the
    // line's own parameters.
    return new STRAIGHT(spa_pos(a), spa_dir(d));
}

int simplify_faces(const std::vector<FACE*>& faces, double tol) {
    int n = 0;
    for (FACE* f : faces) {
        if (!f->geometry() || !is_SPLINE(f->geometry())) continue;
        PLANE* p = ops_occ::guarded([&] { return plane_of(f->geometry(), tol); });
        if (!p) continue;
        f->set_geometry(p);
        // The p-curves were drawn in the spline's parameters and mean nothing on the plane.
        for (COEDGE* c : topo_edit::face_coedges(f))
            if (c->geometry()) c->set_geometry(nullptr);
        ++n;
    }
    return n;
}

int simplify_edges(const std::vector<EDGE*>& edges, double tol) {
    int n = 0;
    for (EDGE* e : edges) {
        if (!e->geometry()) continue;
        STRAIGHT* s = ops_occ::guarded([&] { return straight_of(e->geometry(), tol); });
        if (!s) continue;
        const SPAposition p0 = e->start_pos(), p1 = e->end_pos();
        e->set_geometry(s);
        e->set_sense(FORWARD);
        const straight& st = s->def();
        SPAinterval r(st.param(p0), st.param(p1));
        // The line runs from the first pole to the last, while the edge may run against it: a
        // start at parameter 5 and an end at 0 make the edge REVERSED, so that it still goes from
        // its start vertex to its end.
        if (r.start_pt() > r.end_pt()) {
            e->set_sense(REVERSED);
            r = SPAinterval(st.param(p1), st.param(p0));
        }
        (void)r;
        // The old range was in the spline's parameters, which the line does not share.
        e->set_param_range(nullptr);
        ++n;
    }
    return n;
}

}  // namespace

outcome api_simplify_entity(ENTITY* ent, simplify_options* opts, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(ent);
        const double tol = opts ? std::max(opts->get_simplification_tol(), SPAresabs) : kernel_tol::linear;
        std::vector<FACE*> faces;
        std::vector<EDGE*> edges;
        if (is_EDGE(ent)) {
            edges.push_back(static_cast<EDGE*>(ent));
        } else if (is_FACE(ent)) {
            faces.push_back(static_cast<FACE*>(ent));
            // These edges are shared, so simplifying one face also changes the curves its
            // neighbours are bounded by.
            edges = topo_edit::face_edges(static_cast<FACE*>(ent));
        } else {
            ENTITY_LIST fl, el;
            check_outcome(api_get_faces(ent, fl));
            check_outcome(api_get_edges(ent, el));
            for (ENTITY* f : fl) faces.push_back(static_cast<FACE*>(f));
            for (ENTITY* e : el) edges.push_back(static_cast<EDGE*>(e));
        }
        simplify_faces(faces, tol);
        simplify_edges(edges, tol);
    API_END
    return result;
}

outcome api_merge_faces(ENTITY* ent, int* merged, AcisOptions* ao) {
    int removed = 0;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(ent);
        // A face or edge only serves to find its body; the merge covers the whole body.
        BODY* body = is_BODY(ent) ? static_cast<BODY*>(ent) : get_owning_body(ent);
        if (!body) sys_error(kernel_err::WRONG_TYPE, ent);
        const int before = static_cast<int>(topo_edit::body_faces(body).size());
        occ_body_converter conv;
        const TopoDS_Shape s = conv.to_shape(body);
        // Edges and faces are both unified, but neighbouring spline curves or surfaces are not
        // joined into one.
        ShapeUpgrade_UnifySameDomain u(s, Standard_True, Standard_True, Standard_False);
        ops_occ::guarded([&] { u.Build(); });
        if (u.Shape().IsNull()) sys_error(kernel_err::API_FAILED, body);
        occ_result_builder rb(conv);
        rb.apply(body, u.Shape(), u.History());
        // Counted from the body itself: a box with one side in two coplanar pieces goes from 7
        // faces to 6, which gives 1.
        removed = before - static_cast<int>(topo_edit::body_faces(body).size());
    API_END
    if (merged) *merged = result.ok() ? removed : 0;
    return result;
}
