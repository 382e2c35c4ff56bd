// The consistency check of the mesh: close node pairs, elements and their neighbours, unused
// nodes and gaps at the boundary.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_MeshRefiner.h"

// Tests the mesh without changing it and returns false as soon as one rule is broken, while still
// going through all the rules. Node pairs come first, then a pass over the elements that also
// marks the nodes they use. Those marks feed the last two passes: unmarked nodes are reported, and
// marked ones are examined for gaps by walking the elements around them in both directions. Faults
// clear the result whether or not m_Debug is set; the flag decides just whether the messages
// naming node numbers are printed.
bool tri_MeshRefiner::CheckMesh() const {
    const btr_Mesh* mesh = TriMesh();
    const int numNodes = mesh->NodeArrayLength(), numElems = mesh->ElementArrayLength();
    bool ok = true;
    auto fault = [&]() -> decltype(pnt_debugPrint)& {
        ok = false;
        return pnt_debugPrint;
    };
    // 1. Close node pairs, found through a grid of cells (not by comparing every pair): a close
    // pair lies in one cell or in two neighbouring ones.
    {
        constexpr double kClose = 1e-10;
        struct Key {
            std::int64_t x, y, z;
            bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
        };
        auto hash = [](const Key& k) {
            return static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full ^
                   static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull;
        };
        // Cells much wider than the distance sought: a node needs the neighbouring cell along an
        // axis only when it lies within that distance of the cell's face.
        constexpr double kCell = 1e-8;
        // Floor, not truncation, keeps the cells equally wide on both sides of zero: -0.5e-8 falls
        // in cell -1, whereas a plain cast would put it in cell 0 together with 0.5e-8.
        auto cell = [](double c) { return static_cast<std::int64_t>(std::floor(c / kCell)); };
        // Gives the cell offsets to search along one axis. For c = 3.005e-8 the cell is 3 and the
        // distance to its lower face 5e-11, below kClose, so lo is -1; the upper face is 9.95e-9
        // away, so hi is 0.
        auto range = [&](double c, std::int64_t k, std::int64_t& lo, std::int64_t& hi) {
            lo = c - static_cast<double>(k) * kCell < kClose ? -1 : 0;
            hi = static_cast<double>(k + 1) * kCell - c < kClose ? 1 : 0;
        };
        // Open addressing: one slot per occupied cell holding the last node put there; the nodes
        // of a cell are chained through `next`.
        std::size_t capacity = 16;
        while (capacity < 2 * static_cast<std::size_t>(numNodes)) capacity *= 2;
        std::vector<Key> keys(capacity);
        std::vector<int> head(capacity, -1), next(static_cast<std::size_t>(numNodes), -1);
        // Returns the slot holding k, or the empty slot where k belongs. The mask replaces a
        // modulo because capacity is a power of two, and the probing ends because at most half the
        // slots are ever filled.
        auto slot = [&](const Key& k) {
            std::size_t i = hash(k) & (capacity - 1);
            while (head[i] >= 0 && !(keys[i] == k)) i = (i + 1) & (capacity - 1);
            return i;
        };
        std::vector<std::pair<int, int>> close;
        // Each node is looked up before it is inserted, so it meets just the nodes with lower
        // numbers: a pair is found once, as (i, j) with i < j, and no node is compared with
        // itself.
        for (int j = 0; j < numNodes; ++j) {
            if (j % 100 == 0) PollInterrupt(__LINE__);
            const btr_Node* n = mesh->Node(j);
            if (!n) continue;
            const gsl_Point& p = n->Coord();
            const Key key{cell(p.X()), cell(p.Y()), cell(p.Z())};
            std::int64_t x0, x1, y0, y1, z0, z1;
            range(p.X(), key.x, x0, x1);
            range(p.Y(), key.y, y0, y1);
            range(p.Z(), key.z, z0, z1);
            for (std::int64_t dx = x0; dx <= x1; ++dx)
                for (std::int64_t dy = y0; dy <= y1; ++dy)
                    for (std::int64_t dz = z0; dz <= z1; ++dz) {
                        const std::size_t at = slot({key.x + dx, key.y + dy, key.z + dz});
                        for (int i = head[at]; i >= 0; i = next[static_cast<std::size_t>(i)])
                            if (mesh->Node(i)->Coord().GetDistance(p) < kClose) close.emplace_back(i, j);
                    }
            const std::size_t at = slot(key);
            keys[at] = key;
            next[static_cast<std::size_t>(j)] = head[at];
            head[at] = j;
        }
        // The grid yields pairs in chain order; sorting makes the report run by node number.
        std::sort(close.begin(), close.end());
        for (const auto& [i, j] : close) {
            fault();
            if (m_Debug) pnt_debugPrint << "\nMesh Error: node " << i << " is too close to node " << j;
        }
    }
    // 2. Elements.
    std::vector<char> used(static_cast<std::size_t>(numNodes), 0);
    for (int e = 0; e < numElems; ++e) {
        if (e % 100 == 0) PollInterrupt(__LINE__);
        const btr_Element* element = mesh->Element(e);
        if (!element) continue;
        const int n[3] = {element->ElemNode(0), element->ElemNode(1), element->ElemNode(2)};
        for (int k : n)
            if (k >= 0 && k < numNodes) used[static_cast<std::size_t>(k)] = 1;
        if (n[0] == n[1] || n[1] == n[2] || n[0] == n[2]) {
            fault();
            Warn("\nMesh Error: an element uses a node more than once\n");
        }
        const bgm_TriElemInfo* info = m_Mesh->ElemInfo(e);
        if (!info) continue;
        const int a[3] = {info->AdjElem(0), info->AdjElem(1), info->AdjElem(2)};
        // A negative neighbour means there is none, so two open sides are not taken for equal
        // neighbours.
        if ((a[0] >= 0 && (a[0] == a[1] || a[0] == a[2])) || (a[1] >= 0 && a[1] == a[2])) {
            fault();
            Warn("\nMesh Error: some neighbours of an element are the same\n");
        }
        // Side k runs from n[k] to n[(k + 1) % 3], and the neighbour must run it the other way.
        // For element (4, 7, 9) and side 0, the neighbour needs 7 directly followed by 4, as in
        // (7, 4, 2).
        for (int k = 0; k < 3; ++k) {
            if (a[k] < 0) continue;
            const btr_Element* other = a[k] < numElems ? mesh->Element(a[k]) : nullptr;
            const int pos = other ? other->GetIndex(n[(k + 1) % 3]) : -1;
            if (pos < 0 || other->ElemNode((pos + 1) % 3) != n[k]) {
                fault();
                Warn("\nMesh Error: adjacent elements do not share same nodes");
            }
        }
    }
    // 3. Unused nodes.
    for (int j = 0; j < numNodes; ++j) {
        if (!mesh->Node(j) || used[static_cast<std::size_t>(j)]) continue;
        fault();
        if (m_Debug) pnt_debugPrint << "\nMesh Error: unused node " << j << " found in mesh";
    }
    // 4. Gaps: a boundary node whose two boundary sides lead to one and the same node.
    for (int j = 0; j < numNodes; ++j) {
        if (j % 100 == 0) PollInterrupt(__LINE__);
        if (!mesh->Node(j) || !used[static_cast<std::size_t>(j)]) continue;
        const int parent = m_Mesh->ParentElem(j);
        if (parent < 0 || parent >= numElems || !mesh->Element(parent) || mesh->Element(parent)->GetIndex(j) < 0) continue;
        // Non-throwing walks (the mesh may be broken).
        auto walk = [&](bool forward, int& last) {
            // Crosses the sides at node j, one element after another, until a side has no
            // neighbour. Coming back to parent means the node is surrounded and has no boundary;
            // the step limit ends walks that circle without meeting parent again.
            int cur = parent;
            for (int steps = 0; steps <= numElems; ++steps) {
                const int k = mesh->Element(cur)->GetIndex(j);
                const int nb = m_Mesh->ElemInfo(cur) ? m_Mesh->ElemInfo(cur)->AdjElem(forward ? k : (k + 2) % 3) : -1;
                if (nb < 0) {
                    last = cur;
                    return true;
                }
                if (nb == parent || nb >= numElems || !mesh->Element(nb) || mesh->Element(nb)->GetIndex(j) < 0)
                    return false;
                cur = nb;
            }
            return false;
        };
        int fwd = -1, bwd = -1;
        // When both walks end in the same element, the node has a single element there, whose
        // other two corners are no gap.
        if (!walk(true, fwd) || !walk(false, bwd) || fwd == bwd) continue;
        // Going forward, the open side leaves j towards the next corner; going backward, it
        // arrives from the corner before j. Hence the offsets 1 and 2.
        const int after = mesh->NodeId(fwd, (mesh->Element(fwd)->GetIndex(j) + 1) % 3);
        const int before = mesh->NodeId(bwd, (mesh->Element(bwd)->GetIndex(j) + 2) % 3);
        if (after == before) {
            fault();
            if (m_Debug)
                pnt_debugPrint << "\nMesh Error: mesh gap found at node " << j << "; and elements " << fwd << " and "
                               << bwd;
        }
    }
    return ok;
}
