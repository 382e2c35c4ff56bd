// Wire-coedge numbering, the opposite separation loop of a periodic face and the merging of the
// vertices that aligning separation loops makes superfluous.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Vertex.h"
#include "aci/impl/aci_Face.h"
#include "datum_test_start.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.141592653589793;

class VertexMerge : public ::testing::Test {
protected:
    void SetUp() override { datum_test::Start(); }
};

// A free chain of n straight wire coedges along x (no wire owner yet), linked next/previous,
// open at both ends.
std::vector<COEDGE*> Chain(int n) {
    std::vector<VERTEX*> v;
    for (int i = 0; i <= n; ++i) v.push_back(new VERTEX(new APOINT(SPAposition(i, 0, 0))));
    std::vector<COEDGE*> c;
    for (int i = 0; i < n; ++i) {
        EDGE* e = new EDGE(v[i], v[i + 1], new STRAIGHT(SPAposition(i, 0, 0), SPAunit_vector(1, 0, 0)));
        c.push_back(new COEDGE(e, FORWARD));
    }
    for (int i = 0; i < n; ++i) {
        c[i]->set_next(i + 1 < n ? c[i + 1] : c[i]);
        c[i]->set_previous(i > 0 ? c[i - 1] : c[i]);
    }
    return c;
}

TEST_F(VertexMerge, NumberWireCoedges) {
    // A free chain joins the wire and is numbered; a coedge of another number is cut off.
    std::vector<COEDGE*> c = Chain(4);
    aci_Coedge::SetWireNumber(c[3], 8);
    WIRE* wire = new WIRE();
    wire->set_coedge(c[0]);
    EXPECT_FALSE(aci_NumberWireCoedges(wire, 5));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(aci_Coedge::GetWireNumber(c[i]), 5) << i;
        EXPECT_EQ(c[i]->wire(), wire) << i;
    }
    EXPECT_EQ(c[2]->next(), c[2]);
    EXPECT_EQ(aci_Coedge::GetWireNumber(c[3]), 8);
    EXPECT_NE(c[3]->wire(), wire);

    // Numbered already with n: nothing changes.
    EXPECT_FALSE(aci_NumberWireCoedges(wire, 5));
    ENTITY_LIST marks;
    EXPECT_EQ(aci_Coedge::GetWireNumberMarks(c[0], marks), 1);
    EXPECT_EQ(wire->coedge(), c[0]);

    // Another number on the first coedge, or a first coedge in a loop: the wire loses it.
    EXPECT_TRUE(aci_NumberWireCoedges(wire, 6));
    EXPECT_EQ(wire->coedge(), nullptr);
    EXPECT_TRUE(aci_NumberWireCoedges(wire, 6));   // no first coedge
    BODY* block = kernel_fixtures::make_cuboid();
    ENTITY_LIST coedges;
    api_get_coedges(block, coedges);
    WIRE* odd = new WIRE();
    odd->set_coedge(static_cast<COEDGE*>(coedges[0]));
    EXPECT_TRUE(aci_NumberWireCoedges(odd, 1));
    EXPECT_EQ(odd->coedge(), nullptr);
    EXPECT_EQ(aci_Coedge::GetWireNumber(coedges[0]), 0);
}

struct Cylinder {
    BODY* body = nullptr;
    FACE* side = nullptr;
    LOOP* top = nullptr;
    LOOP* bottom = nullptr;
};

// A cylinder of radius 2 and height 5 (one vertex at angle 0 on each end circle).
Cylinder MakeCylinder() {
    Cylinder c;
    c.body = kernel_fixtures::make_cylinder(2.0, 5.0);
    c.side = kernel_fixtures::first_face_of_type(c.body, CONE_TYPE);
    if (!c.side || !c.side->loop() || !c.side->loop()->next()) return c;
    const bool firstIsTop = c.side->loop()->start()->start()->position().z() > 2.5;
    c.top = firstIsTop ? c.side->loop() : c.side->loop()->next();
    c.bottom = firstIsTop ? c.side->loop()->next() : c.side->loop();
    return c;
}

