// Default element types, basic shapes, second-order classes, inverted elements, centroid normals
// and the dimension predicates of a mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bme/bme_Mesh.h"
#include "app/nex/nex_TextException.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Takes the primitive as a plain int and casts it, so the tables below can also pass values such
// as -1 and 14. The name comes back as a std::string, so EXPECT_EQ compares text with the const
// char* of a table row, not pointers.
std::string Default(int primitive, bdo_Space space, bdo_Analysis analysis, bool twist = false) {
    return gme_GetDefaultElementType(static_cast<shp_PrimitiveEnum>(primitive), space, analysis, twist).AsStdString();
}

constexpr bdo_Space k3D = bdo_SPACE_THREE_D, kPlanar = bdo_SPACE_TWO_D_PLANAR, kAxi = bdo_SPACE_AXISYMMETRIC;
constexpr bdo_Analysis kDeformable = bdo_ANALYSIS_DEFORMABLE, kRigid = bdo_ANALYSIS_DISCRETE_RIGID,
                       kEulerian = bdo_ANALYSIS_EULERIAN;

// An empty type means that the call returns normally with no name. That differs from the
// combinations in the next test, which throw: primitive 13 as a three-dimensional discrete rigid
// gives "", primitive 6 with the same attributes throws. Twist counts in the axisymmetric rows,
// where primitive 4 gives CGAX6; planar rows with the flag set still expect CPS4R and R2D2.
TEST(GmeDefaultElemTypes, DefaultTypeTable) {
    struct Case {
        int primitive;
        bdo_Space space;
        bdo_Analysis analysis;
        bool twist;
        const char* type;
    };
    const Case cases[] = {
        {5, k3D, kDeformable, false, "S4R"},        {5, k3D, kRigid, false, "R3D4"},
        {5, k3D, kEulerian, false, ""},             {5, kAxi, kDeformable, true, "CGAX4R"},
        {5, kPlanar, kDeformable, true, "CPS4R"},   {6, kAxi, kDeformable, false, "CAX8R"},
        {1, kAxi, kRigid, false, "RAX2"},           {1, kAxi, kDeformable, true, "MGAX1"},
        {1, kPlanar, kRigid, true, "R2D2"},         {1, k3D, kRigid, false, "RB3D2"},
        {2, k3D, kDeformable, false, "B32"},        {3, k3D, kRigid, false, "R3D3"},
        {4, k3D, kDeformable, false, "STRI65"},     {4, kAxi, kDeformable, true, "CGAX6"},
        {8, kPlanar, kEulerian, false, "EC3D8R"},   {8, kAxi, kEulerian, true, "EC3D8R"},
        {8, k3D, kEulerian, false, "EC3D8R"},       {8, k3D, kDeformable, false, "C3D8R"},
        {9, k3D, kEulerian, false, ""},             {9, k3D, kDeformable, false, "C3D20R"},
        {10, kAxi, kDeformable, true, "C3D6"},      {11, k3D, kDeformable, false, "C3D15"},
        {12, k3D, kDeformable, false, "C3D4"},      {13, k3D, kDeformable, false, "C3D10M"},
        {13, k3D, kRigid, false, ""},               {5, bdo_SPACE_UNSET, kDeformable, false, ""},
        {5, k3D, bdo_ANALYSIS_ANALYTIC_RIGID, false, ""}, {14, k3D, kDeformable, false, ""},
        {-1, k3D, kDeformable, false, ""},
    };
    // The expectation has the same source text for each row, so the streamed primitive, space,
    // analysis and twist are what identify a failing row.
    for (const Case& c : cases)
        EXPECT_EQ(Default(c.primitive, c.space, c.analysis, c.twist), c.type)
            << c.primitive << " " << c.space << " " << c.analysis << " " << c.twist;

    // The point and the further quadrilateral primitive have no default in any space or analysis.
    for (int primitive : {0, 7})
        for (int space = 2000; space <= 2003; ++space)
            for (int analysis = 4000; analysis <= 4004; ++analysis)
                for (bool twist : {false, true})
                    EXPECT_EQ(Default(primitive, static_cast<bdo_Space>(space), static_cast<bdo_Analysis>(analysis), twist),
                              "");
}

