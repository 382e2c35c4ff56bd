// The geometry base: draw types and colours, the enumerations, handles, detaching a shared
// vertex, and the base projection.
#include <memory>

#include "aci/impl/aci_caxWire.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_ValueErrorException.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "fixtures/model_start.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// Checks what all sketch geometry shares, mostly through plain lines and through two small kinds
// for the projection. Lines that end at the same place in a sketch share one vertex, and the
// handle tests follow how a line and its vertices record each other. The other tests need no
// modeller; the projection test starts it because it works on a kernel edge.
TEST(SkeGeom, DrawTypesSetTheirColours) {
    gsl_Point a(0, 0, 0), b(1, 0, 0);
    ske_Line line(&a, &b);
    EXPECT_EQ(line.GetColor(), 1);
    // Only FOREGROUND gives 1 and only the two lasting construction types give 3.
    // TEMP_CONSTRUCTION and FOREGROUND_NEW give 5 like the rest, despite their names.
    const struct {
        DrawType type;
        int colour;
    } cases[] = {{FOREGROUND, 1},       {CONSTRUCTION, 3},     {CENTERLINE_CONSTRUCTION, 3},
                 {BACKGROUND, 5},       {DOOMED, 5},           {TEMP_CONSTRUCTION, 5},
                 {TWISTCENTER_SPOT, 5}, {FOREGROUND_NEW, 5}};
    for (const auto& c : cases) {
        line.SetDrawType(c.type);
        EXPECT_EQ(line.GetColor(), c.colour) << c.type;
        EXPECT_EQ(line.GetDrawType(), c.type);
    }
    line.SetColor(7);
    EXPECT_EQ(line.GetColor(), 7);
}

TEST(SkeGeom, EnumerationsHaveTheirStoredNamesAndValues) {
    const struct {
        const omu_PrimEnumBase::PrimEnumTableEl* rows;
        std::vector<std::pair<const char*, int>> expected;
    } tables[] = {
        {ske_DrawTypeEnum::Rows(),
         {{"FOREGROUND", 0},
          {"BACKGROUND", 1},
          {"CONSTRUCTION", 2},
          {"DOOMED", 3},
          {"TEMP_CONSTRUCTION", 4},
          {"CENTERLINE_CONSTRUCTION", 5},
          {"TWISTCENTER_SPOT", 6},
          {"FOREGROUND_NEW", 7}}},
        {ske_SkVDrawTypeEnum::Rows(), {{"NORMAL_VERTEX", 0}, {"DOOMED_VERTEX", 1}}},
        {ske_AxisEndTypeEnum::Rows(), {{"UNDEFINED", 0}, {"END1", 1}, {"END2", 2}}},
    };
    for (const auto& t : tables) {
        std::size_t i = 0;
        // A row with a null name ends the table. The check inside the loop stops at a surplus row
        // before the expected list is overrun, and the count after the loop catches a missing one.
        for (; t.rows[i].name; ++i) {
            ASSERT_LT(i, t.expected.size());
            EXPECT_STREQ(t.rows[i].name, t.expected[i].first);
            EXPECT_EQ(t.rows[i].value, t.expected[i].second);
        }
        EXPECT_EQ(i, t.expected.size());
    }
    EXPECT_EQ(ske_DrawTypeEnum(cow_String("CENTERLINE_CONSTRUCTION")).Get(), CENTERLINE_CONSTRUCTION);
    // Names are matched with their case. The next line tries 3, one past END2, so numbers outside
    // the table are refused as well.
    EXPECT_THROW(ske_DrawTypeEnum(cow_String("foreground")), omu_ValueErrorException);
    EXPECT_THROW(ske_AxisEndTypeEnum(static_cast<ske_AxisEndType>(3)), omu_ValueErrorException);
}

TEST(SkeGeom, HandlesKeepTheirIdsInStep) {
    gsl_Point a(0, 0, 0), b(1, 0, 0);
    ske_Line line(&a, &b);
    ske_SkVertex v(a, -1);
    v.SetID(17);
    line.SetHandle1st(&v);
    EXPECT_EQ(line.GetHandle1stID(), 17u);
    line.SetHandle1st(nullptr);
    EXPECT_EQ(line.GetHandle1st(), nullptr);
    // Clearing the handle must also reset the stored id to 0, or the line would go on naming a
    // vertex it no longer has.
    EXPECT_EQ(line.GetHandle1stID(), 0u);
}

