// Faceting through the kernel layer: the global protocol, tolerances, maximum edge length,
// shared and seam nodes, the indexed manager, refinements and errors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/ops_bool/bool_api.h"
#include "facet_test_util.h"

namespace CAE_TEST_FILE {

namespace {

double dist(const SPAposition& a, const SPAposition& b) { return (a - b).len(); }

SPAposition lerp3(const SPAposition& a, const SPAposition& b, const SPAposition& c, double wa, double wb) {
    const double wc = 1.0 - wa - wb;
    return SPAposition(wa * a.x() + wb * b.x() + wc * c.x(), wa * a.y() + wb * b.y() + wc * c.y(),
                       wa * a.z() + wb * b.z() + wc * c.z());
}

// Announced nodes that coincide (within 1e-6) with an earlier one: nothing may be announced twice.
int coincident_pairs(const recording_manager& mm) {
    std::map<std::array<long long, 3>, int> grid;
    int dup = 0;
    for (const auto& n : mm.nodes) {
        const std::array<long long, 3> k{std::llround(n.X.x() / 1e-6), std::llround(n.X.y() / 1e-6),
                                         std::llround(n.X.z() / 1e-6)};
        if (grid[k]++ > 0) ++dup;
    }
    return dup;
}

void expect_consistent(const recording_manager& mm) {
    EXPECT_TRUE(mm.errors.empty()) << (mm.errors.empty() ? "" : mm.errors.front());
    ASSERT_FALSE(mm.counts.empty());
    EXPECT_EQ(mm.counts.front()[0], static_cast<int>(mm.tris.size()));
    EXPECT_EQ(mm.counts.front()[1], static_cast<int>(mm.nodes.size()));
    EXPECT_EQ(mm.counts.front()[2], 3 * static_cast<int>(mm.tris.size()));
    std::vector<char> used(mm.nodes.size(), 0);
    for (const auto& t : mm.tris) {
        EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
        for (int k : t) used[k] = 1;
    }
    for (std::size_t i = 0; i < used.size(); ++i) EXPECT_TRUE(used[i]) << "node " << i << " unused";
}

class FacetTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

}  // namespace

// A cylinder faceted with surface tolerance t: every facet within t of its surface; nodes on the
// seam and on the edges shared by the side and the caps announced once, with their entities.
TEST_F(FacetTest, CylinderWithinSurfaceToleranceAndNodesOnce) {
    const double radius = 2.0, height = 5.0;
    BODY* body = kernel_fixtures::make_cylinder(radius, height);
    ASSERT_NE(body, nullptr);
    for (double tol : {0.05, 0.002}) {
        REFINEMENT* ref = make_ref(tol, 90.0, 0.0);
        ASSERT_TRUE(api_set_entity_refinement(body, ref).ok());
        recording_manager mm;
        manager_scope scope(&mm);
        ASSERT_TRUE(api_facet_entity(body).ok());
        expect_consistent(mm);
        EXPECT_EQ(mm.faces.size(), 3u);
        EXPECT_EQ(coincident_pairs(mm), 0);
        // Facet deviation, sampled inside each triangle.
        double worst = 0.0;
        for (std::size_t i = 0; i < mm.tris.size(); ++i) {
            const auto& t = mm.tris[i];
            const FACE* f = mm.faces[mm.tri_face[i]];
            const bool side = f->geometry()->identity(2) == CONE_TYPE;
            for (auto w : {std::array<double, 2>{1.0 / 3, 1.0 / 3}, {0.5, 0.5}, {0.0, 0.5}, {0.5, 0.0}, {0.25, 0.25}}) {
                const SPAposition p = lerp3(mm.nodes[t[0]].X, mm.nodes[t[1]].X, mm.nodes[t[2]].X, w[0], w[1]);
                const double d = side ? std::fabs(std::hypot(p.x(), p.y()) - radius)
                                      : std::min(std::fabs(p.z()), std::fabs(p.z() - height));
                worst = std::max(worst, d);
            }
        }
        EXPECT_LE(worst, tol * (1 + 1e-9)) << "tolerance " << tol;
        // Nodes lie on their entities: edge nodes on the circles, with the edge's parameter.
        int edge_nodes = 0;
        for (const auto& n : mm.nodes) {
            if (n.kind == 1) {
                ++edge_nodes;
                const EDGE* e = static_cast<const EDGE*>(n.ent);
                EXPECT_LT(dist(e->geometry()->equation().eval_position(n.t), n.X), 1e-7);
                EXPECT_NEAR(std::hypot(n.X.x(), n.X.y()), radius, 1e-9);
            } else if (n.kind == 0) {
                EXPECT_TRUE(is_VERTEX(n.ent));
            } else {
                const FACE* f = static_cast<const FACE*>(n.ent);
                EXPECT_LT(dist(f->geometry()->equation().eval_position(n.uv), n.X), 1e-7);
            }
        }
        EXPECT_GT(edge_nodes, 8);
        // Triangles counter-clockwise about the outward normal.
        for (std::size_t i = 0; i < mm.tris.size(); ++i) {
            const auto& t = mm.tris[i];
            const SPAposition& a = mm.nodes[t[0]].X;
            const SPAvector n = (mm.nodes[t[1]].X - a) * (mm.nodes[t[2]].X - a);
            const SPAposition c = lerp3(a, mm.nodes[t[1]].X, mm.nodes[t[2]].X, 1.0 / 3, 1.0 / 3);
            const SPAvector out = c - SPAposition(0, 0, height / 2);
            EXPECT_GT(n % out, 0.0);
        }
    }
    api_set_entity_refinement(body, nullptr, TRUE);
}

// The maximum edge length of the refinement holds for every facet edge, boundary ones included,
// and the faces stay conforming (shared nodes once).
TEST_F(FacetTest, MaximumEdgeLengthRespected) {
    BODY* cube = kernel_fixtures::make_cuboid(10, 20, 30);
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    for (BODY* body : {cube, cyl}) {
        for (double L : {4.0, 1.3}) {
            REFINEMENT* ref = make_ref(-1, 30.0, L);
            ASSERT_TRUE(api_set_entity_refinement(body, ref).ok());
            recording_manager mm;
            manager_scope scope(&mm);
            ASSERT_TRUE(api_facet_entity(body).ok());
            expect_consistent(mm);
            EXPECT_EQ(coincident_pairs(mm), 0);
            double longest = 0.0;
            for (const auto& t : mm.tris)
                for (int k = 0; k < 3; ++k) longest = std::max(longest, dist(mm.nodes[t[k]].X, mm.nodes[t[(k + 1) % 3]].X));
            EXPECT_LE(longest, L * (1 + 1e-9));
            EXPECT_GT(longest, L * 0.3);
            // Closed surface: every mesh edge has exactly two triangles (conforming at shared edges).
            std::map<std::pair<int, int>, int> edges;
            for (const auto& t : mm.tris)
                for (int k = 0; k < 3; ++k) {
                    const int a = t[k], b = t[(k + 1) % 3];
                    edges[{std::min(a, b), std::max(a, b)}]++;
                }
            for (const auto& [e, n] : edges) EXPECT_EQ(n, 2) << e.first << "-" << e.second;
            api_set_entity_refinement(body, nullptr, TRUE);
        }
    }
}

// A 20 x 20 x 20 block with a hole of radius 5 through it: the hole's side is a reversed face with
// a seam, whose boundary splitting once put the seam's new nodes on the far side of the period and
// sent the refinement off to millions of triangles. With surface tolerance 0.01 and maximum edge
// length 4: a bounded count, every facet edge at most 4, every facet within the tolerance and
// facing outwards, no overlaps (the facet area is the body's).
TEST_F(FacetTest, BlockWithHoleMaximumEdgeLength) {
    const double pi = 3.141592653589793, tol = 0.01, L = 4.0, radius = 5.0;
    BODY* block = nullptr;
    BODY* tool = nullptr;
    ASSERT_TRUE(api_make_cuboid(20, 20, 20, block).ok());
    ASSERT_TRUE(api_make_frustum(30, radius, radius, radius, tool).ok());
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector(0, 0, -15))).ok());
    ASSERT_TRUE(api_subtract(tool, block).ok());
    REFINEMENT* ref = make_ref(tol, 15.0, L);
    ASSERT_TRUE(api_set_entity_refinement(block, ref).ok());
    recording_manager mm;
    manager_scope scope(&mm);
    ASSERT_TRUE(api_facet_entity(block).ok());
    expect_consistent(mm);
    ASSERT_EQ(mm.faces.size(), 7u);
    EXPECT_EQ(coincident_pairs(mm), 0);
    // About 7000 are needed (most on the hole's side, for the tolerance).
    EXPECT_LT(mm.tris.size(), 20000u);
    double longest = 0.0, worst = 0.0, area = 0.0;
    int hole_tris = 0, inward = 0;
    std::map<std::pair<int, int>, int> edges;
    for (std::size_t i = 0; i < mm.tris.size(); ++i) {
        const auto& t = mm.tris[i];
        const SPAposition& a = mm.nodes[t[0]].X;
        const SPAposition& b = mm.nodes[t[1]].X;
        const SPAposition& c = mm.nodes[t[2]].X;
        for (int k = 0; k < 3; ++k) {
            longest = std::max(longest, dist(mm.nodes[t[k]].X, mm.nodes[t[(k + 1) % 3]].X));
            edges[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}]++;
        }
        const bool hole = mm.faces[mm.tri_face[i]]->geometry()->identity(2) == CONE_TYPE;
        hole_tris += hole;
        for (auto w : {std::array<double, 2>{1.0 / 3, 1.0 / 3}, {0.5, 0.5}, {0.0, 0.5}, {0.5, 0.0}}) {
            const SPAposition p = lerp3(a, b, c, w[0], w[1]);
            const double r = std::hypot(p.x(), p.y());
            const double on_box = std::min({std::fabs(std::fabs(p.x()) - 10), std::fabs(std::fabs(p.y()) - 10),
                                            std::fabs(std::fabs(p.z()) - 10)});
            worst = std::max(worst, hole ? std::fabs(r - radius) : std::max(on_box, radius - tol - r));
        }
        const SPAvector n = (b - a) * (c - a);
        area += 0.5 * n.len();
        const SPAposition m = lerp3(a, b, c, 1.0 / 3, 1.0 / 3);
        const SPAvector out = hole ? SPAvector(-m.x(), -m.y(), 0) : SPAvector(m.x(), m.y(), m.z());
        if (n % out <= 0.0) ++inward;
    }
    EXPECT_GT(hole_tris, 0);
    EXPECT_LE(longest, L * (1 + 1e-9));
    EXPECT_LE(worst, tol * (1 + 1e-9));
    EXPECT_EQ(inward, 0);
    for (const auto& [e, n] : edges) EXPECT_EQ(n, 2) << e.first << "-" << e.second;
    const double exact = 6 * 400.0 - 2 * pi * radius * radius + 2 * pi * radius * 20;
    EXPECT_NEAR(area, exact, exact * 0.005);
    api_set_entity_refinement(block, nullptr, TRUE);
    api_del_entity(block);
}

