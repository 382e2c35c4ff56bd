// The automatic search: relations the geometry already satisfies (DCM_autoconstrain) and
// dimensions at their measured values (DCM_autodimension), proposed to the caller through its
// callbacks, which create them with the ordinary adds.
//
// Candidates come from searches over positions, never from all pairs: points by a grid of
// cells one tolerance wide, lines by their angles sorted, circles by their centres in a grid
// and by their radii sorted. A candidate is proposed only when its rows are independent of
// the rows already there (the same rank test as the solve, kept incrementally by
// dcm_Independence), so the search adds no over-definition; runs visit candidates in a fixed
// order and are deterministic.
//
// Constraint mask bits: 0x01 coincident points (kind 6), 0x08 tangent circles (kind 7),
// 0x10 parallel lines (kind 4), 0x20 perpendicular lines (kind 5), 0x40 concentric circles
// (kind 2), 0x80 equal radii (kind 12). With option 20 a set of more than two lines, points or
// circles found together is proposed as one chain (slot 78), else pair by pair (slot 79).
//
// Dimension masks (kind1, kind2, dimension kind): geometry kinds 0 point, 1 line, 2 circle,
// 3 ellipse, 6 any circle or ellipse; dimension kinds 0 distance (points: each with its nearest
// neighbours; a point and a line: each point with the nearest lines; two lines: neighbouring
// parallel lines), 1 angle (lines neighbouring in angle), 5 radius (3 for a circle, 10 and 11
// for an ellipse). Option 8 leaves free geometry that is already well-defined out of both
// searches; fixed geometry stays in as the reference others are dimensioned to.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "solver2d/DCM_Solver.h"
#include "solver2d/dcm_Evaluate.h"
#include "solver2d/dcm_Independence.h"
#include "solver2d/dcm_Internal.h"

using namespace dcm;

namespace {

const double kPi = std::acos(-1.0);

constexpr int kOptionChains = 1;
constexpr int kOptionSkipDefined = 2;

// The geometry of a node list that the search may use.
std::vector<Geom*> Usable(System& s, DCM_node* nodes, int count, bool& ok) {
    std::vector<Geom*> out;
    std::unordered_set<const Geom*> taken; // a list of thousands: no search of `out` per node
    ok = count >= 0 && (count == 0 || nodes != nullptr);
    for (int i = 0; ok && i < count; ++i) {
        Geom* g = s.Find<Geom>(nodes[i], NodeType::Geom);
        if (g == nullptr) {
            ok = false;
            break;
        }
        // Fixed geometry stays: it is what well-placed free geometry gets dimensioned to (a
        // sketch's axes), and no relation can move it.
        if ((s.options & kOptionSkipDefined) && !g->fixed && (g->status == 1 || g->status == 2)) continue;
        if (taken.insert(g).second) out.push_back(g);
    }
    return out;
}

void ReadAll(System& s, const std::vector<Geom*>& gs) {
    for (Geom* g : gs)
        if (g->kind != kSpline) ReadGeom(s, *g);
}

double LineAngle(const Geom& g) {
    double a = std::fmod(g.p[0], kPi);
    return a < 0 ? a + kPi : a;
}

// Pairs of nodes whose positions lie within `tol`, found through a grid of cells `tol` wide.
std::vector<std::pair<Geom*, Geom*>> Close(const std::vector<Geom*>& gs, double tol) {
    std::map<std::pair<long long, long long>, std::vector<Geom*>> grid;
    auto cell = [&](double v) { return static_cast<long long>(std::floor(v / tol)); };
    for (Geom* g : gs) grid[{cell(g->p[0]), cell(g->p[1])}].push_back(g);
    std::vector<std::pair<Geom*, Geom*>> out;
    for (Geom* g : gs) {
        const long long cx = cell(g->p[0]), cy = cell(g->p[1]);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto it = grid.find({cx + dx, cy + dy});
                if (it == grid.end()) continue;
                for (Geom* h : it->second)
                    if (h->serial > g->serial &&
                        std::hypot(h->p[0] - g->p[0], h->p[1] - g->p[1]) <= tol)
                        out.emplace_back(g, h);
            }
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.first->serial != b.first->serial ? a.first->serial < b.first->serial
                                                  : a.second->serial < b.second->serial;
    });
    return out;
}

