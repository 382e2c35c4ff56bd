// Evaluations: read, solve every component in scope, then (and only then) write. Everything the
// caller sees (moves, help values, variable values, statuses) is written after the whole
// solution is known, so a failure found anywhere before leaves the caller untouched, and the
// journal puts the solver's own copy back.
#include "solver2d/dcm_Evaluate.h"

#include <algorithm>
#include <cmath>

#include "solver2d/dcm_Internal.h"

namespace dcm {

namespace {

// Weight of the nodes a caller listed (modes 1 and 3), and of a dragged node that cannot be
// held exactly.
constexpr double kListedWeight = 1e3;
constexpr double kDragWeight = 1e6;

struct Outcome {
    bool solved = true;
    bool refused = false;
    Eqn* refusedEqn = nullptr;
    bool inconsistent = false;
};

// The solver's values of one component, to go back to when a solve does not succeed.
struct Snapshot {
    std::vector<std::vector<double>> geoms;
    std::vector<double> params, vars, help;
    explicit Snapshot(const Component& c) {
        for (const Geom* g : c.geoms) geoms.push_back(g->p);
        for (const Param* p : c.params) params.push_back(p->value);
        for (const Var* v : c.vars) vars.push_back(v->value);
        for (const Dim* d : c.dims) {
            help.push_back(d->ownHelp[0]);
            help.push_back(d->ownHelp[1]);
        }
    }
    void Put(Component& c) const {
        for (std::size_t i = 0; i < c.geoms.size(); ++i) c.geoms[i]->p = geoms[i];
        for (std::size_t i = 0; i < c.params.size(); ++i) c.params[i]->value = params[i];
        for (std::size_t i = 0; i < c.vars.size(); ++i) c.vars[i]->value = vars[i];
        for (std::size_t i = 0; i < c.dims.size(); ++i) {
            c.dims[i]->ownHelp[0] = help[2 * i];
            c.dims[i]->ownHelp[1] = help[2 * i + 1];
        }
    }
};

// Senses and the solver's own help values, the first time a relation is solved.
void Capture(Component& c) {
    std::vector<double> lv;
    for (Source& src : c.sources) {
        Dim* d = src.dim;
        if (d == nullptr) continue;
        lv.resize(src.value.size());
        for (std::size_t i = 0; i < lv.size(); ++i) lv[i] = *src.value[i];
        for (int w = 0; w < 2; ++w) {
            if (d->helpCol[w] >= 0 && std::isnan(d->ownHelp[w])) {
                d->ownHelp[w] = PlaceHelp(src.view, lv.data(), w);
                lv[src.view.help[w]] = d->ownHelp[w];
            }
        }
        if (d->sense == 0) {
            d->sense = HasSense(d->kind, d->ng, src.view.gk) ? CaptureSense(src.view, lv.data())
                                                             : 1.0;
        }
        src.view.sense = d->sense;
    }
}

bool Satisfied(const std::vector<double>& r, int row, int count, double tol) {
    for (int k = 0; k < count; ++k)
        if (!(std::fabs(r[row + k]) <= tol)) return false;
    return true;
}

// Solves one component and sets the statuses of its nodes in the solver's copy.
Outcome SolveComponent(System& s, Component& c) {
    Outcome out;
    for (Geom* g : c.geoms) Save(s, g);
    for (Dim* d : c.dims) Save(s, d);
    for (Param* p : c.params) Save(s, p);
    for (Var* v : c.vars) Save(s, v);
    const double tol = s.linear * 1e-4;
    double heavy = kListedWeight;
    Prepare(s, c, heavy);
    Capture(c);
    const Snapshot start(c);
    std::vector<double> r;
    std::vector<int> ji, jj;
    std::vector<double> jv;
    bool solved = false;
    std::vector<char> excluded;
    try {
        Evaluate(s, c, r, &ji, &jj, &jv);
        excluded = Analyse(c, ji, jj, jv, false).dependent;
        solved = Solve(s, c, excluded, tol);
        bool pinned = false;
        for (Geom* g : c.geoms) pinned = pinned || g->hold == 2;
        if (solved && pinned) {
            // Rows set aside as dependent on the held nodes may still not hold.
            Evaluate(s, c, r, nullptr, nullptr, nullptr);
            solved = Satisfied(r, 0, c.rows, s.linear);
        }
        if (!solved && pinned) {
            // Held nodes that leave no solution are only weighted instead.
            start.Put(c);
            for (Geom* g : c.geoms)
                if (g->hold == 2) g->hold = 1;
            heavy = kDragWeight;
            Prepare(s, c, heavy);
            Capture(c);
            Evaluate(s, c, r, &ji, &jj, &jv);
            excluded = Analyse(c, ji, jj, jv, false).dependent;
            solved = Solve(s, c, excluded, tol);
        }
    } catch (const Refused& e) {
        start.Put(c);
        out.solved = false;
        out.refused = true;
        out.refusedEqn = e.eqn;
        for (Var* v : c.vars)
            if (v->parameter == e.eqn->parameter) v->status = 3;
        return out;
    }
    if (!solved) {
        start.Put(c);
        out.solved = false;
        for (Dim* d : c.dims) d->status = 2;
        for (Geom* g : c.geoms) g->status = 3;
        for (Var* v : c.vars) v->status = v->unknown ? 3 : 0;
        return out;
    }
    // Statuses from the rank at the solution, every node free again.
    for (Geom* g : c.geoms) g->hold = 0;
    Prepare(s, c, 1.0);
    Evaluate(s, c, r, &ji, &jj, &jv);
    const Analysis a = Analyse(c, ji, jj, jv, true);
    int row = 0;
    for (const Source& src : c.sources) {
        bool dependent = false;
        for (int k = 0; k < src.rows; ++k) dependent = dependent || a.dependent[row + k];
        const bool ok = Satisfied(r, row, src.rows, s.linear);
        if (src.dim != nullptr) {
            src.dim->status = ok ? (dependent ? 9 : 0) : 1;
            out.inconsistent = out.inconsistent || !ok;
        }
        row += src.rows;
    }
    for (Geom* g : c.geoms) {
        bool all = true;
        for (std::size_t k = 0; k < g->p.size(); ++k) all = all && a.determined[g->col + k];
        g->status = all ? 1 : 0;
    }
    for (Var* v : c.vars) v->status = 0;
    return out;
}

void Transform(double t[9], double c, double s, double tx, double ty) {
    t[0] = c, t[1] = -s, t[2] = tx;
    t[3] = s, t[4] = c, t[5] = ty;
    t[6] = 0, t[7] = 0, t[8] = 1;
}

// Hands a geometry's new place to the caller when it changed.
void WriteGeom(System& s, Geom& g) {
    if (g.p == g.seen) return;
    void* e = g.entity;
    double t[9];
    auto move = s.Slot<DCM_g_transform_fn>(DCM_SLOT_TRANSFORM);
    switch (g.kind) {
    case kPoint:
        Transform(t, 1, 0, g.p[0] - g.seen[0], g.p[1] - g.seen[1]);
        move(t, e);
        break;
    case kLine: {
        // Turned about the point it had nearest its anchor, then pushed along its new normal
        // onto the new line; that point becomes the anchor (offset 0).
        const double a0 = g.seen[0], a1 = g.p[0];
        const double ox = g.anchor[0] - std::sin(a0) * g.seen[1];
        const double oy = g.anchor[1] + std::cos(a0) * g.seen[1];
        const double c = std::cos(a1 - a0), sn = std::sin(a1 - a0);
        const double nx = -std::sin(a1), ny = std::cos(a1);
        const double push = g.p[1] - (nx * (ox - g.anchor[0]) + ny * (oy - g.anchor[1]));
        const double qx = ox + push * nx, qy = oy + push * ny;
        Transform(t, c, sn, qx - (c * ox - sn * oy), qy - (sn * ox + c * oy));
        move(t, e);
        g.anchor[0] = qx;
        g.anchor[1] = qy;
        g.p[1] = 0;
        break;
    }
    case kCircle:
        if (g.p[0] != g.seen[0] || g.p[1] != g.seen[1]) {
            Transform(t, 1, 0, g.p[0] - g.seen[0], g.p[1] - g.seen[1]);
            move(t, e);
        }
        if (g.p[2] != g.seen[2]) s.Slot<DCM_g_set_double_fn>(DCM_SLOT_SET_RADIUS)(g.p[2], e);
        break;
    case kEllipse:
        if (g.p[0] != g.seen[0] || g.p[1] != g.seen[1] || g.p[2] != g.seen[2]) {
            const double da = g.p[2] - g.seen[2];
            const double c = std::cos(da), sn = std::sin(da);
            const double cx = g.seen[0], cy = g.seen[1];
            Transform(t, c, sn, g.p[0] - (c * cx - sn * cy), g.p[1] - (sn * cx + c * cy));
            move(t, e);
        }
        if (g.p[3] != g.seen[3]) s.Slot<DCM_g_set_double_fn>(DCM_SLOT_SET_MAJOR)(g.p[3], e);
        if (g.p[4] != g.seen[4]) s.Slot<DCM_g_set_double_fn>(DCM_SLOT_SET_MINOR)(g.p[4], e);
        break;
    case kSpline:
        s.Slot<DCM_spline_moved_fn>(DCM_SLOT_SPLINE_MOVED)(e);
        break;
    default:
        break;
    }
}

// The drag's transform applied to the solver's copy of a geometry.
void Apply(Geom& g, const double* t) {
    auto map = [&](double& x, double& y) {
        const double nx = t[0] * x + t[1] * y + t[2];
        const double ny = t[3] * x + t[4] * y + t[5];
        x = nx;
        y = ny;
    };
    auto turn = [&](double a) { return std::atan2(t[3] * std::cos(a) + t[4] * std::sin(a),
                                                  t[0] * std::cos(a) + t[1] * std::sin(a)); };
    switch (g.kind) {
    case kPoint:
    case kCircle:
        map(g.p[0], g.p[1]);
        break;
    case kEllipse:
        map(g.p[0], g.p[1]);
        g.p[2] = g.seen[2] + std::remainder(turn(g.p[2]) - g.seen[2], 2 * std::acos(-1.0));
        break;
    case kLine: {
        double mx = g.anchor[0] - std::sin(g.p[0]) * g.p[1];
        double my = g.anchor[1] + std::cos(g.p[0]) * g.p[1];
        map(mx, my);
        const double a = g.p[0] + std::remainder(turn(g.p[0]) - g.p[0], 2 * std::acos(-1.0));
        // The anchor stays; the offset is that of the moved point.
        g.p = {a, -std::sin(a) * (mx - g.anchor[0]) + std::cos(a) * (my - g.anchor[1])};
        break;
    }
    case kSpline:
        for (std::size_t i = 0; i + 1 < g.p.size(); i += 2) map(g.p[i], g.p[i + 1]);
        break;
    default:
        break;
    }
}

} // namespace

int Run(System& s, const Request& q) {
    ++s.generation;
    s.journal.clear();
    std::vector<int> inScope;
    std::vector<Outcome> outcomes;
    const bool scanFresh = q.kind == RunKind::Full || (q.kind == RunKind::Re && s.freshPending);
    s.solving = true;
    ComponentCache* cache = nullptr;
    try {
        cache = &CachedComponents(s);
        std::vector<Component>& comps = cache->comps;
        // In scope: everything in a full evaluation; the components of the listed nodes; in a
        // re-evaluation also those holding nodes added or changed since they were solved.
        for (DCM_node_t* n : q.listed) {
            const int c = static_cast<Geom*>(n)->comp;
            if (c >= 0 && std::find(inScope.begin(), inScope.end(), c) == inScope.end())
                inScope.push_back(c);
        }
        if (scanFresh) {
            // Only here is every component visited: a re-evaluation with nothing new costs
            // what the listed components cost.
            std::vector<char> scope(comps.size(), 0);
            for (int i : inScope) scope[i] = 1;
            for (std::size_t i = 0; i < comps.size(); ++i) {
                const Component& c = comps[i];
                bool in = q.kind == RunKind::Full;
                for (const Geom* g : c.geoms) in = in || g->fresh || !g->read;
                for (const Dim* d : c.dims) in = in || d->fresh;
                for (const Param* p : c.params) in = in || p->fresh;
                for (const Var* v : c.vars) in = in || v->fresh;
                for (const Eqn* e : c.eqns) in = in || e->fresh;
                if (in) scope[i] = 1;
            }
            inScope.clear();
            for (std::size_t i = 0; i < comps.size(); ++i)
                if (scope[i]) inScope.push_back(static_cast<int>(i));
        }
        for (int i : inScope)
            for (Geom* g : comps[i].geoms) g->hold = 0;
        const int listedHold = q.kind == RunKind::Drag ? 2 : (q.mode == 2 ? 2 : (q.mode == 0 ? 0 : 1));
        for (DCM_node_t* n : q.listed) n->hold = listedHold;
        // Reading: everything in a full evaluation, else what the caller moved and what the
        // solver has never seen.
        const bool all = q.kind == RunKind::Full;
        for (int i : inScope) {
            Component& c = comps[i];
            for (Geom* g : c.geoms) {
                const bool listed = g->hold != 0 || (q.mode == 0 && q.kind == RunKind::Re);
                if (g->kind != kSpline && (all || !g->read || (listed && q.kind == RunKind::Re)))
                    ReadGeom(s, *g);
            }
            for (Dim* d : c.dims) {
                ReadDim(s, *d);
                for (int k = 0; k < d->ng; ++k) {
                    Geom* g = d->g[k];
                    if (g->fixed && g->kind != kSpline && (all || !g->read)) ReadGeom(s, *g);
                }
            }
            for (Param* p : c.params)
                if (p->fixed || all || !p->read) ReadParam(s, *p);
            for (Var* v : c.vars)
                if (!v->unknown || all || !v->read) ReadVar(s, *v);
            for (Geom* g : c.geoms) g->seen = g->p;
            for (Param* p : c.params) p->seen = p->value;
            for (Var* v : c.vars) v->seen = v->value;
        }
        if (all)
            for (Geom* g : cache->fixedGeoms)
                if (g->kind != kSpline) ReadGeom(s, *g);
        if (q.kind == RunKind::Drag)
            for (DCM_node_t* n : q.listed) {
                Geom* g = static_cast<Geom*>(n);
                Save(s, g);
                Apply(*g, q.transform);
            }
        for (int i : inScope) outcomes.push_back(SolveComponent(s, comps[i]));
    } catch (...) {
        // A callback that threw, a value that is not finite, a numerical breakdown.
        s.solving = false;
        Rollback(s);
        return 3;
    }
    s.solving = false;
    std::vector<Component>& comps = cache->comps;
    int result = 0;
    bool refused = false;
    for (const Outcome& o : outcomes) {
        if (!o.solved || o.inconsistent) result = 1;
        refused = refused || o.refused;
    }
    if (result != 0 && q.mode == 3) {
        Rollback(s);
        return 3;
    }
    // Writing: moves, help values and variable values first, statuses after.
    try {
        void* sys = static_cast<DCM_system>(&s);
        for (std::size_t k = 0; k < inScope.size(); ++k) {
            if (!outcomes[k].solved) continue;
            Component& c = comps[inScope[k]];
            for (Geom* g : c.geoms) WriteGeom(s, *g);
            for (Param* p : c.params)
                if (!p->fixed && p->value != p->seen)
                    s.Slot<DCM_help_set_fn>(DCM_SLOT_HELP_SET)(p->value, p->d->relation,
                                                             p->g->entity);
            for (Var* v : c.vars)
                if (v->unknown && v->value != v->seen)
                    s.Slot<DCM_p_set_fn>(DCM_SLOT_P_SET)(v->value, v->parameter);
        }
        auto gStatus = s.Slot<DCM_status_fn>(DCM_SLOT_G_STATUS);
        auto dStatus = s.Slot<DCM_status_fn>(DCM_SLOT_D_STATUS);
        auto pStatus = s.Slot<DCM_status_fn>(DCM_SLOT_P_STATUS);
        for (std::size_t k = 0; k < inScope.size(); ++k) {
            Component& c = comps[inScope[k]];
            if (outcomes[k].refused) {
                for (Var* v : c.vars)
                    if (v->status == 3) pStatus(sys, 3, v->parameter);
                continue;
            }
            for (Geom* g : c.geoms) gStatus(sys, g->status, g->entity);
            for (Dim* d : c.dims) dStatus(sys, d->status, d->relation);
            for (Var* v : c.vars) pStatus(sys, v->status, v->parameter);
            for (Geom* g : c.geoms) g->fresh = false;
            for (Dim* d : c.dims) d->fresh = false;
            for (Param* p : c.params) p->fresh = false;
            for (Var* v : c.vars) v->fresh = false;
            for (Eqn* e : c.eqns) e->fresh = false;
        }
        if (scanFresh) {
            for (Geom* g : cache->fixedGeoms) {
                if (q.kind != RunKind::Full && !g->fresh) continue;
                g->status = 2;
                g->fresh = false;
                gStatus(sys, 2, g->entity);
            }
            // Components whose equation was refused stay fresh for the next re-evaluation.
            s.freshPending = refused;
        }
    } catch (...) {
        return 3;
    }
    return result;
}

} // namespace dcm
