// Evaluation of one face: surface kind and parameter space, evaluation at parameters and at
// positions, point classification, boxes, centroid and isolines.

#include <algorithm>
#include <cmath>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Util.h"
#include "kernel/api_bracket.h"
#include "kernel/box_cache.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// Null covers both a missing face and a face without geometry. Methods that can answer "no" ask
// here; those that cannot go on without a surface use NeedSurf. The surface stays owned by the
// face's geometry.
const surface* Surf(const FACE* face) {
    return (face && face->geometry()) ? &face->geometry()->equation() : nullptr;
}

// The face's surface; a kernel error when it has none.
const surface& NeedSurf(const FACE* face) {
    const surface* s = Surf(face);
    // sys_error does not return, so the dereference below never meets null. A caller that has no
    // bracket of its own passes the error up to whoever called it.
    if (!s) sys_error(kernel_err::NULL_ENTITY, const_cast<FACE*>(face));
    return *s;
}

// A surface is evaluated without regard to the face's sense, so a normal taken from it has to be
// negated when this is true. A null face counts as forward.
bool Reversed(const FACE* face) { return face && face->sense() == REVERSED; }

cax_Point Pt(const SPAposition& p) { return cax_Point{p.x(), p.y(), p.z()}; }
SPAposition Pos(const cax_Point& p) { return SPAposition(p.x, p.y, p.z); }

// Null stands for no owning body as well as for a body without a transform; in both cases the
// coordinates are used as they are.
const SPAtransf* BodyTransf(const ENTITY* e) {
    const BODY* body = get_owning_body(e);
    return (body && body->transform()) ? &body->transform()->transform() : nullptr;
}

// The box of a face is not tight and its corners' feet may fall on the far nappe of a cone, so
// the u range it gives can run past the apex, where the surface is singular. The face lies on one
// nappe: the range is cut at the apex on the side away from the face (judged by a vertex).
SPAinterval ClipAtApex(const FACE* face, const cone& c, const SPAinterval& u) {
    // A cylinder has no apex, and a zero sine would divide by zero on the next line.
    if (c.cylinder() || c.sine_angle() == 0.0) return u;
    // Parameter of the apex, where the radius has shrunk to nothing: a major axis of length 2 and
    // a sine of 0.5 put it at u = -4, a sine of -0.5 at u = 4.
    const double apex = -c.major_axis().len() / c.sine_angle();
    // An apex slightly outside the range still counts. With u from 0 to 10 the margin is 0.5, so
    // for an apex at 10.3 and a face below it the range becomes 0 to 10.3. The end then sits on
    // the apex itself, which is where HasSingularity asks whether the surface is singular.
    const double margin = 0.05 * (u.end_pt() - u.start_pt());
    if (apex < u.start_pt() - margin || apex > u.end_pt() + margin) return u;
    const LOOP* loop = face->loop();
    const COEDGE* first = loop ? loop->start() : nullptr;
    if (!first || !first->start()) return u;
    const double side = c.param(first->start()->position()).u;
    // A vertex on the apex belongs to both nappes and cannot tell which side the face is on, so
    // the range stays uncut.
    if (std::fabs(side - apex) < SPAresabs) return u;
    // Range -6 to 3, apex -4 and a vertex at u = 1 give -4 to 3; a vertex at u = -5 gives -6 to
    // -4. The max and min keep the ends in order when the apex lies just outside the range.
    return side > apex ? SPAinterval(apex, std::max(apex, u.end_pt())) : SPAinterval(std::min(apex, u.start_pt()), apex);
}

}  // namespace

// --- surface kind and parameter space

