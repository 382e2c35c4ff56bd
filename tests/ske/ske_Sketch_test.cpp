// The old sketch object: grid defaults, settings and the time stamp, the undo copy, identity and
// assignment.
#include <functional>
#include <limits>
#include <memory>

#include "app/gsl/gsl_Matrix.h"
#include "app/omi/omi_Utils.h"
#include "ske/impl/ske_Dim.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// Builds the sketch the tests below start from; a negative grid asks the constructor to derive the
// grid from the sheet. The matrix is a local that is gone on return, so this works only while the
// sketch keeps no pointer to it.
std::unique_ptr<ske_Sketch> NewSketch(double sheet = 100.0, double grid = -1.0) {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, sheet, grid);
}

// A negative grid is replaced by a default, while zero and positive grids are taken as given, so a
// grid of 0.0 stays 0.0. Sheets of 0 and -5 get the smallest step, 0.00001. The last two cases pin
// the place where the series moves up: a sheet of 0.0006 still gives 0.00001, and 0.0007 already
// gives 0.00002.
TEST(SkeSketch, DefaultGridFollowsTheSheetInTheOneTwoFiveSeries) {
    struct Case {
        double sheet, grid, expected;
    } cases[] = {
        {100.0, -1.0, 2.0},   {200.0, -1.0, 5.0},       {1000.0, -1.0, 20.0}, {60.0, -1.0, 1.0},
        {100.0, 0.0, 0.0},    {100.0, 3.5, 3.5},        {0.0, -1.0, 0.00001}, {-5.0, -1.0, 0.00001},
        {0.0006, -1.0, 0.00001}, {0.0007, -1.0, 0.00002},
    };
    for (const Case& c : cases) {
        auto s = NewSketch(c.sheet, c.grid);
        EXPECT_DOUBLE_EQ(s->GetGridSize(), c.expected) << c.sheet << " " << c.grid;
        // The sheet size is stored as passed, even when it is zero or negative; only the derived
        // grid is held at a minimum.
        EXPECT_DOUBLE_EQ(s->GetSheetSize(), c.sheet);
    }
}

// No finite step is in proportion to an infinite sheet, so the search needs an end of its own. The
// test passes when the constructor returns with a huge or infinite grid; a NaN would fail the
// comparison.
TEST(SkeSketch, AnInfiniteSheetEndsTheGridSearch) {
    auto s = NewSketch(std::numeric_limits<double>::infinity(), -1.0);
    EXPECT_GT(s->GetGridSize(), 1e300);
}

TEST(SkeSketch, ANewSketchIsStampedAtItsConstruction) {
    // Read before the construction and compared strictly, so the sketch must take a later counter
    // value than this one.
    const double before = static_cast<double>(omi_gettimecounter());
    auto s = NewSketch();
    EXPECT_GT(s->GetTimeStamp(), before);
    EXPECT_EQ(s->NmrGeoms(), 0);
    EXPECT_EQ(s->GetViewType(), 100);
    EXPECT_TRUE(s->RigidTransform()->IsIdentity());
}

