// The facet manager: counts, polygons, node merging, normals, edge chains, apex nodes and the
// face point, on announcements made by hand and on real faceting runs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_Entity.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_ValidMesh.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_FacetManager.h"
#include "acm_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/indexed_mesh_manager.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using kernel_fixtures::faces_of;

// Counts the polygons the kernel announces.
class CountingManager : public acm_FacetManager {
public:
    using acm_FacetManager::acm_FacetManager;
    // Counts first and then hands the call on, so the base class still builds the mesh as usual.
    // The counter is not reset between runs, so a comparison with a mesh needs a fresh manager.
    void start_indexed_polygon(int ipoly, int n, int ishare) override {
        ++polygons;
        acm_FacetManager::start_indexed_polygon(ipoly, n, ishare);
    }
    int polygons = 0;
};

// Facets the entity through the manager (installed for the run) and takes the mesh.
cax_Mesh* Facet(acm_FacetManager& m, ENTITY* entity, bool boundary) {
    // The managers passed in are locals of the tests, so the previous one is put back before
    // returning; otherwise the kernel would keep a pointer to a destroyed object.
    MESH_MANAGER* previous = nullptr;
    api_get_mesh_manager(previous);
    api_set_mesh_manager(&m);
    // Has to be set for each run: boundary mode is off again once the mesh has been detached, as
    // the tests check after their runs.
    m.SetBoundaryMode(boundary);
    outcome r = api_facet_entity(entity);
    cax_Mesh* mesh = m.GetMesh();
    // Detaching passes the mesh to the caller, who frees it with cax_Mesh_Delete. The pointer is
    // fetched first because the manager gives none afterwards.
    m.SetMesh(nullptr);
    api_set_mesh_manager(previous);
    EXPECT_TRUE(r.ok());
    return mesh;
}

// Returns the first face of that surface kind, or null when there is none. The tests use 1 for the
// cuboid's planes and 2 for the side of the cylinder and of the cone.
FACE* FaceOfKind(ENTITY* b, int kind) {
    for (FACE* f : faces_of(b))
        if (aci_Face::GetSurfaceType(f) == kind) return f;
    return nullptr;
}

// Positions are packed as three floats per node, so node 2 starts at index 6. They are single
// precision, which is why comparisons with kernel positions need a tolerance.
SPAposition NodePos(const cax_Mesh* m, int i) {
    const float* p = m->positions + 3 * i;
    return SPAposition(p[0], p[1], p[2]);
}

double Dist(const SPAposition& a, const SPAposition& b) { return (a - b).len(); }

class FacetManager : public ::testing::Test {
protected:
    // Runs once for the suite and not before each test, so a mesh manager that one test leaves
    // installed is still there for the next.
    static void SetUpTestSuite() { acm_test::Start(); }
};

TEST_F(FacetManager, TrianglesOnlyGiveOneTrianglePerPolygon) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    CountingManager m(1);
    cax_Mesh* mesh = Facet(m, block, false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->common, 1);
    // Without this, an empty run would pass the next comparison as 0 == 0.
    EXPECT_GT(m.polygons, 0);
    EXPECT_EQ(mesh->elementCount, m.polygons);
    // Edge chains are a product of boundary mode only.
    EXPECT_EQ(mesh->edgeCount, 0);
    for (int t = 0; t < mesh->elementCount; ++t)
        for (int k = 0; k < 3; ++k) {
            // Each corner must be an index into the node arrays, from 0 to nodeCount - 1.
            EXPECT_GE(mesh->elements[3 * t + k], 0);
            EXPECT_LT(mesh->elements[3 * t + k], mesh->nodeCount);
        }
    cax_Mesh_Delete(mesh);
    api_del_entity(block);
}

