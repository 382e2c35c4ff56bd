// Removal of edges and vertices under a rollback mark, and the search for closed loops in sets
// of candidate edges.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_Types.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class EdgeRemoval : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    // Runs even when a test ends early, so a debug level set in one test cannot change how the
    // next one behaves.
    void TearDown() override { cax_SetDebugFlag(nullptr); }
};

int Faces(BODY* b) { return attrib_test::Faces(b).iteration_count(); }
int Vertices(BODY* b) { return attrib_test::Vertices(b).iteration_count(); }
// Expected to be 0 after refused and after successful removals alike, so neither path may leave a
// setting of this option behind.
int SplineVertexOption() { return find_option("merge_spline_vertex")->count(); }

ENTITY_LIST CoedgeOf(EDGE* e) {
    ENTITY_LIST l;
    // aci_DeleteEdges is given coedges, not edges, so an edge is handed over through one of its
    // coedges.
    l.add(e->coedge());
    return l;
}

TEST_F(EdgeRemoval, DeletingEdges) {
    BODY* body = kernel_fixtures::make_block_with_seams();
    ASSERT_NE(body, nullptr);
    const std::vector<EDGE*> across = kernel_fixtures::top_edges_across(body);
    ASSERT_EQ(across.size(), 3u);
    const int faces = Faces(body);

    // Between faces that cannot be merged: refused, nothing changed.
    ENTITY_LIST sharp = CoedgeOf(across[0]);
    // Removing an edge means merging the faces on its two sides, which is impossible across a
    // sharp edge.
    EXPECT_FALSE(aci_DeleteEdges(sharp, false));
    EXPECT_EQ(Faces(body), faces);
    EXPECT_FALSE(across[0]->is_deleted());
    EXPECT_EQ(SplineVertexOption(), 0);

    // At the detailed debug level the edge is collapsed and rolled back: false, unchanged.
    cax_SetDebugFlag("cax_DETAILED_DEBUG");
    // This list is used again for the real removal below. That works only because the rollback
    // leaves the coedge in place and valid.
    ENTITY_LIST seam = CoedgeOf(across[1]);
    EXPECT_FALSE(aci_DeleteEdges(seam, false));
    EXPECT_EQ(Faces(body), faces);
    EXPECT_FALSE(across[1]->is_deleted());
    cax_SetDebugFlag(nullptr);

    // The seam between two coplanar faces: one face fewer. The removal is committed, so the edge
    // is freed: it is looked for by address only.
    EXPECT_TRUE(aci_DeleteEdges(seam, false));
    EXPECT_EQ(Faces(body), faces - 1);
    EXPECT_FALSE(attrib_test::Edges(body).contains(across[1]));
    EXPECT_EQ(SplineVertexOption(), 0);

    ENTITY_LIST none;
    // An empty list counts as failure, not as a removal with nothing to do.
    EXPECT_FALSE(aci_DeleteEdges(none, false));
    api_del_entity(body);
}

TEST_F(EdgeRemoval, DeletingVertices) {
    BODY* body = kernel_fixtures::make_cuboid();
    EDGE* edge = attrib_test::Edges(body)[0] ? static_cast<EDGE*>(attrib_test::Edges(body)[0]) : nullptr;
    ASSERT_NE(edge, nullptr);
    const int vertices = Vertices(body);
    const SPAposition mid = edge->mid_pos();
    // Splitting at the middle gives a vertex between two pieces of one straight edge, which is the
    // kind that can be removed again.
    ASSERT_TRUE(aci_Edge::SplitAtPoint(edge->coedge(), cax_Point{mid.x(), mid.y(), mid.z()}));
    ASSERT_EQ(Vertices(body), vertices + 1);
    VERTEX* added = nullptr;
    // The split only reports success, so the new vertex is found by its position.
    for (ENTITY* v : attrib_test::Vertices(body))
        if ((static_cast<VERTEX*>(v)->position() - mid).len() < 1e-9) added = static_cast<VERTEX*>(v);
    ASSERT_NE(added, nullptr);

    // A corner vertex cannot go: false, unchanged.
    ENTITY_LIST corner;
    corner.add(body->lump()->shell()->face()->loop()->start()->start());
    // The first coedge of the body may start at the vertex just added, which is removable and
    // would spoil the check. In that case the start of the split edge is used.
    if (corner[0] == added) corner.clear(), corner.add(edge->start());
    // Three edges meet at a corner of a block, so they cannot be joined into one.
    EXPECT_FALSE(aci_DeleteVertices(corner));
    EXPECT_EQ(Vertices(body), vertices + 1);

    ENTITY_LIST list;
    list.add(added);
    EXPECT_TRUE(aci_DeleteVertices(list));
    // The two halves are one edge again, so the count is back to its value before the split.
    EXPECT_EQ(Vertices(body), vertices);
    EXPECT_EQ(SplineVertexOption(), 0);
    ENTITY_LIST none;
    EXPECT_FALSE(aci_DeleteVertices(none));
    api_del_entity(body);
}

