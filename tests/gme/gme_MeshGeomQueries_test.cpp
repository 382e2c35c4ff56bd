// Coincident nodes, shared positions, coplanar faces, the side of an axis and the shortest
// element edge, over small hand-built meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/nex/nex_AssertException.h"
#include "fixtures/mesh_grids.h"
#include "gme/impl/gme_MeshGeomQueries.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<int> Listed(const bme_FEMList& list) {
    std::vector<int> out;
    for (int i = list.First(); i >= 0; i = list.Next(i)) out.push_back(i);
    return out;
}

// Layers of zero-thickness hexahedra: layer k's four nodes 4k .. 4k + 3 at height k * gap over a
// square of side `size`; element k joins layers k and k + 1.
std::unique_ptr<gme_Mesh> ZeroThicknessStack(float size, float gap, int elements) {
    std::vector<float> xyz;
    std::vector<int> conn;
    const float square[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    for (int k = 0; k <= elements; ++k)
        for (const auto& c : square) {
            xyz.push_back(c[0]);
            xyz.push_back(c[1]);
            xyz.push_back(static_cast<float>(k) * gap);
        }
    for (int k = 0; k < elements; ++k)
        for (int i = 0; i < 8; ++i) conn.push_back(4 * k + i);
    return tst_GmeMesh(xyz, {{"C3D8R", conn}});
}

TEST(GmeCoincidentNodes, FloodStaysBelowATenthOfTheElementSize) {
    auto wide = ZeroThicknessStack(1.0f, 1e-7f, 1);
    bme_FEMNodeList nodes(wide.get());
    gme_AddCoincidentNodes(nodes, 0, 1e-6f);
    EXPECT_EQ(Listed(nodes), (std::vector<int>{0, 4}));

    // In-plane size 5e-7: the tolerance drops to 5e-8 and the node 1e-7 above stays out.
    auto small = ZeroThicknessStack(5e-7f, 1e-7f, 1);
    bme_FEMNodeList alone(small.get());
    gme_AddCoincidentNodes(alone, 0, 1e-6f);
    EXPECT_EQ(Listed(alone), (std::vector<int>{0}));

    // A node already listed ends the flood at once.
    bme_FEMNodeList preset(wide.get());
    preset.Set(0);
    gme_AddCoincidentNodes(preset, 0, 1e-6f);
    EXPECT_EQ(Listed(preset), (std::vector<int>{0}));
}

TEST(GmeCoincidentNodes, FloodGoesFromElementToElement) {
    auto stack = ZeroThicknessStack(1.0f, 1e-7f, 2);
    bme_FEMNodeList nodes(stack.get());
    gme_AddCoincidentNodes(nodes, 2, 1e-6f);
    EXPECT_EQ(Listed(nodes), (std::vector<int>{2, 6, 10}));  // bottom, middle and top copy

    bme_FEMNodeList from(stack.get()), out(stack.get());
    from.Set(1);
    from.Set(11);
    gme_AddCoincidentNodes(from, out, 1e-6f);
    EXPECT_EQ(Listed(out), (std::vector<int>{1, 3, 5, 7, 9, 11}));
}

TEST(GmeCoincidentNodes, ALongChainOfCopiesDoesNotExhaustTheStack) {
    // 100 000 zero-thickness layers on top of each other: every corner has 100 001 copies, each
    // reached through the one below it.
    const int layers = 100000;
    auto stack = ZeroThicknessStack(1.0f, 0.0f, layers);
    bme_FEMNodeList nodes(stack.get());
    gme_AddCoincidentNodes(nodes, 0, 1e-6f);
    EXPECT_EQ(nodes.Count(), static_cast<unsigned>(layers + 1));
    EXPECT_TRUE(nodes.Test(4u * layers));
    EXPECT_FALSE(nodes.Test(1));
}

TEST(GmeCoincidentNodes, CopiesThatShareNoElementAreNotFound) {
    // Two quadrilaterals side by side; the right one's node 5 sits on the left one's node 1.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0},
                            {{"S4R", {0, 1, 2, 3, 5, 4, 7, 6}}});
    bme_FEMNodeList nodes(mesh.get());
    gme_AddCoincidentNodes(nodes, 1, 1e-3f);
    EXPECT_EQ(Listed(nodes), (std::vector<int>{1}));
    auto lone = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 5, 5, 5}, {{"S3", {0, 1, 2}}});
    bme_FEMNodeList loneNodes(lone.get());
    gme_AddCoincidentNodes(loneNodes, 3, 1e-3f);  // a node without elements is just added
    EXPECT_EQ(Listed(loneNodes), (std::vector<int>{3}));
}