// Each row is asked for as a discrete rigid part. Twist alone can decide the outcome: primitive 1
// in axisymmetric space gives RAX2 in the table above, and with twist set it must throw here.
TEST(GmeDefaultElemTypes, CombinationsWithoutADefaultThrowTheLabelText) {
    // The line break inside the sentence is part of the expected text, so the comparison fails if
    // it is turned into a space.
    const std::string text = "There is no default element type available\nfor the given combination of part attributes.";
    struct Case {
        int primitive;
        bdo_Space space;
        bool twist;
    };
    for (const Case& c : {Case{1, kAxi, true}, Case{2, k3D, false}, Case{3, kPlanar, false}, Case{4, kAxi, false},
                          Case{5, kAxi, true}, Case{6, k3D, false}}) {
        try {
            Default(c.primitive, c.space, kRigid, c.twist);
            // Reached only when the call returned a name. An exception of another type is not
            // caught here and fails the test through the framework.
            ADD_FAILURE() << "no exception for " << c.primitive;
        } catch (const nex_TextException& e) {
            EXPECT_EQ(e.Text().AsStdString(), text);
        }
    }
}

TEST(GmeDefaultElemTypes, BasicShapeAndSecondOrder) {
    EXPECT_EQ(gme_GetBasicShape(nullptr), BASIC_SHAPE_NONE);
    // Paired by index with the shapes array, so both must keep the same length and order, and the
    // loop bound of 12 must follow them. For example, index 6 pairs primitive 8 with
    // BASIC_SHAPE_HEX. Primitives 0 and 7 are left out of this list.
    const int primitives[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};
    const gme_BasicElementShape shapes[] = {BASIC_SHAPE_LINE, BASIC_SHAPE_LINE,  BASIC_SHAPE_TRI,   BASIC_SHAPE_TRI,
                                            BASIC_SHAPE_QUAD, BASIC_SHAPE_QUAD,  BASIC_SHAPE_HEX,   BASIC_SHAPE_HEX,
                                            BASIC_SHAPE_WEDGE, BASIC_SHAPE_WEDGE, BASIC_SHAPE_TET, BASIC_SHAPE_TET};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(gme_GetBasicShape(shp_Topology::Standard(primitives[i])), shapes[i]);

    // The further quadrilateral primitive: a quadrilateral, not of second order.
    const shp_Topology quad9("QUAD9", shp_QUAD9, 0, nullptr);
    EXPECT_EQ(gme_GetBasicShape(&quad9), BASIC_SHAPE_QUAD);
    const shp_Topology point("POINT", shp_POINT, 0, nullptr);
    EXPECT_EQ(gme_GetBasicShape(&point), BASIC_SHAPE_POINT);
    // A single element class carries each shape in turn. Its nine connectivity entries stay as
    // they are while SetShape changes, so the answers below have to follow the shape and not the
    // row length: the same nine entries count as second order under S8R and not under S4R.
    const std::vector<int> conn(9, 0);
    // ConstructObject returns a raw pointer, and the unique_ptr takes over deleting it. quad9 is
    // declared earlier and so outlives the class that is given its address.
    std::unique_ptr<bme_ElementClass> cls(bme_ElementClass::ConstructObject(1, "QUAD9", conn.data(), 9));
    cls->SetShape(&quad9);
    EXPECT_FALSE(gme_ClassIsSecondOrder(cls.get()));
    for (const char* type : {"S8R", "C3D20R", "B32", "STRI65", "C3D15", "C3D10M"}) {
        cls->SetShape(shp_ShapeDictionary::Instance().GetShape(type));
        EXPECT_TRUE(gme_ClassIsSecondOrder(cls.get())) << type;
    }
    for (const char* type : {"S4R", "C3D8R", "B31", "S3", "C3D6", "C3D4"}) {
        cls->SetShape(shp_ShapeDictionary::Instance().GetShape(type));
        EXPECT_FALSE(gme_ClassIsSecondOrder(cls.get())) << type;
    }
}

