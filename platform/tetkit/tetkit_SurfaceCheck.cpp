// The checks of a tetrahedral run: the surface handed to it before meshing, the tetrahedra
// after it.
#include "tetkit/tetkit_RunParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace tetkit::run {

// Goes through the whole surface even after a fault: the code and report describe the first flat
// triangle, while the lists collect the others too. The result is read from f.code, so f must
// arrive without a fault. Node numbers index the coordinates directly and must already be in
// range.
bool CheckFlat(const Surface& s, Fault& f) {
    for (int t = 0; t < s.triangleCount; ++t) {
        const int* v = T(s, t);
        // A repeated node settles it without any arithmetic.
        bool flat = v[0] == v[1] || v[1] == v[2] || v[0] == v[2];
        if (!flat) {
            // Twice the area is side times height, and `longest` holds a squared length, so the
            // test compares height with longest side. For a longest side of 100 the bound is 1e-10
            // * 10000 = 1e-6, a height of 1e-8. Written as a negated "greater than", it also takes
            // a NaN area as flat.
            double area2 = 2.0 * TriangleArea(P(s, v[0]), P(s, v[1]), P(s, v[2]));
            double longest = 0.0;
            for (int k = 0; k < 3; ++k) {
                double e[3];
                Sub(P(s, v[(k + 1) % 3]), P(s, v[k]), e);
                longest = std::max(longest, Dot(e, e));
            }
            // A triangle lower than 1e-10 of its longest side is taken as flat.
            flat = !(area2 > 1e-10 * longest);
        }
        if (flat) {
            if (f.code == kFaultNone) {
                f.code = kFaultFlatTriangle;
                for (int k = 0; k < 3; ++k) f.report[k] = v[k];
            }
            f.AddTriangle(t);
            for (int k = 0; k < 3; ++k) f.AddNode(v[k]);
        }
    }
    return f.code == kFaultNone;
}

// An edge where the solid touches itself along a line: four triangle sides, two running each
// way, two corners of material meeting there. Round the edge (from its low node to its high
// one) a triangle running low to high has the material on its side of smaller angle, one
// running high to low on its side of greater angle; so each high-to-low side is paired with the
// next side round, which must run low to high. Pairing them otherwise would join the two
// corners' surfaces across the empty wedges between them. False when the four do not alternate
// or lie at no clear angles (a side along another), which stays an edge fault.
static bool PairPinchedSides(const Surface& s, const HalfEdge* sides, int* nb) {
    // The four sides share the same low and high node, so the first one supplies the axis for all.
    const double *a = P(s, sides[0].a), *b = P(s, sides[0].b);
    double e[3];
    Sub(b, a, e);
    const double len = Norm(e);
    if (!(len > 0.0)) return false;
    for (double& x : e) x /= len;
    double u[3] = {0, 0, 0}, w[3];
    double angle[4];
    for (int k = 0; k < 4; ++k) {
        // Undoes the packing of HalfEdge::code. For code 23, 23 >> 1 is side 11, which is triangle
        // 3, local edge 2, and the low bit says it runs low to high. Its apex is the corner not on
        // the edge, v[(2 + 2) % 3] = v[1].
        const int side = sides[k].code >> 1;
        const int* v = T(s, side / 3);
        const int apex = v[(side % 3 + 2) % 3];
        double r[3];
        Sub(P(s, apex), a, r);
        const double along = Dot(r, e);
        // Taking out the part along the edge leaves the direction in which the triangle leaves it,
        // which is all the angle depends on.
        for (int m = 0; m < 3; ++m) r[m] -= along * e[m];
        const double rn = Norm(r);
        // An apex practically on the edge line has no usable direction.
        if (!(rn > 1e-12 * len)) return false;
        if (k == 0) {
            for (int m = 0; m < 3; ++m) u[m] = r[m] / rn;
            // The first triangle's direction is angle 0, and w completes the frame so that angles
            // grow counter-clockwise seen against e.
            Cross(e, u, w);
        }
        angle[k] = std::atan2(Dot(r, w), Dot(r, u));
        if (angle[k] < 0.0) angle[k] += 2.0 * M_PI;
    }
    int order[4] = {0, 1, 2, 3};
    std::sort(order, order + 4, [&](int x, int y) { return angle[x] < angle[y]; });
    for (int k = 1; k < 4; ++k)
        if (!(angle[order[k]] - angle[order[k - 1]] > 1e-9)) return false;
    // The gap across the full turn, from the last side back to the first, which the loop above
    // does not cover.
    if (!(2.0 * M_PI - angle[order[3]] + angle[order[0]] > 1e-9)) return false;
    auto lowToHigh = [&](int k) { return (sides[order[k % 4]].code & 1) != 0; };
    for (int k = 0; k < 4; ++k)
        if (lowToHigh(k) == lowToHigh(k + 1)) return false;
    // With sides at 0, 90, 180 and 270 degrees, those at 0 and 180 running high to low, material
    // fills 0 to 90 and 180 to 270. So 0 is paired with 90 and 180 with 270. The modulo lets a
    // high-to-low side in last place pair with the first. nb is written only here, after every
    // test has passed.
    for (int k = 0; k < 4; ++k) {
        if (lowToHigh(k)) continue;
        const int x = sides[order[k]].code >> 1, y = sides[order[(k + 1) % 4]].code >> 1;
        nb[x] = y / 3;
        nb[y] = x / 3;
    }
    return true;
}

