// The walks over a body's topology: round a loop of more coedges than the walk keeps in its short
// list, and the lists of one kind, which must be those of the whole walk whatever kinds are asked.
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

namespace {

class WalksTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

// The entities of one kind in a list, in its order.
std::vector<ENTITY*> of_kind(const ENTITY_LIST& all, bool (*is)(const ENTITY*)) {
    std::vector<ENTITY*> out;
    for (ENTITY* e : all)
        if (is(e)) out.push_back(e);
    return out;
}

std::vector<ENTITY*> listed(const ENTITY_LIST& l) {
    std::vector<ENTITY*> out;
    for (ENTITY* e : l) out.push_back(e);
    return out;
}

bool face(const ENTITY* e) { return is_FACE(e); }
bool loop(const ENTITY* e) { return is_LOOP(e); }
bool coedge(const ENTITY* e) { return is_COEDGE(e); }
bool edge(const ENTITY* e) { return is_EDGE(e); }
bool vertex(const ENTITY* e) { return is_VERTEX(e); }
bool lump(const ENTITY* e) { return is_LUMP(e); }

TEST_F(WalksTest, LoopOfManyCoedgesIsWalkedOnceRoundInOrder) {
    // Polygons on either side of the short list's length, and well past it.
    for (int n : {3, 24, 25, 40, 130}) {
        std::vector<SPAposition> corners;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * 3.14159265358979323846 * i / n;
            corners.emplace_back(10.0 * std::cos(a), 10.0 * std::sin(a), 0.0);
        }
        FACE* f = kernel_fixtures::polygon_face(corners);
        ASSERT_NE(f, nullptr) << n;
        LOOP* l = f->loop();
        ASSERT_NE(l, nullptr) << n;
        for (COEDGE* start : {l->start(), l->start()->next(), l->start()->previous()}) {
            const std::vector<COEDGE*> ring = coedge_ring(start);
            const std::vector<COEDGE*> chain = coedge_chain(start);
            ASSERT_EQ(static_cast<int>(ring.size()), n) << n;
            ASSERT_EQ(static_cast<int>(chain.size()), n) << n;
            EXPECT_EQ(ring.front(), start) << n;
            for (int i = 0; i + 1 < n; ++i) {
                EXPECT_EQ(ring[i]->next(), ring[i + 1]) << n << " at " << i;
                EXPECT_EQ(chain[i]->next(), chain[i + 1]) << n << " at " << i;
            }
            EXPECT_EQ(std::unordered_set<COEDGE*>(chain.begin(), chain.end()).size(), chain.size()) << n;
        }
        // An open chain (the ring cut between two coedges) is walked from its first coedge to
        // its last, wherever the walk starts.
        COEDGE* last = l->start()->previous();
        COEDGE* first = l->start();
        last->set_next(nullptr);
        first->set_previous(nullptr);
        const std::vector<COEDGE*> open = coedge_chain(first->next()->next());
        ASSERT_EQ(static_cast<int>(open.size()), n) << n;
        EXPECT_EQ(open.front(), first) << n;
        EXPECT_EQ(open.back(), last) << n;
        last->set_next(first);
        first->set_previous(last);
        api_del_entity(get_owning_body(f));
    }
}

TEST_F(WalksTest, ListsOfOneKindAreThoseOfTheWholeWalk) {
    // A drilled plate: faces of many loops, edges and vertices shared between them.
    BODY* plate = kernel_fixtures::make_cuboid(40, 40, 5);
    for (int i = 0; i < 6; ++i) {
        BODY* c = kernel_fixtures::make_cylinder(1.5, 10);
        api_apply_transf(c, translate_transf(SPAvector(-12.0 + 5.0 * i, -12.0 + 3.0 * i, -5)));
        ASSERT_TRUE(api_boolean(c, plate, SUBTRACTION).ok());
    }
    ENTITY_LIST faces0;
    ASSERT_TRUE(api_get_faces(plate, faces0).ok());
    ASSERT_GT(faces0.iteration_count(), 0);
    ENTITY_LIST edges0;
    ASSERT_TRUE(api_get_edges(plate, edges0).ok());
    ASSERT_GT(edges0.iteration_count(), 0);
    // From the body, a face, an edge and a vertex: down and up the structure.
    for (ENTITY* from : {static_cast<ENTITY*>(plate), faces0[0], edges0[0], static_cast<ENTITY*>(
                                                                                 static_cast<EDGE*>(edges0[0])->start())}) {
        ENTITY_LIST all;
        ASSERT_TRUE(api_get_entities(from, all, topo_filter::ALL_TOPOLOGY).ok());
        struct one_kind {
            outcome (*get)(ENTITY*, ENTITY_LIST&);
            bool (*is)(const ENTITY*);
        };
        for (const one_kind& k : {one_kind{api_get_faces, face}, one_kind{api_get_loops, loop},
                                  one_kind{api_get_coedges, coedge}, one_kind{api_get_edges, edge},
                                  one_kind{api_get_vertices, vertex}, one_kind{api_get_lumps, lump}}) {
            ENTITY_LIST got;
            ASSERT_TRUE(k.get(from, got).ok());
            EXPECT_EQ(listed(got), of_kind(all, k.is));
        }
        ENTITY_LIST two;
        ASSERT_TRUE(api_get_entities(from, two, topo_filter::EDGE | topo_filter::FACE).ok());
        std::vector<ENTITY*> want = of_kind(all, face);
        const std::vector<ENTITY*> es = of_kind(all, edge);
        want.insert(want.end(), es.begin(), es.end());
        EXPECT_EQ(listed(two), want);
    }
    api_del_entity(plate);
}

}  // namespace

}  // namespace CAE_TEST_FILE