TEST(GmeNodesSamePosition, AllFourForms) {
    // Nodes 0 and 1 coincide, node 2 differs from them in x only, node 3 lies elsewhere.
    auto mesh = tst_GmeMesh({1, 2, 3, 1, 2, 3, 1.5f, 2, 3, 7, 7, 7}, {{"S3", {0, 1, 3}}});
    bme_FEMNodeList list(mesh.get());
    list.Set(2);
    EXPECT_TRUE(gme_NodesSamePosition(mesh.get(), list, 0, 1e-6));  // a list of one node: true at once
    list.Set(3);
    EXPECT_FALSE(gme_NodesSamePosition(mesh.get(), list, 0, 1e-6));
    list.Set(1);
    EXPECT_TRUE(gme_NodesSamePosition(mesh.get(), list, 0, 1e-6));
    EXPECT_FALSE(gme_NodesSamePosition(mesh.get(), bme_FEMNodeList(mesh.get()), 0, 1e-6));

    bme_FEMNodeList pair(mesh.get());
    pair.Set(0);
    pair.Set(1);
    EXPECT_TRUE(gme_NodesSamePosition(mesh.get(), pair, 1e-6));
    pair.Set(2);
    EXPECT_FALSE(gme_NodesSamePosition(mesh.get(), pair, 1e-6));
    EXPECT_TRUE(gme_NodesSamePosition(mesh.get(), pair, 0.6));
    EXPECT_TRUE(gme_NodesSamePosition(mesh.get(), bme_FEMNodeList(mesh.get()), 1e-6));

    EXPECT_TRUE(gme_NodesSamePosition(mesh.get(), 0u, 1u, 1e-6));
    EXPECT_FALSE(gme_NodesSamePosition(mesh.get(), 0u, 2u, 1e-6));

    cow_List<int> ids;
    ids.Append(1);
    EXPECT_TRUE(gme_NodesSamePosition(mesh.get(), ids, 1e-6));
    ids.Append(0);
    EXPECT_TRUE(gme_NodesSamePosition(mesh.get(), ids, 1e-6));
    ids.Append(2);
    EXPECT_FALSE(gme_NodesSamePosition(mesh.get(), ids, 1e-6));
    EXPECT_THROW(gme_NodesSamePosition(mesh.get(), cow_List<int>(), 1e-6), nex_AssertException);
}

