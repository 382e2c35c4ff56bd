#include "pmj/impl/pmj_QuadFace.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "tri/impl/tri_StoredFlatness.h"

bool FaceElements(const tri_MeshRefiner& refiner, const tri_QMorphMesher* qmorph, std::vector<std::array<int, 4>>& out) {
    out.clear();
    for (int e = 0; e <= refiner.LastElement(); ++e) {
        if (!refiner.Element(e)) continue;
        std::array<int, 4> corners = {-1, -1, -1, -1};
        if (qmorph) {
            const tri_QMorphElemInfo* info = qmorph->QElemInfo(e);
            if (info && info->Paired() && info->Partner() < e) continue;  // the quad came with its other half
            if (!qmorph->ElemConnect(e, corners.data())) return false;
            if (!(info && info->Paired())) corners[3] = -1;
        } else {
            for (int k = 0; k < 3; ++k) corners[static_cast<std::size_t>(k)] = refiner.ElemNode(e, k);
        }
        out.push_back(corners);
    }
    return true;
}

namespace {

// Whether node `off` stands off the plane of the triangle by more than a hundredth of its longest
// side.
bool OffPlane(const std::vector<float>& xyz, const std::array<int, 3>& t, int off) {
    auto at = [&](int n, int c) { return double(xyz[3 * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)]); };
    double u[3], w[3], d[3];
    for (int c = 0; c < 3; ++c) u[c] = at(t[1], c) - at(t[0], c), w[c] = at(t[2], c) - at(t[0], c), d[c] = at(off, c) - at(t[0], c);
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double area2 = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    double longest = 0.0;
    for (int k = 0; k < 3; ++k) {
        double s = 0.0;
        for (int c = 0; c < 3; ++c) s += (at(t[(k + 1) % 3], c) - at(t[k], c)) * (at(t[(k + 1) % 3], c) - at(t[k], c));
        longest = std::max(longest, std::sqrt(s));
    }
    if (!(area2 > 0.0)) return false;
    return std::fabs(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / area2 > 1e-2 * longest;
}

}  // namespace

std::set<int> FacesOfPocketTriangles(const std::vector<float>& xyz, const std::vector<int>& triangles,
                                     const std::vector<int>& faceOfTriangle, const std::vector<int>& quads,
                                     const std::vector<int>& faceOfQuad) {
    const std::vector<char> along02 = QuadSplits(xyz, triangles, faceOfTriangle, quads, faceOfQuad);
    using Key = std::array<int, 3>;
    auto key = [](int a, int b, int c) {
        Key k{a, b, c};
        std::sort(k.begin(), k.end());
        return k;
    };
    std::map<Key, std::vector<std::pair<int, bool>>> held;  // (face, a triangle of its own)
    for (std::size_t t = 0; 3 * t + 2 < triangles.size(); ++t)
        held[key(triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2])].push_back({faceOfTriangle[t], true});
    for (std::size_t q = 0; 4 * q + 3 < quads.size(); ++q) {
        const int* v = &quads[4 * q];
        const int f = faceOfQuad[q];
        if (along02[q]) held[key(v[0], v[1], v[2])].push_back({f, false}), held[key(v[0], v[2], v[3])].push_back({f, false});
        else held[key(v[1], v[2], v[3])].push_back({f, false}), held[key(v[1], v[3], v[0])].push_back({f, false});
    }
    std::set<int> faces;
    for (const auto& [k, holders] : held) {
        if (holders.size() < 2) continue;
        for (const auto& [f, own] : holders)
            if (own && std::any_of(holders.begin(), holders.end(), [&](const auto& h) { return h.first != f; })) faces.insert(f);
    }
    return faces;
}