// Refused values (frequency 0, text height -1, precision -1) leave both the default and the stamp
// alone, whereas a text height of 0 is accepted and stamps. Grid size and sheet size do not stamp
// when set singly, but setting the two together does.
TEST(SkeSketch, SettingsStampOnlyWhenTheyChangeADrawnValue) {
    // The last member is a check of the value after the setter has run. For refused input it
    // expects the default; for accepted input, such as the 200 sheet that must give a grid of 5,
    // it expects the new value.
    struct Case {
        const char* what;
        std::function<void(ske_Sketch&)> set;
        bool stamps;
        std::function<bool(const ske_Sketch&)> unchanged;  // null: no value to check
    } cases[] = {
        {"grid frequency 0", [](ske_Sketch& s) { s.SetGridFrequency(0); }, false,
         [](const ske_Sketch& s) { return s.GetGridFrequency() == 1; }},
        {"grid frequency 3", [](ske_Sketch& s) { s.SetGridFrequency(3); }, true, nullptr},
        {"text height -1", [](ske_Sketch& s) { s.SetDimensionTextHeight(-1.0); }, false,
         [](const ske_Sketch& s) { return s.GetDimensionTextHeight() == 12.0; }},
        {"text height 0", [](ske_Sketch& s) { s.SetDimensionTextHeight(0.0); }, true,
         [](const ske_Sketch& s) { return s.GetDimensionTextHeight() == 0.0; }},
        {"precision -1", [](ske_Sketch& s) { s.SetDimensionPrecision(-1); }, false,
         [](const ske_Sketch& s) { return s.GetDimensionPrecision() == 2; }},
        {"precision 4", [](ske_Sketch& s) { s.SetDimensionPrecision(4); }, true, nullptr},
        {"grid size", [](ske_Sketch& s) { s.SetGridSize(7.0); }, false, nullptr},
        {"sheet size", [](ske_Sketch& s) { s.SetSheetSize(7.0); }, false, nullptr},
        {"base box", [](ske_Sketch& s) { s.SetBaseBBox(gsl_BBox(P(0, 0), P(1, 1))); }, false, nullptr},
        {"ip calculations", [](ske_Sketch& s) { s.SetIPCalculationsOn(true); }, false,
         [](const ske_Sketch& s) { return s.GetIPCalculationsOn(); }},
        {"rigid transform", [](ske_Sketch& s) { s.SetRigidTransform(gsl_Matrix()); }, false, nullptr},
        {"grid display", [](ske_Sketch& s) { s.SetGridDisplayOn(false); }, true, nullptr},
        {"constructions display", [](ske_Sketch& s) { s.SetConstructionsDisplayOn(false); }, true, nullptr},
        {"display dimensions", [](ske_Sketch& s) { s.SetDisplayDimensions(false); }, true, nullptr},
        {"sheet and grid", [](ske_Sketch& s) { s.SetSheetGridSize(200.0, -1.0); }, true,
         [](const ske_Sketch& s) { return s.GetGridSize() == 5.0; }},
        {"grid transform", [](ske_Sketch& s) { s.SetSketch2GridTransform(gsl_Matrix()); }, true, nullptr},
    };
    // Each case gets a new sketch, so neither a stamp nor a value can carry over from the setter
    // before it.
    for (const Case& c : cases) {
        auto s = NewSketch();
        const double stamp = s->GetTimeStamp();
        c.set(*s);
        EXPECT_EQ(s->GetTimeStamp() != stamp, c.stamps) << c.what;
        // An empty std::function throws when called, so cases without a value check have to be
        // skipped here.
        if (c.unchanged) {
            EXPECT_TRUE(c.unchanged(*s)) << c.what;
        }
    }
}

TEST(SkeSketch, ColourGoesToAGeometryOrADimensionAndIgnoresOtherIds) {
    auto s = NewSketch();
    ske_Line* line = AddLine(*s, P(0, 0), P(1, 0));
    s->SetIdKind(FOREGROUND);
    // The test does not delete the dimension; after AddDim it is left to the sketch.
    auto* dim = new ske_test::TableDim;
    s->AddDim(dim);
    // Taken after both entities are in place, so the comparison at the end covers the Color calls
    // alone: colouring does not count as a change to the stamp.
    const double stamp = s->GetTimeStamp();
    s->Color(static_cast<int>(line->GetID()), 7);
    s->Color(static_cast<int>(dim->GetID()), 9);
    EXPECT_EQ(line->GetColor(), 7);
    EXPECT_EQ(dim->GetColor(), 9);
    // A vertex id exists in the sketch but names neither a geometry nor a dimension, so it must be
    // ignored just like an id that is not in use.
    s->Color(static_cast<int>(line->GetHandle1stID()), 11);  // a vertex id
    s->Color(4711, 11);                                       // nothing
    EXPECT_EQ(line->GetColor(), 7);
    EXPECT_EQ(dim->GetColor(), 9);
    EXPECT_EQ(s->GetTimeStamp(), stamp);
}

