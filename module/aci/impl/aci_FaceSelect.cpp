// Face selection by feature angle, overlap by ray tests, the sliver of a pair and the
// same-surface test.
#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// Null for a coedge that has no loop, such as one in a wire.
const FACE* FaceOf(const COEDGE* c) {
    const LOOP* loop = c ? c->loop() : nullptr;
    return loop ? loop->face() : nullptr;
}

// Null for a missing face or one without geometry; callers take that as "cannot be compared".
const surface* SurfaceOf(const FACE* f) { return (f && f->geometry()) ? &f->geometry()->equation() : nullptr; }

bool IsPlaneFace(const FACE* f) { return f && f->geometry() && f->geometry()->identity(2) == PLANE_TYPE; }

// The unit direction at the edge parameter t perpendicular to the edge, tangent to the coedge's
// face and pointing into it; false when it cannot be formed.
bool IntoFace(const COEDGE* c, double t, SPAvector& out) {
    const EDGE* edge = c ? c->edge() : nullptr;
    const FACE* face = FaceOf(c);
    const surface* s = SurfaceOf(face);
    if (!edge || !edge->geometry() || !s) return false;
    const curve& cu = edge->geometry()->equation();
    const bool edgeReversed = edge->sense() == REVERSED;
    // A reversed edge runs against its curve, so edge parameter t lies at curve parameter -t.
    const double tc = edgeReversed ? -t : t;
    const SPAposition p = cu.eval_position(tc);
    SPAvector tangent = SPAvector(cu.eval_direction(tc));
    // The tangent has to follow the coedge. Edge and coedge can each reverse the curve direction,
    // and two reversals cancel, so it is flipped only when exactly one of them is reversed.
    if (edgeReversed != (c->sense() == REVERSED)) tangent = -tangent;
    SPAvector normal = SPAvector(s->point_normal(p));
    if (face->sense() == REVERSED) normal = -normal;
    const SPAvector into = normal * tangent;   // the face lies to the left of its coedges
    const double len = into.len();
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(len > 1e-12)) return false;
    out = into / len;
    return true;
}

}  // namespace

// Measures the turn from one face to the next: 0 where they continue smoothly, pi/2 at a square
// corner, pi where they fold back on each other. For a flat joint u = (1,0,0) and w = (-1,0,0), so
// v equals u, s = 0, c = 1 and the angle is 0. It is also 0 when either direction cannot be
// formed, so such a spot never exceeds a non-negative limit.
double aci_Face::FeatureAngle(const COEDGE* a, const COEDGE* b, double t) {
    SPAvector u, w;
    if (!IntoFace(a, t, u) || !IntoFace(b, t, w)) return 0.0;
    const SPAvector v = -w;
    const double c = std::clamp(u % v, -1.0, 1.0);
    const double s = (u * v).len();
    // Rounding can push s just above 1, where asin would give NaN. As asin only covers 0 to pi/2,
    // the sign of c picks out the obtuse angles below.
    double angle = s > 1.0 ? M_PI / 2.0 : std::asin(s);
    if (c < 0.0) angle = M_PI - angle;
    return angle;
}

// Samples the edge from coarse to fine and stops at the first angle over the limit. Two planes
// meet at a constant angle, so the midpoint is enough; otherwise three passes take up to seven
// points. The parameters come from the edge of a and are used for b as well, so both coedges must
// lie on the same edge.
bool aci_Face::AngleGreaterThan(const COEDGE* a, const COEDGE* b, double limit) {
    if (!a || !b) return false;
    const int passes = IsPlaneFace(FaceOf(a)) && IsPlaneFace(FaceOf(b)) ? 1 : 3;
    double start = 0.0, end = 0.0;
    aci_Edge::GetParamRange(a->edge(), &start, &end);
    const double d = end - start;
    for (int p = 1; p <= passes; ++p) {
        const int k = 1 << (p - 1);
        for (int i = 0; i < k; ++i) {
            // Over a range of 0 to 8 the passes visit 4, then 2 and 6, then 1, 3, 5 and 7, so no
            // point is repeated and the ends are never sampled.
            const double t = start + (2 * i + 1) * d / (2.0 * k);
            if (FeatureAngle(a, b, t) > limit) return true;
        }
    }
    return false;
}

// The result list doubles as the work queue: neighbours are appended while the loop runs, and the
// count is read anew each time, so the selection spreads until no face is added. Faces already in
// the list on entry act as seeds too.
void aci_Face::SelectFaceByFeatAngle(FACE* face, double limit, bool takeOrdinary, bool takeInternal,
                                     ENTITY_LIST& result, const ENTITY_LIST& candidates) {
    if (!face) return;
    result.add(face);
    for (int i = 0; i < result.count(); ++i) {
        ENTITY* f = result[i];
        if (f && is_FACE(f))
            AddFeatAngleNeighbours(static_cast<FACE*>(f), limit, takeOrdinary, takeInternal, result, candidates);
    }
}