int aci_Face::GetSurfaceType(const FACE* face) {
    // Zero means no face, no geometry or a surface type not listed. Other methods here compare
    // with the bare numbers 1 (plane) and 2 (cone), so these values must not be renumbered.
    // Cylinders also come out as 2, which is why ClipAtApex tests for them separately.
    if (!face || !face->geometry()) return 0;
    switch (face->geometry()->identity()) {
        case PLANE_TYPE: return 1;
        case CONE_TYPE: return 2;
        case SPHERE_TYPE: return 3;
        case TORUS_TYPE: return 4;
        case SPLINE_TYPE: return 5;
        default: return 0;
    }
}

bool aci_Face::IsPlanar(const FACE* face) {
    bool planar = false;
    // The answer is set only by a completed test, so a kernel error inside the bracket leaves it
    // false.
    aci_InQueryBracket([&](outcome&) { planar = face && face->geometry() && face->geometry()->identity() == PLANE_TYPE; });
    return planar;
}

bool aci_Face::IsParamPeriodicU(const FACE* face, double* period) {
    const surface* s = Surf(face);
    const bool periodic = s && s->periodic_u();
    // A surface that is not periodic writes 0, so the caller never reads a stale period. The
    // pointer may be null when only the answer matters.
    if (period) *period = periodic ? s->param_period_u() : 0.0;
    return periodic;
}

bool aci_Face::IsParamPeriodicV(const FACE* face, double* period) {
    const surface* s = Surf(face);
    const bool periodic = s && s->periodic_v();
    if (period) *period = periodic ? s->param_period_v() : 0.0;
    return periodic;
}

bool aci_Face::IsClosedInU(const FACE* face) { return Surf(face) && Surf(face)->closed_u(); }
bool aci_Face::IsClosedInV(const FACE* face) { return Surf(face) && Surf(face)->closed_v(); }

bool aci_Face::IsSingularU(const FACE* face, double u) {
    // A plane has no singular parameters and is answered at once. Type 0 goes on to the next line,
    // where a missing surface gives false.
    if (GetSurfaceType(face) == 1) return false;
    return Surf(face) && Surf(face)->singular_u(u);
}

bool aci_Face::IsSingularV(const FACE* face, double v) {
    if (GetSurfaceType(face) == 1) return false;
    return Surf(face) && Surf(face)->singular_v(v);
}

// Range of the surface inside a box chosen by the caller. Nothing is cut at a cone's apex here;
// GetSurfaceRange does that for the face's own box. The four outputs must not be null, and they
// stay untouched if the face has no surface.
void aci_Face::EvalParamRange(const FACE* face, const SPAbox& box, double* us, double* ue, double* vs, double* ve) {
    const surface& s = NeedSurf(face);
    const SPAinterval u = s.param_range_u(box), v = s.param_range_v(box);
    *us = u.start_pt();
    *ue = u.end_pt();
    *vs = v.start_pt();
    *ve = v.end_pt();
}

void aci_Face::GetSurfaceRange(const FACE* face, double* us, double* ue, double* vs, double* ve) {
    const surface& s = NeedSurf(face);
    const int kind = GetSurfaceType(face);
    SPAinterval u = s.param_range_u(), v = s.param_range_v();
    // A plane is unbounded in both directions and a cone along u, so their natural ranges are of
    // no use and the face's box limits them instead. A cone keeps its natural v range, and the
    // other types keep both.
    if (kind == 1 || kind == 2) {
        SPAbox box;
        // Asking for the box can make the kernel compute it and keep it on the face, hence a
        // modify bracket and the const_cast on what is otherwise a read.
        aci_InModifyBracketNoUpdate([&](outcome&) { box = get_face_box(const_cast<FACE*>(face)); });
        u = s.param_range_u(box);
        if (kind == 1) v = s.param_range_v(box);
        if (kind == 2 && u.finite()) u = ClipAtApex(face, static_cast<const cone&>(s), u);
    }
    *us = u.start_pt();
    *ue = u.end_pt();
    *vs = v.start_pt();
    *ve = v.end_pt();
}

