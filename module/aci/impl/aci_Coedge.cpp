#include "aci/impl/aci_Coedge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_Vertex.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_Util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/edge_geom.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// Guard against broken rings.
constexpr int kMaxWalk = 1000000;

const curve* CurveOf(const EDGE* edge) { return (edge && edge->geometry()) ? &edge->geometry()->equation() : nullptr; }

void Put(cax_Point* out, const SPAposition& p) {
    if (out) *out = cax_Point{p.x(), p.y(), p.z()};
}

void Put(cax_Vector* out, const SPAvector& v) {
    if (out) *out = cax_Vector{v.x(), v.y(), v.z()};
}

bool IsSheetFace(const FACE* f) { return f && f->sides() == DOUBLE_SIDED && f->cont() == BOTH_OUTSIDE; }

// The faces of the coedges of the partner ring, starting with the coedge's own.
void RingFaces(const COEDGE* c, std::vector<FACE*>& faces) {
    const COEDGE* x = c;
    int guard = 0;
    do {
        faces.push_back(aci_Coedge::GetFace(x));
        x = x->partner();
    } while (x && x != c && ++guard < kMaxWalk);
}

// The outward normal of the face at a position near it.
SPAunit_vector FaceNormal(const FACE* f, const SPAposition& p) {
    SPAunit_vector n = f->geometry()->equation().point_normal(p);
    return f->sense() == REVERSED ? -n : n;
}

// The direction into the coedge's face at curve parameter t, perpendicular to the edge: the
// face's outward normal crossed with the coedge's direction of travel.
SPAunit_vector IntoFace(const COEDGE* c, double t) {
    const FACE* f = aci_Coedge::GetFace(c);
    const curve* crv = CurveOf(c->edge());
    if (!f || !f->geometry() || !crv) return SPAunit_vector();
    SPAposition p;
    SPAvector d;
    crv->eval(t, p, &d);
    if (!aci_Coedge::IsIncreasing(c)) d = -d;
    return normalise(FaceNormal(f, p) * d);
}

// The parameter offset of an ellipse: the angle from the major axis at which parameter 0 lies.
// Our ellipses are parameterised from their major axis, so it is 0.
double ParamOffset(const ellipse&) { return 0.0; }

bool Eq(double a, double b) { return cax_RealEqual(a, b, cax_Util_Get_LinTol()); }

bool EqComponents(const SPAvector& a, const SPAvector& b) { return Eq(a.x(), b.x()) && Eq(a.y(), b.y()) && Eq(a.z(), b.z()); }

bool EqOrOpposite(const SPAvector& a, const SPAvector& b) { return EqComponents(a, b) || EqComponents(a, -b); }

// The root point p of one line lies on the line through q along d (compared coordinate by
// coordinate as ratios of the direction's components).
bool OnLine(const SPAposition& p, const SPAposition& q, const SPAvector& d) {
    const double dx = d.x(), dy = d.y(), dz = d.z();
    if (Eq(dx, 0.0)) {
        if (Eq(dy, 0.0)) return !Eq(dz, 0.0) && Eq(p.x(), q.x()) && Eq(p.y(), q.y());
        if (!Eq(p.x(), q.x())) return false;
        if (Eq(dz, 0.0)) return Eq(p.z(), q.z());
        return Eq((p.y() - q.y()) / dy, (p.z() - q.z()) / dz);
    }
    const double s = (p.x() - q.x()) / dx;
    if (!Eq(dy, 0.0)) {
        if (!Eq(s, (p.y() - q.y()) / dy)) return false;
    } else if (!Eq(p.y(), q.y())) {
        return false;
    }
    if (Eq(dz, 0.0)) return Eq(p.z(), q.z());
    return Eq(s, (p.z() - q.z()) / dz);
}

}  // namespace

// --- edge helpers -----------------------------------------------------------------------------------

EDGE* aci_Coedge::ToEdge(const ENTITY* entity) {
    if (!entity) return nullptr;
    if (is_COEDGE(entity)) return static_cast<const COEDGE*>(entity)->edge();
    if (is_EDGE(entity)) return const_cast<EDGE*>(static_cast<const EDGE*>(entity));
    return nullptr;
}

