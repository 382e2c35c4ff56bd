// Side edges, quad formation and the special front operations of the QMorph front, on small
// hand-made triangle meshes with fronts built along chosen loops of element sides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "btr/impl/btr_Mesh.h"
#include "mut/impl/mut_MesException.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphFront.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "tri_refiner_meshes.h"

namespace CAE_TEST_FILE {

namespace {

using tri_test::Refined;

constexpr double kDeg = M_PI / 180.0;

struct QMesh {
    Refined r;
    tri_QMorphMesher* m = nullptr;
};

QMesh Wrap(Refined r) {
    QMesh q;
    q.m = static_cast<tri_QMorphMesher*>(r.refiner.get());
    q.r = std::move(r);
    for (int n = 0; n <= q.m->LastNode(); ++n)
        if (q.m->Node(n)) q.m->SetElemSize(n, 1.0);
    return q;
}

QMesh Make(const std::vector<double>& xyz, const std::vector<std::array<int, 3>>& tris) {
    return Wrap(tri_test::Build(xyz, tris, true, new tri_QMorphMesher()));
}

QMesh MakeGrid(int n) { return Wrap(tri_test::Grid(n, n, 1.0, 0.0, new tri_QMorphMesher())); }

// A front along the loop of nodes (each side a -> b must be a side of some element in its own
// order: the unmeshed side lies to the left).
tri_QMorphFront* MakeFront(tri_QMorphMesher* m, const std::vector<int>& loop) {
    tri_QMorphFront* f = m->Front(m->NewFront());
    for (std::size_t k = 0; k < loop.size(); ++k) {
        int e = -1, ia = -1;
        if (!m->BackgroundMesh()->ElementContainingTwoNodes(loop[k], loop[(k + 1) % loop.size()], e, ia)) return nullptr;
        if (!f->AddEdge(e, ia)) return nullptr;
    }
    return f->Close() ? f : nullptr;
}

// The front edge that starts at the node.
tri_QMorphFrontEdge* EdgeAt(tri_QMorphFront* f, int node) {
    tri_QMorphFrontEdge* e = f->Current();
    for (int k = 0; e && k < f->Count(); ++k, e = e->Prev())
        if (e->Node() == node) return e;
    return nullptr;
}

// The ring invariants of a front: links both ways, the front id, count steps around, and every
// edge held in its front element's slot.
void ExpectRing(tri_QMorphMesher* m, tri_QMorphFront* f) {
    tri_QMorphFrontEdge* e = f->Current();
    ASSERT_TRUE(e != nullptr || f->Count() == 0);
    for (int k = 0; k < f->Count(); ++k) {
        ASSERT_NE(e->Prev(), nullptr);
        EXPECT_EQ(e->Prev()->Next(), e);
        EXPECT_EQ(e->Next()->Prev(), e);
        EXPECT_EQ(e->Front(), f->Id());
        int side = -1;
        const int elem = e->FrontElement(side);
        ASSERT_GE(elem, 0) << "edge from node " << e->Node();
        EXPECT_EQ(m->QElemInfo(elem)->FrontEdge(side), e);
        e = e->Prev();
    }
    EXPECT_EQ(e, f->Current());
}

void ExpectQuadsConsistent(tri_QMorphMesher* m) {
    int paired = 0;
    for (int e = 0; e <= m->LastElement(); ++e) {
        if (!m->Element(e)) continue;
        EXPECT_TRUE(m->CheckQuadElement(e)) << "element " << e;
        if (m->QElemInfo(e)->Paired()) ++paired;
    }
    EXPECT_EQ(paired, 2 * m->NumQuads());
    EXPECT_TRUE(m->CheckMesh());
}

// A fan around node 0 at the origin: node 1 at (1, 0), then nodes at the given angles (degrees)
// on the unit circle, each consecutive pair a triangle with node 0; the front runs around it.
QMesh Fan(const std::vector<double>& degrees) {
    std::vector<double> xyz{0, 0, 0, 1, 0, 0};
    std::vector<std::array<int, 3>> tris;
    for (std::size_t k = 0; k < degrees.size(); ++k) {
        xyz.insert(xyz.end(), {std::cos(degrees[k] * kDeg), std::sin(degrees[k] * kDeg), 0.0});
        tris.push_back({0, static_cast<int>(k) + 1, static_cast<int>(k) + 2});
    }
    return Make(xyz, tris);
}

std::vector<int> FanLoop(int n) {
    std::vector<int> loop;
    for (int k = 0; k <= n; ++k) loop.push_back(k);
    return loop;
}

// The quadrilateral (0, 0), (1, 0), C, (0, 1), with C at the given angle (degrees) seen from
// (1, 0) off the base, split along 0-2.
QMesh FourSided(double cornerDegrees) {
    const double t = (180.0 - cornerDegrees) * kDeg;
    return Make({0, 0, 0, 1, 0, 0, 1 + std::cos(t), std::sin(t), 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 3}});
}

}  // namespace