// For quadrilaterals the running direction must not matter, but one corner turning against the
// others must. In the re-entrant case the edge cross product is 4 at corner 0 and (-1.5)(1.5) -
// (0.5)(-0.5) = -2 at corner 2. A tetrahedron does depend on node order: swapping nodes 1 and 2
// changes the determinant of its edges from 1 to -1. Lines are expected not to be inverted, even
// with zero length.
TEST(GmeDefaultElemTypes, InvertedElements) {
    struct Case {
        const char* name;
        const char* type;
        std::vector<float> xyz;
        bool inverted;
    };
    std::vector<float> cube = tst_UnitCube();
    // Coordinates are packed three to a node, so node 4 starts at index 3 * 4 = 12. The change is
    // made on a copy because the untouched cube is a case of its own.
    std::vector<float> flatCorner = cube;
    flatCorner[12] = 0.5f;  // node 4 into the bottom plane: no volume at corner 0
    flatCorner[13] = 0.5f;
    flatCorner[14] = 0.0f;
    const Case cases[] = {
        {"convex quadrilateral", "S4R", {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, false},
        {"the same running the other way", "S4R", {0, 0, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0}, false},
        {"tilted convex quadrilateral", "S4R", {0, 0, 0, 2, 0, 1, 2, 2, 1, 0, 2, 0}, false},
        {"re-entrant corner", "S4R", {0, 0, 0, 2, 0, 0, 0.5f, 0.5f, 0, 0, 2, 0}, true},
        {"first two corners coincide", "S4R", {0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 2, 0}, true},
        {"triangle with coincident corners", "S3", {1, 1, 0, 1, 1, 0, 0, 2, 0}, true},
        {"sound triangle", "S3", {0, 0, 0, 1, 0, 0, 0, 1, 0}, false},
        {"degenerate two-node line", "B31", {0, 0, 0, 0, 0, 0}, false},
        {"folded three-node line", "B32", {0, 0, 0, 5, 0, 0, 1, 0, 0}, false},
        {"unit cube", "C3D8R", cube, false},
        {"zero-volume corner", "C3D8R", flatCorner, true},
        {"tetrahedron", "C3D4", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, false},
        {"tetrahedron turned inside out", "C3D4", {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        auto mesh = tst_OneElement(c.type, c.xyz);
        EXPECT_EQ(gme_ElementIsInverted(mesh.get(), 0), c.inverted) << c.name;
    }
    // The mesh holds one element, so index 0 is the only valid one. An index on either side of the
    // range and a null mesh must answer false instead of reading element data.
    auto mesh = tst_OneElement("S4R", {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
    EXPECT_FALSE(gme_ElementIsInverted(mesh.get(), 1));  // no such element
    EXPECT_FALSE(gme_ElementIsInverted(mesh.get(), -1));
    EXPECT_FALSE(gme_ElementIsInverted(nullptr, 0));
}

// The order of the calls is the point of this test. The sound row goes first so that usable
// positions have just been read, the two bad rows follow, and the sound row is repeated to show
// that a failed read leaves nothing behind.
TEST(GmeDefaultElemTypes, AnUnreadableNodeIsNeverJudgedWithAnotherElementsPositions) {
    // A sound element is judged first; then an element of the same shape with a node the node data
    // does not hold. Its position must not be taken from the element before: it counts inverted.
    auto mesh = tst_OneElement("S4R", {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
    // This overload takes the shape, the node data and a connectivity row directly, so a row can
    // name nodes that no element of the mesh uses.
    const shp_Topology* quad = shp_ShapeDictionary::Instance().GetShape("S4R");
    const int sound[4] = {0, 1, 2, 3};
    // The node data holds nodes 0 to 3, so 17 lies past its end, and -1 in the next row lies
    // before its start.
    const int missing[4] = {0, 1, 2, 17};
    const int negative[4] = {0, -1, 2, 3};
    EXPECT_FALSE(gme_ElementIsInverted(quad, mesh->GetNodeData(), sound));
    EXPECT_TRUE(gme_ElementIsInverted(quad, mesh->GetNodeData(), missing));
    EXPECT_TRUE(gme_ElementIsInverted(quad, mesh->GetNodeData(), negative));
    EXPECT_FALSE(gme_ElementIsInverted(quad, mesh->GetNodeData(), sound));
    // The normal reports an unreadable node through a zero vector, so callers have to test for
    // zero before using the direction.
    EXPECT_TRUE(gme_ComputeElem2DCentroidNormal(quad, mesh->GetNodeData(), missing).IsZero());
}

// The square has side 2, so the cross product of two adjacent edges has length 4. Expecting length
// 1 therefore checks that the result is normalised.
TEST(GmeDefaultElemTypes, CentroidNormal) {
    const shp_Topology* quad = shp_ShapeDictionary::Instance().GetShape("S4R");
    auto ccw = tst_OneElement("S4R", {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
    // Eight ids serve both shapes: the quadrilateral has four nodes and the hexahedron eight.
    const int ids[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    gsl_Vector n = gme_ComputeElem2DCentroidNormal(quad, ccw->GetNodeData(), ids);
    EXPECT_NEAR(n.StoredZ(), 1.0, 1e-12);
    EXPECT_NEAR(n.Length(), 1.0, 1e-12);
    auto cw = tst_OneElement("S4R", {0, 0, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0});
    EXPECT_NEAR(gme_ComputeElem2DCentroidNormal(quad, cw->GetNodeData(), ids).StoredZ(), -1.0, 1e-12);
    auto flat = tst_OneElement("S4R", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});  // all on one line
    EXPECT_TRUE(gme_ComputeElem2DCentroidNormal(quad, flat->GetNodeData(), ids).IsZero());
    // A solid has no single face normal, so the result is zero although all eight nodes can be
    // read.
    auto cube = tst_OneElement("C3D8R", tst_UnitCube());
    EXPECT_TRUE(
        gme_ComputeElem2DCentroidNormal(shp_ShapeDictionary::Instance().GetShape("C3D8R"), cube->GetNodeData(), ids)
            .IsZero());
}

TEST(GmeDefaultElemTypes, DimensionPredicates) {
    std::vector<float> xyz = tst_UnitCube();
    // One shell and one solid class over the same nodes: both "has" predicates hold, and for that
    // reason neither "only" predicate can.
    auto mixed = tst_GmeMesh(xyz, {{"S4R", {0, 1, 2, 3}}, {"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    EXPECT_TRUE(gme_MeshHasShellElems(*mixed));
    EXPECT_TRUE(gme_MeshHasSolidElems(*mixed));
    EXPECT_FALSE(gme_MeshHasBeamElems(*mixed));
    EXPECT_FALSE(gme_MeshHasPointElems(*mixed));
    EXPECT_FALSE(gme_MeshHasShellElemsOnly(*mixed));
    EXPECT_FALSE(gme_MeshHasSolidElemsOnly(*mixed));
    EXPECT_FALSE(gme_MeshLiesInXY_Plane(*mixed));
    EXPECT_FALSE(gme_AllElemClassesAre2D(mixed.get()));

    // With no elements the two families part: nothing is there to be found, so "has" is false,
    // while no element breaks the rule, so "only" is true.
    const bme_Mesh empty;
    for (auto has : {gme_MeshHasSolidElems, gme_MeshHasShellElems, gme_MeshHasBeamElems, gme_MeshHasPointElems})
        EXPECT_FALSE(has(empty));
    for (auto only : {gme_MeshHasSolidElemsOnly, gme_MeshHasShellElemsOnly, gme_MeshHasBeamElemsOnly,
                      gme_MeshHasPointElemsOnly})
        EXPECT_TRUE(only(empty));

    // Each class lists its connectivity flat. The four B31 ids make two elements, (0, 1) and (1,
    // 2), and the three B32 ids make one. Both classes must count as beams despite their different
    // node numbers.
    auto beams = tst_GmeMesh(xyz, {{"B31", {0, 1, 1, 2}}, {"B32", {2, 3, 4}}});
    EXPECT_TRUE(gme_MeshHasBeamElemsOnly(*beams));
    EXPECT_FALSE(gme_MeshHasShellElemsOnly(*beams));
    auto shells = tst_GmeMesh(xyz, {{"S4R", {0, 1, 2, 3}}, {"S3", {4, 5, 6}}});
    EXPECT_TRUE(gme_AllElemClassesAre2D(shells.get()));
    EXPECT_TRUE(gme_MeshHasShellElemsOnly(*shells));
}

TEST(GmeDefaultElemTypes, MeshLiesInXyPlaneOnBothSides) {
    const std::vector<int> quad = {0, 1, 2, 3};
    auto flat = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{"S4R", quad}});
    EXPECT_TRUE(gme_MeshLiesInXY_Plane(*flat));
    // A node below the plane lies outside it as much as a node above it.
    for (float z : {5.0f, -5.0f, 1e-3f, -1e-3f}) {
        // The varied value is the z of node 2, so a single node out of four is enough to take the
        // mesh out of the plane.
        auto off = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, z, 0, 1, 0}, {{"S4R", quad}});
        EXPECT_FALSE(gme_MeshLiesInXY_Plane(*off)) << z;
    }
    // The test allows a tolerance: an offset of 1e-9 still counts as in the plane, while 1e-3
    // above does not.
    auto nearly = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, -1e-9f, 0, 1, 0}, {{"S4R", quad}});
    EXPECT_TRUE(gme_MeshLiesInXY_Plane(*nearly));
}

}  // namespace

}  // namespace CAE_TEST_FILE