cax_EDGE aci_Coedge::ToEdgeHandle(const ENTITY* entity) { return CaxEdge(ToEdge(entity)); }

bool aci_Coedge::IsAtStartVertex(const COEDGE* coedge, const cax_Point& point) {
    const VERTEX* v = coedge ? coedge->start() : nullptr;
    return v && distance_to_point(v->position(), SPAposition(point.x, point.y, point.z)) <= get_resabs();
}

bool aci_Coedge::IsAtEndVertex(const COEDGE* coedge, const cax_Point& point) {
    const VERTEX* v = coedge ? coedge->end() : nullptr;
    return v && distance_to_point(v->position(), SPAposition(point.x, point.y, point.z)) <= get_resabs();
}

// --- topology -------------------------------------------------------------------------------------

int aci_Coedge::CountLoopCoedges(const COEDGE* coedge) {
    if (!coedge) return 0;
    int n = 1;
    const COEDGE* x = coedge;
    while (n < kMaxWalk) {
        const COEDGE* next = x->next();
        if (!next || next == coedge || next == x) break;  // ring closed or chain end
        ++n;
        x = next;
    }
    return n;
}

COEDGE* aci_Coedge::GetAdjacent(const COEDGE* coedge, bool next) {
    if (!coedge) return nullptr;
    COEDGE* c = next ? coedge->next() : coedge->previous();
    // The open end of a wire chain points at itself: there is no neighbour.
    return c == coedge ? nullptr : c;
}

VERTEX* aci_Coedge::GetCommonVertex(const COEDGE* a, const COEDGE* b) {
    if (!a || !b) return nullptr;
    VERTEX* bs = b->start();
    VERTEX* be = b->end();
    VERTEX* as = a->start();
    if (as && (as == bs || as == be)) return as;
    VERTEX* ae = a->end();
    if (ae && (ae == bs || ae == be)) return ae;
    return nullptr;
}

FACE* aci_Coedge::GetFace(const COEDGE* coedge) {
    if (!coedge) return nullptr;
    const LOOP* loop = coedge->loop();
    return loop ? loop->face() : nullptr;
}

COEDGE* aci_Coedge::GetNextOnCell(const COEDGE* coedge, const CELL3D* cell) {
    if (!coedge || !cell) return nullptr;
    COEDGE* x = coedge->partner();
    for (int guard = 0; x && x != coedge && guard < kMaxWalk; ++guard, x = x->partner()) {
        const FACE* f = GetFace(x);
        if (!f) return nullptr;
        if (IsSheetFace(f)) continue;
        CELL3D* back = back_cell(f);
        CELL3D* front = front_cell(f);
        if (!back && !front) return nullptr;   // no cell faces on this face
        if (back == cell || front == cell) return x;
    }
    return nullptr;
}

COEDGE* aci_Coedge::GetPreviousOnCell(const COEDGE* coedge, const CELL3D* cell) {
    if (!coedge || !cell) return nullptr;
    COEDGE* x = coedge->previous();
    for (int guard = 0; x && x != coedge && guard < kMaxWalk; ++guard, x = x->previous()) {
        const FACE* f = GetFace(x);
        if (!f) return nullptr;
        if (IsSheetFace(f)) continue;
        CELL3D* back = back_cell(f);
        CELL3D* front = front_cell(f);
        if (!back && !front) return nullptr;
        if (back == cell || front == cell) return x;
    }
    return nullptr;
}

COEDGE* aci_Coedge::GetNextOnEdge(const COEDGE* coedge) {
    if (!coedge) return nullptr;
    COEDGE* p = coedge->partner();
    return p == coedge ? nullptr : p;
}

VERTEX* aci_Coedge::GetVertex(const COEDGE* coedge, bool start) {
    if (!coedge) return nullptr;
    return start ? coedge->start() : coedge->end();
}

bool aci_Coedge::GetSense(const COEDGE* coedge) { return coedge && coedge->sense() == FORWARD; }

bool aci_Coedge::IsIncreasing(const COEDGE* coedge) {
    return coedge && coedge->edge() && coedge->sense() == coedge->edge()->sense();
}

bool aci_Coedge::SameEdge(const COEDGE* a, const COEDGE* b) {
    if (!a || !b) return false;
    const COEDGE* x = a;
    int guard = 0;
    do {
        if (x == b) return true;
        x = x->partner();
    } while (x && x != a && ++guard < kMaxWalk);
    return false;
}