TEST(TriQMorphSideEdges, SmallFrontAngleTakesTheAdjacentFrontEdgeUntouched) {
    // The outer front of a 3 x 3 grid: at the corners the angle is 90 degrees.
    QMesh q = MakeGrid(3);
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4});
    ASSERT_NE(f, nullptr);
    const long swaps = tri_MeshRefiner::SwapTests();
    const int nodes = q.m->NumNodes(), elems = q.m->NumElements();

    tri_QMorphFrontEdge* p = EdgeAt(f, 0);
    const tri_QMorphSide atStart = f->FindSideEdge(p, false, nullptr);
    EXPECT_EQ(atStart.top, 4);
    EXPECT_EQ(atStart.edge, p->Next());
    EXPECT_FALSE(atStart.created);

    tri_QMorphFrontEdge* p2 = EdgeAt(f, 2);
    const tri_QMorphSide atEnd = f->FindSideEdge(p2, true, nullptr);
    EXPECT_EQ(atEnd.top, 7);
    EXPECT_EQ(atEnd.edge, p2->Prev()->Prev());

    EXPECT_EQ(tri_MeshRefiner::SwapTests(), swaps);
    EXPECT_EQ(q.m->NumNodes(), nodes);
    EXPECT_EQ(q.m->NumElements(), elems);
}

TEST(TriQMorphSideEdges, FourEdgeFrontAcceptsTheAdjacentEdgeUpToThreeQuartersPi) {
    struct Row {
        double corner;
        bool withOther;
        bool adjacent;
    };
    // 130 degrees: adjacent only as the second side of a four-edge front (limit 3 pi / 4);
    // alone the limit is 2 pi / 3. 140 degrees: beyond both.
    const Row rows[] = {{130, true, true}, {130, false, false}, {140, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.corner);
        QMesh q = FourSided(row.corner);
        tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2, 3});
        ASSERT_NE(f, nullptr);
        tri_QMorphFrontEdge* p = EdgeAt(f, 0);
        const tri_QMorphSide other = f->FindSideEdge(p, false, nullptr);
        ASSERT_EQ(other.top, 3);
        const tri_QMorphSide side = f->FindSideEdge(p, true, row.withOther ? &other : nullptr);
        if (row.adjacent) {
            EXPECT_EQ(side.top, 2);
            EXPECT_EQ(side.edge, p->Prev()->Prev());
            EXPECT_FALSE(side.created);
        } else {
            EXPECT_NE(side.top, 2);
        }
    }
}

// A front whose count has run past its ring (as one left after a closing on a connector's face
// did): freeing it frees each edge of the ring once, not the ring's first edges again.
TEST(TriQMorphFront, FreeingAFrontCountedPastItsRingFreesEachEdgeOnce) {
    QMesh q = MakeGrid(3);
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4});
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Count(), 12);
    ASSERT_EQ(f->RingEdges().size(), 12u);
    f->SetCount(17);
    EXPECT_EQ(f->RingEdges().size(), 12u);
    f->FreeEdges();
    EXPECT_EQ(f->Count(), 0);
    EXPECT_EQ(f->Current(), nullptr);
}

