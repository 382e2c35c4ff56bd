// Removal of small faces and slivers, and the older small-edge and small-face removals.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_GeometryCleanup.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_RepairOld.h"
#include "aci/impl/aci_SmallFaces.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_ValidMesh.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "cax/impl/cax_Types.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/sweep_options.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// One progress call as received. k and n are the two numbers passed with the stage code, or -1
// when the code came without data; the equality lets whole sequences be compared with EXPECT_EQ.
struct Stage {
    int code, k, n;
    bool operator==(const Stage& o) const { return code == o.code && k == o.k && n == o.n; }
};
// The hooks are plain function pointers with no room for a context argument, so what they record
// and what they answer lives in globals that SetUp resets before each test.
std::vector<Stage> g_stages;
int g_interruptFrom = -1;
int g_queries = 0;
void Milestone(int code, int* data) { g_stages.push_back({code, data ? data[0] : -1, data ? data[1] : -1}); }
// With g_interruptFrom at -1 nothing is interrupted and the queries aren't even counted, because
// the test stops at its first half. With 0 the very first query already answers true; with 2 the
// first two would answer false and the later ones true.
bool Interrupted() { return g_interruptFrom >= 0 && g_queries++ >= g_interruptFrom; }

int Posted(int code) {
    int n = 0;
    for (const Stage& s : g_stages) n += s.code == code;
    return n;
}

class SmallFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    void SetUp() override {
        g_stages.clear();
        g_interruptFrom = -1;
        g_queries = 0;
        cax_ZelInfo_SetWipFunctions(Milestone, nullptr, Interrupted, nullptr);
    }
    // The hooks, the interrupted state and the version number are global to the interface. They
    // are put back here, so a test that interrupts a run or ends at an older version can't affect
    // the next one.
    void TearDown() override {
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        aci_SetInterruptedState(0);
        cax_SetAcisApiVersionNumber(17000);
    }
};

// Takes the getter as an argument so that faces and edges share one counting routine; the two
// helpers below pass api_get_faces and api_get_edges.
int Count(BODY* b, outcome (*get)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    get(b, l);
    return l.iteration_count();
}
int Faces(BODY* b) { return Count(b, api_get_faces); }
int Edges(BODY* b) { return Count(b, api_get_edges); }

BODY* HalfEllipsePrism(double a, double h) { return kernel_fixtures::half_ellipse_prism(a, h); }
FACE* TwoEdgeFace(BODY* body) { return kernel_fixtures::two_edge_face(body); }

// A vertex of the body at the far end (z = 5) moved by 1.5: the faces there carry a tolerance
// far above half the removal tolerance.
void DistortFarEnd(BODY* body) {
    ENTITY_LIST vertices;
    api_get_vertices(body, vertices);
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* v : vertices) {
            VERTEX* vertex = static_cast<VERTEX*>(v);
            const SPAposition p = vertex->position();
            // Picks the far end by height. The return inside leaves the lambda after the first
            // such vertex, so one corner moves and the others stay, which pulls the geometry out
            // of agreement with the faces meeting there.
            if (p.z() > 4.0) {
                vertex->geometry()->set_coords(SPAposition(p.x() + 1.5, p.y(), p.z()));
                return;
            }
        }
    });
}

// Puts an interface object and a mesh mark on each sub-entity of the faces, so that a test can see
// afterwards where a removal took them off and where it left them.
void MarkAll(BODY* body) {
    ENTITY_LIST faces, subs;
    api_get_faces(body, faces);
    aci_GetFaceSubEntities(faces, subs);
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : subs) {
            new aci_BackPointer(e, nullptr, false, nullptr);
            new aci_ValidMesh(e, nullptr, 2, true, true);
        }
    });
}

int Marked(ENTITY_LIST& faces) {
    ENTITY_LIST subs;
    aci_GetFaceSubEntities(faces, subs);
    int n = 0;
    // Counts entities, not marks: one that carries both kinds adds 1, and so does one that has
    // kept just one of them. A result of 0 therefore means both kinds are gone everywhere.
    for (ENTITY* e : subs) n += (aci_BackPointer::Find(e) || aci_ValidMesh::Find(e)) ? 1 : 0;
    return n;
}