// Runs of values within `tol` of their neighbour, in ascending order (each run sorted).
template <class Key>
std::vector<std::vector<Geom*>> Runs(std::vector<Geom*> gs, double tol, Key key, bool wrap) {
    std::sort(gs.begin(), gs.end(), [&](Geom* a, Geom* b) {
        return key(*a) != key(*b) ? key(*a) < key(*b) : a->serial < b->serial;
    });
    std::vector<std::vector<Geom*>> runs;
    for (Geom* g : gs) {
        if (!runs.empty() && key(*g) - key(*runs.back().back()) <= tol) runs.back().push_back(g);
        else runs.push_back({g});
    }
    // Angles close to a half turn are close to 0.
    if (wrap && runs.size() > 1 && key(*runs.front().front()) + kPi - key(*runs.back().back()) <= tol) {
        runs.front().insert(runs.front().begin(), runs.back().begin(), runs.back().end());
        runs.pop_back();
    }
    return runs;
}

// Proposes relations of `kind` along a run of nodes: as one chain or pair by pair.
void Propose(System& s, Independence& check, int kind, const std::vector<Geom*>& run) {
    std::vector<Geom*> kept;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (kept.empty()) {
            kept.push_back(run[i]);
            continue;
        }
        if (check.Try(kind, {kept.back(), run[i]}, 0)) kept.push_back(run[i]);
    }
    if (kept.size() < 2) {
        check.Sync();
        return;
    }
    if ((s.options & kOptionChains) && kept.size() > 2) {
        std::vector<void*> entities;
        for (Geom* g : kept) entities.push_back(g->entity);
        s.Slot<DCM_auto_chain_fn>(DCM_SLOT_AUTO_CHAIN)(kind, static_cast<int>(entities.size()),
                                                       nullptr, entities.data());
    } else {
        for (std::size_t i = 0; i + 1 < kept.size(); ++i)
            s.Slot<DCM_auto_pair_fn>(DCM_SLOT_AUTO_PAIR)(kind, nullptr, nullptr, kept[i]->entity,
                                                         kept[i + 1]->entity, nullptr, nullptr,
                                                         -1.0, -1.0);
    }
    check.Sync();
}


struct Candidate {
    int kind;
    double value;
    Geom* a;
    Geom* b;
    double weight;
};

bool Round(int mask, const Geom& g) {
    if (mask == 6) return g.kind == kCircle || g.kind == kEllipse;
    return g.kind == mask;
}