TEST(TriQMorphSideEdges, TargetDirectionPerpendicularAboveFlatBisectorBelow) {
    // An L-shaped region: the reflex corner at node 4 (270 degrees). The edge to node 3 is
    // perpendicular to the base 4 -> 7, the one to node 0 on the bisector.
    QMesh l = Make({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 0, 2, 0, 1, 2, 0},
                   {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 7}, {3, 7, 6}});
    l.m->SetTrianglesAllowed(true);  // no parity rule between the two
    tri_QMorphFront* fl = MakeFront(l.m, {0, 1, 2, 5, 4, 7, 6, 3});
    ASSERT_NE(fl, nullptr);
    EXPECT_NEAR(EdgeAt(fl, 4)->Angle(), 1.5 * M_PI, 1e-9);
    EXPECT_EQ(fl->FindSideEdge(EdgeAt(fl, 4), false, nullptr).top, 3);

    // A corner of 150 degrees with edges at 75 and 105 degrees: the bisector (75) wins over the
    // perpendicular.
    QMesh c = Fan({75, 105, 150});
    tri_QMorphFront* fc = MakeFront(c.m, FanLoop(4));
    ASSERT_NE(fc, nullptr);
    const tri_QMorphSide side = fc->FindSideEdge(EdgeAt(fc, 0), false, nullptr);
    EXPECT_EQ(side.top, 2);
    EXPECT_FALSE(side.created);
}

TEST(TriQMorphSideEdges, NoEdgeNearTheTargetSwapsAndSplitsOnTheRay) {
    // A straight front at node 0 (target 90 degrees) with triangle edges only far from it: the
    // search widens the middle triangle by a swap with the neighbour on the side nearer the
    // target (after 155 degrees in the first fan, before 30 in the second) and inserts one
    // node on the ray.
    const std::vector<double> fans[] = {{25, 155, 180}, {30, 155, 180}};
    for (const auto& fan : fans) {
        SCOPED_TRACE(fan[0]);
        QMesh q = Fan(fan);
        tri_QMorphFront* f = MakeFront(q.m, FanLoop(4));
        ASSERT_NE(f, nullptr);
        const int nodes = q.m->NumNodes();
        const tri_QMorphSide side = f->FindSideEdge(EdgeAt(f, 0), false, nullptr);
        ASSERT_GE(side.top, 0);
        EXPECT_TRUE(side.created);
        EXPECT_EQ(side.edge, nullptr);
        EXPECT_EQ(q.m->NumNodes(), nodes + 1);
        EXPECT_NEAR(q.m->NodeCoord(side.top).GetX(), 0.0, 1e-9);
        EXPECT_GT(q.m->NodeCoord(side.top).GetY(), 0.05);
        EXPECT_TRUE(q.m->CheckMesh());
        ExpectRing(q.m, f);
    }
}

TEST(TriQMorphSideEdges, NoEdgeNearTheTargetSwapsInTheNodeBeyond) {
    // A straight front at node 0 with triangle edges at 30 and 150 degrees only, and node 5 at
    // (0, 1.2) beyond the middle triangle: a swap joins 0 to 5, which becomes the top node.
    const double c30 = std::cos(30 * kDeg), s30 = std::sin(30 * kDeg);
    QMesh q = Make({0, 0, 0, 1, 0, 0, c30, s30, 0, -c30, s30, 0, -1, 0, 0, 0, 1.2, 0},
                   {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {2, 5, 3}});
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2, 5, 3, 4});
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(tri_test::HasSide(*q.m, 0, 5) || tri_test::HasSide(*q.m, 5, 0));
    const tri_QMorphSide side = f->FindSideEdge(EdgeAt(f, 0), false, nullptr);
    EXPECT_EQ(side.top, 5);
    EXPECT_FALSE(side.created);
    EXPECT_EQ(side.edge, EdgeAt(f, 5));
    EXPECT_EQ(q.m->NumNodes(), 6);
    EXPECT_TRUE(tri_test::HasSide(*q.m, 0, 5) || tri_test::HasSide(*q.m, 5, 0));
    EXPECT_TRUE(q.m->CheckMesh());
    ExpectRing(q.m, f);
}

