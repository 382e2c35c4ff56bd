// Sketch entities, lines and construction lines: defaults and copies outside the solver,
// fixing, shared vertices and owners, the line's validity, duplicates and tangents, kernel edges
// and their direction, arc-length points, and a construction line clipped to the sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "fixtures/kernel_fixtures.h"
#include "skc/impl/skc_Functions.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Each test runs on a fixture object of its own, so the sketch `s` starts empty every time and
// nothing carries over between tests. Entities made through AddVertex and AddLine belong to that
// sketch, while a line built directly from two vertices stays outside it, which lets a test
// examine the line's own geometry without adding a curve.
class SkcEntities : public ::testing::Test {
protected:
    // Static, so the modeller starts once before the first test of this suite rather than before
    // each one. The kernel edges built later depend on it.
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    skc_Sketch s;
};

// The points mean something only when `made` is true; it stays false when no edge was built or
// when either end could not be read.
struct EdgeEnds {
    gsl_Point start, end;
    bool made = false;
};

// Builds the kernel edge of a curve, reads its two ends in the edge's own direction and releases
// it again. Callers therefore get plain points and have no edge to free, but must check `made`
// before using them.
EdgeEnds EndsOf(const skc_Geom& curve, int extension) {
    EdgeEnds ends;
    cax_EDGE* edge = curve.MakeEdge(extension);
    if (!edge) return ends;
    cax_Point a{}, b{};
    // If reading the start fails, the second call is skipped; both points were zeroed beforehand,
    // so the conversions below still work on defined values.
    ends.made = cax_Edge_GetStartPoint(edge, &a) == 0 && cax_Edge_GetEndPoint(edge, &b) == 0;
    ends.start = CaxToGsl(a);
    ends.end = CaxToGsl(b);
    // The edge is released in two steps: first what it holds, then the block MakeEdge returned.
    // The order matters, because the first call still needs the block that the second one frees.
    cax_Edge_Delete(edge);
    mem_Free(edge);
    return ends;
}

}  // namespace

TEST_F(SkcEntities, NewEntityIsUnderDefinedForegroundAndCopiesLeaveTheSolver) {
    skc_Vertex fresh(gsl_Point(1, 2, 0));
    EXPECT_EQ(fresh.GetStatus(), skc_Status::UD);
    EXPECT_EQ(fresh.GetDrawType(), skc_DrawType::FG);
    EXPECT_EQ(fresh.GetID(), 0);
    EXPECT_FALSE(fresh.IsOK());
    EXPECT_FALSE(fresh.GetMovedFlag());
    EXPECT_FALSE(fresh.IsInternalEntity());
    EXPECT_EQ(fresh.GetDcmNode(), nullptr);

    skc_Vertex* v = AddVertex(s, 3, 4);
    ASSERT_NE(v->GetDcmNode(), nullptr);
    // A copy keeps the id and Uid of its source, so neither can tell the two apart. Only the links
    // to the solver are dropped, which keeps two entities from sharing one node.
    skc_Vertex copy(*v);
    EXPECT_EQ(copy.GetDcmNode(), nullptr);
    EXPECT_EQ(copy.GetDcmSystem(), nullptr);
    EXPECT_EQ(copy.GetID(), v->GetID());
    EXPECT_EQ(copy.Uid(), v->Uid());
    skc_Vertex assigned(gsl_Point(0, 0, 0));
    // A node is planted first so that the null found after the assignment shows that assigning
    // clears the target's old node, and not just that there was none to begin with.
    assigned.SetDcmNode(v->GetDcmNode());
    assigned = *v;
    EXPECT_EQ(assigned.GetDcmNode(), nullptr);
    EXPECT_TRUE(assigned.Coords() == v->Coords());

    // Added to another sketch's system, the copy gets a node of its own.
    skc_Sketch other;
    copy.AddToDcm(other);
    EXPECT_NE(copy.GetDcmNode(), nullptr);
    EXPECT_NE(copy.GetDcmNode(), v->GetDcmNode());
}

