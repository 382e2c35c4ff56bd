// The foot of a point on a surface, and what is read from it: parameters, normal, containment.
#include "kernel/geom/geom_surface.h"
#include "kernel/geom/geom_surface_detail.h"

#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <ostream>
#include <unordered_map>
#include <utility>

#include "kernel/geom/geom_elliptic_cone.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"

using namespace geom_surface_detail;

namespace {

// A step of the refinement may go ten times the distance to the foot (plus one) and no further;
// the distance counts as at least this much, so that a point on the surface still moves.
constexpr double kMinFootDistance = 1e-9;
// A step this short (in model units) ends the refinement: the foot moves no more than rounding.
constexpr double kFootStepEnd = 1e-13;
// Feet this much further (relatively) than the nearest still compete for the guess.
constexpr double kFootTie = 1e-9;

// Gauss-Newton refinement of the foot of p on the handle, in handle parameters, staying within
// the bounds of non-periodic finite directions.
void refine_foot(const Handle(Geom_Surface)& h, const gp_Pnt& p, double& U, double& V,
                 const occ_bounds& b, bool per_u, bool per_v) {
    for (int it = 0; it < 60; ++it) {
        gp_Pnt S;
        gp_Vec Su, Sv;
        h->D1(U, V, S, Su, Sv);
        const gp_Vec d(p, S);  // S - p
        const double a11 = Su.Dot(Su), a12 = Su.Dot(Sv), a22 = Sv.Dot(Sv);
        const double g1 = Su.Dot(d), g2 = Sv.Dot(d);
        const double det = a11 * a22 - a12 * a12;
        double du, dv;
        if (std::fabs(det) > kernel_tol::squared_guard * std::max(1.0, a11 * a22)) {
            du = -(a22 * g1 - a12 * g2) / det;
            dv = -(-a12 * g1 + a11 * g2) / det;
        } else if (a11 > kernel_tol::squared_guard && a22 <= kernel_tol::squared_guard) {
            du = -g1 / a11;
            dv = 0.0;
        } else if (a22 > kernel_tol::squared_guard && a11 <= kernel_tol::squared_guard) {
            du = 0.0;
            dv = -g2 / a22;
        } else {
            break;
        }
        // Damp very long steps.
        const double step = std::sqrt(du * du * a11 + dv * dv * a22);
        const double dist = d.Magnitude();
        if (step > 10.0 * std::max(dist, kMinFootDistance) + 1.0) {
            const double f = (10.0 * std::max(dist, kMinFootDistance) + 1.0) / step;
            du *= f;
            dv *= f;
        }
        U += du;
        V += dv;
        if (!per_u && !unbounded(b.U1)) U = std::max(U, b.U1);
        if (!per_u && !unbounded(b.U2)) U = std::min(U, b.U2);
        if (!per_v && !unbounded(b.V1)) V = std::max(V, b.V1);
        if (!per_v && !unbounded(b.V2)) V = std::min(V, b.V2);
        if (std::fabs(du) < kernel_tol::converged * (1.0 + std::fabs(U)) && std::fabs(dv) < kernel_tol::converged * (1.0 + std::fabs(V)))
            break;
        if (std::sqrt(du * du * a11 + dv * dv * a22) < kFootStepEnd) break;
    }
}

// The caches holding a projection, the most recent last: past kKeptProjections the oldest lets
// its go. Projections with a search grid (splines and the other general surfaces) and those in
// closed form (plane, cylinder, cone, sphere, torus: no grid, cheap to make again) are counted
// apart, so that the many planes of a part asked in turn do not push out the few grids that cost
// a surface evaluation per grid point to build again.
constexpr std::size_t kKeptProjections = 64;
// Never destroyed: surfaces still alive at exit leave them after the statics have gone.
std::vector<geom_projector_cache*>& recent_projections(bool closed_form) {
    static auto* recent = new std::vector<geom_projector_cache*>[2];
    return recent[closed_form ? 1 : 0];
}

// The engine's projection onto the handle within b (the handle's own bounds, infinite ones
// included, as its projection of a single point takes them), made on the first foot asked and
// kept while the handle and the bounds stay the same.
GeomAPI_ProjectPointOnSurf& projector(const geom_surface_impl& m, const occ_bounds& b) {
    geom_projector_cache& c = m.projection;
    const bool closed_form = m.h->IsKind(STANDARD_TYPE(Geom_ElementarySurface));
    std::vector<geom_projector_cache*>& recent = recent_projections(closed_form);
    const bool same = c.projector && c.of == m.h.get() && c.U1 == b.U1 && c.U2 == b.U2 && c.V1 == b.V1 && c.V2 == b.V2;
    if (same) {
        if (recent.back() != &c) {
            recent.erase(std::find(recent.begin(), recent.end(), &c));
            recent.push_back(&c);
        }
        return *c.projector;
    }
    c.clear();
    while (recent.size() >= kKeptProjections) recent.front()->clear();
    c.closed_form = closed_form;
    auto proj = std::make_shared<GeomAPI_ProjectPointOnSurf>();
    proj->Init(m.h, b.U1, b.U2, b.V1, b.V2);
    c.of = m.h.get();
    c.U1 = b.U1, c.U2 = b.U2, c.V1 = b.V1, c.V2 = b.V2;
    c.projector = std::move(proj);
    recent.push_back(&c);
    return *c.projector;
}

// The engine's feet of the points already projected with a cache's projection, by the exact
// bits of the point: a point projected again (the same node asked for its parameters, its normal
// and its curvature in turn) gets the very candidates of its first search without the search.
// The engine's answer depends on the point and the projection's handle and bounds alone, and the
// entries go when the projection does, so a kept answer is the one a new search would give.
struct point_key {
    double x, y, z;
    bool operator==(const point_key& o) const {
        return std::memcmp(this, &o, sizeof(point_key)) == 0;
    }
};
struct point_key_hash {
    std::size_t operator()(const point_key& k) const {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (double d : {k.x, k.y, k.z}) {
            std::uint64_t b;
            std::memcpy(&b, &d, sizeof b);
            h = (h ^ b) * 0x100000001b3ull;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h);
    }
};
using engine_feet = std::vector<std::pair<double, double>>;  // handle parameters
// Points kept per projection; past it the projection's memory starts again empty.
constexpr std::size_t kKeptFeet = 1u << 13;
std::unordered_map<const geom_projector_cache*, std::unordered_map<point_key, engine_feet, point_key_hash>>&
kept_feet() {
    static auto* kept =
        new std::unordered_map<const geom_projector_cache*, std::unordered_map<point_key, engine_feet, point_key_hash>>;
    return *kept;
}

// The engine's feet of P with the projection of m within b, from memory when P was asked before.
const engine_feet& engine_feet_of(const geom_surface_impl& m, const occ_bounds& b, const gp_Pnt& P) {
    GeomAPI_ProjectPointOnSurf& proj = projector(m, b);
    // On a plane, cylinder, cone, sphere or torus the engine's answer is in closed form and
    // costs less than the memory's look-up and its entry: it is asked afresh.
    if (m.h->IsKind(STANDARD_TYPE(Geom_ElementarySurface))) {
        static thread_local engine_feet fresh;
        proj.Perform(P);
        fresh.clear();
        for (int i = 1; i <= proj.NbPoints(); ++i) {
            double U, V;
            proj.Parameters(i, U, V);
            fresh.emplace_back(U, V);
        }
        return fresh;
    }
    auto& memo = kept_feet()[&m.projection];
    const point_key key{P.X(), P.Y(), P.Z()};
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    proj.Perform(P);
    engine_feet feet;
    feet.reserve(proj.NbPoints());
    for (int i = 1; i <= proj.NbPoints(); ++i) {
        double U, V;
        proj.Parameters(i, U, V);
        feet.emplace_back(U, V);
    }
    if (memo.size() >= kKeptFeet) memo.clear();
    return memo.emplace(key, std::move(feet)).first->second;
}

}  // namespace