// Announces n vertex nodes at (i, 0, 0) and returns their ids.
std::vector<void*> VertexNodes(acm_FacetManager& m, int n) {
    std::vector<void*> ids;
    // The cast selects the vertex overload for a null pointer. For n = 4 the nodes lie at (0,0,0),
    // (1,1,0), (2,0,0) and (3,1,0), so no two coincide. The ids come back in announcing order.
    for (int i = 0; i < n; ++i) ids.push_back(m.announce_global_node(i, static_cast<VERTEX*>(nullptr), SPAposition(i, i % 2, 0)));
    return ids;
}

TEST_F(FacetManager, CountsQuadsAndPentagons) {
    {   // outside boundary mode a quadrilateral in the counts is refused: no mesh
        acm_FacetManager m(1);
        // The arguments are polygons, nodes and the total of polygon corners. One polygon with
        // four corners is therefore a quadrilateral, while (1, 3, 3) is a single triangle.
        m.announce_counts(1, 4, 4);
        EXPECT_EQ(m.GetMesh(), nullptr);
        // refused counts after accepted ones clear the mesh's valid flag
        m.announce_counts(1, 3, 3);
        ASSERT_NE(m.GetMesh(), nullptr);
        m.announce_counts(1, 4, 4);
        // A refusal does not free a mesh that already exists: it stays attached with its flag
        // cleared, so the test still has to delete it.
        EXPECT_EQ(m.GetMesh()->common, 0);
        EXPECT_EQ(m.announce_global_node(0, static_cast<VERTEX*>(nullptr), SPAposition(1, 2, 3)), nullptr);
        cax_Mesh_Delete(m.GetMesh());
        // The mesh was freed on the line before, so the manager must let go of the pointer.
        m.SetMesh(nullptr);
    }
    {   // every other refusal
        // In turn: negative polygons, negative nodes, nothing at all, no polygons, and one polygon
        // with only two corners, too few for a triangle.
        const int bad[][3] = {{-1, 3, 3}, {1, -1, 3}, {0, 0, 0}, {0, 3, 0}, {1, 3, 2}};
        for (const auto& c : bad) {
            // A new manager for each row, so that a null mesh can only come from that row's
            // counts.
            acm_FacetManager m(1);
            m.announce_counts(c[0], c[1], c[2]);
            EXPECT_EQ(m.GetMesh(), nullptr) << c[0] << " " << c[1] << " " << c[2];
        }
    }
    {   // boundary mode: (A, B, C, D) becomes (A, B, C) and (C, D, A)
        acm_FacetManager m(1);
        m.SetBoundaryMode(true);
        m.announce_counts(1, 4, 4);
        ASSERT_NE(m.GetMesh(), nullptr);
        // A polygon with n corners splits into n - 2 triangles, so the mesh has room for two
        // elements before any polygon arrives.
        EXPECT_EQ(m.GetMesh()->elementCount, 2);
        std::vector<void*> ids = VertexNodes(m, 4);
        m.start_indexed_polygon(0, 4, -2);
        // The ids are handed over backwards so that corner number and node id differ; mixing up
        // the two would give (0, 1, 2) instead of (3, 2, 1).
        for (int i = 0; i < 4; ++i) m.announce_indexed_polynode(0, i, ids[3 - i]);   // A=3 B=2 C=1 D=0
        const int* e = m.GetMesh()->elements;
        EXPECT_EQ((std::vector<int>{e[0], e[1], e[2]}), (std::vector<int>{3, 2, 1}));
        // The second triangle begins at C and closes at A. Both share the diagonal A-C and keep
        // the winding of the quadrilateral, so their normals agree.
        EXPECT_EQ((std::vector<int>{e[3], e[4], e[5]}), (std::vector<int>{1, 0, 3}));
        cax_Mesh_Delete(m.GetMesh());
        m.SetMesh(nullptr);
        // Nothing here switched the mode off: letting go of the mesh ends it.
        EXPECT_FALSE(m.BoundaryMode());
    }
    {   // a pentagon deletes the mesh
        acm_FacetManager m(1);
        m.SetBoundaryMode(true);
        m.announce_counts(1, 5, 5);
        // The counts alone are accepted in boundary mode; the polygon is turned down only when it
        // starts with five corners.
        ASSERT_NE(m.GetMesh(), nullptr);
        VertexNodes(m, 5);
        m.start_indexed_polygon(0, 5, -2);
        // The manager has freed the mesh itself, so this block must not delete it.
        EXPECT_EQ(m.GetMesh(), nullptr);
    }
}