// A refinement that would need more facets than the faceter's limits fails the faceting with a
// clear error and announces nothing (here an edge: its subdivision passes facet_max_edge_points).
TEST_F(FacetTest, RefinementBeyondLimitsFails) {
    BODY* body = kernel_fixtures::make_cuboid(1, 1, 1);
    REFINEMENT* ref = make_ref(-1, 30.0, 1e-6);
    ref->set_max_grid_lines(0);
    ASSERT_TRUE(api_set_entity_refinement(body, ref).ok());
    recording_manager mm;
    manager_scope scope(&mm);
    const outcome o = api_facet_entity(body);
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error_number(), kernel_err::API_FAILED);
    ASSERT_NE(o.get_error_info(), nullptr);
    EXPECT_NE(std::string(o.get_error_info()->text()).find("facet points"), std::string::npos)
        << o.get_error_info()->text();
    EXPECT_TRUE(mm.nodes.empty());
    EXPECT_TRUE(mm.tris.empty());
    api_set_entity_refinement(body, nullptr, TRUE);
    api_del_entity(body);
}

// Closed surfaces with seams, poles and an apex: a sphere (one face, no edges), a cone with its
// apex, a whole torus face (seams in both directions). Every node once, the mesh closed (every
// mesh edge between two triangles), every node on the surface.
TEST_F(FacetTest, SeamsPolesAndApexOnce) {
    const double pi = 3.141592653589793;
    BODY* sphere = nullptr;
    ASSERT_TRUE(api_make_sphere(3.0, sphere).ok());
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(4.0, 2.0, 2.0, 0.0, cone).ok());
    FACE* torus = nullptr;
    ASSERT_TRUE(api_make_trface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 5.0, 1.0, SPAposition(6, 0, 0), -pi, pi,
                                0.0, 2 * pi, torus)
                    .ok());
    for (ENTITY* ent : {static_cast<ENTITY*>(sphere), static_cast<ENTITY*>(cone), static_cast<ENTITY*>(torus)}) {
        REFINEMENT* ref = make_ref(0.01, 20.0, 0.0);
        ASSERT_TRUE(api_set_entity_refinement(ent, ref).ok());
        recording_manager mm;
        manager_scope scope(&mm);
        ASSERT_TRUE(api_facet_entity(ent).ok()) << ent->type_name();
        expect_consistent(mm);
        EXPECT_EQ(coincident_pairs(mm), 0);
        std::map<std::pair<int, int>, int> edges;
        for (const auto& t : mm.tris)
            for (int k = 0; k < 3; ++k) {
                const int a = t[k], b = t[(k + 1) % 3];
                edges[{std::min(a, b), std::max(a, b)}]++;
            }
        for (const auto& [e, n] : edges) EXPECT_EQ(n, 2);
        for (const auto& n : mm.nodes) {
            if (n.kind != 2) continue;
            const FACE* f = static_cast<const FACE*>(n.ent);
            EXPECT_LT(dist(f->geometry()->equation().eval_position(n.uv), n.X), 1e-7);
        }
        api_del_entity(ent);
    }
}