std::vector<char> QuadSplits(const std::vector<float>& xyz, const std::vector<int>& triangles,
                             const std::vector<int>& faceOfTriangle, const std::vector<int>& quads,
                             const std::vector<int>& faceOfQuad) {
    const std::size_t count = quads.size() / 4;
    std::vector<char> along02(count, 0);
    for (std::size_t q = 0; q < count; ++q) {
        const float* p[4];
        for (int c = 0; c < 4; ++c) p[c] = &xyz[3 * static_cast<std::size_t>(quads[4 * q + static_cast<std::size_t>(c)])];
        along02[q] = SplitAlong02(p) ? 1 : 0;
    }
    if (count == 0) return along02;
    // Only an element whose three corners each lie on more than one face (on the faces' common
    // edges) can have the corners of another face's element: the others are left out.
    std::vector<int> faceAt(xyz.size() / 3, -1);  // -2: on several faces
    auto touch = [&](int node, int face) {
        int& f = faceAt[static_cast<std::size_t>(node)];
        f = f == -1 || f == face ? face : -2;
    };
    for (std::size_t t = 0; 3 * t + 2 < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) touch(triangles[3 * t + static_cast<std::size_t>(k)], faceOfTriangle[t]);
    for (std::size_t q = 0; q < count; ++q)
        for (int k = 0; k < 4; ++k) touch(quads[4 * q + static_cast<std::size_t>(k)], faceOfQuad[q]);
    auto onEdges = [&](const std::array<int, 3>& k) {
        return std::all_of(k.begin(), k.end(), [&](int n) { return faceAt[static_cast<std::size_t>(n)] == -2; });
    };
    // The faces whose elements (triangles and the quads' halves as split so far) have each set
    // of three corners: the first face, and whether another has it too.
    struct Holders {
        int face = -1;
        bool shared = false;
    };
    using Key = std::array<int, 3>;
    auto key = [](int a, int b, int c) {
        Key k{a, b, c};
        std::sort(k.begin(), k.end());
        return k;
    };
    std::map<Key, Holders> held;
    auto hold = [&](const Key& k, int face) {
        if (!onEdges(k)) return;
        auto [it, fresh] = held.try_emplace(k, Holders{face, false});
        if (!fresh && it->second.face != face) it->second.shared = true;
    };
    auto halves = [&](std::size_t q, bool diagonal02) {
        const int* v = &quads[4 * q];
        return diagonal02 ? std::array<Key, 2>{key(v[0], v[1], v[2]), key(v[0], v[2], v[3])}
                          : std::array<Key, 2>{key(v[1], v[2], v[3]), key(v[1], v[3], v[0])};
    };
    for (std::size_t t = 0; 3 * t + 2 < triangles.size(); ++t)
        hold(key(triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]), faceOfTriangle[t]);
    for (std::size_t q = 0; q < count; ++q)
        for (const Key& k : halves(q, along02[q] != 0)) hold(k, faceOfQuad[q]);
    for (std::size_t q = 0; q < count; ++q) {
        const auto now = halves(q, along02[q] != 0);
        const bool pocket = std::any_of(now.begin(), now.end(), [&](const Key& k) {
            const auto it = held.find(k);
            return it != held.end() && it->second.shared;
        });
        if (!pocket) continue;
        const auto other = halves(q, along02[q] == 0);
        if (std::any_of(other.begin(), other.end(), [&](const Key& k) { return held.count(k) > 0; })) continue;
        // The other halves close the pocket only where they leave its plane: on a plane both
        // halves would lie over the other face's element.
        const int* v = &quads[4 * q];
        const auto first = held.find(now[0]);
        const Key& pocketKey = first != held.end() && first->second.shared ? now[0] : now[1];
        int off = -1;
        for (int c = 0; c < 4; ++c)
            if (std::find(pocketKey.begin(), pocketKey.end(), v[c]) == pocketKey.end()) off = v[c];
        if (off < 0 || !OffPlane(xyz, pocketKey, off)) continue;
        along02[q] = along02[q] ? 0 : 1;
        for (const Key& k : other) hold(k, faceOfQuad[q]);
    }
    return along02;
}