bool aci_Coedge::SameLoop(const COEDGE* a, const COEDGE* b) { return a && b && a->owner() == b->owner(); }

bool aci_Coedge::SameCurve(const COEDGE* a, const COEDGE* b) {
    const EDGE* ea = a ? a->edge() : nullptr;
    const EDGE* eb = b ? b->edge() : nullptr;
    if (!ea || !eb || !ea->geometry() || !eb->geometry()) return false;
    if (ea->geometry() == eb->geometry()) return true;
    const curve& ca = ea->geometry()->equation();
    const curve& cb = eb->geometry()->equation();
    if (ca == cb) return true;
    if (ca.type() != cb.type()) return false;
    if (ca.type() == straight_type) {
        const straight& la = static_cast<const straight&>(ca);
        const straight& lb = static_cast<const straight&>(cb);
        const SPAvector d = la.direction();
        if (!EqOrOpposite(d, lb.direction())) return false;
        return OnLine(la.root_point(), lb.root_point(), d);
    }
    if (ca.type() == ellipse_type) {
        const ellipse& ka = static_cast<const ellipse&>(ca);
        const ellipse& kb = static_cast<const ellipse&>(cb);
        const double tol = cax_Util_Get_LinTol();
        // Besides centre, ratio, normal and the major radius, the ellipses' parameter offsets
        // (where parameter 0 lies on the ellipse, as an angle from the major axis) must agree.
        const SPAvector ma = ka.major_axis(), mb = kb.major_axis();
        return EqComponents(SPAvector(ka.centre().x(), ka.centre().y(), ka.centre().z()),
                            SPAvector(kb.centre().x(), kb.centre().y(), kb.centre().z())) &&
               Eq(ka.radius_ratio(), kb.radius_ratio()) && Eq(ParamOffset(ka), ParamOffset(kb)) &&
               EqOrOpposite(ka.normal(), kb.normal()) && std::fabs((ma % ma) - (mb % mb)) <= tol * tol;
    }
    if (ca.type() == intcurve_type) {
        const COEDGE* f = nullptr;
        const COEDGE* g = nullptr;
        if (a->next() == b) {
            f = a;
            g = b;
        } else if (b->next() == a) {
            f = b;
            g = a;
        } else {
            return false;
        }
        return EqComponents(coedge_end_dir(f), coedge_start_dir(g)) &&
               EqComponents(coedge_end_curv(f), coedge_start_curv(g));
    }
    return false;
}

bool aci_Coedge::IsSeam(const COEDGE* coedge) {
    if (!coedge) return false;
    const COEDGE* p = coedge->partner();
    if (!p || p->partner() != coedge) return false;   // exactly two coedges on the edge
    if (coedge->wire() || p->wire()) return false;
    const FACE* f = GetFace(coedge);
    const FACE* g = GetFace(p);
    if (!f || !g || !f->geometry() || f->geometry() != g->geometry()) return false;
    const surface& s = f->geometry()->equation();
    if (s.type() == plane_type) return false;
    return s.periodic_u() || s.periodic_v();
}

bool aci_Coedge::IsShell(const COEDGE* coedge) {
    if (!coedge) return false;
    std::vector<FACE*> faces;
    RingFaces(coedge, faces);
    bool sheet = false;
    for (FACE* f : faces) {
        if (!f) continue;
        if (!IsSheetFace(f)) return false;
        sheet = true;
    }
    return sheet;
}

bool aci_Coedge::IsPureShell(const COEDGE* coedge) {
    FACE *f1 = nullptr, *f2 = nullptr;
    return GetTwoFaces(coedge, &f1, &f2) && IsSheetFace(f1) && IsSheetFace(f2);
}

bool aci_Coedge::IsPureSolid(const COEDGE* coedge, bool allRound) {
    if (!coedge) return false;
    if (allRound) {
        std::vector<FACE*> faces;
        RingFaces(coedge, faces);
        for (FACE* f : faces)
            if (!f || IsSheetFace(f)) return false;
        return true;
    }
    FACE *f1 = nullptr, *f2 = nullptr;
    if (!GetTwoFaces(coedge, &f1, &f2) || IsSheetFace(f1) || IsSheetFace(f2)) return false;
    if (f1 != f2) return true;
    const COEDGE* p = coedge->partner();
    return p == coedge->next() || p == coedge->previous();
}