// Counts announced per face when the manager does not want a precount; faceting a list of faces
// of one body shares their common edge nodes.
TEST_F(FacetTest, FaceListWithoutPrecount) {
    BODY* body = kernel_fixtures::make_cuboid(2, 2, 2);
    // Two faces that share an edge.
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    EDGE* shared = static_cast<EDGE*>(edges[0]);
    FACE* f1 = shared->coedge()->loop()->face();
    FACE* f2 = shared->coedge()->partner()->loop()->face();
    ASSERT_NE(f1, f2);
    ENTITY_LIST two;
    two.add(f1);
    two.add(f2);
    two.add(body);   // not a face: skipped
    recording_manager mm(false);
    manager_scope scope(&mm);
    ASSERT_TRUE(api_facet_entities(body, &two).ok());
    EXPECT_TRUE(mm.errors.empty());
    ASSERT_EQ(mm.faces.size(), 2u);
    ASSERT_EQ(mm.counts.size(), 2u);
    // Planar squares: their corners only; the second face announces only its two new corners.
    EXPECT_EQ(mm.counts[0][1], 4);
    EXPECT_EQ(mm.counts[1][1], 2);
    EXPECT_EQ(mm.nodes.size(), 6u);
    EXPECT_EQ(mm.tris.size(), 4u);
    int polys = 0;
    for (const auto& c : mm.counts) polys += c[0];
    EXPECT_EQ(polys, static_cast<int>(mm.tris.size()));
    EXPECT_EQ(coincident_pairs(mm), 0);
    for (const auto& n : mm.nodes) EXPECT_EQ(n.kind, 0);
    api_del_entity(body);
}