TEST_F(SkcEntities, FixAndUnfixAnswerFalseWhenNothingChanges) {
    skc_Line* l = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 1, 0));
    DCM_system sys = s.GetDcmSystem();
    // The answer reports a change, not the resulting state: a new line is already free, so Unfix
    // returns false although the line is as requested. Callers that need the state have to ask
    // IsFixed.
    EXPECT_FALSE(l->Unfix(sys));
    EXPECT_FALSE(l->IsFixed(s));
    EXPECT_TRUE(l->Fix(sys));
    EXPECT_TRUE(l->IsFixed(s));
    EXPECT_FALSE(l->Fix(sys));  // already fixed: stays fixed
    EXPECT_TRUE(l->IsFixed(s));
    EXPECT_TRUE(l->Unfix(sys));
    EXPECT_FALSE(l->IsFixed(s));
}

TEST_F(SkcEntities, CommonVertexInEitherOrderAndOwnersReAddedGoLast) {
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 1, 0);
    skc_Vertex* c = AddVertex(s, 1, 1);
    skc_Line* ab = AddLine(s, a, b);
    skc_Line* bc = AddLine(s, b, c);
    skc_Line* ca = AddLine(s, c, a);
    // The three lines run head to tail, so b is the end of ab and the start of bc, while a is the
    // end of ca and the start of ab. Swapping the arguments must not alter the answer.
    EXPECT_EQ(skc_GetCommonVertex(ab, bc, &s), b);
    EXPECT_EQ(skc_GetCommonVertex(bc, ab, &s), b);
    EXPECT_EQ(skc_GetCommonVertex(ca, ab, &s), a);
    skc_Vertex* d = AddVertex(s, 5, 5);
    skc_Line* lone = AddLine(s, d, AddVertex(s, 6, 5));
    EXPECT_EQ(skc_GetCommonVertex(ab, lone, &s), nullptr);

    // b is owned by ab then bc; removing ab and adding it again lists it once, last.
    EXPECT_FALSE(b->AddOwner(ab->GetID(), ab));
    EXPECT_TRUE(b->RemoveOwner(ab->GetID()));
    EXPECT_TRUE(b->AddOwner(ab->GetID(), ab));
    const cow_List<int>& order = b->OwnerIdsInOrder();
    ASSERT_EQ(order.Length(), 2);
    EXPECT_EQ(order[0], bc->GetID());
    EXPECT_EQ(order[1], ab->GetID());
    EXPECT_EQ(b->GetOwner(ab->GetID()), ab);
}

TEST_F(SkcEntities, ReplaceVertexMovesTheOwnership) {
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 1, 0);
    skc_Vertex* c = AddVertex(s, 2, 0);
    skc_Line* l = AddLine(s, a, b);
    // Four records have to change together: the line's vertex pointer, its vertex id, the old
    // vertex's owner list and the new vertex's owner list. If one lagged behind, lookups by id and
    // by pointer would disagree.
    l->ReplaceVertex(b, c);
    EXPECT_EQ(l->GetVertex2(), c);
    EXPECT_EQ(l->GetVertexId2(), c->GetID());
    EXPECT_EQ(b->NmrOwners(), 0);
    EXPECT_EQ(c->GetOwner(l->GetID()), l);
    EXPECT_TRUE(l->HasVertex(c->GetID()));
    EXPECT_FALSE(l->HasVertex(b->GetID()));
}

