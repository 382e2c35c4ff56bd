// Seam queries of periodic faces: the seam and isoline edges, whether a seam crosses a face, the
// loops a seam runs between, and whether edges wrap round a face's period. The search for split
// lines that open a face closed round its seam is in acm_FaceSeamSplits.cpp.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Edge.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_FaceSeamShared.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

using namespace acm_seam;

namespace {

// Builds free edges along a face's parameter lines and tests them against the face's own edges and
// loops. The seam builders place the seam at the low end of the surface range and go through the
// isoline builders. A function that intersects with such an edge also deletes it with api_delent,
// so its exits after the edge is made must pass that call. The crossing test picks the seam for
// the loop search, which in turn tells whether a coedge lies on a seam loop. The period check
// samples points in parameter space instead. The outer functions put the answer in an out
// parameter and keep the return value for failure.
bool IsRealEdge(const EDGE* e) { return e && (e->start() != e->end() || e->geometry()); }

bool PeriodicIn(const FACE* face, bool u) {
    double period = 0.0;
    return u ? aci_Face::IsParamPeriodicU(face, &period) : aci_Face::IsParamPeriodicV(face, &period);
}

// A free edge along the surface's parameter line from p0 to p1 (parameters of the line).
EDGE* IsolineEdge(const surface& s, bool constU, double value, double from, double to) {
    std::unique_ptr<curve> line(constU ? s.v_param_line(value) : s.u_param_line(value));
    const SPAposition p0 = constU ? s.eval_position(SPApar_pos(value, from)) : s.eval_position(SPApar_pos(from, value));
    const SPAposition p1 = constU ? s.eval_position(SPApar_pos(value, to)) : s.eval_position(SPApar_pos(to, value));
    const double t0 = line->param(p0), t1 = line->param(p1);
    VERTEX* v0 = new VERTEX(new APOINT(p0));
    VERTEX* v1 = new VERTEX(new APOINT(p1));
    // The curve's own parameter may fall from p0 to p1; the edge is then marked REVERSED so that
    // it still runs from v0 to v1. With t0 = 5 and t1 = 2 the sense is REVERSED, with 2 and 5 it
    // is FORWARD.
    const bool reversed = t0 > t1;
    EDGE* e = new EDGE(v0, v1, make_curve(*line), reversed ? REVERSED : FORWARD);
    const SPAinterval range(std::min(from, to), std::max(from, to));
    e->set_param_range(&range);
    e->set_convexity(EDGE_cvty_unset);
    return e;
}

}  // namespace

// --- isoline and seam edges

void acm_Face::MakeVIsolineEdge(FACE* face, EDGE** edge, double u) {
    *edge = nullptr;
    double us, ue, vs, ve;
    aci_Face::GetSurfaceRange(face, &us, &ue, &vs, &ve);
    *edge = IsolineEdge(Surf(face), true, u, vs, ve);
}

void acm_Face::MakeUIsolineEdge(FACE* face, EDGE** edge, double v) {
    *edge = nullptr;
    // Unlike MakeVIsolineEdge, this needs a face periodic in v and otherwise leaves null, which
    // callers have to test for.
    if (!PeriodicIn(face, false)) return;
    double us, ue, vs, ve;
    aci_Face::GetSurfaceRange(face, &us, &ue, &vs, &ve);
    *edge = IsolineEdge(Surf(face), false, v, us, ue);
}

void acm_Face::MakeUSeamEdge(FACE* face, EDGE** edge) {
    *edge = nullptr;
    if (!PeriodicIn(face, true)) return;
    double us, ue, vs, ve;
    aci_Face::GetSurfaceRange(face, &us, &ue, &vs, &ve);
    MakeVIsolineEdge(face, edge, us);
}

void acm_Face::MakeVSeamEdge(FACE* face, EDGE** edge) {
    *edge = nullptr;
    if (!PeriodicIn(face, false)) return;
    double us, ue, vs, ve;
    aci_Face::GetSurfaceRange(face, &us, &ue, &vs, &ve);
    MakeUIsolineEdge(face, edge, vs);
}

bool acm_Face::IntersectUSeam(COEDGE* coedge, bool* clean, int* count, std::vector<SPAposition>& points) {
    EDGE* seam = nullptr;
    FACE* face = coedge && coedge->loop() ? coedge->loop()->face() : nullptr;
    if (face) MakeUSeamEdge(face, &seam);
    // Without a coedge, a loop, a face or a period in u there is no seam, and clean, count and
    // points stay as the caller set them.
    if (!seam) return false;
    const bool ok = acm_Edge::IntersectEdges(coedge->edge(), seam, clean, count, points);
    api_delent(seam);
    return ok;
}

bool acm_Face::IntersectVSeam(COEDGE* coedge, bool* clean, int* count, std::vector<SPAposition>& points) {
    EDGE* seam = nullptr;
    FACE* face = coedge && coedge->loop() ? coedge->loop()->face() : nullptr;
    if (face) MakeVSeamEdge(face, &seam);
    if (!seam) return false;
    const bool ok = acm_Edge::IntersectEdges(coedge->edge(), seam, clean, count, points);
    api_delent(seam);
    return ok;
}