TEST(TriQMorphSideEdges, AllQuadRefusesASideThatLeavesTwoOddFronts) {
    QMesh q = MakeGrid(3);
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4});
    ASSERT_NE(f, nullptr);
    tri_QMorphFrontEdge* base = EdgeAt(f, 1);
    tri_QMorphFrontEdge* toNode4 = EdgeAt(f, 4);  // side 1-4 cuts off three edges
    tri_QMorphFrontEdge* toNode8 = EdgeAt(f, 8);  // side 1-8 cuts off four
    EXPECT_FALSE(f->SideEdgeParity(toNode4, base, nullptr, false));
    EXPECT_TRUE(f->SideEdgeParity(toNode8, base, nullptr, false));
    EXPECT_TRUE(f->SideEdgeParity(nullptr, base, nullptr, false));
    q.m->SetTrianglesAllowed(false);
    EXPECT_FALSE(f->SideEdgeAcceptable(toNode4, base, nullptr, false));
    EXPECT_TRUE(f->SideEdgeAcceptable(toNode8, base, nullptr, false));
    q.m->SetTrianglesAllowed(true);
    EXPECT_TRUE(f->SideEdgeAcceptable(toNode4, base, nullptr, false));
}

TEST(TriQMorphSideEdges, QuadWithFixedCornersAndAWideTopAngleIsRefused) {
    struct Row {
        double dx, dy;
        bool fixA, fixB, fixC, fixD;
        bool accepted;
    };
    // The top angle at D = (0.4, 0.5) is about 169 degrees; at D = (0, 1) it is 90.
    const Row rows[] = {
        {0.4, 0.5, true, true, true, true, false},
        {0.0, 1.0, true, true, true, true, true},
        {0.4, 0.5, true, true, false, false, true},
        {0.4, 0.5, false, false, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.dx << "," << row.dy << " " << row.fixA << row.fixB << row.fixC << row.fixD);
        QMesh q = Make({0, 0, 0, 1, 0, 0, 1, 1, 0, row.dx, row.dy, 0}, {{0, 1, 3}, {1, 2, 3}});
        const bool fix[4] = {row.fixA, row.fixB, row.fixC, row.fixD};
        for (int n = 0; n < 4; ++n) q.m->SetFixedNode(n, fix[n]);
        tri_QMorphFront* f = q.m->Front(q.m->NewFront());
        EXPECT_EQ(f->QuadAcceptable(0, 1, 2, 3), row.accepted);
    }
}

TEST(TriQMorphSideEdges, FormQuadClosesAFourEdgeFront) {
    QMesh q = FourSided(100);
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2, 3});
    ASSERT_NE(f, nullptr);
    f->FormQuad(EdgeAt(f, 0));
    EXPECT_EQ(q.m->NumQuads(), 1);
    EXPECT_EQ(f->Count(), 0);
    ExpectQuadsConsistent(q.m);
}

TEST(TriQMorphSpecialOps, TriangleWantedOnlyWhenTrianglesAllowed) {
    // One triangle with a 15 degree corner at node 0: a three-edge (odd) front.
    QMesh q = Make({0, 0, 0, 1, 0, 0, std::cos(15 * kDeg), std::sin(15 * kDeg), 0}, {{0, 1, 2}});
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2});
    ASSERT_NE(f, nullptr);
    q.m->SetTrianglesAllowed(false);
    EXPECT_FALSE(f->TriangleWanted(EdgeAt(f, 0)));
    q.m->SetTrianglesAllowed(true);
    EXPECT_TRUE(f->TriangleWanted(EdgeAt(f, 0)));
}

TEST(TriQMorphSpecialOps, MakeTriangleOnAThreeEdgeFrontRemovesTheFront) {
    QMesh q = Make({0, 0, 0, 1, 0, 0, 0.5, 0.8, 0}, {{0, 1, 2}});
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2});
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->MakeTriangle(EdgeAt(f, 0)));
    EXPECT_EQ(f->Count(), 0);
    EXPECT_EQ(q.m->NumElements(), 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(q.m->QElemInfo(0)->FrontEdge(k), nullptr);
}