TEST(SkeSketch, InterestingPointAndOpenEndQueriesOutsideTheTablesGiveNothing) {
    auto s = NewSketch();
    gsl_Point p(3, 4, 5), q(6, 7, 8);
    // Arbitrary starting values; a failed query has to leave its output arguments as they were.
    int kind = 42, id = 43;
    // A non-null pointer that is not a geometry. It is only passed along, so a query that followed
    // it before checking the index would read the wrong kind of object.
    ske_Geom* a = reinterpret_cast<ske_Geom*>(&p);
    ske_Geom* b = a;
    // The sketch is empty, so even index 0 lies outside the table, as do the index above it and
    // the negative one.
    for (int index : {0, 1, -1}) {
        EXPECT_FALSE(s->GetInterestingPoint(index, p, kind, q, id, a, b));
        EXPECT_EQ(kind, 42);
        EXPECT_EQ(p.X(), 3.0);
    }
    for (int profile : {0, 1, 2}) {
        EXPECT_EQ(s->GetProfileOpenEnd(profile, false), 0);
        EXPECT_EQ(s->GetProfileOpenEnd(profile, true), 0);
    }
}

// The resize happens on the change from off to on, not on the setting itself, which is why the
// test switches off before each resize it wants to see.
TEST(SkeSketch, AutomaticGridAndSheetFollowTheExtentOnlyWhenSwitchedOn) {
    auto s = NewSketch();
    // Already on: nothing is resized.
    s->SetGridAuto(true);
    EXPECT_DOUBLE_EQ(s->GetGridSize(), 2.0);
    // Off, then on with an empty sketch at the origin: a single point, the grid stays.
    s->SetGridAuto(false);
    s->SetGridAuto(true);
    EXPECT_DOUBLE_EQ(s->GetGridSize(), 2.0);

    AddLine(*s, P(0, 0), P(60, 80));  // a box of diagonal 100
    // Taken after the line is added, which leaves only the automatic resizing between this stamp
    // and the final check.
    const double stamp = s->GetTimeStamp();
    // Taken from the box itself, so the expected values below use the same measure of the extent
    // as the box class does.
    const double size = gsl_BBox(P(0, 0), P(60, 80)).Size();
    s->SetGridAuto(false);
    s->SetSheetAuto(false);
    s->SetGridAuto(true);
    s->SetSheetAuto(true);
    // The sheet becomes twice the extent and the grid one fortieth of that. For an extent of 100
    // this means a sheet of 200 and a grid of 5.
    EXPECT_DOUBLE_EQ(s->GetGridSize(), 2.0 * size / 40.0);
    EXPECT_DOUBLE_EQ(s->GetSheetSize(), 2.0 * size);
    EXPECT_EQ(s->GetTimeStamp(), stamp);
}

TEST(SkeSketch, UndoCopyIsIdenticalUntilEitherChanges) {
    auto s = NewSketch();
    s->SetID(5);
    AddLine(*s, P(0, 0), P(1, 0));
    AddLine(*s, P(1, 0), P(1, 1));
    ske_Sketch copy(*s, 0u);
    EXPECT_EQ(copy.NmrGeoms(), 2);
    // Two lines have four ends, but they share the corner at (1, 0), which leaves three vertices.
    EXPECT_EQ(copy.NmrVertices(), 3);
    // The copy takes over the source's stamp instead of drawing a new one; a fresh stamp would
    // mark it as changed.
    EXPECT_EQ(copy.GetTimeStamp(), s->GetTimeStamp());
    EXPECT_TRUE(s->IsIdenticalTo(copy));
    EXPECT_TRUE(copy.IsIdenticalTo(*s));
    // The copies are new objects that still name the source's vertices.
    EXPECT_NE(copy.GeomAt(0), s->GeomAt(0));
    // A copied line is therefore not self-contained: its handles lead into the source sketch,
    // which has to outlive such use.
    EXPECT_EQ(copy.GeomAt(0)->GetHandle1st(), s->GeomAt(0)->GetHandle1st());
    EXPECT_NE(copy.VertexAt(0), s->VertexAt(0));

    s->SetGridFrequency(4);
    EXPECT_FALSE(s->IsIdenticalTo(copy));

    // A copy of a copy, differing from it in nothing but the sketch id, which alone is enough to
    // break identity.
    ske_Sketch other(copy, 0u);
    other.SetID(6);
    EXPECT_FALSE(other.IsIdenticalTo(copy));
}

