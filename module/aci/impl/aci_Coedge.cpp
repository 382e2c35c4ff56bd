#include "aci/impl/aci_Coedge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_Util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_query.h"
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

// The arc-length point of an edge (fraction f of its length): the linear guess corrected by at
// most 5 Newton steps on the arc length.
void EdgeEvalPoint(const EDGE* edge, double f, SPAposition& pos, double& t) {
    const curve* crv = CurveOf(edge);
    double a = 0.0, b = 0.0;
    aci_Coedge::GetEdgeParamRange(edge, &a, &b);
    t = (1.0 - f) * a + f * b;
    if (!crv) return;
    const double total = crv->length(a, b);
    const double target = f * total;
    const double tol = 0.5 * cax_Util_Get_LinTol();
    for (int step = 0; step < 5; ++step) {
        const double err = crv->length(a, t) - target;
        if (std::fabs(err) <= tol) break;
        const double speed = crv->eval_deriv(t).len();
        if (speed <= 0.0) break;
        t -= err / speed;
        if (t < std::min(a, b)) t = std::min(a, b);
        if (t > std::max(a, b)) t = std::max(a, b);
    }
    pos = crv->eval_position(t);
}

}  // namespace

// --- edge helpers -----------------------------------------------------------------------------------

EDGE* aci_Coedge::ToEdge(const ENTITY* entity) {
    if (!entity) return nullptr;
    if (is_COEDGE(entity)) return static_cast<const COEDGE*>(entity)->edge();
    if (is_EDGE(entity)) return const_cast<EDGE*>(static_cast<const EDGE*>(entity));
    return nullptr;
}

void aci_Coedge::GetEdgeParamRange(const EDGE* edge, double* low, double* high) {
    if (!edge) return;
    SPAinterval r = edge->param_range();
    if (r.empty()) return;
    double a = r.start_pt(), b = r.end_pt();
    if (edge->sense() == REVERSED) {
        const double s = -b;
        b = -a;
        a = s;
    }
    if (low) *low = a;
    if (high) *high = b;
}

double aci_Coedge::GetEdgeLength(const ENTITY* entity) {
    const EDGE* edge = ToEdge(entity);
    if (!edge || !CurveOf(edge)) return 0.0;
    double a = 0.0, b = 0.0;
    GetEdgeParamRange(edge, &a, &b);
    return EvalBoundedLength(edge, a, b);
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
        if (f && (front_cell(f) == cell || back_cell(f) == cell)) return x;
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
    const double tol = cax_Util_Get_LinTol();
    if (ca.type() != cb.type()) return false;
    if (ca.same_curve(cb, tol)) return true;
    if (ca.type() == straight_type) {
        // One line whatever the root and the parameter scale.
        const straight& la = static_cast<const straight&>(ca);
        const straight& lb = static_cast<const straight&>(cb);
        return parallel(la.direction(), lb.direction()) &&
               distance_to_line(lb.root_point(), la.root_point(), la.direction()) < tol;
    }
    if (ca.type() == ellipse_type) {
        const ellipse& ka = static_cast<const ellipse&>(ca);
        const ellipse& kb = static_cast<const ellipse&>(cb);
        if (!same_point(ka.centre(), kb.centre(), tol) || !parallel(ka.normal(), kb.normal())) return false;
        if (std::fabs(ka.major_radius() - kb.major_radius()) > tol) return false;
        if (std::fabs(ka.minor_radius() - kb.minor_radius()) > tol) return false;
        return ka.is_circle() || parallel(ka.major_axis(), kb.major_axis());
    }
    return false;
}

bool aci_Coedge::IsSeam(const COEDGE* coedge) {
    if (!coedge) return false;
    const COEDGE* p = coedge->partner();
    if (!p || p == coedge || p->partner() != coedge) return false;  // exactly one partner
    const FACE* f = GetFace(coedge);
    if (!f || f != GetFace(p) || !f->geometry()) return false;
    const surface& s = f->geometry()->equation();
    if (s.type() == plane_type) return false;
    return s.periodic_u() || s.periodic_v();
}

bool aci_Coedge::IsShell(const COEDGE* coedge) {
    if (!coedge) return false;
    std::vector<FACE*> faces;
    RingFaces(coedge, faces);
    for (FACE* f : faces)
        if (!IsSheetFace(f)) return false;
    return true;
}

