// The adaptive size field: node sizes, completion from edge lengths and the background meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/uti/uti_CoordCont3D.h"
#include "bgm/impl/bgm_AdaptiveSize.h"
#include "bgm/impl/bgm_TetMesh.h"
#include "bgm/impl/bgm_TriMesh.h"

namespace CAE_TEST_FILE {

namespace {

// Rows holds the node indices of the elements back to back, counted from zero, so its length must
// be a multiple of the node count of type.
struct ClassSpec {
    const char* type;
    std::vector<int> rows;
};

std::unique_ptr<bme_Mesh> MeshOf(const std::vector<float>& xyz, const std::vector<ClassSpec>& specs) {
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    std::vector<bme_ElementClass*> classes;
    for (const ClassSpec& s : specs) {
        // The element count follows from the nodes per element: 12 indices of type S3 make 12 / 3
        // = 4 elements. The integer division would drop a remainder.
        const unsigned n = static_cast<unsigned>(shp_ShapeDictionary::Instance().GetShape(s.type)->NumNodes());
        classes.push_back(bme_ElementClass::ConstructObject(static_cast<int>(s.rows.size() / n), s.type,
                                                            s.rows.data(), n));
    }
    return std::make_unique<bme_Mesh>(0u, static_cast<unsigned>(xyz.size() / 3), coords,
                                      static_cast<unsigned>(classes.size()), classes.data(), bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

// Two unit squares side by side, each split into two triangles; node 6 belongs to no element.
std::unique_ptr<bme_Mesh> TwoSquares(const char* type = "S3") {
    // Two triangles for the left square, then two for the right; the diagonals are 0-4 and 1-5.
    return MeshOf({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 5, 5, 5},
                  {{type, {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}}});
}

std::vector<int> Nodes(const bgm_TriMesh& m, int e) {
    return {m.Mesh()->NodeId(e, 0), m.Mesh()->NodeId(e, 1), m.Mesh()->NodeId(e, 2)};
}

}  // namespace

TEST(BgmAdaptiveSize, UniformField) {
    // Without a mesh, one size answers for whatever node index or point is asked, and it is final
    // from the start: SetSize is refused while the set count stays at 1.
    bgm_AdaptiveSize field(2.5f);
    EXPECT_EQ(field.TargetSizeAtNode(0), 2.5f);
    EXPECT_EQ(field.TargetSizeAtNode(1000), 2.5f);
    EXPECT_EQ(field.ActualSizeAtNode(7), 2.5f);
    float size = 0;
    EXPECT_TRUE(field.TargetSizeAtCoord(gsl_Point(1, 2, 3), size));
    EXPECT_EQ(size, 2.5f);
    EXPECT_TRUE(field.ActualSizeAtCoord(gsl_Point(-1, 0, 9), size));
    EXPECT_EQ(size, 2.5f);
    EXPECT_TRUE(field.FinalizeSizes());
    EXPECT_EQ(field.TargetSizeAtNode(3), 2.5f);
    EXPECT_FALSE(field.SetSize(0, 1.0f));
    EXPECT_EQ(field.SetCount(), 1);
    cow_List<float> params, sizes;
    EXPECT_FALSE(field.GetSizesOnEdge(0, params, sizes));
}

TEST(BgmAdaptiveSize, SetSizeKeepsTheSmallest) {
    auto mesh = TwoSquares();
    bgm_AdaptiveSize field(mesh.get(), gsl_Matrix());
    EXPECT_EQ(field.SetCount(), 0);
    EXPECT_EQ(field.TargetSizeAtNode(4), -1.0f);
    struct Step {
        float size;
        float after;
    };
    // Lower sizes replace the stored one and higher ones are ignored, still returning true. The -1
    // needs its own check: a plain minimum would take it and make the node look unset again.
    for (const Step& s : {Step{3.0f, 3.0f}, Step{2.0f, 2.0f}, Step{5.0f, 2.0f}, Step{-1.0f, 2.0f}}) {
        EXPECT_TRUE(field.SetSize(4, s.size));
        EXPECT_EQ(field.TargetSizeAtNode(4), s.after);
    }
    EXPECT_EQ(field.SetCount(), 1);
    EXPECT_FALSE(field.SetSize(7, 1.0f));
    EXPECT_EQ(field.TargetSizeAtNode(7), -1.0f);
    // A coordinate query builds a background mesh: no more changes.
    float size = 0;
    // The point coincides with node 4, the only one with a size, so interpolation returns that
    // size unchanged.
    EXPECT_TRUE(field.TargetSizeAtCoord(gsl_Point(1, 1, 0), size));
    EXPECT_EQ(size, 2.0f);
    EXPECT_FALSE(field.SetSize(0, 1.0f));
    EXPECT_EQ(field.TargetSizeAtNode(0), -1.0f);
}

TEST(BgmAdaptiveSize, FinalizeSizesFromEdgeLengths) {
    // Each right triangle has edges 1, 1 and the square root of 2, a mean of about 1.138. Nodes
    // average the means of their elements, so nodes 0 to 5 all get this value.
    const float triangle = static_cast<float>((2.0 + std::sqrt(2.0)) / 3.0);
    auto mesh = TwoSquares();
    bgm_AdaptiveSize field(mesh.get(), gsl_Matrix());
    EXPECT_EQ(field.ActualSizeAtNode(6), -2.0f);  // no elements
    EXPECT_EQ(field.ActualSizeAtNode(7), -2.0f);  // beyond the mesh
    EXPECT_TRUE(field.FinalizeSizes());
    for (unsigned n = 0; n < 6; ++n) EXPECT_NEAR(field.TargetSizeAtNode(n), triangle, 1e-6) << n;
    EXPECT_EQ(field.TargetSizeAtNode(6), -2.0f);

    // Mixed classes: a unit quadrilateral and a right triangle sharing the edge 1-2; a size set
    // before is kept.
    auto mixed = MeshOf({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0},
                        {{"S4", {0, 1, 2, 3}}, {"S3", {1, 4, 2}}});
    bgm_AdaptiveSize sizes(mixed.get(), gsl_Matrix());
    // Node 3 belongs to the square alone and would get 1.0 from its edges, so 0.25 can only come
    // from this call.
    ASSERT_TRUE(sizes.SetSize(3, 0.25f));
    // The mean is taken over elements: (1 + 1.138) / 2 is about 1.069. The three edges meeting at
    // node 1 all have length 1 and would give 1.
    EXPECT_NEAR(sizes.ActualSizeAtNode(1), (1.0 + triangle) / 2, 1e-6);
    EXPECT_TRUE(sizes.FinalizeSizes());
    EXPECT_NEAR(sizes.TargetSizeAtNode(0), 1.0, 1e-6);
    EXPECT_NEAR(sizes.TargetSizeAtNode(4), triangle, 1e-6);
    EXPECT_EQ(sizes.TargetSizeAtNode(3), 0.25f);
}

TEST(BgmAdaptiveSize, QuadrilateralsAreSplitAlongTheShorterDiagonal) {
    // c1-c3 longer than c0-c2: (c0, c1, c2) and (c3, c0, c2); the other way round otherwise.
    struct Case {
        std::vector<float> xyz;
        std::vector<int> first, second;
    };
    // In the first case c0-c2 is about 1.56 long and c1-c3 about 3.16; in the second they are 3.16
    // and 1.41, so each case cuts along a different diagonal.
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 1.2f, 1, 0, -2, 1, 0}, {0, 1, 2}, {3, 0, 2}},
        {{0, 0, 0, 1, 0, 0, 3, 1, 0, 0, 1, 0}, {1, 2, 3}, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        auto mesh = MeshOf(c.xyz, {{"CPS4", {0, 1, 2, 3}}});
        bgm_AdaptiveSize field(mesh.get(), gsl_Matrix());
        for (unsigned n = 0; n < 4; ++n) field.SetSize(n, 1.0f + n);
        float size = 0;
        EXPECT_TRUE(field.TargetSizeAtCoord(gsl_Point(0.5, 0.1, 0), size));
        const bgm_TriMesh* tri = field.TriBackgroundMesh();
        ASSERT_NE(tri, nullptr);
        EXPECT_TRUE(tri->Planar());
        ASSERT_EQ(tri->Mesh()->NumElements(), 2);
        EXPECT_EQ(Nodes(*tri, 0), c.first);
        EXPECT_EQ(Nodes(*tri, 1), c.second);
        EXPECT_EQ(tri->NodeInfo(2)->ElementSize(), 3.0);
    }
    auto shells = TwoSquares("S3");
    bgm_AdaptiveSize field(shells.get(), gsl_Matrix());
    float size = 0;
    field.ActualSizeAtCoord(gsl_Point(0.5, 0.5, 0), size);
    ASSERT_NE(field.TriBackgroundMesh(), nullptr);
    // The nodes in use lie at z = 0 here as well, so flat coordinates alone do not make the mesh
    // planar as it was for the CPS4 elements.
    EXPECT_FALSE(field.TriBackgroundMesh()->Planar());
    EXPECT_EQ(field.TriBackgroundMesh()->Mesh()->NumNodes(), 6);  // node 6 is not used
}

TEST(BgmAdaptiveSize, TetrahedraOnlyUseTheTetrahedralMesh) {
    auto mesh = MeshOf({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1}, {{"C3D4", {0, 1, 2, 3, 0, 2, 1, 4}}});
    bgm_AdaptiveSize field(mesh.get(), gsl_Matrix());
    for (unsigned n = 0; n < 5; ++n) field.SetSize(n, 1.0f + n);
    EXPECT_EQ(field.TetBackgroundMesh(), nullptr);
    float size = 0;
    EXPECT_TRUE(field.TargetSizeAtCoord(gsl_Point(0.25, 0.25, 0.25), size));
    // All four weights are 0.25 at this point: (1 + 2 + 3 + 4) / 4 = 2.5.
    EXPECT_NEAR(size, 2.5, 1e-5);
    EXPECT_EQ(field.TriBackgroundMesh(), nullptr);
    const bgm_TetMesh* tet = field.TetBackgroundMesh();
    ASSERT_NE(tet, nullptr);
    EXPECT_TRUE(field.PrefersTetMesh());
    EXPECT_TRUE(field.TargetSizeAtCoord(gsl_Point(0.1, 0.1, -0.5), size));
    EXPECT_EQ(field.TetBackgroundMesh(), tet);
    EXPECT_NEAR(size, 0.3 * 1 + 0.1 * 2 + 0.1 * 3 + 0.5 * 5, 1e-5);
    EXPECT_TRUE(field.ActualSizeAtCoord(gsl_Point(0.2, 0.2, 0.2), size));
    // The shortest edge has length 1, so an average of edge lengths cannot fall below it; 0.9
    // leaves room for rounding.
    EXPECT_GT(size, 0.9f);
}

TEST(BgmAdaptiveSize, NodesAreMappedByTheInverseRigidTransformation) {
    // The mesh lies at x in [10, 12]; the matrix maps the query space into it by +10 in x.
    auto mesh = MeshOf({10, 0, 0, 11, 0, 0, 12, 0, 0, 10, 1, 0, 11, 1, 0, 12, 1, 0},
                       {{"S3", {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}}});
    bgm_AdaptiveSize field(mesh.get(), gsl_Matrix::Translation(gsl_Vector(10, 0, 0)));
    // Size 1 on the lower row and 3 on the upper makes the field 1 + 2y, which is 2 at y = 0.5.
    for (unsigned n = 0; n < 6; ++n) field.SetSize(n, n < 3 ? 1.0f : 3.0f);
    float size = 0;
    EXPECT_TRUE(field.TargetSizeAtCoord(gsl_Point(0.5, 0.5, 0), size));
    EXPECT_NEAR(size, 2.0, 1e-5);
    const btr_Mesh* tri = field.TriBackgroundMesh()->Mesh();
    // Node 2 lies at x = 12 in the mesh and is stored at 12 - 10 = 2; the matrix applied forwards
    // would give 22.
    EXPECT_NEAR(tri->Node(2)->Coord().X(), 2.0, 1e-6);
    EXPECT_NEAR(tri->Node(3)->Coord().Y(), 1.0, 1e-6);
}

}  // namespace CAE_TEST_FILE