void geom_projector_cache::clear() {
    if (!projector) return;
    kept_feet().erase(this);
    projector.reset();
    of = nullptr;
    std::vector<geom_projector_cache*>& recent = recent_projections(closed_form);
    recent.erase(std::find(recent.begin(), recent.end(), this));
}

SPAunit_vector surface::point_normal(const SPAposition& p, const SPApar_pos* guess) const {
    return eval_normal(param(p, guess));
}
surf_princurv surface::point_prin_curv(const SPAposition& p, const SPApar_pos* guess) const {
    return eval_prin_curv(param(p, guess));
}

void surface::point_perp(const SPAposition& p, SPAposition& foot, SPAunit_vector& normal,
                         const SPApar_pos* guess, SPApar_pos* param_actual) const {
    foot_of(p, foot, &normal, guess, param_actual);
}

void surface::foot_of(const SPAposition& p, SPAposition& foot, SPAunit_vector* normal, const SPApar_pos* guess,
                      SPApar_pos* param_actual) const {
    const geom_surface_impl& m = *impl_;
    const gp_Pnt P = occ_pnt(p);
    const occ_bounds b = bounds_of(m.h);
    const bool per_U = m.h->IsUPeriodic(), per_V = m.h->IsVPeriodic();
    const SPAinterval ur = param_range_u(), vr = param_range_v();
    const double pu = param_period_u(), pv = param_period_v();

    // Candidates in our parameters.
    std::vector<SPApar_pos> cands;
    auto add_occ = [&](double U, double V) {
        SPApar_pos q = m.from_occ(U, V);
        if (pu > 0.0) q.u = reduce_to_range(ur, pu, q.u);
        if (pv > 0.0) q.v = reduce_to_range(vr, pv, q.v);
        if (!ur.contains(q.u, kernel_tol::angle) || !vr.contains(q.v, kernel_tol::angle)) return;  // outside our part
        cands.push_back(q);
    };
    std::vector<SPApar_pos> own;
    const bool closed_form = foot_candidates(p, own);
    if (guess && !closed_form) {
        // A point on the surface reached from the guess is its own foot: no foot can be nearer,
        // and the global search (a projection over the whole surface, costly on splines for
        // every node of a face's facets) is not needed.
        double U, V;
        m.to_occ(*guess, U, V);
        bool refined = true;
        try {
            refine_foot(m.h, P, U, V, b, per_U, per_V);
        } catch (const Standard_Failure&) {
            refined = false;
        }
        if (refined) {
            add_occ(U, V);
            if (!cands.empty()) {
                const SPAposition reached = eval_position(cands.back());
                if (distance_to_point(reached, p) <= SPAresabs) {
                    foot = reached;
                    if (normal) *normal = eval_normal(cands.back());
                    if (param_actual) *param_actual = cands.back();
                    return;
                }
            }
            cands.clear();
        }
    }
    for (SPApar_pos q : own) {
        if (pu > 0.0) q.u = reduce_to_range(ur, pu, q.u);
        if (pv > 0.0) q.v = reduce_to_range(vr, pv, q.v);
        cands.push_back(q);
    }
    if (!closed_form) occ_guard(geom_error::inversion_failed, "surface point_perp", [&] {
        if (m.h->IsKind(STANDARD_TYPE(geom_EllipticCone))) {
            // Starting points from the local frame, then refinement.
            Handle(geom_EllipticCone) ec = Handle(geom_EllipticCone)::DownCast(m.h);
            const gp_Ax3& ax = ec->Position();
            const gp_Vec d(ax.Location(), P);
            const double x = d.Dot(gp_Vec(ax.XDirection())), y = d.Dot(gp_Vec(ax.YDirection()));
            const double z = d.Dot(gp_Vec(ax.Direction()));
            const double U0 = std::atan2(y / ec->MinorRadius(), x / ec->MajorRadius());
            for (double U : {U0, U0 + kPi}) {
                double uu = U, vv = z / ec->AxialAdvance();
                refine_foot(m.h, P, uu, vv, b, true, false);
                add_occ(uu, vv);
            }
            return;
        }
        for (const auto& [U, V] : engine_feet_of(m, b, P)) add_occ(U, V);
    });
    if (guess) {
        // The local foot reached from the guess.
        double U, V;
        m.to_occ(*guess, U, V);
        occ_guard(geom_error::inversion_failed, "surface point_perp",
                  [&] { refine_foot(m.h, P, U, V, b, per_U, per_V); });
        add_occ(U, V);
    }
    // The engine's analytic projection does not serve the limited ranges of degenerate tori.
    const bool limited = !closed_form && (!m.u_lim.infinite() || !m.v_lim.infinite());
    if ((cands.empty() || limited) && ur.finite() && vr.finite()) {
        // No perpendicular foot inside our part (bounded surfaces, degenerate tori): nearest
        // grid point, refined.
        double best = std::numeric_limits<double>::infinity();
        SPApar_pos bq;
        const int n = 24;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const SPApar_pos q(ur.interpolate(double(i) / n), vr.interpolate(double(j) / n));
                const double d = distance_to_point_squared(eval_position(q), p);
                if (d < best) {
                    best = d;
                    bq = q;
                }
            }
        double U, V;
        m.to_occ(bq, U, V);
        occ_bounds lim = b;
        // Our limits in handle parameters.
        {
            double u1, v1, u2, v2;
            m.to_occ(SPApar_pos(ur.start_pt(), vr.start_pt()), u1, v1);
            m.to_occ(SPApar_pos(ur.end_pt(), vr.end_pt()), u2, v2);
            lim = occ_bounds{std::min(u1, u2), std::max(u1, u2), std::min(v1, v2), std::max(v1, v2)};
        }
        occ_guard(geom_error::inversion_failed, "surface point_perp",
                  [&] { refine_foot(m.h, P, U, V, lim, per_U && pu > 0.0, per_V && pv > 0.0); });
        add_occ(U, V);
        if (cands.empty()) cands.push_back(bq);
    }
    if (cands.empty()) {
        // Every point equally near (centre of a sphere) or no answer: the guess or the origin
        // of the range.
        cands.push_back(guess ? *guess
                              : SPApar_pos(ur.bounded_below() ? ur.start_pt() : 0.0,
                                           vr.bounded_below() ? vr.start_pt() : 0.0));
    }
    // Nearest candidate; with a guess, the candidate (periodic images included) nearest to the
    // guess among the nearest ones.
    // Each candidate's point evaluated once; the chosen one's is the foot unless a guess moved
    // it by periods (then evaluated where it was moved to).
    std::vector<SPAposition> points(cands.size());
    std::vector<double> dists(cands.size());
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < cands.size(); ++i) {
        points[i] = eval_position(cands[i]);
        dists[i] = distance_to_point(points[i], p);
        best = std::min(best, dists[i]);
    }
    SPApar_pos chosen = cands.front();
    std::size_t chosen_at = 0;
    bool moved = false;
    double chosen_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < cands.size(); ++i) {
        SPApar_pos q = cands[i];
        const double d = dists[i];
        if (d > best * (1.0 + kFootTie) + SPAresabs) continue;
        if (!guess) {
            if (d < chosen_d) {
                chosen_d = d;
                chosen = q;
                chosen_at = i;
            }
            continue;
        }
        if (pu > 0.0) q.u += pu * std::round((guess->u - q.u) / pu);
        if (pv > 0.0) q.v += pv * std::round((guess->v - q.v) / pv);
        const double gd = (q - *guess).len();
        if (gd < chosen_d) {
            chosen_d = gd;
            chosen = q;
            chosen_at = i;
            moved = std::memcmp(&q.u, &cands[i].u, sizeof q.u) != 0 || std::memcmp(&q.v, &cands[i].v, sizeof q.v) != 0;
        }
    }
    foot = moved ? eval_position(chosen) : points[chosen_at];
    if (normal) *normal = eval_normal(chosen);
    if (param_actual) *param_actual = chosen;
}

void surface::point_perp(const SPAposition& p, SPAposition& foot, const SPApar_pos* guess,
                         SPApar_pos* param_actual) const {
    foot_of(p, foot, nullptr, guess, param_actual);
}

SPApar_pos surface::param(const SPAposition& p, const SPApar_pos* guess) const {
    SPAposition foot;
    SPApar_pos uv;
    point_perp(p, foot, guess, &uv);
    return uv;
}

bool surface::test_point_tol(const SPAposition& p, double tol, const SPApar_pos* guess,
                             SPApar_pos* param_actual) const {
    SPAposition foot;
    SPApar_pos uv;
    point_perp(p, foot, guess, &uv);
    if (param_actual) *param_actual = uv;
    return distance_to_point(foot, p) <= std::max(tol, 0.0);
}
