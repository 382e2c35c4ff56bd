// Construction of bodies, faces, edges and wires directly in the entity model.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

VERTEX* new_vertex(const SPAposition& p) { return new VERTEX(new APOINT(p)); }

// Vertices shared by position while one construction runs.
class vertex_pool {
public:
    VERTEX* at(const SPAposition& p) {
        for (auto& e : items_)
            if (same_point(e.first, p)) return e.second;
        VERTEX* v = new_vertex(p);
        items_.emplace_back(p, v);
        return v;
    }

private:
    std::vector<std::pair<SPAposition, VERTEX*>> items_;
};

// Links coedges into a closed ring (next / previous) in the given order.
void ring(const std::vector<COEDGE*>& cs) {
    const std::size_t n = cs.size();
    for (std::size_t i = 0; i < n; ++i) {
        cs[i]->set_next(cs[(i + 1) % n]);
        cs[(i + 1) % n]->set_previous(cs[i]);
    }
}

LOOP* make_loop(const std::vector<COEDGE*>& cs) {
    ring(cs);
    return new LOOP(cs.front());
}

// Chains loops into a face.
FACE* make_face(const std::vector<LOOP*>& loops, SURFACE* s, REVBIT sense = FORWARD) {
    for (std::size_t i = 0; i + 1 < loops.size(); ++i) loops[i]->set_next(loops[i + 1]);
    return new FACE(loops.empty() ? nullptr : loops.front(), nullptr, s, sense);
}

BODY* body_of_faces(const std::vector<FACE*>& faces) {
    for (std::size_t i = 0; i + 1 < faces.size(); ++i) faces[i]->set_next(faces[i + 1]);
    SHELL* sh = new SHELL(faces.empty() ? nullptr : faces.front());
    LUMP* l = new LUMP(sh);
    return new BODY(l);
}

// A straight edge between two vertices (range from 0 to the distance).
EDGE* line_edge(VERTEX* a, VERTEX* b) {
    const SPAvector d = b->position() - a->position();
    const double len = d.len();
    if (len <= SPAresabs) sys_error(kernel_err::DEGENERATE);
    STRAIGHT* st = new STRAIGHT(a->position(), normalise(d));
    EDGE* e = new EDGE(a, b, st, FORWARD);
    SPAinterval r(0.0, len);
    e->set_param_range(&r);
    return e;
}

// The edge joining two vertices, made once.
class edge_pool {
public:
    // The coedge running from a to b.
    COEDGE* coedge(VERTEX* a, VERTEX* b) {
        for (EDGE* e : edges_) {
            if (e->start() == a && e->end() == b) return new COEDGE(e, FORWARD);
            if (e->start() == b && e->end() == a) return new COEDGE(e, REVERSED);
        }
        EDGE* e = line_edge(a, b);
        edges_.push_back(e);
        return new COEDGE(e, FORWARD);
    }

private:
    std::vector<EDGE*> edges_;
};

// A planar polygon face from vertices in counter-clockwise order about the outward normal.
FACE* polygon_face(const std::vector<VERTEX*>& vs, const SPAunit_vector& normal, edge_pool& edges) {
    std::vector<COEDGE*> cs;
    for (std::size_t i = 0; i < vs.size(); ++i) cs.push_back(edges.coedge(vs[i], vs[(i + 1) % vs.size()]));
    LOOP* l = make_loop(cs);
    PLANE* pl = new PLANE(vs.front()->position(), normal);
    return make_face({l}, pl);
}

// An edge on an iso-line of a surface between parameters p0 < p1.
EDGE* iso_edge(curve* owned_line, double p0, double p1, VERTEX* a, VERTEX* b) {
    CURVE* c = make_curve(*owned_line);
    delete owned_line;
    if (!c) sys_error(kernel_err::NOT_SUPPORTED);
    EDGE* e = new EDGE(a, b, c, FORWARD);
    SPAinterval r(p0, p1);
    e->set_param_range(&r);
    return e;
}

