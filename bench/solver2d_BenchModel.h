#pragma once
// What the constraint solver benchmarks share: a lean caller model answering the solver's
// callbacks, the rectangles and chains they solve, and the same shapes built for libslvs, the
// open solver library measured beside ours.

#include <cstring> // slvs.h uses memset without including it

#include <slvs.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "solver2d/DCM_Solver.h"

namespace bench2d {

struct Item {
    int kind = 0; // geometry: 0 point, 1 line; relation: the solver's kind
    double x = 0, y = 0, dx = 1, dy = 0;
    double value = 0;
    int direction = 0;
    DCM_node node = nullptr;
};

inline Item& I(void* p) { return *static_cast<Item*>(p); }

struct Sketch {
    DCM_system sys;
    std::deque<Item> items;
    long moves = 0;

    Sketch() {
        sys = DCM_dimension_system2(1e-6, 1000.0);
        DCM_frustum_functions t{};
        DCM_enquire_frustum_functions(sys, &t);
        t.slot[0] = reinterpret_cast<DCM_fn>(+[](void* p) { return I(p).kind; });
        auto point = +[](double o[2], void* p) {
            o[0] = I(p).x;
            o[1] = I(p).y;
        };
        t.slot[1] = reinterpret_cast<DCM_fn>(point);
        t.slot[2] = reinterpret_cast<DCM_fn>(point);
        t.slot[3] = reinterpret_cast<DCM_fn>(+[](double o[2], void* p) {
            o[0] = I(p).dx;
            o[1] = I(p).dy;
        });
        t.slot[13] = reinterpret_cast<DCM_fn>(+[](void* p) { return I(p).kind; });
        t.slot[14] = reinterpret_cast<DCM_fn>(+[](void* p) { return I(p).value; });
        t.slot[25] = reinterpret_cast<DCM_fn>(+[](double t9[9], void* p) {
            Item& e = I(p);
            const double x = t9[0] * e.x + t9[1] * e.y + t9[2];
            const double y = t9[3] * e.x + t9[4] * e.y + t9[5];
            const double dx = t9[0] * e.dx + t9[1] * e.dy, dy = t9[3] * e.dx + t9[4] * e.dy;
            e.x = x, e.y = y, e.dx = dx, e.dy = dy;
        });
        DCM_register_frustum_functions(sys, &t);
    }
    ~Sketch() { DCM_delete_dimension_system(sys); }
    Sketch(const Sketch&) = delete;
    Sketch& operator=(const Sketch&) = delete;

    Item& Geometry(int kind, double x, double y, double dx = 1, double dy = 0) {
        Item& e = items.emplace_back();
        e.kind = kind;
        e.x = x, e.y = y, e.dx = dx, e.dy = dy;
        e.node = DCM_add_g(sys, &e);
        return e;
    }
    Item& Relate(int kind, double value, Item& a, Item& b) {
        Item& r = items.emplace_back();
        r.kind = kind;
        r.value = value;
        r.node = DCM_add_d(sys, &r, a.node, b.node);
        return r;
    }
};

// Deterministic small offsets for a perturbed start.
inline double Jitter(int i, int k) { return 0.05 * std::sin(12.9898 * i + 78.233 * k); }

// Rectangle i: corner on its own fixed point, bottom side parallel to a fixed horizontal line,
// three perpendiculars, width 4 and height 2, started from a perturbed shape.
inline std::vector<Item*> AddRectangle(Sketch& s, Item& horizontal, int i) {
    const double ox = 10.0 * (i % 100), oy = 10.0 * (i / 100);
    const double xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 2, 2};
    Item* p[4];
    Item* l[4];
    for (int k = 0; k < 4; ++k) {
        const int j = (k + 1) % 4;
        l[k] = &s.Geometry(1, ox + (xs[k] + xs[j]) / 2 + Jitter(i, k),
                           oy + (ys[k] + ys[j]) / 2 + Jitter(i, k + 4),
                           xs[j] - xs[k] + Jitter(i, k + 8), ys[j] - ys[k] + Jitter(i, k + 12));
    }
    for (int k = 0; k < 4; ++k)
        p[k] = &s.Geometry(0, ox + xs[k] + Jitter(i, k + 16), oy + ys[k] + Jitter(i, k + 20));
    Item& anchor = s.Geometry(0, ox, oy);
    DCM_fix(s.sys, anchor.node);
    for (int k = 0; k < 4; ++k) {
        s.Relate(6, 0, *p[k], *l[k]);
        s.Relate(6, 0, *p[(k + 1) % 4], *l[k]);
    }
    for (int k = 0; k < 3; ++k) s.Relate(5, 0, *l[k], *l[k + 1]);
    s.Relate(4, 0, *l[0], horizontal);
    s.Relate(6, 0, *p[0], anchor);
    s.Relate(0, 4, *p[0], *p[1]);
    s.Relate(0, 2, *p[1], *p[2]);
    return {p[0], p[1], p[2], p[3]};
}