TEST_F(SkcEntities, DegenerateLineAndDuplicates) {
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4e-7, 0);  // within the geometric tolerance (1e-6)
    // The line is 4e-7 long, below the 1e-6 tolerance, so it can be constructed but is neither OK
    // nor usable as a segment. SmallestSize still gives the true length instead of rounding it to
    // zero.
    skc_Line tiny(*a, *b);
    EXPECT_FALSE(tiny.IsOK());
    EXPECT_TRUE(tiny.IsDegenerate());
    EXPECT_DOUBLE_EQ(tiny.SmallestSize(), 4e-7);

    skc_Vertex* c = AddVertex(s, 3, 0);
    skc_Line ac(*a, *c), ca(*c, *a), other(*a, *b);
    EXPECT_TRUE(ac.IsOK());
    EXPECT_FALSE(ac.IsDegenerate());
    EXPECT_EQ(ac.CompareDuplicate(ac), 1);
    EXPECT_EQ(ac.CompareDuplicate(ca), 1);     // same vertices reversed
    EXPECT_EQ(ac.CompareDuplicate(other), 0);  // another vertex
    skc_Line construction(*c, *a);
    construction.SetDrawType(skc_DrawType::CONS);
    EXPECT_EQ(ac.CompareDuplicate(construction), 0);  // another draw type
    // It passes through the same two positions as `ac`, so only the difference in class keeps it
    // from counting as a duplicate.
    skc_ConstructionLine cl(gsl_Point(0, 0, 0), gsl_Point(3, 0, 0));
    EXPECT_EQ(ac.CompareDuplicate(cl), 0);  // another class

    // The sketch sees the reversed copy as a duplicate of what it holds.
    EXPECT_FALSE(s.HasDuplicateGeom(&ac));
    // Until this call the sketch holds the vertices but no curve between a and c, which is why
    // `ac` had nothing to match just before.
    AddLine(s, a, c);
    EXPECT_TRUE(s.HasDuplicateGeom(&ca));
}

TEST_F(SkcEntities, TangentsPointOutOfTheSegmentThroughTheNearerEnd) {
    skc_Line l(*AddVertex(s, 0, 0), *AddVertex(s, 4, 0));
    gsl_Vector t;
    // The length of the tangent depends on the end chosen: at the midpoint or nearer the end it is
    // the stored span (4, 0, 0), nearer the start it is the unit vector (-1, 0, 0). Callers may
    // rely on its direction but must normalise it before using its length.
    ASSERT_TRUE(l.GetTangentAt(gsl_Point(2, 0, 0), t));  // exact midpoint: stored direction
    EXPECT_DOUBLE_EQ(t.StoredX(), 4.0);
    ASSERT_TRUE(l.GetTangentAt(gsl_Point(3.9, 0, 0), t));
    EXPECT_DOUBLE_EQ(t.StoredX(), 4.0);
    ASSERT_TRUE(l.GetTangentAt(gsl_Point(0.1, 0, 0), t));  // near the start: reversed unit
    EXPECT_DOUBLE_EQ(t.StoredX(), -1.0);
    EXPECT_DOUBLE_EQ(t.StoredY(), 0.0);

    skc_ConstructionLine cl(gsl_Point(0, 0, 5), gsl_Point(0, 2, 7));
    EXPECT_EQ(cl.GetDrawType(), skc_DrawType::CONS);
    EXPECT_DOUBLE_EQ(cl.GetPoint1().Z(), 0.0);  // z forced to 0
    // A construction line has no ends, so a point far below both defining points is still on it,
    // whereas the segment from 0 to 4 rejects x = 5.
    EXPECT_TRUE(cl.IsPointOn(gsl_Point(0, -50, 0)));
    EXPECT_FALSE(l.IsPointOn(gsl_Point(5, 0, 0)));
    EXPECT_TRUE(l.IsPointOn(gsl_Point(1, 0, 0)));
}

