// Boundary nodes deleted together, where one at a time each would leave its neighbour outside.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_PolygonEars.h"

bool tri_MeshRefiner::DeleteExteriorEdgeNodesTogether(const std::vector<int>& nodes) {
    if (nodes.empty()) return true;
    const std::unordered_set<int> gone(nodes.begin(), nodes.end());
    // A pinched node's other fans would keep it (the walk round it sees one): those are left.
    KnowPinches();
    for (int n : nodes)
        if (!Node(n) || m_Mesh->InsideNode(n) || Pinched(n)) return false;
    // The elements at any of the nodes, and the sides round them, each as its element runs it
    // (counter-clockwise): from each corner the one side leaving it. A corner two sides leave
    // (a seed between two runs of the nodes, the elements at it not all taken) brings in all
    // its elements, so that the loop passes it once.
    std::vector<int> cavity;
    auto take = [&](int n) {
        std::vector<int> fan;
        bool closed = false;
        Fan(n, fan, closed);
        for (int e : fan)
            if (std::find(cavity.begin(), cavity.end(), e) == cavity.end()) cavity.push_back(e);
    };
    for (int n : nodes) take(n);
    std::unordered_map<int, int> next;
    for (int round = 0;; ++round) {
        next.clear();
        std::vector<int> twice;
        for (int e : cavity)
            for (int k = 0; k < 3; ++k) {
                const int nb = m_Mesh->AdjElem(e, k);
                if (nb >= 0 && std::find(cavity.begin(), cavity.end(), nb) != cavity.end()) continue;
                if (!next.emplace(ElemNode(e, k), ElemNode(e, (k + 1) % 3)).second) twice.push_back(ElemNode(e, k));
            }
        if (twice.empty()) break;
        if (round == 8) return false;
        for (int n : twice) take(n);
    }
    // The loops with the nodes dropped; each must turn counter-clockwise (a loop the other way
    // would be a hole the elements enclose) and cut into its corners less two ears.
    std::vector<std::array<int, 3>> tris;
    std::unordered_set<int> walked;
    for (const auto& [start, unused] : next) {
        if (walked.count(start)) continue;
        std::vector<int> loop;
        for (int n = start; !walked.count(n);) {
            walked.insert(n);
            if (!gone.count(n)) loop.push_back(n);
            const auto it = next.find(n);
            if (it == next.end()) return false;
            n = it->second;
            if (n != start && walked.count(n)) return false;
        }
        if (loop.size() < 3) return false;
        std::vector<gsl_Point> at;
        double turn = 0.0;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const gsl_Point &p = NodeCoord(loop[i]), &q = NodeCoord(loop[(i + 1) % loop.size()]);
            turn += p.X() * q.Y() - q.X() * p.Y();
            at.push_back(p);
        }
        if (!(turn > 0.0)) return false;
        std::vector<int> polygon(loop.size());
        for (std::size_t i = 0; i < loop.size(); ++i) polygon[i] = static_cast<int>(i);
        const std::vector<std::array<int, 3>> ears = tri_PolygonEars(at, polygon);
        if (ears.size() + 2 != loop.size()) return false;
        for (const auto& t : ears) tris.push_back({loop[t[0]], loop[t[1]], loop[t[2]]});
    }
    for (int n : nodes)
        if (!walked.count(n)) return false;
    // Every other node of the cavity's elements is a corner of the loops: one inside (an inner
    // node all of whose elements touch the nodes) would be left in no element.
    for (int e : cavity)
        for (int k = 0; k < 3; ++k)
            if (const int n = ElemNode(e, k); !gone.count(n) && !walked.count(n)) return false;
    // A chord that stands for dropped nodes must not join two nodes an element outside the
    // cavity already joins (a pinched corner's other fan): the two would meet there unlinked,
    // a slit or a doubled side.
    auto inside = [&](int e) { return std::find(cavity.begin(), cavity.end(), e) != cavity.end(); };
    std::vector<int> fan;
    for (const auto& t : tris)
        for (int k = 0; k < 3; ++k) {
            const int a = t[static_cast<std::size_t>(k)], b = t[static_cast<std::size_t>((k + 1) % 3)];
            const auto it = next.find(a);
            if (it != next.end() && it->second == b) continue;
            bool closed = false;
            for (int end : {a, b}) {
                Fan(end, fan, closed);
                for (int e : fan)
                    if (!inside(e) && Element(e)->GetIndex(end == a ? b : a) >= 0) return false;
            }
        }
    ReplaceElements(cavity, tris);
    for (int n : nodes) m_Mesh->DeleteNode(n);
    std::unordered_set<int> kept;
    for (const auto& t : tris) kept.insert(t.begin(), t.end());
    for (int n : kept) MakeNodeDelaunayOptimalByAdjSwaps(n);
    return true;
}
