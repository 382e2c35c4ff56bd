// The refiner's deletions at pinched nodes, and random deletions, swaps and insertions on small
// meshes (a face with notches and holes, some of its nodes pinched), the invariants checked after
// every step: each element's neighbours name it back across the same side, no element, neighbour
// or parent reaches an empty slot, every node in use has a parent element holding it, and the
// elements keep turning one way. A step may refuse (false) or give up with the fatal mesh error;
// the mesh it leaves must still be sound when it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <set>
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

// An nx by ny jittered grid with the cells cut by alternating diagonals, boundary elements
// peeled off at random while every node keeps one fan: a face with notches. With lift the nodes
// go onto a gentle bowl and the refiner works in space.
Refined RandomMesh(std::mt19937& gen, bool lift, bool pinch) {
    std::uniform_int_distribution<int> side(2, 6);
    const int nx = side(gen), ny = side(gen);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<std::array<double, 3>> p;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const bool inner = i > 0 && j > 0 && i < nx && j < ny;
            const double x = i + (inner ? jitter(gen) : 0.0), y = j + (inner ? jitter(gen) : 0.0);
            p.push_back({x, y, lift ? 0.05 * (x * x + y * y) : 0.0});
        }
    std::vector<std::array<int, 3>> tris;
    std::bernoulli_distribution flip(0.5);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
            if (flip(gen)) {
                tris.push_back({a, b, d});
                tris.push_back({a, d, c});
            } else {
                tris.push_back({a, b, c});
                tris.push_back({b, d, c});
            }
        }
    // Peel: an element goes when every one of its nodes keeps a single fan (its remaining
    // elements joined through shared sides) afterwards; an inner one leaves a hole.
    auto singleFan = [&](const std::vector<std::array<int, 3>>& ts, int node) {
        std::vector<std::array<int, 3>> fan;
        for (const auto& t : ts)
            if (t[0] == node || t[1] == node || t[2] == node) fan.push_back(t);
        if (fan.empty()) return true;
        std::vector<char> seen(fan.size(), 0);
        std::vector<std::size_t> stack{0};
        seen[0] = 1;
        std::size_t reached = 1;
        while (!stack.empty()) {
            const auto i = stack.back();
            stack.pop_back();
            for (std::size_t j = 0; j < fan.size(); ++j) {
                if (seen[j]) continue;
                int shared = 0;
                for (int a : fan[i])
                    for (int b : fan[j]) shared += a == b;
                if (shared == 2) seen[j] = 1, ++reached, stack.push_back(j);
            }
        }
        return reached == fan.size();
    };
    std::uniform_int_distribution<int> peels(0, static_cast<int>(tris.size()) / 3);
    for (int left = peels(gen); left > 0 && tris.size() > 2; --left) {
        std::uniform_int_distribution<std::size_t> pick(0, tris.size() - 1);
        const std::size_t i = pick(gen);
        auto rest = tris;
        const auto t = rest[i];
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        bool ok = true;
        for (int n : t) ok = ok && (pinch || singleFan(rest, n));
        // The face stays one piece.
        if (ok) {
            std::vector<char> seen(rest.size(), 0);
            std::vector<std::size_t> stack{0};
            seen[0] = 1;
            std::size_t reached = 1;
            while (!stack.empty()) {
                const auto a = stack.back();
                stack.pop_back();
                for (std::size_t b = 0; b < rest.size(); ++b) {
                    if (seen[b]) continue;
                    int shared = 0;
                    for (int x : rest[a])
                        for (int y : rest[b]) shared += x == y;
                    if (shared == 2) seen[b] = 1, ++reached, stack.push_back(b);
                }
            }
            if (reached == rest.size()) tris = rest;
        }
    }
    // Pack the nodes the elements use.
    std::vector<int> map(p.size(), -1);
    std::vector<double> xyz;
    int next = 0;
    for (auto& t : tris)
        for (int& n : t) {
            if (map[static_cast<std::size_t>(n)] < 0) {
                map[static_cast<std::size_t>(n)] = next++;
                xyz.insert(xyz.end(), p[static_cast<std::size_t>(n)].begin(), p[static_cast<std::size_t>(n)].end());
            }
            n = map[static_cast<std::size_t>(n)];
        }
    auto r = Build(xyz, tris, !lift);
    if (!r.refiner->BackgroundMesh()) return r;
    for (int n = 0; n <= r->LastNode(); ++n) {
        r->SetElemSize(n, 1.0);
        if (r.refiner->BackgroundMesh()->NodeType(n) == bgm_BOUNDARY_NODE) r->SetFixedNode(n, true);
    }
    return r;
}

struct Trial {
    int steps = 0, refused = 0, fatal = 0;
    std::string broken;
};

