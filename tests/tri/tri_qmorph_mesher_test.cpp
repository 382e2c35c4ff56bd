// The QMorph mesher's driver, front table, quad construction and packing, and whole runs on a
// square and an annulus triangulated by the refiner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fixtures/scratch_folder.h"
#include "fixtures/tri_square.h"
#include "gml/debug_capture.h"
#include "mut/impl/mut_MesException.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "tri/impl/tri_QMorphQuality.h"
#include "tri/impl/tri_QMorphSmoother.h"
#include "tri/tri_refiner_meshes.h"

namespace CAE_TEST_FILE {

using tri_test::Refined;

namespace {

tri_QMorphMesher& Q(const Refined& r) { return *static_cast<tri_QMorphMesher*>(r.refiner.get()); }

void FixBoundary(tri_QMorphMesher& q) {
    for (int n = 0; n <= q.LastNode(); ++n)
        if (q.Node(n) && q.BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE) q.SetFixedNode(n, true);
}

// Signed area of a triangle in the xy-plane.
double Area(const tri_QMorphMesher& q, int a, int b, int c) {
    const gsl_Point &pa = q.NodeCoord(a), &pb = q.NodeCoord(b), &pc = q.NodeCoord(c);
    return 0.5 * ((pb.X() - pa.X()) * (pc.Y() - pa.Y()) - (pc.X() - pa.X()) * (pb.Y() - pa.Y()));
}

// Polygons (corner loops, each in the direction that keeps the region on its left) as coarse
// triangles, bound to a QMorph mesher, boundary nodes every h, every size h, refined.
Refined Region(const std::vector<double>& xyz, const std::vector<std::array<int, 3>>& tris,
               const std::vector<std::vector<int>>& loops, double h) {
    Refined r = tri_test::Build(xyz, tris, true, new tri_QMorphMesher());
    tri_QMorphMesher& q = Q(r);
    for (const auto& loop : loops)
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const int from = loop[i], to = loop[(i + 1) % loop.size()];
            const gsl_Point a = q.NodeCoord(from), b = q.NodeCoord(to);
            const int steps = static_cast<int>(std::lround(a.GetDistance(b) / h));
            int prev = from;
            for (int k = 1; k < steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                const gsl_Point p(a.X() + t * (b.X() - a.X()), a.Y() + t * (b.Y() - a.Y()), 0.0);
                prev = q.InsertExteriorEdgeNode(prev, to, &p);
                EXPECT_GE(prev, 0);
                if (prev < 0) return r;
            }
        }
    for (int n = 0; n <= q.LastNode(); ++n)
        if (q.Node(n)) q.SetElemSize(n, h);
    FixBoundary(q);
    EXPECT_TRUE(q.RefineMesh(100));
    return r;
}

Refined Square(double h) {
    return Region({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 3}}, {{0, 1, 2, 3}}, h);
}

// The square [0, side]^2 with the square hole [lo, hi]^2.
Refined SquareWithHole(double side, double lo, double hi, double h) {
    std::vector<double> xyz = {0, 0, 0, side, 0, 0, side, side, 0, 0, side, 0, lo, lo, 0, hi, lo, 0, hi, hi, 0, lo, hi, 0};
    std::vector<std::array<int, 3>> tris;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        tris.push_back({i, j, 4 + j});
        tris.push_back({i, 4 + j, 4 + i});
    }
    return Region(xyz, tris, {{0, 1, 2, 3}, {4, 7, 6, 5}}, h);
}

Refined Annulus(double h) { return SquareWithHole(1.0, 0.3, 0.7, h); }

struct Outcome {
    int quads = 0;
    int acceptable = 0;
};