TEST_F(SkcEntities, KernelEdgesRunAlongALineAndAgainstAConstructionLine) {
    skc_Line l(*AddVertex(s, 1, 1), *AddVertex(s, 3, 1));
    const EdgeEnds bounded = EndsOf(l, 0);
    ASSERT_TRUE(bounded.made);
    EXPECT_TRUE(bounded.start.IsOn(gsl_Point(1, 1, 0)));
    EXPECT_TRUE(bounded.end.IsOn(gsl_Point(3, 1, 0)));
    const double f = skc_Line::kExtension;
    // Value 1 lengthens the end, 2 the start and 3 both, each by 2 * f on this line of length 2.
    // It is not a plain bit mask: 7 contains both of those bits, yet leaves the line at 1 to 3.
    const struct {
        int extension;
        double startX, endX;
    } cases[] = {{1, 1.0, 3.0 + 2.0 * f}, {2, 1.0 - 2.0 * f, 3.0}, {3, 1.0 - 2.0 * f, 3.0 + 2.0 * f}, {7, 1.0, 3.0}};
    for (const auto& c : cases) {
        const EdgeEnds e = EndsOf(l, c.extension);
        ASSERT_TRUE(e.made) << c.extension;
        EXPECT_NEAR(e.start.X(), c.startX, 1e-6) << c.extension;
        EXPECT_NEAR(e.end.X(), c.endX, 1e-6) << c.extension;
    }
    // The same two points as the line above, so the differences come from the class alone. Even
    // with extension 0 the edge reaches past both points, and its start lies on point 2's side, so
    // code must not take the edge's start for point 1.
    skc_ConstructionLine cl(gsl_Point(1, 1, 0), gsl_Point(3, 1, 0));
    const EdgeEnds back = EndsOf(cl, 0);
    ASSERT_TRUE(back.made);
    EXPECT_GT(back.start.X(), 3.0 + f);  // from beyond point 2 ...
    EXPECT_LT(back.end.X(), 1.0 - f);    // ... back beyond point 1
}

TEST_F(SkcEntities, ArcLengthPointsFromEitherEndAndBeyondTheLength) {
    skc_Line l(*AddVertex(s, 0, 0), *AddVertex(s, 10, 0));
    gsl_Point p;
    ASSERT_TRUE(skc_GetPointFromArcLengthDistance(&l, gsl_Point(0, 0, 0), 3.0, false, p));
    EXPECT_NEAR(p.X(), 3.0, 1e-9);
    // The distance is measured inwards from whichever end is passed in, so 3 from (10, 0, 0) gives
    // x = 7.
    ASSERT_TRUE(skc_GetPointFromArcLengthDistance(&l, gsl_Point(10, 0, 0), 3.0, false, p));
    EXPECT_NEAR(p.X(), 7.0, 1e-9);
    // Seeded with -1 so that a write would show: 10.5 exceeds the length of 10, and the refused
    // call must leave the output point alone.
    gsl_Point untouched(-1, -1, -1);
    EXPECT_FALSE(skc_GetPointFromArcLengthDistance(&l, gsl_Point(0, 0, 0), 10.5, false, untouched));
    EXPECT_DOUBLE_EQ(untouched.X(), -1.0);

    skc_Line other(*AddVertex(s, 4, -2), *AddVertex(s, 4, 5));
    gsl_Point q;
    // The second line stands at x = 4 and crosses y = 0 within both segments, so the bounded
    // search finds (4, 0). The closest points of crossing curves fall on that same crossing.
    ASSERT_TRUE(l.FindNearestIntersection(&other, true, gsl_Point(0, 0, 0), q));
    EXPECT_TRUE(q.IsOn(gsl_Point(4, 0, 0)));
    gsl_Point pa, pb;
    ASSERT_TRUE(skc_FindClosestPoints(&l, &other, pa, pb));
    EXPECT_TRUE(pa.IsOn(gsl_Point(4, 0, 0)));
    double param = -1.0;
    gsl_Point foot;
    // The point is dropped squarely onto the line, giving the foot (2.5, 0), and the parameter is
    // the fraction of the length there: 2.5 / 10 = 0.25.
    ASSERT_TRUE(l.GetParamFromPoint(gsl_Point(2.5, 3, 0), true, param, foot));
    EXPECT_NEAR(param, 0.25, 1e-9);
    EXPECT_TRUE(foot.IsOn(gsl_Point(2.5, 0, 0)));
}