TEST(SkeGeom, DetachHandleGivesAGeometryAVertexOfItsOwn) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Line* a = AddLine(s, P(0, 0), P(1, 0));
    ske_Line* b = AddLine(s, P(1, 0), P(1, 1));
    // The first line's end and the second line's start are both (1, 0), so AddLine gives them one
    // vertex: three vertices for two lines.
    ske_SkVertex* corner = a->GetHandle2nd();
    ASSERT_EQ(corner, b->GetHandle1st());
    ASSERT_EQ(corner->UseCount(), 2);

    // Only this geometry uses it: nothing changes.
    ske_SkVertex* start = a->GetHandle1st();
    EXPECT_EQ(a->DetachHandle(start, &s), start);
    // The corner is shared, but without a sketch there is nowhere to add a new vertex, so the old
    // one is returned unchanged.
    EXPECT_EQ(a->DetachHandle(corner, nullptr), corner);
    EXPECT_EQ(s.NmrVertices(), 3);

    ske_SkVertex* fresh = a->DetachHandle(corner, &s);
    ASSERT_NE(fresh, corner);
    EXPECT_EQ(s.NmrVertices(), 4);
    EXPECT_EQ(corner->UseCount(), 1);
    // Owners are counted from 1. With the first line gone, the second one moves up to be the only
    // owner.
    EXPECT_EQ(corner->Owner(1), b);
    EXPECT_EQ(b->GetHandle1st(), corner);
    EXPECT_EQ(a->GetHandle2nd(), fresh);
    EXPECT_EQ(a->GetHandle2ndID(), fresh->GetID());
    EXPECT_EQ(fresh->Owner(1), a);
    // The new vertex takes over the role it replaces: -2 marks the second handle, here the line's
    // end.
    EXPECT_EQ(fresh->HandleType(1), -2);
    EXPECT_TRUE(fresh->Coords() == corner->Coords());
    // The line now follows its own vertex.
    fresh->PointPtr()->Set(3, 0, 0);
    EXPECT_TRUE(a->Regenerate());
    EXPECT_DOUBLE_EQ(a->GetLength(), 3.0);
    EXPECT_EQ(b->Start().X(), 1.0);
}

TEST(SkeGeom, AssignmentCopiesTheDescriptorOrLeavesNone) {
    gsl_Point a(0, 0, 0), b(1, 0, 0);
    ske_Line with(&a, &b), without(&a, &b);
    with.SetEdgeDescriptor(new geu_EdgeDescriptor);
    ske_Line copy(with);
    ASSERT_NE(copy.EdgeDescriptor(), nullptr);
    // Each line needs a descriptor of its own; the copy duplicates it and does not share the
    // pointer.
    EXPECT_NE(copy.EdgeDescriptor(), with.EdgeDescriptor());
    EXPECT_NE(copy.BaseUid(), with.BaseUid());
    with = without;
    EXPECT_EQ(with.EdgeDescriptor(), nullptr);
}

// A kind that takes the base projection: a straight kernel edge from its start to its end.
class EdgeKind : public OtherKind {
public:
    // Builds a new edge on each call, from the origin along (4, 0, 0), so that it ends at (4, 0).
    cax_EDGE* MakeEdge(int) const override {
        cax_Point s{0, 0, 0};
        cax_Vector v{4, 0, 0};
        auto* e = new cax_EDGE{nullptr};
        cax_Wire_MakeStraight(&s, &v, 0, e);
        return e;
    }
};

TEST(SkeGeom, BaseProjectionAcceptsAFootWithinTheToleranceOfTheCursor) {
    kernel_fixtures::start_modeller_with_attributes(false);
    EdgeKind g;
    // The nines are a marker: if they are still there after a refused projection, the output was
    // left alone.
    gsl_Point foot(9, 9, 9);
    int kind = 0;
    // The foot of (1, 2) is (1, 0); the cursor 0.5 above it.
    EXPECT_TRUE(g.ProjectPoint(P(1, 0.5), P(1, 2), 0.5f, foot, kind));
    EXPECT_NEAR(foot.X(), 1.0, 1e-9);
    EXPECT_NEAR(foot.Y(), 0.0, 1e-9);
    EXPECT_EQ(kind, 6);
    foot = gsl_Point(9, 9, 9);
    // The second point is the one projected, but the tolerance is measured from the first. A
    // distance of exactly 0.5 was accepted above; 0.51 is refused.
    EXPECT_FALSE(g.ProjectPoint(P(1, 0.51), P(1, 2), 0.5f, foot, kind));
    EXPECT_EQ(foot.X(), 9.0);
    OtherKind none;
    // Without the MakeEdge override the projection fails, even with the cursor at the former foot
    // and a wider tolerance.
    EXPECT_FALSE(none.ProjectPoint(P(1, 0), P(1, 2), 1.0f, foot, kind));
}

}  // namespace

}  // namespace CAE_TEST_FILE