// A 10 x 20 x 30 block whose first edge is split 0.4 from its start: the two faces along it have
// five edges, one of them short.
BODY* BlockWithShortEdge(EDGE*& shortEdge) {
    BODY* body = kernel_fixtures::make_cuboid(10, 20, 30);
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    EDGE* e = static_cast<EDGE*>(edges.first());
    const SPAposition s = e->start_pos();
    const SPAvector d = e->end_pos() - s;
    // The fraction of the edge that gives a length of 0.4: for an edge of length 20 it is 0.02, so
    // the new vertex lies 0.4 along the direction from the start.
    const double f = 0.4 / d.len();
    // When the split fails, shortEdge isn't written. Callers therefore start it as null and check
    // it after the call.
    if (!aci_Edge::SplitAtNewVertex(e, cax_Point{s.x() + f * d.x(), s.y() + f * d.y(), s.z() + f * d.z()}))
        return nullptr;
    shortEdge = nullptr;
    // The split changes the body's edges, so the list is emptied and gathered again. Below, a
    // length under 1.0 picks out the 0.4 piece, as the block's shortest side is 10.
    edges.clear();
    api_get_edges(body, edges);
    for (ENTITY* x : edges)
        if (static_cast<EDGE*>(x)->length() < 1.0) shortEdge = static_cast<EDGE*>(x);
    return body;
}

}  // namespace