double Angle(const VERTEX* v) { return std::atan2(v->position().y(), v->position().x()); }

std::vector<VERTEX*> LoopVertices(const LOOP* loop) {
    std::vector<COEDGE*> cs;
    loop->coedges(cs);
    std::vector<VERTEX*> out;
    for (COEDGE* c : cs) out.push_back(c->start());
    return out;
}

bool Valid(BODY* body) {
    ENTITY_LIST bad;
    return api_check_entity(body, &bad).ok() && bad.count() == 0;
}

TEST_F(VertexMerge, OppositeSeparationLoop) {
    Cylinder c = MakeCylinder();
    ASSERT_NE(c.top, nullptr);
    loop_type kind = loop_unknown;
    ASSERT_TRUE(api_loop_type(c.top, kind).ok());
    ASSERT_TRUE(kind == loop_u_separation || kind == loop_v_separation) << kind;

    // Aligned loops, a face of one loop: none.
    cax_Point p{7, 7, 7};
    EXPECT_EQ(aci_Face::FindOppositeSeparationLoop(c.top, kind, &p), nullptr);
    EXPECT_EQ(aci_Face::FindOppositeSeparationLoop(c.bottom, kind, &p), nullptr);
    FACE* cap = kernel_fixtures::first_face_of_type(c.body, PLANE_TYPE);
    EXPECT_EQ(aci_Face::FindOppositeSeparationLoop(cap->loop(), kind, &p), nullptr);
    EXPECT_EQ(p.x, 7);

    // The top loop starting at a vertex a quarter turn round: the point is on its first edge on
    // the line through the bottom vertex.
    ASSERT_TRUE(aci_Edge::SplitAtPoint(c.top->start(), cax_Point{0, 2, 5}));
    for (COEDGE* k = c.top->start(); std::fabs(Angle(c.top->start()->start()) - kPi / 2) > 1e-9; k = k->next())
        c.top->set_start(k->next());
    EXPECT_EQ(aci_Face::FindOppositeSeparationLoop(c.top, kind, &p), c.bottom);
    EXPECT_NEAR(p.z, 5, 1e-6);
    EXPECT_NEAR(std::atan2(p.y, p.x), Angle(LoopVertices(c.bottom)[0]), 1e-6);
    EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-6);
}

TEST_F(VertexMerge, MergingAVertexOfASplitCircle) {
    // The kernel merge joins the two arcs of a split circle into one closed edge.
    Cylinder c = MakeCylinder();
    ASSERT_NE(c.top, nullptr);
    ASSERT_TRUE(aci_Edge::SplitAtPoint(c.top->start(), cax_Point{0, 2, 5}));
    std::vector<VERTEX*> two = LoopVertices(c.top);
    ASSERT_EQ(two.size(), 2u);
    VERTEX* quarter = std::fabs(Angle(two[0])) > 1 ? two[0] : two[1];
    ENTITY_LIST one;
    one.add(quarter);
    EXPECT_TRUE(aci_Vertex::MergeVertices(one));
    EXPECT_TRUE(quarter->is_deleted());
    const std::vector<VERTEX*> left = LoopVertices(c.top);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(Angle(left[0]), 0, 1e-9);
    ENTITY_LIST edges;
    api_get_edges(c.body, edges);
    EXPECT_EQ(edges.count(), 2);
    EXPECT_TRUE(Valid(c.body));
}

// The cylinder with the vertex of its top circle moved a quarter turn round (split there, then
// the old vertex merged away), so that the two end loops carry their vertices at different angles.
Cylinder MakeMisalignedCylinder() {
    Cylinder c = MakeCylinder();
    if (!c.top || !aci_Edge::SplitAtPoint(c.top->start(), cax_Point{0, 2, 5})) return Cylinder{};
    const std::vector<VERTEX*> two = LoopVertices(c.top);
    ENTITY_LIST old;
    for (VERTEX* v : two)
        if (std::fabs(Angle(v)) < 1e-9) old.add(v);
    if (old.count() != 1 || !aci_Vertex::MergeVertices(old)) return Cylinder{};
    return c;
}

