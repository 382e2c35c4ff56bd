#include <cmath>
#include <vector>

#include "acm/impl/acm_Edge.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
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
constexpr int kCurveSamples = 256;
// Steps narrowing a crossing (bisection) or a touch (golden section).
constexpr int kNarrowing = 60;

// The points where a distance along the edge's bounded curve (positive off the set it is measured
// to, negative on the other side) crosses or touches zero: a crossing once, a touch once, a piece
// of the curve on the set not at all (it is no isolated point). Samples bracket the crossings,
// bisection narrows them; where the distance falls and rises again between samples, a golden
// section finds its least value, and when that lies across zero the two crossings either side
// of it are narrowed too. False (nothing found) when the edge has no curve over a finite range,
// or its body is placed by a transform (its curve is then not where the world's points are).
template <class Off>
bool CrossZero(const EDGE* edge, Off off, std::vector<SPAposition>& found) {
    if (!edge || !edge->geometry()) return false;
    if (const BODY* body = get_owning_body(edge); body && body->transform() && !body->transform()->transform().identity())
        return false;
    const curve& c = edge->geometry()->equation();
    const SPAinterval r = edge->param_range();
    if (!r.finite()) return false;
    // The curve's own parameters over the edge.
    const double a = edge->sense() == REVERSED ? -r.end_pt() : r.start_pt();
    const double b = edge->sense() == REVERSED ? -r.start_pt() : r.end_pt();
    if (!(b >= a)) return false;
    auto d_at = [&](double t) { return off(c.eval_position(t)); };
    // The side within the resolution (0: on it).
    auto side = [](double d) { return d > SPAresabs ? 1 : d < -SPAresabs ? -1 : 0; };
    // The crossing between lo (on side s) and hi.
    auto narrow = [&](double lo, double hi, int s) {
        for (int k = 0; k < kNarrowing; ++k) {
            const double mid = 0.5 * (lo + hi);
            ((d_at(mid) < 0.0) == (s < 0) ? lo : hi) = mid;
        }
        found.push_back(c.eval_position(0.5 * (lo + hi)));
    };
    std::vector<double> t(kCurveSamples + 1), d(kCurveSamples + 1);
    for (int i = 0; i <= kCurveSamples; ++i) {
        t[i] = i == kCurveSamples ? b : a + (b - a) * i / kCurveSamples;
        d[i] = d_at(t[i]);
    }
    for (int i = 0; i <= kCurveSamples; ++i) {
        const int s = side(d[i]);
        if (s == 0) {
            // On the set: a point where the samples either side are off it; a run of samples
            // on it is a piece lying on the set, passed over.
            const bool before = i > 0 && side(d[i - 1]) == 0, after = i < kCurveSamples && side(d[i + 1]) == 0;
            if (!before && !after) found.push_back(c.eval_position(t[i]));
            continue;
        }
        if (i == kCurveSamples) break;
        const int next = side(d[i + 1]);
        if (next == -s) {
            narrow(t[i], t[i + 1], s);
        } else if (next == s && i > 0 && side(d[i - 1]) == s && std::fabs(d[i]) < std::fabs(d[i - 1]) &&
                   std::fabs(d[i]) <= std::fabs(d[i + 1])) {
            // Nearest the set here: a touch, or two crossings, between the neighbouring samples.
            double lo = t[i - 1], hi = t[i + 1];
            constexpr double kGolden = 0.6180339887498949;
            for (int k = 0; k < kNarrowing; ++k) {
                const double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
                if (s * d_at(x1) < s * d_at(x2))
                    hi = x2;
                else
                    lo = x1;
            }
            const double tm = 0.5 * (lo + hi);
            const int at = side(d_at(tm));
            if (at == 0) {
                found.push_back(c.eval_position(tm));
            } else if (at == -s) {
                narrow(t[i - 1], tm, s);
                narrow(t[i + 1], tm, s);
            }
        }
    }
    return true;
}

// The points where the edge's bounded curve crosses or touches the sphere, as a section with a
// sphere would give them.
bool CrossSphere(const EDGE* edge, const SPAposition& centre, double radius, std::vector<SPAposition>& found) {
    return CrossZero(edge, [&](const SPAposition& p) { return (p - centre).len() - radius; }, found);
}

// The points where the edge's bounded curve meets the circle, for a curve that is neither a line
// nor a circle or ellipse (those the engine intersects exactly and fast; its general curve
// intersection costs a global search for each call, and the Delaunay triangulation's boundary
// recovery on a plane asks one for every triangle round a point it splits at). A curve meets a
// circle only where it lies in the circle's plane: its crossings of the circle's sphere within
// the resolution of that plane.
bool CrossCircle(const EDGE* edge, const SPAunit_vector& normal, const SPAposition& centre, double radius,
                 std::vector<SPAposition>& found) {
    if (!edge || !edge->geometry() || !(radius > SPAresabs)) return false;
    const int kind = edge->geometry()->identity();
    if (kind == STRAIGHT_TYPE || kind == ELLIPSE_TYPE) return false;
    std::vector<SPAposition> on_sphere;
    if (!CrossSphere(edge, centre, radius, on_sphere)) return false;
    for (const SPAposition& p : on_sphere)
        if (std::fabs((p - centre) % normal) <= SPAresabs) found.push_back(p);
    return true;
}

}  // namespace

int acm_Edge::IntersectCircle(COEDGE* coedge, const cax_Vector& normal, const cax_Point& centre,
                              const cax_Vector& radius, cax_Point*** points) {
    const SPAvector major(radius.x, radius.y, radius.z);
    std::vector<SPAposition> found;
    if (CrossCircle(EdgeOf(coedge), normalise(SPAvector(normal.x, normal.y, normal.z)),
                    SPAposition(centre.x, centre.y, centre.z), major.len(), found))
        return HandOut(found, points);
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