// A face on the surface over the parameter box [u0, u1] x [v0, v1]: iso-line edges on the
// sides; a side that collapses to a point is left out (a pole, an apex) or, where the other
// direction runs round a whole period, becomes a point loop; a whole period in one direction
// leaves out the seam and gives one loop per remaining side.
FACE* patch_face(SURFACE* sf, double u0, double u1, double v0, double v1) {
    const surface& s = sf->equation();
    const double tol = kernel_tol::angle;
    const bool full_u = s.periodic_u() && std::fabs((u1 - u0) - s.param_period_u()) < tol;
    const bool full_v = s.periodic_v() && std::fabs((v1 - v0) - s.param_period_v()) < tol;
    // Orientation: loops run counter-clockwise about the surface normal.
    const SPApar_pos mid(0.5 * (u0 + u1), 0.5 * (v0 + v1));
    SPAposition p;
    SPAvector d1[2];
    s.eval(mid, p, d1);
    const bool uv_ccw = ((d1[0] * d1[1]) % s.eval_normal(mid)) > 0.0;

    vertex_pool pool;
    struct side {
        bool along_u;    // the side runs in u at constant v
        double fixed;
        double a, b;     // running parameter from a to b (walking direction)
    };
    // Counter-clockwise in (u, v): bottom (v0, u up), right (u1, v up), top (v1, u down), left.
    std::vector<side> sides = {{true, v0, u0, u1}, {false, u1, v0, v1}, {true, v1, u1, u0}, {false, u0, v1, v0}};
    if (!uv_ccw) {
        std::reverse(sides.begin(), sides.end());
        for (side& sd : sides) std::swap(sd.a, sd.b);
    }
    auto point = [&](const side& sd, double t) {
        return sd.along_u ? s.eval_position(SPApar_pos(t, sd.fixed)) : s.eval_position(SPApar_pos(sd.fixed, t));
    };
    auto degenerate = [&](const side& sd) {
        const SPAposition a = point(sd, sd.a), b = point(sd, sd.b), m = point(sd, 0.5 * (sd.a + sd.b));
        return same_point(a, b) && same_point(a, m);
    };
    auto make_side_coedge = [&](const side& sd) -> COEDGE* {
        const double lo = std::min(sd.a, sd.b), hi = std::max(sd.a, sd.b);
        VERTEX* va = pool.at(point(sd, lo));
        VERTEX* vb = pool.at(point(sd, hi));
        curve* line = sd.along_u ? s.u_param_line(sd.fixed) : s.v_param_line(sd.fixed);
        EDGE* e = iso_edge(line, lo, hi, va, vb);
        return new COEDGE(e, sd.a < sd.b ? FORWARD : REVERSED);
    };

    std::vector<LOOP*> loops;
    if (full_u || full_v) {
        for (const side& sd : sides) {
            const bool seam = full_u ? !sd.along_u : sd.along_u;
            if (seam || (full_u && full_v)) continue;
            if (degenerate(sd)) {
                // A point loop: an edge without a curve at the point.
                VERTEX* v = pool.at(point(sd, sd.a));
                EDGE* e = new EDGE(v, v, nullptr, FORWARD);
                loops.push_back(make_loop({new COEDGE(e, FORWARD)}));
                continue;
            }
            loops.push_back(make_loop({make_side_coedge(sd)}));
        }
    } else {
        std::vector<COEDGE*> cs;
        for (const side& sd : sides)
            if (!degenerate(sd)) cs.push_back(make_side_coedge(sd));
        if (cs.size() < 2) sys_error(kernel_err::DEGENERATE);
        loops.push_back(make_loop(cs));
    }
    return make_face(loops, sf);
}

// A closed elliptic edge with one vertex at parameter 0.
EDGE* closed_ellipse_edge(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major,
                          double ratio) {
    ELLIPSE* el = new ELLIPSE(centre, normal, major, ratio);
    VERTEX* v = new_vertex(el->equation().eval_position(0.0));
    EDGE* e = new EDGE(v, v, el, FORWARD);
    SPAinterval r(0.0, kTwoPi);
    e->set_param_range(&r);
    return e;
}

}  // namespace