TEST(GmeCoplanarFaces, FlatSetAndATiltedFace) {
    mesh_grids::Grid grid(mesh_grids::Cell::kQuad, 2, 2, 0);
    bme_FEMFaceList faces(&grid.Mesh());
    faces.SetAll();
    gsl_Vector normal;
    gsl_Point point(9, 9, 9);
    ASSERT_TRUE(gme_AreElementFacesCoPlanar(faces, normal, point));
    EXPECT_NEAR(normal.StoredZ(), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(point.GetX(), 0.0);
    EXPECT_DOUBLE_EQ(point.GetZ(), 0.0);
    EXPECT_TRUE(gme_AreAllElementsCoPlanar(&grid.Mesh(), normal, point));

    // Lifting the far corner by a hair stays within the tolerance; by a tenth it does not.
    const unsigned corner = grid.Node(2, 2);
    grid.Mesh().GetNodeDataToModify().SetNodalCoord(corner, 2, 2, 1e-6f);
    EXPECT_TRUE(gme_AreElementFacesCoPlanar(faces, normal, point));
    grid.Mesh().GetNodeDataToModify().SetNodalCoord(corner, 2, 2, 0.1f);
    EXPECT_FALSE(gme_AreElementFacesCoPlanar(faces, normal, point));
    EXPECT_FALSE(gme_AreAllElementsCoPlanar(&grid.Mesh(), normal, point));

    // An empty list is coplanar and writes nothing.
    gsl_Point untouched(4, 5, 6);
    EXPECT_TRUE(gme_AreElementFacesCoPlanar(bme_FEMFaceList(&grid.Mesh()), normal, untouched));
    EXPECT_DOUBLE_EQ(untouched.GetX(), 4.0);

    // Solid classes have more than one face: not a mesh of single-face elements.
    auto hex = tst_GmeMesh(tst_UnitCube(), {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    EXPECT_FALSE(gme_AreAllElementsCoPlanar(hex.get(), normal, point));
}

TEST(GmeSideOfAxis, NodesInTheAxisPlaneAreIgnored) {
    // Quadrilateral 0 lies on x >= 0, quadrilateral 1 on x <= 0; both have two nodes on x = 0.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 0, 0, -1, 1, 0},
                            {{"S4R", {0, 1, 2, 3, 4, 0, 3, 5}}});
    const gsl_Vector direction(2, 0, 0);
    const gsl_Point origin(0, 0, 0);
    bme_FEMFaceList one(mesh.get());
    one.Set(0);
    EXPECT_TRUE(gme_AreNodesOnSameSideOfAxis(one, direction, origin));
    bme_FEMFaceList other(mesh.get());
    other.Set(8);
    EXPECT_TRUE(gme_AreNodesOnSameSideOfAxis(other, direction, origin));
    bme_FEMFaceList both(mesh.get());
    both.SetAll();
    EXPECT_FALSE(gme_AreNodesOnSameSideOfAxis(both, direction, origin));
}

TEST(GmeShortestEdge, CornerToCornerAndEmptyLists) {
    // An eight-node quadrilateral 1 wide and 3 high whose bottom edge bulges: its mid-side node
    // lies 0.11 from corner 0, yet the edge counts as its straight length 1.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 3, 0, 0, 3, 0, 0.1f, -0.05f, 0, 1, 1.5f, 0, 0.5f, 3, 0, 0, 1.5f, 0},
                            {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    bme_FEMEdgeList edges(mesh.get());
    edges.SetAll();
    EXPECT_DOUBLE_EQ(gme_GetShortestElemEdge(mesh.get(), edges), 1.0);
    bme_FEMEdgeList side(mesh.get());
    side.Set(1);  // the right side, 3 long
    EXPECT_DOUBLE_EQ(gme_GetShortestElemEdge(mesh.get(), side), 3.0);
    bme_FEMFaceList faces(mesh.get());
    faces.SetAll();
    EXPECT_DOUBLE_EQ(gme_GetShortestElemEdge(mesh.get(), faces), 1.0);
    EXPECT_DOUBLE_EQ(gme_GetShortestElemEdgeAroundNode(mesh.get(), 3), 1.0);
    EXPECT_DOUBLE_EQ(gme_GetShortestElemEdgeAroundNode(mesh.get(), 5), 3.0);  // the mid-side node of side 1

    // No edge at all: a defined 0, from every form.
    EXPECT_EQ(gme_GetShortestElemEdge(mesh.get(), bme_FEMEdgeList(mesh.get())), 0.0);
    EXPECT_EQ(gme_GetShortestElemEdge(mesh.get(), bme_FEMFaceList(mesh.get())), 0.0);
    auto lone = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 5, 5, 5}, {{"S3", {0, 1, 2}}});
    EXPECT_EQ(gme_GetShortestElemEdgeAroundNode(lone.get(), 3), 0.0);
    EXPECT_EQ(gme_GetShortestElemEdgeAroundNode(lone.get(), 99), 0.0);
}

// The shortest edge at a node of linear triangles and tetrahedra (every two nodes an edge) and
// of a quadrilateral (whose diagonal is no edge): each case names the fault it guards.
TEST(GmeShortestEdge, AroundANodeOfSimplicesAndQuadrilaterals) {
    struct Case {
        const char* fault;
        std::vector<float> xyz;
        const char* type;
        std::vector<int> conn;
        unsigned node;
        double shortest;
    };
    // A tetrahedron with its three edges at node 0 along the axes, 2, 3 and 4 long.
    const std::vector<float> corner{0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    // A dart: corner 2 lies 1.41 from corner 0, across the quadrilateral, and 10 along its sides.
    const std::vector<float> dart{0, 0, 0, 10, 0, 0, 1, 1, 0, 0, 10, 0};
    const Case cases[] = {
        {"an edge at the node left out", corner, "C3D4", {0, 1, 2, 3}, 0, 2.0},
        {"an edge away from the node counted (3 to 1 is 4.47, 1 to 2 3.61)", corner, "C3D4", {0, 1, 2, 3}, 3, 4.0},
        {"the node's place in the row mistaken for its number", corner, "C3D4", {3, 2, 1, 0}, 2, 3.0},
        {"a tetrahedron collapsed onto the node not found at length 0", corner, "C3D4", {0, 0, 1, 2}, 0, 0.0},
        {"a triangle's edge at the node left out", corner, "S3", {0, 2, 3}, 3, 4.0},
        {"a quadrilateral's diagonal taken for an edge", dart, "S4R", {0, 1, 2, 3}, 0, 10.0},
    };
    for (const Case& c : cases) {
        auto mesh = tst_GmeMesh(c.xyz, {{c.type, c.conn}});
        EXPECT_NEAR(gme_GetShortestElemEdgeAroundNode(mesh.get(), c.node), c.shortest, 1e-6) << c.fault;
    }
    // Two tetrahedra sharing a face: the node's edges in both count, the nearest in the second.
    auto pair = tst_GmeMesh({0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 1.5f, 1.5f, 0.5f},
                            {{"C3D4", {0, 1, 2, 3, 1, 2, 3, 4}}});
    EXPECT_NEAR(gme_GetShortestElemEdgeAroundNode(pair.get(), 1), std::sqrt(0.25 + 2.25 + 0.25), 1e-6);
}

}  // namespace

}  // namespace CAE_TEST_FILE
