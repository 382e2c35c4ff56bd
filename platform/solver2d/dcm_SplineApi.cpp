// Splines handed over and read back. The solver holds a spline's control data itself (the
// caller has no slot that answers it): DCM_add_spline_g takes it in, the solve moves the
// control points, slot 53 tells the caller, and DCM_enquire_spline hands the data back.
#include <cmath>
#include <memory>

#include "solver2d/DCM_Solver.h"
#include "solver2d/dcm_Internal.h"

using namespace dcm;

namespace {

// Checks spline data handed in by a caller, stores it as a geometry node of a system and copies it
// out again. Valid runs before any node is made, so a stored spline already meets the limits that
// evaluation relies on. The record's mask says which fields count: on the way in every kGiven
// field is required, on the way out the mask picks what is written. Arrays are copied in both
// directions, so the caller keeps its own buffers.
constexpr int kGiven = DCM_SPLINE_KIND | DCM_SPLINE_PERIODIC | DCM_SPLINE_RATIONAL |
                       DCM_SPLINE_DEGREE | DCM_SPLINE_KNOTS | DCM_SPLINE_COUNT | DCM_SPLINE_POINTS;
constexpr int kAll = kGiven | DCM_SPLINE_WEIGHTS;
// The evaluation keeps its basis in fixed arrays of this size.
constexpr int kMaxDegree = 25;

bool Valid(const DCM_spline_record& r) {
    if ((r.mask & kGiven) != kGiven || (r.mask & ~kAll) != 0 || r.kind != 2) return false;
    if (r.degree < 1 || r.degree > kMaxDegree || r.count < r.degree + 1) return false;
    if ((r.periodic != 0 && r.periodic != 1) || (r.rational != 0 && r.rational != 1)) return false;
    if (r.knots == nullptr || r.points == nullptr) return false;
    // Weights stay outside kGiven because only a rational spline needs them.
    if (r.rational && ((r.mask & DCM_SPLINE_WEIGHTS) == 0 || r.weights == nullptr)) return false;
    // A cubic with 4 points has 3 + 4 + 1 = 8 knots, and its domain runs from knots[3] to
    // knots[4].
    const int nk = r.degree + r.count + 1;
    for (int i = 0; i < nk; ++i) {
        if (!std::isfinite(r.knots[i])) return false;
        if (i > 0 && r.knots[i] < r.knots[i - 1]) return false;
    }
    // Knots may repeat, but the domain needs a positive length: 0,0,0,0,1,1,1,1 with degree 3
    // gives 0 to 1. SplinePoint divides by knot differences and looks for a span that is not
    // empty, which this guarantees.
    if (!(r.knots[r.degree] < r.knots[r.count])) return false;
    for (int i = 0; i < 2 * r.count; ++i)
        if (!std::isfinite(r.points[i])) return false;
    // Positive weights keep the weighted sum that SplinePoint divides by above zero.
    if (r.rational)
        for (int i = 0; i < r.count; ++i)
            if (!std::isfinite(r.weights[i]) || !(r.weights[i] > 0)) return false;
    return true;
}

} // namespace

extern "C" {

DCM_node DCM_add_spline_g(DCM_system system, void* spline, const DCM_spline_record* record,
                          int* out) {
    System* s = SystemOf(system);
    if (s == nullptr || s->solving || record == nullptr || !Valid(*record)) return nullptr;
    const DCM_spline_record& r = *record;
    auto g = std::make_unique<Geom>();
    g->entity = spline;
    g->kind = kSpline;
    g->degree = r.degree;
    g->periodic = r.periodic;
    g->rational = r.rational;
    g->knots.assign(r.knots, r.knots + r.degree + r.count + 1);
    g->p.assign(r.points, r.points + 2 * r.count);
    if (r.rational) g->weights.assign(r.weights, r.weights + r.count);
    g->read = true;
    if (out != nullptr) *out = 0;
    return s->Add(std::move(g), NodeType::Geom);
}

int DCM_enquire_spline(DCM_system system, DCM_node node, DCM_spline_record* record) {
    System* s = SystemOf(system);
    Geom* g = s != nullptr ? s->Find<Geom>(node, NodeType::Geom) : nullptr;
    if (g == nullptr || g->kind != kSpline || record == nullptr) return 1;
    DCM_spline_record& r = *record;
    if ((r.mask & ~kAll) != 0) return 1;
    // A caller can ask for degree and count first and size its arrays from them: degree + count +
    // 1 knots, 2 * count coordinates, count weights.
    const int count = static_cast<int>(g->p.size() / 2);
    // Arrays asked for must be there before anything is written.
    if ((r.mask & DCM_SPLINE_KNOTS) && r.knots == nullptr) return 1;
    if ((r.mask & DCM_SPLINE_POINTS) && r.points == nullptr) return 1;
    if ((r.mask & DCM_SPLINE_WEIGHTS) && (r.weights == nullptr || !g->rational)) return 1;
    if (r.mask & DCM_SPLINE_KIND) r.kind = 2;
    if (r.mask & DCM_SPLINE_PERIODIC) r.periodic = g->periodic;
    if (r.mask & DCM_SPLINE_RATIONAL) r.rational = g->rational;
    if (r.mask & DCM_SPLINE_DEGREE) r.degree = g->degree;
    if (r.mask & DCM_SPLINE_COUNT) r.count = count;
    if (r.mask & DCM_SPLINE_KNOTS)
        for (std::size_t i = 0; i < g->knots.size(); ++i) r.knots[i] = g->knots[i];
    if (r.mask & DCM_SPLINE_POINTS)
        for (std::size_t i = 0; i < g->p.size(); ++i) r.points[i] = g->p[i];
    if (r.mask & DCM_SPLINE_WEIGHTS)
        for (int i = 0; i < count; ++i) r.weights[i] = g->weights[i];
    return 0;
}

} // extern "C"