inline Item& FixedHorizontal(Sketch& s) {
    Item& h = s.Geometry(1, 0, -100, 1, 0);
    DCM_fix(s.sys, h.node);
    return h;
}

// Chain of n segments: points, lines through consecutive points, lengths 1 and angles of 0.3
// radians to the previous segment, the first point fixed; the start is perturbed.
inline void AddChain(Sketch& s, int n) {
    std::vector<Item*> pts, lines;
    double x = 0, y = 0, a = 0;
    for (int i = 0; i <= n; ++i) {
        pts.push_back(&s.Geometry(0, x + Jitter(i, 1), y + Jitter(i, 2)));
        a += 0.3 + Jitter(i, 3);
        x += std::cos(a), y += std::sin(a);
    }
    DCM_fix(s.sys, pts[0]->node);
    for (int i = 0; i < n; ++i) {
        Item& p = *pts[i];
        Item& q = *pts[i + 1];
        lines.push_back(&s.Geometry(1, (p.x + q.x) / 2, (p.y + q.y) / 2, q.x - p.x, q.y - p.y));
        s.Relate(6, 0, p, *lines.back());
        s.Relate(6, 0, q, *lines.back());
        s.Relate(0, 1, p, q);
        if (i > 0) s.Relate(1, 0.3, *lines[i - 1], *lines[i]);
    }
}

// The same shapes for libslvs: 2-D points in one workplane, segments sharing their points.
struct Slvs {
    std::vector<Slvs_Param> params;
    std::vector<Slvs_Entity> entities;
    std::vector<Slvs_Constraint> constraints;
    std::vector<Slvs_hConstraint> failed;
    Slvs_hGroup group = 2;
    Slvs_hEntity workplane = 0;
    Slvs_hParam dragged[4] = {0, 0, 0, 0};  // the parameters the caller moved, kept nearest

    Slvs() {
        // Group 1: the workplane (origin and normal), held.
        const Slvs_hParam o = Param(0, 1), ox = o, oy = Param(0, 1), oz = Param(0, 1);
        (void)oy, (void)oz;
        const Slvs_hEntity origin = Entity(Slvs_MakePoint3d(0, 1, ox, ox + 1, ox + 2));
        const Slvs_hParam q = Param(1, 1);
        Param(0, 1), Param(0, 1), Param(0, 1);
        const Slvs_hEntity normal = Entity(Slvs_MakeNormal3d(0, 1, q, q + 1, q + 2, q + 3));
        workplane = Entity(Slvs_MakeWorkplane(0, 1, origin, normal));
    }
    Slvs_hParam Param(double v, Slvs_hGroup g = 2) {
        const Slvs_hParam h = static_cast<Slvs_hParam>(params.size() + 1);
        params.push_back(Slvs_MakeParam(h, g, v));
        return h;
    }
    Slvs_hEntity Entity(Slvs_Entity e) {
        e.h = static_cast<Slvs_hEntity>(entities.size() + 1);
        entities.push_back(e);
        return e.h;
    }
    Slvs_hEntity Point(double x, double y) {
        const Slvs_hParam u = Param(x), v = Param(y);
        return Entity(Slvs_MakePoint2d(0, group, workplane, u, v));
    }
    Slvs_hEntity Segment(Slvs_hEntity a, Slvs_hEntity b) {
        return Entity(Slvs_MakeLineSegment(0, group, workplane, a, b));
    }
    void Constrain(int type, double value, Slvs_hEntity ptA, Slvs_hEntity ptB, Slvs_hEntity eA,
                   Slvs_hEntity eB) {
        const Slvs_hConstraint h = static_cast<Slvs_hConstraint>(constraints.size() + 1);
        constraints.push_back(
            Slvs_MakeConstraint(h, group, type, workplane, value, ptA, ptB, eA, eB));
    }
    int Solve() {
        Slvs_System sys{};
        sys.param = params.data();
        sys.params = static_cast<int>(params.size());
        sys.entity = entities.data();
        sys.entities = static_cast<int>(entities.size());
        sys.constraint = constraints.data();
        sys.constraints = static_cast<int>(constraints.size());
        failed.assign(constraints.size() + 1, 0);
        sys.failed = failed.data();
        sys.faileds = static_cast<int>(failed.size());
        sys.calculateFaileds = 0;
        std::copy(dragged, dragged + 4, sys.dragged);
        Slvs_Solve(&sys, group);
        return sys.result;
    }