// Each point with its nearest neighbours (up to three), by rings of cells of a grid sized to
// the points' spread.
void NearestPoints(const std::vector<Geom*>& pts, std::vector<std::pair<Geom*, Geom*>>& out) {
    if (pts.size() < 2) return;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (Geom* g : pts) {
        x0 = std::min(x0, g->p[0]), x1 = std::max(x1, g->p[0]);
        y0 = std::min(y0, g->p[1]), y1 = std::max(y1, g->p[1]);
    }
    const double size = std::max({x1 - x0, y1 - y0, 1e-9});
    const double cellSize = size / std::ceil(std::sqrt(static_cast<double>(pts.size())));
    std::map<std::pair<long long, long long>, std::vector<Geom*>> grid;
    auto cell = [&](double v, double o) { return static_cast<long long>(std::floor((v - o) / cellSize)); };
    for (Geom* g : pts) grid[{cell(g->p[0], x0), cell(g->p[1], y0)}].push_back(g);
    const long long span = static_cast<long long>(std::ceil(size / cellSize)) + 1;
    for (Geom* g : pts) {
        const long long cx = cell(g->p[0], x0), cy = cell(g->p[1], y0);
        std::vector<std::pair<double, Geom*>> near;
        for (long long ring = 0; ring <= span; ++ring) {
            for (long long dx = -ring; dx <= ring; ++dx)
                for (long long dy = -ring; dy <= ring; ++dy) {
                    if (std::max(std::llabs(dx), std::llabs(dy)) != ring) continue;
                    auto it = grid.find({cx + dx, cy + dy});
                    if (it == grid.end()) continue;
                    for (Geom* h : it->second)
                        if (h != g)
                            near.emplace_back(std::hypot(h->p[0] - g->p[0], h->p[1] - g->p[1]), h);
                }
            // Everything within `ring` cells is found; three found that near are the nearest.
            std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : a.second->serial < b.second->serial;
            });
            if (near.size() >= 3 && near[2].first <= ring * cellSize) break;
        }
        for (std::size_t k = 0; k < near.size() && k < 3; ++k) {
            Geom* h = near[k].second;
            if (g->serial < h->serial) out.emplace_back(g, h);
            else out.emplace_back(h, g);
        }
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.first->serial != b.first->serial ? a.first->serial < b.first->serial
                                                  : a.second->serial < b.second->serial;
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The offset from the origin, along the normal of the direction `a`, of a line parallel to it.
double OffsetAlong(const Geom& line, double a) {
    const double qx = line.anchor[0] - std::sin(line.p[0]) * line.p[1];
    const double qy = line.anchor[1] + std::cos(line.p[0]) * line.p[1];
    return -std::sin(a) * qx + std::cos(a) * qy;
}

void Candidates(System& s, const System::Mask& m, double tol, std::vector<Candidate>& out) {
    std::vector<Geom*> first, second;
    for (Geom* g : m.nodes) {
        if (Round(m.kind1, *g)) first.push_back(g);
        if (Round(m.kind2, *g)) second.push_back(g);
    }
    auto add = [&](int kind, double value, Geom* a, Geom* b) {
        const double w = s.Slot<DCM_auto_weight_fn>(DCM_SLOT_AUTO_WEIGHT)(
            kind, value, a->entity, b != nullptr ? b->entity : nullptr);
        if (std::isfinite(w) && w >= 0) out.push_back({kind, value, a, b, w});
    };
    if (m.dimensionKind == 5) {
        for (Geom* g : first) {
            if (g->kind == kCircle) add(3, g->p[2], g, nullptr);
            if (g->kind == kEllipse) {
                add(10, g->p[3], g, nullptr);
                add(11, g->p[4], g, nullptr);
            }
        }
        return;
    }
    if (m.dimensionKind == 0 && m.kind1 == 0 && m.kind2 == 0) {
        std::vector<std::pair<Geom*, Geom*>> pairs;
        NearestPoints(first, pairs);
        for (auto& [a, b] : pairs) add(0, std::hypot(a->p[0] - b->p[0], a->p[1] - b->p[1]), a, b);
        return;
    }
    if (m.kind1 != 1 && m.kind2 != 1) return;
    std::vector<Geom*> lines = m.kind1 == 1 ? first : second;
    auto runs = Runs(lines, 1e-9, LineAngle, true);
    if (m.dimensionKind == 1) {
        // Lines of neighbouring directions.
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            Geom* a = runs[i].front();
            Geom* b = runs[i + 1].front();
            double v = std::fmod(b->p[0] - a->p[0], kPi);
            if (v < 0) v += kPi;
            add(1, v, a, b);
        }
        return;
    }
    // Each run of parallel lines sorted by offset along the normal of its first line.
    std::vector<std::vector<std::pair<double, Geom*>>> sorted;
    for (auto& run : runs) {
        const double a = run.front()->p[0];
        std::vector<std::pair<double, Geom*>> byOffset;
        for (Geom* l : run) byOffset.emplace_back(OffsetAlong(*l, a), l);
        std::sort(byOffset.begin(), byOffset.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first < y.first : x.second->serial < y.second->serial;
        });
        sorted.push_back(std::move(byOffset));
    }
    if (m.kind1 == 1 && m.kind2 == 1) {
        // Parallel lines neighbouring in offset.
        for (const auto& run : sorted)
            for (std::size_t k = 0; k + 1 < run.size(); ++k)
                add(0, run[k + 1].first - run[k].first, run[k].second, run[k + 1].second);
        return;
    }
    // A point and a line: each point with the nearest line of every direction that it is not
    // on, found by a search in the lines of that direction sorted by offset.
    std::vector<Geom*> pts = m.kind1 == 0 ? first : second;
    for (const auto& run : sorted) {
        const double a = run.front().second->p[0];
        for (Geom* p : pts) {
            const double o = -std::sin(a) * p->p[0] + std::cos(a) * p->p[1];
            const long k = std::lower_bound(run.begin(), run.end(), o,
                                            [](const auto& l, double v) { return l.first < v; }) -
                           run.begin();
            const long n = static_cast<long>(run.size());
            Geom* best = nullptr;
            double bestD = 1e300;
            for (long j = k; j < n; ++j) {
                const double d = std::fabs(run[j].first - o);
                if (d <= tol) continue;
                if (d < bestD) bestD = d, best = run[j].second;
                break;
            }
            for (long j = k - 1; j >= 0; --j) {
                const double d = std::fabs(run[j].first - o);
                if (d <= tol) continue;
                if (d < bestD) bestD = d, best = run[j].second;
                break;
            }
            if (best != nullptr && bestD > tol) add(0, bestD, p, best);
        }
    }
}

} // namespace