// The kernel's indexed manager leaves a mesh on every face; normals point out; deleting facets
// removes them; a bracket's roll-back takes them away too.
TEST_F(FacetTest, IndexedManagerAttachesAndDeletes) {
    BODY* body = kernel_fixtures::make_cylinder(1.0, 2.0);
    REFINEMENT* def = nullptr;
    ASSERT_TRUE(api_get_default_refinement(def).ok());
    ASSERT_NE(def, nullptr);
    INDEXED_MESH_MANAGER mm;
    manager_scope scope(&mm);
    ASSERT_TRUE(api_facet_entity(body).ok());
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        INDEXED_MESH* m = get_indexed_mesh(f);
        ASSERT_NE(m, nullptr);
        ASSERT_GT(m->polygon_count(), 0);
        for (int p = 0; p < m->polygon_count(); ++p) {
            ASSERT_EQ(m->polygon_node_count(p), 3);
            for (int i = 0; i < 3; ++i) {
                const auto& n = m->get_node(m->polygon_node(p, i));
                const SPAvector out = n.X - SPAposition(0, 0, 1.0);
                EXPECT_GT(n.N % out, 0.0);
                EXPECT_NEAR(n.N.len(), 1.0, 1e-9);
                EXPECT_LT(dist(f->geometry()->equation().eval_position(n.uv), n.X), 1e-7);
            }
        }
    }
    ASSERT_TRUE(api_delete_entity_facets(body).ok());
    for (ENTITY* e : faces) EXPECT_EQ(get_indexed_mesh(static_cast<FACE*>(e)), nullptr);
    // Facets attached inside a bracket that fails go with its roll-back.
    outcome o;
    {
        API_BEGIN
            check_outcome(api_facet_entity(body));
            EXPECT_NE(get_indexed_mesh(static_cast<FACE*>(faces[0])), nullptr);
            sys_error(kernel_err::API_FAILED);
        API_END
        o = result;
    }
    EXPECT_FALSE(o.ok());
    for (ENTITY* e : faces) EXPECT_EQ(get_indexed_mesh(static_cast<FACE*>(e)), nullptr);
    api_del_entity(body);
}