bool CheckEdges(const Surface& s, Scratch& scratch, SurfaceData& d, Fault& f) {
    const int nt = s.triangleCount;
    // One entry per triangle side. Sorting by node pair brings the sides of one edge together, so
    // each run of equal pairs shows how many triangles meet there and which way they run.
    HalfEdge* he = scratch.Get<HalfEdge>("tetkit_edges", 3 * static_cast<std::size_t>(nt));
    for (int t = 0; t < nt; ++t) {
        const int* v = T(s, t);
        for (int k = 0; k < 3; ++k) {
            int a = v[k], b = v[(k + 1) % 3];
            he[3 * t + k] = {std::min(a, b), std::max(a, b), (3 * t + k) * 2 + (a < b ? 1 : 0)};
        }
    }
    std::sort(he, he + 3 * static_cast<std::size_t>(nt), [](const HalfEdge& x, const HalfEdge& y) {
        return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.code < y.code;
    });
    d.nb = scratch.Get<int>("tetkit_neighbours", 3 * static_cast<std::size_t>(nt));
    // Sides of a faulty edge keep -1, the value on which the fan walks and the shell flood stop.
    std::fill(d.nb, d.nb + 3 * static_cast<std::size_t>(nt), -1);
    std::size_t i = 0, n = 3 * static_cast<std::size_t>(nt);
    while (i < n) {
        std::size_t j = i + 1;
        while (j < n && he[j].a == he[i].a && he[j].b == he[i].b) ++j;
        // A run of one is an open border, and two sides running the same way mean that one
        // triangle is turned over against its neighbour.
        bool good = j - i == 2 && (he[i].code & 1) != (he[i + 1].code & 1);
        if (good) {
            int x = he[i].code >> 1, y = he[i + 1].code >> 1;
            d.nb[x] = y / 3;
            d.nb[y] = x / 3;
        } else if (j - i == 4 && PairPinchedSides(s, he + i, d.nb)) {
            if (!d.pinchedAt) {
                // One more than the nodes, because CheckNodes rewrites these marks as offsets and
                // needs an end for the last node.
                d.pinchedAt = scratch.Get<int>("tetkit_pinched_at", static_cast<std::size_t>(s.nodeCount) + 1);
                std::fill(d.pinchedAt, d.pinchedAt + s.nodeCount + 1, 0);
            }
            d.pinchedAt[he[i].a] = d.pinchedAt[he[i].b] = 1;
        } else {
            if (f.code == kFaultNone) {
                f.code = kFaultEdge;
                f.report[0] = he[i].a;
                f.report[1] = he[i].b;
            }
            // Later faulty edges still add their nodes and triangles; only the report is kept from
            // the first.
            f.AddNode(he[i].a);
            f.AddNode(he[i].b);
            for (std::size_t k = i; k < j; ++k) f.AddTriangle((he[k].code >> 1) / 3);
        }
        i = j;
    }
    return f.code == kFaultNone;
}

