#include "kernel/facet/facet_trimesh.h"
#include "kernel/geom/tolerances.h"
#include "kernel/helpers/flat_key_map.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_set>

namespace {

// A node standing off the surface by more than this share of the tolerance is taken as placed
// by its edge rather than by the surface (see facet_refine).
constexpr double kOffSurfaceShare = 0.1;
// A split whose longer half keeps more than this share of the edge's length does not shorten it.
constexpr double kUselessSplit = 0.9;

inline std::uint64_t edge_key(int a, int b) {
    const auto lo = static_cast<std::uint32_t>(std::min(a, b));
    const auto hi = static_cast<std::uint32_t>(std::max(a, b));
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

// A side of a triangle: its edge's key, the triangle and which of its sides it is (the side from
// its corner k to the next).
struct half {
    std::uint64_t key;
    int tri;
    int side;
};

// The sides in the order of their keys, then of their triangles, the sides given in the order of
// their triangles (as the refinement lists them). Two stable counting passes, by the edge's
// higher node, then by its lower one, come to that order in time linear in the sides and nodes,
// where a comparison sort of the sides was a fifth of all the refinement did; sides of equal key
// and triangle are alike, so the order is the comparison sort's to the bit. A node index outside
// the nodes (never the refinement's own) falls back on that sort.
void sort_halves(std::vector<half>& halves, std::size_t nodes, std::vector<half>& spare,
                 std::vector<std::size_t>& counts) {
    bool inside = nodes > 0 && nodes < (std::size_t(1) << 31);
    for (std::size_t i = 1; inside && i < halves.size(); ++i) inside = halves[i - 1].tri <= halves[i].tri;
    for (std::size_t i = 0; inside && i < halves.size(); ++i)
        inside = (halves[i].key >> 32) < nodes && (halves[i].key & 0xffffffffu) < nodes;
    if (!inside) {
        std::sort(halves.begin(), halves.end(),
                  [](const half& x, const half& y) { return x.key < y.key || (x.key == y.key && x.tri < y.tri); });
        return;
    }
    spare.resize(halves.size());
    for (const int shift : {0, 32}) {
        counts.assign(nodes + 1, 0);
        for (const half& h : halves) ++counts[((h.key >> shift) & 0xffffffffu) + 1];
        for (std::size_t n = 1; n <= nodes; ++n) counts[n] += counts[n - 1];
        for (const half& h : halves) spare[counts[(h.key >> shift) & 0xffffffffu]++] = h;
        halves.swap(spare);
    }
}

inline double dist(const SPAposition& a, const SPAposition& b) {
    const double dx = a.x() - b.x(), dy = a.y() - b.y(), dz = a.z() - b.z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline SPAposition mid(const SPAposition& a, const SPAposition& b) {
    return SPAposition(0.5 * (a.x() + b.x()), 0.5 * (a.y() + b.y()), 0.5 * (a.z() + b.z()));
}

// Parameter midpoint of two nodes, a singular node taking its free parameter from the other.
inline void mid_uv(const facet_trimesh::node& a, const facet_trimesh::node& b, double& u, double& v) {
    const double ua = a.free_par == 1 ? b.u : a.u, ub = b.free_par == 1 ? a.u : b.u;
    const double va = a.free_par == 2 ? b.v : a.v, vb = b.free_par == 2 ? a.v : b.v;
    u = 0.5 * (ua + ub);
    v = 0.5 * (va + vb);
}

// Parameter centre of a triangle, likewise.
inline void centre_uv(const facet_trimesh::node* n[3], double& u, double& v) {
    double su = 0.0, sv = 0.0;
    int cu = 0, cv = 0;
    for (int k = 0; k < 3; ++k) {
        if (n[k]->free_par != 1) { su += n[k]->u; ++cu; }
        if (n[k]->free_par != 2) { sv += n[k]->v; ++cv; }
    }
    u = cu ? su / cu : (n[0]->u + n[1]->u + n[2]->u) / 3.0;
    v = cv ? sv / cv : (n[0]->v + n[1]->v + n[2]->v) / 3.0;
}

// The parameter box of a facet's nodes: where the foot of a point of the facet is sought.
struct uv_box {
    double lu = 1e300, hu = -1e300, lv = 1e300, hv = -1e300;
    uv_box(std::initializer_list<const facet_trimesh::node*> ns) {
        for (const facet_trimesh::node* n : ns) {
            lu = std::min(lu, n->u), hu = std::max(hu, n->u), lv = std::min(lv, n->v), hv = std::max(hv, n->v);
        }
    }
    double span() const { return std::max(hu - lu, hv - lv); }
};

// How far the surface stands from `target` (a point of a facet), starting from the surface point
// at the parameters (u, v) that the facet's own parameters give it. Where the surface's
// parameters run at very uneven speeds (a rational spline of weights far from 1) that point
// slides along the surface away from the target while the facet lies on the surface: a few steps
// of Newton's method towards the target's foot, within the facet's parameter box, measure the
// facet's true distance. Only a distance over `tol` is worth the further evaluations.
double surface_stray(const std::function<SPAposition(double, double)>& eval, double u, double v, const SPAposition& target,
                     const uv_box& box, double tol) {
    SPAposition on = eval(u, v);
    double best = dist(on, target);
    const double span = box.span();
    if (best <= tol || !(span > 0.0)) return best;
    const double h = 1e-5 * span;
    for (int step = 0; step < 6 && best > tol; ++step) {
        // Differences taken inwards of the box, so that no evaluation leaves the face's domain.
        const double hu = (u + h <= box.hu) ? h : -h, hv = (v + h <= box.hv) ? h : -h;
        const SPAposition pu = eval(u + hu, v), pv = eval(u, v + hv);
        const double su[3] = {(pu.x() - on.x()) / hu, (pu.y() - on.y()) / hu, (pu.z() - on.z()) / hu};
        const double sv[3] = {(pv.x() - on.x()) / hv, (pv.y() - on.y()) / hv, (pv.z() - on.z()) / hv};
        const double r[3] = {target.x() - on.x(), target.y() - on.y(), target.z() - on.z()};
        const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2];
        const double b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2];
        const double c = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
        const double ru = su[0] * r[0] + su[1] * r[1] + su[2] * r[2];
        const double rv = sv[0] * r[0] + sv[1] * r[1] + sv[2] * r[2];
        const double det = a * c - b * b;
        // A parameter direction of no speed (a pole) leaves the first measure standing.
        if (!(det > 1e-12 * a * c) || !(a * c > 0.0)) break;
        u = std::clamp(u + (c * ru - b * rv) / det, box.lu, box.hu);
        v = std::clamp(v + (a * rv - b * ru) / det, box.lv, box.hv);
        on = eval(u, v);
        best = std::min(best, dist(on, target));
    }
    return best;
}

}  // namespace

