// Faceting of face lists with a temporary facet manager and refinements from a type and size.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "aci/impl/aci_Face.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_FacetManager.h"
#include "acm_test_util.h"
#include "cax/impl/cax_BBox.h"
#include "fixtures/kernel_fixtures.h"
#include "aci/impl/aci_CallFrame.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/facet/refinement.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Facets lists of faces through the class methods and the flat function, then checks the mesh that
// comes back and the refinement left on each face. The fixture notes the installed mesh manager
// before a test and compares it afterwards, so a call that leaves another manager in place fails
// even when its mesh is right. The tests build their own bodies and delete them at the end, and
// release a mesh as soon as its counts or triangles have been read. Refinements are read back from
// the faces themselves, so they can be checked after the mesh is gone.
class ComputeFacets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { acm_test::Start(); }
    void SetUp() override { ASSERT_TRUE(api_get_mesh_manager(installed_).ok()); }
    // The manager installed before is installed again on every path.
    void TearDown() override {
        MESH_MANAGER* now = nullptr;
        ASSERT_TRUE(api_get_mesh_manager(now).ok());
        EXPECT_EQ(now, installed_);
    }
    MESH_MANAGER* installed_ = nullptr;
};

// The result stays null when the entity carries no refinement, which one test relies on as a valid
// answer. The check is EXPECT because ASSERT cannot be used in a function that returns a value.
REFINEMENT* RefinementOf(ENTITY* f) {
    REFINEMENT* ref = nullptr;
    EXPECT_TRUE(api_get_entity_refinement(f, ref).ok());
    return ref;
}

// One cylinder serves all the rows, so each call must replace the refinement that the row before
// left on the faces.
TEST_F(ComputeFacets, RefinementsByTypeAndSize) {
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    FACE* cap = kernel_fixtures::first_face_of_type(cyl, PLANE_TYPE);
    ASSERT_TRUE(side && cap);
    cax_BBox box{0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(aci_Face::GetBBox(side, &box));
    const double twentieth = cax_BBox_Size(box) / 20.0;
    REFINEMENT* defaults = nullptr;
    api_get_default_refinement(defaults);
    // These defaults are the expected values wherever a type leaves a field alone, as with the
    // side's edge length for types 3 to 5.
    const double edge0 = defaults->get_max_edge_length(), surf0 = defaults->get_surface_tol();
    // With size 2, type 1 expects 2 * 2 = 4 on the cap and 2 on the side, type 2 expects 2 / 3 on
    // the side, and type 3 a surface tolerance of 0.1 * 2 = 0.2. The last row has the same 0.1
    // factor, applied to the twentieth of the box.
    const struct {
        int type;
        double size;
        double planeEdge;                         // the cap
        double sideEdge, sideSurface, sideAspect;  // the cylinder side
    } cases[] = {
        {1, 2, 4, 2, surf0, 0},
        {2, 2, 4, 2.0 / 3, surf0, 0},
        {3, 2, 2, edge0, 0.2, 0},
        {4, 2, 1, edge0, 0.06, 0},
        {5, 2, 0, edge0, surf0, 3},
        {3, 0, edge0, edge0, 0.1 * twentieth, 0},   // size 0: the face box's twentieth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " size " << c.size);
        ENTITY_LIST faces;
        faces.add(side);
        faces.add(cap);
        cax_DisplayMesh* mesh = nullptr;
        ASSERT_TRUE(acm_Face::ComputeFacets_NON_CONST(faces, &mesh, c.type, c.size));
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->elementCount, 0);
        cax_DisplayMesh_Delete(mesh);
        REFINEMENT* p = RefinementOf(cap);
        REFINEMENT* s = RefinementOf(side);
        ASSERT_TRUE(p && s);
        for (REFINEMENT* r : {p, s}) {
            EXPECT_EQ(r->get_triang_mode(), 1);
            EXPECT_EQ(r->get_max_grid_lines(), 500);
        }
        // The aspect ratio belongs to the curved side: type 5 sets 3 there, while the cap stays at
        // 0.
        EXPECT_EQ(p->get_grid_aspect_ratio(), 0.0);
        EXPECT_NEAR(p->get_max_edge_length(), c.planeEdge, 1e-12);
        EXPECT_NEAR(s->get_max_edge_length(), c.sideEdge, 1e-12);
        EXPECT_NEAR(s->get_surface_tol(), c.sideSurface, 1e-9);
        EXPECT_EQ(s->get_grid_aspect_ratio(), c.sideAspect);
    }
    api_del_entity(cyl);
}

