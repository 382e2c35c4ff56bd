// Geometry clean-up: short edges turned into tolerant vertices (kept, or rolled back when the
// neighbourhood's tolerance grows too large or the user interrupts), removal of invalid geometry,
// recomputed parameter-space curves, and the collapse of small and narrow faces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_GeometryCleanup.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ValidMesh.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Stage codes in the order they were reported. The hooks are plain function pointers and carry no
// state of their own, so the tests talk to them through these two globals.
std::vector<int> g_stages;
// The answer Interrupted gives when it is polled. A test raises the flag just before the call it
// wants interrupted and lowers it straight after.
bool g_interrupt = false;
void Milestone(int code, int*) { g_stages.push_back(code); }
bool Interrupted() { return g_interrupt; }

class GeometryCleanup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    void SetUp() override {
        g_stages.clear();
        g_interrupt = false;
        // The globals are reset before the hooks go in, so a test sees no stage code and no
        // interrupt request left over from the test before it.
        cax_ZelInfo_SetWipFunctions(Milestone, nullptr, Interrupted, nullptr);
    }
    void TearDown() override {
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        // The library's interrupted state is separate from g_interrupt, so it gets its own reset
        // here; an interrupt provoked in one test must not carry over into the next.
        aci_SetInterruptedState(0);
    }
};

template <class F>
int CountOf(ENTITY* e, F get) {
    // A fresh list per call keeps counts from adding up. The outcome of the query is dropped by
    // the lambdas below, so a failed query shows up as a wrong count, not as an error.
    ENTITY_LIST l;
    get(e, l);
    return l.iteration_count();
}
int Edges(ENTITY* e) { return CountOf(e, [](ENTITY* x, ENTITY_LIST& l) { api_get_edges(x, l); }); }
int Vertices(ENTITY* e) { return CountOf(e, [](ENTITY* x, ENTITY_LIST& l) { api_get_vertices(x, l); }); }
int Faces(ENTITY* e) { return CountOf(e, [](ENTITY* x, ENTITY_LIST& l) { api_get_faces(x, l); }); }

int TolerantVertices(ENTITY* body) {
    ENTITY_LIST l;
    api_get_vertices(body, l);
    int n = 0;
    for (ENTITY* v : l) n += is_TVERTEX(v) ? 1 : 0;
    return n;
}

// Copies the edges into a vector, which gives callers indexing and a snapshot that stays as it is
// while the body is edited.
std::vector<EDGE*> EdgeVector(ENTITY* e) {
    ENTITY_LIST l;
    api_get_edges(e, l);
    std::vector<EDGE*> out;
    for (ENTITY* x : l) out.push_back(static_cast<EDGE*>(x));
    return out;
}

// A 10 x 20 x 30 box whose first edge is split 0.4 from its start: the short piece, and three
// long edges that do not touch it.
struct BoxWithShortEdge {
    // Both pointers start out null, so a test can tell from a null shortEdge that the split did
    // not produce a short piece.
    BODY* body = nullptr;
    EDGE* shortEdge = nullptr;
    std::vector<EDGE*> longEdges;
};
BoxWithShortEdge MakeBoxWithShortEdge() {
    BoxWithShortEdge b;
    b.body = kernel_fixtures::make_cuboid(10, 20, 30);
    EDGE* e = EdgeVector(b.body)[0];
    const SPAposition s = e->start_pos(), t = e->end_pos();
    const SPAvector d = t - s;
    // The split point is a fraction of the edge vector: for an edge of length 10, f is 0.04 and
    // the point lies 0.4 from the start.
    const double f = 0.4 / d.len();
    // EXPECT does not stop the helper when the split fails. The loop below then finds no short
    // edge, which is why the tests assert shortEdge before using it.
    EXPECT_TRUE(aci_Edge::SplitAtNewVertex(e, cax_Point{s.x() + f * d.x(), s.y() + f * d.y(), s.z() + f * d.z()}));
    for (EDGE* x : EdgeVector(b.body)) {
        // The pieces are told apart by length, since either of them may be the original edge. The
        // limit of 1.0 is clear of both sides: the short piece measures 0.4 and the shortest other
        // edge 9.6 or more.
        if (x->length() < 1.0) b.shortEdge = x;
        else if (b.longEdges.size() < 3 && x->start() != e->start() && x->end() != e->start() &&
                 x->start() != e->end() && x->end() != e->end())
            b.longEdges.push_back(x);
    }
    return b;
}