TEST_F(FacetManager, MergesCoincidentFaceNodesByMode) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* face = faces_of(block)[0];
    struct Case {
        int mode;
        int announced;
        bool merged;
    };
    // Merging needs mode 3 and a small enough announced node count: the last case has the right
    // mode but announces 5001 nodes and keeps them apart. Only three nodes are really sent in each
    // case.
    for (const Case c : {Case{3, 3, true}, Case{2, 3, false}, Case{1, 3, false}, Case{3, 5001, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " nodes " << c.announced);
        acm_FacetManager m(c.mode);
        m.announce_counts(1, c.announced, 3);
        ASSERT_NE(m.GetMesh(), nullptr);
        void* a = m.announce_global_node(0, face, SPAposition(1, 1, 0), SPApar_pos(0, 0));
        // Lies 0.0005 from the first node: inside the 0.001 tolerance of mode 3, but far outside
        // the 1e-6 of mode 2.
        void* b = m.announce_global_node(1, face, SPAposition(1.0005, 1, 0), SPApar_pos(0, 0));
        void* d = m.announce_global_node(2, face, SPAposition(5, 5, 0), SPApar_pos(0, 0));
        // A node id is the node's index carried in a pointer, so the first node's id is 0.
        EXPECT_EQ(reinterpret_cast<intptr_t>(a), 0);
        EXPECT_EQ(reinterpret_cast<intptr_t>(b), c.merged ? 0 : 1);
        // A merged node uses up no index. With b folded into a, the third node becomes 1 and not
        // 2, which keeps the node arrays free of gaps.
        EXPECT_EQ(reinterpret_cast<intptr_t>(d), c.merged ? 1 : 2);
        EXPECT_EQ(m.MergedNodes(), c.merged ? 1 : 0);
        cax_Mesh_Delete(m.GetMesh());
        m.SetMesh(nullptr);
    }
    EXPECT_DOUBLE_EQ(acm_FacetManager(3).MergeTolerance(), 0.001);
    EXPECT_DOUBLE_EQ(acm_FacetManager(2).MergeTolerance(), 1e-6);
    api_del_entity(block);
}

// Counts the nodes that come from one kind of topology. In these tests 1 stands for nodes on an
// edge and 2 for nodes inside a face.
int CountKind(const cax_Mesh* m, int kind) {
    int n = 0;
    for (int i = 0; i < m->nodeCount; ++i) n += m->nativeKinds[i] == kind;
    return n;
}

TEST_F(FacetManager, PlanarNormalsComeOnlyFromAveraging) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* face = FaceOfKind(block, 1);
    ASSERT_NE(face, nullptr);
    REFINEMENT* ref = nullptr;
    ASSERT_TRUE(api_create_refinement(ref).ok());
    // Far below the shortest side, 10, so the plane gets interior nodes; the check on kind 2 below
    // depends on them.
    ref->set_max_edge_length(2.0);
    ASSERT_TRUE(api_set_entity_refinement(face, ref).ok());
    acm_FacetManager m(1);
    cax_Mesh* plain = Facet(m, face, false);
    ASSERT_NE(plain, nullptr);
    ASSERT_GT(CountKind(plain, 2), 0);
    for (int i = 0; i < plain->nodeCount; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(plain->normals[3 * i + k], 0.0f);
    cax_Mesh* bnd = Facet(m, face, true);
    ASSERT_NE(bnd, nullptr);
    cax_Vector fn{};
    cax_Point c{};
    aci_Face::GetCentroid(face, &c, &fn, 0.01);
    for (int i = 0; i < bnd->nodeCount; ++i) {
        const float* n = bnd->normals + 3 * i;
        // In boundary mode the normals are averaged from the triangles. On a plane these all
        // agree, so every node, including those on the rim, must match the face normal: a dot
        // product of 1.
        EXPECT_NEAR(n[0] * fn.x + n[1] * fn.y + n[2] * fn.z, 1.0, 1e-5) << "node " << i;
    }
    EXPECT_FALSE(m.BoundaryMode());
    cax_Mesh_Delete(plain);
    cax_Mesh_Delete(bnd);
    api_del_entity(block);
}