void aci_Face::AddFeatAngleNeighbours(FACE* face, double limit, bool takeOrdinary, bool takeInternal,
                                      ENTITY_LIST& result, const ENTITY_LIST& candidates) {
    if (!face) return;
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
        COEDGE* first = loop->start();
        int guard = 0;
        for (COEDGE* c = first; c; c = c->next()) {
            int ring = 0;
            // More than two faces can meet at an edge, so the whole partner ring is walked. The
            // counters here and on the loop walk end the search if a damaged ring never returns to
            // its start.
            for (COEDGE* d = c->partner(); d && d != c && ++ring < 100000; d = d->partner()) {
                FACE* g = const_cast<FACE*>(FaceOf(d));
                if (!g || result.contains(g)) continue;
                // An empty candidate list means no restriction.
                if (candidates.iteration_count() > 0 && !candidates.contains(g)) continue;
                const bool internal = IsSolidInside(g);
                if ((internal && !takeInternal) || (!internal && !takeOrdinary)) continue;
                // The feature angle is never above pi, so a limit of pi or more accepts the
                // neighbour without the costly sampling.
                if (limit >= M_PI || !AngleGreaterThan(c, d, limit)) result.add(g);
            }
            if (c->next() == first || ++guard > 1000000) break;
        }
    }
}

// Narrows the ray radius to a tenth of the smallest box diagonal, so that a thick ray does not
// swamp a small entity. Starting at r = 1, a diagonal of 5 gives 0.5, and a later one of 20
// changes nothing because 20 >= 5. A diagonal of 0.01 or less, if below ten times the current
// radius, ends the search at 0.001.
double aci_Face::FitRayRadius(int count, ENTITY* const* entities, double r) {
    for (int i = 0; entities && i < count; ++i) {
        ENTITY_LIST one;
        one.add(entities[i]);
        SPAposition lo, hi;
        // A box that cannot be had says nothing about the entity's size: r stays.
        if (!entities[i] || !api_get_entity_box(one, lo, hi).ok()) continue;
        const double d = (hi - lo).len();
        if (d >= 10.0 * r) continue;
        if (d <= 0.01) return 0.001;
        r = d / 10.0;
    }
    return r;
}

// With facesOnly set, the rays stop at the first face hit and hits is left untouched. Otherwise
// the hits of all rays are gathered, and entries already in the list on entry also make the answer
// true.
bool aci_Face::Overlap(int rayCount, const cax_Point* starts, const cax_Vector* directions, int count,
                       ENTITY* const* entities, ENTITY_LIST& hits, double radius, bool facesOnly) {
    const double r = FitRayRadius(count, entities, radius);
    bool faceHit = false;
    for (int i = 0; starts && directions && i < rayCount && !faceHit; ++i) {
        ENTITY_LIST rayHits;
        const outcome result = aci_InQueryBracket([&](outcome& o) {
            std::vector<double> params;  // the hit parameters are not needed here
            const SPAposition p(starts[i].x, starts[i].y, starts[i].z);
            const SPAunit_vector dir = normalise(SPAvector(directions[i].x, directions[i].y, directions[i].z));
            o = api_ray_test_ents(p, dir, r, 0, count, const_cast<ENTITY**>(entities), rayHits, params);
        });
        // A failed ray only records its error; the remaining rays are still tried.
        if (!result.ok()) {
            aci_StoreAcisError(result.error_number());
            continue;
        }
        if (facesOnly) {
            for (ENTITY* e : rayHits)
                if (e && is_FACE(e)) faceHit = true;
        } else {
            hits.add(rayHits);
        }
    }
    return facesOnly ? faceHit : hits.iteration_count() > 0;
}

// Picks the face with the smaller area, and the second one when the areas are equal. Any list that
// does not hold exactly two entities leaves the result as it was.
void aci_Face::PickSliver(const ENTITY_LIST& list, ENTITY_LIST& result) {
    if (list.iteration_count() != 2) return;
    ENTITY* first = nullptr;
    ENTITY* second = nullptr;
    for (ENTITY* e : list) (first ? second : first) = e;
    double a1 = 0.0, a2 = 0.0, accuracy = 0.0;
    (void)api_ent_area(first, 0.01, a1, accuracy);
    (void)api_ent_area(second, 0.01, a2, accuracy);
    result.add(a2 > a1 ? first : second);
}

// Both relative senses are tried, so two faces on one surface match even when their normals point
// in opposite directions.
bool aci_Face::SameSurface(const FACE* a, const FACE* b) {
    const surface* sa = SurfaceOf(a);
    const surface* sb = SurfaceOf(b);
    if (!sa || !sb) return false;
    const bool ra = a->sense() == REVERSED;
    const bool rb = b->sense() == REVERSED;
    return same_surfaces(*sa, ra, *sb, rb, SPAresnor) || same_surfaces(*sa, ra, *sb, !rb, SPAresnor);
}