TEST_F(ComputeFacets, NothingForTypeBelowOneOrAnEmptyList) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    ENTITY_LIST faces;
    faces.add(box->lump()->shell()->face());
    for (int type : {0, -2}) {
        // The pointer starts as a non-null dummy, so the null found afterwards can only have been
        // written by the call.
        cax_DisplayMesh* mesh = reinterpret_cast<cax_DisplayMesh*>(&type);
        EXPECT_TRUE(acm_Face::ComputeFacets_NON_CONST(faces, &mesh, type, 1.0));
        EXPECT_EQ(mesh, nullptr);
        // No refinement may be attached either: a rejected type leaves the face as it was.
        EXPECT_EQ(RefinementOf(faces[0]), nullptr);
    }
    ENTITY_LIST empty;
    cax_DisplayMesh* mesh = reinterpret_cast<cax_DisplayMesh*>(&faces);
    EXPECT_TRUE(acm_Face::ComputeFacets_NON_CONST(empty, &mesh, 1, 1.0));
    EXPECT_EQ(mesh, nullptr);
    api_del_entity(box);
}

// Two neighbouring faces faceted together share the nodes of their common edge.
TEST_F(ComputeFacets, FacesOfOneBodyFacetedTogether) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    FACE* a = box->lump()->shell()->face();
    // The partner of the first coedge lies on the face across that edge, so a and b are sure to
    // share an edge.
    FACE* b = a->loop()->start()->partner()->loop()->face();
    auto Nodes = [](std::initializer_list<FACE*> list) {
        ENTITY_LIST faces;
        for (FACE* f : list) faces.add(f);
        cax_DisplayMesh* mesh = nullptr;
        EXPECT_TRUE(acm_Face::ComputeFacets_NON_CONST(faces, &mesh, 1, 0.5));
        EXPECT_NE(mesh, nullptr);
        // The count is copied out before the mesh is deleted; -1 stands for no mesh.
        const int n = mesh ? mesh->nodeCount : -1;
        cax_DisplayMesh_Delete(mesh);
        return n;
    };
    const int na = Nodes({a}), nb = Nodes({b}), both = Nodes({a, b});
    EXPECT_GT(na, 0);
    EXPECT_GT(nb, 0);
    // If each face kept its own copy of the nodes on the common edge, the total would be exactly
    // na + nb, so the comparison has to be strict.
    EXPECT_LT(both, na + nb);

    // The flat form gives the same mesh.
    ENTITY* items[] = {a, b};
    cax_ENTITY_LIST list{items, 2};
    cax_DisplayMesh* mesh = nullptr;
    // The flat function reports success as 0, whereas the class method returns true.
    EXPECT_EQ(cax_Face_ComputeFacets(&list, &mesh, 1, 0.5), 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->nodeCount, both);
    cax_DisplayMesh_Delete(mesh);
    api_del_entity(box);
}

}  // namespace

namespace {

bool HasPointList(ENTITY* e) { return find_attrib(e, ATTRIB_EYE_TYPE, ATTRIB_EYE_POINTLIST_HEADER_TYPE) != nullptr; }

// Cached point lists go from every vertex and edge of the body before several faces are
// faceted together (a face alone is faceted without touching them).
TEST_F(ComputeFacets, SeveralFacesDropTheBodysCachedPointLists) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    FACE* a = box->lump()->shell()->face();
    FACE* b = a->loop()->start()->partner()->loop()->face();
    ENTITY_LIST edges, vertices;
    ASSERT_TRUE(api_get_edges(box, edges).ok() && api_get_vertices(box, vertices).ok());
    auto Cache = [&] {
        aci_InModifyBracket([&](outcome&) {
            // The new attributes attach themselves to the entity passed in, so no pointer is kept
            // here.
            for (ENTITY* e : edges) new ATTRIB_EYE_POINTLIST_HEADER(e, {0.0, 0.5, 1.0});
            for (ENTITY* v : vertices) new ATTRIB_EYE_POINTLIST_HEADER(v, {0.0});
        });
    };
    auto Count = [&] {
        int n = 0;
        // The bool adds 0 or 1, so an entity counts once however many lists it may hold.
        for (ENTITY* e : edges) n += HasPointList(e);
        for (ENTITY* v : vertices) n += HasPointList(v);
        return n;
    };
    Cache();
    ASSERT_EQ(Count(), edges.iteration_count() + vertices.iteration_count());
    ENTITY_LIST one, two;
    one.add(a);
    two.add(a);
    two.add(b);
    cax_DisplayMesh* mesh = nullptr;
    // The single face has to come first: it must leave the lists intact, and the two-face call
    // then needs them still there to show that it drops them.
    EXPECT_TRUE(acm_Face::ComputeFacets_NON_CONST(one, &mesh, 1, 0.5));
    EXPECT_NE(mesh, nullptr);
    cax_DisplayMesh_Delete(mesh);
    EXPECT_EQ(Count(), edges.iteration_count() + vertices.iteration_count());
    EXPECT_TRUE(acm_Face::ComputeFacets_NON_CONST(two, &mesh, 1, 0.5));
    EXPECT_NE(mesh, nullptr);
    cax_DisplayMesh_Delete(mesh);
    EXPECT_EQ(Count(), 0) << "the edges and vertices away from the two faces too";
    api_del_entity(box);
}