// Refinements: own, inherited, per surface mode, removal with descendants; the default.
TEST_F(FacetTest, EntityRefinements) {
    BODY* body = kernel_fixtures::make_cylinder(1.0, 2.0);
    FACE* side = kernel_fixtures::first_face_of_type(body, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    REFINEMENT* body_ref = make_ref(0.1, 15, 0);
    REFINEMENT* face_ref = make_ref(0.01, 10, 0.5);
    ASSERT_TRUE(api_set_entity_refinement(body, body_ref).ok());
    REFINEMENT* got = nullptr;
    ASSERT_TRUE(api_get_entity_refinement(side, got).ok());
    EXPECT_EQ(got, nullptr);
    ASSERT_TRUE(api_get_entity_refinement(side, got, TRUE).ok());
    EXPECT_EQ(got, body_ref);
    ASSERT_TRUE(api_set_entity_refinement(side, face_ref, FALSE, AF_SURF_CONE).ok());
    ASSERT_TRUE(api_get_entity_refinement(side, got, FALSE, AF_SURF_CONE).ok());
    EXPECT_EQ(got, face_ref);
    ASSERT_TRUE(api_get_entity_refinement(side, got, FALSE, AF_SURF_ALL).ok());
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(face_ref->use_count(), 1);
    // Apply to descendants: every face gets it; removal clears them all.
    ASSERT_TRUE(api_set_entity_refinement(body, body_ref, TRUE).ok());
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f : faces) {
        ASSERT_TRUE(api_get_entity_refinement(f, got).ok());
        EXPECT_EQ(got, body_ref);
    }
    ASSERT_TRUE(api_set_entity_refinement(body, nullptr, TRUE).ok());
    for (ENTITY* f : faces) {
        ASSERT_TRUE(api_get_entity_refinement(f, got, TRUE).ok());
        EXPECT_EQ(got, nullptr);
    }
    // Still held by the cone-mode attribute of the side face.
    ASSERT_TRUE(api_get_entity_refinement(side, got, FALSE, AF_SURF_CONE).ok());
    EXPECT_EQ(got, face_ref);
    // Errors.
    EXPECT_EQ(api_get_entity_refinement(nullptr, got).error_number(), kernel_err::NULL_ENTITY);
    EXPECT_EQ(api_set_entity_refinement(body, body_ref, FALSE, 17).error_number(), kernel_err::BAD_ARGUMENT);
    api_del_entity(body);
}

// A failed bracket rolls a refinement change back.
TEST_F(FacetTest, RefinementChangeRollsBack) {
    BODY* body = kernel_fixtures::make_cuboid(1, 1, 1);
    REFINEMENT* ref = make_ref(0.1, 15, 0);
    outcome o;
    {
        API_BEGIN
            check_outcome(api_set_entity_refinement(body, ref));
            sys_error(kernel_err::API_FAILED);
        API_END
        o = result;
    }
    EXPECT_FALSE(o.ok());
    REFINEMENT* got = nullptr;
    ASSERT_TRUE(api_get_entity_refinement(body, got).ok());
    EXPECT_EQ(got, nullptr);
    api_del_entity(body);
}