// Puts a back pointer and a valid-mesh mark on every sub-entity of the body's faces, so a later
// check can tell which entities had their marks stripped and which were left alone.
void MarkAll(ENTITY* body) {
    ENTITY_LIST faces, subs;
    api_get_faces(body, faces);
    aci_GetFaceSubEntities(faces, subs);
    // Attaching attributes changes the model, so it happens inside a modify bracket. Each new
    // attribute hooks itself onto the entity passed to its constructor, so the pointers are not
    // kept here.
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : subs) {
            new aci_BackPointer(e, nullptr, false, nullptr);
            new aci_ValidMesh(e, nullptr, 2, true, true);
        }
    });
}

// One mark of either kind is enough, so a false result means that both kinds are gone.
bool HasMarks(ENTITY* e) { return aci_BackPointer::Find(e) || aci_ValidMesh::Find(e); }

TEST_F(GeometryCleanup, ShortEdgeMeasure) {
    EDGE* circle = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(10, 0, 0), 1.0, 0.0,
                                  2 * M_PI, circle)
                    .ok());
    EXPECT_TRUE(aci_IsShortEdge(circle, 2.0));   // a closed edge measures 0, whatever its length
    EDGE* line = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(2, 0, 0), line).ok());
    // The limit is inclusive: the line of length 2 counts as short for a limit of 2.0, but no
    // longer for 1.999.
    EXPECT_TRUE(aci_IsShortEdge(line, 2.0));
    EXPECT_FALSE(aci_IsShortEdge(line, 1.999));
    api_del_entity(circle);
    api_del_entity(line);
}

TEST_F(GeometryCleanup, EmptyListRemovesNothing) {
    ENTITY_LIST none;
    // Both outputs start at -1, a value the call is not expected to produce, so the checks for 0
    // prove that they are written even for an empty list.
    int count = -1;
    double largest = -1.0;
    EXPECT_FALSE(aci_RemoveSmallEdges(none, count, largest));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(largest, 0.0);
    // Anything but an edge is left alone and counts as remaining.
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    ENTITY_LIST notEdges;
    notEdges.add(faces[0]);
    EXPECT_FALSE(aci_RemoveSmallEdges(notEdges, count, largest));
    // The face is the one entry of the list and was not removed, so one entry remains, and the
    // block still has its six faces.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Faces(block), 6);
    api_del_entity(block);
}

