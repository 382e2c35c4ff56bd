// The kernel versions at which the current operations hand over to their older forms, and the
// older edge and vertex deletions and loop search.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "aci/impl/aci_GeometricModelOld.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_OlderForms.h"
#include "aci/impl/aci_Repair.h"
#include "app/aio/aio_Streams.h"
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

std::vector<int> g_stages;
void Milestone(int code, int*) { g_stages.push_back(code); }

class OlderForms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        g_stages.clear();
        cax_ZelInfo_SetWipFunctions(Milestone, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        cax_SetDebugFlag(nullptr);
        cax_SetAcisApiVersionNumber(17000);
    }
};

int Faces(BODY* b) { return attrib_test::Faces(b).iteration_count(); }
int Vertices(BODY* b) { return attrib_test::Vertices(b).iteration_count(); }
int SplineVertexOption() { return find_option("merge_spline_vertex")->count(); }

// The console lines written while the work runs at debug level 1.
template <class F>
std::string Console(F&& work) {
    std::ostringstream captured;
    std::streambuf* old = aio_cout.rdbuf(captured.rdbuf());
    cax_SetDebugFlag("cax_GENERAL_DEBUG");
    work();
    cax_SetDebugFlag(nullptr);
    aio_cout.rdbuf(old);
    return captured.str();
}

bool Touches(const EDGE* e, const VERTEX* v) { return e->start() == v || e->end() == v; }

// The top loop of a block, starting with an edge whose first coedge runs along the edge: the
// current search walks from its start vertex, the older one from its end vertex.
ENTITY_LIST TopLoopForwardFirst(BODY* block) {
    std::vector<EDGE*> edges;
    FACE* top = nullptr;
    double best = -1e300;
    for (ENTITY* f : attrib_test::Faces(block)) {
        double z = 0;
        for (COEDGE* c : attrib_test::FaceCoedges(static_cast<FACE*>(f))) z += c->start()->position().z();
        if (z > best) best = z, top = static_cast<FACE*>(f);
    }
    for (COEDGE* c : attrib_test::FaceCoedges(top)) edges.push_back(c->edge());
    ENTITY_LIST out;
    for (EDGE* e : edges)
        if (e->coedge()->start() == e->start()) {
            out.add(e);
            break;
        }
    for (EDGE* e : edges) out.add(e);
    return out;
}

BODY* BlendedBlock(ENTITY_LIST& blend) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY_LIST edges, one;
    api_get_edges(block, edges);
    one.add(edges.first());
    if (!api_blend_edges(one, 1.0).ok()) return nullptr;
    blend.add(kernel_fixtures::first_face_of_type(block, CONE_TYPE));
    return block;
}

}  // namespace