// The packed result is a valid quad mesh covering the area: every packed element has distinct
// corners in positive order, numbers run without gaps, and the areas add up.
Outcome CheckPacked(const tri_QMorphMesher& q, double area) {
    Outcome out;
    std::vector<int> nodeMap(static_cast<std::size_t>(q.LastNode() + 1));
    std::vector<int> elemMap(static_cast<std::size_t>(q.LastElement() + 1));
    q.ComputeMappingsForMeshPacking(nodeMap.data(), elemMap.data());
    const int packed = q.NumElements() - q.NumQuads();
    std::vector<int> seen(static_cast<std::size_t>(packed), 0);
    double sum = 0.0;
    for (int e = 0; e <= q.LastElement(); ++e) {
        if (!q.Element(e)) {
            EXPECT_EQ(elemMap[e], -1);
            continue;
        }
        EXPECT_TRUE(q.CheckQuadElement(e)) << e;
        const int number = elemMap[e];
        EXPECT_TRUE(number >= 0 && number < packed) << e;
        if (number < 0 || number >= packed) continue;
        ++seen[static_cast<std::size_t>(number)];
        int c[4] = {-1, -1, -1, -1};
        if (!q.ElemConnect(e, c)) {
            ADD_FAILURE() << "no corners for " << e;
            continue;
        }
        const bool quad = q.QElemInfo(e)->Paired();
        const int m = quad ? 4 : 3;
        EXPECT_EQ(number >= q.NumElements() - 2 * q.NumQuads(), quad);
        std::set<int> distinct(c, c + m);
        EXPECT_EQ(static_cast<int>(distinct.size()), m);
        for (int k = 0; k < m; ++k) EXPECT_GE(nodeMap[c[k]], 0);
        // Both halves of a quad give the same packed element; count it once.
        if (quad && q.QElemInfo(e)->Partner() < e) continue;
        for (int k = 0; k < m; ++k) EXPECT_GT(Area(q, c[k], c[(k + 1) % m], c[(k + 2) % m]), 0.0) << "element " << e;
        sum += Area(q, c[0], c[1], c[2]) + (quad ? Area(q, c[0], c[2], c[3]) : 0.0);
        if (quad) {
            ++out.quads;
            tri_QMorphQuality quality(&q);
            if (quality.SetFromQuad(e) && quality.Acceptable()) ++out.acceptable;
        }
    }
    for (int s : seen) EXPECT_EQ(s > 0, true);
    EXPECT_NEAR(sum, area, 1e-9);
    return out;
}

}  // namespace

TEST(TriQMorph, IterationLimitIsTwiceTheTrianglesAtLeast2000) {
    const int cases[][2] = {{0, 2000}, {700, 2000}, {1000, 2000}, {1500, 3000}};
    for (const auto& c : cases) EXPECT_EQ(tri_QMorphMesher::IterationLimit(c[0]), c[1]) << c[0];
}

TEST(TriQMorph, AllQuadsOnSquareAndAnnulus) {
    // Both meshers live at once: nothing of one run is shared with the other.
    Refined square = Square(0.1);
    Refined annulus = Annulus(0.1);
    ASSERT_TRUE(square.refiner && annulus.refiner);
    const struct {
        const char* name;
        Refined* r;
        double area;
    } cases[] = {{"square", &square, 1.0}, {"annulus", &annulus, 1.0 - 0.16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tri_QMorphMesher& q = Q(*c.r);
        EXPECT_TRUE(q.QMorph(false));
        EXPECT_EQ(q.NumFronts(), 0);
        EXPECT_EQ(q.NumTriangles(), 0);
        EXPECT_GT(q.NumQuads(), 0);
        EXPECT_TRUE(q.CheckMesh());
        const Outcome out = CheckPacked(q, c.area);
        EXPECT_EQ(out.quads, q.NumQuads());
        std::printf("[ %s ] %d quads, %d acceptable (%.1f%%)\n", c.name, out.quads, out.acceptable,
                    100.0 * out.acceptable / std::max(1, out.quads));
        EXPECT_GE(out.acceptable, 0.8 * out.quads);
        // A second run finds quads and refuses at once.
        EXPECT_FALSE(q.QMorph(false));
    }
}

TEST(TriQMorph, FrontSetUpRefusals) {
    // A lone triangle: three boundary edges, an odd front.
    Refined odd = tri_test::Build({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}}, true, new tri_QMorphMesher());
    ASSERT_TRUE(odd.refiner);
    EXPECT_FALSE(Q(odd).QMorph(false));
    EXPECT_EQ(Q(odd).NumFronts(), 0);
    EXPECT_EQ(Q(odd).NumQuads(), 0);
    // With triangles allowed the three-edge front closes around the triangle, which stays.
    EXPECT_TRUE(Q(odd).QMorph(true));
    EXPECT_EQ(Q(odd).NumElements(), 1);
    EXPECT_EQ(Q(odd).NumTriangles(), 1);
}

