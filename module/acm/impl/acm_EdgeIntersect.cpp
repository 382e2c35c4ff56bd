#include <cmath>
#include <vector>

#include "acm/impl/acm_Edge.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/topology.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A new pointer array of new point records, or null for none.
int HandOut(const std::vector<SPAposition>& found, cax_Point*** points) {
    if (found.empty()) return 0;
    auto** out = static_cast<cax_Point**>(mem_Malloc(found.size() * sizeof(cax_Point*)));
    for (std::size_t i = 0; i < found.size(); ++i) {
        out[i] = static_cast<cax_Point*>(mem_Malloc(sizeof(cax_Point)));
        *out[i] = cax_Point{found[i].x(), found[i].y(), found[i].z()};
    }
    if (points) *points = out;
    else {
        for (std::size_t i = 0; i < found.size(); ++i) mem_Free(out[i]);
        mem_Free(out);
    }
    return static_cast<int>(found.size());
}

void StoreFailure(const char* text, const outcome& r) {
    aci_StoreErrorMessage(text);
    aci_StoreAcisError(r.ok() ? kernel_err::API_FAILED : r.error_number());
}

EDGE* EdgeOf(COEDGE* coedge) { return coedge ? coedge->edge() : nullptr; }

// Samples along the edge's curve between which one crossing is looked for.
constexpr int kSphereSamples = 256;
// Steps narrowing a crossing (bisection) or a touch (golden section).
constexpr int kNarrowing = 60;

// The points where the edge's bounded curve crosses or touches the sphere, as a section with a
// sphere would give them: a crossing once, a touch once, a piece of the curve lying on the
// sphere not at all (it is no isolated point). False (nothing found) when the edge has no curve
// over a finite range.
bool CrossSphere(const EDGE* edge, const SPAposition& centre, double radius, std::vector<SPAposition>& found) {
    if (!edge || !edge->geometry()) return false;
    const curve& c = edge->geometry()->equation();
    const SPAinterval r = edge->param_range();
    if (!r.finite()) return false;
    // The curve's own parameters over the edge.
    const double a = edge->sense() == REVERSED ? -r.end_pt() : r.start_pt();
    const double b = edge->sense() == REVERSED ? -r.start_pt() : r.end_pt();
    if (!(b >= a)) return false;
    // The distance off the sphere, and its side within the resolution (0: on it).
    auto off = [&](double t) { return (c.eval_position(t) - centre).len() - radius; };
    auto side = [](double d) { return d > SPAresabs ? 1 : d < -SPAresabs ? -1 : 0; };
    std::vector<double> t(kSphereSamples + 1), d(kSphereSamples + 1);
    for (int i = 0; i <= kSphereSamples; ++i) {
        t[i] = i == kSphereSamples ? b : a + (b - a) * i / kSphereSamples;
        d[i] = off(t[i]);
    }
    for (int i = 0; i <= kSphereSamples; ++i) {
        const int s = side(d[i]);
        if (s == 0) {
            // On the sphere: a point where the samples either side are off it; a run of samples
            // on it is a piece lying on the sphere, passed over.
            const bool before = i > 0 && side(d[i - 1]) == 0, after = i < kSphereSamples && side(d[i + 1]) == 0;
            if (!before && !after) found.push_back(c.eval_position(t[i]));
            continue;
        }
        if (i == kSphereSamples) break;
        const int next = side(d[i + 1]);
        if (next == -s) {
            // A crossing between the samples.
            double lo = t[i], hi = t[i + 1];
            for (int k = 0; k < kNarrowing; ++k) {
                const double mid = 0.5 * (lo + hi);
                ((off(mid) < 0.0) == (s < 0) ? lo : hi) = mid;
            }
            found.push_back(c.eval_position(0.5 * (lo + hi)));
        } else if (next == s && i > 0 && side(d[i - 1]) == s && std::fabs(d[i]) < std::fabs(d[i - 1]) &&
                   std::fabs(d[i]) <= std::fabs(d[i + 1])) {
            // Nearest the sphere here: a touch between the neighbouring samples, if it reaches it.
            double lo = t[i - 1], hi = t[i + 1];
            constexpr double kGolden = 0.6180339887498949;
            for (int k = 0; k < kNarrowing; ++k) {
                const double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
                if (std::fabs(off(x1)) < std::fabs(off(x2)))
                    hi = x2;
                else
                    lo = x1;
            }
            const double tm = 0.5 * (lo + hi);
            if (side(off(tm)) == 0) found.push_back(c.eval_position(tm));
        }
    }
    return true;
}

}  // namespace

