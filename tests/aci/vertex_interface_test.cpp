// Flat interface of vertices on a block, a cylinder, a cone and a wire.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "aci/impl/aci_Vertex.h"
#include "aci/impl/aci_caxVertex.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Checks the flat C-style vertex calls against the kernel's own topology. Each test builds a body,
// wraps its kernel vertices in handles with Cax, and compares what the calls write through their
// output pointers with values read directly from the kernel. The calls answer 0 when they succeed
// and 1 when they refuse, except the tolerance query, whose status is itself the answer. The
// modeller is started once for the whole suite, before a body is made.
class VertexInterface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

std::vector<VERTEX*> VerticesOf(ENTITY* e) {
    ENTITY_LIST l;
    api_get_vertices(e, l);
    std::vector<VERTEX*> out;
    for (ENTITY* x : l) out.push_back(static_cast<VERTEX*>(x));
    return out;
}

// The coedge of the edge that runs from (or to) v, on the given edge.
COEDGE* CoedgeOf(EDGE* e) { return e->coedge(); }

TEST_F(VertexInterface, BlockCornersMatchTheKernel) {
    BODY* body = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_NE(body, nullptr);
    const std::vector<VERTEX*> vertices = VerticesOf(body);
    ASSERT_EQ(vertices.size(), 8u);
    for (VERTEX* v : vertices) {
        cax_VERTEX h = Cax(v);
        cax_Point p{};
        EXPECT_EQ(cax_Vertex_GetPoint(&h, &p), 0);
        EXPECT_DOUBLE_EQ(p.x, v->position().x());
        // The 10 x 20 x 30 block is centred on the origin, so its corners lie at z = -15 or z = 15
        // and only the magnitude is compared.
        EXPECT_DOUBLE_EQ(std::fabs(p.z), 15.0);
        double tol = -1;
        EXPECT_EQ(cax_Vertex_Get_Toleranace(&h, &tol), 0);
        EXPECT_DOUBLE_EQ(tol, 0.0);
        // Here 1 means not tolerant, in keeping with the zero tolerance read above.
        EXPECT_EQ(cax_Vertex_IsTolerant(&h), 1);

        int n = 0;
        EXPECT_EQ(cax_Vertex_CountCircuits(&h, &n), 0);
        EXPECT_EQ(n, 3);
        ENTITY_LIST around;
        api_q_edges_around_vertex(v, &around);
        std::set<EDGE*> seen;
        // Circuits are numbered from 1, while the kernel list starts at 0, so circuit i must give
        // the edge at around[i - 1]. The order has to match as well as the set of edges.
        for (int i = 1; i <= 3; ++i) {
            cax_COEDGE c{};
            ASSERT_EQ(cax_Vertex_GetCoedgeOnCircuit(&h, i, &c), 0);
            EXPECT_EQ(c.coedge->edge(), around[i - 1]);
            EXPECT_TRUE(c.coedge->edge()->start() == v || c.coedge->edge()->end() == v);
            seen.insert(c.coedge->edge());
        }
        EXPECT_EQ(seen.size(), 3u);
        // The address 8 is only a marker and is never dereferenced. It shows that an index just
        // below or just above the range 1 to 3 leaves the output unwritten.
        cax_COEDGE untouched{reinterpret_cast<COEDGE*>(8)};
        EXPECT_EQ(cax_Vertex_GetCoedgeOnCircuit(&h, 0, &untouched), 1);
        EXPECT_EQ(cax_Vertex_GetCoedgeOnCircuit(&h, 4, &untouched), 1);
        EXPECT_EQ(untouched.coedge, reinterpret_cast<COEDGE*>(8));

        cax_ENTITY_LIST edges{};
        EXPECT_EQ(cax_Vertex_GetEdges(&h, &edges), 0);
        ASSERT_EQ(edges.count, 3);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(seen.count(static_cast<EDGE*>(edges.items[i])));
        cax_ClearEntityList(&edges);

        cax_FACE face{};
        EXPECT_EQ(cax_Vertex_GetFaceHostingVertex(&h, &face), 0);
        // Three faces meet at a corner, so the expected one is pinned down: the face reached
        // through the vertex's first edge and that edge's first coedge.
        EXPECT_EQ(face.face, v->edge(0)->coedge()->loop()->face());

        // Two edges of a corner meet at a right angle, in either order.
        std::vector<EDGE*> es(seen.begin(), seen.end());
        // The set is ordered by pointer value, so which two edges come first can differ between
        // runs. The check holds for any pair at a block corner.
        cax_COEDGE a = Cax(CoedgeOf(es[0])), b = Cax(CoedgeOf(es[1]));
        double angle = -1;
        EXPECT_EQ(cax_Vertex_GetAngleBetweenEdges(&h, &a, &b, &angle), 0);
        EXPECT_NEAR(angle, M_PI / 2, 1e-9);
        EXPECT_EQ(cax_Vertex_GetAngleBetweenEdges(&h, &b, &a, &angle), 0);
        EXPECT_NEAR(angle, M_PI / 2, 1e-9);
        // The partner is a different coedge on the same edge, so the call has no second edge to
        // measure against. It must also overwrite the right angle left in the variable with 0.
        cax_COEDGE partner = Cax(CoedgeOf(es[0])->partner());
        EXPECT_EQ(cax_Vertex_GetAngleBetweenEdges(&h, &a, &partner, &angle), 1);  // one edge
        EXPECT_EQ(angle, 0.0);

        cax_DisplayMesh* mesh = nullptr;
        EXPECT_EQ(cax_Vertex_GetVertexFacets(&h, &mesh), 0);
        ASSERT_NE(mesh, nullptr);
        // The mesh of a vertex is a single node without elements or edges, so positions[2] is that
        // node's z, held in single precision.
        EXPECT_EQ(mesh->nodeCount, 1);
        EXPECT_EQ(mesh->elementCount, 0);
        EXPECT_EQ(mesh->edgeCount, 0);
        EXPECT_FLOAT_EQ(mesh->positions[2], static_cast<float>(p.z));
        EXPECT_DOUBLE_EQ(mesh->refPoint.y, p.y);
        EXPECT_EQ(mesh->refPointSet, 0);
        EXPECT_EQ(mesh->common, 1);
        cax_DisplayMesh_Delete(mesh);
    }
    // A vertex that ends neither edge.
    cax_VERTEX far = Cax(vertices[0]);
    EDGE* other = nullptr;
    for (VERTEX* v : vertices) {
        for (int i = 0; i < v->count_edges() && !other; ++i) {
            EDGE* e = v->edge(i);
            if (e->start() != vertices[0] && e->end() != vertices[0]) other = e;
        }
    }
    ASSERT_NE(other, nullptr);
    // Consecutive coedges of a loop do share a vertex, but it is an end of the edge found above
    // and therefore not vertices[0]. The starting value 5 shows that a refusal resets the angle.
    cax_COEDGE c1 = Cax(other->coedge()), c2 = Cax(other->coedge()->next());
    double angle = 5;
    EXPECT_EQ(cax_Vertex_GetAngleBetweenEdges(&far, &c1, &c2, &angle), 1);
    EXPECT_EQ(angle, 0.0);
    // The non-null start value proves that a null vertex, although answered with status 0, has the
    // output cleared.
    cax_DisplayMesh* mesh = reinterpret_cast<cax_DisplayMesh*>(1);
    cax_VERTEX none{nullptr};
    EXPECT_EQ(cax_Vertex_GetVertexFacets(&none, &mesh), 0);
    EXPECT_EQ(mesh, nullptr);
}

