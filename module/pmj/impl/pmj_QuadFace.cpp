#include "pmj/impl/pmj_QuadFace.h"

#include <algorithm>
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
