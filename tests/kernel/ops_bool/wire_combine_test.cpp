// Combining bodies and wires: combine and separate, wire unions into chains, edges into wires
// and two edges into one.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

namespace {

using kernel_fixtures::count;

BODY* polyline(std::initializer_list<SPAposition> pts) {
    std::vector<SPAposition> v(pts);
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(v.size()), v.data(), b).ok());
    return b;
}

class WireCombineTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_F(WireCombineTest, UniteWiresJoinsPiecesIntoOneClosedChain) {
    // The four sides of a square as separate pieces, united one by one (some pieces reversed).
    BODY* acc = polyline({SPAposition(0, 0, 0), SPAposition(1, 0, 0)});
    ENTITY_LIST wl;
    api_get_wires(acc, wl);
    WIRE* kept = static_cast<WIRE*>(wl[0]);
    new ATTRIB_GEN_NAME(kept, "first");
    ASSERT_TRUE(api_unite_wires(polyline({SPAposition(1, 1, 0), SPAposition(1, 0, 0)}), acc).ok());
    EXPECT_EQ(count(acc, topo_filter::WIRE), 1);
    ASSERT_TRUE(api_unite_wires(polyline({SPAposition(0, 1, 0), SPAposition(0, 0, 0)}), acc).ok());
    EXPECT_EQ(count(acc, topo_filter::WIRE), 1);
    logical closed = TRUE;
    ASSERT_TRUE(api_closed_wire(acc, closed).ok());
    EXPECT_FALSE(closed);
    // The last side through api_unite (two wire bodies unite as wires).
    ASSERT_TRUE(api_unite(polyline({SPAposition(1, 1, 0), SPAposition(0, 1, 0)}), acc).ok());
    EXPECT_EQ(count(acc, topo_filter::WIRE), 1);
    EXPECT_EQ(count(acc, topo_filter::EDGE), 4);
    EXPECT_EQ(count(acc, topo_filter::VERTEX), 4);
    ASSERT_TRUE(api_closed_wire(acc, closed).ok());
    EXPECT_TRUE(closed);
    // The first wire entity (and its attribute) carried on.
    wl.clear();
    api_get_wires(acc, wl);
    EXPECT_EQ(wl[0], kept);
    EXPECT_NE(kept->attrib(), nullptr);
    // Each coedge ends where the next starts.
    COEDGE* c = kept->coedge();
    for (int i = 0; i < 4; ++i, c = c->next()) EXPECT_LT((c->end_pos() - c->next()->start_pos()).len(), 1e-12);
    // A solid is not a wire.
    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    EXPECT_FALSE(api_unite_wires(cube, acc).ok());
    EXPECT_FALSE(cube->is_deleted());
}

TEST_F(WireCombineTest, CombineKeepsPiecesApartAndSeparateSplitsThemAgain) {
    BODY* a = kernel_fixtures::make_cuboid(1, 1, 1);
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(5, 0, 0))).ok());
    BODY* w = polyline({SPAposition(0, 0, 5), SPAposition(1, 0, 5)});
    ASSERT_TRUE(api_combine_body(b, a).ok());
    ASSERT_TRUE(api_combine_body(w, a).ok());
    EXPECT_TRUE(b->is_deleted());
    EXPECT_TRUE(w->is_deleted());
    EXPECT_EQ(count(a, topo_filter::LUMP), 3);   // the wire body's wire sits in a lump of its own
    EXPECT_EQ(count(a, topo_filter::WIRE), 1);
    // The moved body's geometry came along in place.
    SPAposition lo, hi;
    ENTITY_LIST one;
    one.add(a);
    ASSERT_TRUE(api_get_entity_box(one, lo, hi).ok());
    EXPECT_NEAR(hi.x(), 5.5, 1e-6);
    ENTITY_LIST wires;
    api_get_wires(a, wires);
    EXPECT_LT((static_cast<WIRE*>(wires[0])->coedge()->edge()->mid_pos() - SPAposition(0.5, 0, 5)).len(), 1e-9);
    EXPECT_FALSE(api_combine_body(a, a).ok());

    int n = 0;
    BODY** parts = nullptr;
    ASSERT_TRUE(api_separate_body(a, n, parts).ok());
    ASSERT_EQ(n, 3);
    EXPECT_EQ(parts[0], a);
    EXPECT_EQ(count(parts[0], topo_filter::LUMP), 1);
    EXPECT_EQ(count(parts[1], topo_filter::LUMP), 1);
    EXPECT_EQ(count(parts[2], topo_filter::WIRE), 1);
    mass_props mp;
    ASSERT_TRUE(api_body_mass_props(parts[1], mp).ok());
    EXPECT_NEAR(mp.get_centroid().x(), 5.0, 1e-6);
    delete[] parts;
}

TEST_F(WireCombineTest, UniteEdgesAndCombineEdges) {
    EDGE* e1 = nullptr;
    EDGE* e2 = nullptr;
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), e1).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(2, 0, 0), SPAposition(1, 0, 0), e2).ok());   // runs back
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(2, 1, 0), SPAunit_vector(0, 0, 1), SPAvector(0, -1, 0), 1.0, 0.0,
                                  M_PI / 2, arc).ok());
    ENTITY_LIST edges;
    edges.add(e1);
    edges.add(e2);
    edges.add(arc);
    BODY* body = nullptr;
    ASSERT_TRUE(api_unite_edges(edges, body).ok());
    EXPECT_EQ(count(body, topo_filter::WIRE), 1);
    EXPECT_EQ(count(body, topo_filter::EDGE), 3);
    EXPECT_EQ(count(body, topo_filter::VERTEX), 4);

    // Two edges into one: the joined edge runs from (0,0,0) along both to (3,1,0).
    EDGE* a = nullptr;
    EDGE* b = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(2, 0, 0), a).ok());
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(2, 1, 0), SPAunit_vector(0, 0, 1), SPAvector(0, -1, 0), 1.0, 0.0,
                                  M_PI / 2, b).ok());
    EDGE* joined = nullptr;
    ASSERT_TRUE(api_combine_edges(a, b, joined).ok());
    ASSERT_NE(joined, nullptr);
    EXPECT_LT((joined->start_pos() - SPAposition(0, 0, 0)).len(), 1e-7);
    EXPECT_LT((joined->end_pos() - SPAposition(3, 1, 0)).len(), 1e-7);
    EXPECT_NEAR(joined->length(), 2.0 + M_PI / 2, 1e-4);
    EXPECT_FALSE(a->is_deleted());
    // Edges that do not meet.
    EDGE* far = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(10, 0, 0), SPAposition(11, 0, 0), far).ok());
    EDGE* none = nullptr;
    EXPECT_FALSE(api_combine_edges(a, far, none).ok());
    EXPECT_EQ(none, nullptr);
    // Edges that meet at a corner.
    EDGE* up = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(2, 0, 0), SPAposition(2, 3, 0), up).ok());
    const outcome corner = api_combine_edges(a, up, none);
    EXPECT_FALSE(corner.ok());
    EXPECT_EQ(corner.error_number(), kernel_err::BAD_TOPOLOGY);
    EXPECT_EQ(none, nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