TEST_F(VertexInterface, StraightContinuationFoldAndTolerantVertex) {
    // The first two edges run along x and meet at (1, 0, 0); the third turns to y at (3, 0, 0).
    const SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(3, 0, 0),
                                SPAposition(3, 2, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, pts, wire).ok());
    ENTITY_LIST el;
    api_get_edges(wire, el);
    ASSERT_EQ(el.count(), 3);
    EDGE* e0 = static_cast<EDGE*>(el[0]);
    EDGE* e1 = static_cast<EDGE*>(el[1]);
    EDGE* e2 = static_cast<EDGE*>(el[2]);
    VERTEX* middle = e0->end();
    ASSERT_EQ(middle, e1->start());
    cax_VERTEX h = Cax(middle);
    cax_COEDGE c0 = Cax(e0->coedge()), c1 = Cax(e1->coedge()), c2 = Cax(e2->coedge());
    double angle = -1;
    // e1 leaves the vertex in the direction e0 arrives: a straight continuation.
    EXPECT_EQ(cax_Vertex_GetAngleBetweenEdges(&h, &c1, &c0, &angle), 0);
    // The angle is the turn from the arriving to the leaving direction: +x to +x gives 0, not pi,
    // and +x to +y at the corner gives pi / 2.
    EXPECT_NEAR(angle, 0.0, 1e-9);
    cax_VERTEX corner = Cax(e1->end());
    EXPECT_EQ(cax_Vertex_GetAngleBetweenEdges(&corner, &c2, &c1, &angle), 0);
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);

    // A wire vertex has no hosting face.
    cax_FACE face{};
    EXPECT_EQ(cax_Vertex_GetFaceHostingVertex(&h, &face), 1);
    int n = 0;
    cax_Vertex_CountCircuits(&h, &n);
    EXPECT_EQ(n, 2);

    TVERTEX* tv = nullptr;
    ASSERT_TRUE(api_replace_vertex_with_tvertex(middle, tv, 0.01).ok());
    // A new handle is needed because h still holds the vertex that was passed in for replacement.
    cax_VERTEX th = Cax(tv);
    EXPECT_EQ(cax_Vertex_IsTolerant(&th), 0);  // the status carries the answer
    double tol = 0;
    cax_Vertex_Get_Toleranace(&th, &tol);
    EXPECT_DOUBLE_EQ(tol, 0.01);
    api_del_entity(wire);
}

