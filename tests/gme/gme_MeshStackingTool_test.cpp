/*
 * Checks how elements are renumbered so that a chosen reference face becomes local face 1 on
 * hexahedra, or a chosen edge becomes local edge 2 on quadrilaterals. The first tests call the
 * static table functions with plain index arrays, compare exact permutations and then re-derive
 * the hexahedron turns from geometry. The later ones build small meshes, hand the tool a list of
 * elements plus one reference, and read the stored rows back. Connectivity changes in place inside
 * the mesh, so rows are copied before a call, and the change counter shows whether the mesh was
 * touched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/cmdC/cmdC_WIP.h"
#include "gme/impl/gme_MeshStackingTool.h"
#include "gme_StackMeshes.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

using T = gme_MeshStackingTool;

// Prefills the output with -7, a number that no connectivity in these tests contains. A slot the
// table function leaves alone therefore stays visible, and a result made up of -7 alone means that
// nothing was written.
std::vector<int> Reoriented(unsigned refId, bool gasket, std::vector<int> conn, shp_PrimitiveEnum shape, bool flip) {
    std::vector<int> out(conn.size(), -7);
    T::GetReorientedElemConnectivity(refId, gasket, conn.data(), static_cast<unsigned>(conn.size()), shape,
                                     out.data(), flip);
    return out;
}

// Node numbers start at 100 so that they differ from slot positions: Iota(4) is 100, 101, 102,
// 103. A function that returned slots in place of the node numbers stored in them would fail the
// comparison.
std::vector<int> Iota(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = 100 + i;
    return v;
}

TEST(GmeReorientTables, ConnectivityAndFaceIdCases) {
    const std::vector<int> hex = Iota(8);
    // Old nodes 0 to 3 end up in slots 4 to 7, and old nodes 4 to 7 in slots 0 to 3. Faces 0 and 1
    // therefore trade places, and the side faces get new numbers as well, as with old face 3
    // becoming 5.
    EXPECT_EQ(Reoriented(0, false, hex, shp_HEX8, false), (std::vector<int>{105, 104, 107, 106, 101, 100, 103, 102}));
    EXPECT_EQ(T::GetReorientedFaceId(0, 0, shp_HEX8, false, false), 1u);
    EXPECT_EQ(T::GetReorientedFaceId(0, 1, shp_HEX8, false, false), 0u);
    EXPECT_EQ(T::GetReorientedFaceId(0, 3, shp_HEX8, false, false), 5u);
    // Reference face 1 is already the target, so both the nodes and the face numbers map to
    // themselves.
    EXPECT_EQ(Reoriented(1, false, hex, shp_HEX8, false), hex);
    for (unsigned f = 0; f < 6; ++f) EXPECT_EQ(T::GetReorientedFaceId(1, f, shp_HEX8, false, false), f);
    // A hexahedron refId beyond its faces writes nothing.
    EXPECT_EQ(Reoriented(6, false, hex, shp_HEX8, false), std::vector<int>(8, -7));

    const std::vector<int> quad = {0, 1, 2, 3};
    // For quadrilaterals the ids count edges. Reference edge 0 rotates the row by two, so nodes 0
    // and 1 move to slots 2 and 3, which is edge 2.
    EXPECT_EQ(Reoriented(0, false, quad, shp_QUAD4, false), (std::vector<int>{2, 3, 0, 1}));
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(T::GetReorientedFaceId(0, i, shp_QUAD4, false, false), (i + 2) % 4);
    // With the gasket argument set, the row is reversed instead of rotated. Nodes 0 and 1 still
    // land on edge 2, now in slots 3 and 2, but the winding is the opposite one.
    EXPECT_EQ(Reoriented(0, true, quad, shp_QUAD4, false), (std::vector<int>{3, 2, 1, 0}));
    // Mid-side nodes have to follow their corners. Slot 4 lies between the new corners 103 and
    // 102, whose mid-side node in the input was 106, so 106 moves there from slot 6.
    EXPECT_EQ(Reoriented(0, false, Iota(8), shp_QUAD8, true),
              (std::vector<int>{103, 102, 101, 100, 106, 105, 104, 107}));

    const std::vector<int> wedge = Iota(6);
    // The loop shows that the reference id has no influence on a wedge: each of the six values
    // gives the same full reversal.
    for (unsigned r = 0; r < 6; ++r)
        EXPECT_EQ(Reoriented(r, false, wedge, shp_WEDGE6, false),
                  (std::vector<int>{105, 104, 103, 102, 101, 100}));
    EXPECT_EQ(Reoriented(3, false, Iota(15), shp_WEDGE15, false),
              (std::vector<int>{105, 104, 103, 102, 101, 100, 110, 109, 111, 107, 106, 108, 114, 113, 112}));

    const std::vector<int> tri = {4, 5, 6};
    // A triangle keeps its row unless flip is set, and its edges map to 0 whichever edge is asked
    // for, even with both flags on.
    EXPECT_EQ(Reoriented(2, false, tri, shp_TRI3, false), tri);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(T::GetReorientedFaceId(2, i, shp_TRI3, false, false), 0u);
    EXPECT_EQ(Reoriented(0, false, tri, shp_TRI3, true), (std::vector<int>{6, 5, 4}));
    EXPECT_EQ(T::GetReorientedFaceId(0, 1, shp_TRI3, true, true), 0u);
    EXPECT_EQ(T::GetReorientedFaceId(0, 0, shp_QUAD4, true, false), 2u);
    // Shapes the tables do not cover write nothing and map to 0.
    EXPECT_EQ(Reoriented(0, false, Iota(4), shp_TET4, false), std::vector<int>(4, -7));
    EXPECT_EQ(T::GetReorientedFaceId(0, 2, shp_TET4, false, false), 0u);
}

// Positions of a unit cube's nodes in 20-node order (mid-side nodes at the edge mid-points).
std::vector<std::array<double, 3>> Hex20Points() {
    // Corners come first, then twelve mid-side nodes in the order of the corner pairs in mids.
    // Pair m gives node 8 + m: pair 3 is corners 0 and 3, so node 11 sits at (0, 0.5, 0).
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int mids[12][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6}, {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    std::vector<std::array<double, 3>> p;
    for (const auto& x : c) p.push_back({x[0], x[1], x[2]});
    for (const auto& m : mids)
        p.push_back({(c[m[0]][0] + c[m[1]][0]) / 2, (c[m[0]][1] + c[m[1]][1]) / 2, (c[m[0]][2] + c[m[1]][2]) / 2});
    return p;
}

// Triple product of the edges from slot 0 to slots 1, 3 and 4. The unit cube in its natural order
// gives (1,0,0), (0,1,0), (0,0,1) and a result of 1; a mirrored numbering would give a negative
// one. The entries of row index p directly, so p must be ordered by node number.
double CornerVolumeSign(const std::vector<std::array<double, 3>>& p, const int* row) {
    auto d = [&](int a, int b, int k) { return p[static_cast<std::size_t>(row[b])][k] - p[static_cast<std::size_t>(row[a])][k]; };
    const double ux = d(0, 1, 0), uy = d(0, 1, 1), uz = d(0, 1, 2);
    const double vx = d(0, 3, 0), vy = d(0, 3, 1), vz = d(0, 3, 2);
    const double wx = d(0, 4, 0), wy = d(0, 4, 1), wz = d(0, 4, 2);
    return ux * (vy * wz - vz * wy) - uy * (vx * wz - vz * wx) + uz * (vx * wy - vy * wx);
}

// Returns a set so that two faces compare equal whatever their starting corner or winding.
std::set<int> FaceNodeSet(const shp_Topology* shape, const int* row, int face) {
    int nodes[shp_Topology::kMaxNodes];
    const int n = shape->FaceConnectivity(row, face, nodes);
    return std::set<int>(nodes, nodes + n);
}

// Derives its expectations from topology and coordinates instead of a second copy of the tables,
// so a wrong table entry cannot be hidden by the same slip in the expected values.
TEST(GmeReorientTables, EveryHexFaceTurnsOntoFaceOneKeepingTheVolumeSign) {
    const auto p = Hex20Points();
    for (shp_PrimitiveEnum shape : {shp_HEX8, shp_HEX20}) {
        const shp_Topology* topo = shp_Topology::Standard(shape);
        const int n = topo->NumNodes();
        // With the identity row, a node number is also its slot and its index into p. The
        // eight-node shape simply uses the first eight points.
        const std::vector<int> conn = [&] {
            std::vector<int> v(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
            return v;
        }();
        for (unsigned r = 0; r < 6; ++r) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " refId " << r);
            const std::vector<int> out = Reoriented(r, false, conn, shape, false);
            // A positive sign shows the turn is a rotation and not a mirror image. The set
            // comparison below it shows a true permutation: no node lost or doubled and no -7 left
            // over.
            EXPECT_GT(CornerVolumeSign(p, out.data()), 0.0);
            EXPECT_EQ(std::set<int>(out.begin(), out.end()), std::set<int>(conn.begin(), conn.end()));
            for (int f = 0; f < 6; ++f) {
                // g is the number that old face f carries after the turn. Looking up g in the new
                // row must give the nodes that f had in the old one, which ties the face table to
                // the connectivity table.
                const unsigned g = T::GetReorientedFaceId(r, static_cast<unsigned>(f), shape, false, false);
                EXPECT_EQ(FaceNodeSet(topo, out.data(), static_cast<int>(g)), FaceNodeSet(topo, conn.data(), f))
                    << "face " << f;
            }
            EXPECT_EQ(FaceNodeSet(topo, out.data(), 1), FaceNodeSet(topo, conn.data(), static_cast<int>(r)));
            if (shape == shp_HEX20) {
                // Every mid-side node still lies between the corners its slot names.
                for (int m = 8; m < 20; ++m) {
                    int ends[3];
                    bool found = false;
                    for (int f = 0; f < 6 && !found; ++f)
                        for (int e = 0; e < 4 && !found; ++e) {
                            // An edge with three nodes stores its middle node at index 1 and its
                            // ends at 0 and 2. The search stops at the first edge whose middle
                            // slot is m, since the neighbouring face would offer the same edge
                            // again.
                            const int k = topo->EdgeConnectivity(f, e, ends);
                            if (k == 3 && ends[1] == m) {
                                found = true;
                                for (int x = 0; x < 3; ++x)
                                    EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(out[m])][x],
                                                     (p[static_cast<std::size_t>(out[ends[0]])][x] +
                                                      p[static_cast<std::size_t>(out[ends[2]])][x]) / 2);
                            }
                        }
                    // Without this check, a slot that no edge names would pass without being
                    // compared.
                    EXPECT_TRUE(found) << m;
                }
            }
        }
    }
}

// --- The tool ----------------------------------------------------------------------------------

std::vector<int> Row(const bme_Mesh& mesh, unsigned e) {
    // Returns a copy, so a row taken before OrientElements still holds the old nodes afterwards.
    const bme_ElementClass* cls = mesh.GetElementData().GetElemClass(e);
    const int* row = mesh.GetElementData().GetElemConnectivity(e);
    return std::vector<int>(row, row + cls->NumNodesPerElem());
}

float Z(const bme_Mesh& mesh, int node) {
    float xyz[3];
    mesh.GetNodeData().GetNodalCoord(static_cast<unsigned>(node), xyz);
    return xyz[2];
}

// The local face of element e whose corners all lie at height z.
unsigned FaceAtHeight(const bme_Mesh& mesh, unsigned e, float z) {
    // Compares heights exactly, which works for meshes whose nodes sit on whole-number
    // coordinates. It looks at corners alone and returns the first match, or 99 when no face fits,
    // a value that fails both kinds of check made by the callers.
    const shp_Topology* s = mesh.GetElementData().GetElemClass(e)->GetShape();
    const int* row = mesh.GetElementData().GetElemConnectivity(e);
    for (int f = 0; f < s->GetNumFaces(); ++f) {
        bool all = true;
        for (int k = 0; k < s->NumFaceCorners(f); ++k) all = all && Z(mesh, row[s->FaceCorner(f, k)]) == z;
        if (all) return static_cast<unsigned>(f);
    }
    return 99;
}

bme_FEMElemList All(const bme_Mesh& mesh) {
    bme_FEMElemList l(&mesh);
    l.SetAll();
    return l;
}

TEST(GmeMeshStackingTool, SingleHexahedronTurnsItsReferenceFaceOntoFaceOne) {
    auto mesh = tst_stack::HexBlock(1, 1, 1, [](unsigned) { return 1u; });
    const std::vector<int> before = Row(*mesh, 0);
    const unsigned counter = mesh->GetChangeCounter();
    T tool(mesh.get());
    tool.OrientElements(All(*mesh), ElementFaceEdge(0, 0));
    const std::vector<int>& c = before;
    EXPECT_EQ(Row(*mesh, 0), (std::vector<int>{c[5], c[4], c[7], c[6], c[1], c[0], c[3], c[2]}));
    // The counter moves by one per call and not per changed element. The second call below raises
    // it again although the row stays the same.
    EXPECT_EQ(mesh->GetChangeCounter(), counter + 1);
    EXPECT_FALSE(mesh->HasInverseConnectivity());

    // A reference that is already face 1 changes no node.
    const std::vector<int> now = Row(*mesh, 0);
    tool.OrientElements(All(*mesh), ElementFaceEdge(0, 1));
    EXPECT_EQ(Row(*mesh, 0), now);
    EXPECT_EQ(mesh->GetChangeCounter(), counter + 2);
}

TEST(GmeMeshStackingTool, ScrambledBlockPointsEveryFaceOneTowardsTheReference) {
    for (unsigned seed : {1u, 2u, 3u}) {
        auto mesh = tst_stack::ScrambledHexBlock(3, 2, 4, seed);
        // The block's local numbering is scrambled, so the face of element 0 on the ground has to
        // be looked up before it can serve as the reference.
        const unsigned bottom = FaceAtHeight(*mesh, 0, 0.0f);
        ASSERT_LT(bottom, 6u);
        T tool(mesh.get());
        EXPECT_TRUE(tool.ElemDomainIsConnected(All(*mesh), ElementFaceEdge(0, bottom)));
        tool.OrientElements(All(*mesh), ElementFaceEdge(0, bottom));
        const auto p = [&] {
            std::vector<std::array<double, 3>> pts(mesh->GetNumNodes());
            for (unsigned i = 0; i < mesh->GetNumNodes(); ++i) {
                float x[3];
                mesh->GetNodeData().GetNodalCoord(i, x);
                pts[i] = {x[0], x[1], x[2]};
            }
            return pts;
        }();
        for (unsigned e = 0; e < mesh->GetNumElems(); ++e) {
            const std::vector<int> row = Row(*mesh, e);
            // Slots 0 and 4 lie at opposite ends of the direction that runs from face 0 to face 1.
            // The smaller height is thus the element's underside, whichever way it points, and
            // face 1 must be the one found there.
            const float low = std::min(Z(*mesh, row[0]), Z(*mesh, row[4]));
            EXPECT_EQ(FaceAtHeight(*mesh, e, low), 1u) << "element " << e;
            EXPECT_GT(CornerVolumeSign(p, row.data()), 0.0) << "element " << e;
        }
    }
}

TEST(GmeMeshStackingTool, ReferenceOnANeighbourMovesOntoTheDomain) {
    auto mesh = tst_stack::HexBlock(1, 1, 2, [](unsigned) { return 1u; });
    bme_FEMElemList upper(mesh.get());
    upper.Set(1);
    T tool(mesh.get());
    ElementFaceEdge ref(0, 1);  // top of the lower element, below the upper one
    // The reference names element 0, which is not in the list. The call rewrites it in place to
    // the same physical face seen from the listed side: element 1, face 0.
    EXPECT_TRUE(tool.RefEntityInDomain(upper, ref));
    EXPECT_EQ(ref.Element(), 1u);
    EXPECT_EQ(ref.Face(), 0u);
    ElementFaceEdge between(0, 1);
    // Here both elements that share the face belong to the domain, so it is no outer face and
    // cannot start a stack.
    EXPECT_FALSE(tool.RefEntityInDomain(All(*mesh), between));
    ElementFaceEdge outer(0, 0);
    EXPECT_TRUE(tool.RefEntityInDomain(All(*mesh), outer));
    EXPECT_EQ(outer, ElementFaceEdge(0, 0));
    // OrientElements from an interior face changes nothing.
    const std::vector<int> before = Row(*mesh, 1);
    tool.OrientElements(All(*mesh), ElementFaceEdge(1, 0));
    EXPECT_EQ(Row(*mesh, 1), before);
}

TEST(GmeMeshStackingTool, MixedDomainFailsAndChangesNothing) {
    std::vector<float> xyz = tst_UnitCube();
    // Adds nodes 8 to 11 for a separate shell element, far from the cube, so the domain mixes a
    // solid with a quadrilateral.
    for (float v : {5.f, 0.f, 0.f, 6.f, 0.f, 0.f, 6.f, 1.f, 0.f, 5.f, 1.f, 0.f}) xyz.push_back(v);
    auto mesh = tst_GmeMesh(xyz, {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}, {"S4R", {8, 9, 10, 11}}});
    const std::vector<int> hex = Row(*mesh, 0), quad = Row(*mesh, 1);
    const unsigned counter = mesh->GetChangeCounter();
    T tool(mesh.get());
    ElementFaceEdge ref(0, 0);
    EXPECT_FALSE(tool.RefEntityInDomain(All(*mesh), ref));
    EXPECT_FALSE(tool.ElemDomainIsConnected(All(*mesh), ref));
    // Tried from the solid and then from the shell, so the refusal does not depend on which kind
    // of element the reference names. The unchanged counter shows that the mesh was not even
    // marked as modified.
    tool.OrientElements(All(*mesh), ref);
    tool.OrientElements(All(*mesh), ElementFaceEdge(1, 0, 0));
    EXPECT_EQ(Row(*mesh, 0), hex);
    EXPECT_EQ(Row(*mesh, 1), quad);
    EXPECT_EQ(mesh->GetChangeCounter(), counter);
}

// A strip of nx x ny quadrilaterals in the xy plane, each turned by `turn` (edge to edge 2), and
// optionally a triangle beside it.
std::unique_ptr<gme_Mesh> QuadStrip(unsigned nx, unsigned ny, const std::vector<unsigned>& turn, bool triangle) {
    std::vector<float> xyz;
    for (unsigned j = 0; j <= ny; ++j)
        for (unsigned i = 0; i <= nx; ++i) xyz.insert(xyz.end(), {float(i), float(j), 0.f});
    std::vector<int> conn;
    unsigned e = 0;
    for (unsigned j = 0; j < ny; ++j)
        for (unsigned i = 0; i < nx; ++i, ++e) {
            // Nodes are numbered row by row, nx + 1 to a row. With nx = 6, the cell at i = 1, j =
            // 1 has a = 8 and the counter-clockwise corners 8, 9, 16, 15.
            const int a = static_cast<int>(j * (nx + 1) + i);
            const int c[4] = {a, a + 1, a + static_cast<int>(nx) + 2, a + static_cast<int>(nx) + 1};
            int out[4];
            // Borrows the table function to vary the local numbering: the edge named by turn
            // becomes edge 2, and the winding stays the same. The turn list is cycled when it is
            // shorter than the element count.
            T::GetReorientedElemConnectivity(turn[e % turn.size()], false, c, 4, shp_QUAD4, out, false);
            conn.insert(conn.end(), out, out + 4);
        }
    std::vector<tst_ClassSpec> specs{{"S4R", conn}};
    if (triangle) {
        // The triangle uses nodes 0 and nx + 1, the left side of the first quadrilateral, plus a
        // new node at x = -1. Its class comes second, so its element number follows those of the
        // quadrilaterals.
        xyz.insert(xyz.end(), {-1.f, 0.f, 0.f});
        specs.push_back({"S3R", {0, static_cast<int>(nx + 1), static_cast<int>(xyz.size() / 3 - 1)}});
    }
    return tst_GmeMesh(xyz, specs);
}

float Y(const bme_Mesh& mesh, int node) {
    float xyz[3];
    mesh.GetNodeData().GetNodalCoord(static_cast<unsigned>(node), xyz);
    return xyz[1];
}

TEST(GmeMeshStackingTool, QuadrilateralRowsPointEdgeTwoTowardsTheReference) {
    // More sheet entries and stacks than one row: 6 x 4 elements turned four ways.
    auto mesh = QuadStrip(6, 4, {0, 1, 2, 3, 1, 2, 0}, false);
    // The reference: the edge of element 0 that lies on y = 0.
    unsigned refEdge = 4;
    const std::vector<int> r0 = Row(*mesh, 0);
    // refEdge starts at 4, meaning not found. Element 0 is built with turn 0, which makes its row
    // 8, 7, 0, 1; its edge on y = 0 is then local edge 2.
    for (unsigned k = 0; k < 4; ++k)
        if (Y(*mesh, r0[k]) == 0.f && Y(*mesh, r0[(k + 1) % 4]) == 0.f) refEdge = k;
    ASSERT_LT(refEdge, 4u);
    T tool(mesh.get());
    EXPECT_TRUE(tool.ElemDomainIsConnected(All(*mesh), ElementFaceEdge(0, 0, refEdge)));
    tool.OrientElements(All(*mesh), ElementFaceEdge(0, 0, refEdge));
    for (unsigned e = 0; e < mesh->GetNumElems(); ++e) {
        const std::vector<int> row = Row(*mesh, e);
        // Slots 2 and 3 are edge 2. Equal y values make that edge run along the row, and lying
        // below slot 1 makes it the side facing y = 0.
        EXPECT_EQ(Y(*mesh, row[2]), Y(*mesh, row[3])) << e;
        EXPECT_LT(Y(*mesh, row[2]), Y(*mesh, row[1])) << e;
    }
    // A reference edge already 2 keeps the element.
    const std::vector<int> before = Row(*mesh, 0);
    tool.OrientElements(All(*mesh), ElementFaceEdge(0, 0, 2));
    EXPECT_EQ(Row(*mesh, 0), before);
}

TEST(GmeMeshStackingTool, TriangleInTheDomainIsNeverReached) {
    auto mesh = QuadStrip(2, 2, {2}, true);
    T tool(mesh.get());
    // Lists elements 0 to 3 and leaves out the triangle, which is element 4. The same reference
    // succeeds for this list and fails once the triangle is added.
    bme_FEMElemList quads(mesh.get());
    for (unsigned e = 0; e < 4; ++e) quads.Set(e);
    EXPECT_TRUE(tool.ElemDomainIsConnected(quads, ElementFaceEdge(0, 0, 0)));
    EXPECT_FALSE(tool.ElemDomainIsConnected(All(*mesh), ElementFaceEdge(0, 0, 0)));
}

TEST(GmeMeshStackingTool, NonManifoldJunctionEndsAStack) {
    // A below the edge (1, 2); B above it in the plane, C leaving it upwards in z.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 2, 0, 0, 2, 0, 1, 1, 1, 0, 1, 1};
    // Nodes 2 and 3 form the shared edge. Two elements meet there in the first mesh and three in
    // the second, where the step to the next element is no longer unique.
    auto two = tst_GmeMesh(xyz, {{"S4R", {0, 1, 2, 3, 3, 2, 4, 5}}});
    auto three = tst_GmeMesh(xyz, {{"S4R", {0, 1, 2, 3, 3, 2, 4, 5, 3, 2, 6, 7}}});
    T a(two.get()), b(three.get());
    EXPECT_TRUE(a.ElemDomainIsConnected(All(*two), ElementFaceEdge(0, 0, 0)));
    EXPECT_FALSE(b.ElemDomainIsConnected(All(*three), ElementFaceEdge(0, 0, 0)));
}

TEST(GmeMeshStackingTool, WedgeReachedThroughASideFaceSetsTheFlag) {
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    auto mesh = tst_GmeMesh(xyz, {{"C3D6", {0, 1, 2, 3, 4, 5}}});
    T tool(mesh.get());
    // Both references give a connected domain, so the flag is what tells them apart. It describes
    // the latest call and is false after the end face 0.
    EXPECT_TRUE(tool.ElemDomainIsConnected(All(*mesh), ElementFaceEdge(0, 0)));
    EXPECT_FALSE(tool.WedgeSideReference());
    EXPECT_TRUE(tool.ElemDomainIsConnected(All(*mesh), ElementFaceEdge(0, 2)));
    EXPECT_TRUE(tool.WedgeSideReference());
}

TEST(GmeMeshStackingTool, ElementTheTablesDoNotTurnKeepsItsNodes) {
    // A tetrahedron reached from its own face: the tables write nothing for it, and its row stays.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto mesh = tst_GmeMesh(xyz, {{"C3D4", {0, 1, 2, 3}}});
    const std::vector<int> before = Row(*mesh, 0);
    T tool(mesh.get());
    tool.OrientElements(All(*mesh), ElementFaceEdge(0, 0));
    EXPECT_EQ(Row(*mesh, 0), before);
}

struct Recorder : cmdC_WIPSink {
    std::vector<std::string> texts;
    // Keeps milestone events and ignores other kinds. The text is copied, so it can be checked
    // after the event is gone.
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone) texts.push_back(e.text.c_str());
    }
};

TEST(GmeMeshStackingTool, ProgressOnlyAboveTenThousandElements) {
    Recorder sink;
    // The sink is a local object registered with a shared instance. It is taken out again before
    // the ASSERT, because a failing ASSERT leaves the function and the registered pointer would
    // outlive the object.
    cmdC_WIP::Get().SetSink(&sink);
    auto small = tst_stack::HexBlock(100, 100, 1, [](unsigned) { return 1u; });  // exactly 10 000
    T(small.get()).OrientElements(All(*small), ElementFaceEdge(0, 0));
    EXPECT_TRUE(sink.texts.empty());
    // 101 x 100 gives 10,100 elements, just past the limit that the first mesh meets exactly. The
    // last one has index 10099, which is why the final check looks there.
    auto big = tst_stack::HexBlock(101, 100, 1, [](unsigned) { return 1u; });
    T(big.get()).OrientElements(All(*big), ElementFaceEdge(0, 0));
    cmdC_WIP::Get().SetSink(nullptr);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Setting element orientations...");
    // The whole bottom sheet was turned.
    EXPECT_EQ(FaceAtHeight(*big, 10099, 0.0f), 1u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