// True for a point in the interior or on the boundary of the trimmed face. The parameters are
// turned into a position first, so the test is made in space and not in the parameter plane.
bool aci_Face::IsParamPointOnFace(const FACE* face, double u, double v) {
    const SPAposition p = NeedSurf(face).eval_position(SPApar_pos(u, v));
    bool on = false;
    const outcome result = aci_InInnerQueryBracket([&](outcome&) {
        APOINT* pt = nullptr;
        check_outcome(api_create_point(p, pt));
        point_entity_rel rel = point_outside_entity;
        if (!api_ptent_rel(pt, const_cast<FACE*>(face), rel).ok()) aci_RaiseApiError();
        on = rel == point_inside_entity || rel == point_boundary_entity;
        api_del_entity(pt);
    });
    // The inner bracket hands a failure back as an outcome. It is raised again so that the
    // caller's bracket sees it and does not take false to mean "off the face".
    if (!result.ok()) sys_error(result.error_number());
    return on;
}

// An end of the range is reported only when the surface is singular there and the face really
// contains that point. A sphere keeps its natural range, so both poles pass the first test, but a
// face covering one pole reports only that one.
bool aci_Face::HasSingularity(const FACE* face, bool* us, bool* ue, bool* vs, bool* ve) {
    bool flags[4] = {false, false, false, false};
    bool any = false;
    if (GetSurfaceType(face) != 1 && Surf(face)) {
        aci_InModifyBracket([&](outcome&) {
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            GetSurfaceRange(face, &u0, &u1, &v0, &v1);
            const surface& s = NeedSurf(face);
            // At a singular end the whole isoline shrinks to one point, so the middle of the other
            // range serves as well as any other value.
            const double um = 0.5 * (u1 + u0), vm = 0.5 * (v1 + v0);
            flags[0] = s.singular_u(u0) && IsParamPointOnFace(face, u0, vm);
            flags[1] = s.singular_u(u1) && IsParamPointOnFace(face, u1, vm);
            flags[2] = s.singular_v(v0) && IsParamPointOnFace(face, um, v0);
            flags[3] = s.singular_v(v1) && IsParamPointOnFace(face, um, v1);
        });
        any = flags[0] || flags[1] || flags[2] || flags[3];
    }
    // Flags not reached because of an error are still false here, and each output may be null.
    if (us) *us = flags[0];
    if (ue) *ue = flags[1];
    if (vs) *vs = flags[2];
    if (ve) *ve = flags[3];
    return any;
}

// --- at a parameter pair

void aci_Face::EvalPosition(const FACE* face, cax_Point* out, double u, double v) {
    *out = Pt(NeedSurf(face).eval_position(SPApar_pos(u, v)));
}

// The normal is that of the face: it is turned round when the face runs against its surface.
void aci_Face::EvalNormalAtParam(const FACE* face, cax_Vector* out, double u, double v) {
    SPAunit_vector n = NeedSurf(face).eval_normal(SPApar_pos(u, v));
    if (Reversed(face)) n = -n;
    *out = cax_Vector{n.x(), n.y(), n.z()};
}

// The curvatures are the surface's own. Unlike EvalNormalAtParam, nothing is negated for a
// reversed face, so their signs go with the surface normal.
void aci_Face::EvalPrincipalCurvature(const FACE* face, double* k1, double* k2, double u, double v) {
    const surf_princurv c = NeedSurf(face).eval_prin_curv(SPApar_pos(u, v));
    *k1 = c.cur1;
    *k2 = c.cur2;
}

void aci_Face::EvalPrincipalCurvatureVectors(const FACE* face, double* k1, double* k2, double u, double v,
                                             cax_Vector* d1, cax_Vector* d2) {
    SPAunit_vector a, b;
    NeedSurf(face).eval_prin_curv(SPApar_pos(u, v), a, *k1, b, *k2);
    *d1 = cax_Vector{a.x(), a.y(), a.z()};
    *d2 = cax_Vector{b.x(), b.y(), b.z()};
}

// --- from a position

