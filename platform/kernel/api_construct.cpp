// Construction of bodies and faces directly in the entity model.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/construct_parts.h"

namespace construct_parts {

VERTEX* new_vertex(const SPAposition& p) { return new VERTEX(new APOINT(p)); }

// The direction is a unit vector, so the edge's parameter is the distance from a: (0, 0, 0) to (3,
// 4, 0) gives the range [0, 5]. Ends no further apart than SPAresabs raise DEGENERATE before a
// direction is taken from them.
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

}  // namespace construct_parts

using namespace construct_parts;

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Vertices shared by position while one construction runs.
class vertex_pool {
public:
    VERTEX* at(const SPAposition& p) {
        // The search goes by tolerance, so a corner computed once from each of two adjoining sides
        // gives one vertex, and the sides' edges really join there.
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
    // The modulo closes the ring. A single coedge becomes its own next and previous, which is how
    // the loop of one closed edge is formed.
    for (std::size_t i = 0; i < n; ++i) {
        cs[i]->set_next(cs[(i + 1) % n]);
        cs[(i + 1) % n]->set_previous(cs[i]);
    }
}

// The list must not be empty: the loop starts at its first coedge.
LOOP* make_loop(const std::vector<COEDGE*>& cs) {
    ring(cs);
    return new LOOP(cs.front());
}

// Chains loops into a face.
FACE* make_face(const std::vector<LOOP*>& loops, SURFACE* s, REVBIT sense = FORWARD) {
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an empty
    // list, which is allowed and gives a face without loops.
    for (std::size_t i = 0; i + 1 < loops.size(); ++i) loops[i]->set_next(loops[i + 1]);
    return new FACE(loops.empty() ? nullptr : loops.front(), nullptr, s, sense);
}

BODY* body_of_faces(const std::vector<FACE*>& faces) {
    for (std::size_t i = 0; i + 1 < faces.size(); ++i) faces[i]->set_next(faces[i + 1]);
    SHELL* sh = new SHELL(faces.empty() ? nullptr : faces.front());
    LUMP* l = new LUMP(sh);
    return new BODY(l);
}

// The edge joining two vertices, made once.
class edge_pool {
public:
    // The coedge running from a to b.
    COEDGE* coedge(VERTEX* a, VERTEX* b) {
        // Two faces walk their common edge in opposite directions. In the cuboid the bottom face
        // asks for v[0] to v[3] and makes the edge; the left face later asks for v[3] to v[0] and
        // gets a REVERSED coedge on the same one. Vertices are compared by pointer, so callers
        // must pass shared vertices, not coincident copies.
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
    // The plane is rooted at the first vertex; the caller's other vertices have to lie in it.
    PLANE* pl = new PLANE(vs.front()->position(), normal);
    return make_face({l}, pl);
}

// An edge on an iso-line of a surface between parameters p0 < p1.
EDGE* iso_edge(curve* owned_line, double p0, double p1, VERTEX* a, VERTEX* b) {
    CURVE* c = make_curve(*owned_line);
    // The line belongs to this function from the call on. It is deleted before the null test, so
    // the NOT_SUPPORTED way out does not leak it.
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
    // A direction is full only when the surface is periodic there and the box spans one period
    // within the angle tolerance: on a sphere a longitude range of 0 to 2 pi is full, 0 to pi is
    // not.
    const bool full_u = s.periodic_u() && std::fabs((u1 - u0) - s.param_period_u()) < tol;
    const bool full_v = s.periodic_v() && std::fabs((v1 - v0) - s.param_period_v()) < tol;
    // Orientation: loops run counter-clockwise about the surface normal.
    const SPApar_pos mid(0.5 * (u0 + u1), 0.5 * (v0 + v1));
    SPAposition p;
    SPAvector d1[2];
    s.eval(mid, p, d1);
    // The cross product of the two derivatives is compared with the surface normal; when they
    // oppose each other, a counter-clockwise walk in (u, v) is clockwise on the face. The middle
    // of the box is used because a derivative can vanish at a pole or an apex on its border.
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
        // Both steps are needed to walk the outline backwards. The order becomes left (v up), top
        // (u up), right (v down), bottom (u down), so each side still starts where the one before
        // it ends.
        std::reverse(sides.begin(), sides.end());
        for (side& sd : sides) std::swap(sd.a, sd.b);
    }
    auto point = [&](const side& sd, double t) {
        return sd.along_u ? s.eval_position(SPApar_pos(t, sd.fixed)) : s.eval_position(SPApar_pos(sd.fixed, t));
    };
    auto degenerate = [&](const side& sd) {
        // The middle is tested too, because a full circle also has equal ends without being a
        // point.
        const SPAposition a = point(sd, sd.a), b = point(sd, sd.b), m = point(sd, 0.5 * (sd.a + sd.b));
        return same_point(a, b) && same_point(a, m);
    };
    auto make_side_coedge = [&](const side& sd) -> COEDGE* {
        // The edge's range has to rise, so the walking direction goes into the coedge instead: a
        // side from 2 down to 0.5 gives an edge over [0.5, 2] and a REVERSED coedge. On a closed
        // side both lookups return the same vertex.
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
            // With v full, the two sides along u are one and the same line on the surface, walked
            // once each way, and drop out. The two sides along v remain, each a closed ring. With
            // both directions full no side is left and the face has no loop.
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
        // Leaving out a collapsed side opens no gap, since its neighbours get the same vertex from
        // the pool. A sphere patch from the equator to a pole over a quarter turn is bounded by
        // three coedges.
        for (const side& sd : sides)
            if (!degenerate(sd)) cs.push_back(make_side_coedge(sd));
        // Two sides are enough, as on a strip of a sphere from pole to pole.
        if (cs.size() < 2) sys_error(kernel_err::DEGENERATE);
        loops.push_back(make_loop(cs));
    }
    return make_face(loops, sf);
}

// A closed elliptic edge with one vertex at parameter 0.
EDGE* closed_ellipse_edge(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major,
                          double ratio) {
    ELLIPSE* el = new ELLIPSE(centre, normal, major, ratio);
    // The one vertex is both start and end, which closes the edge; it has to lie at parameter 0
    // because the range set below starts there.
    VERTEX* v = new_vertex(el->equation().eval_position(0.0));
    EDGE* e = new EDGE(v, v, el, FORWARD);
    SPAinterval r(0.0, kTwoPi);
    e->set_param_range(&r);
    return e;
}

}  // namespace