TEST_F(SkcEntities, ConstructionLineCrossesTheSheetTopBottomLeftRight) {
    // Default sheet 200: the border runs at +-100.
    const struct {
        const char* name;
        gsl_Point p, q;
        // The border is tried in the order top, bottom, left, right, and this fixes which point is
        // written first. The line x + y = 200 meets top and right in the one corner (100, 100), so
        // it is written twice; x + y = 150 gives (50, 100) and then (100, 50).
        double expected[4];  // x, y of the first and second point written
    } cases[] = {
        {"vertical: top then bottom", {10, 0, 0}, {10, 1, 0}, {10, 100, 10, -100}},
        {"top and right: top then right", {50, 150, 0}, {150, 50, 0}, {100, 100, 100, 100}},
        {"top and right, off the corner", {60, 90, 0}, {90, 60, 0}, {50, 100, 100, 50}},
        {"close points still reach the border", {0, 0, 0}, {1e-3, 1e-3, 0}, {100, 100, -100, -100}},
        {"outside the sheet: its defining points", {0, 300, 0}, {1, 301, 0}, {0, 300, 1, 301}},
        {"horizontal: left then right", {0, 20, 0}, {5, 20, 0}, {-100, 20, 100, 20}},
    };
    for (const auto& c : cases) {
        skc_ConstructionLine cl(c.p, c.q);
        // Filled with 99 so that a coordinate left unwritten, such as the z at index 2, cannot
        // pass for a zero.
        std::vector<double> out(6, 99.0);
        // Six is the count of numbers written, two points of three coordinates. A line that misses
        // the sheet also returns 6, with its defining points, so the count does not tell whether
        // it was clipped.
        EXPECT_EQ(cl.GetDisplayPoints(out.data(), s), 6) << c.name;
        EXPECT_NEAR(out[0], c.expected[0], 1e-6) << c.name;
        EXPECT_NEAR(out[1], c.expected[1], 1e-6) << c.name;
        EXPECT_NEAR(out[3], c.expected[2], 1e-6) << c.name;
        EXPECT_NEAR(out[4], c.expected[3], 1e-6) << c.name;
        EXPECT_EQ(out[2], 0.0) << c.name;
    }
    // A bounded line is not clipped to the border; its vertices are written as they are, and index
    // 3 holds the second one's x.
    skc_Line l(*AddVertex(s, 1, 2), *AddVertex(s, 3, 4));
    double out[6];
    EXPECT_EQ(l.GetDisplayPoints(out, s), 6);
    EXPECT_EQ(out[3], 3.0);
}

TEST_F(SkcEntities, TransformsMoveVerticesAndLineDirections) {
    skc_Vertex* v = AddVertex(s, 1, 0);
    skc_Line* l = AddLine(s, AddVertex(s, 0, 0), v);
    const gsl_Matrix quarter = gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), M_PI / 2);
    v->ApplyTransform(quarter);
    EXPECT_TRUE(v->Coords().IsOn(gsl_Point(0, 1, 0)));
    EXPECT_TRUE(v->GetMovedFlag());
    // The end vertex has already been turned by itself. The line's direction must still come out
    // turned once, from (1, 0) to (0, 1), and not a second time to (-1, 0).
    l->ApplyTransform(quarter);
    EXPECT_NEAR(l->GetDirection().StoredX(), 0.0, 1e-12);
    EXPECT_NEAR(l->GetDirection().StoredY(), 1.0, 1e-12);
    EXPECT_TRUE(l->GetMovedFlag());

    // A reference vertex is never moved.
    gsl_Dot dot;
    dot.SetPoint(gsl_Point(5, 5, 0));
    skc_Vertex ref(dot);
    EXPECT_TRUE(ref.IsReferenceVertex());
    ref.ApplyTransform(quarter);
    EXPECT_FALSE(ref.GetMovedFlag());
    // The copy remains a reference vertex but holds a different dot object, so the two never share
    // one through a copy.
    skc_Vertex refCopy(ref);
    EXPECT_TRUE(refCopy.IsReferenceVertex());
    EXPECT_NE(refCopy.GetReferenceDot(), ref.GetReferenceDot());
}