TEST_F(FacetManager, ReversedCurvedFaceNormalsAndUnitAverages) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = FaceOfKind(cyl, 2);
    ASSERT_NE(side, nullptr);
    REFINEMENT* ref = nullptr;
    ASSERT_TRUE(api_create_refinement(ref).ok());
    ref->set_max_edge_length(1.0);
    ASSERT_TRUE(api_set_entity_refinement(side, ref).ok());
    acm_FacetManager m(1);
    cax_Mesh* fwd = Facet(m, side, false);
    // Only the sense changes between the two runs, so any flip of the normals comes from it and
    // not from the geometry.
    side->set_sense(side->sense() == FORWARD ? REVERSED : FORWARD);
    cax_Mesh* rev = Facet(m, side, false);
    ASSERT_TRUE(fwd && rev);
    // Face-node normals are unit surface normals: radial on a cylinder, with the face's sense.
    auto radialSigns = [](const cax_Mesh* mesh, int* out, int* in) {
        for (int i = 0; i < mesh->nodeCount; ++i) {
            // Vertex and edge nodes are skipped, because outside boundary mode only face nodes
            // carry a surface normal to be tested here.
            if (mesh->nativeKinds[i] != 2) continue;
            const float* n = mesh->normals + 3 * i;
            const float* p = mesh->positions + 3 * i;
            const double r = std::hypot(p[0], p[1]);
            // The radial part of the normal: +1 points away from the z axis, -1 towards it. At (2,
            // 0, z) with normal (1, 0, 0) it is 2 / 2 = 1.
            const double d = (n[0] * p[0] + n[1] * p[1]) / r;
            EXPECT_NEAR(std::fabs(d), 1.0, 1e-5);
            (d > 0 ? *out : *in) += 1;
        }
    };
    int fo = 0, fi = 0, ro = 0, ri = 0;
    radialSigns(fwd, &fo, &fi);
    radialSigns(rev, &ro, &ri);
    // Both runs must have contributed face nodes, or the comparison of the signs below would hold
    // for empty counts.
    EXPECT_GT(fo + fi, 0);
    EXPECT_GT(ro + ri, 0);
    // All of one run point one way, all of the other run the other way.
    EXPECT_TRUE((fo == 0 && ri == 0) || (fi == 0 && ro == 0)) << fo << " " << fi << " " << ro << " " << ri;
    // Puts the original sense back, since the outward check on the boundary mesh relies on it.
    side->set_sense(side->sense() == FORWARD ? REVERSED : FORWARD);
    // Boundary mode: every node of a triangle ends with a unit normal, pointing away from the axis.
    cax_Mesh* bnd = Facet(m, side, true);
    ASSERT_NE(bnd, nullptr);
    for (int i = 0; i < bnd->nodeCount; ++i) {
        const float* n = bnd->normals + 3 * i;
        const float* p = bnd->positions + 3 * i;
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5);
        EXPECT_GT(n[0] * p[0] + n[1] * p[1], 0.0) << "node " << i;
    }
    for (cax_Mesh* x : {fwd, rev, bnd}) cax_Mesh_Delete(x);
    api_del_entity(cyl);
}