// Needs d.nb from CheckEdges. Each node's triangles are counted, then walked from neighbour to
// neighbour; the node is good when the closed walks together reach the full count. Nodes that
// belong to no triangle are passed over.
bool CheckNodes(const Surface& s, Scratch& scratch, SurfaceData& d, Fault& f) {
    const int nn = s.nodeCount, nt = s.triangleCount;
    int* degree = scratch.Get<int>("tetkit_degree", nn);
    int* first = scratch.Get<int>("tetkit_first", nn);
    std::fill(degree, degree + nn, 0);
    std::fill(first, first + nn, -1);
    for (int t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k) {
            int v = T(s, t)[k];
            ++degree[v];
            if (first[v] < 0) first[v] = t;
        }
    // Nodes on an edge where the solid touches itself: their triangles, listed, since such a node
    // has a second fan that the walk from its first triangle does not reach.
    int* pinchedAt = d.pinchedAt;
    int* pinchedTris = nullptr;
    if (pinchedAt) {
        int total = 0;
        // Turns marks into running offsets in place, which works because each mark is read before
        // it is overwritten. Marked nodes of degree 6 and 8 with an unmarked one between them give
        // offsets 0, 6, 6, 14. From here on a node is pinched when its range is not empty.
        for (int v = 0; v < nn; ++v) {
            const int here = pinchedAt[v] ? degree[v] : 0;
            pinchedAt[v] = total;
            total += here;
        }
        pinchedAt[nn] = total;
        pinchedTris = d.pinchedTris = scratch.Get<int>("tetkit_pinched_tris", total);
        int* fill = scratch.Get<int>("tetkit_pinched_fill", nn);
        // A moving copy of the offsets, so that pinchedAt itself still marks where each list
        // starts.
        std::copy(pinchedAt, pinchedAt + nn, fill);
        for (int t = 0; t < nt; ++t)
            for (int k = 0; k < 3; ++k) {
                const int v = T(s, t)[k];
                if (pinchedAt[v + 1] > pinchedAt[v]) pinchedTris[fill[v]++] = t;
            }
    }
    // The fan of v from triangle `start`: its triangle count; `closed` when it comes round.
    auto fan = [&](int v, int start, bool& closed) {
        // Crosses the side that leaves v. The neighbour runs that side the other way, so its own
        // side leaving v is the next one round, and the walk keeps turning in one direction. The
        // step bound ends a walk that falls into a ring not containing `start`.
        int t = start, steps = 0;
        do {
            const int* tv = T(s, t);
            int k = tv[0] == v ? 0 : tv[1] == v ? 1 : 2;
            t = d.nb[3 * t + k];
            ++steps;
        } while (t >= 0 && t != start && steps <= degree[v]);
        closed = t == start;
        return steps;
    };
    // Whether the fan begun at `start` contains triangle t, by the same walk.
    auto inFan = [&](int v, int start, int t) {
        int u = start;
        for (int steps = 0; steps <= degree[v]; ++steps) {
            if (u == t) return true;
            const int* tv = T(s, u);
            u = d.nb[3 * u + (tv[0] == v ? 0 : tv[1] == v ? 1 : 2)];
            if (u < 0 || u == start) return false;
        }
        return false;
    };
    auto fault = [&](int v) {
        if (f.code == kFaultNone) {
            f.code = kFaultNodeFans;
            const int* tv = T(s, first[v]);
            int k = tv[0] == v ? 0 : tv[1] == v ? 1 : 2;
            f.report[0] = v;
            f.report[1] = v;
            f.report[2] = tv[(k + 1) % 3];
        }
        f.AddNode(v);
    };
    // Every node one fan of triangles, or two on an edge where the solid touches itself; the
    // nodes whose first fans close short of their triangles, with their triangles.
    std::map<int, std::vector<int>> shortFans;
    for (int v = 0; v < nn; ++v) {
        if (first[v] < 0) continue;
        bool closed = false;
        int steps = fan(v, first[v], closed);
        // The first fan closed but left triangles over. The first listed triangle outside it
        // starts the second fan: with 10 triangles and a first fan of 4, a second fan of 6 brings
        // steps to 10. `closed` now speaks for the second fan, the first having been found closed
        // already.
        if (closed && steps < degree[v] && pinchedAt && pinchedAt[v + 1] > pinchedAt[v]) {
            for (int i = pinchedAt[v]; i < pinchedAt[v + 1]; ++i) {
                if (inFan(v, first[v], pinchedTris[i])) continue;
                steps += fan(v, pinchedTris[i], closed);
                break;
            }
        }
        // Still short, so there may be more fans than have been walked; decided below, where all
        // triangles of the node are at hand.
        if (closed && steps < degree[v]) {
            shortFans.emplace(v, std::vector<int>());
            continue;
        }
        // Reached by an open fan, or by a count that passes the degree.
        if (steps != degree[v] || !closed) fault(v);
    }
    // Where the solid touches itself at a point (corners of its material meeting at a vertex),
    // the node's triangles make several fans, each closing round on its own, as the corners meet
    // round an edge where the solid touches itself along a line. Any other node is a fault.
    if (!shortFans.empty()) {
        // One pass over the surface gathers the triangles of all these nodes together, instead of
        // one pass for each node.
        for (int t = 0; t < nt; ++t)
            for (int k = 0; k < 3; ++k) {
                const auto at = shortFans.find(T(s, t)[k]);
                if (at != shortFans.end()) at->second.push_back(t);
            }
        for (const auto& [v, tris] : shortFans) {
            // Each unseen triangle starts a fan. All must close, and together they must cover the
            // degree: 12 triangles in fans of 4, 4 and 4 pass.
            std::set<int> seen;
            bool fans = true;
            for (int start : tris) {
                if (seen.count(start)) continue;
                int t = start, steps = 0;
                do {
                    seen.insert(t);
                    const int* tv = T(s, t);
                    t = d.nb[3 * t + (tv[0] == v ? 0 : tv[1] == v ? 1 : 2)];
                    ++steps;
                } while (t >= 0 && t != start && steps <= degree[v]);
                fans = fans && t == start;
            }
            if (!fans || static_cast<int>(seen.size()) != degree[v]) fault(v);
        }
    }
    // The search for coinciding nodes starts only from a surface whose fans are in order.
    if (f.code != kFaultNone) return false;
    // No two nodes at one place.
    int* order = scratch.Get<int>("tetkit_order", nn);
    for (int v = 0; v < nn; ++v) order[v] = v;
    // Sorting by x, then y, then z puts equal coordinates next to each other; the node number as
    // last key makes the order, and so the report, repeatable.
    std::sort(order, order + nn, [&](int a, int b) {
        const double *x = P(s, a), *y = P(s, b);
        return x[0] != y[0] ? x[0] < y[0] : x[1] != y[1] ? x[1] < y[1] : x[2] != y[2] ? x[2] < y[2] : a < b;
    });
    for (int i = 1; i < nn; ++i) {
        const double *x = P(s, order[i - 1]), *y = P(s, order[i]);
        if (x[0] == y[0] && x[1] == y[1] && x[2] == y[2]) {
            int other = order[i - 1], v = order[i];
            // A node that no triangle uses may share a place with another.
            if (first[other] < 0 || first[v] < 0) continue;
            if (f.code == kFaultNone) {
                f.code = kFaultNodeOnTriangle;
                f.report[0] = v;
                for (int k = 0; k < 3; ++k) f.report[1 + k] = T(s, first[other])[k];
            }
            f.AddNode(v);
            f.AddNode(other);
            f.AddTriangle(first[other]);
        }
    }
    return f.code == kFaultNone;
}