TEST_F(OlderForms, VersionThresholds) {
    using Op = aci_VersionedOperation;
    const struct Row {
        int number;
        bool heal, removeAndStitch, deleteEdges, deleteVertices, loop, smallEdges, smallFaces;
    } rows[] = {
        {14500, false, true, true, true, false, true, true},
        {14400, true, true, true, true, true, true, true},
        {16100, false, false, false, false, false, true, true},
        {16900, false, false, false, false, false, true, true},
        {17000, false, false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        cax_SetAcisApiVersionNumber(r.number);
        EXPECT_EQ(aci_TakesOlderForm(Op::Heal), r.heal);
        EXPECT_EQ(aci_TakesOlderForm(Op::RemoveAndStitchFaces), r.removeAndStitch);
        EXPECT_EQ(aci_TakesOlderForm(Op::DeleteEdges), r.deleteEdges);
        EXPECT_EQ(aci_TakesOlderForm(Op::DeleteVertices), r.deleteVertices);
        EXPECT_EQ(aci_TakesOlderForm(Op::FindValidLoop), r.loop);
        EXPECT_EQ(aci_TakesOlderForm(Op::RemoveSmallEdges), r.smallEdges);
        EXPECT_EQ(aci_TakesOlderForm(Op::RemoveSmallFaces), r.smallFaces);

        // Healing without flags: the older form still runs the husk's steps (stages 3 and 7).
        g_stages.clear();
        BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
        EXPECT_TRUE(aci_HealBody(block, 0, 0, 0.0));
        const std::vector<int> expected = r.heal ? std::vector<int>{3, 7, 0} : std::vector<int>{0};
        EXPECT_EQ(g_stages, expected);
        api_del_entity(block);

        // The loop search: the older one announces itself and walks the other way round.
        block = kernel_fixtures::make_cuboid(10, 10, 10);
        ENTITY_LIST candidates = TopLoopForwardFirst(block), loop, noFaces;
        bool tolerant = true;
        const std::string said = Console([&] { EXPECT_TRUE(FindValidLoop(candidates, loop, noFaces, tolerant)); });
        EXPECT_EQ(said.find("FindValidLoop() ACIS VERSION < 14") != std::string::npos, r.loop);
        ASSERT_EQ(loop.iteration_count(), 4);
        const EDGE* first = static_cast<EDGE*>(loop[0]);
        EXPECT_EQ(first, candidates[0]);
        EXPECT_TRUE(Touches(static_cast<EDGE*>(loop[1]), r.loop ? first->end() : first->start()));
        api_del_entity(block);

        // The face removal with the gap closed.
        ENTITY_LIST blend;
        block = BlendedBlock(blend);
        ASSERT_NE(block, nullptr);
        bool flag = false;
        const std::string removal =
            Console([&] { EXPECT_TRUE(aci_RemoveAndStitchFaces(blend, flag, false)); });
        EXPECT_EQ(removal.find("RemoveAndStitchFacesFromBody() ACIS Version <= 14") != std::string::npos,
                  r.removeAndStitch);
        EXPECT_EQ(Faces(block), 6);
        api_del_entity(block);
    }
}

TEST_F(OlderForms, TheOlderFormsDoNotAskTheVersion) {
    // At a current version the older loop search still walks from the first edge's end vertex.
    cax_SetAcisApiVersionNumber(17000);
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY_LIST candidates = TopLoopForwardFirst(block), loop;
    bool tolerant = true;
    EXPECT_TRUE(aci_FindValidLoopOld(candidates, loop, tolerant));
    EXPECT_FALSE(tolerant);
    ASSERT_EQ(loop.iteration_count(), 4);
    EXPECT_TRUE(Touches(static_cast<EDGE*>(loop[1]), static_cast<EDGE*>(loop[0])->end()));
    api_del_entity(block);
}

TEST_F(OlderForms, OlderEdgeDeletion) {
    BODY* body = kernel_fixtures::make_block_with_seams();
    ASSERT_NE(body, nullptr);
    const std::vector<EDGE*> across = kernel_fixtures::top_edges_across(body);
    ASSERT_EQ(across.size(), 3u);
    const int faces = Faces(body);
    auto coedgeOf = [](EDGE* e) {
        ENTITY_LIST l;
        l.add(e->coedge());
        return l;
    };

    // Between faces that cannot be merged: false, the body as it was.
    ENTITY_LIST sharp = coedgeOf(across[0]);
    EXPECT_FALSE(aci_DeleteEdgesOld(sharp, false));
    EXPECT_EQ(Faces(body), faces);
    EXPECT_FALSE(across[0]->is_deleted());
    EXPECT_EQ(SplineVertexOption(), 0);

    // Debug level exactly 2: the edge is collapsed and the change rolled back.
    ENTITY_LIST seam = coedgeOf(across[1]);
    cax_SetDebugFlag("cax_DETAILED_DEBUG");
    EXPECT_FALSE(aci_DeleteEdgesOld(seam, false));
    cax_SetDebugFlag(nullptr);
    EXPECT_EQ(Faces(body), faces);
    EXPECT_FALSE(across[1]->is_deleted());

    EXPECT_TRUE(aci_DeleteEdgesOld(seam, false));
    EXPECT_EQ(Faces(body), faces - 1);
    EXPECT_FALSE(attrib_test::InBody(body, across[1]));
    EXPECT_EQ(SplineVertexOption(), 0);

    ENTITY_LIST none, notCoedges;
    notCoedges.add(body);
    EXPECT_FALSE(aci_DeleteEdgesOld(none, false));
    EXPECT_FALSE(aci_DeleteEdgesOld(notCoedges, false));
    api_del_entity(body);
}

TEST_F(OlderForms, OlderVertexDeletion) {
    BODY* body = kernel_fixtures::make_cuboid();
    EDGE* edge = static_cast<EDGE*>(attrib_test::Edges(body)[0]);
    const int vertices = Vertices(body);
    const SPAposition mid = edge->mid_pos();
    ASSERT_TRUE(aci_Edge::SplitAtPoint(edge->coedge(), cax_Point{mid.x(), mid.y(), mid.z()}));
    VERTEX* added = nullptr;
    for (ENTITY* v : attrib_test::Vertices(body))
        if ((static_cast<VERTEX*>(v)->position() - mid).len() < 1e-9) added = static_cast<VERTEX*>(v);
    ASSERT_NE(added, nullptr);

    // A corner cannot go: the vertex count stays, false, the body restored.
    ENTITY_LIST corner;
    for (ENTITY* v : attrib_test::Vertices(body))
        if (v != added) {
            corner.add(v);
            break;
        }
    EXPECT_FALSE(aci_DeleteVerticesOld(corner));
    EXPECT_EQ(Vertices(body), vertices + 1);

    ENTITY_LIST list;
    list.add(added);
    EXPECT_TRUE(aci_DeleteVerticesOld(list));
    EXPECT_EQ(Vertices(body), vertices);
    EXPECT_EQ(SplineVertexOption(), 0);

    ENTITY_LIST none;
    EXPECT_FALSE(aci_DeleteVerticesOld(none));
    api_del_entity(body);
}

TEST_F(OlderForms, OlderLoopSearch) {
    // A single closed edge is a loop by itself.
    BODY* cylinder = kernel_fixtures::make_cylinder();
    ENTITY_LIST circle;
    for (ENTITY* e : attrib_test::Edges(cylinder))
        if (static_cast<EDGE*>(e)->start() == static_cast<EDGE*>(e)->end()) {
            circle.add(e);
            break;
        }
    ASSERT_EQ(circle.iteration_count(), 1);
    ENTITY_LIST loop;
    bool tolerant = true;
    EXPECT_TRUE(aci_FindValidLoopOld(circle, loop, tolerant));
    EXPECT_EQ(loop.iteration_count(), 1);
    EXPECT_EQ(loop[0], circle[0]);
    EXPECT_FALSE(tolerant);
    api_del_entity(cylinder);

    // A sheet square with one edge left out of the candidates: that edge is the only other edge
    // at its vertices, so the walk goes on over it.
    BODY* box = kernel_fixtures::make_cuboid();
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_unhook_face(box->lump()->shell()->face(), sheet).ok());
    ENTITY_LIST square = TopLoopForwardFirst(sheet), gap;
    for (int k = 0; k < 3; ++k) gap.add(square[k]);
    loop.clear();
    EXPECT_TRUE(aci_FindValidLoopOld(gap, loop, tolerant));
    EXPECT_EQ(loop.iteration_count(), 4);

    // The same three edges of a block's top face: two other edges at the gap, a dead end.
    ENTITY_LIST top = TopLoopForwardFirst(box), open;
    for (int k = 0; k < 3; ++k) open.add(top[k]);
    loop.clear();
    EXPECT_FALSE(aci_FindValidLoopOld(open, loop, tolerant));
    EXPECT_GE(loop.iteration_count(), 1) << "the edges gathered stay";

    // Every edge of the block: a branch at the first vertex.
    ENTITY_LIST all = attrib_test::Edges(box);
    loop.clear();
    EXPECT_FALSE(aci_FindValidLoopOld(all, loop, tolerant));

    // A tolerant edge in the loop sets the flag.
    TEDGE* t = nullptr;
    ASSERT_TRUE(api_replace_edge_with_tedge(static_cast<EDGE*>(top[1]), t, 1e-4).ok());
    ENTITY_LIST withTolerant = TopLoopForwardFirst(box);
    loop.clear();
    EXPECT_TRUE(aci_FindValidLoopOld(withTolerant, loop, tolerant));
    EXPECT_TRUE(tolerant);
    api_del_entity(box);
    api_del_entity(sheet);
}

}  // namespace CAE_TEST_FILE