    // Returns the entity of each corner, in AddRectangle's order.
    std::vector<Slvs_hEntity> Rectangle(int i) {
        const double ox = 10.0 * (i % 100), oy = 10.0 * (i / 100);
        const double xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 2, 2};
        Slvs_hEntity p[4], l[4];
        for (int k = 0; k < 4; ++k)
            p[k] = Point(ox + xs[k] + Jitter(i, k + 16), oy + ys[k] + Jitter(i, k + 20));
        for (int k = 0; k < 4; ++k) l[k] = Segment(p[k], p[(k + 1) % 4]);
        // The corner on a fixed point: a point of the held group.
        const Slvs_hParam u = Param(ox, 1), v = Param(oy, 1);
        const Slvs_hEntity anchor = Entity(Slvs_MakePoint2d(0, 1, workplane, u, v));
        Constrain(SLVS_C_POINTS_COINCIDENT, 0, p[0], anchor, 0, 0);
        Constrain(SLVS_C_HORIZONTAL, 0, 0, 0, l[0], 0);
        for (int k = 0; k < 3; ++k) Constrain(SLVS_C_PERPENDICULAR, 0, 0, 0, l[k], l[k + 1]);
        Constrain(SLVS_C_PT_PT_DISTANCE, 4, p[0], p[1], 0, 0);
        Constrain(SLVS_C_PT_PT_DISTANCE, 2, p[1], p[2], 0, 0);
        return {p[0], p[1], p[2], p[3]};
    }
    Slvs_Param& ParamOf(Slvs_hEntity point, int k) { return params[entities[point - 1].param[k] - 1]; }

    void Chain(int n) {
        std::vector<Slvs_hEntity> pts, segs;
        double x = 0, y = 0, a = 0;
        for (int i = 0; i <= n; ++i) {
            if (i == 0) {
                const Slvs_hParam u = Param(0, 1), v = Param(0, 1);
                pts.push_back(Entity(Slvs_MakePoint2d(0, 1, workplane, u, v)));
            } else {
                pts.push_back(Point(x + Jitter(i, 1), y + Jitter(i, 2)));
            }
            a += 0.3 + Jitter(i, 3);
            x += std::cos(a), y += std::sin(a);
        }
        for (int i = 0; i < n; ++i) {
            segs.push_back(Segment(pts[i], pts[i + 1]));
            Constrain(SLVS_C_PT_PT_DISTANCE, 1, pts[i], pts[i + 1], 0, 0);
            if (i > 0) Constrain(SLVS_C_ANGLE, 0.3 * 180 / 3.14159265358979, 0, 0, segs[i - 1], segs[i]);
        }
    }
};

// CPU seconds of this process so far.
inline double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The median CPU seconds of `rounds` runs of work(); prepare() runs untimed before each. work()
// returns false when it failed.
template <class Prepare, class Work>
double MedianCpu(int rounds, Prepare&& prepare, Work&& work, bool& ok) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        prepare();
        const double c = ProcessCpu();
        ok = work() && ok;
        t.push_back(ProcessCpu() - c);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Our time and libslvs's on the same n-item system, measured in this run: both, their ratio, and
// each one's growth from the previous size of the same family (log of the time ratio over log of
// the size ratio: 1 is linear).
inline void SideBySide(benchmark::State& state, const std::string& family, int n, double ours, double theirs) {
    struct Last {
        int n;
        double ours, theirs;
    };
    static std::map<std::string, Last> last;
    state.SetIterationTime(ours);
    state.counters["ours ms"] = 1e3 * ours;
    state.counters["libslvs ms"] = 1e3 * theirs;
    state.counters["ours/libslvs %"] = theirs > 0 ? 100.0 * ours / theirs : 0.0;
    auto it = last.find(family);
    if (it != last.end() && it->second.n != n && ours > 0 && theirs > 0 && it->second.ours > 0 && it->second.theirs > 0) {
        const double lr = std::log(static_cast<double>(n) / it->second.n);
        state.counters["ours growth"] = std::log(ours / it->second.ours) / lr;
        state.counters["libslvs growth"] = std::log(theirs / it->second.theirs) / lr;
    }
    last[family] = {n, ours, theirs};
}

} // namespace bench2d