// --- seam crossing and seam loops

bool acm_Face::SeamCrossesFace(FACE* face, int direction) {
    const bool u = direction != 0;
    if (!face || !face->geometry() || !PeriodicIn(face, u)) return false;
    EDGE* seam = nullptr;
    u ? MakeUSeamEdge(face, &seam) : MakeVSeamEdge(face, &seam);
    if (!seam) return false;
    bool crosses = false;
    // Asks the kernel where a temporary point lies and deletes the point again. A point on the
    // boundary counts as a hit. A failed query clears fine and gives false, so fine must be read
    // to tell failure from a point outside.
    const auto classify = [&](const SPAposition& p, ENTITY* against, bool& fine) {
        APOINT* pt = nullptr;
        point_entity_rel rel = point_outside_entity;
        outcome r = api_create_point(p, pt);
        if (r.ok()) r = api_ptent_rel(pt, against, rel);
        fine = r.ok();
        if (pt && !api_delent(pt).ok()) aci_StoreErrorMessage("failed to delete body");
        if (!fine) aci_StoreErrorMessage("failed to establish point in edge  relationship  ");
        return fine && (rel == point_inside_entity || rel == point_boundary_entity);
    };
    bool fine = true;
    // An end point on the face settles the question without any intersection. fine is tested
    // before the second call because that call overwrites it and would hide a failure of the
    // first.
    crosses = classify(seam->start_pos(), face, fine) || (fine && classify(seam->end_pos(), face, fine));
    for (LOOP* lp = face->loop(); fine && !crosses && lp; lp = lp->next())
        for (COEDGE* c : LoopCoedges(lp)) {
            if (!IsRealEdge(c->edge())) continue;
            curve_curve_int* ints = nullptr;
            if (!api_inter_ed_ed(c->edge(), seam, ints).ok()) {
                aci_StoreErrorMessage("edge-edge intersect   ");
                fine = false;
                break;
            }
            for (curve_curve_int* i = ints; i && !crosses && fine; i = i->next) {
                // A relation known on either side of the hit counts as a crossing at once. When
                // both are unknown, the hit point must lie on the edge or at its boundary.
                if (i->low_rel != cur_cur_unknown || i->high_rel != cur_cur_unknown) crosses = true;
                else crosses = classify(i->int_point, c->edge(), fine);
            }
            // The list is freed before the break, which leaves just this loop's coedges; the outer
            // loop stops through its own test of fine and crosses.
            delete_curve_curve_ints(ints);
            if (crosses || !fine) break;
        }
    api_delent(seam);
    return fine && crosses;
}

void acm_Face::FindSeamLoops(FACE* face, LOOP** loopA, LOOP** loopB) {
    *loopA = *loopB = nullptr;
    if (!face || !face->geometry()) return;
    const bool inU = SeamCrossesFace(face, 1);
    const bool inV = SeamCrossesFace(face, 0);
    // Exactly one seam must cross the face: with none there is nothing to follow, and with both
    // there is no single direction to measure along.
    if (inU == inV) return;
    bool us = false, ue = false, vs = false, ve = false;
    aci_Face::HasSingularity(face, &us, &ue, &vs, &ve);
    if ((us && ue) || (vs && ve)) return;
    double min = 1000000.0, max = -1000000.0;
    COEDGE* minCoedge = nullptr;
    COEDGE* maxCoedge = nullptr;
    const surface& s = Surf(face);
    // The seam is made once for all the coedges (IntersectUSeam and IntersectVSeam make it for
    // each, and making it measures the face's box).
    EDGE* seam = nullptr;
    if (inU) MakeUSeamEdge(face, &seam);
    else MakeVSeamEdge(face, &seam);
    for (LOOP* lp = face->loop(); lp; lp = lp->next())
        for (COEDGE* c : LoopCoedges(lp)) {
            bool clean = true;
            int count = 0;
            std::vector<SPAposition> points;
            if (seam) acm_Edge::IntersectEdges(c->edge(), seam, &clean, &count, points);
            for (const SPAposition& p : points) {
                const SPApar_pos uv = s.param(p);
                // With us alone set, the hit of largest u is kept and minCoedge stays null, so the
                // loop comes out as loopB with loopA null.
                if (us && uv.u > max) {
                    maxCoedge = c, max = uv.u;
                } else if (ue && uv.u < min) {
                    minCoedge = c, min = uv.u;
                } else if (vs && uv.v > max) {
                    maxCoedge = c, max = uv.v;
                } else if (ve) {
                    minCoedge = c, min = uv.u;
                } else if (!us && !ue && !vs) {
                    // With no singular end, hits are ranked by the parameter that runs along the
                    // seam, v for a u seam. Hits at v = 0 and v = 5 make the first coedge the
                    // minimum and the second the maximum.
                    const double q = inU ? uv.v : uv.u;
                    if (q < min) minCoedge = c, min = q;
                    if (q > max) maxCoedge = c, max = q;
                }
            }
        }
    if (seam) api_delent(seam);
    *loopA = minCoedge ? minCoedge->loop() : nullptr;
    // One loop may hold both extremes; it is then reported once, as loopA.
    LOOP* b = maxCoedge ? maxCoedge->loop() : nullptr;
    *loopB = b != *loopA ? b : nullptr;
}