TEST_F(VertexMerge, MergeRemovableVerticesAlignsMisalignedLoops) {
    Cylinder c = MakeMisalignedCylinder();
    ASSERT_NE(c.top, nullptr);
    ASSERT_EQ(LoopVertices(c.top).size(), 1u);
    ASSERT_EQ(LoopVertices(c.bottom).size(), 1u);
    VERTEX* topOld = LoopVertices(c.top)[0];
    VERTEX* bottomOld = LoopVertices(c.bottom)[0];
    ASSERT_NEAR(Angle(topOld), kPi / 2, 1e-9);
    ASSERT_NEAR(Angle(bottomOld), 0, 1e-9);
    ASSERT_TRUE(Valid(c.body));

    // Both end loops of the misaligned side face are still classified as separation loops.
    loop_type topKind = loop_unknown, bottomKind = loop_unknown;
    ASSERT_TRUE(api_loop_type(c.top, topKind).ok());
    ASSERT_TRUE(api_loop_type(c.bottom, bottomKind).ok());
    EXPECT_TRUE(topKind == loop_u_separation || topKind == loop_v_separation) << topKind;
    EXPECT_EQ(bottomKind, topKind);
    ENTITY_LIST loops;
    aci_DynArray<int> kinds;
    ASSERT_TRUE(aci_Vertex::GetSeparationLoops(topOld, loops, kinds));
    EXPECT_EQ(loops[0], c.top);
    EXPECT_EQ(kinds[0], static_cast<int>(topKind));

    // The first loop looked at is split on the line through the other loop's vertex and loses its
    // old vertex; the other loop is aligned then and keeps its vertex.

    aci_MergeRemovableVertices(c.body);
    const std::vector<VERTEX*> top = LoopVertices(c.top), bottom = LoopVertices(c.bottom);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_NE(topOld->is_deleted(), bottomOld->is_deleted());
    if (topOld->is_deleted()) {
        EXPECT_EQ(bottom[0], bottomOld);
        EXPECT_NEAR(Angle(top[0]), 0, 1e-6);
    } else {
        EXPECT_EQ(top[0], topOld);
        EXPECT_NEAR(Angle(bottom[0]), kPi / 2, 1e-6);
    }
    EXPECT_NEAR(top[0]->position().z(), 5, 1e-9);
    EXPECT_NEAR(bottom[0]->position().z(), 0, 1e-9);
    ENTITY_LIST edges;
    api_get_edges(c.body, edges);
    EXPECT_EQ(edges.count(), 2);
    EXPECT_TRUE(Valid(c.body));

    // Aligned now: a second pass changes nothing.
    aci_MergeRemovableVertices(c.body);
    EXPECT_EQ(LoopVertices(c.top), top);
    EXPECT_EQ(LoopVertices(c.bottom), bottom);
}

TEST_F(VertexMerge, MergeRemovableVerticesLeavesAlignedLoopsAndInterfaceObjects) {
    Cylinder c = MakeCylinder();
    ASSERT_NE(c.top, nullptr);
    const std::vector<VERTEX*> top = LoopVertices(c.top), bottom = LoopVertices(c.bottom);
    aci_MergeRemovableVertices(c.body);
    EXPECT_EQ(LoopVertices(c.top), top);
    EXPECT_EQ(LoopVertices(c.bottom), bottom);
    EXPECT_TRUE(Valid(c.body));

    // A vertex with an interface object is never looked at (GetSeparationLoops refuses it).
    int tag = 1;
    aci_BackPointer::SetOnEntity(top[0], &tag, &tag);
    ENTITY_LIST loops;
    aci_DynArray<int> kinds;
    EXPECT_FALSE(aci_Vertex::GetSeparationLoops(top[0], loops, kinds));
    aci_MergeRemovableVertices(c.body);
    EXPECT_FALSE(top[0]->is_deleted());
}

}  // namespace

}  // namespace CAE_TEST_FILE