// One random run of steps on one mesh.
Trial RunTrial(unsigned seed, bool lift, bool pinch, int steps) {
    std::mt19937 gen(seed);
    Refined r = RandomMesh(gen, lift, pinch);
    Trial out;
    if (!r.refiner->BackgroundMesh()) return out;
    // Jitter can turn a start element round: such a start is no mesh to begin from.
    if (!Broken(*r.refiner, !lift).empty()) return out;
    bgm_TriMesh* m = r->BackgroundMesh();
    auto any = [&](auto&& keep) {
        std::vector<int> list;
        for (int n = 0; n <= r->LastNode(); ++n)
            if (r->Node(n) && keep(n)) list.push_back(n);
        if (list.empty()) return -1;
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(gen)];
    };
    auto anyElem = [&]() {
        std::vector<int> list;
        for (int e = 0; e <= r->LastElement(); ++e)
            if (r->Element(e)) list.push_back(e);
        if (list.empty()) return -1;
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(gen)];
    };
    std::uniform_int_distribution<int> op(0, 7);
    for (int s = 0; s < steps && r->NumElements() > 1; ++s) {
        const int what = op(gen);
        std::ostringstream step;
        bool done = true;
        try {
            if (what <= 1) {
                const int n = any([&](int n) { return !m->InsideNode(n); });
                if (n < 0) continue;
                step << "DeleteExteriorEdgeNode(" << n << ")";
                done = r->DeleteExteriorEdgeNode(n);
            } else if (what == 2) {
                const int n = any([&](int n) { return m->InsideNode(n); });
                if (n < 0) continue;
                step << "DeleteInteriorNode(" << n << ")";
                done = r->DeleteInteriorNode(n);
            } else if (what == 3) {
                const int e = anyElem();
                const int k = std::uniform_int_distribution<int>(0, 2)(gen);
                const int nb = m->AdjElem(e, k);
                if (nb < 0) continue;
                const auto c = static_cast<tri_swap_criterion>(std::uniform_int_distribution<int>(0, 2)(gen));
                step << "Swap(" << e << ", " << nb << ", " << k << ", " << c << ")";
                done = r->Swap(e, nb, k, c);
            } else if (what == 4) {
                const int n = any([](int) { return true; });
                step << "MakeNodeDelaunayOptimalByAdjSwaps(" << n << ")";
                r->MakeNodeDelaunayOptimalByAdjSwaps(n);
            } else if (what == 5) {
                // A new node on a boundary side, a little inside its chord.
                const int e = anyElem();
                int k = -1;
                for (int j = 0; j < 3 && k < 0; ++j)
                    if (m->AdjElem(e, j) < 0) k = j;
                if (k < 0) continue;
                const int a = r->ElemNode(e, k), b = r->ElemNode(e, (k + 1) % 3);
                const gsl_Point &pa = r->NodeCoord(a), &pb = r->NodeCoord(b);
                const gsl_Point p((pa.X() + pb.X()) / 2, (pa.Y() + pb.Y()) / 2, (pa.Z() + pb.Z()) / 2);
                step << "InsertExteriorEdgeNode(" << a << ", " << b << ")";
                const int n = r->InsertExteriorEdgeNode(a, b, &p);
                done = n >= 0;
                if (done) r->SetNodeType(n, bgm_BOUNDARY_NODE);
            } else if (what == 6) {
                const int e = anyElem();
                const gsl_Point &a = r->NodeCoord(r->ElemNode(e, 0)), &b = r->NodeCoord(r->ElemNode(e, 1)),
                                &c = r->NodeCoord(r->ElemNode(e, 2));
                const gsl_Point p((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3);
                step << "InsertPoint(" << e << ")";
                r->InsertPoint(&p, e, 1.0, false);
            } else {
                std::vector<int> two;
                for (int i = 0; i < 2; ++i)
                    if (const int n = any([&](int n) { return !m->InsideNode(n); }); n >= 0) two.push_back(n);
                std::sort(two.begin(), two.end());
                two.erase(std::unique(two.begin(), two.end()), two.end());
                step << "DeleteExteriorEdgeNodesTogether(" << two.size() << " nodes)";
                done = r->DeleteExteriorEdgeNodesTogether(two);
            }
        } catch (const mut_MesException&) {
            // The job drops the face's refiner after the fatal error: the trial ends there.
            ++out.fatal;
            return out;
        }
        ++out.steps;
        if (!done) ++out.refused;
        if (std::string b = Broken(*r.refiner, !lift); !b.empty()) {
            out.broken = "after step " + std::to_string(s) + " " + step.str() + ": " + b;
            return out;
        }
    }
    return out;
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

// The hexagon's boundary nodes 1, 3 and 5 deleted together take every element, the centre's
// too: cut anew between 2, 4 and 6, the centre would be in no element, its parent a slot gone.
// Refused, the mesh as it was.
TEST(TriRefinerPinch, NodesTogetherKeepAnInnerNodeTheyWouldLeaveInNoElement) {
    auto r = tri_test::Hexagon();
    EXPECT_FALSE(r->DeleteExteriorEdgeNodesTogether({1, 3, 5}));
    EXPECT_EQ(r->NumElements(), 6);
    EXPECT_EQ(Broken(*r.refiner, true), "");
    // Two of them leave the centre on the loop: that is done.
    ASSERT_TRUE(r->DeleteExteriorEdgeNodesTogether({1, 3}));
    EXPECT_EQ(r->Node(1), nullptr);
    EXPECT_EQ(r->Node(3), nullptr);
    EXPECT_EQ(Broken(*r.refiner, true), "");
}

TEST(TriRefinerFuzz, RandomStepsKeepTheMeshSound) {
    DebugCapture quiet;
    const char* many = std::getenv("TRI_REFINER_FUZZ_TRIALS");
    const int trials = many ? std::atoi(many) : 300;
    int steps = 0, refused = 0, fatal = 0;
    for (bool pinch : {false, true})
    for (bool lift : {false, true})
        for (int seed = 1; seed <= trials; ++seed) {
            const Trial t = RunTrial(static_cast<unsigned>(seed), lift, pinch, 40);
            steps += t.steps, refused += t.refused, fatal += t.fatal;
            EXPECT_EQ(t.broken, "") << "seed " << seed << (lift ? " (in space)" : " (planar)") << (pinch ? ", pinched" : "");
        }
    // The table does work: most steps are made, not refused.
    EXPECT_GT(steps - refused, steps / 3);
    RecordProperty("steps", steps);
    RecordProperty("fatal", fatal);
}

}  // namespace CAE_TEST_FILE