bool aci_Coedge::InternalLoopType(COEDGE* coedge) {
    if (!coedge) return false;
    bool internal = false;
    aci_InModifyBracket([&](outcome& result) {
        ENTITY_LIST loops;
        result = api_get_loops(coedge, loops);
        if (!result.ok()) return;
        for (ENTITY* e : loops) {
            logical external = TRUE;
            result = api_loop_external(static_cast<LOOP*>(e), external);
            if (!result.ok()) return;
            if (!external) internal = true;
        }
    });
    return internal;
}

bool aci_Coedge::HasPcurve(const COEDGE* coedge) { return coedge && coedge->geometry(); }

bool aci_Coedge::IsCurveClosed(const COEDGE* coedge) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    return c && c->closed();
}

bool aci_Coedge::GetApproxAngleBetweenFaces(const COEDGE* a, const COEDGE* b, double* angle) {
    if (angle) *angle = 0.0;
    if (!a || !b || a->edge() != b->edge() || !CurveOf(a->edge())) return false;
    const FACE* fa = GetFace(a);
    const FACE* fb = GetFace(b);
    const bool planar = fa && fb && fa->geometry() && fb->geometry() &&
                        fa->geometry()->equation().type() == plane_type &&
                        fb->geometry()->equation().type() == plane_type;
    const int passes = planar ? 1 : 3;
    double start = 0.0, end = 0.0;
    aci_Edge::GetParamRange(a->edge(), &start, &end);
    const double d = end - start;
    double best = 0.0;
    for (int p = 1; p <= passes; ++p) {
        const int k = 1 << (p - 1);
        for (int i = 0; i < k; ++i) {
            const double t = start + (2.0 * i + 1.0) * d / (2.0 * k);
            const SPAvector u = IntoFace(a, t);
            const SPAvector v = -SPAvector(IntoFace(b, t));
            const double c = std::clamp(u % v, -1.0, 1.0);
            const double s = (u * v).len();
            double sample = s > 1.0 ? M_PI / 2.0 : std::asin(s);
            if (c < 0.0) sample = M_PI - sample;
            best = std::max(best, sample);
        }
    }
    if (angle) *angle = best;
    return true;
}

// --- senses, ranges, classification ---------------------------------------------------------------

void aci_Coedge::GetParamRange(const COEDGE* coedge, double* start, double* end) {
    const EDGE* edge = coedge ? coedge->edge() : nullptr;
    if (!edge) return;
    SPAinterval r = edge->param_range();
    if (r.empty()) return;
    double s = r.start_pt(), e = r.end_pt();
    if (edge->sense() == REVERSED) {
        s = -s;
        e = -e;
    }
    if (coedge->sense() == REVERSED) std::swap(s, e);
    if (start) *start = s;
    if (end) *end = e;
}

void aci_Coedge::GetPcurveParamRange(const COEDGE* coedge, double* start, double* end) {
    if (!HasPcurve(coedge)) return;
    double s = 0.0, e = 0.0;
    GetParamRange(coedge, &s, &e);
    if (!IsIncreasing(coedge)) {
        s = -s;
        e = -e;
    }
    if (start) *start = s;
    if (end) *end = e;
}

int aci_Coedge::ClassifyParam(double* t, double a, double b, double period) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    double v = *t;
    if (period != 0.0) {
        if (v < lo - SPAresabs)
            v += period;
        else if (v > hi + SPAresabs)
            v -= period;
        *t = v;
    }
    const double g = 0.001 * (hi - lo);
    if (lo + g <= v && v <= hi - g) return 0;
    if ((lo - g < v && v < lo + g) || (hi - g < v && v < hi + g)) return 2;
    return 1;
}

// --- evaluation -------------------------------------------------------------------------------------

void aci_Coedge::EvalPosition(const ENTITY* entity, cax_Point* out, double t) {
    const curve* c = CurveOf(ToEdge(entity));
    if (c) Put(out, c->eval_position(t));
}