extern "C" {

int DCM_set_option(DCM_system system, int option) {
    System* s = SystemOf(system);
    if (s == nullptr) return -1;
    switch (option) {
    case 20: s->options |= kOptionChains; return 0;
    case 8: s->options |= kOptionSkipDefined; return 0;
    case 9: s->options = 0; return 0;
    default: return -1;
    }
}

int DCM_autoconstrain(DCM_system system, double linear, double angular, int mask, int, int,
                      DCM_node* nodes, int count, int, int, int, int, int, int, int, int) {
    System* s = SystemOf(system);
    if (s == nullptr || s->solving || s->searching || !(linear > 0) || !(angular > 0) ||
        !std::isfinite(linear) || !std::isfinite(angular))
        return -1;
    bool ok = false;
    std::vector<Geom*> gs = Usable(*s, nodes, count, ok);
    if (!ok) return -1;
    ++s->searching;
    ++s->generation;
    std::vector<Saved> kept;
    kept.swap(s->journal);
    int result = 0;
    try {
        ReadAll(*s, gs);
        s->journal.clear(); // what was read stays: it is the caller's geometry
        std::vector<Geom*> points, lines, circles;
        for (Geom* g : gs) {
            if (g->kind == kPoint) points.push_back(g);
            if (g->kind == kLine) lines.push_back(g);
            if (g->kind == kCircle) circles.push_back(g);
        }
        Independence check(*s);
        if (mask & 0x01) {
            // Coincident points, grouped into runs of points that chain together.
            for (const auto& [a, b] : Close(points, linear)) Propose(*s, check, 6, {a, b});
        }
        if (mask & 0x10)
            for (auto& run : Runs(lines, angular, LineAngle, true))
                if (run.size() > 1) Propose(*s, check, 4, run);
        if (mask & 0x20) {
            // Perpendicular: the first line of each direction with the first of the direction a
            // quarter turn on, found by a search in the sorted angles.
            auto runs = Runs(lines, angular, LineAngle, true);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const double want = std::fmod(LineAngle(*runs[i].front()) + kPi / 2, kPi);
                for (std::size_t j = i + 1; j < runs.size(); ++j) {
                    const double d = std::fabs(LineAngle(*runs[j].front()) - want);
                    if (std::min(d, kPi - d) <= angular) {
                        Propose(*s, check, 5, {runs[i].front(), runs[j].front()});
                        break;
                    }
                }
            }
        }
        if (mask & 0x40)
            for (const auto& [a, b] : Close(circles, linear)) Propose(*s, check, 2, {a, b});
        if (mask & 0x80)
            for (auto& run : Runs(circles, linear, [](const Geom& g) { return g.p[2]; }, false))
                if (run.size() > 1) Propose(*s, check, 12, run);
        if (mask & 0x08) {
            // Tangent circles: a sweep over the centres sorted by x, each circle meeting only
            // those whose centres lie within its radius plus the largest one.
            std::vector<Geom*> byX = circles;
            std::sort(byX.begin(), byX.end(), [](Geom* a, Geom* b) {
                return a->p[0] != b->p[0] ? a->p[0] < b->p[0] : a->serial < b->serial;
            });
            double rmax = 0;
            for (Geom* c : byX) rmax = std::max(rmax, std::fabs(c->p[2]));
            for (std::size_t i = 0; i < byX.size(); ++i) {
                Geom* a = byX[i];
                for (std::size_t j = i + 1; j < byX.size(); ++j) {
                    Geom* b = byX[j];
                    if (b->p[0] - a->p[0] > std::fabs(a->p[2]) + rmax + linear) break;
                    const double c = std::hypot(a->p[0] - b->p[0], a->p[1] - b->p[1]);
                    if (std::fabs(c - (a->p[2] + b->p[2])) <= linear ||
                        std::fabs(c - std::fabs(a->p[2] - b->p[2])) <= linear)
                        Propose(*s, check, 7, {a, b});
                }
            }
        }
    } catch (...) {
        result = -1;
    }
    s->journal.swap(kept);
    --s->searching;
    return result;
}

