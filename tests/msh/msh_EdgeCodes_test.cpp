// Element edge codes: the hexahedron and wedge code tables, codes to (face, edge) slots, to
// element-face-edge words and to the nodes of the edge, over hand-built meshes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/nex/nex_AssertException.h"
#include "app/shp/shp_Topology.h"
#include "fixtures/mesh_grids.h"
#include "gme/impl/gme_Utils.h"
#include "msh/impl/msh_EdgeCodes.h"
#include "msh/impl/msh_NodeData.h"

namespace CAE_TEST_FILE {

namespace {

TEST(MshEdgeCodes, HexAndWedgeCodesFromCornerPairs) {
    struct Case {
        bool hex;
        unsigned first, second;
        int code;
    };
    // The order of the corners does not matter: 7-3 gives 12, the code of edge 3-7. A first number
    // that is no corner, 8 for the hexahedron or 6 for the wedge, gives code 0. The second number
    // has to be valid on entry, since 2-99 gives 11 just as 2-6 does.
    const Case cases[] = {
        {true, 0, 4, 9},  {true, 7, 3, 12}, {true, 3, 0, 4},  {true, 0, 1, 1},   {true, 6, 7, 7},
        {true, 5, 1, 10}, {true, 8, 0, 0},  {true, 2, 99, 11}, {false, 2, 0, 3}, {false, 5, 2, 9},
        {false, 6, 0, 0}, {false, 4, 5, 5}, {false, 1, 4, 8},  {false, 3, 5, 6},
    };
    for (const Case& c : cases) {
        // 77 is no edge code, so an output left unwritten shows up in the comparison.
        signed char code = 77;
        const bool ok = c.hex ? msh_GetEdgeCodeHex(c.first, c.second, code) : msh_GetEdgeCodeWedge(c.first, c.second, code);
        // The return value is true even where the code is 0, so callers have to test the code to
        // find out whether there is an edge.
        EXPECT_TRUE(ok);
        EXPECT_EQ(code, c.code) << (c.hex ? "hex " : "wedge ") << c.first << "-" << c.second;
    }
}

// Every code of the solid shapes names the slot whose end corners are the code's corner pair
// (in either direction), and the hexahedron and wedge tables turn those pairs back into the code.
TEST(MshEdgeCodes, SlotsOfEveryCodeJoinTheCodesCorners) {
    struct Shape {
        const char* type;
        std::vector<std::pair<int, int>> edges;  // code 1, 2, ...
    };
    // The hexahedron counts the bottom ring 1 to 4, the top ring 5 to 8 and the uprights 9 to 12.
    // The wedge does the same in threes, and the tetrahedron has its base edges first, then those
    // to corner 3.
    const Shape shapes[] = {
        {"C3D4", {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}},
        {"C3D6", {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}}},
        {"C3D8", {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}},
    };
    for (const Shape& s : shapes) {
        const shp_Shape* shape = shp_ShapeDictionary::Instance().GetShape(s.type);
        ASSERT_NE(shape, nullptr);
        for (std::size_t i = 0; i < s.edges.size(); ++i) {
            const auto code = static_cast<signed char>(i + 1);
            // No face or edge slot of these shapes reaches 9, so a value left unset cannot pass
            // for a result.
            int face = 9, edge = 9;
            ASSERT_TRUE(msh_GetElemEdgeFaceAndEdge(shape, code, face, edge)) << s.type << " " << int(code);
            int nodes[shp_Topology::kMaxNodes];
            ASSERT_EQ(shape->EdgeConnectivity(face, edge, nodes), 2);
            const auto [a, b] = s.edges[i];
            EXPECT_TRUE((nodes[0] == a && nodes[1] == b) || (nodes[0] == b && nodes[1] == a))
                << s.type << " code " << int(code) << " slot (" << face << ", " << edge << ")";
            signed char back = 0;
            if (std::string(s.type) == "C3D8") msh_GetEdgeCodeHex(a, b, back);
            if (std::string(s.type) == "C3D6") msh_GetEdgeCodeWedge(a, b, back);
            // Neither function is called for C3D4, so back stays 0 there and the way back to the
            // code is not checked.
            if (back) {
                EXPECT_EQ(back, code);
            }
        }
        int face = 0, edge = 0;
        // One past the last code, 7 for C3D4 and 13 for C3D8, fails in the same way as code 0.
        EXPECT_FALSE(msh_GetElemEdgeFaceAndEdge(shape, static_cast<signed char>(s.edges.size() + 1), face, edge));
        EXPECT_FALSE(msh_GetElemEdgeFaceAndEdge(shape, 0, face, edge));
        EXPECT_EQ(face, -1);
    }
    // The exact slots of the table for a few codes; none for a 2-D element or no shape.
    int face = 0, edge = 0;
    const shp_Shape* tet = shp_ShapeDictionary::Instance().GetShape("C3D4");
    EXPECT_TRUE(msh_GetElemEdgeFaceAndEdge(tet, 6, face, edge));
    EXPECT_EQ(std::make_pair(face, edge), std::make_pair(2, 1));
    EXPECT_FALSE(msh_GetElemEdgeFaceAndEdge(tet, 7, face, edge));
    const shp_Shape* quad = shp_ShapeDictionary::Instance().GetShape("S4R");
    EXPECT_FALSE(msh_GetElemEdgeFaceAndEdge(quad, 2, face, edge));
    // On failure the face is -1, but the edge can still hold a number, here 1 for code 2. Callers
    // must go by the return value or the face.
    EXPECT_EQ(std::make_pair(face, edge), std::make_pair(-1, 1));
    EXPECT_FALSE(msh_GetElemEdgeFaceAndEdge(nullptr, 1, face, edge));
}

TEST(MshEdgeCodes, ElementEdgeWordsKeepTheMarkBit) {
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 2, 1, 1);
    const bme_ElementData& elements = grid.Mesh().GetElementData();
    // The mark is set beforehand and must survive, while element, face and edge are overwritten.
    ElementFaceEdge word(0u, 0u, 0u, true);
    // Code 12 is the edge between corners 3 and 7, found in slot (4, 0); element 1 is the second
    // of the two hexahedra.
    ASSERT_TRUE(msh_GetElemEdge(elements, 1, 12, word));
    EXPECT_EQ(word.Element(), 1u);
    EXPECT_EQ(word.Face(), 4u);
    EXPECT_EQ(word.Edge(), 0u);
    EXPECT_TRUE(word.Mark());
    ElementFaceEdge plain(0u, 0u, 0u, false);
    ASSERT_TRUE(msh_GetElemEdge(elements, 0, 1, plain));
    // The element sits in the low bits, the face starts at bit 26 and the edge at bit 29. Code 1
    // lies in slot (0, 3), so the word is 3 << 29, or 0x60000000.
    EXPECT_EQ(plain.Packed(), (0u << 26) | (3u << 29));
    EXPECT_FALSE(plain.Mark());
    EXPECT_FALSE(msh_GetElemEdge(elements, 2, 1, plain));  // element index = element count
    EXPECT_FALSE(msh_GetElemEdge(elements, 0, 13, plain));
    mesh_grids::Grid quads(mesh_grids::Cell::kQuad, 1, 1, 0);
    EXPECT_FALSE(msh_GetElemEdge(quads.Mesh().GetElementData(), 0, 1, plain));
}

