#include "tetkit/tetkit_Apart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "tetkit/tetkit_Engine.h"

namespace tetkit {

namespace {

// The sign of the orientation of d against the plane through a, b and c, where the floating-
// point value cannot have the wrong one; 0 where it may (and on the plane). The filter is the
// usual static one of the orientation predicate, its bound doubled.
int Side(const double* a, const double* b, const double* c, const double* d) {
    const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
    const double bound = 2.0 * 7.7715611723761027e-16 * permanent;
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return 0;
}

struct Tri {
    const double* p[3];
    int id[3];
    double n[3];  // the normal, as long as the longest side
};

// Whether the plane through a, b and c (the nodes `on` among them; -1 for a point that is no
// node) has every node of `one` not in `on` strictly on one side and every node of `other` not
// in `on` strictly on the other. A triangle with no node off the plane lies in it; the other
// must then lie off it but for its nodes in `on`.
bool Separates(const double* a, const double* b, const double* c, const int on[3], const Tri& one, const Tri& other) {
    auto sideOf = [&](const Tri& t, int& side) {
        side = 0;
        for (int k = 0; k < 3; ++k) {
            if (t.id[k] == on[0] || t.id[k] == on[1] || t.id[k] == on[2]) continue;
            const int s = Side(a, b, c, t.p[k]);
            if (s == 0 || (side != 0 && s != side)) return false;
            side = s;
        }
        return true;
    };
    int first, second;
    if (!sideOf(one, first) || !sideOf(other, second)) return false;
    if (first == 0) return second != 0;
    if (second == 0) return false;
    return first == -second;
}

// The point off the side of t from its corner i along direction (any length; scaled to the
// triangle's longest side so that the point stands clear of the corner's rounding).
void Off(const Tri& t, int i, const double* direction, double* out) {
    double length = 0.0, longest = 0.0;
    for (int c = 0; c < 3; ++c) length += direction[c] * direction[c];
    length = std::sqrt(length);
    for (int k = 0; k < 3; ++k) {
        const double* u = t.p[k];
        const double* v = t.p[(k + 1) % 3];
        longest = std::max(longest, std::sqrt((u[0] - v[0]) * (u[0] - v[0]) + (u[1] - v[1]) * (u[1] - v[1]) +
                                              (u[2] - v[2]) * (u[2] - v[2])));
    }
    const double scale = length > 0.0 ? longest / length : 0.0;
    for (int c = 0; c < 3; ++c) out[c] = t.p[i][c] + scale * direction[c];
}

// The plane of one's side i-j, upright to one (along its normal) or along the side k-l of other.
bool SidePlanes(const Tri& one, const Tri& other, int i, int j, const int on[3], bool along) {
    double m[3];
    Off(one, i, one.n, m);
    if (Separates(one.p[i], one.p[j], m, on, one, other)) return true;
    if (!along) return false;
    for (int k = 0; k < 3; ++k) {
        const double* u = other.p[k];
        const double* v = other.p[(k + 1) % 3];
        const double d[3] = {v[0] - u[0], v[1] - u[1], v[2] - u[2]};
        Off(one, i, d, m);
        if (Separates(one.p[i], one.p[j], m, on, one, other)) return true;
    }
    return false;
}

bool PairApart(const Tri& a, const Tri& b) {
    int sharedA[3], sharedB[3], shared = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a.id[i] == b.id[j]) {
                sharedA[shared] = i;
                sharedB[shared] = j;
                ++shared;
            }
    const int planeA[3] = {a.id[0], a.id[1], a.id[2]}, planeB[3] = {b.id[0], b.id[1], b.id[2]};
    if (shared == 3) return false;
    if (Separates(a.p[0], a.p[1], a.p[2], planeA, a, b) || Separates(b.p[0], b.p[1], b.p[2], planeB, b, a)) return true;
    if (shared == 0) {
        for (int i = 0; i < 3; ++i) {
            const int onA[3] = {a.id[i], a.id[(i + 1) % 3], -1}, onB[3] = {b.id[i], b.id[(i + 1) % 3], -1};
            if (SidePlanes(a, b, i, (i + 1) % 3, onA, false) || SidePlanes(b, a, i, (i + 1) % 3, onB, false)) return true;
        }
        for (int i = 0; i < 3; ++i) {
            const int onA[3] = {a.id[i], a.id[(i + 1) % 3], -1}, onB[3] = {b.id[i], b.id[(i + 1) % 3], -1};
            if (SidePlanes(a, b, i, (i + 1) % 3, onA, true) || SidePlanes(b, a, i, (i + 1) % 3, onB, true)) return true;
        }
        return false;
    }
    if (shared == 2) {
        // The planes through the shared side upright to either triangle.
        const int i = sharedA[0], j = sharedA[1], k = sharedB[0], l = sharedB[1];
        const int on[3] = {a.id[i], a.id[j], -1};
        return SidePlanes(a, b, i, j, on, false) || SidePlanes(b, a, k, l, on, false);
    }
    // One shared node v: the planes through v and a side of one at v upright to it, and through
    // v, a corner of each.
    const int v = sharedA[0], w = sharedB[0];
    for (int s = 1; s <= 2; ++s) {
        const int ia = (v + s) % 3, ib = (w + s) % 3;
        const int onA[3] = {a.id[v], a.id[ia], -1}, onB[3] = {b.id[w], b.id[ib], -1};
        if (SidePlanes(a, b, v, ia, onA, false) || SidePlanes(b, a, w, ib, onB, false)) return true;
    }
    for (int s = 1; s <= 2; ++s)
        for (int t = 1; t <= 2; ++t) {
            const int ia = (v + s) % 3, ib = (w + t) % 3;
            const int on[3] = {a.id[v], a.id[ia], b.id[ib]};
            if (Separates(a.p[v], a.p[ia], b.p[ib], on, a, b)) return true;
        }
    // Two triangles meeting corner to corner with sides in line (a bow tie on a flat face):
    // the plane through v along either's normal, across the line between their corners' mean
    // directions from v.
    double mean[3] = {0, 0, 0};
    for (int s = 1; s <= 2; ++s)
        for (int c = 0; c < 3; ++c) {
            const double* p = a.p[(v + s) % 3];
            const double* q = b.p[(w + s) % 3];
            double lp = 0.0, lq = 0.0;
            for (int k = 0; k < 3; ++k) {
                lp += (p[k] - a.p[v][k]) * (p[k] - a.p[v][k]);
                lq += (q[k] - a.p[v][k]) * (q[k] - a.p[v][k]);
            }
            mean[c] += (p[c] - a.p[v][c]) / std::sqrt(lp) - (q[c] - a.p[v][c]) / std::sqrt(lq);
        }
    const int on[3] = {a.id[v], -1, -1};
    for (const Tri* t : {&a, &b}) {
        const double across[3] = {t->n[1] * mean[2] - t->n[2] * mean[1], t->n[2] * mean[0] - t->n[0] * mean[2],
                                  t->n[0] * mean[1] - t->n[1] * mean[0]};
        double m[3], k[3];
        Off(a, v, t->n, m);
        Off(a, v, across, k);
        if (Separates(a.p[v], m, k, on, a, b)) return true;
    }
    return false;
}

Tri TriangleOf(const Surface& s, int t) {
    Tri out;
    for (int k = 0; k < 3; ++k) {
        out.id[k] = s.triangles[3 * static_cast<std::size_t>(t) + k];
        out.p[k] = &s.xyz[3 * static_cast<std::size_t>(out.id[k])];
    }
    double u[3], w[3];
    for (int c = 0; c < 3; ++c) {
        u[c] = out.p[1][c] - out.p[0][c];
        w[c] = out.p[2][c] - out.p[0][c];
    }
    out.n[0] = u[1] * w[2] - u[2] * w[1];
    out.n[1] = u[2] * w[0] - u[0] * w[2];
    out.n[2] = u[0] * w[1] - u[1] * w[0];
    return out;
}

// The most strips the sweep is cut into across its axis.
constexpr int kMostStrips = 256;

// The boxes moved into the sweep's order (box i becomes that of triangle order[i]), so that the
// sweep reads them one after another rather than about the whole array: on a part of many
// triangles side by side along its length, each triangle is held against hundreds. In place,
// cycle by cycle; order is marked (complemented) where its box is placed and restored after.
void InSweepOrder(double* boxes, int* order, int count) {
    for (int i = 0; i < count; ++i) {
        if (order[i] < 0 || order[i] == i) continue;
        double first[6];
        std::copy(boxes + 6 * static_cast<std::size_t>(i), boxes + 6 * static_cast<std::size_t>(i) + 6, first);
        int j = i;
        for (;;) {
            const int k = order[j];
            order[j] = ~k;
            double* to = boxes + 6 * static_cast<std::size_t>(j);
            if (k == i) {
                std::copy(first, first + 6, to);
                break;
            }
            std::copy(boxes + 6 * static_cast<std::size_t>(k), boxes + 6 * static_cast<std::size_t>(k) + 6, to);
            j = k;
        }
    }
    for (int i = 0; i < count; ++i)
        if (order[i] < 0) order[i] = ~order[i];
}

}  // namespace