void aci_Coedge::EvalTangent(const COEDGE* coedge, cax_Vector* out, double t) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    if (!c) return;
    SPAvector d = c->eval_direction(t);
    if (!IsIncreasing(coedge)) d = -d;
    Put(out, d);
}

void aci_Coedge::EvalCurvature(const COEDGE* coedge, cax_Vector* out, double t) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    if (c) Put(out, c->eval_curvature(t));
}

void aci_Coedge::EvalPcurvePositionUV(const COEDGE* coedge, cax_Point* out, double t) {
    if (!HasPcurve(coedge) || !out) return;
    const pcurve& pc = coedge->geometry()->equation();
    if (pc.undefined()) return;
    SPApar_pos uv;
    pc.eval(t, uv);
    *out = cax_Point{uv.u, uv.v, 0.0};
}

double aci_Coedge::EvalParam(const ENTITY* entity, const cax_Point& point) { return aci_Edge::EvalParam(entity, point); }

void aci_Coedge::EvalPoint(const ENTITY* entity, double fraction, cax_Point* out, double* param) {
    aci_Edge::EvalPoint(ToEdge(entity), fraction, out, param);
}

bool aci_Coedge::EvalNormalizedParam(const COEDGE* coedge, double t, double* fraction) {
    return aci_Edge::EvalNormalizedParam(coedge ? coedge->edge() : nullptr, t, fraction);
}

bool aci_Coedge::EvalFootParam(const ENTITY* entity, const cax_Point& point, const cax_Point& guess, cax_Point* foot,
                               double* t, bool useGuess) {
    return aci_Edge::EvalFootParam(entity, point, guess, foot, t, useGuess);
}

int aci_Coedge::ClassifyPoint(const COEDGE* coedge, const cax_Point& point) {
    return ClassifyPointOnEdge(coedge ? coedge->edge() : nullptr, point,
                               "Error : failed to establish point in coedge relationship");
}

int aci_Coedge::ClassifyPointOnEdge(EDGE* edge, const cax_Point& point, const char* failureText) {
    const SPAposition p(point.x, point.y, point.z);
    point_entity_rel rel = point_outside_entity;
    const outcome r = aci_InQueryBracket([&](outcome& result) {
        APOINT* temporary = nullptr;
        result = api_create_point(p, temporary);
        if (!result.ok()) return;
        const outcome related = api_ptent_rel(temporary, edge, rel);
        api_del_entity(temporary);
        result = related;
    });
    if (!r.ok()) {
        aci_StoreErrorMessage(failureText);
        return 1;
    }
    if (rel == point_outside_entity) return 1;
    const double tol = cax_Util_Get_LinTol();
    if ((edge->start() && distance_to_point(edge->start()->position(), p) < tol) ||
        (edge->end() && distance_to_point(edge->end()->position(), p) < tol))
        return 2;
    const double t = aci_Edge::EvalParam(edge, point);
    double lo = 0.0, hi = 0.0;
    aci_Edge::GetParamRange(edge, &lo, &hi);
    return (t < lo || t > hi) ? 1 : 0;
}

double aci_Coedge::EvalBoundedLength(const ENTITY* entity, double t0, double t1) {
    const curve* c = CurveOf(ToEdge(entity));
    if (!c) return 0.0;
    return std::fabs(c->length(std::min(t0, t1), std::max(t0, t1)));
}

double aci_Coedge::EvalArcLengthParam(const COEDGE* coedge, double t0, double length) {
    const EDGE* edge = coedge ? coedge->edge() : nullptr;
    const curve* c = CurveOf(edge);
    if (!c) return t0;
    double t = c->length_param(t0, IsIncreasing(coedge) ? length : -length);
    double a = 0.0, b = 0.0;
    GetParamRange(coedge, &a, &b);
    if (c->type() != intcurve_type) {
        if (c->periodic()) ClassifyParam(&t, a, b, c->param_period());
        return t;
    }
    const bs3_curve bs = static_cast<const intcurve*>(c)->cur();
    if (!bs3_curve_periodic(bs)) return t;
    if (std::min(a, b) - SPAresabs < t && t < std::max(a, b) + SPAresabs) return t;
    const double period = bs3_curve_range(bs).length();
    const SPAinterval range = edge->param_range();
    if (edge->sense() == REVERSED) return -reduce_to_range(range, period, -t);
    return reduce_to_range(range, period, t);
}