// Checks every chain of the mesh against its coedge: it starts at the coedge's start, ends at its
// end and runs along it.
void CheckChains(const cax_Mesh* mesh, FACE* face, int* reversed, int* closed) {
    ENTITY_LIST coedges;
    aci_Face::GetCoedges(face, coedges);
    // One chain per coedge, in the order GetCoedges lists them. A failed ASSERT leaves only this
    // function, so the caller still frees the mesh.
    ASSERT_EQ(mesh->edgeCount, coedges.iteration_count());
    for (int k = 0; k < mesh->edgeCount; ++k) {
        COEDGE* ce = static_cast<COEDGE*>(coedges[k]);
        ASSERT_EQ(mesh->edgeEntities[k], ce);
        const int n = mesh->edgeNodeCounts[k];
        const int* chain = mesh->edgeNodes[k];
        ASSERT_GE(n, 2);
        EXPECT_LT(Dist(NodePos(mesh, chain[0]), ce->start_pos()), 1e-5);
        EXPECT_LT(Dist(NodePos(mesh, chain[n - 1]), ce->end_pos()), 1e-5);
        // The two counters add up over all faces, so that the calling test can prove that reversed
        // and closed coedges really occurred.
        if (ce->sense() == REVERSED) ++*reversed;
        if (ce->start() == ce->end()) {
            ++*closed;
            // On a closed coedge the chain must return to the same node index, not to a second
            // node at the same place.
            EXPECT_EQ(chain[0], chain[n - 1]);
        }
        // Along the coedge: the coedge parameter of the chain's nodes rises.
        double last = -1e300;
        // Runs over the inner nodes only; the two ends were compared by position above and need
        // not carry an edge parameter.
        for (int j = 1; j + 1 < n; ++j) {
            EXPECT_EQ(mesh->nativeKinds[chain[j]], 1);
            double t = mesh->nativeParams[chain[j]];
            // The stored parameter falls along a reversed coedge, so negating it makes it rise: 3,
            // 2, 1 becomes -3, -2, -1. A reversed edge flips the direction once more, and two
            // reversals cancel out.
            if (ce->sense() == REVERSED) t = -t;
            if (ce->edge()->sense() == REVERSED) t = -t;
            EXPECT_GT(t, last);
            last = t;
        }
    }
}

TEST_F(FacetManager, EdgeChainsRunAlongTheCoedges) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    int reversed = 0, closed = 0;
    acm_FacetManager m(1);
    for (FACE* f : faces_of(block)) {
        REFINEMENT* ref = nullptr;
        ASSERT_TRUE(api_create_refinement(ref).ok());
        // Shorter than every side of the cuboid, so its chains have inner nodes whose order can be
        // checked.
        ref->set_max_edge_length(4.0);
        ASSERT_TRUE(api_set_entity_refinement(f, ref).ok());
        cax_Mesh* mesh = Facet(m, f, true);
        ASSERT_NE(mesh, nullptr);
        CheckChains(mesh, f, &reversed, &closed);
        cax_Mesh_Delete(mesh);
    }
    for (FACE* f : faces_of(cyl)) {
        cax_Mesh* mesh = Facet(m, f, true);
        ASSERT_NE(mesh, nullptr);
        CheckChains(mesh, f, &reversed, &closed);
        cax_Mesh_Delete(mesh);
    }
    // Neighbouring faces run along their common edge in opposite directions, which supplies
    // reversed coedges; the rim circles of the cylinder supply the closed ones.
    EXPECT_GT(reversed, 0);
    EXPECT_GT(closed, 0);
    api_del_entity(block);
    api_del_entity(cyl);
}