bool ShownApart(const Surface& s, double* boxes, int* order, char* unproven) {
    const int count = s.triangleCount;
    if (count <= 0) return false;
    if (unproven) std::fill(unproven, unproven + count, static_cast<char>(0));
    auto all = [&] {
        if (unproven) std::fill(unproven, unproven + count, static_cast<char>(1));
        return false;
    };
    double lo[3], hi[3];
    for (int c = 0; c < 3; ++c) lo[c] = hi[c] = s.xyz[c];
    for (int v = 0; v < s.nodeCount; ++v)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], s.xyz[3 * static_cast<std::size_t>(v) + c]);
            hi[c] = std::max(hi[c], s.xyz[3 * static_cast<std::size_t>(v) + c]);
        }
    const double diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                      (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // TetGen merges nodes closer than a small share of the part; sides near that length are
    // left to its own check.
    const double shortest = 1e-7 * diagonal;
    for (int t = 0; t < count; ++t) {
        double* box = &boxes[6 * static_cast<std::size_t>(t)];
        const int* v = &s.triangles[3 * static_cast<std::size_t>(t)];
        for (int c = 0; c < 3; ++c) {
            box[c] = box[3 + c] = s.xyz[3 * static_cast<std::size_t>(v[0]) + c];
            for (int k = 1; k < 3; ++k) {
                box[c] = std::min(box[c], s.xyz[3 * static_cast<std::size_t>(v[k]) + c]);
                box[3 + c] = std::max(box[3 + c], s.xyz[3 * static_cast<std::size_t>(v[k]) + c]);
            }
        }
        for (int k = 0; k < 3; ++k) {
            const double* a = &s.xyz[3 * static_cast<std::size_t>(v[k])];
            const double* b = &s.xyz[3 * static_cast<std::size_t>(v[(k + 1) % 3])];
            const double d2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
            if (!(d2 > shortest * shortest)) return all();
        }
    }
    // A sweep along the part's longest extent: each triangle against those after it whose boxes
    // start before its own ends.
    int axis = 0;
    for (int c = 1; c < 3; ++c)
        if (hi[c] - lo[c] > hi[axis] - lo[axis]) axis = c;
    std::iota(order, order + count, 0);
    std::sort(order, order + count, [&](int a, int b) {
        const double x = boxes[6 * static_cast<std::size_t>(a) + axis], y = boxes[6 * static_cast<std::size_t>(b) + axis];
        return x < y || (x == y && a < b);
    });
    InSweepOrder(boxes, order, count);
    // Across the sweep the part is cut into strips along its next longest extent, each a few
    // boxes wide, and each strip swept on its own over the boxes that reach into it (in the
    // sweep's order): along a part of many triangles side by side, a box in reach along the axis
    // is mostly far off across it. A pair is tried in the strip where the later of its two
    // starts across lies, so once, as the one sweep would try it (the earlier triangle in the
    // sweep's order first). The strips' lists stand in order after its first count ints; where
    // they would not fit there, the one sweep over all.
    int across = axis == 0 ? 1 : 0;
    for (int c = 0; c < 3; ++c)
        if (c != axis && hi[c] - lo[c] > hi[across] - lo[across]) across = c;
    double extent = 0.0;
    for (int t = 0; t < count; ++t) extent += boxes[6 * static_cast<std::size_t>(t) + 3 + across] - boxes[6 * static_cast<std::size_t>(t) + across];
    const double span = hi[across] - lo[across];
    const double wanted = 4.0 * extent / count;
    int strips = wanted > 0.0 && span > wanted ? static_cast<int>(std::min(span / wanted, static_cast<double>(kMostStrips))) : 1;
    const double width = span / strips;
    auto stripOf = [&](double x) { return std::clamp(static_cast<int>((x - lo[across]) / width), 0, strips - 1); };
    int* lists = order + count;
    int first[kMostStrips + 1] = {};
    if (strips > 1) {
        long entries = 0;
        for (int t = 0; t < count; ++t) {
            const double* box = &boxes[6 * static_cast<std::size_t>(t)];
            for (int k = stripOf(box[across]); k <= stripOf(box[3 + across]); ++k) ++first[k + 1];
            entries += stripOf(box[3 + across]) - stripOf(box[across]) + 1;
        }
        if (entries > 2L * count) strips = 1;
    }
    if (strips > 1) {
        for (int k = 0; k < strips; ++k) first[k + 1] += first[k];
        int next[kMostStrips];
        std::copy(first, first + strips, next);
        for (int t = 0; t < count; ++t) {
            const double* box = &boxes[6 * static_cast<std::size_t>(t)];
            for (int k = stripOf(box[across]); k <= stripOf(box[3 + across]); ++k) lists[next[k]++] = t;
        }
    }
    bool apart = true;
    for (int strip = 0; strip < strips; ++strip) {
        const int begin = strips > 1 ? first[strip] : 0, end = strips > 1 ? first[strip + 1] : count;
        auto at = [&](int p) { return strips > 1 ? lists[p] : p; };
        for (int p = begin; p < end; ++p) {
            const int i = at(p);
            const double* box = &boxes[6 * static_cast<std::size_t>(i)];
            const Tri a = TriangleOf(s, order[i]);
            for (int q = p + 1; q < end; ++q) {
                const int j = at(q);
                const double* other = &boxes[6 * static_cast<std::size_t>(j)];
                if (other[axis] > box[3 + axis]) break;
                bool meet = true;
                for (int c = 0; c < 3 && meet; ++c) meet = other[c] <= box[3 + c] && box[c] <= other[3 + c];
                if (!meet || (strips > 1 && stripOf(std::max(box[across], other[across])) != strip)) continue;
                if (!PairApart(a, TriangleOf(s, order[j]))) {
                    if (!unproven) return false;
                    apart = false;
                    unproven[order[i]] = unproven[order[j]] = 1;
                }
            }
        }
    }
    return apart;
}

}  // namespace tetkit