// Winding number of the shell around p (about +-1 inside, 0 outside).
static double Winding(const Surface& s, const SurfaceData& d, int shell, const double* p) {
    // Adds the signed solid angle of each triangle seen from p. The triple product over `den` is
    // the tangent of half that angle, and atan2 keeps the right quadrant when `den` is negative. A
    // closed shell around p adds up to 4 pi in size, so the division gives 1, or -1 when its
    // triangles face the other way.
    double sum = 0.0;
    for (int i = d.shellStart[shell]; i < d.shellStart[shell + 1]; ++i) {
        const int* v = T(s, d.shellTris[i]);
        double a[3], b[3], c[3], bc[3];
        Sub(P(s, v[0]), p, a);
        Sub(P(s, v[1]), p, b);
        Sub(P(s, v[2]), p, c);
        Cross(b, c, bc);
        double la = Norm(a), lb = Norm(b), lc = Norm(c);
        double num = Dot(a, bc);
        double den = la * lb * lc + Dot(a, b) * lc + Dot(a, c) * lb + Dot(b, c) * la;
        sum += 2.0 * std::atan2(num, den);
    }
    return sum / (4.0 * M_PI);
}

// Points on the box's faces count as in, so the box alone does not rule out a point on the
// boundary.
static bool InBox(const double* box, const double* p) {
    for (int k = 0; k < 3; ++k)
        if (p[k] < box[k] || p[k] > box[3 + k]) return false;
    return true;
}

// How many shells hold p inside (the shell `skip` not counted).
static int Depth(const Surface& s, const SurfaceData& d, const double* p, int skip) {
    int depth = 0;
    // The box test comes first because Winding runs over all triangles of the shell. The absolute
    // value is used since shells may face either way, and 0.5 lies midway between outside and
    // inside.
    for (int t = 0; t < d.shellCount; ++t)
        if (t != skip && InBox(d.shellBox + 6 * t, p) && std::fabs(Winding(s, d, t, p)) > 0.5) ++depth;
    return depth;
}

