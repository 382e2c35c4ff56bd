// Splitting a dimension system into independent components, reading the caller's values into
// the solver's copy and the undo journal of one evaluation.
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "solver2d/dcm_Internal.h"

namespace dcm {

namespace {

// Passes a finite value through; NaN or infinity throws Breakdown, which Run catches before it
// rolls the journal back and returns 3.
double Finite(double v) {
    if (!std::isfinite(v)) throw Breakdown{};
    return v;
}

// Halves the path while climbing: each node visited is relinked to its grandparent. That cannot be
// undone, which is fine here because the parent array lives only as long as one BuildComponents
// call.
int Root(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

void Join(std::vector<int>& parent, int a, int b) {
    a = Root(parent, a);
    b = Root(parent, b);
    // The smaller index becomes the root: joining roots 5 and 2 sets parent[5] to 2.
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
}

} // namespace

// Must run before the first change to a node in an evaluation. The generation stamp lets only the
// first call record, so the journal keeps the state from before the evaluation however often a
// node is saved.
void Save(System& s, DCM_node_t* n) {
    if (n->savedIn == s.generation) return;
    n->savedIn = s.generation;
    Saved sv;
    sv.node = n;
    sv.fresh = n->fresh;
    switch (n->type) {
    case NodeType::Geom: {
        auto* g = static_cast<Geom*>(n);
        sv.p = g->p;
        sv.a = g->anchor[0];
        sv.b = g->anchor[1];
        sv.status = g->status;
        sv.flag = g->read;
        break;
    }
    case NodeType::Dim: {
        auto* d = static_cast<Dim*>(n);
        // Restore reads these back by position, so both lists must change together: value, sense,
        // direction in 2 and 3, directed as 1 or 0, own help values in 5 and 6.
        sv.p = {d->value, d->sense, d->dir[0], d->dir[1], d->directed ? 1.0 : 0.0,
                d->ownHelp[0], d->ownHelp[1]};
        sv.status = d->status;
        sv.flag = d->read;
        break;
    }
    case NodeType::Param: {
        auto* p = static_cast<Param*>(n);
        sv.p = {p->value};
        sv.flag = p->read;
        break;
    }
    case NodeType::Var: {
        auto* v = static_cast<Var*>(n);
        sv.p = {v->value};
        sv.status = v->status;
        sv.flag = v->read;
        break;
    }
    case NodeType::Eqn:
        break;
    }
    s.journal.push_back(std::move(sv));
}

// Leaves savedIn as it is, so a node restored in this generation is not recorded again until Run
// starts the next one.
void Restore(const Saved& sv) {
    DCM_node_t* n = sv.node;
    n->fresh = sv.fresh;
    switch (n->type) {
    case NodeType::Geom: {
        auto* g = static_cast<Geom*>(n);
        g->p = sv.p;
        g->anchor[0] = sv.a;
        g->anchor[1] = sv.b;
        g->status = sv.status;
        g->read = sv.flag;
        break;
    }
    case NodeType::Dim: {
        auto* d = static_cast<Dim*>(n);
        d->value = sv.p[0];
        d->sense = sv.p[1];
        d->dir[0] = sv.p[2];
        d->dir[1] = sv.p[3];
        d->directed = sv.p[4] != 0;
        d->ownHelp[0] = sv.p[5];
        d->ownHelp[1] = sv.p[6];
        d->status = sv.status;
        d->read = sv.flag;
        break;
    }
    case NodeType::Param: {
        auto* p = static_cast<Param*>(n);
        p->value = sv.p[0];
        p->read = sv.flag;
        break;
    }
    case NodeType::Var: {
        auto* v = static_cast<Var*>(n);
        v->value = sv.p[0];
        v->status = sv.status;
        v->read = sv.flag;
        break;
    }
    case NodeType::Eqn:
        break;
    }
}

void Rollback(System& s) {
    for (auto it = s.journal.rbegin(); it != s.journal.rend(); ++it) Restore(*it);
    s.journal.clear();
}

// Saving comes first, so a callback that throws halfway still leaves an entry for Rollback. The
// read flag is set last, once all values have passed.
void ReadGeom(System& s, Geom& g) {
    Save(s, &g);
    double o[2] = {0, 0};
    void* e = g.entity;
    switch (g.kind) {
    case kPoint:
        s.Slot<DCM_g_point_fn>(DCM_SLOT_POINT)(o, e);
        g.p = {Finite(o[0]), Finite(o[1])};
        break;
    case kLine: {
        double u[2] = {0, 0};
        s.Slot<DCM_g_point_fn>(DCM_SLOT_LINE_POINT)(o, e);
        s.Slot<DCM_g_point_fn>(DCM_SLOT_LINE_DIRECTION)(u, e);
        // One test covers four values, since a NaN or infinity in any term keeps the sum from
        // being finite.
        Finite(o[0] + o[1] + u[0] + u[1]);
        // atan2(0, 0) would quietly give 0 and turn a line without direction into a horizontal
        // one.
        if (u[0] == 0 && u[1] == 0) throw Breakdown{};
        // A line is held as an angle and an offset from its anchor along the normal. The anchor
        // just read lies on the line, so the offset starts at 0; direction (0, 2) gives angle
        // pi/2.
        g.p = {std::atan2(u[1], u[0]), 0.0};
        g.anchor[0] = o[0];
        g.anchor[1] = o[1];
        break;
    }
    case kCircle: {
        s.Slot<DCM_g_point_fn>(DCM_SLOT_CIRCLE_CENTRE)(o, e);
        const double r = s.Slot<DCM_g_double_fn>(DCM_SLOT_RADIUS)(e);
        g.p = {Finite(o[0]), Finite(o[1]), Finite(r)};
        break;
    }
    case kEllipse: {
        double u[2] = {0, 0};
        s.Slot<DCM_g_point_fn>(DCM_SLOT_ELLIPSE_CENTRE)(o, e);
        s.Slot<DCM_g_point_fn>(DCM_SLOT_ELLIPSE_AXIS)(u, e);
        const double a = s.Slot<DCM_g_double_fn>(DCM_SLOT_MAJOR)(e);
        const double b = s.Slot<DCM_g_double_fn>(DCM_SLOT_MINOR)(e);
        Finite(o[0] + o[1] + u[0] + u[1] + a + b);
        if (u[0] == 0 && u[1] == 0) throw Breakdown{};
        // WriteGeom compares these by index: centre in 0 and 1, axis angle in 2, major and minor
        // in 3 and 4.
        g.p = {o[0], o[1], std::atan2(u[1], u[0]), a, b};
        break;
    }
    default:
        break; // splines: the solver holds their control points
    }
    g.read = true;
}

void ReadDim(System& s, Dim& d) {
    Save(s, &d);
    d.value = Finite(s.Slot<DCM_d_value_fn>(DCM_SLOT_D_VALUE)(d.relation));
    // Cleared on every read, so a direction the caller no longer gives does not linger.
    d.directed = false;
    if (d.kind == 0 && !d.radial) {
        double o[2] = {0, 0};
        if (s.Slot<DCM_d_direction_fn>(DCM_SLOT_D_DIRECTION)(d.relation, o) == 1) {
            // The direction is stored at unit length: (3, 4) has length 5 and becomes (0.6, 0.8).
            // A zero vector cannot be scaled and ends the evaluation.
            const double len = std::hypot(Finite(o[0]), Finite(o[1]));
            if (len == 0) throw Breakdown{};
            d.directed = true;
            d.dir[0] = o[0] / len;
            d.dir[1] = o[1] / len;
        }
    }
    d.read = true;
}

void ReadParam(System& s, Param& p) {
    Save(s, &p);
    p.value = Finite(s.Slot<DCM_help_get_fn>(DCM_SLOT_HELP_GET)(p.d->relation, p.g->entity));
    p.read = true;
}

void ReadVar(System& s, Var& v) {
    Save(s, &v);
    v.value = Finite(s.Slot<DCM_p_value_fn>(DCM_SLOT_P_VALUE)(v.parameter));
    v.read = true;
}

// Union-find over the live nodes: two passes join what must be solved together, then each class
// becomes one component. Fixed geometries go to their own list instead.
void BuildComponents(System& s, std::vector<Component>& comps, std::vector<Geom*>& fixedGeoms) {
    comps.clear();
    fixedGeoms.clear();
    std::vector<DCM_node_t*> all;
    std::unordered_set<void*> defined;
    for (auto& n : s.nodes) {
        if (!n->alive) continue;
        // The mark is the node's index in both all and parent. Dead nodes keep an outdated one,
        // hence the alive checks on variables before joining.
        n->mark = static_cast<int>(all.size());
        all.push_back(n.get());
        if (n->type == NodeType::Eqn) defined.insert(static_cast<Eqn*>(n.get())->parameter);
    }
    std::vector<int> parent(all.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (DCM_node_t* n : all) {
        switch (n->type) {
        case NodeType::Dim: {
            auto* d = static_cast<Dim*>(n);
            // Fixed geometries do not join, so two dimensions that share only a fixed point remain
            // separate components.
            for (int i = 0; i < d->ng; ++i)
                if (!d->g[i]->fixed) Join(parent, d->mark, d->g[i]->mark);
            if (d->var != nullptr && d->var->alive) Join(parent, d->mark, d->var->mark);
            break;
        }
        case NodeType::Param: {
            auto* p = static_cast<Param*>(n);
            Join(parent, p->mark, p->d->mark);
            break;
        }
        case NodeType::Var: {
            auto* v = static_cast<Var*>(n);
            v->unknown = defined.count(v->parameter) != 0;
            break;
        }
        default:
            break;
        }
    }
    // A second pass, because unknown must be settled for every variable first; an equation may
    // come before its variables in the node list.
    for (DCM_node_t* n : all) {
        if (n->type != NodeType::Eqn) continue;
        auto* e = static_cast<Eqn*>(n);
        for (Var* v : e->vars)
            if (v->alive && v->unknown) Join(parent, e->mark, v->mark);
    }
    std::unordered_map<int, int> index;
    // The reference is good only until the next new component, as comps may reallocate; callers
    // use it at once.
    auto compOf = [&](DCM_node_t* n) -> Component& {
        const int r = Root(parent, n->mark);
        auto it = index.find(r);
        if (it == index.end()) {
            it = index.emplace(r, static_cast<int>(comps.size())).first;
            comps.emplace_back();
        }
        return comps[it->second];
    };
    for (DCM_node_t* n : all) {
        switch (n->type) {
        case NodeType::Geom: {
            auto* g = static_cast<Geom*>(n);
            if (g->fixed) fixedGeoms.push_back(g);
            else compOf(n).geoms.push_back(g);
            break;
        }
        case NodeType::Dim: compOf(n).dims.push_back(static_cast<Dim*>(n)); break;
        case NodeType::Param: compOf(n).params.push_back(static_cast<Param*>(n)); break;
        case NodeType::Var: compOf(n).vars.push_back(static_cast<Var*>(n)); break;
        case NodeType::Eqn: compOf(n).eqns.push_back(static_cast<Eqn*>(n)); break;
        }
    }
}

// Rebuilds only when the structure counter has moved, so any change to nodes or their links has to
// change it, or Run would work on outdated lists.
ComponentCache& CachedComponents(System& s) {
    if (!s.cache) s.cache = std::make_shared<ComponentCache>();
    ComponentCache& c = *s.cache;
    if (c.structure != s.structure) {
        BuildComponents(s, c.comps, c.fixedGeoms);
        for (std::size_t i = 0; i < c.comps.size(); ++i)
            for (Geom* g : c.comps[i].geoms) g->comp = static_cast<int>(i);
        // With -1, a listed fixed geometry brings no component into Run's scope.
        for (Geom* g : c.fixedGeoms) g->comp = -1;
        // Stamped last, so a build that throws is repeated on the next call.
        c.structure = s.structure;
    }
    return c;
}

} // namespace dcm