TEST(MshEdgeCodes, EdgeNodesOfLinearAndQuadraticElements) {
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 1, 1, 1);
    unsigned first = 0, last = 0, mid = 0;
    bool linear = false;
    ASSERT_TRUE(msh_GetElemEdgeNodes(grid.Mesh(), 0, 12, first, last, mid, linear));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(grid.Node(0, 1, 0), grid.Node(0, 1, 1)));  // corners 3 and 7
    // All bits set stands for no mid-side node, since 0 is a valid node number.
    EXPECT_EQ(mid, ~0u);
    EXPECT_TRUE(linear);
    for (signed char bad : {0, 13}) EXPECT_FALSE(msh_GetElemEdgeNodes(grid.Mesh(), 0, bad, first, last, mid, linear));
    EXPECT_FALSE(msh_GetElemEdgeNodes(grid.Mesh(), 1, 1, first, last, mid, linear));

    // The mid-side node is the corner count plus the code minus 1: 8 + 12 - 1 = 19 for C3D20, 6 +
    // 9 - 1 = 14 for C3D15, 4 + 6 - 1 = 9 for C3D10. The end nodes need not follow the order of
    // the code's corner pair: code 1 of C3D20 gives 1 and then 0.
    struct Case {
        const char* type;
        signed char code;
        unsigned first, mid, last;
    };
    // Local node numbers: mid-side nodes follow the corners in the order of the corner edges.
    for (const Case& c : {Case{"C3D20", 12, 3, 19, 7}, Case{"C3D20", 1, 1, 8, 0}, Case{"C3D15", 9, 2, 14, 5},
                          Case{"C3D10", 6, 2, 9, 3}, Case{"C3D10", 3, 0, 6, 2}}) {
        auto mesh = mesh_grids::SingleElement(c.type);
        // Both outputs are set to values that would be wrong here, so results left over from an
        // earlier call cannot satisfy the checks.
        mid = 0;
        linear = true;
        ASSERT_TRUE(msh_GetElemEdgeNodes(*mesh, 0, c.code, first, last, mid, linear)) << c.type;
        EXPECT_FALSE(linear) << c.type;
        EXPECT_EQ(std::vector<unsigned>({first, mid, last}), std::vector<unsigned>({c.first, c.mid, c.last}))
            << c.type << " code " << int(c.code);
    }
    auto quad = mesh_grids::SingleElement("S8R");
    EXPECT_FALSE(msh_GetElemEdgeNodes(*quad, 0, 1, first, last, mid, linear));
    EXPECT_EQ(mid, ~0u);
}