cax_Point aci_Coedge::EvalPointAtDistance(const COEDGE* coedge, cax_Point* out, double distance, double offset,
                                          bool percent) {
    cax_Point result{0.0, 0.0, 0.0};
    const EDGE* edge = coedge ? coedge->edge() : nullptr;
    const curve* c = CurveOf(edge);
    if (!c) {
        if (out) *out = result;
        return result;
    }
    // The coedge's start parameter in curve parameters.
    double t0 = coedge->sense() == REVERSED ? edge->end_param() : edge->start_param();
    if (edge->sense() == REVERSED) t0 = -t0;
    const double s = percent ? distance * aci_Edge::GetLength(edge) * 0.01 : distance;
    const double t = EvalArcLengthParam(coedge, t0, s);
    const FACE* face = GetFace(coedge);
    if (offset == 0.0 || !GetNextOnEdge(coedge) || !face || !face->geometry()) {
        Put(&result, c->eval_position(t));
    } else {
        SPAposition p;
        SPAvector d;
        c->eval(t, p, &d);
        if (coedge->sense() != edge->sense()) d = -d;
        const SPAunit_vector n = FaceNormal(face, p);
        const SPAunit_vector w = normalise(n * d);
        const SPAposition q = p + offset * w;
        SPAposition foot;
        face->geometry()->equation().point_perp(q, foot);
        Put(&result, foot);
    }
    if (out) *out = result;
    return result;
}

void aci_Coedge::GetStartPoint(const ENTITY* entity, cax_Point* out) {
    if (!entity) return;
    if (is_EDGE(entity)) {
        Put(out, static_cast<const EDGE*>(entity)->start_pos());
    } else if (is_COEDGE(entity)) {
        const VERTEX* v = static_cast<const COEDGE*>(entity)->start();
        if (v) Put(out, v->position());
    }
}

void aci_Coedge::GetEndPoint(const ENTITY* entity, cax_Point* out) {
    if (!entity) return;
    if (is_EDGE(entity)) {
        Put(out, static_cast<const EDGE*>(entity)->end_pos());
    } else if (is_COEDGE(entity)) {
        const VERTEX* v = static_cast<const COEDGE*>(entity)->end();
        if (v) Put(out, v->position());
    }
}

// --- facets -----------------------------------------------------------------------------------------

