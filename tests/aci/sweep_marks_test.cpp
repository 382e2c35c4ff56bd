// Sweep profile marks and the search for the bottom faces of swept bodies (a block stands in
// for a swept profile: its faces and coedges are marked as a sweep leaves them).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_SweepMarks.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_Types.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class SweepMarks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

int MarksOfKind(const ENTITY* e, int kind) {
    int n = 0;
    for (aci_BoolMark* m = aci_BoolMark::First(e); m; m = aci_BoolMark::Next(m))
        if (m->GetValue(2) == kind && !m->is_deleted()) ++n;
    return n;
}

double MeanZ(FACE* f) {
    double z = 0;
    int n = 0;
    for (COEDGE* c : attrib_test::FaceCoedges(f)) z += c->start()->position().z(), ++n;
    return n ? z / n : 0;
}

FACE* FaceAt(LUMP* lump, bool top) {
    FACE* best = nullptr;
    for (FACE* f = lump->shell()->first_face(); f; f = f->next_face())
        if (!best || (top ? MeanZ(f) > MeanZ(best) : MeanZ(f) < MeanZ(best))) best = f;
    return best;
}

// A kind-8 mark on the face with the position given.
aci_BoolMark* MarkAt(FACE* face, const SPAposition& p) {
    aci_BoolMark* mark = nullptr;
    aci_InModifyBracket([&](outcome&) {
        mark = new aci_BoolMark(face, 0, 0, 8);
        mark->SetPosition(p);
    });
    return mark;
}

SPAposition FirstVertex(FACE* f) { return f->loop()->start()->start()->position(); }

// A free planar face bounded by the closed polygon (the sheet and the wire it was covered from
// are the caller's to delete); null when the kernel refused.
FACE* PolygonFace(const std::vector<SPAposition>& pts, BODY*& sheet, BODY*& wire) {
    sheet = wire = nullptr;
    if (!api_build_wire(nullptr, TRUE, static_cast<int>(pts.size()), pts.data(), nullptr, wire).ok()) return nullptr;
    ENTITY_LIST wires, uncovered;
    wires.add(wire);
    if (!api_cover_planar_wires(wires, sheet, uncovered).ok() || !sheet) return nullptr;
    return sheet->lump()->shell()->face();
}

TEST_F(SweepMarks, MarkingTwiceAddsOnlyWireEdgeMarks) {
    BODY* block = kernel_fixtures::make_cuboid();
    const SPAposition pts[] = {SPAposition(20, 0, 0), SPAposition(30, 0, 0), SPAposition(30, 10, 0)};
    BODY* withWire = nullptr;
    ASSERT_TRUE(api_build_wire(block, FALSE, 3, pts, nullptr, withWire).ok());
    ENTITY_LIST wireCoedges;
    aci_GetWireCoedges(block, wireCoedges);
    ASSERT_EQ(wireCoedges.iteration_count(), 2);
    FACE* face = block->lump()->shell()->face();
    EDGE* faceEdge = face->loop()->start()->edge();
    EDGE* wireEdge = static_cast<COEDGE*>(wireCoedges[0])->edge();

    outcome r;
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(aci_MarkSweepProfile(r, block, true).ok());
        EXPECT_EQ(MarksOfKind(face, 12), 1);
        EXPECT_EQ(MarksOfKind(faceEdge, 12), 1);
        EXPECT_EQ(MarksOfKind(wireEdge, 12), pass);
        EXPECT_EQ(MarksOfKind(face, 8), pass);
        EXPECT_EQ(MarksOfKind(wireCoedges[0], 8), pass);
    }
    aci_BoolMark* positioned = aci_FindBoolMark(face, 8);
    ASSERT_TRUE(positioned->HasPosition());
    EXPECT_LT((positioned->Position() - FirstVertex(face)).len(), 1e-12);

    // Without positions: no kind 8.
    BODY* plain = kernel_fixtures::make_cuboid();
    EXPECT_TRUE(aci_MarkSweepProfile(r, plain, false).ok());
    EXPECT_EQ(MarksOfKind(plain->lump()->shell()->face(), 8), 0);
    api_del_entity(block);
    api_del_entity(plain);
}