void facet_split_boundary(facet_trimesh& m,
                          const std::function<const std::vector<int>*(int a, int b)>& split) {
    std::vector<std::array<int, 3>> out;
    out.reserve(m.tris.size());
    std::vector<std::array<int, 3>> work;
    for (const auto& t0 : m.tris) {
        work.clear();
        work.push_back(t0);
        while (!work.empty()) {
            const std::array<int, 3> t = work.back();
            work.pop_back();
            bool done = false;
            for (int k = 0; k < 3 && !done; ++k) {
                const int a = t[k], b = t[(k + 1) % 3], c = t[(k + 2) % 3];
                const std::vector<int>* ins = split(a, b);
                if (!ins || ins->empty()) continue;
                // (a, m1, c), (m1, m2, c), ..., (mk, b, c)
                int prev = a;
                for (int mnode : *ins) {
                    work.push_back({prev, mnode, c});
                    prev = mnode;
                }
                work.push_back({prev, b, c});
                done = true;
            }
            if (!done) out.push_back(t);
        }
    }
    m.tris.swap(out);
}

int facet_refine(facet_trimesh& m, const facet_refine_settings& s,
                 const std::function<SPAposition(double u, double v)>& eval) {
    const bool by_length = s.max_edge_length > 0.0;
    const bool by_dev = s.check_deviation && s.surface_tol > 0.0;
    if (!by_length && !by_dev) return 0;
    const std::size_t start_nodes = m.nodes.size();

    std::vector<half> halves, spare;
    std::vector<std::size_t> counts;
    std::vector<char> touched;
    struct cand {
        double len;
        int t0, t1;
        int a, b;
    };
    std::vector<cand> cands;
    // Edges already found good need no new surface evaluation in later passes; nor do triangles
    // whose centre was found on the surface and that no split has changed since (a triangle's
    // check reads its three nodes alone): by the triangle's index, which a split keeps for one of
    // its halves (the flag cleared) and appends the other.
    // By the edge's key: whether its midpoint was found on the surface (an edge key is a pair
    // of node indices, never the map's empty key).
    flat_key_map<char> good;
    std::vector<char> centre_good;
    // The edges found good, also as bits of the triangles' sides along them (bit k for side k),
    // which spare looking them up while the triangle stands; a split clears its triangle's bits.
    std::vector<std::uint8_t> sides_good;
    // Edges whose split at their parameter midpoint leaves a half (nearly) as long as the edge:
    // their ends stand apart in space at (nearly) one parameter point (a p-curve that disagrees
    // with its edge), or the surface's parameter crowds all its turn between them into a sliver
    // of its range (beside a singular line of a badly parameterised face). Splitting them again
    // would only ever add nodes, and the refinement would run to its limit.
    std::unordered_set<std::uint64_t> stuck;

    // Nodes the face's edges placed (within their tolerance) can stand off the surface at their
    // own parameters, where a p-curve and its 3-D curve disagree. Midpoints near them then stray
    // by that much however finely the face is split: what a node already strays is allowed on
    // top of the tolerance near it, or the refinement never settles.
    std::vector<double> allowed;
    {
        // Without a tolerance (refinement by length alone), a tenth of the longest edge wanted.
        const double off_surface = kOffSurfaceShare * (by_dev ? s.surface_tol : 0.1 * s.max_edge_length);
        allowed.assign(start_nodes, 0.0);
        for (std::size_t i = 0; i < start_nodes; ++i) {
            const double off = dist(m.nodes[i].X, eval(m.nodes[i].u, m.nodes[i].v));
            if (off > off_surface) allowed[i] = off;
        }
    }
    const auto allowance = [&allowed](std::initializer_list<int> ns) {
        double a = 0.0;
        for (int n : ns)
            if (static_cast<std::size_t>(n) < allowed.size()) a = std::max(a, allowed[n]);
        return a;
    };

    const std::size_t max_nodes = std::min(s.max_nodes, facet_max_face_nodes);
    const int max_passes = std::min(s.max_passes, facet_max_refine_passes);
    for (int pass = 0;; ++pass) {
        // Adjacency by sorting the half edges.
        halves.clear();
        halves.reserve(m.tris.size() * 3);
        for (int t = 0; t < static_cast<int>(m.tris.size()); ++t)
            for (int k = 0; k < 3; ++k) halves.push_back({edge_key(m.tris[t][k], m.tris[t][(k + 1) % 3]), t, k});
        sort_halves(halves, m.nodes.size(), spare, counts);
        sides_good.resize(m.tris.size(), 0);
        const auto side_known = [&sides_good](const half& h) { return (sides_good[h.tri] >> h.side) & 1; };
        const auto side_mark = [&sides_good](const half& h) { sides_good[h.tri] |= std::uint8_t(1u << h.side); };

        cands.clear();
        for (std::size_t i = 0; i < halves.size();) {
            std::size_t j = i + 1;
            while (j < halves.size() && halves[j].key == halves[i].key) ++j;
            if (j - i == 2) {
                const int a = static_cast<int>(halves[i].key >> 32);
                const int b = static_cast<int>(halves[i].key & 0xffffffffu);
                const auto& na = m.nodes[a];
                const auto& nb = m.nodes[b];
                const double len = dist(na.X, nb.X);
                if (len > s.min_edge_length && !stuck.count(halves[i].key)) {
                    bool need = by_length && len > s.max_edge_length;
                    if (!need && by_dev && !side_known(halves[i]) && !side_known(halves[i + 1])) {
                        const char* g = good.find(halves[i].key);
                        bool ok = g && *g;
                        if (!ok) {
                            double mu, mv;
                            mid_uv(na, nb, mu, mv);
                            const double tol = s.surface_tol + allowance({a, b});
                            ok = surface_stray(eval, mu, mv, mid(na.X, nb.X), uv_box({&na, &nb}), tol) <= tol;
                            if (ok) good.set(halves[i].key, 1);
                            else need = true;
                        }
                        if (ok) {
                            side_mark(halves[i]);
                            side_mark(halves[i + 1]);
                        }
                    }
                    if (need) cands.push_back({len, halves[i].tri, halves[i + 1].tri, a, b});
                }
            }
            i = j;
        }
        // Triangle centres.
        if (by_dev) {
            centre_good.resize(m.tris.size(), 0);
            for (int t = 0; t < static_cast<int>(m.tris.size()); ++t) {
                if (centre_good[t]) continue;
                const auto& tr = m.tris[t];
                const auto& n0 = m.nodes[tr[0]];
                const auto& n1 = m.nodes[tr[1]];
                const auto& n2 = m.nodes[tr[2]];
                const SPAposition c((n0.X.x() + n1.X.x() + n2.X.x()) / 3.0, (n0.X.y() + n1.X.y() + n2.X.y()) / 3.0,
                                    (n0.X.z() + n1.X.z() + n2.X.z()) / 3.0);
                const facet_trimesh::node* corners[3] = {&n0, &n1, &n2};
                double cu, cv;
                centre_uv(corners, cu, cv);
                const double ctol = s.surface_tol + allowance({tr[0], tr[1], tr[2]});
                if (surface_stray(eval, cu, cv, c, uv_box({&n0, &n1, &n2}), ctol) <= ctol) {
                    centre_good[t] = 1;
                    continue;
                }
                // Split the longest interior edge of the triangle, unless the stray comes from a
                // boundary edge (which only the edge's own subdivision can mend).
                double best = s.min_edge_length;
                cand pick{-1.0, -1, -1, -1, -1};
                bool bad_boundary = false;
                for (int k = 0; k < 3 && !bad_boundary; ++k) {
                    const int a = tr[k], b = tr[(k + 1) % 3];
                    const std::uint64_t key = edge_key(a, b);
                    auto it = std::lower_bound(halves.begin(), halves.end(), key,
                                               [](const half& h, std::uint64_t kk) { return h.key < kk; });
                    if (it == halves.end() || it->key != key || it + 1 == halves.end() || (it + 1)->key != key) {
                        const char* g = good.find(key);
                        bool ok = g && *g;
                        if (!g) {
                            double mu, mv;
                            mid_uv(m.nodes[a], m.nodes[b], mu, mv);
                            const double btol = s.surface_tol + allowance({a, b});
                            ok = surface_stray(eval, mu, mv, mid(m.nodes[a].X, m.nodes[b].X),
                                               uv_box({&m.nodes[a], &m.nodes[b]}), btol) <= btol;
                            good.set(key, ok ? 1 : 0);
                        }
                        if (!ok) bad_boundary = true;
                        continue;
                    }
                    if (it + 2 != halves.end() && (it + 2)->key == key) continue;
                    if (stuck.count(key)) continue;
                    const double len = dist(m.nodes[a].X, m.nodes[b].X);
                    if (len > best) {
                        best = len;
                        pick = cand{len, it->tri, (it + 1)->tri, std::min(a, b), std::max(a, b)};
                    }
                }
                if (pick.t0 >= 0 && !bad_boundary) cands.push_back(pick);
            }
        }
        if (cands.empty()) break;
        if (pass >= max_passes)
            throw facet_limit_error("the facet refinement of a face did not settle within " +
                                    std::to_string(max_passes) + " passes");
        std::sort(cands.begin(), cands.end(), [](const cand& x, const cand& y) { return x.len > y.len; });

        touched.assign(m.tris.size(), 0);
        int splits = 0;
        for (const cand& c : cands) {
            if (touched[c.t0] || touched[c.t1]) continue;
            if (m.nodes.size() >= max_nodes)
                throw facet_limit_error("a face needs more than " + std::to_string(max_nodes) +
                                        " facet nodes for its refinement");
            const auto& na = m.nodes[c.a];
            const auto& nb = m.nodes[c.b];
            double u, v;
            mid_uv(na, nb, u, v);
            const SPAposition at = eval(u, v);
            if (std::max(dist(na.X, at), dist(at, nb.X)) > kUselessSplit * c.len) {
                stuck.insert(edge_key(c.a, c.b));
                continue;
            }
            const int mn = m.add_node(u, v, at);
            for (int t : {c.t0, c.t1}) {
                auto tr = m.tris[t];
                // Rotate so that the split edge is (tr[0], tr[1]).
                int k = 0;
                while (k < 3 && !((tr[k] == c.a && tr[(k + 1) % 3] == c.b) || (tr[k] == c.b && tr[(k + 1) % 3] == c.a)))
                    ++k;
                if (k == 3) continue;
                const int p = tr[k], q = tr[(k + 1) % 3], r = tr[(k + 2) % 3];
                m.tris[t] = {p, mn, r};
                if (static_cast<std::size_t>(t) < centre_good.size()) centre_good[t] = 0;
                if (static_cast<std::size_t>(t) < sides_good.size()) sides_good[t] = 0;
                m.tris.push_back({mn, q, r});
                touched.push_back(1);
            }
            touched[c.t0] = touched[c.t1] = 1;
            ++splits;
        }
        if (splits == 0) break;
    }
    return static_cast<int>(m.nodes.size() - start_nodes);
}