TEST_F(SkcEntities, IntersectionsContainmentAndInterestingLines) {
    skc_Line l(*AddVertex(s, 0, 0), *AddVertex(s, 10, 0));
    skc_Line far(*AddVertex(s, 20, -5), *AddVertex(s, 20, 5));
    cls_xo1DArrayList<gsl_Point> hits;
    // The first line covers x from 0 to 10 and the other stands at x = 20, so they meet only once
    // the bounds are lifted. The failed search leaves the list empty.
    EXPECT_FALSE(l.FindIntersections(&far, true, hits));  // bounded: they do not meet
    EXPECT_EQ(hits.Count(), 0u);
    ASSERT_TRUE(l.FindIntersections(&far, false, hits));  // extended both ways: at (20, 0)
    ASSERT_EQ(hits.Count(), 1u);
    EXPECT_TRUE(hits.Items()[0].IsOn(gsl_Point(20, 0, 0)));
    EXPECT_FALSE(l.FindIntersections(nullptr, false, hits));

    EXPECT_TRUE(l.ContainsPoint(gsl_Point(4, 0, 0)));
    EXPECT_FALSE(l.ContainsPoint(gsl_Point(14, 0, 0)));

    skc_ConstructionLine along, across;
    // `along` follows the line itself, while `across` is perpendicular to it and passes through
    // the given point, which is why (8, 50) lies on it.
    ASSERT_TRUE(l.FindInterestingLines(gsl_Point(8, 0, 0), along, across));
    EXPECT_TRUE(along.GetDirection().IsParallel(gsl_Vector(1, 0, 0)));
    EXPECT_TRUE(across.GetDirection().IsParallel(gsl_Vector(0, 1, 0)));
    EXPECT_TRUE(across.IsPointOn(gsl_Point(8, 50, 0)));
}

TEST_F(SkcEntities, IdsRemappedAndPointersRecovered) {
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 1, 0);
    skc_Line* l = AddLine(s, a, b);
    omi_IntTable<int> vertices;
    vertices.Insert(a->GetID(), 10);
    vertices.Insert(b->GetID(), 11);
    // The copy carries the vertex ids but no pointers. The order for bringing it into use is to
    // remap the ids and then recover the pointers from a sketch; an id the sketch does not hold
    // leaves its pointer null.
    skc_Line copy(*l);
    EXPECT_EQ(copy.GetVertex1(), nullptr);
    copy.RemapIds(vertices);
    EXPECT_EQ(copy.GetVertexId1(), 10);
    EXPECT_EQ(copy.GetVertexId2(), 11);
    copy.RecoverPointersFromIds(s);  // the sketch holds no vertex 10 or 11
    EXPECT_EQ(copy.GetVertex1(), nullptr);

    // Owners: kept under their new ids in their old order, unmapped ones dropped.
    skc_Line* m = AddLine(s, b, AddVertex(s, 2, 0));
    omi_IntTable<int> curves;
    curves.Insert(m->GetID(), l->GetID());
    // The owners of b are l and then m, and the table maps only m, onto l's id. The remap drops
    // l's own entry and renames m's, so the one owner left is m's entry under l's id, with its
    // pointer looked up in the sketch as l.
    skc_Vertex owned(*b);
    EXPECT_EQ(owned.GetOwner(l->GetID()), nullptr);  // keys copied, pointers not
    EXPECT_EQ(owned.NmrOwners(), 2);
    owned.RemapOwners(curves, s);
    ASSERT_EQ(owned.OwnerIdsInOrder().Length(), 1);
    EXPECT_EQ(owned.OwnerIdsInOrder()[0], l->GetID());
    EXPECT_EQ(owned.GetOwner(l->GetID()), l);

    // Constraints: used places remapped by their lookup type; copies have no children.
    skc_Constraint k(a, l, skc_ConstraintType::COINCIDENT);
    k.AddChildConstraint(5);
    omi_IntTable<int> curveMap;
    curveMap.Insert(l->GetID(), 7);
    // The caller owns the clone, hence the unique_ptr. It starts without children or entity
    // pointers, and keeps only the ids and lookup types that the remap below works on.
    std::unique_ptr<skc_Constraint> clone(k.Clone());
    EXPECT_EQ(clone->GetChildIds().Length(), 0);
    EXPECT_EQ(k.GetChildIds().Length(), 1);
    EXPECT_EQ(clone->GetEntity1(), nullptr);
    // Curves and vertices are numbered separately, so the same id can occur in both and each place
    // needs the table of its own type: place 0 turns a's id into 10, place 1 turns the line's into
    // 7. The line is filed under the base type skc_Geom, not under its own class.
    clone->RemapIds(curveMap, vertices);
    EXPECT_EQ(clone->GetEntityId(0), 10);
    EXPECT_EQ(clone->GetEntityId(1), 7);
    EXPECT_EQ(clone->GetEntityType(0), skc_Vertex::TypeId());
    EXPECT_EQ(clone->GetEntityType(1), skc_Geom::TypeId());
    EXPECT_EQ(clone->GetEntityType(2), 1u);
}