TEST_F(SweepMarks, BottomOnTheMarkedFace) {
    BODY* body = kernel_fixtures::make_cuboid();
    FACE* bottom = FaceAt(body->lump(), false);
    MarkAt(bottom, FirstVertex(bottom));
    EXPECT_TRUE(aci_FindBottomFace(body->lump()));
    EXPECT_EQ(MarksOfKind(bottom, 8), 0) << "the marks found are lost";
    for (COEDGE* c : attrib_test::FaceCoedges(bottom)) {
        EXPECT_EQ(MarksOfKind(c->partner(), 8), 1);
        EXPECT_EQ(MarksOfKind(c->partner()->next()->next(), 7), 1);
    }
    api_del_entity(body);
}

TEST_F(SweepMarks, BottomAcrossTheSideFace) {
    BODY* body = kernel_fixtures::make_cuboid();
    FACE* top = FaceAt(body->lump(), true);
    FACE* bottom = FaceAt(body->lump(), false);
    aci_BoolMark* mark = MarkAt(top, FirstVertex(bottom));
    EXPECT_TRUE(aci_FindBottomFace(body->lump()));
    EXPECT_EQ(aci_FindBoolMark(bottom, 8), mark) << "the mark moved to the bottom";
    EXPECT_EQ(MarksOfKind(top, 8), 0);
    EXPECT_EQ(MarksOfKind(bottom->loop()->start()->partner(), 8), 1);
    api_del_entity(body);
}

TEST_F(SweepMarks, BottomAcrossATubesSideFace) {
    // A cylinder's side face has no seam edge: two loops of one coedge each. The bottom is found
    // across it, and the far-end mark goes on the side face's other loop.
    BODY* body = kernel_fixtures::make_cylinder();
    FACE* top = FaceAt(body->lump(), true);
    FACE* bottom = FaceAt(body->lump(), false);
    ASSERT_NE(top, bottom);
    COEDGE* rim = bottom->loop()->start();
    ASSERT_EQ(rim->next(), rim);
    COEDGE* side = rim->partner();
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(side->next(), side);
    aci_BoolMark* mark = MarkAt(top, FirstVertex(bottom));
    bool found = false;
    aci_InModifyBracket([&](outcome&) { found = aci_FindBottomFace(body->lump()); });
    EXPECT_TRUE(found);
    EXPECT_EQ(aci_FindBoolMark(bottom, 8), mark) << "the mark moved to the bottom";
    EXPECT_EQ(MarksOfKind(side, 8), 1);
    EXPECT_EQ(MarksOfKind(side, 7), 0) << "the far-end mark is not on the bottom rim";
    EXPECT_EQ(MarksOfKind(top->loop()->start()->partner(), 7), 1);
    api_del_entity(body);
}

TEST_F(SweepMarks, SecondLumpWithoutMarkAndLimitEdges) {
    BODY* body = kernel_fixtures::make_block(0, 10);
    ASSERT_TRUE(api_boolean(kernel_fixtures::make_block(20, 30), body, UNION).ok());
    ASSERT_NE(body->lump()->next(), nullptr);
    LUMP* first = body->lump();
    LUMP* second = first->next();
    FACE* bottom = FaceAt(first, false);
    MarkAt(bottom, FirstVertex(bottom));
    // A kind-8 coedge on the second lump's top face.
    FACE* top2 = FaceAt(second, true);
    COEDGE* marked = top2->loop()->start();
    aci_InModifyBracket([&](outcome&) { new aci_BoolMark(marked, 0, 0, 8); });

    bool found = true;
    aci_InModifyBracket([&](outcome&) { found = aci_MarkLimitEdges(body); });
    EXPECT_FALSE(found);
    EXPECT_EQ(MarksOfKind(marked->next()->next(), 7), 1);
    EXPECT_EQ(MarksOfKind(marked->next(), 7), 0);
    // The first lump found its bottom; each side loop's first kind-8 coedge (partner of a bottom
    // coedge) now has a second kind-7 mark two steps ahead.
    for (COEDGE* c : attrib_test::FaceCoedges(bottom)) EXPECT_EQ(MarksOfKind(c->partner()->next()->next(), 7), 2);
    api_del_entity(body);
}