namespace {

// By side (the smaller end first): how many triangles have it, and how many run it from the
// smaller end; a quad split as the tetrahedra see it. In floats, as the surface joins the faces'
// nodes.
std::map<std::array<double, 6>, std::pair<int, int>> SideUses(const std::vector<std::array<double, 3>>& nodes,
                                                              const std::vector<std::array<int, 4>>& elements) {
    std::map<std::array<double, 6>, std::pair<int, int>> uses;
    auto add = [&](const std::array<float, 3>& a, const std::array<float, 3>& b) {
        std::array<double, 3> p = {a[0], a[1], a[2]}, q = {b[0], b[1], b[2]};
        const bool up = p < q;
        if (!up) std::swap(p, q);
        auto& u = uses[{p[0], p[1], p[2], q[0], q[1], q[2]}];
        ++u.first;
        u.second += up ? 1 : 0;
    };
    for (const auto& c : elements) {
        const int count = c[3] < 0 ? 3 : 4;
        std::array<std::array<float, 3>, 4> x;
        for (int k = 0; k < count; ++k) {
            const std::array<double, 3>& g = nodes[static_cast<std::size_t>(c[static_cast<std::size_t>(k)])];
            x[static_cast<std::size_t>(k)] = {float(g[0]), float(g[1]), float(g[2])};
        }
        std::vector<std::array<int, 3>> triangles = {{0, 1, 2}};
        if (count == 4) {
            const float* p[4] = {x[0].data(), x[1].data(), x[2].data(), x[3].data()};
            triangles = SplitAlong02(p) ? std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 3}}
                                        : std::vector<std::array<int, 3>>{{1, 2, 3}, {1, 3, 0}};
        }
        for (const auto& t : triangles)
            for (int k = 0; k < 3; ++k) add(x[static_cast<std::size_t>(t[k])], x[static_cast<std::size_t>(t[(k + 1) % 3])]);
    }
    return uses;
}

}  // namespace

std::vector<std::array<double, 3>> FaceNodes(const tri_MeshRefiner& refiner) {
    std::vector<std::array<double, 3>> out(static_cast<std::size_t>(refiner.LastNode() + 1), {0.0, 0.0, 0.0});
    for (int n = 0; n <= refiner.LastNode(); ++n)
        if (refiner.Node(n)) {
            const gsl_Point& p = refiner.NodeCoord(n);
            out[static_cast<std::size_t>(n)] = {p.X(), p.Y(), p.Z()};
        }
    return out;
}

std::set<std::array<double, 6>> FreeSides(const std::vector<std::array<double, 3>>& nodes,
                                          const std::vector<std::array<int, 4>>& elements) {
    std::set<std::array<double, 6>> out;
    for (const auto& [side, n] : SideUses(nodes, elements))
        if (n.first == 1) out.insert(side);
    return out;
}

std::string QuadFaceFault(const std::vector<std::array<double, 3>>& nodes, const std::vector<std::array<int, 4>>& elements,
                          const std::set<std::array<double, 6>>& before) {
    // Two corners at one point (in floats, as the surface joins the nodes): the element is
    // flat and the sides round it are not what they seem.
    for (const auto& c : elements) {
        const int count = c[3] < 0 ? 3 : 4;
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j) {
                const auto &p = nodes[static_cast<std::size_t>(c[static_cast<std::size_t>(i)])],
                           &q = nodes[static_cast<std::size_t>(c[static_cast<std::size_t>(j)])];
                if (float(p[0]) == float(q[0]) && float(p[1]) == float(q[1]) && float(p[2]) == float(q[2]))
                    return "an element has two corners at one point";
            }
    }
    // A triangle of three corners on one line (as the surface stores them) has no area: the
    // tetrahedra cannot stand on it. (A quad with a straight corner is folded, below.)
    int flat = 0;
    for (const auto& c : elements)
        if (c[3] < 0 && !(tri_StoredFlatness(nodes[static_cast<std::size_t>(c[0])], nodes[static_cast<std::size_t>(c[1])],
                                              nodes[static_cast<std::size_t>(c[2])]) > tri_kFlatHeight))
            ++flat;
    if (flat > 0) return std::to_string(flat) + " triangle" + (flat > 1 ? "s" : "") + " of no area";
    // Inside, each side is two triangles', turned opposite ways: two quads on two sides of one
    // node, split along the same diagonal, leave the surface open.
    std::set<std::array<double, 6>> free;
    for (const auto& [side, n] : SideUses(nodes, elements)) {
        if (n.first == 1) free.insert(side);
        else if (n.first != 2 || n.second != 1) return "a side of the quads, split, is not shared by two triangles turned opposite ways";
    }
    if (free != before) return "the quads do not keep the face's boundary";
    int folded = 0;
    for (const auto& c : elements) {
        if (c[3] < 0) continue;
        const double* p[4];
        for (int k = 0; k < 4; ++k) p[k] = nodes[static_cast<std::size_t>(c[static_cast<std::size_t>(k)])].data();
        folded += QuadFolded(p) ? 1 : 0;
    }
    if (folded > 0) return std::to_string(folded) + " quad" + (folded > 1 ? "s" : "") + " folded";
    return "";
}
