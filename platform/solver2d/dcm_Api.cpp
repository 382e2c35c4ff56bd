// The solver's entry points: systems, the callback table, adding, erasing and fixing nodes,
// evaluations and queries. Every entry checks its handles before it touches anything.
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

#include "solver2d/DCM_Solver.h"
#include "solver2d/dcm_Evaluate.h"
#include "solver2d/dcm_Internal.h"

namespace dcm {

namespace {

// Keeps a registry of live systems and turns the caller's opaque handles back into objects through
// it. Entries that change structure or start a run resolve the system with Editable, while plain
// reads such as DCM_value use SystemOf alone and so also answer during a solve. Node handles then
// go through Find with the expected type, and new nodes are linked to their neighbours and marked
// fresh. Evaluation entries pack their arguments into a Request for Run. Geometry and relation
// kinds come from the callback table, so a real table has to be registered before DCM_add_g can
// accept anything.
std::unordered_set<System*>& Systems() {
    static std::unordered_set<System*> all;
    return all;
}

// The solver's own answers, for slots the caller does not fill: geometry it cannot place
// (kind -1), zero values, refused residuals and weights.
void NoOp() {}
// Serves both kind slots. With it in place DCM_add_g refuses every entity, since -1 is none of the
// four kinds it takes.
int KindNone(void*) { return -1; }
void PointZero(double out[2], void*) { out[0] = out[1] = 0; }
double DoubleZero(void*) { return 0; }
void Ignore2(double*, void*) {}
void IgnoreValue(double, void*) {}
int StatusEcho(void*, int code, void*) { return code; }
void IgnoreSpline(void*) {}
int DirectionNone(void*, double*) { return 0; }
double HelpZero(void*, void*) { return 0; }
void IgnoreHelp(double, void*, void*) {}
int FlagZero(void*) { return 0; }
int ResidualRefused(void*, double*) { return 1; }
// A negative weight drops the candidate, because the dimension search keeps only finite weights of
// zero or more. With this default DCM_autodimension therefore proposes nothing.
double WeightRefused(int, double, void*, void*) { return -1.0; }
int DimensionRefused(int, double, void*, void*, void*, void*) { return -1; }
int ChainNone(int, int, void*, void**) { return 0; }
int PairNone(int, void*, void*, void*, void*, void*, void*, double, double) { return 0; }

// Stores callbacks of different signatures in one slot type. Calling through the erased type is
// undefined in C++, so each use must cast back to the exact signature, as the Slot calls do by
// naming it.
template <class F> DCM_fn Erase(F f) { return reinterpret_cast<DCM_fn>(f); }

void Defaults(DCM_frustum_functions& t) {
    // The blanket fill comes first so that no slot is ever null; the typed assignments below then
    // replace it. Run last, it would wipe them out.
    for (DCM_fn& f : t.slot) f = &NoOp;
    t.slot[DCM_SLOT_KIND] = Erase(&KindNone);
    t.slot[DCM_SLOT_D_KIND] = Erase(&KindNone);
    for (int i : {1, 2, 3, 4, 6, 7}) t.slot[i] = Erase(&PointZero);
    for (int i : {5, 8, 9}) t.slot[i] = Erase(&DoubleZero);
    t.slot[DCM_SLOT_D_VALUE] = Erase(&DoubleZero);
    t.slot[DCM_SLOT_D_DIRECTION] = Erase(&DirectionNone);
    t.slot[DCM_SLOT_TRANSFORM] = Erase(&Ignore2);
    for (int i : {27, 28, 29}) t.slot[i] = Erase(&IgnoreValue);
    for (int i : {30, 32, 70}) t.slot[i] = Erase(&StatusEcho);
    t.slot[DCM_SLOT_SPLINE_MOVED] = Erase(&IgnoreSpline);
    t.slot[DCM_SLOT_HELP_GET] = Erase(&HelpZero);
    t.slot[DCM_SLOT_HELP_SET] = Erase(&IgnoreHelp);
    t.slot[DCM_SLOT_P_VALUE] = Erase(&DoubleZero);
    t.slot[DCM_SLOT_P_SET] = Erase(&IgnoreValue);
    t.slot[DCM_SLOT_P_DEPENDENT] = Erase(&FlagZero);
    t.slot[DCM_SLOT_P_RESIDUAL] = Erase(&ResidualRefused);
    t.slot[DCM_SLOT_AUTO_WEIGHT] = Erase(&WeightRefused);
    t.slot[DCM_SLOT_AUTO_DIMENSION] = Erase(&DimensionRefused);
    t.slot[DCM_SLOT_AUTO_CHAIN] = Erase(&ChainNone);
    t.slot[DCM_SLOT_AUTO_PAIR] = Erase(&PairNone);
}

// Structure may change between evaluations and inside the automatic search, never while a
// solve runs (its callbacks may only ask).
System* Editable(DCM_system sys) {
    System* s = SystemOf(sys);
    // An unknown handle and a running solve both give null, so callers report the two with the
    // same failure value.
    return s != nullptr && !s->solving ? s : nullptr;
}

// Flags the relation together with the geometries it joins. A bound variable is not flagged here.
void Touch(Dim* d) {
    d->fresh = true;
    for (int i = 0; i < d->ng; ++i) d->g[i]->fresh = true;
}

// Shared body of the relation adds; ng must be 1 to 4, the size of the local arrays. All checks
// come before the node is created, so a refusal leaves the system as it was.
DCM_node AddDim(DCM_system sys, void* relation, DCM_node* gs, int ng, bool radial) {
    System* s = Editable(sys);
    if (s == nullptr) return nullptr;
    Geom* g[4] = {nullptr, nullptr, nullptr, nullptr};
    int gk[4] = {0, 0, 0, 0};
    for (int i = 0; i < ng; ++i) {
        g[i] = s->Find<Geom>(gs[i], NodeType::Geom);
        if (g[i] == nullptr) return nullptr;
        gk[i] = g[i]->kind;
    }
    int kind = -1;
    // The callback is the caller's code and may throw. The exception is turned into a null result
    // here rather than leaving through the C interface.
    try {
        kind = s->Slot<DCM_d_kind_fn>(DCM_SLOT_D_KIND)(relation);
    } catch (...) {
        return nullptr;
    }
    // A radial relation has to be a radius: kind 3 for a circle, 10 or 11 for an ellipse.
    if (radial && kind != 3 && kind != 10 && kind != 11) return nullptr;
    // No rows means that this kind has no equation for these geometry kinds, so the relation is
    // refused.
    if (RowCount(kind, ng, gk, false, false) == 0) return nullptr;
    auto d = std::make_unique<Dim>();
    d->relation = relation;
    d->kind = kind;
    d->ng = ng;
    d->radial = radial;
    // NaN differs from every real number, 0 included, so it can mark a value not yet set. It is
    // unequal even to itself and needs std::isnan to detect.
    d->ownHelp[0] = d->ownHelp[1] = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < ng; ++i) d->g[i] = g[i];
    // Ownership moves into the system; the raw pointer kept here is only for linking.
    Dim* raw = s->Add(std::move(d), NodeType::Dim);
    // KillDim itself takes nothing out of these lists, so walks over dims test alive first.
    for (int i = 0; i < ng; ++i) g[i]->dims.push_back(raw);
    Touch(raw);
    return raw;
}

// Removes a relation with its help parameters. A bound variable survives but loses its back
// pointer, so a later DCM_erase_v finds no relation to update. Touch runs before the kill, while
// the links to the geometry are still in use.
void KillDim(System& s, Dim* d) {
    for (Param*& p : d->help)
        if (p != nullptr && p->alive) s.Kill(p);
    if (d->var != nullptr) d->var->d = nullptr;
    Touch(d);
    s.Kill(d);
}

} // namespace