TEST(SkeSketch, AssignmentFromTheUndoCopyRestoresTheEntitiesAndIdsNeverRepeat) {
    auto s = NewSketch();
    AddLine(*s, P(0, 0), P(1, 0));
    ske_Line* second = AddLine(*s, P(1, 0), P(1, 1));
    ske_Sketch mark(*s, 0u);

    // An edit after the mark: the corner moves and a third line appears.
    s->GetVert(static_cast<int>(second->GetHandle1stID()))->PointPtr()->Set(2, 0, 0);
    // Moving the vertex's point does not go through the line, so the line is regenerated to match
    // its new start.
    second->Regenerate();
    ske_Line* third = AddLine(*s, P(5, 5), P(6, 6));
    // Kept for the last check, which compares a fresh id with one handed out after the mark.
    const unsigned int lastId = third->GetHandle2ndID();

    const double before = s->GetTimeStamp();
    *s = mark;
    EXPECT_GT(s->GetTimeStamp(), before);
    // Assignment writes values into the objects already in the table, so pointers held by callers
    // stay valid.
    EXPECT_EQ(s->GeomAt(1), second);  // this sketch's objects are kept
    // The corner is back from x = 2 to x = 1, and the length is again that from (1, 0) to (1, 1).
    EXPECT_EQ(second->Start().X(), 1.0);
    EXPECT_DOUBLE_EQ(second->GetLength(), 1.0);
    // The third line has no counterpart in the mark. It is doomed rather than removed, so the
    // table still holds three geometries while two are visible.
    EXPECT_EQ(third->GetDrawType(), DOOMED);
    EXPECT_EQ(s->NmrGeoms(), 3);
    EXPECT_EQ(s->NmrVisibleGeoms(), 2);

    // The assignment copies no counter: new ids follow the last one handed out.
    s->SetIdKind(FOREGROUND);
    EXPECT_GT(s->NextId(), lastId);
}

TEST(SkeSketch, SelfAssignmentChangesNothing) {
    auto s = NewSketch();
    AddLine(*s, P(0, 0), P(1, 0));
    const double stamp = s->GetTimeStamp();
    ske_Sketch& same = *s;
    *s = same;
    // Assignment from another sketch takes a new stamp, so an unchanged one shows that assigning
    // to itself is a case of its own.
    EXPECT_EQ(s->GetTimeStamp(), stamp);
    EXPECT_EQ(s->NmrVisibleGeoms(), 1);
}