TEST_F(SweepMarks, TriangularLoopGetsNoLimitMark) {
    BODY *sheet, *wire;
    FACE* face = PolygonFace({SPAposition(0, 0, 0), SPAposition(10, 0, 0), SPAposition(0, 10, 0)}, sheet, wire);
    ASSERT_NE(face, nullptr);
    std::vector<COEDGE*> ring = attrib_test::FaceCoedges(face);
    ASSERT_EQ(ring.size(), 3u);
    aci_InModifyBracket([&](outcome&) { new aci_BoolMark(ring[0], 0, 0, 8); });
    bool found = true;
    aci_InModifyBracket([&](outcome&) { found = aci_MarkLimitEdges(sheet); });
    EXPECT_FALSE(found);
    for (COEDGE* c : ring) EXPECT_EQ(MarksOfKind(c, 7), 0);
    api_del_entity(sheet);
    api_del_entity(wire);
}

TEST_F(SweepMarks, SearchesThatCannotSucceedAnswerFalse) {
    // More than two marked faces.
    BODY* body = kernel_fixtures::make_cuboid();
    for (FACE* f = body->lump()->shell()->first_face(); f; f = f->next_face()) MarkAt(f, FirstVertex(f));
    EXPECT_FALSE(aci_FindBottomFace(body->lump()));
    api_del_entity(body);

    // No marked face at all, and no lump.
    BODY* plain = kernel_fixtures::make_cuboid();
    EXPECT_FALSE(aci_FindBottomFace(plain->lump()));
    EXPECT_FALSE(aci_FindBottomFace(nullptr));
    api_del_entity(plain);

    // A bottom face whose coedges have no partners (a free face).
    BODY *sheet, *wire;
    FACE* free = PolygonFace(
        {SPAposition(0, 0, 0), SPAposition(10, 0, 0), SPAposition(10, 10, 0), SPAposition(0, 10, 0)}, sheet, wire);
    ASSERT_NE(free, nullptr);
    ASSERT_EQ(free->loop()->start()->partner(), nullptr);
    aci_BoolMark* freeMark = MarkAt(free, FirstVertex(free));
    EXPECT_FALSE(aci_FindBottomFace(sheet->lump()));
    EXPECT_EQ(aci_FindBoolMark(free, 8), freeMark) << "nothing was marked or lost";
    api_del_entity(sheet);
    api_del_entity(wire);

    // Side faces that are not four-sided: every vertical edge split at mid-height.
    BODY* split = kernel_fixtures::make_cuboid();
    FACE* top = FaceAt(split->lump(), true);
    FACE* bottom = FaceAt(split->lump(), false);
    for (ENTITY* e : attrib_test::Edges(split)) {
        EDGE* edge = static_cast<EDGE*>(e);
        const SPAposition a = edge->start()->position(), b = edge->end()->position();
        if (std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9) {
            const SPAposition m = edge->mid_pos();
            ASSERT_TRUE(aci_Edge::SplitAtPoint(edge->coedge(), cax_Point{m.x(), m.y(), m.z()}));
        }
    }
    aci_BoolMark* m = MarkAt(top, FirstVertex(bottom));
    EXPECT_FALSE(aci_FindBottomFace(split->lump()));
    EXPECT_EQ(aci_FindBoolMark(top, 8), m);
    EXPECT_EQ(MarksOfKind(bottom, 8), 0);
    api_del_entity(split);
}

}  // namespace

}  // namespace CAE_TEST_FILE