TEST(MshEdgeCodes, GridFixturesArePositivelyOrientedAndClassified) {
    for (auto cell : {mesh_grids::Cell::kHex, mesh_grids::Cell::kWedge, mesh_grids::Cell::kTet}) {
        mesh_grids::Grid grid(cell, 2, 2, 2);
        // 2 x 2 x 2 gives 8 grid cells, each split into PerCell() elements. The splitting adds no
        // nodes, so the count stays at 27 for all three kinds.
        EXPECT_EQ(grid.Mesh().GetNumElems(), static_cast<unsigned>(8 * grid.PerCell()));
        EXPECT_EQ(grid.Mesh().GetNumNodes(), 27u);
        for (unsigned e = 0; e < grid.Mesh().GetNumElems(); ++e)
            EXPECT_FALSE(gme_ElementIsInverted(&grid.Mesh(), static_cast<int>(e))) << "element " << e;
        // The class follows from how many coordinates lie on the boundary of the grid: none is
        // internal, one a face, two an edge, three a vertex.
        EXPECT_EQ(grid.Nodes().GetNodeType(grid.Node(1, 1, 1)), INTERNAL);
        EXPECT_EQ(grid.Nodes().GetNodeType(grid.Node(1, 1, 0)), ON_FACE);
        EXPECT_EQ(grid.Nodes().GetNodeType(grid.Node(1, 0, 0)), ON_EDGE);
        EXPECT_EQ(grid.Nodes().GetNodeType(grid.Node(2, 2, 2)), ON_VERTEX);
        const std::vector<unsigned> bottom = grid.NodesOnPlane(2, 0.0);
        EXPECT_EQ(bottom.size(), 9u);
        // The bottom layer has 4 grid cells, and each element in it has at least one node on the
        // plane, even a tetrahedron standing on its tip.
        EXPECT_EQ(grid.ElementsTouching(bottom).size(), static_cast<std::size_t>(4 * grid.PerCell()));
    }
    mesh_grids::Grid quads(mesh_grids::Cell::kQuad, 3, 2, 0);
    EXPECT_EQ(quads.Mesh().GetNumElems(), 6u);
    EXPECT_EQ(quads.Nodes().GetNodeType(quads.Node(1, 1)), ON_FACE);
    EXPECT_TRUE(quads.Nodes().GetNode(quads.Node(1, 1)).paramSet);
    // ElementsOn needs the whole element within the node set; a single line of nodes contains no
    // complete quadrilateral.
    EXPECT_EQ(quads.ElementsOn(quads.NodesOnPlane(0, 0.0)).size(), 0u);
    // A solid grid needs at least one layer in the third direction; a count of 0 is for
    // quadrilaterals.
    EXPECT_THROW(mesh_grids::Grid(mesh_grids::Cell::kHex, 1, 1, 0), std::invalid_argument);
}

}  // namespace

}  // namespace CAE_TEST_FILE