TEST_F(GeometryCleanup, ShortEdgeBecomesTolerantVertexAndNeighboursLoseMarks) {
    BoxWithShortEdge b = MakeBoxWithShortEdge();
    ASSERT_NE(b.shortEdge, nullptr);
    ASSERT_EQ(b.longEdges.size(), 3u);
    MarkAll(b.body);
    ENTITY_LIST neighbours;
    // The neighbours have to be collected before the removal, because the short edge they are
    // found from is no longer in the body afterwards.
    ASSERT_TRUE(aci_GetAdjacentEntities(b.shortEdge, neighbours));
    ENTITY_LIST edges;
    edges.add(b.shortEdge);
    for (EDGE* e : b.longEdges) edges.add(e);
    const int edgesBefore = Edges(b.body);
    int count = -1;
    double largest = -1.0;
    // The list holds four edges, one short and three long. The short one is removed, so the call
    // returns true and reports three remaining.
    EXPECT_TRUE(aci_RemoveSmallEdges(edges, count, largest));
    EXPECT_EQ(count, 3);
    // The merged vertex needs a tolerance above 0 to cover the gap left by the edge. Up to 1.0 the
    // removal is kept; the next test goes beyond that and gets a rollback.
    EXPECT_GT(largest, 0.0);
    EXPECT_LE(largest, 1.0);
    EXPECT_EQ(g_stages, std::vector<int>{aci_kStageSmallEdges});
    EXPECT_EQ(Edges(b.body), edgesBefore - 1);
    // The split had raised the box from 8 vertices to 9 and from 12 edges to 13. Removing the
    // short piece merges its two ends, which brings back 8 and 12.
    EXPECT_EQ(Vertices(b.body), 8);
    EXPECT_FALSE(attrib_test::InBody(b.body, b.shortEdge));
    EXPECT_GE(TolerantVertices(b.body), 1);
    // The neighbourhood's loops, coedges, edges and vertices lost their marks; the faces far
    // from the edge kept theirs.
    ENTITY_LIST subs;
    ASSERT_TRUE(aci_GetFaceSubEntities(neighbours, subs));
    for (ENTITY* e : subs) EXPECT_FALSE(HasMarks(e)) << e->type_name();
    ENTITY_LIST all;
    api_get_faces(b.body, all);
    // Each box face has a single loop, so testing that loop for its mesh mark counts a face once.
    // The total must equal the number of faces outside the neighbourhood.
    int kept = 0;
    for (ENTITY* f : all)
        if (!neighbours.contains(f)) kept += aci_ValidMesh::Find(static_cast<FACE*>(f)->loop()) ? 1 : 0;
    EXPECT_EQ(kept, Faces(b.body) - neighbours.iteration_count());
    api_del_entity(b.body);
}

TEST_F(GeometryCleanup, RemovalRolledBackWhenToleranceGrowsOrOnInterrupt) {
    // The two passes share the setup and the checks: the first forces a rollback through too large
    // a tolerance, the second through an interrupt.
    for (bool interrupt : {false, true}) {
        SCOPED_TRACE(interrupt);
        BoxWithShortEdge b = MakeBoxWithShortEdge();
        ASSERT_NE(b.shortEdge, nullptr);
        if (!interrupt) {
            // A corner of a face about the short edge, away from it, moved by 1.5: a gap in the
            // neighbourhood larger than the maximum tolerance.
            ENTITY_LIST around, corners;
            ASSERT_TRUE(aci_GetAdjacentEntities(b.shortEdge, around));
            api_get_vertices(around[0], corners);
            VERTEX* far = nullptr;
            for (ENTITY* v : corners)
                if (v != b.shortEdge->start() && v != b.shortEdge->end()) far = static_cast<VERTEX*>(v);
            ASSERT_NE(far, nullptr);
            aci_InModifyBracket([&](outcome&) {
                // The vertex's point moves by (1.5, 0, 0.5), about 1.58 in length, while the
                // curves of its edges stay where they are. That opens a gap above the limit of
                // 1.0.
                const SPAposition p = far->position();
                far->geometry()->set_coords(SPAposition(p.x() + 1.5, p.y(), p.z() + 1.5 / 3));
            });
        }
        // Counted after the corner was moved and right before the call, so the comparison below
        // covers what the removal did and undid, not the setup.
        const int edgesBefore = Edges(b.body), vertices = Vertices(b.body), tolerant = TolerantVertices(b.body);
        ENTITY_LIST edges;
        edges.add(b.shortEdge);
        for (EDGE* e : b.longEdges) edges.add(e);
        g_interrupt = interrupt;
        int count = -1;
        double largest = 0.0;
        EXPECT_FALSE(aci_RemoveSmallEdges(edges, count, largest));
        g_interrupt = false;
        // An interrupt leaves all four entries remaining. After a tolerance rollback the count is
        // still 3, although the short edge is back in the body, so the count alone does not tell
        // whether the removal lasted.
        EXPECT_EQ(count, interrupt ? 4 : 3);
        if (!interrupt) {
            EXPECT_GT(largest, 1.0);
        }
        EXPECT_EQ(Edges(b.body), edgesBefore);
        EXPECT_EQ(Vertices(b.body), vertices);
        EXPECT_EQ(TolerantVertices(b.body), tolerant);
        // The rollback has to bring back the same edge object; an equal number of edges would not
        // show that.
        EXPECT_FALSE(b.shortEdge->is_deleted());
        api_del_entity(b.body);
        // TearDown runs once per test and not once per pass, so the interrupted state is cleared
        // here as well.
        aci_SetInterruptedState(0);
    }
}