std::vector<double> facet_refine_params(const std::vector<double>& params, double max_len, double tol,
                                        double min_len, const std::function<SPAposition(double)>& eval,
                                        std::vector<int>* index_of_given) {
    std::vector<double> out;
    if (index_of_given) index_of_given->clear();
    if (params.empty()) return out;
    out.push_back(params[0]);
    if (index_of_given) index_of_given->push_back(0);
    SPAposition prev_pt = eval(params[0]);
    // Fails before any piece count can grow past the limit (or overflow).
    auto check = [&out](double pieces) {
        if (!(static_cast<double>(out.size()) + pieces <= static_cast<double>(facet_max_edge_points)))
            throw facet_limit_error("an edge needs more than " + std::to_string(facet_max_edge_points) +
                                    " facet points for its refinement");
    };
    for (std::size_t i = 1; i < params.size(); ++i) {
        const double s0 = params[i - 1], s1 = params[i];
        const SPAposition p1 = eval(s1);
        const double chord = dist(prev_pt, p1);
        int n = 1;
        if (max_len > 0.0 && chord > max_len && chord > min_len) {
            const double pieces = std::ceil(chord / max_len - kernel_tol::angle);
            check(pieces);
            n = static_cast<int>(pieces);
        }
        // Equal parameter steps need not give equal chords: double the pieces while one is too
        // long or strays too far from the curve.
        if (tol > 0.0 || (max_len > 0.0 && n > 1)) {
            for (int round = 0; round < 12; ++round) {
                bool ok = true;
                SPAposition a = prev_pt;
                for (int k = 1; k <= n && ok; ++k) {
                    const double sa = s0 + (s1 - s0) * (k - 1) / n;
                    const double sb = s0 + (s1 - s0) * k / n;
                    const SPAposition b = (k == n) ? p1 : eval(sb);
                    const double d = dist(a, b);
                    if (d > min_len && ((max_len > 0.0 && d > max_len * (1 + kernel_tol::angle)) ||
                                        (tol > 0.0 && dist(eval(0.5 * (sa + sb)), mid(a, b)) > tol)))
                        ok = false;
                    a = b;
                }
                if (ok) break;
                check(2.0 * n);
                n *= 2;
            }
        }
        for (int k = 1; k < n; ++k) out.push_back(s0 + (s1 - s0) * k / n);
        out.push_back(s1);
        if (index_of_given) index_of_given->push_back(static_cast<int>(out.size()) - 1);
        prev_pt = p1;
    }
    return out;
}
