// Faces narrower than the kernel's point tolerance: told by their geometry (a strip between two
// faces, a spot at a corner; a real step, a real corner and a face narrow only towards a sharp
// tip are none), and merged into their neighbours with the body still valid, its volume kept and
// no narrow face left; a body without them is left as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_NarrowFaces.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/narrow_faces.h"
#include "kernel/box_cache.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Ten times the kernel's point tolerance, the width the main job merges at.
constexpr double kWidth = 1e-5;

class NarrowFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

struct Kinds {
    int strips = 0, spots = 0;
};

Kinds Classify(BODY* body) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    Kinds k;
    for (ENTITY* f : faces) {
        const aci_NarrowFace kind = aci_ClassifyNarrowFace(static_cast<FACE*>(f), kWidth);
        k.strips += kind == aci_NarrowFace::kStrip;
        k.spots += kind == aci_NarrowFace::kSpot;
    }
    return k;
}

int Count(BODY* body, outcome (*get)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    get(body, l);
    return l.iteration_count();
}

// The cube [0, 10]^3 with one edge split at its middle and again `stub` further on: a piece of the
// edge `stub` long between two vertices, both its faces wide.
BODY* StubbedCube(double stub) {
    BODY* body = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    auto* edge = static_cast<EDGE*>(edges.first());
    const SPAposition a = edge->start_pos(), b = edge->end_pos();
    const SPAvector along = normalise(b - a);
    const SPAposition middle = interpolate(0.5, a, b);
    EDGE* rest = nullptr;
    EDGE* beyond = nullptr;
    if (!api_split_edge_at_vertex(edge, new VERTEX(new APOINT(middle)), rest).ok() || !rest ||
        !api_split_edge_at_vertex(rest, new VERTEX(new APOINT(middle + stub * along)), beyond).ok()) {
        api_del_entity(body);
        return nullptr;
    }
    return body;
}

}  // namespace