TEST(SkeSketch, AssignmentStopsAtAKindMismatchOrWhereThisTableRunsOut) {
    // Kind mismatch at position 0: nothing after it assigned, nothing doomed, no stamp.
    {
        auto source = NewSketch();
        AddLine(*source, P(0, 0), P(1, 0));
        auto target = NewSketch();
        target->SetIdKind(FOREGROUND);
        // Position 0 holds another kind here and a line in the source; geometries are paired by
        // position.
        target->AddGeom(new OtherKind);
        AddLine(*target, P(3, 3), P(4, 4));
        const double stamp = target->GetTimeStamp();
        *target = *source;
        EXPECT_EQ(target->GetTimeStamp(), stamp);
        // The target holds one geometry more than the source. A completed assignment would have
        // doomed the extra one, so two visible geometries show that it stopped first.
        EXPECT_EQ(target->NmrVisibleGeoms(), 2);
        EXPECT_EQ(target->GeomAt(1)->Start().X(), 3.0);
    }
    // This sketch has fewer geometries than the source: the same stop, never a read past it.
    {
        auto source = NewSketch();
        AddLine(*source, P(0, 0), P(1, 0));
        AddLine(*source, P(1, 0), P(1, 1));
        auto target = NewSketch();
        AddLine(*target, P(0, 0), P(2, 0));
        const double stamp = target->GetTimeStamp();
        *target = *source;
        EXPECT_EQ(target->GetTimeStamp(), stamp);
        // The source's second line is not appended: assignment does not create geometries that the
        // target lacks.
        EXPECT_EQ(target->NmrGeoms(), 1);
    }
    // Fewer vertices than the source (geometries match): the same, and the lines still stand on
    // their vertices' points, which took the source's values.
    {
        auto target = NewSketch();
        ske_Line* line = AddLine(*target, P(0, 0), P(2, 0));
        ske_Sketch mark(*target, 0u);
        mark.AddVertex(P(9, 9), -1);                    // the mark holds one vertex more
        // Moves the end from x = 2 to x = 5, so that the restored value can be told from the
        // edited one.
        line->GetHandle2nd()->PointPtr()->Set(5, 0, 0);  // an edit after the mark
        const double stamp = target->GetTimeStamp();
        *target = mark;
        // An unchanged stamp does not mean unchanged content here: the vertex value below was
        // copied before the stop.
        EXPECT_EQ(target->GetTimeStamp(), stamp);
        // Compares addresses, not values: the line's end must still be the very point its vertex
        // holds.
        EXPECT_EQ(&line->End(), &line->GetHandle2nd()->Coords());
        EXPECT_EQ(line->End().X(), 2.0);
    }
}

TEST(SkeSketch, VisibleVerticesSkipDoomedOnesAndThoseOfTemporaryLines) {
    auto s = NewSketch();
    AddLine(*s, P(0, 0), P(1, 0));
    AddLine(*s, P(5, 5), P(6, 5), TEMP_CONSTRUCTION);
    s->AddVertex(P(9, 9), -1);  // no owner yet: still counted
    s->VertexAt(0)->SetDrawType(DOOMED_VERTEX);
    EXPECT_EQ(s->NmrVertices(), 5);
    // Five vertices less the doomed one and the two of the temporary line leave two: the other end
    // of the first line and the unowned vertex.
    EXPECT_EQ(s->NmrVisibleVertices(), 2);
}

TEST(SkeSketch, GeometryDisplayDataListsTheLiveGeometryWithTheirPolylines) {
    auto s = NewSketch();
    // Starts at -1 so that the zero below must have been written by the call.
    int n = -1;
    ske_Geom** geoms = nullptr;
    int *ids = nullptr, *colours = nullptr, *drawTypes = nullptr, *ends = nullptr;
    double* polylines = nullptr;
    s->GetGeomDisplayData(n, geoms, ids, colours, drawTypes, ends, polylines);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(geoms, nullptr);

    AddLine(*s, P(0, 0), P(1, 0));
    // Doomed at once, so it must leave no gap: the third line moves up to index 1 in the arrays.
    AddLine(*s, P(1, 0), P(1, 1), CONSTRUCTION)->SetDrawType(DOOMED);
    ske_Line* last = AddLine(*s, P(1, 1), P(0, 1));
    s->GetGeomDisplayData(n, geoms, ids, colours, drawTypes, ends, polylines);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(geoms[1], last);
    EXPECT_EQ(ids[1], static_cast<int>(last->GetID()));
    EXPECT_EQ(colours[0], 1);
    // The ends are running totals of points, not of doubles: the first polyline has two points and
    // the second ends at four.
    EXPECT_EQ(ends[0], 2);
    EXPECT_EQ(ends[1], 4);
    // Each point takes three doubles, so index 6 is the x of the third point, the start (1, 1) of
    // the second listed line, and index 10 is the y of the fourth point, its end (0, 1).
    EXPECT_EQ(polylines[6], 1.0);
    EXPECT_EQ(polylines[10], 1.0);
    // The caller frees the six arrays. The geometries that the first one points to still belong to
    // the sketch.
    delete[] geoms;
    delete[] ids;
    delete[] colours;
    delete[] drawTypes;
    delete[] ends;
    delete[] polylines;
}

}  // namespace

}  // namespace CAE_TEST_FILE