int DCM_add_autodimension_mask(DCM_system system, int kind1, int kind2, int dimensionKind,
                               int flags, int count, DCM_node* nodes, int, int, int) {
    (void)flags;
    System* s = SystemOf(system);
    if (s == nullptr || s->solving) return -1;
    auto known = [](int k) { return k == 0 || k == 1 || k == 2 || k == 3 || k == 6; };
    if (!known(kind1) || !known(kind2) || (dimensionKind != 0 && dimensionKind != 1 &&
                                           dimensionKind != 5))
        return -1;
    bool ok = false;
    std::vector<Geom*> gs = Usable(*s, nodes, count, ok);
    if (!ok) return -1;
    s->masks.push_back({kind1, kind2, dimensionKind, gs});
    return 0;
}

int DCM_autodimension(DCM_system system) {
    System* s = SystemOf(system);
    if (s == nullptr || s->solving || s->searching) return -1;
    std::vector<System::Mask> masks;
    masks.swap(s->masks);
    ++s->searching;
    ++s->generation;
    std::vector<Saved> kept;
    kept.swap(s->journal);
    int made = 0;
    try {
        for (const System::Mask& m : masks) ReadAll(*s, m.nodes);
        s->journal.clear();
        std::vector<Candidate> cands;
        for (const System::Mask& m : masks) Candidates(*s, m, s->linear, cands);
        // The heaviest first; equal weights in the order they were found.
        std::stable_sort(cands.begin(), cands.end(),
                         [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
        int freedom = 0;
        if (Balance(*s, &freedom, nullptr, nullptr) != 0) throw Breakdown{};
        Independence check(*s);
        for (const Candidate& c : cands) {
            if (freedom <= 0) break;
            if (!c.a->alive || (c.b != nullptr && !c.b->alive)) continue;
            std::vector<Geom*> gs = {c.a};
            if (c.b != nullptr) gs.push_back(c.b);
            if (!check.Try(c.kind, gs, c.value)) continue;
            s->Slot<DCM_auto_dimension_fn>(DCM_SLOT_AUTO_DIMENSION)(
                c.kind, c.value, nullptr, nullptr, c.a->entity,
                c.b != nullptr ? c.b->entity : nullptr);
            ++made;
            check.Sync();
            if (Balance(*s, &freedom, nullptr, nullptr) != 0) throw Breakdown{};
        }
    } catch (...) {
        made = -1;
    }
    s->journal.swap(kept);
    --s->searching;
    return made;
}

} // extern "C"