// The edges of the face of the body lying at the extreme of one axis (z: 2, top: max).
std::vector<EDGE*> LoopEdgesAt(BODY* body, bool top) {
    // Faces are compared by the mean z of their corners. On an upright block the top face has the
    // highest mean, the bottom face the lowest, and the side faces lie halfway. The body needs at
    // least one face with coedges, or best stays null.
    FACE* best = nullptr;
    double bestZ = 0;
    for (ENTITY* e : attrib_test::Faces(body)) {
        FACE* f = static_cast<FACE*>(e);
        double z = 0;
        int n = 0;
        for (COEDGE* c : attrib_test::FaceCoedges(f)) z += c->start()->position().z(), ++n;
        // A face without coedges has no mean, and dividing by n would be a division by zero.
        if (n == 0) continue;
        z /= n;
        // The first usable face is taken whatever its height. After that the comparison is strict,
        // so on a tie the earlier face stays.
        if (!best || (top ? z > bestZ : z < bestZ)) best = f, bestZ = z;
    }
    std::vector<EDGE*> out;
    for (COEDGE* c : attrib_test::FaceCoedges(best)) out.push_back(c->edge());
    return out;
}

TEST_F(EdgeRemoval, LoopSearch) {
    struct Case {
        std::string name;
        std::function<BODY*()> make;
        // Picks the candidates; expected answer and loop length (-1: at least one edge kept).
        std::function<std::vector<EDGE*>(BODY*)> pick;
        bool closes;
        int length;
    };
    // Lifts one face off a block to get a sheet body with a single face. A failure gives null,
    // which the loop over the cases reports.
    auto sheetSquare = [] {
        BODY* box = kernel_fixtures::make_cuboid();
        BODY* sheet = nullptr;
        FACE* f = box->lump()->shell()->face();
        return api_unhook_face(f, sheet).ok() ? sheet : nullptr;
    };
    const Case cases[] = {
        {"closed edge", [] { return kernel_fixtures::make_cylinder(); },
         [](BODY* b) {
             std::vector<EDGE*> out;
             for (ENTITY* e : attrib_test::Edges(b))
                 if (static_cast<EDGE*>(e)->start() == static_cast<EDGE*>(e)->end()) {
                     out.push_back(static_cast<EDGE*>(e));
                     break;
                 }
             return out;
         },
         true, 1},
        {"gap of one edge", sheetSquare,
         [](BODY* b) {
             // Three of the four edges of the square are offered, yet the expected length is 4:
             // the search supplies the missing edge itself. The "dead end" case makes the same
             // pick on a solid block, where the search must give up.
             std::vector<EDGE*> e = LoopEdgesAt(b, true);
             e.pop_back();
             return e;
         },
         true, 4},
        {"top loop of a block", [] { return kernel_fixtures::make_cuboid(); },
         [](BODY* b) { return LoopEdgesAt(b, true); }, true, 4},
        {"branch", [] { return kernel_fixtures::make_cuboid(); },
         [](BODY* b) {
             std::vector<EDGE*> out;
             // All twelve edges of the block are candidates, so each corner offers two ways on and
             // no single loop follows.
             for (ENTITY* e : attrib_test::Edges(b)) out.push_back(static_cast<EDGE*>(e));
             return out;
         },
         false, -1},
        {"dead end", [] { return kernel_fixtures::make_cuboid(); },
         [](BODY* b) {
             std::vector<EDGE*> e = LoopEdgesAt(b, true);
             e.pop_back();
             return e;
         },
         false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* body = c.make();
        ASSERT_NE(body, nullptr);
        ENTITY_LIST candidates, loop, faces;
        for (EDGE* e : c.pick(body)) candidates.add(e);
        // Guards against a pick that finds nothing, which would make the case meaningless.
        ASSERT_GT(candidates.iteration_count(), 0);
        // Starts as true so that the check for false proves the call wrote it.
        bool tolerant = true;
        EXPECT_EQ(FindValidLoop(candidates, loop, faces, tolerant), c.closes);
        EXPECT_FALSE(tolerant);
        if (c.length >= 0) EXPECT_EQ(loop.iteration_count(), c.length);
        else EXPECT_GE(loop.iteration_count(), 1) << "the edges gathered so far stay";
        api_del_entity(body);
    }
}

TEST_F(EdgeRemoval, CountingLoops) {
    BODY* body = kernel_fixtures::make_cuboid();
    ENTITY_LIST both;
    // The top and bottom loops of a block share no vertex, so eight edges must come out as two
    // separate loops.
    for (EDGE* e : LoopEdgesAt(body, true)) both.add(e);
    for (EDGE* e : LoopEdgesAt(body, false)) both.add(e);
    int count = -1;
    EXPECT_TRUE(aci_FindNumLoops(both, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(both.iteration_count(), 8) << "the caller's list is not consumed";

    ENTITY_LIST open;
    std::vector<EDGE*> top = LoopEdgesAt(body, true);
    top.pop_back();
    for (EDGE* e : top) open.add(e);
    EXPECT_FALSE(aci_FindNumLoops(open, count));
    // count still held 2 from the call above, so 0 shows that a failed search resets it.
    EXPECT_EQ(count, 0);
    api_del_entity(body);
}

}  // namespace

}  // namespace CAE_TEST_FILE