System::System(double linearTolerance, double modelSize) : linear(linearTolerance), size(modelSize) {
    // Gives every slot a callable function before the caller registers a table.
    Defaults(table);
}

System::~System() = default;

int ParamCount(int kind, int controlPoints) {
    switch (kind) {
    case kPoint: return 2;
    case kLine: return 2;
    case kCircle: return 3;
    case kEllipse: return 5;
    case kSpline: return 2 * controlPoints;
    default: return 0;
    }
}

System* SystemOf(DCM_system s) {
    auto* sys = static_cast<System*>(s);
    // The set compares pointer values and does not dereference the handle, so one that was deleted
    // or never issued gives null.
    return s != nullptr && Systems().count(sys) != 0 ? sys : nullptr;
}

} // namespace dcm

using namespace dcm;

extern "C" {

DCM_system DCM_dimension_system2(double linear, double size) {
    // Written as !(x > 0) so that NaN is refused too, as every ordered comparison with NaN is
    // false. Infinity passes that test and needs isfinite.
    if (!(linear > 0) || !(size > 0) || !std::isfinite(linear) || !std::isfinite(size))
        return nullptr;
    auto* s = new System(linear, size);
    // SystemOf refuses the handle until it is in the set. The set holds plain pointers, so the
    // memory is released by DCM_delete_dimension_system.
    Systems().insert(s);
    return s;
}

void DCM_delete_dimension_system(DCM_system system) {
    System* s = SystemOf(system);
    // A call made during a solve does nothing and reports nothing; the system stays alive and has
    // to be deleted later.
    if (s == nullptr || s->solving) return;
    Systems().erase(s);
    delete s;
}

// Copies the current table out, so a caller can replace just the slots it needs and register the
// result. Untouched slots keep a non-null function and pass the check there.
int DCM_enquire_frustum_functions(DCM_system system, DCM_frustum_functions* table) {
    System* s = SystemOf(system);
    if (s == nullptr || table == nullptr) return -1;
    *table = s->table; // the defaults until a table is registered
    return 0;
}

int DCM_register_frustum_functions(DCM_system system, const DCM_frustum_functions* table) {
    System* s = Editable(system);
    if (s == nullptr || table == nullptr) return -1;
    for (DCM_fn f : table->slot)
        if (f == nullptr) return -1; // an empty slot would be called as a null function
    // Reached only once every slot has passed, so a refused table leaves the previous one in
    // force.
    s->table = *table;
    return 0;
}

DCM_node DCM_add_g(DCM_system system, void* entity) {
    System* s = Editable(system);
    if (s == nullptr) return nullptr;
    int kind = -1;
    try {
        kind = s->Slot<DCM_g_kind_fn>(DCM_SLOT_KIND)(entity);
    } catch (...) {
        return nullptr;
    }
    // Splines are not accepted here, which is why ParamCount below can be given 0 control points.
    if (kind != kPoint && kind != kLine && kind != kCircle && kind != kEllipse) return nullptr;
    auto g = std::make_unique<Geom>();
    g->entity = entity;
    g->kind = kind;
    // Parameters start at zero, since the position is not read from the entity at this point.
    g->p.assign(ParamCount(kind, 0), 0.0);
    return s->Add(std::move(g), NodeType::Geom);
}

// The order of g1 and g2 is kept: DCM_parameter_node identifies a side by its index, 0 or 1.
DCM_node DCM_add_d(DCM_system system, void* relation, DCM_node g1, DCM_node g2) {
    DCM_node gs[2] = {g1, g2};
    return AddDim(system, relation, gs, 2, false);
}

DCM_node DCM_add_d3(DCM_system system, void* relation, DCM_node g1, DCM_node g2, DCM_node g3) {
    DCM_node gs[3] = {g1, g2, g3};
    return AddDim(system, relation, gs, 3, false);
}

DCM_node DCM_add_d4(DCM_system system, void* relation, DCM_node g1, DCM_node g2, DCM_node g3,
                    DCM_node g4) {
    DCM_node gs[4] = {g1, g2, g3, g4};
    return AddDim(system, relation, gs, 4, false);
}

DCM_node DCM_add_r(DCM_system system, void* dimension, DCM_node g) {
    DCM_node gs[1] = {g};
    return AddDim(system, dimension, gs, 1, true);
}

DCM_node DCM_add_v(DCM_system system, void* parameter) {
    System* s = Editable(system);
    if (s == nullptr) return nullptr;
    auto v = std::make_unique<Var>();
    v->parameter = parameter;
    return s->Add(std::move(v), NodeType::Var);
}

static DCM_node AddBoundVar(DCM_system system, void* parameter, DCM_node dn, bool radial) {
    System* s = Editable(system);
    if (s == nullptr) return nullptr;
    Dim* d = s->Find<Dim>(dn, NodeType::Dim);
    // A relation carries one live variable at a time. After that one is erased, another can be
    // bound.
    if (d == nullptr || (d->var != nullptr && d->var->alive)) return nullptr;
    const bool isRadius = d->kind == 3 || d->kind == 10 || d->kind == 11;
    // Kind 3 is accepted through DCM_add_vr and refused through DCM_add_vd. Kinds 0 and 1 go the
    // other way, and kind 4 (parallel) is refused by both.
    if (radial != isRadius || (!radial && d->kind != 0 && d->kind != 1)) return nullptr;
    auto v = std::make_unique<Var>();
    v->parameter = parameter;
    v->d = d;
    Var* raw = s->Add(std::move(v), NodeType::Var);
    // The link runs both ways, and whichever end is erased first clears the pointer held by the
    // other.
    d->var = raw;
    Touch(d);
    return raw;
}

DCM_node DCM_add_vd(DCM_system system, void* parameter, DCM_node d) {
    return AddBoundVar(system, parameter, d, false);
}

DCM_node DCM_add_vr(DCM_system system, void* parameter, DCM_node d) {
    return AddBoundVar(system, parameter, d, true);
}

DCM_node DCM_add_e(DCM_system system, void* parameter) {
    System* s = Editable(system);
    if (s == nullptr) return nullptr;
    auto e = std::make_unique<Eqn>();
    e->parameter = parameter;
    return s->Add(std::move(e), NodeType::Eqn);
}

DCM_node DCM_add_e_pointer_value(DCM_system system, void* parameter, double value) {
    System* s = Editable(system);
    if (s == nullptr || !std::isfinite(value)) return nullptr;
    auto e = std::make_unique<Eqn>();
    e->parameter = parameter;
    // This flag decides how variables are attached: such an equation takes them only through
    // DCM_add_v_to_e_value, and the others only through DCM_add_v_to_e.
    e->constant = true;
    e->value = value;
    return s->Add(std::move(e), NodeType::Eqn);
}

static int LinkVar(DCM_system system, DCM_node en, DCM_node vn, double coefficient, bool constant) {
    System* s = Editable(system);
    if (s == nullptr) return -1;
    Eqn* e = s->Find<Eqn>(en, NodeType::Eqn);
    Var* v = s->Find<Var>(vn, NodeType::Var);
    if (e == nullptr || v == nullptr || e->constant != constant || !std::isfinite(coefficient))
        return -1;
    // Linking a variable again succeeds without effect and keeps the first coefficient: 2.0
    // followed by 3.0 leaves 2.0.
    for (const Var* have : e->vars)
        if (have == v) return 0;
    // The two vectors run in parallel, entry i of one belonging to entry i of the other.
    // DCM_add_v_to_e stores 0.0 just to keep them aligned.
    e->vars.push_back(v);
    e->coefficients.push_back(coefficient);
    e->fresh = true;
    v->fresh = true;
    // No node is added or killed here, so the system has to be told of the change directly.
    s->Changed();
    return 0;
}

int DCM_add_v_to_e(DCM_system system, int flags, DCM_node e, DCM_node v) {
    (void)flags;
    return LinkVar(system, e, v, 0.0, false);
}

int DCM_add_v_to_e_value(DCM_system system, double coefficient, DCM_node e, DCM_node v) {
    return LinkVar(system, e, v, coefficient, true);
}

DCM_node DCM_parameter_node(DCM_system system, int flags, DCM_node gn, DCM_node dn) {
    (void)flags;
    System* s = Editable(system);
    if (s == nullptr) return nullptr;
    Geom* g = s->Find<Geom>(gn, NodeType::Geom);
    Dim* d = s->Find<Dim>(dn, NodeType::Dim);
    if (g == nullptr || d == nullptr || d->ng != 2) return nullptr;
    // If both sides are the same geometry, the first side is chosen.
    const int which = d->g[0] == g ? 0 : (d->g[1] == g ? 1 : -1);
    int gk[2] = {d->g[0]->kind, d->g[1]->kind};
    if (which < 0 || !AcceptsHelp(d->kind, d->ng, gk, which)) return nullptr;
    // Asking again for the same side returns the existing live parameter instead of making a
    // second one.
    if (d->help[which] != nullptr && d->help[which]->alive) return d->help[which];
    auto p = std::make_unique<Param>();
    p->g = g;
    p->d = d;
    p->slot = which;
    Param* raw = s->Add(std::move(p), NodeType::Param);
    d->help[which] = raw;
    g->params.push_back(raw);
    Touch(d);
    return raw;
}

int DCM_erase_g(DCM_system system, DCM_node gn) {
    System* s = Editable(system);
    Geom* g = s != nullptr ? s->Find<Geom>(gn, NodeType::Geom) : nullptr;
    if (g == nullptr) return -1;
    // The relations on it go with it: none is left pointing at a geometry that is gone.
    for (Dim* d : g->dims)
        if (d->alive) KillDim(*s, d);
    s->Kill(g);
    return 0;
}

int DCM_erase_d(DCM_system system, DCM_node dn) {
    System* s = Editable(system);
    Dim* d = s != nullptr ? s->Find<Dim>(dn, NodeType::Dim) : nullptr;
    if (d == nullptr) return -1;
    KillDim(*s, d);
    return 0;
}

int DCM_erase_v(DCM_system system, DCM_node vn) {
    System* s = Editable(system);
    Var* v = s != nullptr ? s->Find<Var>(vn, NodeType::Var) : nullptr;
    if (v == nullptr) return -1;
    if (v->d != nullptr) {
        v->d->var = nullptr;
        Touch(v->d);
    }
    s->Changed();
    // A variable keeps no list of its equations here, so all live nodes are scanned for it.
    for (auto& n : s->nodes) {
        if (!n->alive || n->type != NodeType::Eqn) continue;
        auto* e = static_cast<Eqn*>(n.get());
        for (std::size_t i = 0; i < e->vars.size(); ++i)
            if (e->vars[i] == v) {
                // Both vectors lose the same index, or the remaining coefficients would shift onto
                // the wrong variables.
                e->vars.erase(e->vars.begin() + static_cast<long>(i));
                e->coefficients.erase(e->coefficients.begin() + static_cast<long>(i));
                e->fresh = true;
                // One match is enough, because LinkVar lets a variable into an equation only once.
                break;
            }
    }
    s->Kill(v);
    return 0;
}

int DCM_erase_e(DCM_system system, DCM_node en) {
    System* s = Editable(system);
    Eqn* e = s != nullptr ? s->Find<Eqn>(en, NodeType::Eqn) : nullptr;
    if (e == nullptr) return -1;
    // The variables outlive the equation and are flagged because they have lost one of their
    // conditions.
    for (Var* v : e->vars) v->fresh = true;
    s->Kill(e);
    return 0;
}

// Returns 1 for fixed, 0 for free and -1 for a bad handle, so 0 is not a failure.
int DCM_status_g(DCM_system system, DCM_node gn) {
    System* s = SystemOf(system);
    Geom* g = s != nullptr ? s->Find<Geom>(gn, NodeType::Geom) : nullptr;
    if (g == nullptr) return -1;
    return g->fixed ? 1 : 0;
}

int DCM_fix(DCM_system system, DCM_node gn) {
    System* s = Editable(system);
    Geom* g = s != nullptr ? s->Find<Geom>(gn, NodeType::Geom) : nullptr;
    if (g == nullptr) return -1;
    // This is a toggle: a second call sets the geometry free again.
    g->fixed = !g->fixed;
    g->col = -1;
    g->fresh = true;
    s->Changed();
    // Touch also flags the geometry at the far end of each relation, so the change reaches the
    // direct neighbours.
    for (Dim* d : g->dims)
        if (d->alive) Touch(d);
    return 0;
}

int DCM_fix_p(DCM_system system, DCM_node pn) {
    System* s = Editable(system);
    Param* p = s != nullptr ? s->Find<Param>(pn, NodeType::Param) : nullptr;
    if (p == nullptr) return -1;
    // Unlike DCM_fix this does not toggle; repeated calls leave the parameter fixed.
    p->fixed = true;
    p->fresh = true;
    s->Changed();
    return 0;
}

// A null array is fine when count is 0. On a bad node the output may be partly filled, so callers
// discard the request. Repeated nodes are kept as given.
static bool ListedGeometry(System& s, int count, DCM_node* nodes, std::vector<DCM_node_t*>& out) {
    if (count < 0 || (count > 0 && nodes == nullptr)) return false;
    for (int i = 0; i < count; ++i) {
        Geom* g = s.Find<Geom>(nodes[i], NodeType::Geom);
        if (g == nullptr) return false;
        out.push_back(g);
    }
    return true;
}

int DCM_evaluate(DCM_system system) {
    System* s = Editable(system);
    // A refused call answers 3 here and in both mode variants.
    if (s == nullptr) return 3;
    Request q;
    return Run(*s, q);
}

int DCM_evaluate_mode(DCM_system system, int count, DCM_node* nodes, int mode) {
    System* s = Editable(system);
    if (s == nullptr || mode < 0 || mode > 3) return 3;
    Request q;
    q.mode = mode;
    if (!ListedGeometry(*s, count, nodes, q.listed)) return 3;
    return Run(*s, q);
}

int DCM_re_evaluate_mode(DCM_system system, int count, DCM_node* nodes, int flags, int mode) {
    (void)flags;
    System* s = Editable(system);
    if (s == nullptr || mode < 0 || mode > 3) return 3;
    Request q;
    q.kind = RunKind::Re;
    q.mode = mode;
    if (!ListedGeometry(*s, count, nodes, q.listed)) return 3;
    return Run(*s, q);
}

int DCM_dynamic_evaluateg(DCM_system system, int count, DCM_node* nodes, const double* transforms,
                          int flags, int* steps, int* outcome, int reserved, int mode) {
    (void)flags;
    (void)steps;
    (void)reserved;
    // Starts as failure, so every refused argument ends in 1 without a return of its own.
    int result = 1;
    System* s = Editable(system);
    if (s != nullptr && count == 1 && transforms != nullptr && mode >= 0 && mode <= 3) {
        Request q;
        q.kind = RunKind::Drag;
        q.mode = mode;
        bool ok = ListedGeometry(*s, count, nodes, q.listed);
        // All nine numbers must be finite; the first that is not stops the loop and the drag never
        // runs.
        for (int i = 0; ok && i < 9; ++i) {
            ok = std::isfinite(transforms[i]);
            q.transform[i] = transforms[i];
        }
        // A fixed node is not dragged.
        if (ok && !static_cast<Geom*>(q.listed[0])->fixed) result = Run(*s, q) == 3 ? 1 : 0;
    }
    // Written for refused calls as well, so it always matches the return value.
    if (outcome != nullptr) *outcome = result;
    return result;
}

int DCM_undo_evaluation(DCM_system system, int steps) {
    (void)steps;
    System* s = Editable(system);
    if (s == nullptr) return -1;
    Undo(*s);
    return 0;
}

int DCM_reset(DCM_system system, int flags) {
    (void)flags;
    System* s = Editable(system);
    if (s == nullptr) return -1;
    Reset(*s);
    return 0;
}

int DCM_constraint_balance(DCM_system system, int* freedom, int* redundant, int* overdefined) {
    System* s = Editable(system);
    if (s == nullptr) return -1;
    // The system goes through Editable, so this is refused during a solve, unlike the plain reads.
    return Balance(*s, freedom, redundant, overdefined);
}

double DCM_value(DCM_system system, DCM_node vn) {
    System* s = SystemOf(system);
    Var* v = s != nullptr ? s->Find<Var>(vn, NodeType::Var) : nullptr;
    // NaN rather than 0 reports a bad handle, since 0 is a legitimate value; callers must test
    // with isnan.
    if (v == nullptr) return std::numeric_limits<double>::quiet_NaN();
    return v->value;
}

} // extern "C"