TEST(TriQMorph, QuadPairingPackingAndConnectivity) {
    // Four triangles: cells (0, 1) and (1, 2) of a 2 x 1 grid, each split by its diagonal.
    Refined r = tri_test::Grid(2, 1, 1.0, 0.0, new tri_QMorphMesher());
    ASSERT_TRUE(r.refiner);
    tri_QMorphMesher& q = Q(r);
    ASSERT_EQ(q.NumElements(), 4);
    ASSERT_TRUE(q.AdjacentElems(0, 1));
    EXPECT_TRUE(q.ConstructQuad(0, 1));
    EXPECT_EQ(q.NumQuads(), 1);
    EXPECT_FALSE(q.ConstructQuad(0, 1));
    EXPECT_EQ(q.NumQuads(), 1);
    EXPECT_EQ(q.NumTriangles(), 2);

    std::vector<int> nodeMap(static_cast<std::size_t>(q.LastNode() + 1)), elemMap(4);
    q.ComputeMappingsForMeshPacking(nodeMap.data(), elemMap.data());
    EXPECT_EQ(elemMap, (std::vector<int>{2, 2, 0, 1}));

    int a[4], b[4];
    ASSERT_TRUE(q.ElemConnect(0, a));
    ASSERT_TRUE(q.ElemConnect(1, b));
    // The same quad from either half, starting at a different corner.
    std::vector<int> va(a, a + 4), vb(b, b + 4);
    EXPECT_NE(va, vb);
    std::rotate(vb.begin(), std::find(vb.begin(), vb.end(), a[0]), vb.end());
    EXPECT_EQ(va, vb);
    EXPECT_EQ(std::set<int>(a, a + 4), (std::set<int>{0, 1, 3, 4}));
    int position = -1;
    EXPECT_TRUE(q.ElemConnect(0, a, a[2], position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(q.ElemConnect(0, a, 5, position));
    EXPECT_EQ(position, 4);
    int t[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(q.ElemConnect(2, t));
    EXPECT_EQ(t[3], -1);
    // Sides of a quad are constrained for the mesher; nodes cannot be put on them.
    EXPECT_EQ(q.InsertNodeOnEdge(2, 0, 0.0, false), -1);
    EXPECT_EQ(q.InsertNodeOnEdge(2, 0, 1.0, false), -1);
    double angles[4];
    q.QuadAngles(0, 1, angles);
    for (double angle : angles) EXPECT_NEAR(angle, M_PI / 2, 1e-12);
    EXPECT_NEAR(q.MaxQuadAngle(0), M_PI / 2, 1e-12);

    EXPECT_TRUE(q.RemoveQuad(1));
    EXPECT_EQ(q.NumQuads(), 0);
    EXPECT_FALSE(q.RemoveQuad(1));
}

TEST(TriQMorph, JumpStartSteps) {
    Refined r = tri_test::Grid(4, 4, 0.25, 0.0, new tri_QMorphMesher());
    ASSERT_TRUE(r.refiner);
    tri_QMorphMesher& q = Q(r);
    FixBoundary(q);
    q.SetDesperationLevel(0);
    ASSERT_TRUE(q.SetUpFronts());
    EXPECT_EQ(q.NumFronts(), 1);
    EXPECT_EQ(q.FrontEdgeCount(0), 16);
    EXPECT_EQ(q.FrontEdgeCount(1), -1);
    // Smoothing method 2 is changed to 1 first.
    q.Smoother()->SetSmoothingMethod(2);
    EXPECT_TRUE(q.JumpStart());
    EXPECT_EQ(q.Smoother()->SmoothingMethod(), 1);
    // Then the desperation level rises.
    EXPECT_TRUE(q.JumpStart());
    EXPECT_EQ(q.DesperationLevel(), 1);
    // Desperate, without triangles allowed: give up.
    EXPECT_FALSE(q.JumpStart());
    EXPECT_EQ(q.NumFronts(), 1);
    q.DeleteAllFronts();
    EXPECT_EQ(q.NumFronts(), 0);
    EXPECT_EQ(q.CurrentFront(), -1);
    // Every element slot is free of front edges again.
    for (int e = 0; e <= q.LastElement(); ++e)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(q.QElemInfo(e)->FrontEdge(k), nullptr);
}

TEST(TriQMorph, FrontTableReusesFreedEntries) {
    Refined r = tri_test::Grid(2, 2, 0.5, 0.0, new tri_QMorphMesher());
    ASSERT_TRUE(r.refiner);
    tri_QMorphMesher& q = Q(r);
    EXPECT_EQ(q.NewFront(), 0);
    EXPECT_EQ(q.NewFront(), 1);
    EXPECT_EQ(q.NewFront(), 2);
    q.DeleteFront(1);
    EXPECT_EQ(q.NumFronts(), 2);
    EXPECT_EQ(q.Front(1), nullptr);
    EXPECT_EQ(q.NewFront(), 1);
    EXPECT_EQ(q.Front(1)->Id(), 1);
    EXPECT_EQ(q.NumFronts(), 3);
    q.DeleteAllFronts();
    EXPECT_EQ(q.NumFronts(), 0);
}

TEST(TriQMorph, PostScriptPicture) {
    Refined r = tri_test::Grid(2, 1, 1.0, 0.0, new tri_QMorphMesher());
    ASSERT_TRUE(r.refiner);
    tri_QMorphMesher& q = Q(r);
    ASSERT_TRUE(q.ConstructQuad(0, 1));
    const std::string path = testing::TempDir() + "qmorph_picture.ps";
    auto read = [&]() {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // A box twice as wide as high: landscape, s = min(612 / 1.2, 792 / 2.4).
    {
        DebugCapture capture;
        q.WritePostScript(path.c_str());
        EXPECT_NE(capture.Text().find("Wrote postscript file " + path), std::string::npos);
    }
    const std::string text = read();
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0\n% Postscript file written by Quad Morph mesher\n% Bounds: 0, 0 -> 2, 1\n%\n", 0), 0u);
    EXPECT_NE(text.find("612  0  translate  90 rotate\n330   330  scale\n"), std::string::npos);
    // The quad once, by its lower half, and the lone triangles with three corners.
    EXPECT_NE(text.find("% Elem 0/1: "), std::string::npos);
    EXPECT_EQ(text.find("% Elem 1/0"), std::string::npos);
    EXPECT_NE(text.find("% Elem 2: "), std::string::npos);
    EXPECT_NE(text.find("%\n%\n showpage\n"), std::string::npos);

    // All boundary nodes on one horizontal line: the header only.
    Refined flat = tri_test::Grid(2, 1, 1.0, 0.0, new tri_QMorphMesher());
    for (int n = 3; n < 6; ++n) Q(flat).SetNodeType(n, bgm_INTERIOR_NODE);
    DebugCapture capture;
    Q(flat).WritePostScript(path.c_str());
    EXPECT_NE(capture.Text().find("FAILED to write postscript file: invalid range"), std::string::npos);
    const std::string header = read();
    EXPECT_NE(header.find("% Bounds: 0, 0 -> 2, 0\n%\n"), std::string::npos);
    EXPECT_EQ(header.find("scale"), std::string::npos);
    std::remove(path.c_str());
}

TEST(TriQMorph, QuadDominantWithAnOddBoundary) {
    // A right triangle with 10 + 16 + 13 boundary edges: odd, so all-quad meshing is refused at
    // once and quad-dominant meshing leaves at least one triangle.
    Refined r = Region({0, 0, 0, 1, 0, 0, 0, 1.3, 0}, {{0, 1, 2}}, {{0, 1, 2}}, 0.1);
    ASSERT_TRUE(r.refiner);
    tri_QMorphMesher& q = Q(r);
    {
        tri_test::DebugLevel level(1);
        tri_QMorphMesher probe;
        EXPECT_EQ(probe.QMorphDebug(), 1);
        EXPECT_EQ(probe.DebugFlag(), 0);
    }
    EXPECT_FALSE(q.QMorph(false));
    EXPECT_EQ(q.NumFronts(), 0);
    EXPECT_TRUE(q.QMorph(true));
    EXPECT_EQ(q.NumFronts(), 0);
    EXPECT_GT(q.NumQuads(), 0);
    EXPECT_GE(q.NumTriangles(), 1);
    EXPECT_TRUE(q.CheckMesh());
    const Outcome out = CheckPacked(q, 0.65);
    std::printf("[ odd boundary ] %d quads, %d triangles, %d quads acceptable\n", out.quads, q.NumTriangles(), out.acceptable);
    EXPECT_GE(out.acceptable, 0.8 * out.quads);
}

namespace {
// Every front edge sits in the slot of its front element (and of its back element).
void ExpectFrontsRegistered(const tri_QMorphMesher& q) {
    for (int i = 0; i < q.FrontTableLength(); ++i) {
        const tri_QMorphFront* front = q.Front(i);
        if (!front) continue;
        tri_QMorphFrontEdge* e = front->Current();
        for (int k = 0; k < front->Count(); ++k, e = e->Prev()) {
            int side, back, backSide;
            const int elem = e->FrontAndBackElements(side, back, backSide);
            ASSERT_GE(elem, 0);
            EXPECT_EQ(q.QElemInfo(elem)->FrontEdge(side), e) << "edge from " << e->Node();
            if (back >= 0) {
                EXPECT_EQ(q.QElemInfo(back)->FrontEdge(backSide), e);
            }
        }
    }
    // And no slot holds anything else.
    int held = 0;
    for (int e = 0; e <= q.LastElement(); ++e)
        for (int k = 0; k < 3; ++k)
            if (const tri_QMorphFrontEdge* edge = q.Element(e) ? q.QElemInfo(e)->FrontEdge(k) : nullptr) {
                int a, b;
                ASSERT_TRUE(edge->Nodes(a, b));
                const int u = q.ElemNode(e, k), v = q.ElemNode(e, (k + 1) % 3);
                EXPECT_TRUE((a == u && b == v) || (a == v && b == u));
                ++held;
            }
    EXPECT_GT(held, 0);
}
}  // namespace

TEST(TriQMorph, EditsKeepFrontEdgesInTheirSlots) {
    Refined r = tri_test::Grid(4, 4, 0.25, 0.0, new tri_QMorphMesher());
    ASSERT_TRUE(r.refiner);
    tri_QMorphMesher& q = Q(r);
    FixBoundary(q);
    ASSERT_TRUE(q.SetUpFronts());
    ExpectFrontsRegistered(q);
    // The diagonal of the corner cell: its outer sides are front edges and move with the swap.
    ASSERT_TRUE(q.AdjacentElems(0, 1));
    EXPECT_TRUE(q.Swap(0, 1, -1, tri_UNCONDITIONAL));
    ExpectFrontsRegistered(q);
    // A side holding a front edge is not swapped.
    int side, back, backSide;
    const int elem = q.Front(0)->Current()->FrontAndBackElements(side, back, backSide);
    EXPECT_TRUE(q.ConstrainedElemEdge(elem, side));
    // Splitting an element next to the boundary hands its front edges to the new elements.
    const int e0 = 0;
    const gsl_Point c((q.NodeCoord(q.ElemNode(e0, 0)).X() + q.NodeCoord(q.ElemNode(e0, 1)).X() + q.NodeCoord(q.ElemNode(e0, 2)).X()) / 3,
                      (q.NodeCoord(q.ElemNode(e0, 0)).Y() + q.NodeCoord(q.ElemNode(e0, 1)).Y() + q.NodeCoord(q.ElemNode(e0, 2)).Y()) / 3,
                      0.0);
    const int node = q.InsertPoint(&c, e0, 0.25, false);
    ASSERT_GE(node, 0);
    ExpectFrontsRegistered(q);
    // A node on an interior side, then moved: the caches of the fronts stay honest.
    const int centre = 12;  // node (2, 2) of the grid
    int e, k;
    ASSERT_TRUE(q.BackgroundMesh()->ElementContainingTwoNodes(centre, centre + 1, e, k));
    const int added = q.InsertNodeOnEdge(e, k, 0.5, true);
    EXPECT_GE(added, 0);
    ExpectFrontsRegistered(q);
    tri_QMorphFrontEdge* edge = q.Front(0)->Current();
    const double before = edge->Angle();
    EXPECT_GT(before, 0.0);
    EXPECT_TRUE(q.CheckMesh());
    q.DeleteAllFronts();
}

namespace {

// A square with a square hole whose front has only its four corners, each 270 degrees seen from
// the region, so that no jump-start triangle can be cut from it; centroids of triangles are
// inserted until there are `elements` triangles. Then, with triangles allowed, the fronts are set
// up, the outer one dropped, the smoothing method set to 1 and the mesher made desperate.
Refined DesperateHoleFront(int elements) {
    Refined r = SquareWithHole(1.2, 0.4, 0.8, 0.3);
    tri_QMorphMesher& q = Q(r);
    for (int e = 0; e <= q.LastElement() && q.NumElements() < elements; ++e) {
        if (!q.Element(e)) continue;
        const gsl_Point &a = q.NodeCoord(q.ElemNode(e, 0)), &b = q.NodeCoord(q.ElemNode(e, 1)), &c = q.NodeCoord(q.ElemNode(e, 2));
        const gsl_Point p((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, 0.0);
        EXPECT_GE(q.InsertPoint(&p, e, 0.3, false), 0);
    }
    EXPECT_EQ(q.NumElements(), elements);
    q.SetTrianglesAllowed(true);
    EXPECT_TRUE(q.SetUpFronts());
    EXPECT_EQ(q.NumFronts(), 2);
    for (int i = 0; i < q.FrontTableLength(); ++i)
        if (q.Front(i) && q.FrontEdgeCount(i) != 4) {
            q.Front(i)->DeleteEdges();
            q.DeleteFront(i);
        }
    EXPECT_EQ(q.NumFronts(), 1);
    q.Smoother()->SetSmoothingMethod(1);
    q.SetDesperationLevel(1);
    return r;
}

// Pairs neighbouring lone triangles into quads until there are `quads`.
void PairUntil(tri_QMorphMesher& q, int quads) {
    for (int a = 0; a <= q.LastElement() && q.NumQuads() < quads; ++a) {
        if (!q.Element(a) || q.QElemInfo(a)->Paired()) continue;
        for (int b = a + 1; b <= q.LastElement(); ++b)
            if (q.Element(b) && !q.QElemInfo(b)->Paired() && q.AdjacentElems(a, b) && q.ConstructQuad(a, b)) break;
    }
    EXPECT_EQ(q.NumQuads(), quads);
}

}  // namespace

TEST(TriQMorph, DesperateJumpStartWithTrianglesAllowed) {
    // Too many triangles left (20 of them against 10 quads): give up, fronts kept.
    {
        Refined r = DesperateHoleFront(40);
        tri_QMorphMesher& q = Q(r);
        PairUntil(q, 10);
        ASSERT_EQ(q.NumTriangles(), 20);
        EXPECT_FALSE(q.JumpStart());
        EXPECT_EQ(q.NumFronts(), 1);
        EXPECT_EQ(q.NumElements(), 40);
        EXPECT_EQ(q.Smoother()->SmoothingMethod(), 1);
    }
    // 10 triangles and 10 quads: the fronts go and the rest stays triangles.
    {
        Refined r = DesperateHoleFront(30);
        tri_QMorphMesher& q = Q(r);
        PairUntil(q, 10);
        ASSERT_EQ(q.NumTriangles(), 10);
        q.SetQMorphDebug(1);
        DebugCapture capture;
        EXPECT_TRUE(q.JumpStart());
        EXPECT_NE(capture.Text().find("Deleting fronts and inserting remaining tris during jump start"), std::string::npos);
        EXPECT_EQ(q.NumFronts(), 0);
        EXPECT_EQ(q.NumQuads(), 10);
        EXPECT_EQ(q.NumTriangles(), 10);
        for (int e = 0; e <= q.LastElement(); ++e) {
            if (!q.Element(e)) continue;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(q.QElemInfo(e)->FrontEdge(k), nullptr);
        }
    }
}

namespace {
bool Exists(const char* name) { return std::filesystem::exists(name); }
}  // namespace

TEST(TriQMorph, DebugLevelsSevenAndAssertionPicture) {
    InScratchFolder scratch("qmorph_debug");
    // Level 7 returns after the advance's picture, without clean-up or the final picture; level 2
    // goes on to both.
    for (const int level : {7, 2}) {
        Refined r = Square(0.25);
        tri_QMorphMesher& q = Q(r);
        q.SetQMorphDebug(level);
        DebugCapture capture;
        EXPECT_TRUE(q.QMorph(true));
        EXPECT_EQ(q.NumFronts(), 0);
        EXPECT_TRUE(Exists("mesh_nosmooth.ps"));
        EXPECT_EQ(Exists("mesh.ps"), level == 2);
        EXPECT_EQ(capture.Text().find("Beginning topological cleanup") != std::string::npos, level == 2);
        std::filesystem::remove("mesh_nosmooth.ps");
        std::filesystem::remove("mesh.ps");
    }
    // A failed assertion throws; when debugging it first says so and draws "fatal.ps".
    Refined r = tri_test::Grid(2, 1, 1.0, 0.0, new tri_QMorphMesher());
    ASSERT_TRUE(r.refiner);
    tri_QMorphMesher& q = Q(r);
    EXPECT_NO_THROW(q.QMorphAssert(true, "never"));
    EXPECT_THROW(q.QMorphAssert(false), mut_MesException);
    EXPECT_FALSE(Exists("fatal.ps"));
    q.SetQMorphDebug(1);
    DebugCapture capture;
    EXPECT_THROW(q.QMorphAssert(false, "probe"), mut_MesException);
    EXPECT_NE(capture.Text().find("Failed assertion in QMorph mesher! Throwing exception. (probe)\n"), std::string::npos);
    ASSERT_TRUE(Exists("fatal.ps"));
    std::ifstream in("fatal.ps");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "%!PS-Adobe-3.0");
}

}  // namespace CAE_TEST_FILE