cax_DisplayMesh* aci_Coedge::FacetCurveRange(const ENTITY* entity, double from, double to, double tol,
                                             aci_DynArray<void*>* points, aci_DynArray<double>* params,
                                             bool* reachedEnd) {
    const EDGE* edge = ToEdge(entity);
    const curve* crv = CurveOf(edge);
    if (reachedEnd) *reachedEnd = true;
    if (!crv) {
        if (reachedEnd) *reachedEnd = false;
        return nullptr;
    }
    const bool shortEdge = 10.0 * cax_Util_Get_LinTol() > aci_Edge::GetLength(edge);
    tol = std::max(tol, cax_Util_Get_LinTol());

    std::vector<SPAposition> pts;
    std::vector<double> prm;
    int n = 0;
    bool ok = false;
    bool truncated = false;
    aci_InQueryBracket([&](outcome& result) {
        if (shortEdge) return;
        int capacity = 500;
        int previous = 500;
        for (;;) {
            pts.assign(static_cast<std::size_t>(capacity), SPAposition());
            prm.assign(static_cast<std::size_t>(capacity), 0.0);
            result = api_facet_curve(*crv, from, to, tol, capacity, n, pts.data(), prm.data());
            if (!result.ok()) break;
            const bool again = n > capacity && n < 5000 && n > previous;
            if (n > capacity) {
                previous = n;
                capacity = static_cast<int>(1.5 * n);
            }
            if (!again) break;
        }
        ok = result.ok();
        // Past the retry limit the kernel may report more points than the arrays of the last call
        // hold: only those are read, and the polyline is truncated there (it does not reach the
        // end).
        if (n > static_cast<int>(pts.size())) {
            n = static_cast<int>(pts.size());
            truncated = true;
        }
    });

    cax_DisplayMesh* mesh = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    if (!mesh) nex_ThrowOutOfMemory(__FILE__, __LINE__);
    // Called once the mesh is initialised: when memory runs out the mesh is released, not lost.
    auto addPoint = [&](const SPAposition& p, double t) {
        if (points) {
            double* block = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
            if (block) {
                block[0] = p.x();
                block[1] = p.y();
                block[2] = p.z();
            }
            if (!block || !points->Append(block)) {
                mem_Free(block);
                cax_DisplayMesh_Delete(mesh);
                nex_ThrowOutOfMemory(__FILE__, __LINE__);
            }
        }
        if (params && !params->Append(t)) {
            cax_DisplayMesh_Delete(mesh);
            nex_ThrowOutOfMemory(__FILE__, __LINE__);
        }
    };
    const double zero[3] = {0.0, 0.0, 0.0};
    if (!ok || shortEdge || n <= 0) {
        const SPAposition p0 = crv->eval_position(from);
        const SPAposition p1 = crv->eval_position(to);
        cax_DisplayMesh_Init(mesh, 2, 0, 1);
        const double a[3] = {p0.x(), p0.y(), p0.z()};
        const double b[3] = {p1.x(), p1.y(), p1.z()};
        cax_DisplayMesh_SetNode(mesh, 0, a, zero, zero);
        cax_DisplayMesh_SetNode(mesh, 1, b, zero, zero);
        int* list = cax_DisplayMesh_SetEdgeData(mesh, 0, 2, const_cast<ENTITY*>(entity));
        list[0] = 0;
        list[1] = 1;
        addPoint(p0, from);
        addPoint(p1, to);
        if (reachedEnd) *reachedEnd = false;
        return mesh;
    }
    cax_DisplayMesh_Init(mesh, n, 0, 1);
    int* list = cax_DisplayMesh_SetEdgeData(mesh, 0, n, const_cast<ENTITY*>(entity));
    for (int i = 0; i < n; ++i) {
        const double p[3] = {pts[i].x(), pts[i].y(), pts[i].z()};
        cax_DisplayMesh_SetNode(mesh, i, p, zero, zero);
        list[i] = i;
        addPoint(pts[i], prm[i]);
    }
    if (params && reachedEnd) {
        double last = 0.0;
        *reachedEnd = params->Get(params->Count() - 1, &last) && last == to;
    }
    if (truncated && reachedEnd) *reachedEnd = false;
    return mesh;
}

bool aci_Coedge::FacetRange(const ENTITY* entity, double from, double to, double tol, aci_DynArray<void*>& points,
                            aci_DynArray<double>& params) {
    points.Clear();
    params.Clear();
    bool reached = false;
    cax_DisplayMesh_Delete(FacetCurveRange(entity, from, to, tol, &points, &params, &reached));
    return reached;
}

bool aci_Coedge::GetFacets(const ENTITY* entity, double tol, aci_DynArray<void*>& points, bool reverse) {
    const EDGE* edge = ToEdge(entity);
    if (!edge) return false;
    double from = aci_Edge::GetStartParam(edge), to = aci_Edge::GetEndParam(edge);
    if (aci_Edge::IsSenseReversed(edge)) {
        from = -from;
        to = -to;
    }
    aci_DynArray<double> params;
    if (!reverse) return FacetRange(edge, from, to, tol, points, params);
    aci_DynArray<void*> scratch;
    const bool reached = FacetRange(edge, from, to, tol, scratch, params);
    for (int i = scratch.Count() - 1; i >= 0; --i) points.Append(scratch[i]);
    return reached;
}

cax_DisplayMesh* aci_Coedge::GetWireFacets(const ENTITY* entity, double factor) {
    const EDGE* edge = ToEdge(entity);
    if (!edge || !CurveOf(edge)) return nullptr;
    double a = 0.0, b = 0.0;
    aci_Edge::GetParamRange(edge, &a, &b);
    return FacetCurveRange(edge, a, b, factor * 0.0004 * aci_Edge::GetLength(edge), nullptr, nullptr, nullptr);
}

// --- faces about the edge ----------------------------------------------------------------------

FACE* aci_Coedge::GetLoopFace(const COEDGE* coedge) {
    const LOOP* loop = coedge ? coedge->loop() : nullptr;
    return loop ? loop->face() : nullptr;
}

