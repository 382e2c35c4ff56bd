// The shared virtual-topology bodies: kernel-only checks (this file includes no model header).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "fixtures/vtp_bodies.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

namespace {

int count_faces(BODY* b) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    return faces.count();
}

// Lengths of the edges lying on the line y = 0, z = 0, sorted.
std::vector<double> bottom_edge_lengths(BODY* b) {
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    std::vector<double> lengths;
    for (ENTITY* e : edges) {
        EDGE* edge = static_cast<EDGE*>(e);
        const SPAposition s = edge->start_pos(), t = edge->end_pos();
        if (std::abs(s.y()) < 1e-9 && std::abs(t.y()) < 1e-9 && std::abs(s.z()) < 1e-9 && std::abs(t.z()) < 1e-9)
            lengths.push_back(edge->length());
    }
    // The kernel lists edges in no promised order, so sorting lets a caller compare the lengths by
    // index.
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}

TEST(VtpBodies, BlockTopIsSplitIntoTwoCoplanarFaces) {
    kernel_fixtures::start_modeller();
    struct Case {
        bool diagonal;
        // A plain block has 12 edges. The line at x = 3 adds itself and cuts two top edges in two,
        // giving 12 + 1 + 2 = 15. The diagonal ends on existing corners and adds only itself,
        // giving 13.
        int edges;  // the line at x = 3 also splits the two top edges it ends on
        SPAposition from, to;
    };
    const Case cases[] = {
        {false, 15, SPAposition(3, 0, 10), SPAposition(3, 10, 10)},
        {true, 13, SPAposition(0, 0, 10), SPAposition(10, 10, 10)},
    };
    for (const Case& c : cases) {
        BODY* b = kernel_fixtures::make_block_top_split(c.diagonal);
        ASSERT_NE(b, nullptr) << c.diagonal;
        // Six block faces, plus one because the top counts twice once it is split.
        EXPECT_EQ(count_faces(b), 7) << c.diagonal;
        ENTITY_LIST edges;
        api_get_edges(b, edges);
        EXPECT_EQ(edges.count(), c.edges) << c.diagonal;
        int splitLines = 0;
        for (ENTITY* e : edges) {
            // Edge positions are in the body's own frame.
            const SPAtransf frame = b->transform() ? b->transform()->transform() : SPAtransf();
            const SPAposition s = static_cast<EDGE*>(e)->start_pos() * frame;
            const SPAposition t = static_cast<EDGE*>(e)->end_pos() * frame;
            // An edge may run either way along the split line, so both pairings of its ends are
            // accepted.
            if ((distance_to_point(s, c.from) < 1e-9 && distance_to_point(t, c.to) < 1e-9) ||
                (distance_to_point(s, c.to) < 1e-9 && distance_to_point(t, c.from) < 1e-9))
                ++splitLines;
        }
        // Exactly one match means both halves of the top share a single edge: unjoined halves
        // would give two, and a line broken into pieces would give none.
        EXPECT_EQ(splitLines, 1) << c.diagonal;
        api_del_entity(b);
    }
}

TEST(VtpBodies, FilletAndInnerSquare) {
    kernel_fixtures::start_modeller();
    BODY* filleted = kernel_fixtures::make_block_filleted_top_edge();
    ASSERT_NE(filleted, nullptr);
    EXPECT_EQ(count_faces(filleted), 7);
    // The kernel has no separate cylinder type: a cylinder is a cone with a zero half angle, hence
    // CONE_TYPE.
    EXPECT_NE(kernel_fixtures::first_face_of_type(filleted, CONE_TYPE), nullptr) << "the round is a cylinder face";
    api_del_entity(filleted);

    BODY* square = kernel_fixtures::make_block_top_square();
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(count_faces(square), 7);
    int holedFaces = 0;
    ENTITY_LIST faces;
    api_get_faces(square, faces);
    for (ENTITY* f : faces) {
        int loops = 0;
        // A face's loops form a chain ending in null. The top around the square has two, its outer
        // boundary and the hole, while the square itself and the other block faces have one each.
        for (LOOP* l = static_cast<FACE*>(f)->loop(); l; l = l->next()) ++loops;
        if (loops == 2) ++holedFaces;
    }
    EXPECT_EQ(holedFaces, 1);
    api_del_entity(square);
}

TEST(VtpBodies, PlateBottomEdgeRunsAsThreeEdges) {
    kernel_fixtures::start_modeller();
    BODY* b = kernel_fixtures::make_imprinted_plate();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(count_faces(b), 3);
    const std::vector<double> lengths = bottom_edge_lengths(b);
    // This has to be an assertion that stops the test, since the lines after it index three
    // elements. The lengths are in ascending order, not in their order along the plate, and add up
    // to 10.
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_NEAR(lengths[0], 2, 1e-9);
    EXPECT_NEAR(lengths[1], 3, 1e-9);
    EXPECT_NEAR(lengths[2], 5, 1e-9);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