// Sides (pairs of points, by position) not used by exactly two triangles of the meshes' ranges.
int OpenSides(const std::vector<std::pair<const cax_DisplayMesh*, std::pair<int, int>>>& ranges) {
    std::map<std::array<float, 3>, int> ids;
    std::map<std::pair<int, int>, int> uses;
    for (const auto& [mesh, range] : ranges)
        for (int t = range.first; t < range.second; ++t) {
            int v[3];
            for (int k = 0; k < 3; ++k) {
                const float* p = &mesh->positions[3 * mesh->elements[3 * t + k]];
                // emplace keeps the existing id when the point is already known, so nodes at the
                // same place count as one even if the mesh stores them twice. The match is on
                // exact float values: points differing in the last bit get separate ids and leave
                // their sides open.
                v[k] = ids.emplace(std::array<float, 3>{p[0], p[1], p[2]}, static_cast<int>(ids.size())).first->second;
            }
            // Ordering the pair makes the direction irrelevant: neighbours running 3 to 1 and 1 to
            // 3 both count under (1, 3). The remainder joins the last corner back to the first.
            for (int k = 0; k < 3; ++k) ++uses[{std::min(v[k], v[(k + 1) % 3]), std::max(v[k], v[(k + 1) % 3])}];
        }
    int open = 0;
    for (const auto& [side, n] : uses) open += n != 2;
    return open;
}

// A cylinder's side and caps faceted together, each refined to its own longest side (type 1: the
// side at the size, the caps at twice it): each face's triangles are a range of the one mesh, on
// that face's surface, and the ranges close.
TEST_F(ComputeFacets, FacesFacetedTogetherMeetAtTheirEdges) {
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    ENTITY_LIST faces;
    ASSERT_TRUE(api_get_faces(cyl, faces).ok());
    ASSERT_EQ(faces.iteration_count(), 3);
    cax_DisplayMesh* mesh = nullptr;
    std::vector<int> first;
    ASSERT_TRUE(acm_Face::ComputeFacetsTogether(faces, {1, 1, 1}, 1.0, &mesh, first));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(first.size(), 3u);
    std::vector<std::pair<const cax_DisplayMesh*, std::pair<int, int>>> ranges;
    for (std::size_t i = 0; i < first.size(); ++i) {
        // A range ends where the next begins, and the last at the element count: starts 0, 40, 60
        // in a mesh of 80 triangles give 0-40, 40-60 and 60-80.
        const int end = i + 1 < first.size() ? first[i + 1] : mesh->elementCount;
        EXPECT_LT(first[i], end) << "face " << i << " has triangles";
        ranges.push_back({mesh, {first[i], end}});
        const SURFACE* surface = static_cast<FACE*>(faces[static_cast<int>(i)])->geometry();
        ASSERT_NE(surface, nullptr);
        for (int t = first[i]; t < end; ++t)
            for (int k = 0; k < 3; ++k) {
                const float* p = &mesh->positions[3 * mesh->elements[3 * t + k]];
                const SPAposition x(p[0], p[1], p[2]);
                // Projecting the node to surface parameters and evaluating there gives its
                // distance from the surface. The limit leaves room for positions stored as floats.
                EXPECT_LT((surface->equation().eval_position(surface->equation().param(x)) - x).len(), 1e-5)
                    << "triangle " << t << " of face " << i;
            }
    }
    EXPECT_EQ(first[0], 0);
    // This holds only if the side and the caps use identical points along the circles, although
    // their refinements ask for different lengths.
    EXPECT_EQ(OpenSides(ranges), 0);
    // Each face's own refinement: the caps' longest side twice the side's.
    for (ENTITY* f : faces) {
        REFINEMENT* r = RefinementOf(f);
        ASSERT_NE(r, nullptr);
        const bool plane = static_cast<FACE*>(f)->geometry()->identity(2) == PLANE_TYPE;
        EXPECT_DOUBLE_EQ(r->get_max_edge_length(), plane ? 2.0 : 1.0);
    }
    cax_DisplayMesh_Delete(mesh);

    // Types that do not fit the list, or a type out of range: nothing faceted, no ranges.
    for (const std::vector<int>& types : {std::vector<int>{1, 1}, std::vector<int>{1, 0, 1}, std::vector<int>{1, 6, 1}}) {
        // The list has three faces, so two types are too few, and a single 0 or 6 among valid
        // types rejects the whole call. The leftover 7 shows that the ranges are really cleared.
        first = {7};
        ASSERT_TRUE(acm_Face::ComputeFacetsTogether(faces, types, 1.0, &mesh, first));
        EXPECT_EQ(mesh, nullptr);
        EXPECT_TRUE(first.empty());
    }
    api_del_entity(cyl);
}

}  // namespace

}  // namespace CAE_TEST_FILE