void aci_Face::EvalParams(const FACE* face, cax_Point* out, const cax_Point& position) {
    SPApar_pos uv;
    // The direct inversion is tried first. If it fails, the error is stored and the position is
    // projected onto the surface, whose foot is then inverted. If that fails too, the output keeps
    // its old value, so callers should initialise it.
    outcome result = aci_InQueryBracket([&](outcome&) { uv = NeedSurf(face).param(Pos(position)); });
    if (!result.ok()) {
        aci_StoreAcisError(result.error_number());
        result = aci_InQueryBracket([&](outcome&) {
            const surface& s = NeedSurf(face);
            SPAposition foot;
            s.point_perp(Pos(position), foot);
            uv = s.param(foot);
        });
        if (!result.ok()) {
            aci_StoreAcisError(result.error_number());
            return;
        }
    }
    *out = cax_Point{uv.u, uv.v, 0.0};
}

// True means that the search near the given parameters succeeded. False is no failure in itself:
// the point then comes from EvalParams, which ignores the starting guess and may land on another
// branch or period.
bool aci_Face::EvalParamsNear(const FACE* face, cax_Point* out, const cax_Point& position, double nearU, double nearV,
                              const double* range) {
    bool local = false;
    SPApar_pos uv;
    const outcome result = aci_InQueryBracket([&](outcome&) {
        SPAposition foot;
        // The range is read as u start, u end, v start, v end. Without one, a null box is passed
        // and the search is not limited.
        const SPApar_box box = range ? SPApar_box(SPAinterval(range[0], range[1]), SPAinterval(range[2], range[3]))
                                     : SPApar_box();
        local = NeedSurf(face).point_perp_near(Pos(position), SPApar_pos(nearU, nearV), foot, uv, range ? &box : nullptr);
    });
    if (result.ok() && local) {
        *out = cax_Point{uv.u, uv.v, 0.0};
        return true;
    }
    EvalParams(face, out, position);
    return false;
}

void aci_Face::EvalNormalAtPoint(const FACE* face, cax_Vector* out, const cax_Point& position) {
    // The zeros matter: if the position cannot be inverted, the normal is taken at parameters (0,
    // 0).
    cax_Point uv{0, 0, 0};
    EvalParams(face, &uv, position);
    EvalNormalAtParam(face, out, uv.x, uv.y);
}

// The foot lies on the whole surface and may fall outside the face's boundary; ClosestPoint stays
// on the face. On failure the error is stored and the output is left alone.
void aci_Face::GetPointPerpendicular(const FACE* face, const cax_Point& position, cax_Point* out) {
    SPAposition foot;
    const outcome result = aci_InQueryBracket([&](outcome&) { NeedSurf(face).point_perp(Pos(position), foot); });
    if (!result.ok()) {
        aci_StoreAcisError(result.error_number());
        return;
    }
    *out = Pt(foot);
}

bool aci_Face::ClosestPoint(FACE* face, const cax_Point& position, cax_Point* out) {
    SPAposition closest;
    const outcome result =
        aci_InQueryBracket([&](outcome& r) { r = api_find_cls_ptto_face(Pos(position), face, closest); });
    if (!result.ok()) return false;
    *out = Pt(closest);
    return true;
}

bool aci_Entity::IsPointWithinTol(ENTITY* entity, const cax_Point& position, cax_Point* closest) {
    SPAposition c;
    double d = 0.0;
    const outcome result =
        aci_InModifyBracket([&](outcome& r) { r = api_entity_point_distance(entity, Pos(position), c, d); });
    // A failed distance query answers false and leaves the closest point as it was.
    if (!result.ok()) return false;
    // Written after every successful query, even when the point then proves to be out of
    // tolerance.
    if (closest) *closest = Pt(c);
    return std::fabs(d) <= cax_Util_Get_LinTol();
}