// An edge shorter than the width between two wide faces (an exporter's stub where a hole meets
// the outline it touches) becomes one tolerant vertex; a longer one stays.
TEST_F(NarrowFaces, EdgesShorterThanTheWidthCollapseIntoAVertex) {
    struct Case {
        const char* what;
        double stub;
        int collapsed, edgesAfter, verticesAfter;
    } cases[] = {
        {"a stub half the tolerance long", 5e-7, 1, 13, 9},
        {"a stub below the width", 5e-6, 1, 13, 9},
        {"a stub a thousandth long", 1e-3, 0, 14, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BODY* body = StubbedCube(c.stub);
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(Count(body, api_get_edges), 14);
        ASSERT_TRUE(aci_IsBodyValid(body, false, 0));
        const double volume = kernel_fixtures::volume_of(body);
        const aci_NarrowFaceMerge m = aci_MergeNarrowFaces(body, kWidth);
        EXPECT_EQ(m.edges, c.collapsed);
        EXPECT_EQ(m.edgesKept, 0);
        EXPECT_EQ(m.strips + m.spots + m.kept, 0);
        EXPECT_EQ(Count(body, api_get_edges), c.edgesAfter);
        EXPECT_EQ(Count(body, api_get_vertices), c.verticesAfter);
        EXPECT_EQ(Count(body, api_get_faces), 6);
        EXPECT_EQ(m.checkedValid, c.collapsed ? 1 : -1);
        EXPECT_TRUE(aci_IsBodyValid(body, false, 0));
        EXPECT_NEAR(kernel_fixtures::volume_of(body), volume, 1e-6 * volume);
        api_del_entity(body);
    }
}

TEST_F(NarrowFaces, AreToldByTheirWidthAlongTheFace) {
    struct Case {
        const char* what;
        BODY* body;
        int strips, spots;
    } cases[] = {
        {"a step half the tolerance high", narrow_faces::stepped_block(5e-7), 1, 0},
        {"a step a thousandth high", narrow_faces::stepped_block(1e-3), 0, 0},
        {"a corner cut half the tolerance deep", narrow_faces::cornered_cube(5e-7), 0, 1},
        {"a corner cut a hundredth deep", narrow_faces::cornered_cube(1e-2), 0, 0},
        {"end faces narrowing to a tip a thousandth wide", narrow_faces::wedge(1e-3), 0, 0},
        {"a plain box", kernel_fixtures::make_cuboid(10, 10, 10), 0, 0},
        {"a ring between two cylinders", narrow_faces::stepped_shaft(5e-7), 1, 0},
        {"a step with a side of two edges", narrow_faces::split_stepped_block(5e-7), 1, 0},
        {"a shoulder a thousandth wide", narrow_faces::stepped_shaft(1e-3), 0, 0},
        {"a pin's end, its wall long", narrow_faces::pinned_cube(2e-6), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body, nullptr);
        const Kinds k = Classify(c.body);
        EXPECT_EQ(k.strips, c.strips);
        EXPECT_EQ(k.spots, c.spots);
        api_del_entity(c.body);
    }
}

TEST_F(NarrowFaces, MergeIntoTheirNeighboursLeavingTheBodyValid) {
    struct Case {
        const char* what;
        BODY* body;
        int strips, spots, kept;
        int facesAfter, edgesAfter;
        int checked;  // the validity the merge hands back: 1 after a merge kept, -1 with none
    } cases[] = {
        // The riser's ends become vertices and its sides one edge: 18 edges less 3.
        {"strip", narrow_faces::stepped_block(5e-7), 1, 0, 0, 7, 15, 1},
        // The triangle becomes a vertex: its three edges go.
        {"spot", narrow_faces::cornered_cube(5e-7), 0, 1, 0, 6, 12, 1},
        {"none", kernel_fixtures::make_cuboid(10, 10, 10), 0, 0, 0, 6, 12, -1},
        {"ring", narrow_faces::stepped_shaft(5e-7), 1, 0, 0, 4, 3, 1},
        // The fuse keeps its boxes' faces (14, 30 edges). The upper side is split across from the
        // lower one's middle vertex (one edge more), then the ends become vertices and each pair
        // of sides one edge (four less).
        {"strip with a side of two edges", narrow_faces::split_stepped_block(5e-7), 1, 0, 0, 13, 27, 1},
        // A disc of one circle has no second edge to collapse with: its merge is undone whole,
        // and the check made of the merged body answers for it no longer.
        {"a pin's end", narrow_faces::pinned_cube(2e-6), 0, 0, 1, 8, 14, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body, nullptr);
        ASSERT_TRUE(aci_IsBodyValid(c.body, false, 0));
        const double volume = kernel_fixtures::volume_of(c.body);
        const aci_NarrowFaceMerge m = aci_MergeNarrowFaces(c.body, kWidth);
        EXPECT_EQ(m.strips, c.strips);
        EXPECT_EQ(m.spots, c.spots);
        EXPECT_EQ(m.kept, c.kept);
        EXPECT_EQ(Count(c.body, api_get_faces), c.facesAfter);
        EXPECT_EQ(Count(c.body, api_get_edges), c.edgesAfter);
        EXPECT_EQ(m.checkedValid, c.checked);
        EXPECT_TRUE(aci_IsBodyValid(c.body, false, 0));
        EXPECT_NEAR(kernel_fixtures::volume_of(c.body), volume, 1e-6 * volume);
        const Kinds left = Classify(c.body);
        EXPECT_EQ(left.strips + left.spots, c.kept);
        // The body's extent as a query made afresh would find it (the default element size
        // follows it): no box kept from before the merge answers for a face round it.
        const cax_BBox kept = aci_GetBodyBox(c.body);
        clear_all_ver_boxes();
        const cax_BBox fresh = aci_GetBodyBox(c.body);
        EXPECT_EQ(kept.maxX, fresh.maxX);
        EXPECT_EQ(kept.maxZ, fresh.maxZ);
        EXPECT_EQ(kept.minX, fresh.minX);
        api_del_entity(c.body);
    }
}

// The flat form refuses what it cannot work on and changes nothing then.
TEST_F(NarrowFaces, TheFlatFormRefusesNoBodyOrNoWidth) {
    BODY* body = narrow_faces::stepped_block(5e-7);
    ASSERT_NE(body, nullptr);
    aci_NarrowFaceMerge m;
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Body_MergeNarrowFaces(&none, kWidth, &m), 1);
    cax_BODY held{body};
    EXPECT_EQ(cax_Body_MergeNarrowFaces(&held, 0.0, &m), 1);
    EXPECT_EQ(Count(body, api_get_faces), 8);
    EXPECT_EQ(cax_Body_MergeNarrowFaces(&held, kWidth, &m), 0);
    EXPECT_EQ(m.strips, 1);
    EXPECT_EQ(Count(body, api_get_faces), 7);
    api_del_entity(body);
}

}  // namespace CAE_TEST_FILE