int acm_Edge::IntersectCircle(COEDGE* coedge, const cax_Vector& normal, const cax_Point& centre,
                              const cax_Vector& radius, cax_Point*** points) {
    const SPAvector major(radius.x, radius.y, radius.z);
    EDGE* circle = nullptr;
    outcome r = api_mk_ed_ellipse(SPAposition(centre.x, centre.y, centre.z),
                                  normalise(SPAvector(normal.x, normal.y, normal.z)), major, 1.0, 0.0, kTwoPi, circle);
    if (!r.ok() || !circle) {
        StoreFailure("Failed to make an ellipse", r);
        return 0;
    }
    curve_curve_int* inters = nullptr;
    r = api_inter_ed_ed(EdgeOf(coedge), circle, inters);
    if (!r.ok()) {
        delete_curve_curve_ints(inters);
        StoreFailure("Failed to perform edge-edge intersection.", r);
        return 0;
    }
    std::vector<SPAposition> found;
    for (curve_curve_int* i = inters; i; i = i->next) found.push_back(i->int_point);
    delete_curve_curve_ints(inters);
    return HandOut(found, points);
}

int acm_Edge::IntersectSphere(COEDGE* coedge, const cax_Point& centre, double radius, cax_Point*** points) {
    // The crossings of the edge's curve with the sphere, found on the curve itself: the distance
    // from the centre less the radius, its changes of sign bracketed by samples and
    // narrowed by bisection, its close approaches narrowed to see whether they touch. A section of the edge with a sphere body costs a Boolean for
    // each call, and the Delaunay triangulation's recovery of its boundary asks one for every
    // triangle round a point it splits at. A touch without a crossing is not reported.
    std::vector<SPAposition> found;
    if (CrossSphere(EdgeOf(coedge), SPAposition(centre.x, centre.y, centre.z), radius, found))
        return HandOut(found, points);
    BODY* sphere = nullptr;
    outcome r = api_make_sphere(radius, sphere);
    if (!r.ok() || !sphere) {
        aci_StoreAcisError(r.ok() ? kernel_err::API_FAILED : r.error_number());
        return 0;
    }
    r = api_apply_transf(sphere, translate_transf(SPAvector(centre.x, centre.y, centre.z)));
    if (!r.ok()) {
        StoreFailure("Failed apply a transform.", r);
        return 0;
    }
    r = api_change_body_trans(sphere, nullptr);
    if (!r.ok()) {
        StoreFailure("Failed change a body transform.", r);
        return 0;
    }
    FACE* face = nullptr;
    if (sphere->lump() && sphere->lump()->shell()) face = sphere->lump()->shell()->face();
    ENTITY_LIST* inters = nullptr;
    r = api_edfa_int(EdgeOf(coedge), face, inters);
    if (inters) {
        for (ENTITY* e : *inters)
            if (e && e->identity(1) == VERTEX_TYPE) found.push_back(static_cast<VERTEX*>(e)->position());
        delete inters;
    }
    if (!r.ok()) {
        StoreFailure("Failed to perform an edge face intersection.", r);
        return 0;
    }
    return HandOut(found, points);
}

bool acm_Edge::EvalCircleIntersect(COEDGE* coedge, const cax_Vector& normal, const cax_Point& centre,
                                   const cax_Vector& radius, cax_Point*** points, int* count) {
    if (count) *count = 0;
    int n = 0;
    const outcome r =
        aci_InQueryBracket([&](outcome&) { n = IntersectCircle(coedge, normal, centre, radius, points); });
    if (!r.ok()) return false;
    if (count) *count = n;
    return true;
}

bool acm_Edge::EvalSphereIntersect(COEDGE* coedge, const cax_Point& centre, double radius, cax_Point*** points,
                                   int* count) {
    if (count) *count = 0;
    int n = 0;
    const outcome r = aci_InQueryBracket([&](outcome&) { n = IntersectSphere(coedge, centre, radius, points); });
    if (!r.ok()) return false;
    if (count) *count = n;
    return true;
}