outcome api_body(BODY*& body) {
    body = nullptr;
    API_BEGIN
        body = new BODY();
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

outcome api_make_cuboid(double x, double y, double z, BODY*& body) {
    body = nullptr;
    API_BEGIN
        if (!(x > SPAresabs && y > SPAresabs && z > SPAresabs)) sys_error(kernel_err::BAD_ARGUMENT);
        const double a = x / 2, b = y / 2, c = z / 2;
        // Corners: bottom 0..3 counter-clockwise seen from above, top 4..7 above them.
        VERTEX* v[8];
        const double px[4] = {-a, a, a, -a}, py[4] = {-b, -b, b, b};
        for (int i = 0; i < 4; ++i) {
            v[i] = new_vertex(SPAposition(px[i], py[i], -c));
            v[i + 4] = new_vertex(SPAposition(px[i], py[i], c));
        }
        edge_pool edges;
        std::vector<FACE*> faces;
        faces.push_back(polygon_face({v[0], v[3], v[2], v[1]}, SPAunit_vector(0, 0, -1), edges));   // bottom
        faces.push_back(polygon_face({v[4], v[5], v[6], v[7]}, SPAunit_vector(0, 0, 1), edges));    // top
        faces.push_back(polygon_face({v[0], v[1], v[5], v[4]}, SPAunit_vector(0, -1, 0), edges));   // front
        faces.push_back(polygon_face({v[1], v[2], v[6], v[5]}, SPAunit_vector(1, 0, 0), edges));    // right
        faces.push_back(polygon_face({v[2], v[3], v[7], v[6]}, SPAunit_vector(0, 1, 0), edges));    // back
        faces.push_back(polygon_face({v[3], v[0], v[4], v[7]}, SPAunit_vector(-1, 0, 0), edges));   // left
        body = body_of_faces(faces);
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

outcome api_make_frustum(double height, double radius1, double radius2, double top, BODY*& body) {
    body = nullptr;
    API_BEGIN
        if (!(height > SPAresabs && radius1 > SPAresabs && radius2 > SPAresabs && top >= 0.0))
            sys_error(kernel_err::BAD_ARGUMENT);
        const double ratio = radius2 / radius1;
        const SPAunit_vector zaxis(0, 0, 1);
        const SPAposition base(0, 0, 0), apex_c(0, 0, height);
        // Side surface: a cone through both ends, widening along its axis.
        const double slope = top - radius1;
        const double len = std::sqrt(slope * slope + height * height);
        CONE* side_surf = nullptr;
        if (std::fabs(slope) <= SPAresabs) {
            side_surf = new CONE(cone(base, zaxis, SPAvector(radius1, 0, 0), ratio, 0.0, 1.0));
        } else if (slope > 0) {
            side_surf = new CONE(cone(base, zaxis, SPAvector(radius1, 0, 0), ratio, slope / len, height / len));
        } else {
            side_surf = new CONE(cone(base, -zaxis, SPAvector(radius1, 0, 0), ratio, -slope / len, height / len));
        }
        EDGE* bottom = closed_ellipse_edge(base, zaxis, SPAvector(radius1, 0, 0), ratio);
        std::vector<LOOP*> side_loops;
        std::vector<FACE*> faces;
        // Bottom cap (normal -z) runs against the curve; the side face runs with it.
        FACE* bottom_face = make_face({make_loop({new COEDGE(bottom, REVERSED)})}, new PLANE(base, -zaxis));
        side_loops.push_back(make_loop({new COEDGE(bottom, FORWARD)}));
        faces.push_back(bottom_face);
        if (top > SPAresabs) {
            EDGE* upper = closed_ellipse_edge(apex_c, zaxis, SPAvector(top, 0, 0), ratio);
            faces.push_back(make_face({make_loop({new COEDGE(upper, FORWARD)})}, new PLANE(apex_c, zaxis)));
            side_loops.push_back(make_loop({new COEDGE(upper, REVERSED)}));
        } else {
            // Apex: a point loop on an edge without a curve.
            VERTEX* apex = new_vertex(apex_c);
            EDGE* pt = new EDGE(apex, apex, nullptr, FORWARD);
            side_loops.push_back(make_loop({new COEDGE(pt, FORWARD)}));
        }
        faces.insert(faces.begin() + 1, make_face(side_loops, side_surf));
        body = body_of_faces(faces);
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

outcome api_make_sphere(double radius, BODY*& body) {
    body = nullptr;
    API_BEGIN
        if (!(radius > SPAresabs)) sys_error(kernel_err::BAD_ARGUMENT);
        FACE* f = new FACE(nullptr, nullptr, new SPHERE(SPAposition(0, 0, 0), radius), FORWARD);
        body = body_of_faces({f});
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

outcome api_make_planar_disk(const SPAposition& centre, const SPAunit_vector& normal, double radius, FACE*& face) {
    face = nullptr;
    API_BEGIN
        if (!(radius > SPAresabs) || normal.len() < 0.5) sys_error(kernel_err::BAD_ARGUMENT);
        PLANE* pl = new PLANE(centre, normal);
        SPAvector major = pl->def().u_deriv();
        major = normalise(major) * radius;
        EDGE* e = closed_ellipse_edge(centre, normal, major, 1.0);
        face = make_face({make_loop({new COEDGE(e, FORWARD)})}, pl);
    API_END
    if (!result.ok()) face = nullptr;
    return result;
}

outcome api_face_plane(const SPAposition& centre, double width, double height, const SPAvector* normal, FACE*& face,
                       AcisOptions*) {
    face = nullptr;
    API_BEGIN
        const SPAvector n = normal ? *normal : SPAvector(0, 0, 1);
        if (!(width > SPAresabs && height > SPAresabs) || n.len() < SPAresnor) sys_error(kernel_err::BAD_ARGUMENT);
        const SPAunit_vector un = normalise(n);
        const plane probe(centre, un);
        const SPAunit_vector u = normalise(probe.u_deriv());
        const SPAunit_vector v = normalise(un * u);
        const SPAposition p0 = centre - (width / 2) * u - (height / 2) * v;
        // Corners counter-clockwise about the normal: 0 -> 1 along u, 0 -> 3 along v.
        std::vector<VERTEX*> vs = {new_vertex(p0), new_vertex(p0 + width * u), new_vertex(p0 + width * u + height * v),
                                   new_vertex(p0 + height * v)};
        edge_pool edges;
        face = polygon_face(vs, un, edges);
    API_END
    if (!result.ok()) face = nullptr;
    return result;
}

outcome api_make_cnface(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
                        double radius_ratio, double sine_angle, double cosine_angle, double start_angle,
                        double end_angle, double height, FACE*& face) {
    face = nullptr;
    API_BEGIN
        if (!(height > SPAresabs) || !(end_angle > start_angle) || end_angle - start_angle > kTwoPi + kernel_tol::angle)
            sys_error(kernel_err::BAD_ARGUMENT);
        CONE* c = new CONE(cone(centre, normal, major_axis, radius_ratio, sine_angle, cosine_angle));
        // u runs along the generator: the height is reached at u = height / cosine.
        const double u1 = height / cosine_angle;
        face = patch_face(c, 0.0, u1, start_angle, end_angle);
    API_END
    if (!result.ok()) face = nullptr;
    return result;
}

outcome api_make_spface(const SPAposition& centre, double radius, const SPAunit_vector& uv_origin_dir,
                        const SPAunit_vector& pole_dir, double start_lat, double end_lat, double start_lon,
                        double end_lon, FACE*& face) {
    face = nullptr;
    API_BEGIN
        const double half_pi = kTwoPi / 4;
        if (!(radius > SPAresabs) || !(end_lat > start_lat) || start_lat < -half_pi - kernel_tol::angle ||
            end_lat > half_pi + kernel_tol::angle || !(end_lon > start_lon) || end_lon - start_lon > kTwoPi + kernel_tol::angle)
            sys_error(kernel_err::BAD_ARGUMENT);
        SPHERE* s = new SPHERE(sphere(centre, radius, uv_origin_dir, pole_dir));
        const bool whole = start_lat <= -half_pi + kernel_tol::angle && end_lat >= half_pi - kernel_tol::angle &&
                           end_lon - start_lon >= kTwoPi - kernel_tol::angle;
        face = whole ? new FACE(nullptr, nullptr, s, FORWARD)
                     : patch_face(s, std::max(start_lat, -half_pi), std::min(end_lat, half_pi), start_lon, end_lon);
    API_END
    if (!result.ok()) face = nullptr;
    return result;
}

outcome api_make_trface(const SPAposition& centre, const SPAunit_vector& normal, double major_radius,
                        double minor_radius, const SPAposition& uv_origin, double tube_start, double tube_end,
                        double sweep_start, double sweep_end, FACE*& face) {
    face = nullptr;
    API_BEGIN
        if (!(minor_radius > SPAresabs) || !(tube_end > tube_start) || !(sweep_end > sweep_start))
            sys_error(kernel_err::BAD_ARGUMENT);
        SPAvector od = uv_origin - centre;
        od = od - (od % normal) * normal;
        const SPAunit_vector dir = od.len() > SPAresabs ? normalise(od) : SPAunit_vector();
        TORUS* t = new TORUS(torus(centre, normal, major_radius, minor_radius, dir));
        const bool whole = t->equation().periodic_u() && t->equation().periodic_v() &&
                           tube_end - tube_start >= kTwoPi - kernel_tol::angle && sweep_end - sweep_start >= kTwoPi - kernel_tol::angle;
        face = whole ? new FACE(nullptr, nullptr, t, FORWARD) : patch_face(t, tube_start, tube_end, sweep_start, sweep_end);
    API_END
    if (!result.ok()) face = nullptr;
    return result;
}

// ---------------------------------------------------------------------------------------------
outcome api_create_point(const SPAposition& p, APOINT*& point) {
    point = nullptr;
    API_BEGIN
        point = new APOINT(p);
    API_END
    if (!result.ok()) point = nullptr;
    return result;
}

outcome api_mk_ed_line(const SPAposition& start, const SPAposition& end, EDGE*& edge) {
    edge = nullptr;
    API_BEGIN
        if (same_point(start, end)) sys_error(kernel_err::DEGENERATE);
        edge = line_edge(new_vertex(start), new_vertex(end));
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}

outcome api_mk_ed_ellipse(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
                          double radius_ratio, double start_angle, double end_angle, EDGE*& edge) {
    edge = nullptr;
    API_BEGIN
        if (!(end_angle > start_angle) || end_angle - start_angle > kTwoPi + kernel_tol::angle) sys_error(kernel_err::BAD_ARGUMENT);
        ELLIPSE* el = new ELLIPSE(centre, normal, major_axis, radius_ratio);
        const bool full = end_angle - start_angle >= kTwoPi - kernel_tol::angle;
        VERTEX* a = new_vertex(el->equation().eval_position(start_angle));
        VERTEX* b = full ? a : new_vertex(el->equation().eval_position(end_angle));
        edge = new EDGE(a, b, el, FORWARD);
        SPAinterval r(start_angle, full ? start_angle + kTwoPi : end_angle);
        edge->set_param_range(&r);
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}

namespace {
EDGE* edge_on_intcurve(INTCURVE* ic) {
    const curve& c = ic->equation();
    const SPAinterval r = c.param_range();
    const SPAposition a = c.eval_position(r.start_pt()), b = c.eval_position(r.end_pt());
    VERTEX* va = new_vertex(a);
    VERTEX* vb = same_point(a, b) ? va : new_vertex(b);
    EDGE* e = new EDGE(va, vb, ic, FORWARD);
    e->set_param_range(&r);
    return e;
}
}  // namespace

outcome api_mk_ed_cubic(int num_pts, const SPAposition pts[], const SPAvector& start_dir, const SPAvector& end_dir,
                        double fit_tol, EDGE*& edge) {
    edge = nullptr;
    API_BEGIN
        if (num_pts < 2 || !pts) sys_error(kernel_err::BAD_ARGUMENT);
        SPAunit_vector sd, ed;
        const bool has_s = start_dir.len() > SPAresnor, has_e = end_dir.len() > SPAresnor;
        if (has_s) sd = normalise(start_dir);
        if (has_e) ed = normalise(end_dir);
        bs3_curve bs = bs3_curve_interp(num_pts, pts, has_s ? &sd : nullptr, has_e ? &ed : nullptr);
        if (!bs) sys_error(kernel_err::DEGENERATE);
        INTCURVE* ic = nullptr;
        try {
            ic = new INTCURVE(bs);
        } catch (...) {
            bs3_curve_delete(bs);
            throw;
        }
        bs3_curve_delete(bs);
        edge = edge_on_intcurve(ic);
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}

outcome api_mk_ed_bs3_curve(bs3_curve bs, EDGE*& edge) {
    edge = nullptr;
    API_BEGIN
        if (!bs) sys_error(kernel_err::BAD_ARGUMENT);
        edge = edge_on_intcurve(new INTCURVE(bs));
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}

// ---------------------------------------------------------------------------------------------
namespace {

// Puts a wire into the first shell of the body (made when missing).
void add_wire_to_body(BODY* b, WIRE* w) {
    if (!b->lump()) {
        LUMP* l = new LUMP(new SHELL());
        b->set_lump(l);
        l->set_body(b);
    }
    LUMP* l = b->lump();
    if (!l->shell()) {
        SHELL* s = new SHELL();
        l->set_shell(s);
        s->set_lump(l);
    }
    SHELL* s = l->shell();
    WIRE* last = s->wire();
    while (last && last->next()) last = last->next();
    if (last)
        last->set_next(w);
    else
        s->set_wire(w);
    w->set_shell(s);
}

// The vertex of e at position p, or null.
VERTEX* end_at(EDGE* e, const SPAposition& p) {
    if (same_point(e->start_pos(), p)) return e->start();
    if (same_point(e->end_pos(), p)) return e->end();
    return nullptr;
}

// Replaces vertex gone by keep on the edge (coincident end vertices of a chain).
void merge_vertex(EDGE* e, VERTEX* gone, VERTEX* keep) {
    if (gone == keep) return;
    if (e->start() == gone) e->set_start(keep);
    if (e->end() == gone) e->set_end(keep);
    keep->add_edge(e);
    gone->delete_edge(e);
    if (gone->count_edges() == 0) gone->lose();
}

// One wire of the edges in chain order.
WIRE* chain_wire(const std::vector<EDGE*>& edges) {
    const std::size_t n = edges.size();
    std::vector<REVBIT> sense(n, FORWARD);
    if (n > 1) {
        // Sense of the first edge: its end meets the second edge.
        EDGE* e0 = edges[0];
        EDGE* e1 = edges[1];
        if (end_at(e1, e0->end_pos()))
            sense[0] = FORWARD;
        else if (end_at(e1, e0->start_pos()))
            sense[0] = REVERSED;
        else
            sys_error(kernel_err::BAD_TOPOLOGY, e0, e1);
        for (std::size_t i = 1; i < n; ++i) {
            EDGE* prev = edges[i - 1];
            VERTEX* joint = sense[i - 1] == FORWARD ? prev->end() : prev->start();
            EDGE* e = edges[i];
            VERTEX* here = end_at(e, joint->position());
            if (!here) sys_error(kernel_err::BAD_TOPOLOGY, prev, e);
            sense[i] = (here == e->start()) ? FORWARD : REVERSED;
            merge_vertex(e, here, joint);
        }
    }
    // A closed chain: the last end meets the first start. One edge closes when it is a closed
    // curve (its middle lies away from its ends: a copied circle has two vertices at one place);
    // two edges close unless they run out and back along one path.
    if (n > 0) {
        VERTEX* first = sense[0] == FORWARD ? edges[0]->start() : edges[0]->end();
        EDGE* last = edges[n - 1];
        VERTEX* last_end = sense[n - 1] == FORWARD ? last->end() : last->start();
        bool closes = n > 2;
        if (n == 1) closes = first && !same_point(last->mid_pos(), first->position());
        if (n == 2) closes = !same_point(edges[0]->mid_pos(), edges[1]->mid_pos());
        if (first && last_end && last_end != first && same_point(last_end->position(), first->position()) && closes)
            merge_vertex(last, last_end, first);
    }
    std::vector<COEDGE*> cs;
    for (std::size_t i = 0; i < n; ++i) {
        if (edges[i]->coedge()) sys_error(kernel_err::BAD_ARGUMENT, edges[i]);   // already used
        cs.push_back(new COEDGE(edges[i], sense[i]));
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        cs[i]->set_next(cs[i + 1]);
        cs[i + 1]->set_previous(cs[i]);
    }
    VERTEX* s = cs.front()->start();
    VERTEX* e = cs.back()->end();
    if (s == e) {
        cs.back()->set_next(cs.front());
        cs.front()->set_previous(cs.back());
    } else {
        // Open ends point at themselves.
        cs.front()->set_previous(cs.front());
        cs.back()->set_next(cs.back());
    }
    return new WIRE(cs.front());
}

}  // namespace

outcome api_make_wire(BODY* in_body, int num_pts, const SPAposition pts[], BODY*& body) {
    body = nullptr;
    API_BEGIN
        if (num_pts < 1 || !pts) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<VERTEX*> vs;
        WIRE* extend = nullptr;
        COEDGE* tail = nullptr;
        if (in_body) {
            ENTITY_LIST wires;
            api_get_wires(in_body, wires);
            if (wires.iteration_count() > 0) {
                extend = static_cast<WIRE*>(wires[0]);
                COEDGE* c = extend->coedge();
                while (c && c->next() && c->next() != c && c->next() != extend->coedge()) c = c->next();
                tail = c;
                if (tail) vs.push_back(tail->end());
            }
        }
        for (int i = 0; i < num_pts; ++i) {
            if (!vs.empty() && same_point(vs.back()->position(), pts[i])) continue;
            vs.push_back(new_vertex(pts[i]));
        }
        if (vs.size() < 2) sys_error(kernel_err::DEGENERATE);
        std::vector<EDGE*> edges;
        for (std::size_t i = 0; i + 1 < vs.size(); ++i) edges.push_back(line_edge(vs[i], vs[i + 1]));
        if (extend && tail) {
            COEDGE* prev = tail;
            for (EDGE* e : edges) {
                COEDGE* c = new COEDGE(e, FORWARD);
                prev->set_next(c);
                c->set_previous(prev);
                c->set_wire(extend);
                prev = c;
            }
            prev->set_next(prev);
            body = in_body;
        } else {
            WIRE* w = chain_wire(edges);
            body = in_body ? in_body : new BODY();
            add_wire_to_body(body, w);
        }
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

outcome api_make_ewire(int num_edges, EDGE* edges[], BODY*& body) {
    body = nullptr;
    API_BEGIN
        if (num_edges < 1 || !edges) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<EDGE*> es(edges, edges + num_edges);
        for (EDGE* e : es) {
            if (!e) sys_error(kernel_err::NULL_ENTITY);
            if (e->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, e);
        }
        WIRE* w = chain_wire(es);
        body = new BODY();
        add_wire_to_body(body, w);
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

outcome api_make_ewires(int num_edges, EDGE* edges[], int& num_bodies, BODY**& bodies) {
    num_bodies = 0;
    bodies = nullptr;
    std::vector<BODY*> made;
    API_BEGIN
        if (num_edges < 1 || !edges) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<EDGE*> left(edges, edges + num_edges);
        for (EDGE* e : left)
            if (!e || e->is_deleted()) sys_error(kernel_err::NULL_ENTITY);
        while (!left.empty()) {
            // Grow a chain from the first free edge at both ends.
            std::vector<EDGE*> chain = {left.front()};
            left.erase(left.begin());
            SPAposition head = chain.front()->start_pos(), tail = chain.front()->end_pos();
            bool grown = true;
            while (grown && !same_point(head, tail)) {
                grown = false;
                for (std::size_t i = 0; i < left.size(); ++i) {
                    EDGE* e = left[i];
                    if (same_point(e->start_pos(), tail) || same_point(e->end_pos(), tail)) {
                        tail = same_point(e->start_pos(), tail) ? e->end_pos() : e->start_pos();
                        chain.push_back(e);
                    } else if (same_point(e->start_pos(), head) || same_point(e->end_pos(), head)) {
                        head = same_point(e->start_pos(), head) ? e->end_pos() : e->start_pos();
                        chain.insert(chain.begin(), e);
                    } else {
                        continue;
                    }
                    left.erase(left.begin() + i);
                    grown = true;
                    break;
                }
            }
            BODY* b = new BODY();
            add_wire_to_body(b, chain_wire(chain));
            made.push_back(b);
        }
    API_END
    if (result.ok()) {
        num_bodies = static_cast<int>(made.size());
        bodies = new BODY*[made.size()];
        std::copy(made.begin(), made.end(), bodies);
    }
    return result;
}