TEST_F(FacetTest, Errors) {
    recording_manager mm;
    {
        manager_scope scope(&mm);
        EXPECT_EQ(api_facet_entity(nullptr).error_number(), kernel_err::NULL_ENTITY);
        EXPECT_EQ(api_facet_entities(nullptr, nullptr).error_number(), kernel_err::NULL_ENTITY);
        EXPECT_EQ(api_delete_entity_facets(nullptr).error_number(), kernel_err::NULL_ENTITY);
    }
    BODY* body = kernel_fixtures::make_cuboid(1, 1, 1);
    {
        manager_scope scope(nullptr);
        EXPECT_EQ(api_facet_entity(body).error_number(), kernel_err::BAD_STATE);
    }
    // An entity without faces facets nothing.
    EDGE* edge = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), edge).ok());
    {
        manager_scope scope(&mm);
        EXPECT_TRUE(api_facet_entity(edge).ok());
        EXPECT_TRUE(mm.nodes.empty());
    }
    api_del_entity(edge);
    api_del_entity(body);
}

// Curves: points within the chord tolerance, ends exact, and the full count when the arrays are
// too small.
TEST_F(FacetTest, FacetCurve) {
    EDGE* edge = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(5, 0, 0), 1.0, 0.0,
                                  3.141592653589793, edge)
                    .ok());
    const curve& c = edge->geometry()->equation();
    const double tol = 0.001;
    int n = 0;
    ASSERT_TRUE(api_facet_curve(c, 0.0, 3.141592653589793, tol, 0, n, nullptr, nullptr).ok());
    ASSERT_GT(n, 10);
    std::vector<SPAposition> pts(n);
    std::vector<double> ts(n);
    int n2 = 0;
    ASSERT_TRUE(api_facet_curve(c, 0.0, 3.141592653589793, tol, n, n2, pts.data(), ts.data()).ok());
    EXPECT_EQ(n2, n);
    EXPECT_DOUBLE_EQ(ts.front(), 0.0);
    EXPECT_DOUBLE_EQ(ts.back(), 3.141592653589793);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR((pts[i] - SPAposition(0, 0, 0)).len(), 5.0, 1e-9);
        EXPECT_LT(dist(c.eval_position(ts[i]), pts[i]), 1e-9);
        if (i > 0) {
            EXPECT_GT(ts[i], ts[i - 1]);
            const SPAposition m((pts[i].x() + pts[i - 1].x()) / 2, (pts[i].y() + pts[i - 1].y()) / 2, 0.0);
            EXPECT_LE(5.0 - (m - SPAposition(0, 0, 0)).len(), tol * 1.0001);
        }
    }
    // Reversed range: points from t0 to t1.
    ASSERT_TRUE(api_facet_curve(c, 1.0, 0.0, tol, n, n2, pts.data(), ts.data()).ok());
    EXPECT_DOUBLE_EQ(ts[0], 1.0);
    EXPECT_GT(ts[0], ts[1]);
    EXPECT_EQ(api_facet_curve(c, 0.0, 1.0, 0.0, n, n2, pts.data(), ts.data()).error_number(), kernel_err::BAD_ARGUMENT);
    api_del_entity(edge);
}

namespace {
// The kernel's indexed manager without duplicated seam nodes.
class single_seam_manager : public INDEXED_MESH_MANAGER {
public:
    logical need_duplicate_indexed_nodes_on_surface_seams() override { return FALSE; }
};

int coincident_in(const INDEXED_MESH& m) {
    int dup = 0;
    for (int i = 0; i < m.node_count(); ++i)
        for (int j = 0; j < i; ++j)
            if (dist(m.get_node(i).X, m.get_node(j).X) < 1e-9) ++dup;
    return dup;
}
}  // namespace

// Per-face output: seam nodes once per side when the manager asks for duplicates, once otherwise.
TEST_F(FacetTest, PerFaceSeamNodes) {
    BODY* body = kernel_fixtures::make_cylinder(1.0, 2.0);
    FACE* side = kernel_fixtures::first_face_of_type(body, CONE_TYPE);
    {
        INDEXED_MESH_MANAGER mm;
        manager_scope scope(&mm);
        ASSERT_TRUE(api_facet_entity(side).ok());
        ASSERT_NE(get_indexed_mesh(side), nullptr);
        EXPECT_GT(coincident_in(*get_indexed_mesh(side)), 0);
    }
    {
        single_seam_manager mm;
        manager_scope scope(&mm);
        ASSERT_TRUE(api_facet_entity(side).ok());
        ASSERT_NE(get_indexed_mesh(side), nullptr);
        EXPECT_EQ(coincident_in(*get_indexed_mesh(side)), 0);
    }
    api_del_entity(body);
}