namespace {

// A 6 x 6 grid with an inner front around the triangle (2, 2), (4, 2), (4, 4): a 45 degree
// corner at node 16 = (2, 2), free neighbours 17 = (3, 2) and 24 = (3, 3).
tri_QMorphFront* InnerCornerFront(tri_QMorphMesher* m) { return MakeFront(m, {16, 17, 18, 25, 32, 24}); }

}  // namespace

TEST(TriQMorphSpecialOps, SeamRemovesTwoFrontEdgesAndOneNode) {
    QMesh q = MakeGrid(6);
    tri_QMorphFront* f = InnerCornerFront(q.m);
    ASSERT_NE(f, nullptr);
    const int nodes = q.m->NumNodes();
    ASSERT_TRUE(f->Seam(EdgeAt(f, 16)));
    EXPECT_EQ(f->Count(), 4);
    EXPECT_EQ(q.m->NumNodes(), nodes - 1);
    ExpectRing(q.m, f);
    int seamed = 0;
    tri_QMorphFrontEdge* e = f->Current();
    for (int k = 0; k < f->Count(); ++k, e = e->Prev()) seamed += e->Seamed() ? 1 : 0;
    EXPECT_EQ(seamed, 2);
    EXPECT_TRUE(q.m->CheckMesh());

    // Too few edges, or a fixed neighbour: no seam.
    QMesh four = FourSided(90);
    tri_QMorphFront* f4 = MakeFront(four.m, {0, 1, 2, 3});
    EXPECT_FALSE(f4->Seam(EdgeAt(f4, 0)));
    QMesh fixedGrid = MakeGrid(6);
    fixedGrid.m->SetFixedNode(24, true);
    tri_QMorphFront* ff = InnerCornerFront(fixedGrid.m);
    EXPECT_FALSE(ff->Seam(EdgeAt(ff, 16)));
    EXPECT_EQ(ff->Count(), 6);
}

TEST(TriQMorphSpecialOps, TransitionsNeedAQuadBehindAndThenReportAChange) {
    struct Row {
        const char* name;
        bool (tri_QMorphFront::*op)(tri_QMorphFrontEdge*);
        int newNodes;  // at least
        int quads;     // at least
    };
    // A split inserts the midpoint of the longer edge and keeps one quad behind it; a seam
    // inserts the midpoints of the quad's diagonal and of the edge and makes two quads of one.
    const Row rows[] = {{"split", &tri_QMorphFront::TransitionSplit, 1, 1},
                        {"seam", &tri_QMorphFront::TransitionSeam, 2, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool quadBehind : {false, true}) {
            QMesh q = MakeGrid(6);
            // The quad (2, 2), (3, 3), (3, 4), (2, 3) behind the edge 24 -> 16.
            if (quadBehind) {
                ASSERT_TRUE(q.m->ConstructQuad(29, 40));
            }
            tri_QMorphFront* f = InnerCornerFront(q.m);
            ASSERT_NE(f, nullptr);
            const int nodes = q.m->NumNodes();
            EXPECT_EQ((f->*row.op)(EdgeAt(f, 16)), quadBehind);
            if (!quadBehind) {
                EXPECT_EQ(q.m->NumNodes(), nodes);
                EXPECT_EQ(f->Count(), 6);
            } else {
                EXPECT_GE(q.m->NumNodes(), nodes + row.newNodes);
                EXPECT_GE(q.m->NumQuads(), row.quads);
            }
            for (int id = 0; id < q.m->FrontTableLength(); ++id)
                if (q.m->Front(id) && q.m->Front(id)->Count() > 0) ExpectRing(q.m, q.m->Front(id));
            ExpectQuadsConsistent(q.m);
        }
    }
}