TEST_F(FacetManager, ConeApexNodesAreSingular) {
    BODY* cone = nullptr;   // apex at z = 3
    ASSERT_TRUE(api_make_frustum(3, 2, 2, 0, cone).ok());
    FACE* cf = FaceOfKind(cone, 2);
    ASSERT_NE(cf, nullptr);
    acm_FacetManager m(1);
    cax_Mesh* mesh = Facet(m, cf, true);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->hasSingular, 1);
    int marked = 0;
    for (int i = 0; i < mesh->nodeCount; ++i) {
        const bool atApex = Dist(NodePos(mesh, i), SPAposition(0, 0, 3)) < 1e-6;
        // Checked in both directions: a node at the apex must be marked, and a node anywhere else
        // must not be.
        EXPECT_EQ(mesh->nodeFlags[i], atApex ? 1 : 0) << "node " << i;
        marked += mesh->nodeFlags[i];
    }
    // Several nodes may sit at the apex, so the exact number is left open; zero would mean the
    // loop never met one.
    EXPECT_GT(marked, 0);
    cax_Mesh_Delete(mesh);
    // Outside boundary mode nothing is marked.
    cax_Mesh* plain = Facet(m, cf, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->hasSingular, 0);
    cax_Mesh_Delete(plain);
    api_del_entity(cone);
}

TEST_F(FacetManager, FacePointIsStoredAndReused) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    acm_FacetManager m(1);
    for (FACE* f : {faces_of(block)[0], FaceOfKind(cyl, 2)}) {
        SPAposition stored;
        // The face is new, so no point may be stored before its first run in boundary mode.
        EXPECT_FALSE(acm_GetFacePointAttrib(&stored, f));
        cax_Mesh* first = Facet(m, f, true);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->refPointSet, 1);
        ASSERT_TRUE(acm_GetFacePointAttrib(&stored, f));
        EXPECT_LT(Dist(stored, SPAposition(first->refPoint.x, first->refPoint.y, first->refPoint.z)), 1e-9);
        EXPECT_EQ(aci_Entity::ClassifyPoint(f, first->refPoint), 0);
        ATTRIB_GEN_NAME* a = nullptr;
        ASSERT_TRUE(api_find_named_attribute(f, "wpj_face_point", a).ok());
        // The point is a fixed position on this one face, so it is dropped when the face is split,
        // merged or transformed. A copy has the same geometry and may keep it.
        EXPECT_EQ(a->split_owner_action(), SplitLose);
        EXPECT_EQ(a->merge_owner_action(), MergeLose);
        EXPECT_EQ(a->trans_owner_action(), TransLose);
        EXPECT_EQ(a->copy_owner_action(), CopyCopy);
        // A face without interior nodes takes the stored point as it stands.
        if (CountKind(first, 2) == 0) {
            // Moved by 0.001, far more than the 1e-12 allowed below, so a freshly computed point
            // could not be mistaken for the stored one.
            const SPAposition marker(stored.x() + 1e-3, stored.y(), stored.z());
            acm_SetFacePointAttrib(marker, f);
            cax_Mesh* second = Facet(m, f, true);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->refPointSet, 1);
            EXPECT_LT(Dist(marker, SPAposition(second->refPoint.x, second->refPoint.y, second->refPoint.z)), 1e-12);
            cax_Mesh_Delete(second);
        }
        cax_Mesh_Delete(first);
    }
    api_del_entity(block);
    api_del_entity(cyl);
}

TEST_F(FacetManager, InstalledAtModuleStart) {
    EXPECT_TRUE(acm_InstallFacetManager());
    MESH_MANAGER* mm = nullptr;
    ASSERT_TRUE(api_get_mesh_manager(mm).ok());
    auto* fm = dynamic_cast<acm_FacetManager*>(mm);
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(fm->Mode(), 1);
    EXPECT_FALSE(fm->BoundaryMode());
}

}  // namespace

