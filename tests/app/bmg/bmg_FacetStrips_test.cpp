// Facet strips drawn into the recording renderer as lit triangles, one side or both.
#include <gtest/gtest.h>

#include <cmath>

#include "app/bmg/bmg_FacetStrips.h"
#include "app/gdr/gdr_Renderer.h"

#include "app/bmg/bmg_MeshFixture.h"

namespace CAE_TEST_FILE {

using namespace bmg_test;

namespace {

// Every batch's vertices and the normals given with them, in drawing order; each batch is one of
// triangles with a normal before every vertex.
struct Drawn {
    std::vector<g3d_Point> vertices;
    std::vector<g3d_Vector> normals;
};

Drawn Collect(const gdr_Renderer& r) {
    Drawn d;
    for (const gdr_Batch& b : r.Batches()) {
        EXPECT_EQ(b.primitive, 4);
        EXPECT_EQ(b.normals.size(), b.vertices.size());
        for (std::size_t i = 0; i < b.normals.size(); ++i) {
            EXPECT_EQ(b.normals[i].first, static_cast<int>(i));
            d.normals.push_back(b.normals[i].second);
        }
        d.vertices.insert(d.vertices.end(), b.vertices.begin(), b.vertices.end());
    }
    return d;
}

}  // namespace

TEST(BmgFacetStrips, DrawWithVertexNormalsGivesLitTriangles) {
    FoldedStrip s;
    bme_FEMFaceList flat(s.mesh.get());
    flat.Set(0);  // element 0's quad at z = 0, facing +z
    for (int vertexNormals = 0; vertexNormals < 2; ++vertexNormals) {
        bmg_FacetStrips strips(flat, vertexNormals, 0);
        gdr_Renderer r;
        strips.DrawWithVertexNormals(r);
        const Drawn b = Collect(r);
        ASSERT_EQ(b.vertices.size(), 6u);  // the quad as two triangles
        const std::vector<g3d_Vector>& n = b.normals;
        ASSERT_EQ(n.size(), 6u);
        for (const g3d_Vector& v : n) EXPECT_NEAR(v.Z(), 1.0, 1e-6) << vertexNormals;
        // Each triangle keeps the quad's winding: its own normal is +z as well.
        for (int t = 0; t < 2; ++t) {
            const g3d_Point& a = b.vertices[3 * t];
            const g3d_Point& p = b.vertices[3 * t + 1];
            const g3d_Point& c = b.vertices[3 * t + 2];
            const g3d_Vector w =
                g3d_Vector(p.X() - a.X(), p.Y() - a.Y(), 0).Cross(g3d_Vector(c.X() - a.X(), c.Y() - a.Y(), 0));
            EXPECT_GT(w.Z(), 0.0f) << t;
        }
    }

    // Two-sided: each strip's back follows it, turned round, with its normals facing -z.
    bmg_FacetStrips both(flat, 1, 1);
    gdr_Renderer r;
    both.DrawWithVertexNormals(r);
    const Drawn d = Collect(r);
    ASSERT_EQ(d.normals.size(), 12u);
    int up = 0, down = 0;
    for (const g3d_Vector& v : d.normals) {
        up += v.Z() > 0.99f;
        down += v.Z() < -0.99f;
    }
    EXPECT_EQ(up, 6);
    EXPECT_EQ(down, 6);
    for (const gdr_Batch& b : r.Batches()) {
        ASSERT_EQ(b.vertices.size() % 6, 0u);  // front then back of the same triangles
        const std::size_t half = b.vertices.size() / 2;
        EXPECT_EQ(b.vertices[half], b.vertices[0]);
        EXPECT_EQ(b.vertices[half + 1], b.vertices[2]);  // the back runs the other way round
        EXPECT_LT(b.normals[half].second.Z(), -0.99f);
    }

    // Across the crease a shared node's normal leans between the two faces.
    bme_FEMFaceList crease(s.mesh.get());
    crease.Set(16);
    crease.Set(24);
    bmg_FacetStrips bent(crease, 1, 0);
    gdr_Renderer rb;
    bent.DrawWithVertexNormals(rb);
    bool leaning = false;
    for (const g3d_Vector& normal : Collect(rb).normals)
        if (std::fabs(normal.X()) > 0.1f && std::fabs(normal.Z()) > 0.1f) leaning = true;
    EXPECT_TRUE(leaning);
    // Empty strips draw nothing.
    bmg_FacetStrips none(bme_FEMFaceList(s.mesh.get()), 1, 0);
    gdr_Renderer re;
    none.DrawWithVertexNormals(re);
    EXPECT_TRUE(re.Batches().empty());
}

}  // namespace CAE_TEST_FILE