// Needs d.nb complete. Later steps read its products: PlaceHoles the depths, volumes and triangle
// ranges, JoinedAtPinches the shell numbers and depths, CheckResult the enclosed volume.
void FindShells(const Surface& s, Scratch& scratch, SurfaceData& d) {
    const int nt = s.triangleCount;
    d.shellOf = scratch.Get<int>("tetkit_shell_of", nt);
    std::fill(d.shellOf, d.shellOf + nt, -1);
    d.shellTris = scratch.Get<int>("tetkit_shell_tris", nt);
    // Flood over neighbours; shellTris doubles as the queue, so it ends up ordered by shell.
    int filled = 0, shells = 0;
    for (int t0 = 0; t0 < nt; ++t0) {
        if (d.shellOf[t0] >= 0) continue;
        d.shellOf[t0] = shells;
        // Everything from head to filled belongs to the current shell and waits for its neighbours
        // to be looked at.
        int head = filled;
        d.shellTris[filled++] = t0;
        while (head < filled) {
            int t = d.shellTris[head++];
            for (int k = 0; k < 3; ++k) {
                int u = d.nb[3 * t + k];
                if (u >= 0 && d.shellOf[u] < 0) {
                    d.shellOf[u] = shells;
                    d.shellTris[filled++] = u;
                }
            }
        }
        ++shells;
    }
    d.shellCount = shells;
    d.shellStart = scratch.Get<int>("tetkit_shell_start", shells + 1);
    // Writes the offset where each new shell begins. Shells of 4 and 8 triangles give 0 and 4, and
    // the total of 12 is added after the loop as the end of the last.
    for (int i = 0, sh = -1; i < nt; ++i) {
        int here = d.shellOf[d.shellTris[i]];
        while (sh < here) d.shellStart[++sh] = i;
    }
    d.shellStart[shells] = nt;
    d.shellVolume = scratch.Get<double>("tetkit_shell_volume", shells);
    d.shellBox = scratch.Get<double>("tetkit_shell_box", 6 * static_cast<std::size_t>(shells));
    d.shellDepth = scratch.Get<int>("tetkit_shell_depth", shells);
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int sh = 0; sh < shells; ++sh) {
        double* box = d.shellBox + 6 * sh;
        for (int k = 0; k < 3; ++k) {
            box[k] = HUGE_VAL;
            box[3 + k] = -HUGE_VAL;
        }
        // Volumes are measured from a node of the shell itself. For a closed shell any point gives
        // the same sum, but a near one avoids the cancellation of large terms when the model lies
        // far from the origin.
        const double* o = P(s, T(s, d.shellTris[d.shellStart[sh]])[0]);
        double vol = 0.0;
        for (int i = d.shellStart[sh]; i < d.shellStart[sh + 1]; ++i) {
            const int* v = T(s, d.shellTris[i]);
            vol += Orient(o, P(s, v[0]), P(s, v[1]), P(s, v[2]));
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) {
                    box[k] = std::min(box[k], P(s, v[c])[k]);
                    box[3 + k] = std::max(box[3 + k], P(s, v[c])[k]);
                }
        }
        // Orient gives six times the signed volume of a tetrahedron. The sum is positive when the
        // triangles face outward.
        d.shellVolume[sh] = vol / 6.0;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], box[k]);
            hi[k] = std::max(hi[k], box[3 + k]);
        }
    }
    double diag[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    d.scale = Norm(diag);
    // Nesting: a shell inside an odd number of others bounds a cavity.
    d.enclosed = 0.0;
    for (int sh = 0; sh < shells; ++sh) {
        // Probed at a triangle's centre: a node may lie on another shell, where the solid
        // touches itself.
        const int* tv = T(s, d.shellTris[d.shellStart[sh]]);
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = (P(s, tv[0])[k] + P(s, tv[1])[k] + P(s, tv[2])[k]) / 3.0;
        // A single shell has nothing to lie inside, so the winding sums are spared.
        d.shellDepth[sh] = shells > 1 ? Depth(s, d, p, sh) : 0;
        double v = std::fabs(d.shellVolume[sh]);
        // For an outer shell of 1000, a cavity of 27 in it and a separate body of 1 inside the
        // cavity, the depths are 0, 1 and 2 and the sum is 1000 - 27 + 1 = 974.
        d.enclosed += d.shellDepth[sh] % 2 == 0 ? v : -v;
    }
}