namespace {

TEST_F(FacetManager, GetFacetsMarksTheFaceAndLeavesTheManagerReset) {
    ASSERT_TRUE(acm_InstallFacetManager());
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* face = faces_of(block)[0];
    // The counter is shared by all callers in the process, so only its increase says something
    // about this test.
    const int calls = acm_Face::CallCount();
    cax_DisplayMesh* mesh = acm_Face::GetFacets(face);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(acm_Face::CallCount(), calls + 1);
    // A rectangular face has four coedges, and each gives one chain.
    EXPECT_EQ(mesh->edgeCount, 4);
    EXPECT_EQ(mesh->refPointSet, 1);
    int state = 0;
    bool attempted = false;
    aci_ValidMesh* mark = aci_ValidMesh::Find(face);
    ASSERT_NE(mark, nullptr);
    // State 2 goes with a finished mesh; the failure test below finds 1 instead.
    EXPECT_EQ(mark->FacetState(), 2);
    // The mark refers to the very mesh that was returned, not to a copy of it.
    EXPECT_EQ(mark->FacetMesh(), mesh);
    for (COEDGE* c : [&] {
             ENTITY_LIST l;
             aci_Face::GetCoedges(face, l);
             std::vector<COEDGE*> v;
             for (ENTITY* e : l) v.push_back(static_cast<COEDGE*>(e));
             return v;
         }()) {
        // The coedge's mark is looked up only after this call. The two output values are needed by
        // the signature and are not tested.
        aci_Face::FacetingIsValid(c, &state, &attempted);
        ASSERT_NE(aci_ValidMesh::Find(c), nullptr);
        EXPECT_EQ(aci_ValidMesh::Find(c)->FacetState(), 2);
    }
    MESH_MANAGER* mm = nullptr;
    api_get_mesh_manager(mm);
    auto* fm = dynamic_cast<acm_FacetManager*>(mm);
    ASSERT_NE(fm, nullptr);
    // The manager has already let go of the mesh, so the caller owns it and deletes it below
    // without detaching it first.
    EXPECT_EQ(fm->GetMesh(), nullptr);
    EXPECT_FALSE(fm->BoundaryMode());
    cax_DisplayMesh_Delete(mesh);

    // The flat form: status 0, the mesh handed out; a null face gives status 0 and no mesh.
    cax_DisplayMesh* out = reinterpret_cast<cax_DisplayMesh*>(1);
    EXPECT_EQ(cax_Face_GetFacets(nullptr, &out, 0, nullptr), 0);
    // The pointer started out as a non-null dummy, so null shows that the function wrote to it.
    EXPECT_EQ(out, nullptr);
    api_del_entity(block);
}

}  // namespace

namespace {

// Gives null when the installed manager is of another type. The pointer is borrowed; the caller
// must not delete it.
acm_FacetManager* InstalledFacetManager() {
    MESH_MANAGER* mm = nullptr;
    api_get_mesh_manager(mm);
    return dynamic_cast<acm_FacetManager*>(mm);
}

TEST_F(FacetManager, GetFacetsFailureMarksTheFaceAttempted) {
    ASSERT_TRUE(acm_InstallFacetManager());
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* face = faces_of(block)[0];
    // Edges split to a millionth of their length need more points than the faceter allows.
    REFINEMENT* ref = nullptr;
    ASSERT_TRUE(api_create_refinement(ref).ok());
    ref->set_max_edge_length(1e-6);
    ref->set_max_grid_lines(0);
    ASSERT_TRUE(api_set_entity_refinement(face, ref).ok());
    EXPECT_EQ(acm_Face::GetFacets(face), nullptr);
    const aci_ValidMesh* mark = aci_ValidMesh::Find(face);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->FacetState(), 1);
    // Together with state 1 this records a try that gave no mesh, which differs from a face
    // without any mark.
    EXPECT_TRUE(mark->Attempted());
    EXPECT_EQ(mark->FacetMesh(), nullptr);
    acm_FacetManager* fm = InstalledFacetManager();
    ASSERT_NE(fm, nullptr);
    // The failed run has to leave the manager as empty as a successful one does, or its leftovers
    // would reach the next face.
    EXPECT_EQ(fm->GetMesh(), nullptr);
    EXPECT_FALSE(fm->BoundaryMode());
    // The flat form: status 0 and a null mesh.
    cax_DisplayMesh* out = reinterpret_cast<cax_DisplayMesh*>(1);
    cax_FACE h = CaxFace(face);
    // The status is 0 although faceting failed, so a caller has to look at the mesh pointer to
    // learn the result.
    EXPECT_EQ(cax_Face_GetFacets(&h, &out, 0, nullptr), 0);
    EXPECT_EQ(out, nullptr);
    api_del_entity(block);
}