bool aci_Face::IsPointWithinTol(FACE* face, const cax_Point& position, cax_Point* closest, bool* inside) {
    SPAposition c;
    double d = 0.0;
    logical plainly = FALSE;
    // Cleared before the query, so a failure leaves it defined, while the closest point is then
    // not written.
    if (inside) *inside = false;
    const outcome result =
        aci_InModifyBracket([&](outcome& r) { r = api_face_point_distance(face, Pos(position), c, d, plainly); });
    if (!result.ok()) return false;
    if (closest) *closest = Pt(c);
    const bool within = std::fabs(d) <= cax_Util_Get_LinTol();
    // The kernel's flag alone is not enough: a point out of tolerance is never reported as inside.
    if (inside) *inside = within && plainly;
    return within;
}

int aci_Entity::ClassifyPoint(ENTITY* entity, const cax_Point& position) {
    // Codes are 0 inside, 1 outside and 2 on the boundary. Starting from 1 makes a failed point
    // creation or a failed test read as outside.
    int answer = 1;
    aci_InQueryBracket([&](outcome& r) {
        APOINT* pt = nullptr;
        r = api_create_point(Pos(position), pt);
        if (!r.ok()) return;
        point_entity_rel rel = point_outside_entity;
        r = api_ptent_rel(pt, entity, rel);
        if (!r.ok()) return;
        answer = rel == point_inside_entity ? 0 : (rel == point_boundary_entity ? 2 : 1);
    });
    return answer;
}

// --- boxes, centroid, isolines

