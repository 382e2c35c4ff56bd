// The refiner's deletions at pinched nodes, the mesh's invariants checked after them: each
// element's neighbours name it back across the same side, no element, neighbour or parent reaches
// an empty slot, every node in use has a parent element holding it, and the elements keep
// turning one way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "gml/debug_capture.h"
#include "mut/impl/mut_MesException.h"
#include "tri_refiner_meshes.h"

namespace CAE_TEST_FILE {

using tri_test::Build;
using tri_test::Refined;

namespace {

// The first broken invariant, or empty.
std::string Broken(const tri_MeshRefiner& r, bool planar) {
    const bgm_TriMesh* m = r.BackgroundMesh();
    const btr_Mesh* t = r.TriMesh();
    const int elems = t->ElementArrayLength(), nodes = t->NodeArrayLength();
    std::ostringstream out;
    auto live = [&](int n) { return n >= 0 && n < nodes && t->Node(n) && m->NodeInfo(n); };
    std::vector<char> used(static_cast<std::size_t>(nodes), 0);
    for (int e = 0; e < elems; ++e) {
        const btr_Element* el = t->Element(e);
        if (!el) {
            if (m->ElemInfo(e)) out << "element " << e << " gone, its information kept";
            if (!out.str().empty()) return out.str();
            continue;
        }
        const bgm_TriElemInfo* info = m->ElemInfo(e);
        if (!info) return "element " + std::to_string(e) + " without information";
        int n[3];
        for (int k = 0; k < 3; ++k) {
            n[k] = el->ElemNode(k);
            if (!live(n[k])) return "element " + std::to_string(e) + " names the empty node " + std::to_string(n[k]);
            used[static_cast<std::size_t>(n[k])] = 1;
        }
        if (n[0] == n[1] || n[1] == n[2] || n[0] == n[2]) return "element " + std::to_string(e) + " repeats a node";
        if (planar) {
            const gsl_Point &a = t->Node(n[0])->Coord(), &b = t->Node(n[1])->Coord(), &c = t->Node(n[2])->Coord();
            // Three nodes on one line may come out a rounding error either way (the refiner's own
            // tests count that as on the line): only a turn beyond that is a fault.
            const double area = (b.X() - a.X()) * (c.Y() - a.Y()) - (b.Y() - a.Y()) * (c.X() - a.X());
            const double span = std::max({a.GetDistance(b), b.GetDistance(c), c.GetDistance(a)});
            if (!(area > -1e-12 * span * span)) return "element " + std::to_string(e) + " turned round";
        }
        for (int k = 0; k < 3; ++k) {
            const int adj = info->AdjElem(k);
            if (adj < 0) continue;
            if (adj >= elems || !t->Element(adj) || !m->ElemInfo(adj)) {
                out << "element " << e << " side " << k << " reaches the empty slot " << adj;
                return out.str();
            }
            const btr_Element* other = t->Element(adj);
            const int pos = other->GetIndex(n[(k + 1) % 3]);
            if (pos < 0 || other->ElemNode((pos + 1) % 3) != n[k] || m->ElemInfo(adj)->AdjElem(pos) != e) {
                out << "elements " << e << " and " << adj << " are not neighbours both ways";
                return out.str();
            }
        }
    }
    for (int j = 0; j < nodes; ++j) {
        if (!t->Node(j)) {
            if (m->NodeInfo(j)) return "node " + std::to_string(j) + " gone, its information kept";
            continue;
        }
        if (!m->NodeInfo(j)) return "node " + std::to_string(j) + " without information";
        const int parent = m->ParentElem(j);
        if (!used[static_cast<std::size_t>(j)]) return "node " + std::to_string(j) + " in no element";
        if (parent < 0 || parent >= elems || !t->Element(parent) || t->Element(parent)->GetIndex(j) < 0)
            return "node " + std::to_string(j) + " has the parent " + std::to_string(parent) + " that does not hold it";
    }
    return {};
}

}  // namespace

// Two fans meet at node 0 on the boundary, as display facets have them where two loops of a face
// share a vertex: below it a, c, b (nodes 1, 2, 3), above it e, g, f (nodes 4, 5, 6), each fan
// two elements with 0 two-valent in it. A walk round node 0 sees only the fan of its parent
// element; deleting it there used to free its slot while the other fan still named it, and the
// next swap over there read a node that was gone.
TEST(TriRefinerPinch, ANodeOfTwoFansLeavesBothBeforeItGoes) {
    const std::vector<double> xyz{0, 0, 0, -1, 0, 0, 0, -1, 0, 1, 0, 0, 1, 1, 0, 0, 2, 0, -1, 1, 0};
    const std::vector<std::array<int, 3>> tris{{1, 2, 0}, {0, 2, 3}, {0, 4, 5}, {0, 5, 6}};
    {
        auto r = Build(xyz, tris);
        ASSERT_TRUE(r->BackgroundMesh());
        EXPECT_TRUE(r->Pinched(0));
        for (int n = 1; n <= 6; ++n) EXPECT_FALSE(r->Pinched(n)) << n;
        ASSERT_TRUE(r->DeleteExteriorEdgeNode(0));
        EXPECT_EQ(r->Node(0), nullptr);
        EXPECT_EQ(Broken(*r.refiner, true), "");
        // Both fans closed over the node: a, c, b and e, g, f are two triangles now.
        EXPECT_EQ(r->NumElements(), 2);
        EXPECT_TRUE(tri_test::HasSide(*r.refiner, 3, 1));
        EXPECT_TRUE(tri_test::HasSide(*r.refiner, 6, 4));
        // The swaps the crash came from: round a node of the other fan.
        r->MakeNodeDelaunayOptimalByAdjSwaps(5);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        // Deleted together with a node beside it, the pinched node is left alone: the cavity
        // round it would take one of its fans.
        auto r = Build(xyz, tris);
        EXPECT_FALSE(r->DeleteExteriorEdgeNodesTogether({0, 1}));
        EXPECT_EQ(r->NumElements(), 4);
        EXPECT_EQ(Broken(*r.refiner, true), "");
    }
    {
        // Not pinched: a node whose fan is all its elements (the hexagon's centre, a corner).
        auto r = tri_test::Hexagon();
        for (int n = 0; n <= 6; ++n) EXPECT_FALSE(r->Pinched(n)) << n;
    }
}

}  // namespace CAE_TEST_FILE