TEST_F(GeometryCleanup, InvalidGeometryAndPcurvesOnAValidBlock) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    aci_BodyWrapper holder(block);
    // The function works through the wrapper and not on a bare body pointer. On a valid block it
    // must report success and leave the same body in the holder, with its faces and edges intact.
    EXPECT_TRUE(aci_RemoveInvalidGeometry(&holder));
    EXPECT_EQ(holder.body, block);
    EXPECT_EQ(Faces(block), 6);
    EXPECT_EQ(Edges(block), 12);

    ENTITY_LIST edges;
    api_get_edges(block, edges);
    EXPECT_TRUE(aci_ResetPcurves(edges));
    g_interrupt = true;
    // The same list that succeeded a moment ago now fails, so the result comes from the interrupt
    // alone. The edges themselves must survive it.
    EXPECT_FALSE(aci_ResetPcurves(edges));
    g_interrupt = false;
    EXPECT_EQ(Edges(block), 12);
    api_del_entity(block);
}

TEST_F(GeometryCleanup, CharacteristicEdgeLength) {
    struct Row {
        std::vector<SPAposition> corners;
        double expected;
    } rows[] = {
        // Triangle with sides 3, 4, 5: mean of 4 and 3.
        {{SPAposition(0, 0, 0), SPAposition(3, 0, 0), SPAposition(0, 4, 0)}, 3.5},
        // Rectangle 2 x 6: sorted 2, 2, 6, 6: third-longest 2, second-longest 6.
        {{SPAposition(0, 0, 0), SPAposition(6, 0, 0), SPAposition(6, 2, 0), SPAposition(0, 2, 0)}, 4.0},
    };
    for (const Row& r : rows) {
        FACE* f = kernel_fixtures::polygon_face(r.corners);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(aci_CharacteristicEdgeLength(f), r.expected, 1e-9);
    }
    // Fewer than three edges: the shortest.
    BODY* cylinder = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* cap = kernel_fixtures::first_face_of_type(cylinder, PLANE_TYPE);
    ASSERT_NE(cap, nullptr);
    // The cap is bounded by one closed circle of radius 2, so the shortest edge is also the only
    // one: 2 * pi * 2 = 4 * pi, about 12.57.
    EXPECT_NEAR(aci_CharacteristicEdgeLength(cap), 4 * M_PI, 1e-6);
    // No edges: 0, and no narrow collapse of such a face.
    BODY* sphere = nullptr;
    ASSERT_TRUE(api_make_sphere(3.0, sphere).ok());
    FACE* ball = sphere->lump()->shell()->first_face();
    ASSERT_EQ(Edges(ball), 0);
    EXPECT_EQ(aci_CharacteristicEdgeLength(ball), 0.0);
    EXPECT_FALSE(aci_CollapseNarrowFace(ball));
    EXPECT_EQ(Faces(sphere), 1);
    api_del_entity(cylinder);
    api_del_entity(sphere);
}