// How many outer shells are one solid with another: the corners of a solid that touches itself
// along an edge close each on their own, yet bound one volume.
int JoinedAtPinches(const Surface& s, Scratch& scratch, const SurfaceData& d) {
    // Runs after CheckNodes, which turns pinchedAt into offsets, and after FindShells, which
    // numbers the shells.
    if (!d.pinchedAt || !d.pinchedTris) return 0;
    int* root = scratch.Get<int>("tetkit_shell_root", d.shellCount);
    for (int sh = 0; sh < d.shellCount; ++sh) root[sh] = sh;
    // Disjoint sets of shells: following root leads to the set's representative, and the path is
    // shortened on the way.
    auto find = [&](int x) {
        while (root[x] != x) x = root[x] = root[root[x]];
        return x;
    };
    int joined = 0;
    for (int v = 0; v < s.nodeCount; ++v)
        for (int i = d.pinchedAt[v] + 1; i < d.pinchedAt[v + 1]; ++i) {
            const int x = d.shellOf[d.pinchedTris[d.pinchedAt[v]]], y = d.shellOf[d.pinchedTris[i]];
            if (d.shellDepth[x] % 2 != 0 || d.shellDepth[y] % 2 != 0) continue;
            const int rx = find(x), ry = find(y);
            // Already in one set, as happens at the second node of the same edge; counting it
            // again would make the number too large.
            if (rx == ry) continue;
            root[rx] = ry;
            // Counts unions, not shells: three outer shells linked in a chain give 2.
            ++joined;
        }
    return joined;
}

// A point inside every cavity, so that TetGen leaves it empty.
bool PlaceHoles(const Surface& s, Scratch& scratch, SurfaceData& d) {
    int cavities = 0;
    // An odd depth marks a cavity, so the remainder is 1 for a cavity and 0 for an outer shell.
    for (int sh = 0; sh < d.shellCount; ++sh) cavities += d.shellDepth[sh] % 2;
    d.holeCount = 0;
    if (cavities == 0) return true;
    d.holes = scratch.Get<double>("tetkit_holes", 3 * static_cast<std::size_t>(cavities));
    for (int sh = 0; sh < d.shellCount; ++sh) {
        if (d.shellDepth[sh] % 2 == 0) continue;
        bool placed = false;
        // A positive volume means the normals point out of the shell, so the way in is against
        // them; a negative one means they already point in.
        double inward = d.shellVolume[sh] > 0.0 ? -1.0 : 1.0;
        int tries = 0;
        // Tries up to 64 triangles of the shell, because near a narrow corner or a nested body the
        // point beside one triangle may be unusable.
        for (int i = d.shellStart[sh]; i < d.shellStart[sh + 1] && !placed && tries < 64; ++i, ++tries) {
            const int* v = T(s, d.shellTris[i]);
            const double *a = P(s, v[0]), *b = P(s, v[1]), *c = P(s, v[2]);
            double u[3], w[3], n[3];
            Sub(b, a, u);
            Sub(c, a, w);
            Cross(u, w, n);
            double len = Norm(n);
            if (!(len > 0.0)) continue;
            // The square root of the triangle's area, which makes the offset follow the size of
            // the mesh.
            double size = std::sqrt(0.5 * len);
            // Starts at a hundredth of that size and moves ten times closer to the triangle after
            // each failure, for cavities too thin for the first step.
            for (double eps = 1e-2; eps > 1e-6 && !placed; eps *= 0.1) {
                double p[3];
                for (int k = 0; k < 3; ++k) p[k] = (a[k] + b[k] + c[k]) / 3.0 + inward * eps * size * n[k] / len;
                // The point must be inside this shell and inside no further one. In a cavity of
                // depth 1 that holds another body, a point within that body would have depth 2 and
                // is refused, since a hole there would empty the wrong region.
                if (std::fabs(Winding(s, d, sh, p)) > 0.5 && Depth(s, d, p, sh) == d.shellDepth[sh]) {
                    std::memcpy(d.holes + 3 * d.holeCount++, p, sizeof p);
                    placed = true;
                }
            }
        }
        // Without a point for one of the cavities the list is incomplete, and the caller is told
        // so.
        if (!placed) return false;
    }
    return true;
}

// Classifies the triangles the self-intersection check reported.
static bool SegmentCrosses(const double* p, const double* q, const double* a, const double* b, const double* c) {
    double o1 = Orient(a, b, c, p), o2 = Orient(a, b, c, q);
    // The ends must lie strictly on opposite sides of the plane. An end exactly on it is no
    // crossing here; PointOn deals with contacts of that kind.
    if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0))) return false;
    double s1 = Orient(p, q, a, b), s2 = Orient(p, q, b, c), s3 = Orient(p, q, c, a);
    // The line passes through the triangle when it turns the same way round all three sides. Zeros
    // are admitted, so a hit on a side or corner counts.
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