bool acm_Face::CoedgeOnSeamLoop(COEDGE* coedge) {
    LOOP* loop = coedge ? coedge->loop() : nullptr;
    if (!loop || !loop->face()) return false;
    FACE* face = loop->face();
    if (aci_Face::GetSurfaceType(face) == 1) {
        logical external = FALSE;
        return api_loop_external(loop, external).ok() && external;
    }
    LOOP* a = nullptr;
    LOOP* b = nullptr;
    FindSeamLoops(face, &a, &b);
    return loop == a || loop == b;
}

bool acm_Face::SeamInFace(FACE* face, int direction, bool* out) {
    if (out) *out = false;
    bool crosses = false;
    aci_KernelBracket bracket(aci_KernelBracket::Query);
    bracket.Run([&](outcome&) { crosses = SeamCrossesFace(face, direction); });
    aci_ReportApiFailure("acm_Face::SeamInFace", bracket.Result());
    // False means that the query failed; true with *out false means that the seam does not cross
    // the face.
    if (bracket.Failed()) return false;
    if (out) *out = crosses;
    return true;
}

bool acm_Face::CoedgeOnExternalLoop(COEDGE* coedge, bool* out) {
    if (out) *out = false;
    bool on = false;
    const outcome r = aci_InQueryBracket([&](outcome&) { on = CoedgeOnSeamLoop(coedge); });
    if (!r.ok()) return false;
    if (out) *out = on;
    return true;
}

// Cuts the face's range into twelve bands, samples points along the edges and looks for a sample
// in every band. A face without a period, a list of no length or an empty range returns true with
// *out false: the question is answered, and the answer is no.
bool acm_Face::EdgesWrapPeriod(const ENTITY_LIST& edges, FACE* face, int direction, bool* out) {
    if (out) *out = false;
    const bool u = direction != 0;
    double period = 0.0;
    if (!face || !face->geometry() ||
        !(u ? aci_Face::IsParamPeriodicU(face, &period) : aci_Face::IsParamPeriodicV(face, &period)))
        return true;
    double us, ue, vs, ve;
    aci_Face::GetSurfaceRange(face, &us, &ue, &vs, &ve);
    const double start = u ? us : vs, end = u ? ue : ve;
    const double width = (end - start) / 12.0;
    double total = 0.0;
    for (int i = 0; i < edges.iteration_count(); ++i) total += aci_Edge::GetLength(edges[i]);
    if (!(total > 0.0) || !(width > 0.0)) return true;
    bool marked[12] = {};
    const surface& s = Surf(face);
    for (int i = 0; i < edges.iteration_count(); ++i) {
        const double length = aci_Edge::GetLength(edges[i]);
        // Shares about 36 steps among the edges by length, rounded up. Lengths 1 and 3 get 9 and
        // 27 steps, hence 10 and 28 samples, as both ends are taken.
        const int n = static_cast<int>(std::ceil(length / total * 36.0));
        if (n <= 0) continue;   // an edge of zero length adds no samples
        for (int k = 0; k <= n; ++k) {
            cax_Point p{};
            double t = 0.0;
            aci_Coedge::EvalPoint(edges[i], static_cast<double>(k) / n, &p, &t);
            const SPApar_pos uv = s.param(Pos(p));
            double q = u ? uv.u : uv.v;
            // Brings q into the one period that begins at start. With a period of zero these loops
            // could run for ever, hence the test.
            if (period > 0.0) {
                while (q < start) q += period;
                while (q >= start + period) q -= period;
            }
            // Marks the first band whose upper limit exceeds q. With start 0 and width 1, q = 3.5
            // marks band 3; a q past the end of the face's range marks none.
            for (int band = 0; band < 12; ++band)
                if (start + (band + 1) * width > q) {
                    marked[band] = true;
                    break;
                }
        }
    }
    if (out) *out = std::all_of(marked, marked + 12, [](bool m) { return m; });
    return true;
}

int cax_Face_SeamInFace_CONST(cax_FACE* face, int direction, int* out) {
    aci_CallFrame frame;
    bool seam = false;
    // Here 1 selects u and any other value v, whereas SeamInFace takes any nonzero value as u.
    const bool ok = face && Acis(face) && acm_Face::SeamInFace(Acis(face), direction == 1 ? 1 : 0, &seam);
    // Written on failure too, as 0, so the return value (0 for success, 1 for failure) is what
    // tells a no from an error.
    if (out) *out = seam ? 1 : 0;
    return ok ? 0 : 1;
}

int cax_Face_CoedgeOnExternalLoop_CONST(cax_COEDGE* coedge, int* out) {
    aci_CallFrame frame;
    bool on = false;
    const bool ok = coedge && acm_Face::CoedgeOnExternalLoop(Acis(coedge), &on);
    if (out) *out = on ? 1 : 0;
    return ok ? 0 : 1;
}