TEST_F(VertexInterface, CylinderAndConeApex) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    ASSERT_NE(cyl, nullptr);
    for (VERTEX* v : VerticesOf(cyl)) {
        cax_VERTEX h = Cax(v);
        ENTITY_LIST around;
        api_q_edges_around_vertex(v, &around);
        int n = -1;
        cax_Vertex_CountCircuits(&h, &n);
        // The expected count comes from the kernel query, so the test does not fix how many edges
        // meet at a vertex of the cylinder.
        EXPECT_EQ(n, around.iteration_count());
        cax_ENTITY_LIST edges{};
        cax_Vertex_GetEdges(&h, &edges);
        EXPECT_EQ(edges.count, around.iteration_count());
        cax_ClearEntityList(&edges);
    }

    // A cone's apex: only edges that carry a curve count as circuits.
    BODY* cone = nullptr;
    // The last radius of 0 closes the frustum to a point.
    ASSERT_TRUE(api_make_frustum(4.0, 2.0, 2.0, 0.0, cone).ok());
    for (VERTEX* v : VerticesOf(cone)) {
        ENTITY_LIST around;
        api_q_edges_around_vertex(v, &around);
        int curved = 0;
        for (ENTITY* e : around)
            if (static_cast<EDGE*>(e)->geometry()) ++curved;
        cax_VERTEX h = Cax(v);
        int n = -1;
        cax_Vertex_CountCircuits(&h, &n);
        EXPECT_EQ(n, curved);
        cax_COEDGE c{};
        // One past the last circuit must be refused; where no edge carries a curve, that is
        // already index 1.
        EXPECT_EQ(cax_Vertex_GetCoedgeOnCircuit(&h, curved + 1, &c), 1);
    }
    api_del_entity(cone);
}

}  // namespace

}  // namespace CAE_TEST_FILE