static bool PointOn(const double* p, const double* a, const double* b, const double* c) {
    double u[3], w[3], n[3], x[3];
    Sub(b, a, u);
    Sub(c, a, w);
    Cross(u, w, n);
    double len = Norm(n);
    if (!(len > 0.0)) return false;
    Sub(p, a, x);
    double longest = std::max({Norm(u), Norm(w)});
    // The distance from the plane is allowed 1e-9 of the longer of the two sides at a, which ties
    // the tolerance to the size of the triangle.
    if (std::fabs(Dot(n, x)) / len > 1e-9 * longest) return false;
    const double* t[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        double e[3], q[3], m[3];
        Sub(t[(k + 1) % 3], t[k], e);
        Sub(p, t[k], q);
        Cross(e, q, m);
        // Divided by len * len this is the point's barycentric weight for one corner, so the bound
        // admits points up to 1e-12 outside a side, whatever the units.
        if (Dot(m, n) < -1e-12 * len * len) return false;
    }
    return true;
}

// Starts from a fresh fault, lists all reported triangles that are in range, then looks for a pair
// that explains the report. The first pair found decides the code and ends the search.
void ClassifyCrossings(const Surface& s, const int* tris, int count, Fault& f) {
    f = Fault();
    // The pair search grows with the square of the count, so it is held to the first 256; the
    // lists above it are not cut here.
    int listed = std::min(count, 256);
    for (int i = 0; i < count; ++i) {
        if (tris[i] < 0 || tris[i] >= s.triangleCount) continue;
        f.AddTriangle(tris[i]);
        for (int k = 0; k < 3; ++k) f.AddNode(T(s, tris[i])[k]);
    }
    for (int i = 0; i < listed && f.code == kFaultNone; ++i) {
        // Starts at 0 and not after i, because corners and sides of A are tested against B only;
        // the swapped pair tests the other way.
        for (int j = 0; j < listed && f.code == kFaultNone; ++j) {
            if (i == j || tris[i] < 0 || tris[j] < 0 || tris[i] >= s.triangleCount || tris[j] >= s.triangleCount)
                continue;
            const int *A = T(s, tris[i]), *B = T(s, tris[j]);
            // A corner the two triangles have in common lies on B as a matter of course and tells
            // nothing.
            auto shares = [&](int v) { return v == B[0] || v == B[1] || v == B[2]; };
            for (int k = 0; k < 3 && f.code == kFaultNone; ++k) {
                if (!shares(A[k]) && PointOn(P(s, A[k]), P(s, B[0]), P(s, B[1]), P(s, B[2]))) {
                    f.code = kFaultNodeOnTriangle;
                    f.report[0] = A[k];
                    for (int m = 0; m < 3; ++m) f.report[1 + m] = B[m];
                }
            }
            // Tried only when no corner of A lies on B, so contact at a node is named before a
            // crossing within the same pair.
            for (int k = 0; k < 3 && f.code == kFaultNone; ++k) {
                int a = A[k], b = A[(k + 1) % 3];
                if (SegmentCrosses(P(s, a), P(s, b), P(s, B[0]), P(s, B[1]), P(s, B[2]))) {
                    f.code = kFaultEdgeCrossing;
                    f.report[0] = a;
                    f.report[1] = b;
                    for (int m = 0; m < 3; ++m) f.report[2 + m] = B[m];
                }
            }
        }
    }
    if (f.code == kFaultNone) {
        // Touching or overlapping in one plane: the first reported pair.
        f.code = kFaultOverlap;
        // With a single triangle reported, it stands for both members of the pair.
        int a = count > 0 ? tris[0] : 0, b = count > 1 ? tris[1] : a;
        if (a >= 0 && a < s.triangleCount && b >= 0 && b < s.triangleCount) {
            f.report[0] = T(s, a)[0];
            f.report[1] = T(s, a)[1];
            for (int m = 0; m < 3; ++m) f.report[2 + m] = T(s, b)[m];
        }
    }
}