bool aci_Face::GetBBox(ENTITY* entity, cax_BBox* out) {
    // The box is given in the body's own coordinates; GetBBoxPoints is the one that applies the
    // body's transform.
    SPAbox box;
    bool measured = false;
    const outcome result = aci_InModifyBracketNoUpdate([&](outcome&) {
        if (is_FACE(entity)) {
            box = get_face_box(static_cast<FACE*>(entity));
            measured = true;
        } else if (entity && entity->identity(1) == COEDGE_TYPE) {
            // A coedge has no box of its own, so its edge is measured.
            box = get_edge_box(static_cast<COEDGE*>(entity)->edge());
            measured = true;
        } else {
            sys_error(kernel_err::WRONG_TYPE, entity);
        }
    });
    // An entity that is neither face nor coedge is not measured: message, box untouched.
    if (!result.ok() || !measured || box.empty()) {
        aci_StoreErrorMessage("failed to get enity bounding SPAbox ");
        return false;
    }
    const SPAposition lo = box.low(), hi = box.high();
    *out = cax_BBox{lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
    return true;
}

bool aci_Face::GetBBoxPoints(FACE* face, cax_Point* low, cax_Point* high) {
    SPAbox box;
    // A box already kept on the face is used without opening a bracket; only otherwise is it
    // computed.
    if (const SPAbox* kept = get_box_container(face).get_ver_box()) {
        box = *kept;
    } else {
        const outcome result = aci_InModifyBracketNoUpdate([&](outcome&) { box = get_face_box(face); });
        if (!result.ok() || box.empty()) {
            aci_StoreErrorMessage("failed to calculate face's SPAbox ");
            return false;
        }
    }
    SPAposition lo = box.low(), hi = box.high();
    if (const SPAtransf* t = BodyTransf(face)) {
        lo = lo * *t;
        hi = hi * *t;
    }
    *low = Pt(lo);
    *high = Pt(hi);
    return true;
}

// Only a plane gets its true area centroid. On a curved face the middle of the bounding box is
// projected onto the surface, which can lie outside the trimmed face.
void aci_Face::GetCentroid(FACE* face, cax_Point* position, cax_Vector* normal, double accuracy) {
    (void)accuracy;   // the planar properties come exact from the kernel
    SPAposition pos;
    SPApar_pos uv(0, 0);
    bool have = false;
    aci_InQueryBracket([&](outcome& r) {
        const surface& s = NeedSurf(face);
        if (face->geometry()->identity() == PLANE_TYPE) {
            SPAposition root, centroid;
            SPAunit_vector n;
            double area = 0, ma = 0, mb = 0;
            r = api_planar_face_pr(face, root, n, area, centroid, ma, mb);
            if (!r.ok()) return;
            pos = centroid;
            uv = s.param(centroid);
            have = true;
            return;
        }
        cax_BBox box{};
        if (!GetBBox(face, &box)) return;
        // For a dome of radius 1 with z from 0 to 1 the middle is (0, 0, 0.5), and its foot on the
        // sphere is (0, 0, 1).
        const SPAposition centre(0.5 * (box.minX + box.maxX), 0.5 * (box.minY + box.maxY), 0.5 * (box.minZ + box.maxZ));
        // A bracket of its own keeps a failed projection from ending the outer one; it just leaves
        // the flag false, and the point at (0, 0) is used.
        const outcome inner = aci_InInnerQueryBracket([&](outcome&) {
            SPApar_pos found;
            s.point_perp(centre, pos, nullptr, &found);
            uv = found;
        });
        have = inner.ok();
    });
    const surface* s = Surf(face);
    // Without a surface neither position nor normal is written.
    if (!s) return;
    // Any failure (planar properties or the projection of a curved face): the surface at (0, 0).
    if (!have) {
        uv = SPApar_pos(0, 0);
        pos = s->eval_position(uv);
    }
    SPAunit_vector n = s->eval_normal(uv);
    if (Reversed(face)) n = -n;
    *position = Pt(pos);
    *normal = cax_Vector{n.x(), n.y(), n.z()};
}

bool aci_Entity::GetMeanVertexPosition(ENTITY* entity, cax_Point* position) {
    // An entity list holds an entity once, so a vertex shared by several edges has the weight of
    // one.
    ENTITY_LIST vertices;
    api_get_vertices(entity, vertices);
    const int n = vertices.iteration_count();
    // Without vertices the position is left as given (no division by zero).
    if (n == 0) return false;
    cax_Point sum = *position;
    for (int i = 0; i < n; ++i) {
        const SPAposition p = static_cast<VERTEX*>(vertices[i])->position();
        sum.x += p.x();
        sum.y += p.y();
        sum.z += p.z();
    }
    *position = cax_Point{sum.x / n, sum.y / n, sum.z / n};
    return true;
}

// Each count tells how many consecutive points form one polyline: counts 5 and 3 mean points 0 to
// 4 and 5 to 7. Both arrays are appended to, and the caller has to free the point blocks, as
// EvalIsolines does.
void aci_Face::GetIsolineFacets(FACE* face, int n, aci_DynArray<int>& counts, aci_DynArray<void*>& points) {
    aci_InQueryBracket([&](outcome& r) {
        ENTITY_LIST isolines;
        r = api_face_nu_nv_isolines(n, n, face, SPAtransf(), isolines);
        if (!r.ok()) return;
        for (int i = 0; i < isolines.iteration_count(); ++i) {
            ENTITY* edge = isolines[i];
            const double length = aci_Edge::GetLength(edge);
            // An isoline shrunk to almost nothing, as at a pole, gives no useful polyline.
            if (length < cax_Util_Get_CrvTol()) continue;
            aci_DynArray<void*> facets;
            // The second argument grows with the curve: a length of 200 passes 2.0.
            aci_Coedge::GetFacets(edge, 0.01 * length, facets, false);
            for (int k = 0; k < facets.Count(); ++k) points.Append(facets[k]);
            // Empty results add no count, so every count belongs to points that are there.
            if (facets.Count() > 0) counts.Append(facets.Count());
        }
    });
}

void aci_Face::EvalIsolines(FACE* face, int n, aci_DynArray<int>& counts, cax_PointArray* array) {
    aci_DynArray<void*> points;
    GetIsolineFacets(face, n, counts, points);
    aci_AppendToCaxPointArray(points, array);
    // Freeing must wait until the append above has read the points.
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
}
