// The test model's answers to the solver's callbacks.
#include "solver2d_model.h"

#include <limits>

namespace s2 {

namespace {

// Answers the solver's callbacks from plain records and builds the sketches the tests solve. The
// builders fill an Ent or Rel and then register its address with the solver, which hands that
// address back as the void pointer in each callback; E, R and P cast it back without a check, so
// each callback must sit in a slot of the matching record type. Readers return the stored values,
// while movers and status callbacks store what the solver reports and raise the counters tests
// compare. The search callbacks log each proposal and, if create is set, add it as a relation
// through the same builders.
Ent& E(void* p) { return *static_cast<Ent*>(p); }
Rel& R(void* p) { return *static_cast<Rel*>(p); }
Par& P(void* p) { return *static_cast<Par*>(p); }

// Lets a test make a read fail: the exception leaves the callback and passes into the solver's
// call.
void Check(Ent& e) {
    if (e.throwRead) throw std::runtime_error("read refused");
}
// Only PointOf uses this, and only for x, so a bad read gives a point with one NaN coordinate.
double Maybe(const Ent& e, double v) {
    return e.nanRead ? std::numeric_limits<double>::quiet_NaN() : v;
}

int Kind(void* p) {
    if (E(p).kind == 5) ++E(p).m->kindAskedOfSpline;
    return E(p).kind;
}
void PointOf(double out[2], void* p) {
    Ent& e = E(p);
    Check(e);
    out[0] = Maybe(e, e.x);
    out[1] = e.y;
}
// Hands out the direction as stored, at any length; AxisOf is the one that scales to unit length.
void DirectionOf(double out[2], void* p) {
    out[0] = E(p).dx;
    out[1] = E(p).dy;
}
double RadiusOf(void* p) { return E(p).kind == 2 ? E(p).r : 0.0; }
void AxisOf(double out[2], void* p) {
    const double w = std::hypot(E(p).dx, E(p).dy);
    // A zero axis is returned as (0, 0) instead of dividing by zero.
    out[0] = w == 0 ? 0 : E(p).dx / w;
    out[1] = w == 0 ? 0 : E(p).dy / w;
}
double MajorOf(void* p) { return E(p).r; }
double MinorOf(void* p) { return E(p).minor; }

// Applies the first two rows of a row-major 3x3 matrix. The shift t[2], t[5] acts on the position
// but not on the direction: with rows (0, -1, 5) and (1, 0, 0), position (1, 0) goes to (5, 1) and
// direction (1, 0) to (0, 1).
void Move(double t[9], void* p) {
    Ent& e = E(p);
    const double x = t[0] * e.x + t[1] * e.y + t[2];
    const double y = t[3] * e.x + t[4] * e.y + t[5];
    const double dx = t[0] * e.dx + t[1] * e.dy;
    const double dy = t[3] * e.dx + t[4] * e.dy;
    // Assigned only after all four results are computed, since y and dy still need the old x and
    // dx.
    e.x = x, e.y = y, e.dx = dx, e.dy = dy;
    ++e.moves;
    ++e.m->moveCalls;
    ++e.m->writes;
}
// Serves two slots, because r holds a circle's radius and also an ellipse's major radius. A change
// of size counts as a move.
void SetRadius(double v, void* p) {
    E(p).r = v;
    ++E(p).moves;
    ++E(p).m->moveCalls;
    ++E(p).m->writes;
}
void SetMinor(double v, void* p) {
    E(p).minor = v;
    ++E(p).moves;
    ++E(p).m->moveCalls;
    ++E(p).m->writes;
}
// Raises writes but not moveCalls, so a solve that only reports statuses leaves the move count
// unchanged.
int GStatus(void*, int code, void* p) {
    E(p).status = code;
    ++E(p).m->writes;
    return code;
}
void SplineMoved(void* p) {
    Ent& e = E(p);
    ++e.splineMoves;
    ++e.m->moveCalls;
    ++e.m->writes;
    // Runs after the counters are raised, so the hook sees this call already counted.
    if (e.m->onSplineMoved) e.m->onSplineMoved(e);
}

int RKind(void* p) { return R(p).kind; }
double RValue(void* p) { return R(p).value; }
// Returns 1 with a unit vector along x or y for direction 1 or 2. Otherwise it returns 0 and
// leaves out untouched.
int RDirection(void* p, double out[2]) {
    if (R(p).direction == 1) {
        out[0] = 1, out[1] = 0;
        return 1;
    }
    if (R(p).direction == 2) {
        out[0] = 0, out[1] = 1;
        return 1;
    }
    return 0;
}
int DStatus(void*, int code, void* p) {
    R(p).status = code;
    ++R(p).m->writes;
    return code;
}
// Any entity other than e[0] is taken to be the second one, so the order given to Relate decides
// which help value belongs to which entity.
double HelpGet(void* r, void* e) { return R(r).e[0] == e ? R(r).help[0] : R(r).help[1]; }
void HelpSet(double v, void* r, void* e) {
    (R(r).e[0] == e ? R(r).help[0] : R(r).help[1]) = v;
    ++R(r).helpWrites;
    ++R(r).m->writes;
}

double PValue(void* p) { return P(p).value; }
// Updates value as well as set, so the next PValue reads back the solved number.
void PSet(double v, void* p) {
    P(p).set = v;
    P(p).value = v;
    ++P(p).sets;
    ++P(p).m->writes;
}
int PDependent(void* p) { return P(p).dependent ? 1 : 0; }
// Without a residual function it returns 1 and does not write to out.
int PResidual(void* p, double* out) { return P(p).residual ? P(p).residual(out) : 1; }
int PStatus(void*, int code, void* p) {
    P(p).status = code;
    ++P(p).m->writes;
    return code;
}

Model* ModelOf(void* e) { return E(e).m; }

// Proposals are created as the sketch creates them: a constraint between consecutive entities.
void Create(Model& m, int kind, Ent* a, Ent* b, double value) {
    if (!m.create) return;
    // No second entity means a dimension on a single one, such as a radius.
    if (b == nullptr) m.Radius(kind, value, *a);
    else m.Relate(kind, value, {a, b});
}

// Finds the model through es[0], so count must be at least 1. Three entities give one proposal but
// two relations, 0-1 and 1-2.
int Chain(int kind, int count, void*, void** es) {
    Model& m = *ModelOf(es[0]);
    Model::Proposal p{kind, true, 0, {}};
    for (int i = 0; i < count; ++i) p.ents.push_back(&E(es[i]));
    m.proposals.push_back(p);
    for (int i = 0; i + 1 < count; ++i) Create(m, kind, p.ents[i], p.ents[i + 1], 0);
    return 0;
}
int Pair(int kind, void*, void*, void* a, void* b, void*, void*, double, double) {
    Model& m = *ModelOf(a);
    m.proposals.push_back({kind, false, 0, {&E(a), &E(b)}});
    Create(m, kind, &E(a), &E(b), 0);
    // The relation already exists here, so the hook can build on it. Chain and Dimension do not
    // call this hook.
    if (m.onProposal) m.onProposal(m.proposals.back());
    return 0;
}
double Weight(int kind, double value, void* a, void* b) {
    Model& m = *ModelOf(a);
    // Without a weight function all candidates weigh the same. The function must accept a null
    // second entity.
    return m.weight ? m.weight(kind, value, &E(a), b ? &E(b) : nullptr) : 1.0;
}
int Dimension(int kind, double value, void*, void*, void* a, void* b) {
    Model& m = *ModelOf(a);
    Model::Proposal p{kind, false, value, {&E(a)}};
    if (b != nullptr) p.ents.push_back(&E(b));
    m.proposals.push_back(p);
    Create(m, kind, &E(a), b ? &E(b) : nullptr, value);
    return 0;
}

// The cast drops the signature, so the compiler cannot notice a callback whose parameters do not
// fit its slot.
template <class F> DCM_fn Fn(F f) { return reinterpret_cast<DCM_fn>(f); }

} // namespace

Model::Model() {
    sys = DCM_dimension_system2(1e-6, 1000.0);
    DCM_frustum_functions t{};
    // Reads the current table first, so slots not assigned below go back as the enquiry left them.
    DCM_enquire_frustum_functions(sys, &t);
    t.slot[0] = Fn(&Kind);
    t.slot[1] = Fn(&PointOf);
    t.slot[2] = Fn(&PointOf);
    t.slot[3] = Fn(&DirectionOf);
    t.slot[4] = Fn(&PointOf);
    t.slot[5] = Fn(&RadiusOf);
    t.slot[6] = Fn(&PointOf);
    t.slot[7] = Fn(&AxisOf);
    t.slot[8] = Fn(&MajorOf);
    t.slot[9] = Fn(&MinorOf);
    t.slot[13] = Fn(&RKind);
    t.slot[14] = Fn(&RValue);
    t.slot[19] = Fn(&RDirection);
    t.slot[25] = Fn(&Move);
    t.slot[27] = Fn(&SetRadius);
    t.slot[28] = Fn(&SetRadius);
    t.slot[29] = Fn(&SetMinor);
    t.slot[30] = Fn(&GStatus);
    t.slot[32] = Fn(&DStatus);
    t.slot[46] = Fn(&HelpGet);
    t.slot[48] = Fn(&HelpSet);
    t.slot[53] = Fn(&SplineMoved);
    t.slot[58] = Fn(&PValue);
    t.slot[61] = Fn(&PSet);
    t.slot[62] = Fn(&PDependent);
    t.slot[65] = Fn(&PResidual);
    t.slot[70] = Fn(&PStatus);
    t.slot[72] = Fn(&Weight);
    t.slot[74] = Fn(&Dimension);
    t.slot[78] = Fn(&Chain);
    t.slot[79] = Fn(&Pair);
    DCM_register_frustum_functions(sys, &t);
}

// Members are destroyed after this body, so the records are still alive while the solver deletes
// its system.
Model::~Model() { DCM_delete_dimension_system(sys); }

Ent& Model::Point(double x, double y) {
    Ent& e = ents.emplace_back();
    e.m = this;
    e.kind = 0;
    e.x = x, e.y = y;
    // Registered last, so a callback made during this call finds a complete record. The solver
    // keeps the address, so the entity must not move in memory afterwards.
    e.node = DCM_add_g(sys, &e);
    return e;
}

Ent& Model::Line(double x, double y, double dx, double dy) {
    Ent& e = ents.emplace_back();
    e.m = this;
    e.kind = 1;
    e.x = x, e.y = y, e.dx = dx, e.dy = dy;
    e.node = DCM_add_g(sys, &e);
    return e;
}

Ent& Model::Circle(double x, double y, double r) {
    Ent& e = ents.emplace_back();
    e.m = this;
    e.kind = 2;
    e.x = x, e.y = y, e.r = r;
    e.node = DCM_add_g(sys, &e);
    return e;
}

Ent& Model::Ellipse(double x, double y, double ax, double ay, double major, double minor) {
    Ent& e = ents.emplace_back();
    e.m = this;
    e.kind = 3;
    // The ellipse reuses the direction fields for its major axis and r for its major radius.
    e.x = x, e.y = y, e.dx = ax, e.dy = ay, e.r = major, e.minor = minor;
    e.node = DCM_add_g(sys, &e);
    return e;
}

Ent& Model::Spline(int degree, const std::vector<double>& knots,
                   const std::vector<double>& points, const std::vector<double>& weights) {
    Ent& e = ents.emplace_back();
    e.m = this;
    e.kind = 5;
    // The record below points into these copies, not into the caller's vectors, which may be
    // temporaries.
    e.knots = knots;
    e.points = points;
    e.weights = weights;
    DCM_spline_record rec;
    // The two masks differ by 2048, a single bit that is set only when there are weights.
    rec.mask = weights.empty() ? 1479 : 3527;
    rec.kind = 2;
    rec.rational = weights.empty() ? 0 : 1;
    rec.degree = degree;
    rec.knots = e.knots.data();
    // Points are stored flat as x, y pairs, so 8 numbers make 4 points.
    rec.count = static_cast<int>(points.size() / 2);
    rec.points = e.points.data();
    rec.weights = weights.empty() ? nullptr : e.weights.data();
    int out = -1;
    e.node = DCM_add_spline_g(sys, &e, &rec, &out);
    return e;
}

// Registers a relation of two, three or four entities. With any other number the record is kept
// but no node is added; one entity goes through Radius instead.
Rel& Model::Relate(int kind, double value, std::vector<Ent*> es, int direction) {
    Rel& r = rels.emplace_back();
    r.m = this;
    r.kind = kind;
    r.value = value;
    r.direction = direction;
    for (std::size_t i = 0; i < es.size() && i < 4; ++i) r.e[i] = es[i];
    if (es.size() == 2) r.node = DCM_add_d(sys, &r, es[0]->node, es[1]->node);
    else if (es.size() == 3) r.node = DCM_add_d3(sys, &r, es[0]->node, es[1]->node, es[2]->node);
    else if (es.size() == 4)
        r.node = DCM_add_d4(sys, &r, es[0]->node, es[1]->node, es[2]->node, es[3]->node);
    return r;
}

Rel& Model::Radius(int kind, double value, Ent& e) {
    Rel& r = rels.emplace_back();
    r.m = this;
    r.kind = kind;
    r.value = value;
    r.e[0] = &e;
    r.node = DCM_add_r(sys, &r, e.node);
    return r;
}

// Side i runs from corner i to corner i + 1, wrapping at 3. The order is part of the result: lines
// are entities 0 to 3 and corners 4 to 7 in an empty model.
Rectangle MakeRectangle(Model& m, double x0, double y0, double x1, double y1) {
    Rectangle rc{};
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        // Corners (0, 0) and (4, 2) give side 1 the midpoint (4, 1) and the direction (0, 2).
        rc.l[i] = &m.Line((xs[i] + xs[j]) / 2, (ys[i] + ys[j]) / 2, xs[j] - xs[i], ys[j] - ys[i]);
    }
    for (int i = 0; i < 4; ++i) rc.p[i] = &m.Point(xs[i], ys[i]);
    for (int i = 0; i < 4; ++i) {
        m.Relate(6, 0, {rc.p[i], rc.l[i]});
        m.Relate(6, 0, {rc.p[(i + 1) % 4], rc.l[i]});
    }
    // The fourth perpendicular, l[3] to l[0], follows from the other three and is reported as
    // redundant, not as an error.
    for (int i = 0; i < 4; ++i) rc.perp[i] = &m.Relate(5, 0, {rc.l[i], rc.l[(i + 1) % 4]});
    return rc;
}

} // namespace s2
