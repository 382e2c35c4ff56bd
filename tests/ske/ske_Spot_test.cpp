// Spots: duplicates, moves, parameters, and a spot following its vertex through the undo copy.
#include "app/gsl/gsl_Matrix.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Spot.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// The vertex comes first because the spot is built on the vertex's own point, not on a copy; the
// owner is set last because it needs the finished spot.
ske_Spot* AddSpot(ske_Sketch& s, const gsl_Point& p, DrawType type = FOREGROUND) {
    s.SetIdKind(type);
    ske_SkVertex* v = s.AddVertex(p, -1);
    auto* spot = new ske_Spot(v->PointPtr());
    spot->SetDrawType(type);
    s.AddGeom(spot);
    v->SetOwner(spot, 0);
    return spot;
}

TEST(SkeSpot, DuplicatesCompareThePointOnly) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Spot* a = AddSpot(s, P(1, 1));
    ske_Spot* b = AddSpot(s, P(1, 1), CONSTRUCTION);
    ske_Spot* c = AddSpot(s, P(1, 2));
    ske_Spot* background = AddSpot(s, P(1, 1), BACKGROUND);
    ske_Line* line = AddLine(s, P(1, 1), P(3, 3));
    EXPECT_TRUE(a->IsDuplicateOf(b));
    // A spot counts as a duplicate of itself, so callers comparing within one table have to leave
    // out the spot itself.
    EXPECT_TRUE(a->IsDuplicateOf(a));
    EXPECT_FALSE(a->IsDuplicateOf(c));
    // The line starts at the same point, but it is another kind of geometry.
    EXPECT_FALSE(a->IsDuplicateOf(line));
    EXPECT_FALSE(background->IsDuplicateOf(a));
    // A background spot is not a duplicate even of itself, which makes the relation one-sided.
    EXPECT_FALSE(background->IsDuplicateOf(background));
    EXPECT_TRUE(a->IsDuplicateOf(background));  // only this spot's draw type is looked at
}

TEST(SkeSpot, MovesParametersAndTheAbsentEdge) {
    kernel_fixtures::start_modeller_with_attributes(false);
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Spot* spot = AddSpot(s, P(0, 0));
    double x = 0.0, y = 0.0;
    // A spot has one point, so the three moves do the same thing and add up: three steps of (1, 2)
    // end at (3, 6).
    for (bool (ske_Spot::*move)(const gsl_Vector&) : {&ske_Spot::MoveStart, &ske_Spot::MoveEnd, &ske_Spot::Translate}) {
        EXPECT_TRUE((spot->*move)(gsl_Vector(1, 2, 0)));
        x += 1;
        y += 2;
        EXPECT_EQ(spot->GetHandle1st()->Coords().X(), x);  // the vertex's point itself moves
        EXPECT_EQ(spot->GetHandle1st()->Coords().Y(), y);
    }
    for (double t : {0.0, 0.5, 7.0}) EXPECT_TRUE(spot->PointAtParam(t) == P(3, 6)) << t;
    double r[3] = {};
    EXPECT_EQ(spot->GetPolyline(r), 3);
    EXPECT_EQ(r[1], 6.0);
    gsl_Vector t;
    EXPECT_FALSE(spot->PointTangent(P(3, 6), t));
    gsl_Point foot;
    int kind = 0;
    // Projection fails even for a point lying exactly on the spot.
    EXPECT_FALSE(spot->ProjectPoint(P(3, 6), P(3, 6), 1.0f, foot, kind));
    EXPECT_EQ(spot->MakeEdge(0), nullptr);

    // The copy is taken at (3, 6); the move then goes to (8, 11), and the assignment has to bring
    // the spot back.
    ske_Sketch undo(s, 0u);
    spot->Translate(gsl_Vector(5, 5, 0));
    s = undo;
    EXPECT_TRUE(spot->Start() == P(3, 6));
    // The same address, so later moves of the vertex still reach the spot after the restore.
    EXPECT_EQ(&spot->Start(), spot->GetHandle1st()->PointPtr());
}

}  // namespace

}  // namespace CAE_TEST_FILE
