/*
 * Checks the element shapes of shp_Topology: node numbering, faces, edges, mid-side nodes, shape
 * functions, Jacobians, and the lookup from element type names to shapes. Shapes come either from
 * shp_Topology::Standard by primitive number or from shp_ShapeDictionary by name, and the two can
 * number their nodes differently for the same primitive. Expected values are written out as
 * tables, so a change of node or face order shows up as a failed comparison. Edges are addressed
 * by a slot, face * 4 + edge, which is also the bit position in the edge masks. The last test
 * covers g3d_XForm, the matrix type in which Jacobians are returned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/shp/shp_ElementInversion.h"
#include "app/shp/shp_Topology.h"

namespace CAE_TEST_FILE {

namespace {
// Dereferences without a check, so p must be a number that Standard knows; 0 and 7 give null
// there.
const shp_Topology& Std(int p) { return *shp_Topology::Standard(p); }

TEST(ShpTopology, NodeCountsAndOrderOfEveryPrimitive) {
    // The four tables are read in step by the same index, and the loop's 12 is their common
    // length. At i = 7, for example, primitive 9 has 20 nodes, 6 faces, dimension 3 and order 2.
    const int primitives[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};
    const int nodes[] = {2, 3, 3, 6, 4, 8, 8, 20, 6, 15, 4, 10};
    // Lines and surfaces count as having one face, so loops over faces and edge slots work for
    // them as they do for solids.
    const int faces[] = {1, 1, 1, 1, 1, 1, 6, 6, 5, 5, 4, 4};
    const int dims[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    for (int i = 0; i < 12; ++i) {
        const shp_Topology* s = shp_Topology::Standard(primitives[i]);
        ASSERT_NE(s, nullptr) << primitives[i];
        EXPECT_EQ(s->NumNodes(), nodes[i]) << primitives[i];
        EXPECT_EQ(s->GetNumFaces(), faces[i]) << primitives[i];
        EXPECT_EQ(s->DimensionKind(), dims[i]) << primitives[i];
        const bool second = primitives[i] == 2 || primitives[i] == 4 || primitives[i] == 6 || primitives[i] == 9 ||
                            primitives[i] == 11 || primitives[i] == 13;
        EXPECT_EQ(s->GeometricOrder(), second ? 2 : 1);
    }
    EXPECT_EQ(shp_Topology::Standard(7), nullptr);
    EXPECT_EQ(shp_Topology::Standard(0), nullptr);
}

TEST(ShpTopology, MidSideNodePositions) {
    struct Case {
        int primitive;
        std::vector<std::pair<int, int>> pairs;  // corner pair of mid-side node k (from the first mid)
    };
    const Case cases[] = {
        {4, {{0, 1}, {1, 2}, {2, 0}}},
        {6, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {13, {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}}},
        {11, {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {0, 3}, {1, 4}, {2, 5}}},
        {9, {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6}, {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}},
        {2, {{0, 1}}},
    };
    for (const Case& c : cases) {
        const shp_Topology& s = Std(c.primitive);
        // The pairs are corner ordinals, not node numbers. Mid-side nodes normally follow the
        // corners: for primitive 11, pair 6 is (0,3) and gives node 6 + 6 = 12. The three-node
        // line is numbered along its length instead, so its middle is node 1 and its second corner
        // is node 2.
        const int firstMid = c.primitive == 2 ? 1 : s.GetNumCorners();
        for (std::size_t k = 0; k < c.pairs.size(); ++k) {
            EXPECT_EQ(s.MidSideNode(c.pairs[k].first, c.pairs[k].second), firstMid + static_cast<int>(k))
                << "primitive " << c.primitive << " pair " << k;
            // The answer must not depend on the direction in which the edge is walked, because two
            // faces sharing an edge may run along it in opposite directions.
            EXPECT_EQ(s.MidSideNode(c.pairs[k].second, c.pairs[k].first), firstMid + static_cast<int>(k));
        }
    }
}

std::vector<std::vector<int>> CornerFaces(const shp_Topology& s) {
    std::vector<std::vector<int>> out;
    for (int f = 0; f < s.GetNumFaces(); ++f) {
        // The buffer has room for the largest shape; the result is then cut to the face's corner
        // count, which differs between the triangles and quadrilaterals of a wedge.
        int n[shp_Topology::kMaxNodes];
        s.FaceConnectivity(f, n);
        out.emplace_back(n, n + s.NumFaceCorners(f));
    }
    return out;
}

TEST(ShpTopology, SolidFacesAndUniqueEdges) {
    EXPECT_EQ(CornerFaces(Std(8)), (std::vector<std::vector<int>>{
                                        {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {3, 7, 6, 2}, {4, 7, 3, 0}}));
    EXPECT_EQ(CornerFaces(Std(10)),
              (std::vector<std::vector<int>>{{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {0, 3, 5, 2}}));
    // Pairs of primitive and number of distinct edges. A hexahedron has 6 * 4 = 24 valid slots but
    // 12 edges, since two faces meet at each one.
    const std::pair<int, int> expected[] = {{8, 12}, {9, 12}, {10, 9}, {11, 9}, {12, 6}, {13, 6}, {5, 4}, {3, 3}};
    for (auto [p, count] : expected) {
        const shp_Topology& s = Std(p);
        const std::uint32_t unique = shp_InverseTopoTable::UniqueEdge(s);
        EXPECT_EQ(__builtin_popcount(unique), count) << p;
        // Every corner edge exactly once, and every repeated slot points at its first occurrence.
        std::set<std::pair<int, int>> seen;
        for (int slot = 0; slot < 32; ++slot) {
            // Slots are sparse: a triangular face leaves its fourth slot unused, and faces the
            // shape lacks leave theirs unused too.
            if (!(s.ValidFaceEdgeMask() & (1u << slot))) continue;
            int n[3];
            const int c = s.EdgeConnectivity(slot / 4, slot % 4, n);
            // The ends are the first and last entries, which holds for edges of two or three
            // nodes. Sorting them makes both directions the same key. std::minmax returns
            // references, so key still refers to n and n must not be overwritten while key is in
            // use.
            const auto key = std::minmax(n[0], n[c - 1]);
            // On primitive 8, slot 0 is edge 0 to 3 of face 0, and slot 22 is edge 3 to 0 of face
            // 5; slot 22 is therefore a repeat whose first occurrence is 0.
            const int first = shp_InverseTopoTable::NonUniqueEdge(s, slot);
            if (unique & (1u << slot)) {
                EXPECT_TRUE(seen.insert(key).second);
                EXPECT_EQ(first, slot);
            } else {
                EXPECT_LT(first, slot);
                // A second array is needed here, as reading the first occurrence into n would
                // change key and make the comparison below pass for the wrong reason.
                int m[3];
                const int d = s.EdgeConnectivity(first / 4, first % 4, m);
                EXPECT_EQ(std::minmax(m[0], m[d - 1]), key);
            }
        }
    }
    EXPECT_EQ(shp_InverseTopoTable::NonUniqueEdge(Std(12), 3), -1);  // a triangle face has no fourth edge
}

TEST(ShpTopology, EdgeConnectivityRunsStartMidEnd) {
    int n[3];
    // Edge 2 of the six-node triangle closes the loop from corner 2 back to corner 0, with
    // mid-side node 3 + 2 = 5 between them.
    ASSERT_EQ(Std(4).EdgeConnectivity(0, 2, n), 3);
    EXPECT_EQ((std::vector<int>{n[0], n[1], n[2]}), (std::vector<int>{2, 5, 0}));
    ASSERT_EQ(Std(9).EdgeConnectivity(0, 0, n), 3);  // hexahedron face (0,3,2,1): edge 0 -> 3
    EXPECT_EQ((std::vector<int>{n[0], n[1], n[2]}), (std::vector<int>{0, 11, 3}));
    ASSERT_EQ(Std(12).EdgeConnectivity(2, 1, n), 2);
    EXPECT_EQ((std::vector<int>{n[0], n[1]}), (std::vector<int>{2, 3}));
    // A return of 0 means there is no such edge, so the array holds nothing to read.
    EXPECT_EQ(Std(5).EdgeConnectivity(1, 0, n), 0);  // no face 1
    ASSERT_EQ(Std(2).EdgeConnectivity(0, 0, n), 3);  // three-node line: end, mid, end
    EXPECT_EQ((std::vector<int>{n[0], n[1], n[2]}), (std::vector<int>{0, 1, 2}));
}

TEST(ShpTopology, JacobianAndInversion) {
    // Unit cube as a twenty-node hexahedron: the iso-parametric cube [-1,1]^3 maps with scale 1/2.
    const shp_Topology& hex = Std(9);
    std::vector<double> xyz(60);
    for (int i = 0; i < 20; ++i) {
        double xi[3];
        hex.GetNodeIsoCoords(i, xi);
        // Maps -1 to 0 and 1 to 1 on each axis, so the determinant is 0.5 * 0.5 * 0.5 = 0.125.
        for (int d = 0; d < 3; ++d) xyz[3 * i + d] = 0.5 * (xi[d] + 1);
    }
    double c[3];
    hex.IsoParCentroidLocation(c);
    EXPECT_NEAR(hex.ShapeFunctionJacobian(c, xyz.data()).Determinant(), 0.125, 1e-9);
    // The map is linear, so the Jacobian at a corner must equal the one at the centroid.
    const double corner[3] = {1, -1, 1};
    EXPECT_NEAR(hex.ShapeFunctionJacobian(corner, xyz.data()).Determinant(), 0.125, 1e-9);
    // Shape functions interpolate: 1 at their node, 0 at the others, sum 1 everywhere.
    for (int p : {4, 6, 9, 11, 13}) {
        const shp_Topology& s = Std(p);
        for (int i = 0; i < s.NumNodes(); ++i) {
            double xi[3], n[shp_Topology::kMaxNodes];
            s.GetNodeIsoCoords(i, xi);
            s.ShapeFunctions(xi, n);
            for (int j = 0; j < s.NumNodes(); ++j) EXPECT_NEAR(n[j], i == j ? 1.0 : 0.0, 1e-12) << p << " " << i << " " << j;
        }
    }
    // Reversing a ten-node tetrahedron's orientation turns the sign of the Jacobian.
    const shp_Topology& tet = Std(13);
    std::vector<double> t(30), r(30);
    for (int i = 0; i < 10; ++i) {
        double xi[3];
        tet.GetNodeIsoCoords(i, xi);
        // The nodes are placed at their own iso-parametric coordinates, which makes the map the
        // identity and its determinant 1.
        for (int d = 0; d < 3; ++d) t[3 * i + d] = xi[d];
    }
    for (int i = 0; i < 10; ++i)
        for (int d = 0; d < 3; ++d) r[3 * i + d] = t[3 * tet.InversionPermutation()[i] + d];
    tet.IsoParCentroidLocation(c);
    EXPECT_NEAR(tet.ShapeFunctionJacobian(c, t.data()).Determinant(), 1.0, 1e-9);
    EXPECT_NEAR(tet.ShapeFunctionJacobian(c, r.data()).Determinant(), -1.0, 1e-9);
    // The mid-side nodes follow their corners: 4 (0,1) <-> 6 (0,2), 8 (1,3) <-> 9 (2,3).
    const int* perm = tet.InversionPermutation();
    // Swapping corners 1 and 2 leaves mid-side nodes 5 (1,2) and 7 (0,3) where they are. Applying
    // the permutation twice restores the original order.
    EXPECT_EQ((std::vector<int>(perm, perm + 10)), (std::vector<int>{0, 2, 1, 3, 6, 5, 4, 7, 9, 8}));
}

// The nodal Jacobians of one shape kept for many elements are the determinants at its nodes
// as taken one element at a time, to the bit: on every solid and surface primitive, with its
// nodes moved about (poor and inside-out elements too).
TEST(ShpTopology, NodalJacobiansKeptForManyElementsAreTheSameToTheBit) {
    // The fixed seed makes the engine give the same sequence on each run, so a failing element can
    // be met again.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> shift(-0.6, 0.6);
    for (int p : {3, 4, 5, 6, 8, 9, 10, 11, 12, 13}) {
        const shp_Topology& s = Std(p);
        // Built once per shape, outside the element loop, so the comparison also shows that one
        // element's coordinates do not affect the next.
        const shp_NodalJacobians kept(s);
        for (int element = 0; element < 50; ++element) {
            std::vector<double> xyz(3 * static_cast<std::size_t>(s.NumNodes()));
            for (int i = 0; i < s.NumNodes(); ++i) {
                double xi[3];
                s.GetNodeIsoCoords(i, xi);
                // A node at -1 with a shift of 0.25 lands at -3.7 + 0.25 = -3.45. The third
                // coordinate is shifted as well, which takes the surface primitives out of their
                // plane.
                for (int d = 0; d < 3; ++d) xyz[3 * i + d] = 3.7 * xi[d] + shift(random);
            }
            double one[shp_Topology::kMaxNodes], many[shp_Topology::kMaxNodes];
            ASSERT_EQ(shp_NodalJacobianDeterminants(s, xyz.data(), one), s.NumNodes());
            ASSERT_EQ(kept.Determinants(xyz.data(), many), s.NumNodes());
            // Comparing bytes is stricter than ==: it tells 0.0 from -0.0, and it accepts a NaN if
            // both sides hold the same bits.
            for (int i = 0; i < s.NumNodes(); ++i) EXPECT_EQ(std::memcmp(&one[i], &many[i], sizeof(double)), 0) << p << " " << i;
        }
    }
}

TEST(ShpShapeDictionary, TypeNamesMapToShapes) {
    // The number is the primitive, not the node count, and special layouts share a primitive with
    // a standard shape: GK3D18 reports 9, whose standard form has 20 nodes, yet it has 18 itself.
    const std::pair<const char*, int> names[] = {
        {"S3", 3},     {"S4R", 5},     {"S8R", 6},     {"STRI65", 4},  {"C3D4", 12},   {"C3D10M", 13}, {"C3D6", 10},
        {"C3D15", 11}, {"C3D8R", 8},   {"C3D20R", 9},  {"B31", 1},     {"B32", 2},     {"ACIN2D3", 2}, {"ACINAX3", 2},
        {"R2D2", 1},   {"B21", 1},     {"B22", 2},     {"RB3D2", 1},   {"RAX2", 1},    {"SAX1", 1},    {"SAX2", 2},
        {"MGAX1", 1},  {"MGAX2", 2},   {"CPS3", 3},    {"CPS6M", 4},   {"R3D3", 3},    {"CAX3", 3},    {"CAX6M", 4},
        {"CGAX3", 3},  {"CGAX6", 4},   {"CPS4R", 5},   {"CPS8R", 6},   {"R3D4", 5},    {"CAX4R", 5},   {"CAX8R", 6},
        {"CGAX4R", 5}, {"CGAX8R", 6},  {"EC3D8R", 8},  {"GK3D2", 1},   {"GK3D4L", 5},  {"GK3D8", 8},   {"GK3D6", 10},
        {"GK3D6L", 6}, {"GK3D18", 9},  {"GK3D12M", 11}};
    for (auto [name, primitive] : names) {
        const shp_Topology* s = shp_ShapeDictionary::Instance().GetShape(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->Primitive(), primitive) << name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test for GK.
        EXPECT_EQ(s->IsGasket(), std::string(name).rfind("GK", 0) == 0) << name;
    }
    // An unknown name gives null rather than some default shape, so callers have to check.
    EXPECT_EQ(shp_ShapeDictionary::Instance().GetShape("NOSUCH"), nullptr);
    EXPECT_EQ(shp_ShapeDictionary::Instance().GetShape(""), nullptr);
    // S4R and CPS4R share primitive 5 but differ in space dimension, so the primitive alone does
    // not identify a dictionary shape.
    EXPECT_EQ(shp_ShapeDictionary::Instance().GetShape("S4R")->SpaceDimension(), 3);
    EXPECT_EQ(shp_ShapeDictionary::Instance().GetShape("CPS4R")->SpaceDimension(), 2);
    EXPECT_EQ(shp_ShapeDictionary::Instance().GetShape("C3D8R")->ShapeKind(), 6);
    // R3D4 and S4R also share primitive 5; here the rigid key is what tells them apart.
    EXPECT_TRUE(shp_ShapeDictionary::Instance().GetShape("R3D4")->LongKey(shp_KEY_RIGID));
    EXPECT_FALSE(shp_ShapeDictionary::Instance().GetShape("S4R")->LongKey(shp_KEY_RIGID));
    // Node layouts of the special cases.
    const shp_Topology* acin = shp_ShapeDictionary::Instance().GetShape("ACIN2D3");
    // This three-node line numbers its middle node last, whereas the standard primitive 2 answers
    // 1 to the same question.
    EXPECT_EQ(acin->MidSideNode(0, 1), 2);
    const shp_Topology* gk18 = shp_ShapeDictionary::Instance().GetShape("GK3D18");
    EXPECT_EQ(gk18->NumNodes(), 18);
    // In-plane edges carry mid-side nodes, thickness edges do not: face 2 (0,1,5,4) edges 0, 2.
    EXPECT_EQ(gk18->NumNodesOnEdge(2, 0), 3);
    EXPECT_EQ(gk18->NumNodesOnEdge(2, 1), 2);
    // Face 4 (3,7,6,2) begins with a thickness edge, so the pattern is shifted by one against face
    // 2: edge 1 has the mid-side node and edge 0 has none.
    EXPECT_EQ(gk18->NumNodesOnEdge(4, 1), 3);
    EXPECT_EQ(gk18->NumNodesOnEdge(4, 0), 2);
    const shp_Topology* gk6l = shp_ShapeDictionary::Instance().GetShape("GK3D6L");
    // Standard primitive 6 has a mid-side node on each of its four edges, but edge 1 here has
    // none. Ask NumNodesOnEdge instead of inferring the count from the primitive.
    EXPECT_EQ(gk6l->NumNodesOnEdge(0, 0), 3);
    EXPECT_EQ(gk6l->NumNodesOnEdge(0, 1), 2);
    EXPECT_EQ(gk6l->NumNodesOnEdge(0, 2), 3);
}
TEST(ShpTopology, FaceCornersFaceNodesAndNodeFaceMasks) {
    const shp_Topology& hex20 = Std(9);
    // Face 3 of the hexahedron runs 1, 2, 6, 5; its nodes are the four corners and four mid-sides.
    EXPECT_EQ((std::vector<int>{hex20.FaceCorner(3, 0), hex20.FaceCorner(3, 1), hex20.FaceCorner(3, 2),
                                hex20.FaceCorner(3, 3)}),
              (std::vector<int>{1, 2, 6, 5}));
    // Both a corner past the face's last and a face past the shape's last give -1.
    EXPECT_EQ(hex20.FaceCorner(3, 4), -1);
    EXPECT_EQ(hex20.FaceCorner(6, 0), -1);
    EXPECT_EQ(hex20.NumFaceNodes(3), 8);
    EXPECT_EQ(Std(4).NumFaceNodes(0), 6);
    EXPECT_EQ(Std(12).NumFaceNodes(2), 3);
    // Corner 0 lies on faces 0, 2 and 5; the mid-side node between 0 and 1 on faces 0 and 2.
    EXPECT_EQ(hex20.NodeFaceMask(0), (1u << 0) | (1u << 2) | (1u << 5));
    // Bit f is set when the node lies on face f, so node 8 gives 1 + 4 = 5.
    EXPECT_EQ(hex20.NodeFaceMask(8), (1u << 0) | (1u << 2));
    // Nodes run from 0 to 19, so 20 is the first number outside and lies on no face.
    EXPECT_EQ(hex20.NodeFaceMask(20), 0u);
    EXPECT_EQ(Std(5).NodeFaceMask(3), 1u);
    const shp_Topology* gk18 = shp_ShapeDictionary::Instance().GetShape("GK3D18");
    EXPECT_EQ(gk18->NodeFaceMask(16), 1u);  // the centre node of face 0
    // Four corners, four mid-side nodes and the centre node make nine.
    EXPECT_EQ(gk18->NumFaceNodes(0), 9);
}

TEST(ShpShapeDictionary, AxisymmetricTypesAreMarked) {
    for (const char* name : {"CAX4R", "CGAX8R", "SAX1", "MGAX2", "RAX2", "GKAX4", "ACINAX3", "DCAX4", "COHAX4"}) {
        const shp_Topology* s = shp_ShapeDictionary::Instance().GetShape(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_TRUE(s->IsAxisymmetric()) << name;
        EXPECT_EQ(s->SpaceDimension(), 2) << name;
    }
    // Being two-dimensional is not enough to count as axisymmetric: CPS4R has space dimension 2
    // and must still answer false.
    for (const char* name : {"CPS4R", "CPE8R", "B21", "R2D2", "GKPS4", "ACIN2D3", "S4R", "C3D8R", "B31"})
        EXPECT_FALSE(shp_ShapeDictionary::Instance().GetShape(name)->IsAxisymmetric()) << name;
    EXPECT_TRUE(shp_ShapeDictionary::Instance().GetShape("GKAX4")->IsGasket());
    EXPECT_EQ(shp_ShapeDictionary::Instance().GetShape(cow_String("CAX8R"))->Primitive(), shp_QUAD8);
}

TEST(G3dXForm, IdentityEntriesAndDeterminant) {
    g3d_XForm x;
    EXPECT_DOUBLE_EQ(x.Determinant(), 1.0);
    EXPECT_DOUBLE_EQ(x.M(3, 3), 1.0);
    EXPECT_DOUBLE_EQ(x.M(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(x.M(4, 0), 0.0);  // outside: read as 0, never written
    // The write outside the matrix must be dropped; the determinants below would show a stray
    // value in the upper rows.
    x.SetM(-1, 0, 5.0);
    // A permutation with a scale: swapping rows 0 and 1 turns the sign.
    x.SetM(0, 0, 0);
    x.SetM(1, 1, 0);
    x.SetM(0, 1, 2);
    x.SetM(1, 0, 3);
    // The upper block is now (0,2,0), (3,0,0), (0,0,1), giving 0 * 0 - 2 * 3 = -6.
    EXPECT_DOUBLE_EQ(x.Determinant(), -6.0);
    x.SetM(2, 2, 0);
    EXPECT_DOUBLE_EQ(x.Determinant(), 0.0);
    g3d_XForm y;
    // Translations sit in the fourth column, so applying this one twice adds up: 4 + 4 = 8.
    y.SetM(0, 3, 4.0);  // a translation
    EXPECT_DOUBLE_EQ((y * y).M(0, 3), 8.0);
    // The Jacobian of a flat element: the third column is the normal axis, the fourth the identity's.
    const shp_Topology& quad = Std(5);
    // A rectangle of 2 by 4 mapped from a square of side 2, hence the scales 1 and 2.
    const double xyz[12] = {0, 0, 0, 2, 0, 0, 2, 4, 0, 0, 4, 0};
    double c[3];
    quad.IsoParCentroidLocation(c);
    const g3d_XForm j = quad.ShapeFunctionJacobian(c, xyz);
    EXPECT_NEAR(j.M(0, 0), 1.0, 1e-9);
    EXPECT_NEAR(j.M(1, 1), 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(j.M(2, 2), 1.0);
    EXPECT_DOUBLE_EQ(j.M(3, 3), 1.0);
    // With a unit normal as third column the determinant is the area scale, 1 * 2 * 1 = 2; a zero
    // column there would make it 0 for any flat element.
    EXPECT_NEAR(j.Determinant(), 2.0, 1e-9);
}
}  // namespace

}  // namespace CAE_TEST_FILE