// While another manager is installed the module's manager receives nothing: the face's own
// settings give no display mesh, so the body's refinement is lent to the face for a second run
// (which the other manager sees), and the face ends without a refinement of its own.
TEST_F(FacetManager, GetFacetsBorrowsTheBodyRefinementWhenTheFaceGivesNoMesh) {
    ASSERT_TRUE(acm_InstallFacetManager());
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    // Shows that this body gives a mesh while the module's manager is installed, so the null
    // further down is due to the other manager. The test proper uses a different, unmarked face.
    cax_DisplayMesh* first = acm_Face::GetFacets(faces_of(block)[0]);
    ASSERT_NE(first, nullptr);
    cax_DisplayMesh_Delete(first);
    FACE* face = faces_of(block)[1];
    REFINEMENT* coarse = nullptr;
    REFINEMENT* fine = nullptr;
    ASSERT_TRUE(api_create_refinement(coarse).ok() && api_create_refinement(fine).ok());
    // 100 is longer than any side while 1 is a tenth of the shortest, so the polygon count tells
    // clearly which setting a run used.
    coarse->set_max_edge_length(100);
    fine->set_max_edge_length(1);
    ASSERT_TRUE(api_set_entity_refinement(face, coarse).ok());
    ASSERT_TRUE(api_set_entity_refinement(block, fine).ok());

    INDEXED_MESH_MANAGER other;
    ASSERT_TRUE(api_set_mesh_manager(&other).ok());
    ASSERT_TRUE(api_facet_entity(face).ok());
    ASSERT_NE(get_indexed_mesh(face), nullptr);
    // Taken as a plain number before GetFacets runs, because that facets the face again and the
    // indexed mesh is then a different one.
    const int coarseCount = get_indexed_mesh(face)->polygon_count();

    EXPECT_EQ(acm_Face::GetFacets(face), nullptr);
    ASSERT_NE(get_indexed_mesh(face), nullptr);
    EXPECT_GT(get_indexed_mesh(face)->polygon_count(), 10 * coarseCount) << "the last run used the body's setting";
    REFINEMENT* own = nullptr;
    // With FALSE the body's refinement, which is still set, is not reported for the face; null
    // therefore means the face has none of its own.
    ASSERT_TRUE(api_get_entity_refinement(face, own, FALSE).ok());
    EXPECT_EQ(own, nullptr);
    EXPECT_EQ(aci_ValidMesh::Find(face), nullptr) << "no mesh: the face is not marked";

    // Must come before the test ends, since the other manager is a local and would otherwise stay
    // installed after its destruction.
    ASSERT_TRUE(acm_InstallFacetManager());
    acm_FacetManager* fm = InstalledFacetManager();
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(fm->GetMesh(), nullptr);
    EXPECT_FALSE(fm->BoundaryMode());
    // Back with the module's manager, the face (now under the body's refinement) gets its mesh.
    cax_DisplayMesh* mesh = acm_Face::GetFacets(face);
    ASSERT_NE(mesh, nullptr);
    // The other manager's last run and this one both used the body's setting, so the number of
    // triangles has to equal the number of polygons.
    EXPECT_EQ(mesh->elementCount, get_indexed_mesh(face)->polygon_count());
    cax_DisplayMesh_Delete(mesh);
    api_del_entity(block);
}

}  // namespace

}  // namespace CAE_TEST_FILE