TEST(TriQMorphSpecialOps, FailThrowsAMeshException) {
    QMesh q = FourSided(90);
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2, 3});
    ASSERT_NE(f, nullptr);
    try {
        f->Fail();
        ADD_FAILURE() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(std::string(e.Reason().c_str()), "");
        EXPECT_EQ(std::string(e.File().c_str()), "tri/impl/tri_QMorphFront");
    }
}

TEST(TriQMorphSpecialOps, JumpStartTriangleClosesTheSharperCorner) {
    // A four-edge front with a 30 degree corner at node 2 = (2, 0) seen from the base 1 -> 2.
    QMesh q = Make({0, 0, 0, 1, 0, 0, 2, 0, 0, 1, std::tan(30 * kDeg), 0}, {{0, 1, 3}, {1, 2, 3}});
    tri_QMorphFront* f = MakeFront(q.m, {0, 1, 2, 3});
    ASSERT_NE(f, nullptr);
    f->SetSelected(EdgeAt(f, 1));
    EXPECT_TRUE(f->JumpStartTriangle());
    EXPECT_EQ(f->Selected(), nullptr);
    EXPECT_EQ(f->Count(), 3);
    EXPECT_EQ(EdgeAt(f, 2), nullptr);  // the corner node left the front
    ExpectRing(q.m, f);
}

TEST(TriQMorphSpecialOps, SeededSquaresMeshThroughSpecialOperationsAndCleanUp) {
    // The unit square with its sides seeded at the steps given (bottom, right, top, left), every
    // boundary node fixed. Graded: the bottom at 0.03, the others at 0.1 - the fronts meet sharp
    // corners and edges of very different lengths, where seams and transitions act. Long and
    // thin: 34, 10, 34, 10 at one step each - the clean-up after the fronts meets quads whose
    // diagonal does not run through the collapsing nodes.
    struct Case {
        const char* name;
        int steps[4];
        double size[4];
        bool cleanUp;
    };
    const Case cases[] = {{"graded", {34, 10, 10, 10}, {0.03, 0.1, 0.1, 0.1}, false},
                          {"long and thin", {34, 10, 34, 10}, {1.0 / 34, 0.1, 1.0 / 34, 0.1}, true}};
    const double corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Case& k : cases) {
        for (const bool allowed : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (allowed ? ", triangles allowed" : ", all quads"));
            auto mesh = std::make_unique<btr_Mesh>();
            for (const auto& c : corner) mesh->AddNode(new btr_Node(c[0], c[1], 0));
            mesh->AddElement(new btr_Element(0, 1, 2));
            mesh->AddElement(new btr_Element(0, 2, 3));
            tri_QMorphMesher m;
            ASSERT_TRUE(m.Initialize(mesh.get(), true, nullptr));
            for (int n = 0; n < 4; ++n) {
                m.SetNodeType(n, bgm_BOUNDARY_NODE);
                m.SetElemSize(n, k.size[0]);
            }
            for (int c = 0; c < 4; ++c) {
                const int to = (c + 1) % 4;
                int prev = c;
                for (int i = 1; i < k.steps[c]; ++i) {
                    const double t = static_cast<double>(i) / k.steps[c];
                    const gsl_Point p(corner[c][0] + t * (corner[to][0] - corner[c][0]),
                                      corner[c][1] + t * (corner[to][1] - corner[c][1]), 0);
                    prev = m.InsertExteriorEdgeNode(prev, to, &p);
                    ASSERT_GE(prev, 0);
                    m.SetElemSize(prev, k.size[c]);
                }
            }
            for (int n = 0; n <= m.LastNode(); ++n)
                if (m.Node(n)) m.SetFixedNode(n, true);
            m.RefineMesh(1000);
            ASSERT_TRUE(m.QMorph(allowed));
            if (k.cleanUp) m.SmoothAndCleanup(allowed);
            EXPECT_GT(m.NumQuads(), 100);
            if (!allowed) {
                EXPECT_EQ(m.NumTriangles(), 0);
            }
            EXPECT_EQ(m.NumFronts(), 0);
            ExpectQuadsConsistent(&m);
        }
    }
}

}  // namespace CAE_TEST_FILE