// The output is cleared before the bracket and again after a failure: the roll back undoes what
// was built inside, and the caller must not keep a pointer to it. The other constructors here
// follow the same pattern.
outcome api_body(BODY*& body) {
    body = nullptr;
    API_BEGIN
        body = new BODY();
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

// The sizes are tested as !(x > SPAresabs && ...), which also refuses a NaN; a test for x <=
// SPAresabs would let it through. The cuboid is centred on the origin.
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
        // One pool serves all six faces: their 24 coedges fall on 12 edges, each used twice. A
        // pool for each face would make 24 edges, and the faces would touch without being joined.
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
        // radius1 and radius2 are the base's half axes along x and y, and top is the upper one
        // along x. The ratio holds at both ends: 4, 2 and a top of 2 give an upper ellipse of 2 by
        // 1.
        const double ratio = radius2 / radius1;
        const SPAunit_vector zaxis(0, 0, 1);
        const SPAposition base(0, 0, 0), apex_c(0, 0, height);
        // Side surface: a cone through both ends, widening along its axis.
        const double slope = top - radius1;
        // The slant length turns the slope into a sine and cosine: a radius going from 5 to 2 over
        // a height of 4 has slope -3 and length 5, hence sine 0.6 and cosine 0.8.
        const double len = std::sqrt(slope * slope + height * height);
        CONE* side_surf = nullptr;
        if (std::fabs(slope) <= SPAresabs) {
            side_surf = new CONE(cone(base, zaxis, SPAvector(radius1, 0, 0), ratio, 0.0, 1.0));
        } else if (slope > 0) {
            side_surf = new CONE(cone(base, zaxis, SPAvector(radius1, 0, 0), ratio, slope / len, height / len));
        } else {
            // A narrowing side is described about the downward axis, along which it widens, so the
            // sine passed stays positive.
            side_surf = new CONE(cone(base, -zaxis, SPAvector(radius1, 0, 0), ratio, -slope / len, height / len));
        }
        EDGE* bottom = closed_ellipse_edge(base, zaxis, SPAvector(radius1, 0, 0), ratio);
        std::vector<LOOP*> side_loops;
        std::vector<FACE*> faces;
        // Bottom cap (normal -z) runs against the curve; the side face runs with it.
        FACE* bottom_face = make_face({make_loop({new COEDGE(bottom, REVERSED)})}, new PLANE(base, -zaxis));
        side_loops.push_back(make_loop({new COEDGE(bottom, FORWARD)}));
        faces.push_back(bottom_face);
        // A top radius up to SPAresabs counts as zero: the side ends in an apex and there is no
        // upper cap.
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
        // The side face goes in only now because its list of loops is complete only after the
        // branch above. The order becomes bottom, side, top; the bottom cap is there in both
        // cases, so begin() + 1 is a valid place.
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
        // A whole sphere has no border, so its face carries no loop.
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
        // The plane's u direction, stretched to the radius, fixes where on the circle the edge's
        // vertex lies.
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
        // The product is the cross product: u, v and the normal are right-handed, which makes the
        // corner order below counter-clockwise.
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
        if (!(std::fabs(height) > SPAresabs) || !(end_angle > start_angle) ||
            end_angle - start_angle > kTwoPi + kernel_tol::angle)
            sys_error(kernel_err::BAD_ARGUMENT);
        CONE* c = new CONE(cone(centre, normal, major_axis, radius_ratio, sine_angle, cosine_angle));
        // u runs along the generator: the height is reached at u = height / cosine. A negative
        // height runs the face back from the base circle, against the axis.
        const double u1 = height / cosine_angle;
        face = patch_face(c, std::min(0.0, u1), std::max(0.0, u1), start_angle, end_angle);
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
        // Latitude is u and longitude v. The check above admits a latitude slightly past a pole;
        // the clamp brings it back to the pole, so that patch_face finds the side there collapsed.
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
        // Takes out the part along the normal, leaving a direction in the plane of the torus:
        // about z, an offset of (3, 0, 2) becomes (3, 0, 0). A uv_origin on the axis leaves
        // nothing to normalise, and a default vector is passed instead.
        od = od - (od % normal) * normal;
        const SPAunit_vector dir = od.len() > SPAresabs ? normalise(od) : SPAunit_vector();
        TORUS* t = new TORUS(torus(centre, normal, major_radius, minor_radius, dir));
        // Full angles alone are not enough: a torus that is not periodic in both directions goes
        // to patch_face, which bounds it.
        const bool whole = t->equation().periodic_u() && t->equation().periodic_v() &&
                           tube_end - tube_start >= kTwoPi - kernel_tol::angle && sweep_end - sweep_start >= kTwoPi - kernel_tol::angle;
        face = whole ? new FACE(nullptr, nullptr, t, FORWARD) : patch_face(t, tube_start, tube_end, sweep_start, sweep_end);
    API_END
    if (!result.ok()) face = nullptr;
    return result;
}