TEST_F(SkcEntities, VertexConnectedToASingleCurve) {
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 1, 0);
    skc_Vertex* c = AddVertex(s, 1, 1);
    AddLine(s, a, b);
    EXPECT_TRUE(skc_IsVertexConnectedToSingleGeom(a, &s));
    AddLine(s, b, c);
    EXPECT_FALSE(skc_IsVertexConnectedToSingleGeom(b, &s));  // two owners
    AddVertex(s, 1, 1, skc_DrawType::BG);
    EXPECT_TRUE(skc_IsVertexConnectedToSingleGeom(c, &s));  // a BG vertex there does not count
    // c still has a single owner, so the answer changes purely because another foreground vertex
    // now lies at the same position, even though that vertex carries no curve.
    AddVertex(s, 1, 1);
    EXPECT_FALSE(skc_IsVertexConnectedToSingleGeom(c, &s));
}

TEST(SkcSketchWithAxes, AxesAreTheFirstInternalFixedCurves) {
    std::unique_ptr<skc_Sketch> s(skc_CreateSketchWithXYAxis(nullptr));
    ASSERT_NE(s->X_AXIS(), nullptr);
    EXPECT_EQ(s->X_AXIS()->GetID(), 0);
    EXPECT_EQ(s->Y_AXIS()->GetID(), 1);
    // The flag decides whether internal curves are counted: without them the new sketch looks
    // empty, with them it has its two axes.
    EXPECT_EQ(s->NmrGeoms(false), 0);
    EXPECT_EQ(s->NmrGeoms(true), 2);
    for (const skc_Geom* axis : {s->X_AXIS(), s->Y_AXIS()}) {
        EXPECT_TRUE(axis->IsInternalEntity());
        EXPECT_EQ(axis->GetDrawType(), skc_DrawType::CONS);
        EXPECT_EQ(DCM_status_g(s->GetDcmSystem(), axis->GetDcmNode()), 1);  // fixed
    }
    EXPECT_TRUE(s->X_AXIS()->GetDirection().IsParallel(gsl_Vector(1, 0, 0), 1e-12));
    EXPECT_TRUE(s->Y_AXIS()->GetDirection().IsParallel(gsl_Vector(0, 1, 0), 1e-12));
    // The first user curve follows them; FIXED constraints keep them in place through a solve.
    skc_Line* l = AddLine(*s, AddVertex(*s, 1, 1), AddVertex(*s, 5, 2));
    // The axes already took ids 0 and 1, so user curves start at 2. Vertices do not use up curve
    // ids, although two were added just before.
    EXPECT_EQ(l->GetID(), 2);
    ASSERT_TRUE(s->Evaluate(skc_FullEvaluation));
    EXPECT_EQ(s->NmrGeoms(false), 1);
}

}  // namespace CAE_TEST_FILE