TEST_F(SmallFaces, RemovalCases) {
    // One row per outcome. remaining is the expected number of given faces left over, and
    // faceChange the expected difference in the body's face count, 0 when nothing may have
    // changed.
    struct Case {
        const char* name;
        BODY* (*make)();
        // The faces given: the two-edge end face, and with others first the faces with more edges.
        bool endFace, others;
        bool result;
        int remaining;
        int faceChange;
        std::vector<Stage> stages;
    } cases[] = {
        {"no small face", [] { return kernel_fixtures::make_cuboid(10, 10, 10); }, false, true, false, 6, 0, {}},
        {"two-edge face collapsed", [] { return HalfEllipsePrism(0.9, 0.5); }, true, false, true, 0, -1, {{14, 1, 1}}},
        {"neighbours above half the tolerance",
         [] {
             BODY* b = HalfEllipsePrism(0.9, 0.5);
             DistortFarEnd(b);
             return b;
         },
         true, false, false, 1, 0, {{14, 1, 1}}},
        // The end small by area only (the side faces have no short edge): the progress counts on
        // from the two faces that are not small.
        {"a small face after others", [] { return HalfEllipsePrism(1.5, 0.4); }, true, true, true, 2, -1,
         {{14, 3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stages.clear();
        BODY* body = c.make();
        ASSERT_NE(body, nullptr);
        MarkAll(body);
        FACE* end = TwoEdgeFace(body);
        ENTITY_LIST faces, all;
        api_get_faces(body, all);
        if (c.others)
            for (ENTITY* f : all) {
                ENTITY_LIST edges;
                api_get_edges(f, edges);
                // In the prism this takes the two side faces and leaves out both two-edge ends.
                // With the end added below, the last case gives three faces: progress reads 3 of
                // 3, the two sides remain and the body loses one face.
                if (edges.iteration_count() > 2) faces.add(f);
            }
        if (c.endFace) {
            ASSERT_NE(end, nullptr);
            faces.add(end);
        }
        ENTITY_LIST neighbours;
        // Gathered before the removal, because afterwards the end face may no longer be there to
        // ask. It can be null for the cuboid, hence the guard.
        if (end) aci_GetAdjacentEntities(end, neighbours);
        const int facesBefore = Faces(body), marksAround = Marked(neighbours);
        // Both outputs start at values the call shouldn't return, so the checks prove that they
        // are written on failure as well.
        int remaining = -1;
        double largest = -1.0;
        EXPECT_EQ(aci_RemoveSmallFaces(faces, remaining, largest), c.result);
        EXPECT_EQ(remaining, c.remaining);
        EXPECT_EQ(Faces(body), facesBefore + c.faceChange);
        EXPECT_EQ(g_stages, c.stages);
        if (c.result) {
            EXPECT_GE(largest, 0.0);
            EXPECT_LE(largest, 1.0);
            EXPECT_EQ(Marked(neighbours), 0) << "the faces around forget their interface objects and meshes";
        } else {
            // A run that removes nothing reports 0, even after an attempt was made and rejected,
            // as with the distorted prism.
            EXPECT_EQ(largest, 0.0);
            if (end) {
                // A rejected attempt must leave the surroundings as they were: the neighbours
                // carry as many marks as before the call.
                EXPECT_EQ(Marked(neighbours), marksAround);
            }
        }
        api_del_entity(body);
    }
}

TEST_F(SmallFaces, AFaceWithAFullCircleIsSmall) {
    BODY* cylinder = kernel_fixtures::make_cylinder(2.0, 5.0);
    ENTITY_LIST cap;
    // The cap is bounded by a full circle, so no count of several short edges could make it small.
    // Only the posted stage is checked, since this test is about the face being chosen and not
    // about whether the removal works.
    cap.add(kernel_fixtures::first_face_of_type(cylinder, PLANE_TYPE));
    ASSERT_NE(cap[0], nullptr);
    int remaining = -1;
    double largest = -1.0;
    aci_RemoveSmallFaces(cap, remaining, largest);
    EXPECT_EQ(g_stages, (std::vector<Stage>{{14, 1, 1}})) << "the cap was taken for a small face";
    api_del_entity(cylinder);
}

TEST_F(SmallFaces, AnEmptyListDoesNoWork) {
    ENTITY_LIST none;
    int remaining = -1;
    double largest = -1.0;
    EXPECT_FALSE(aci_RemoveSmallFaces(none, remaining, largest));
    // Both outputs are set from -1 to 0 even though there is nothing to do, so a caller may read
    // them after a false result.
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(largest, 0.0);
    EXPECT_TRUE(g_stages.empty());
}

TEST_F(SmallFaces, AnInterruptUndoesTheFaceInProgress) {
    BODY* body = HalfEllipsePrism(0.9, 0.5);
    ASSERT_NE(body, nullptr);
    ENTITY_LIST faces;
    faces.add(TwoEdgeFace(body));
    // The first query already reports an interrupt. The prism must then still have its four faces,
    // two ends and two sides.
    g_interruptFrom = 0;
    int remaining = -1;
    double largest = -1.0;
    EXPECT_FALSE(aci_RemoveSmallFaces(faces, remaining, largest));
    EXPECT_EQ(Faces(body), 4);
    EXPECT_EQ(largest, 0.0);
    api_del_entity(body);
}

TEST_F(SmallFaces, SliverCandidates) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    ENTITY_LIST all;
    api_get_faces(block, all);
    auto area = [](ENTITY* f) {
        double a = 0.0;
        aci_GetEntityArea(f, &a, 0.01);
        return a;
    };
    ENTITY *large = nullptr, *small = nullptr, *smallTwin = nullptr;
    for (ENTITY* f : all) {
        // The block's faces measure 200, 300 and 600, two of each. Above 500 selects a 600 face;
        // below 250 selects the two 200 faces, the first into small and the second into smallTwin.
        // The 300 faces are used by neither.
        if (area(f) > 500) large = f;
        if (area(f) < 250) (small ? smallTwin : small) = f;
    }
    ASSERT_TRUE(large && small && smallTwin);
    struct Case {
        const char* name;
        // The order given matters: with unequal areas the smaller face is picked from either
        // place, but with equal areas the second one is.
        std::vector<ENTITY*> given;
        std::vector<ENTITY*> picked;
    } cases[] = {
        {"smaller second", {large, small}, {small}},
        {"smaller first", {small, large}, {small}},
        {"equal areas: the second", {small, smallTwin}, {smallTwin}},
        {"one face", {small}, {}},
        {"three faces", {small, smallTwin, large}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ENTITY_LIST given, picked;
        for (ENTITY* f : c.given) given.add(f);
        aci_Face::PickSliver(given, picked);
        ASSERT_EQ(picked.iteration_count(), static_cast<int>(c.picked.size()));
        if (!c.picked.empty()) {
            EXPECT_EQ(picked[0], c.picked[0]);
        }
    }
    // Other than two faces: false and no kernel work.
    ENTITY_LIST three;
    for (ENTITY* f : {small, smallTwin, large}) three.add(f);
    double largest = -1.0;
    EXPECT_FALSE(aci_RemoveSlivers(three, largest));
    EXPECT_EQ(largest, 0.0);
    EXPECT_TRUE(g_stages.empty());
    EXPECT_EQ(Faces(block), 6);
    api_del_entity(block);
}

TEST_F(SmallFaces, SliverRemovalOfAPairTakesTheSmallerFace) {
    BODY* body = HalfEllipsePrism(0.9, 0.5);
    ASSERT_NE(body, nullptr);
    FACE* end = TwoEdgeFace(body);
    ENTITY_LIST all;
    api_get_faces(body, all);
    ENTITY_LIST two;
    for (ENTITY* f : all)
        if (f != end && two.iteration_count() == 0) two.add(f);
    // The end goes in last on purpose of the tie rule: should the first face be the opposite end,
    // with the same area, the second of the two is picked, and that is still this end.
    two.add(end);
    double largest = -1.0;
    EXPECT_TRUE(aci_RemoveSlivers(two, largest));
    EXPECT_TRUE(!attrib_test::InBody(body, end) || Faces(body) == 3);
    // Of the pair only the picked face goes on to removal, so the progress says 1 of 1 and not 1
    // of 2.
    EXPECT_EQ(g_stages, (std::vector<Stage>{{14, 1, 1}}));
    api_del_entity(body);
}


// --- the older forms --------------------------------------------------------------------------

TEST_F(SmallFaces, SmallEntityRemovalsTakeTheirOlderFormsBelow17) {
    // The older forms count invalid entities with stage 12 (and the older small-edge removal
    // checks tolerances with stage 15); the current ones post neither.
    for (int version : {16100, 16900, 17000}) {
        SCOPED_TRACE(version);
        // The same two entry points are called in each round and the version alone selects the
        // form: 16100 and 16900 take the older one, 17000 the current one.
        cax_SetAcisApiVersionNumber(version);
        const bool older = version < 17000;
        EDGE* shortEdge = nullptr;
        BODY* block = BlockWithShortEdge(shortEdge);
        ASSERT_NE(shortEdge, nullptr);
        ENTITY_LIST edges;
        edges.add(shortEdge);
        g_stages.clear();
        int count = -1;
        double largest = -1.0;
        EXPECT_TRUE(aci_RemoveSmallEdges(edges, count, largest));
        EXPECT_EQ(count, 0);
        // These stages come without numbers, so they are recorded with k and n as -1. Stage 13 is
        // common to both forms, and the order is compared too.
        const std::vector<Stage> edgeStages =
            older ? std::vector<Stage>{{13, -1, -1}, {12, -1, -1}, {15, -1, -1}} : std::vector<Stage>{{13, -1, -1}};
        EXPECT_EQ(g_stages, edgeStages);
        api_del_entity(block);

        BODY* prism = HalfEllipsePrism(0.9, 0.5);
        ENTITY_LIST faces;
        faces.add(TwoEdgeFace(prism));
        g_stages.clear();
        int remaining = -1;
        EXPECT_TRUE(aci_RemoveSmallFaces(faces, remaining, largest));
        EXPECT_EQ(remaining, 0);
        EXPECT_EQ(Posted(12), older ? 1 : 0);
        // A lower bound only, because the older form may post stage 14 once for each attempt at
        // the same face.
        EXPECT_GE(Posted(14), 1);
        api_del_entity(prism);
    }
}

TEST_F(SmallFaces, OlderSmallEdgeRemoval) {
    struct Case {
        const char* name;
        bool withShort;
        bool interrupt;
        bool result;
        // Serves twice: it is the expected count after the call, and a value above 0 tells the
        // loop below to add three long edges. In the interrupted case three long edges and the
        // short one are given and none is removed, hence 4.
        int count;
    } cases[] = {
        {"no short edge", false, false, false, 3},
        {"a short edge among three long ones", true, false, true, 3},
        {"interrupted", true, true, false, 4},
        {"empty list", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EDGE* shortEdge = nullptr;
        BODY* block = BlockWithShortEdge(shortEdge);
        ASSERT_NE(shortEdge, nullptr);
        MarkAll(block);
        ENTITY_LIST all, edges, around;
        api_get_edges(block, all);
        // Takes up to three edges that share no vertex with the short one, so that removing it
        // doesn't touch the edges expected to remain.
        if (c.count > 0)
            for (ENTITY* e : all)
                if (e != shortEdge && edges.iteration_count() < 3 && static_cast<EDGE*>(e)->start() != shortEdge->start() &&
                    static_cast<EDGE*>(e)->end() != shortEdge->start() && static_cast<EDGE*>(e)->start() != shortEdge->end() &&
                    static_cast<EDGE*>(e)->end() != shortEdge->end())
                    edges.add(e);
        if (c.withShort) edges.add(shortEdge);
        aci_GetAdjacentEntities(shortEdge, around);
        const int edgesBefore = all.iteration_count(), marks = Marked(around);
        g_stages.clear();
        // The query counter is reset and the interrupt armed after the block is built, and
        // disarmed straight after the call, so that it applies to the removal alone.
        g_queries = 0;
        g_interruptFrom = c.interrupt ? 0 : -1;
        int count = -1;
        double largest = -1.0;
        EXPECT_EQ(aci_RemoveSmallEdgesOld(edges, count, largest), c.result);
        g_interruptFrom = -1;
        EXPECT_EQ(count, c.count);
        // A successful run takes out exactly the short edge, so the body's edge count drops by
        // one; otherwise it is unchanged and the short edge is still in the body.
        EXPECT_EQ(Edges(block), edgesBefore - (c.result ? 1 : 0));
        EXPECT_EQ(attrib_test::InBody(block, shortEdge), !c.result);
        if (c.result) {
            EXPECT_LE(largest, 1.0);
            EXPECT_EQ(Marked(around), 0);
        } else {
            EXPECT_EQ(largest, 0.0);
            EXPECT_EQ(Marked(around), marks);
        }
        api_del_entity(block);
        // An interrupted run can leave the interface in the interrupted state. Clearing it here
        // keeps it from reaching the next case, which runs before TearDown.
        aci_SetInterruptedState(0);
    }
}

TEST_F(SmallFaces, OlderSmallFaceRemovalAttempts) {
    // A face of at most four edges: the narrow collapse first, up to three attempts; with the far
    // end distorted no attempt is accepted and stage 14 comes three times.
    for (bool distorted : {false, true}) {
        SCOPED_TRACE(distorted);
        BODY* prism = HalfEllipsePrism(0.9, 0.5);
        if (distorted) DistortFarEnd(prism);
        ENTITY_LIST faces;
        faces.add(TwoEdgeFace(prism));
        g_stages.clear();
        int count = -1;
        double largest = -1.0;
        EXPECT_EQ(aci_RemoveSmallFacesOld(faces, count, largest), !distorted);
        // The single face given is either removed, leaving 0, or still there after its last
        // attempt, leaving 1.
        EXPECT_EQ(count, distorted ? 1 : 0);
        if (distorted) {
            EXPECT_EQ(Posted(14), 3);
        } else {
            EXPECT_GE(Posted(14), 1);
            EXPECT_LE(Posted(14), 3);
        }
        EXPECT_EQ(Faces(prism), distorted ? 4 : 3);
        for (const Stage& s : g_stages) {
            if (s.code == 14) {
                // Repeated attempts at one face post the same position again: 1 of 1 each time,
                // never 2 of 1.
                EXPECT_TRUE(s.k == 1 && s.n == 1);
            }
        }
        api_del_entity(prism);
    }

    // An interrupt undoes the face in progress and ends the run with false.
    {
        BODY* prism = HalfEllipsePrism(0.9, 0.5);
        ENTITY_LIST faces;
        faces.add(TwoEdgeFace(prism));
        g_queries = 0;
        g_interruptFrom = 0;
        int count = -1;
        double largest = -1.0;
        EXPECT_FALSE(aci_RemoveSmallFacesOld(faces, count, largest));
        g_interruptFrom = -1;
        // The face is still in the body, as the four faces below show, yet the count after an
        // interrupt is 0. The older small-edge removal differs here: its interrupted case reports
        // the 4 edges it was given.
        EXPECT_EQ(count, 0);
        EXPECT_EQ(largest, 0.0);
        EXPECT_EQ(Faces(prism), 4);
        api_del_entity(prism);
        aci_SetInterruptedState(0);
    }

    // A face of five edges never tries the narrow collapse: here neither the small collapse (one
    // short edge leaves four edges) nor the stitch repairs it, and stage 14 comes twice.
    EDGE* shortEdge = nullptr;
    BODY* block = BlockWithShortEdge(shortEdge);
    ASSERT_NE(shortEdge, nullptr);
    ENTITY_LIST around, faces;
    aci_GetAdjacentEntities(shortEdge, around);
    for (ENTITY* f : around) {
        ENTITY_LIST edges;
        api_get_edges(f, edges);
        // Of the faces around the short edge, the two that run along it have five edges, four
        // sides with one split in two. The first of these is enough.
        if (edges.iteration_count() >= 5 && faces.iteration_count() == 0) faces.add(f);
    }
    ASSERT_EQ(faces.iteration_count(), 1);
    g_stages.clear();
    int count = -1;
    double largest = -1.0;
    EXPECT_FALSE(aci_RemoveSmallFacesOld(faces, count, largest));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(largest, 0.0);
    // One post for the small collapse and one for the stitch. The prism's two-edge face above
    // reached three, since it also had the narrow collapse.
    EXPECT_EQ(Posted(14), 2);
    EXPECT_EQ(Faces(block), 6);
    // Both attempts are undone: the block keeps its six faces and the short edge is still alive.
    EXPECT_FALSE(shortEdge->is_deleted());
    api_del_entity(block);
}

TEST_F(SmallFaces, AStitchThatOpensMoreFreeEdgesThanItClosesFails) {
    // A sheet: the square A = [3, 7]^2 inside a frame of four quadrilaterals, the square
    // D = [0, 10] x [-10, 0] below the frame, and F = [10, 20] x [-10, 0] touching D along x = 10
    // without being stitched to it. Taking A out frees its four edges; the stitch then closes
    // only the seam between D and F.
    auto pts = [](std::vector<std::pair<double, double>> xy) {
        std::vector<SPAposition> out;
        for (auto [x, y] : xy) out.emplace_back(x, y, 0);
        return out;
    };
    const std::vector<std::vector<SPAposition>> stitched = {
        pts({{3, 3}, {7, 3}, {7, 7}, {3, 7}}),                          // A
        pts({{0, 0}, {10, 0}, {7, 3}, {3, 3}}),   pts({{10, 0}, {10, 10}, {7, 7}, {7, 3}}),
        pts({{10, 10}, {0, 10}, {3, 7}, {7, 7}}), pts({{0, 10}, {0, 0}, {3, 3}, {3, 7}}),
        pts({{0, -10}, {10, -10}, {10, 0}, {0, 0}}),                    // D
    };
    ENTITY_LIST bodies;
    FACE* a = nullptr;
    for (const auto& corners : stitched) {
        FACE* f = kernel_fixtures::polygon_face(corners);
        ASSERT_NE(f, nullptr);
        // The first polygon in the list is A, so this remembers the face to be taken out. Moving A
        // from the first place would make the test remove another face.
        if (!a) a = f;
        bodies.add(aci_GetOwningBody(f));
    }
    ENTITY_LIST outputs, made;
    ASSERT_TRUE(api_stitch(bodies, outputs, made).ok());
    BODY* sheet = static_cast<BODY*>(bodies[0]);
    FACE* f = kernel_fixtures::polygon_face(pts({{10, -10}, {20, -10}, {20, 0}, {10, 0}}));
    ASSERT_NE(f, nullptr);
    // Puts F into the same body without joining any edges, so D and F each keep their own edge
    // along x = 10 for the later stitch to find.
    ASSERT_TRUE(api_combine_body(aci_GetOwningBody(f), sheet).ok());
    ENTITY_LIST free;
    aci_GetFreeEdgeList(sheet, free);
    const int freeBefore = free.iteration_count(), edgesBefore = Edges(sheet);
    // Three outer edges of the frame (its lower one is shared with D), three of D and four of F
    // make 10.
    ASSERT_EQ(freeBefore, 10);
    ENTITY_LIST aEdges;
    api_get_edges(a, aEdges);
    // The free edges go from 10 to 14 when A is taken out, and closing the seam takes away two,
    // leaving 12. That is more than the 10 at the start, so the answer is false.
    EXPECT_FALSE(aci_RemoveFaceAndStitch(sheet, a, aEdges, 2.0));
    // The edges of D and F along x = 10 have become one, 19 edges down to 18. The false result
    // doesn't undo this, so a caller that wants the old body back must roll it back itself.
    EXPECT_EQ(Edges(sheet), edgesBefore - 1) << "the seam between D and F was stitched";
    free.clear();
    aci_GetFreeEdgeList(sheet, free);
    EXPECT_EQ(free.iteration_count(), 12);
    api_del_entity(sheet);
}

}  // namespace CAE_TEST_FILE