TEST_F(GeometryCleanup, NarrowFaceOfFiveEdgesIsReportedCollapsedUnchanged) {
    FACE* f = kernel_fixtures::polygon_face({SPAposition(0, 0, 0), SPAposition(10, 0, 0), SPAposition(10, 0.1, 0),
                                             SPAposition(5, 0.2, 0), SPAposition(0, 0.1, 0)});
    ASSERT_NE(f, nullptr);
    // The body is fetched before the call, because a collapse could delete the face and with it
    // the way up to the body.
    BODY* body = f->shell()->lump()->body();
    // A sliver 10 long and at most 0.2 high. The return value is true although nothing changes, so
    // a caller cannot take true to mean that the face is gone.
    EXPECT_TRUE(aci_CollapseNarrowFace(f));
    EXPECT_FALSE(f->is_deleted());
    EXPECT_EQ(Edges(body), 5);
    EXPECT_EQ(Faces(body), 1);
    api_del_entity(body);
}

TEST_F(GeometryCleanup, MinVertexEdgeDistance) {
    FACE* rect = kernel_fixtures::polygon_face(
        {SPAposition(0, 0, 0), SPAposition(20, 0, 0), SPAposition(20, 10, 0), SPAposition(0, 10, 0)});
    ASSERT_NE(rect, nullptr);
    SPAposition a, b;
    double running = 0.0;
    EXPECT_TRUE(aci_MinVertexEdgeDistance(rect, a, b, running));
    // A running value of 0 does not count as a minimum, or it would win here. Each corner is
    // measured to the edges it does not touch, at distances 20 and 10, so the result is 10.
    EXPECT_NEAR(running, 10.0, 1e-9);
    EXPECT_NEAR((a - b).len(), 10.0, 1e-9);
    // A running minimum already below is kept.
    running = 4.0;
    EXPECT_TRUE(aci_MinVertexEdgeDistance(rect, a, b, running));
    // The call returns true even when it finds nothing closer, so success does not mean that the
    // running value was lowered.
    EXPECT_EQ(running, 4.0);
    api_del_entity(rect->shell()->lump()->body());
}

// The half cylinder x >= 0 of radius 2 and height 5: its two end faces have two edges each.
BODY* HalfCylinder() {
    BODY* cylinder = kernel_fixtures::make_cylinder(2.0, 5.0);
    BODY* cutter = kernel_fixtures::make_cuboid(4, 10, 20);
    if (!cylinder || !cutter) return nullptr;
    // The cutter is centred on the origin at first. The move puts it at x from -4 to 0 and z from
    // -7.5 to 12.5, which covers the half of the cylinder with x < 0 and overshoots both ends.
    if (!api_apply_transf(cutter, translate_transf(SPAvector(-2, 0, 2.5))).ok()) return nullptr;
    if (!api_subtract(cutter, cylinder).ok()) return nullptr;
    return cylinder;
}

TEST_F(GeometryCleanup, TwoEdgeFaceCollapsesToATolerantVertex) {
    BODY* half = HalfCylinder();
    ASSERT_NE(half, nullptr);
    FACE* end = nullptr;
    ENTITY_LIST faces;
    api_get_faces(half, faces);
    for (ENTITY* f : faces)
        if (Edges(f) == 2 && static_cast<FACE*>(f)->geometry()->identity() == PLANE_TYPE) end = static_cast<FACE*>(f);
    ASSERT_NE(end, nullptr);
    SPAposition a, b;
    double running = 0.0;
    EXPECT_TRUE(aci_MinVertexEdgeDistance(end, a, b, running));
    // With no vertex and edge apart from each other there is no distance to take, so the large
    // starting value comes back unchanged.
    EXPECT_EQ(running, 10000000.0);   // every edge touches every vertex
    const int facesBefore = Faces(half), edgesBefore = Edges(half);
    bool collapsed = false;
    const outcome r = aci_InModifyBracket([&](outcome&) { collapsed = aci_CollapseSmallFace(end); });
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(collapsed);
    // The end face goes, and so do its two edges, the half circle and the diameter. The tolerant
    // vertex takes their place and closes the gap.
    EXPECT_EQ(Faces(half), facesBefore - 1);
    EXPECT_EQ(Edges(half), edgesBefore - 2);
    EXPECT_GE(TolerantVertices(half), 1);
    api_del_entity(half);
}

}  // namespace

}  // namespace CAE_TEST_FILE