// The body's transformation places the facets; parameters stay those of the body's geometry; a
// reflection keeps the triangles turning about the outward normal.
TEST_F(FacetTest, BodyTransformation) {
    for (const SPAtransf& t : {translate_transf(SPAvector(100, -50, 7)) * rotate_transf(0.7, SPAvector(1, 1, 0)),
                               reflect_transf(SPAvector(1, 0, 0)) * translate_transf(SPAvector(5, 0, 0))}) {
        BODY* body = kernel_fixtures::make_cylinder(1.0, 2.0);
        ASSERT_TRUE(api_apply_transf(body, t).ok());
        recording_manager mm;
        manager_scope scope(&mm);
        ASSERT_TRUE(api_facet_entity(body).ok());
        expect_consistent(mm);
        const SPAposition centre = SPAposition(0, 0, 1) * t;
        for (const auto& n : mm.nodes) {
            // Back in the body's frame the node lies on the cylinder.
            const SPAposition b = n.X * t.inverse();
            const double r = std::hypot(b.x(), b.y());
            const bool on_side = std::fabs(r - 1.0) < 1e-7;
            const bool on_cap = (std::fabs(b.z()) < 1e-7 || std::fabs(b.z() - 2.0) < 1e-7) && r <= 1.0 + 1e-7;
            EXPECT_TRUE(on_side || on_cap) << b.x() << " " << b.y() << " " << b.z();
            if (n.kind == 2) {
                const FACE* f = static_cast<const FACE*>(n.ent);
                EXPECT_LT(dist(f->geometry()->equation().eval_position(n.uv), b), 1e-7);
            }
        }
        for (const auto& tr : mm.tris) {
            const SPAposition& a = mm.nodes[tr[0]].X;
            const SPAvector nrm = (mm.nodes[tr[1]].X - a) * (mm.nodes[tr[2]].X - a);
            const SPAposition c = lerp3(a, mm.nodes[tr[1]].X, mm.nodes[tr[2]].X, 1.0 / 3, 1.0 / 3);
            EXPECT_GT(nrm % (c - centre), 0.0);
        }
        api_del_entity(body);
    }
}

// A free face (no body): a planar disk; its circle subdivided to the maximum edge length, the
// boundary nodes announced with its edge and vertex.
TEST_F(FacetTest, FreeDiskFace) {
    FACE* disk = nullptr;
    ASSERT_TRUE(api_make_planar_disk(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1), 4.0, disk).ok());
    REFINEMENT* ref = make_ref(-1, 30.0, 0.5);
    ASSERT_TRUE(api_set_entity_refinement(disk, ref).ok());
    recording_manager mm;
    manager_scope scope(&mm);
    ASSERT_TRUE(api_facet_entity(disk).ok());
    expect_consistent(mm);
    EXPECT_EQ(coincident_pairs(mm), 0);
    int boundary = 0;
    for (const auto& n : mm.nodes) {
        EXPECT_NEAR(n.X.z(), 3.0, 1e-12);
        if (n.kind != 2) {
            ++boundary;
            EXPECT_NEAR(std::hypot(n.X.x() - 1, n.X.y() - 2), 4.0, 1e-9);
        }
    }
    EXPECT_GE(boundary, static_cast<int>(std::ceil(2 * 3.141592653589793 * 4.0 / 0.5)));
    double area = 0.0;
    for (const auto& t : mm.tris) {
        for (int k = 0; k < 3; ++k) EXPECT_LE(dist(mm.nodes[t[k]].X, mm.nodes[t[(k + 1) % 3]].X), 0.5 * (1 + 1e-9));
        const SPAvector n = (mm.nodes[t[1]].X - mm.nodes[t[0]].X) * (mm.nodes[t[2]].X - mm.nodes[t[0]].X);
        EXPECT_GT(n.z(), 0.0);
        area += 0.5 * n.len();
    }
    EXPECT_NEAR(area, 3.141592653589793 * 16.0, 0.1);
    api_del_entity(disk);
}

}  // namespace CAE_TEST_FILE