// Runs from cheap tests to costly ones and stops at the first that fails; kOk is set only at the
// very end. It needs d.enclosed from FindShells.
void CheckResult(const Surface& s, const SurfaceData& d, Scratch& scratch, Result& r) {
    if (r.tetCount <= 0) {
        r.status = kEmpty;
        return;
    }
    // The surface's nodes are expected first and under their old numbers. The face comparison
    // below depends on this, as it matches node numbers and not positions.
    if (r.nodeCount < s.nodeCount) {
        r.status = kCheckFailed;
        return;
    }
    // Boundary nodes where they were.
    if (std::memcmp(r.xyz, s.xyz, sizeof(double) * 3 * static_cast<std::size_t>(s.nodeCount)) != 0) {
        r.status = kCheckFailed;
        return;
    }
    // Positive volumes summing to the enclosed volume.
    double sum = 0.0;
    for (int i = 0; i < r.tetCount; ++i) {
        const int* c = r.tets + 4 * static_cast<std::size_t>(i);
        // Checked before the numbers are used to reach the coordinates.
        for (int k = 0; k < 4; ++k)
            if (c[k] < 0 || c[k] >= r.nodeCount) {
                r.status = kCheckFailed;
                return;
            }
        double v = TetVolume(r.xyz + 3 * c[0], r.xyz + 3 * c[1], r.xyz + 3 * c[2], r.xyz + 3 * c[3]);
        if (!(v > 0.0)) {
            r.status = kCheckFailed;
            return;
        }
        sum += v;
    }
    // Stored before the comparison, so the volume can be read even when it does not match.
    r.meshVolume = sum;
    // A relative tolerance: for an enclosed volume of 974 the sum may be off by 9.74e-7. The
    // negated form also fails a NaN.
    if (!(std::fabs(sum - d.enclosed) <= 1e-9 * std::fabs(d.enclosed))) {
        r.status = kCheckFailed;
        return;
    }
    // Every boundary triangle a face of exactly one tetrahedron: an open-addressed table of the
    // triangles' sorted node triples.
    const int nt = s.triangleCount;
    // A power of two, so that a mask can replace the remainder, and at least twice the triangles,
    // so that free slots remain and probing ends. Five triangles give 16 slots.
    std::size_t size = 1;
    while (size < 2 * static_cast<std::size_t>(nt)) size <<= 1;
    int* table = scratch.Get<int>("tetkit_face_table", size);
    int* used = scratch.Get<int>("tetkit_face_count", nt);
    std::fill(table, table + size, -1);
    std::fill(used, used + nt, 0);
    // Sorts the three numbers so that a face matches whichever way it runs. For 7, 2, 5 the least
    // is 2, the greatest 7, and the middle is 14 - 2 - 7 = 5.
    auto key = [](int a, int b, int c, int* k) {
        k[0] = std::min({a, b, c});
        k[2] = std::max({a, b, c});
        k[1] = a + b + c - k[0] - k[2];
    };
    auto hash = [size](const int* k) {
        std::uint64_t h = static_cast<std::uint64_t>(k[0]) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(k[1]) * 0xC2B2AE3D27D4EB4Full ^
                          static_cast<std::uint64_t>(k[2]) * 0x165667B19E3779F9ull;
        // The mask keeps only low bits, so the high ones are folded down first.
        return static_cast<std::size_t>(h ^ (h >> 29)) & (size - 1);
    };
    for (int t = 0; t < nt; ++t) {
        int k[3];
        key(T(s, t)[0], T(s, t)[1], T(s, t)[2], k);
        std::size_t h = hash(k);
        while (table[h] >= 0) h = (h + 1) & (size - 1);
        // Slots hold triangle numbers, not keys; a lookup works out the key again from the
        // triangle.
        table[h] = t;
    }
    const int n = s.nodeCount;
    for (int i = 0; i < r.tetCount; ++i) {
        const int* c = r.tets + 4 * static_cast<std::size_t>(i);
        for (int l = 0; l < 4; ++l) {
            // The face opposite corner l; for l = 0 these are corners 1, 2 and 3.
            int a = c[(l + 1) % 4], b = c[(l + 2) % 4], e = c[(l + 3) % 4];
            // A face with a node added by the mesher cannot be a triangle of the surface.
            if (a >= n || b >= n || e >= n) continue;
            int k[3];
            key(a, b, e, k);
            // Follows the same probe sequence as the insertion. Reaching an empty slot means the
            // face is not on the surface, the usual case inside the solid.
            for (std::size_t h = hash(k); table[h] >= 0; h = (h + 1) & (size - 1)) {
                int t = table[h], m[3];
                key(T(s, t)[0], T(s, t)[1], T(s, t)[2], m);
                if (m[0] == k[0] && m[1] == k[1] && m[2] == k[2]) {
                    ++used[t];
                    break;
                }
            }
        }
    }
    for (int t = 0; t < nt; ++t)
        if (used[t] != 1) {
            r.status = kCheckFailed;
            return;
        }
    r.status = kOk;
}

}  // namespace tetkit::run