bool aci_Coedge::GetTwoFaces(const COEDGE* coedge, FACE** f1, FACE** f2) {
    if (f1) *f1 = nullptr;
    if (f2) *f2 = nullptr;
    const COEDGE* p = coedge ? coedge->partner() : nullptr;
    if (!p || p->partner() != coedge) return false;
    FACE* a = GetLoopFace(coedge);
    FACE* b = GetLoopFace(p);
    if (f1) *f1 = a;
    if (f2) *f2 = b;
    return a && b;
}

void aci_Coedge::GetFacesAroundEdge(const COEDGE* coedge, ENTITY_LIST& list) {
    const COEDGE* c = coedge;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        FACE* f = GetLoopFace(c);
        if (!f) break;
        list.add(f);
        c = c->partner();
        if (c == coedge) break;
    }
}

// --- wire numbers ----------------------------------------------------------------------------------

namespace {
constexpr int kWireMarkKind = 10;
bool IsWireMark(const aci_BoolMark* m) { return m->GetValue(2) == kWireMarkKind; }
}  // namespace

int aci_Coedge::GetWireNumber(const ENTITY* entity) {
    for (const aci_BoolMark* m = entity ? aci_BoolMark::First(entity) : nullptr; m; m = aci_BoolMark::Next(m))
        if (IsWireMark(m)) return m->GetValue(1);
    return 0;
}

int aci_Coedge::GetWireNumberMarks(const ENTITY* entity, ENTITY_LIST& list) {
    for (aci_BoolMark* m = entity ? aci_BoolMark::First(entity) : nullptr; m; m = aci_BoolMark::Next(m))
        if (IsWireMark(m)) list.add(m);
    return list.count();
}

void aci_Coedge::SetWireNumber(ENTITY* entity, int n) {
    if (entity) new aci_BoolMark(entity, 0, n, kWireMarkKind);
}

void aci_Coedge::AddVertices(const COEDGE* coedge, ENTITY_LIST& list) {
    if (!coedge) return;
    list.add(coedge->start());
    list.add(coedge->end());
}

bool aci_Coedge::FindIsoLineCrossing(const COEDGE* coedge, double value, int code, cax_Point* out) {
    FACE* face = GetLoopFace(coedge);
    if (!face) return false;
    bool found = false;
    const outcome r = aci_InQueryBracket([&](outcome& result) {
        ENTITY_LIST lines;
        const SPAtransf identity;
        result = code == 5 ? api_face_v_iso(value, face, identity, lines) : api_face_u_iso(value, face, identity, lines);
        if (!result.ok()) return;
        for (ENTITY* e : lines) {
            if (!is_EDGE(e)) continue;
            const EDGE* line = static_cast<const EDGE*>(e);
            for (VERTEX* v : {line->start(), line->end()}) {
                if (v && aci_Vertex::IsOnEntity(v, coedge->edge(), out)) {
                    found = true;
                    return;
                }
            }
        }
    });
    return found && r.ok();
}

namespace {
const COEDGE* CoedgeOfItem(const ENTITY* e) {
    if (is_COEDGE(e)) return static_cast<const COEDGE*>(e);
    if (is_EDGE(e)) return static_cast<const EDGE*>(e)->coedge();
    return nullptr;
}
}  // namespace

int aci_CountWireCoedges(const ENTITY_LIST& list) {
    int n = 0;
    for (int i = 0; i < list.count(); ++i) {
        const COEDGE* c = CoedgeOfItem(list[i]);
        if (c && !c->loop()) ++n;
    }
    return n;
}

int aci_CountFreeCoedges(const ENTITY_LIST& list) {
    int n = 0;
    for (int i = 0; i < list.count(); ++i) {
        const COEDGE* c = CoedgeOfItem(list[i]);
        if (c && c->loop() && !c->partner()) ++n;
    }
    return n;
}

int aci_CoedgesToEdges(const ENTITY_LIST& coedges, ENTITY_LIST& edges) {
    for (int i = 0; i < coedges.count(); ++i)
        if (is_COEDGE(coedges[i])) edges.add(static_cast<COEDGE*>(coedges[i])->edge());
    return coedges.count();
}