bool aci_Coedge::IsPureShell(const COEDGE* coedge) {
    if (!coedge || !IsSheetFace(GetFace(coedge))) return false;
    const COEDGE* p = GetNextOnEdge(coedge);
    return !p || IsSheetFace(GetFace(p));
}

bool aci_Coedge::IsPureSolid(const COEDGE* coedge, bool allRound) {
    if (!coedge) return false;
    if (allRound) {
        std::vector<FACE*> faces;
        RingFaces(coedge, faces);
        for (FACE* f : faces)
            if (IsSheetFace(f)) return false;
        return true;
    }
    if (IsSheetFace(GetFace(coedge))) return false;
    const COEDGE* p = GetNextOnEdge(coedge);
    return !p || !IsSheetFace(GetFace(p));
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
    const FACE* fa = GetFace(a);
    const FACE* fb = GetFace(b);
    const EDGE* edge = a ? a->edge() : nullptr;
    const curve* crv = CurveOf(edge);
    if (!fa || !fb || !crv || !fa->geometry() || !fb->geometry()) return false;
    double t0 = 0.0, t1 = 0.0;
    GetEdgeParamRange(edge, &t0, &t1);
    const bool planar =
        fa->geometry()->equation().type() == plane_type && fb->geometry()->equation().type() == plane_type;
    // Mid-points of n subdivisions: one round of one for two planes, three refining rounds
    // otherwise.
    const int rounds = planar ? 1 : 3;
    double best = -1.0;
    int n = planar ? 1 : 2;
    for (int round = 0; round < rounds; ++round, n *= 2) {
        for (int i = 0; i < n; ++i) {
            const double t = t0 + (t1 - t0) * (i + 0.5) / n;
            const SPAposition p = crv->eval_position(t);
            const SPAunit_vector na = FaceNormal(fa, p);
            const SPAunit_vector nb = FaceNormal(fb, p);
            if (na.is_zero() || nb.is_zero()) continue;
            best = std::max(best, angle_between(na, nb));
        }
    }
    if (best < 0.0) return false;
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

double aci_Coedge::EvalParam(const ENTITY* entity, const cax_Point& point) {
    const EDGE* edge = ToEdge(entity);
    const curve* c = CurveOf(edge);
    if (!c) return 0.0;
    double t = c->param(SPAposition(point.x, point.y, point.z));
    if (!c->periodic()) return t;
    double a = 0.0, b = 0.0;
    GetEdgeParamRange(edge, &a, &b);
    if (ClassifyParam(&t, a, b, c->param_period()) == 1)
        aci_StoreErrorMessage("aci_Coedge::EvalParam param out of range");
    return t;
}

void aci_Coedge::EvalPoint(const ENTITY* entity, double fraction, cax_Point* out, double* param) {
    const EDGE* edge = ToEdge(entity);
    if (!edge || !CurveOf(edge)) return;
    SPAposition p;
    double t = 0.0;
    EdgeEvalPoint(edge, fraction, p, t);
    Put(out, p);
    if (param) *param = t;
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
    const double s = percent ? distance * GetEdgeLength(edge) * 0.01 : distance;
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
    const bool shortEdge = 10.0 * cax_Util_Get_LinTol() > GetEdgeLength(edge);
    tol = std::max(tol, cax_Util_Get_LinTol());

    std::vector<SPAposition> pts;
    std::vector<double> prm;
    int n = 0;
    bool ok = false;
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
        // Only what the arrays hold may be read.
        if (n > static_cast<int>(pts.size())) n = static_cast<int>(pts.size());
    });

    cax_DisplayMesh* mesh = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    auto addPoint = [&](const SPAposition& p, double t) {
        if (points) {
            double* block = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
            block[0] = p.x();
            block[1] = p.y();
            block[2] = p.z();
            points->Append(block);
        }
        if (params) params->Append(t);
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
    double from = edge->start_param(), to = edge->end_param();
    if (edge->sense() == REVERSED) {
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
    GetEdgeParamRange(edge, &a, &b);
    return FacetCurveRange(edge, a, b, factor * 0.0004 * GetEdgeLength(edge), nullptr, nullptr, nullptr);
}
