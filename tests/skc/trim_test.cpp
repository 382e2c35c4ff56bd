// Trimming, extending, breaking and auto-trimming sketch curves: the fetch forms (previews that
// change nothing and leak no kernel edge), the applying forms (the curve replaced through the
// geometry factory, its constraints and dimensions gone, neighbours joined), the messages of
// refused curves, the crossing cache, and a refused creation that leaves the sketch as it was.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/cmdC/cmdC_WIP.h"
#include "cax/impl/cax_GslConvert.h"
#include "kernel/bulletin.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_TrimExtend.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

namespace {

// Keeps error texts and drops other kinds of event, so an empty list means that no error was
// posted, not that nothing was.
struct ErrorSink : cmdC_WIPSink {
    std::vector<std::string> errors;
    void Post(const cmdC_WIPEvent& e) override {
        // The text is copied into a string of its own, since the view refers to storage the event
        // may not keep after this call.
        if (e.kind == cmdC_WIPEvent::kError) errors.emplace_back(e.text.View());
    }
};

// Every curve as its kind, draw type and end points, and the counts of the rest: what a refused
// or preview-only edit must leave exactly as it was.
std::string Signature(skc_Sketch& s) {
    // Coordinates are written with six decimals, so movements well below a millionth do not show.
    std::string out;
    for (int id : s.GetGeomIds(true)) {
        skc_Geom* g = s.GetGeom(id);
        out += std::to_string(id) + ":" + std::to_string(g->DynTypeId()) + "/" +
               std::to_string(static_cast<int>(g->GetDrawType()));
        for (int i = 0; i < g->NmrVertices(); ++i)
            if (const skc_Vertex* v = g->ConstGetVertex(i))
                out += " v" + std::to_string(v->GetID()) + "(" + std::to_string(v->Coords().X()) + "," +
                       std::to_string(v->Coords().Y()) + ")";
        out += "; ";
    }
    // The id counter is part of the text, so an edit that makes a curve and deletes it again is
    // still noticed unless it also gives the id back.
    out += "vertices " + std::to_string(s.NmrVertices()) + " constraints " + std::to_string(s.NmrConstraints(true)) +
           " dims " + std::to_string(s.NmrDimensions()) + " next " + std::to_string(s.LastGeomId());
    return out;
}

// The kernel entities alive once the history has let go of the deleted ones it keeps for
// rolling back.
std::size_t Live() {
    kernel_clear_history();
    return kernel_live_entity_count();
}

// A function that returns a value cannot use the ASSERT forms, which return nothing. The point
// starts as zeros, so a failed call yields the origin and a recorded failure.
gsl_Point Start(cax_EDGE* e) {
    cax_Point p{};
    EXPECT_EQ(cax_Edge_GetStartPoint(e, &p), 0);
    return CaxToGsl(p);
}
gsl_Point End(cax_EDGE* e) {
    cax_Point p{};
    EXPECT_EQ(cax_Edge_GetEndPoint(e, &p), 0);
    return CaxToGsl(p);
}

class SkcTrim : public ::testing::Test {
protected:
    // The sink is a member of the fixture, and TearDown runs before members are destroyed, so the
    // singleton is not left pointing at a dead one.
    void SetUp() override { cmdC_WIP::Get().SetSink(&sink); }
    void TearDown() override { cmdC_WIP::Get().SetSink(nullptr); }

    skc_Geom* Line(double x1, double y1, double x2, double y2, skc_DrawType type = skc_DrawType::FG) {
        // The factory answers with an id, negative on failure. The pointer returned here belongs
        // to the sketch and goes stale once an edit deletes the curve, which is why the tests
        // store ids before editing.
        const int id = f.CreateLine(gsl_Point(x1, y1, 0), gsl_Point(x2, y2, 0), type, false);
        EXPECT_GE(id, 0);
        return s.GetGeom(id);
    }
    // The curves made since `from`, as their end points ("(x1,y1)-(x2,y2)"), in id order.
    std::vector<std::string> LinesFrom(int from) {
        // Vertices 0 and 1 are taken as the two ends, which holds for lines. The %g format rounds
        // to six significant digits, so a crossing computed as 6.0000000001 still prints as 6 and
        // can be compared as text.
        std::vector<std::string> out;
        for (int id : s.GetGeomIds(true))
            if (id >= from) {
                const skc_Geom* g = s.ConstGetGeom(id);
                const gsl_Point& a = g->ConstGetVertex(0)->Coords();
                const gsl_Point& b = g->ConstGetVertex(1)->Coords();
                char text[96];
                std::snprintf(text, sizeof text, "(%g,%g)-(%g,%g)", a.X(), a.Y(), b.X(), b.Y());
                out.emplace_back(text);
            }
        return out;
    }
    // The edges of a fetch: deleted here, after which no kernel entity of the fetch remains.
    void Release(std::initializer_list<cax_EDGE*> edges) {
        // An edge the fetch did not fill is null and is skipped. The wrappers live on the test's
        // stack, so the kernel edge is all there is to delete.
        for (cax_EDGE* e : edges)
            if (e->edge) cax_Edge_Delete(e);
    }

    ErrorSink sink;
    skc_Sketch s;
    // Holds the address of the sketch, which must therefore be declared before it. The tests start
    // a case by assigning a fresh sketch into the same object, so this pointer stays valid.
    skc_GeomFactory f{&s, skc_AnyVertex};
};

// A factory that refuses the n-th creation (from 1) of the engine.
class RefusingTrim : public skc_TrimExtend {
public:
    // Passes false for the crossings, so they are worked out when needed and not in the
    // constructor.
    RefusingTrim(skc_Sketch* sketch, int refuse) : skc_TrimExtend(sketch, false), m_Refuse(refuse) {}
    int Calls() const { return m_Calls; }

protected:
    int CreateCurve(cax_EDGE& edge, skc_DrawType type) override {
        // The refused call is counted too and never reaches the real creation; calls before and
        // after it do. Refusing 2 thus lets a first piece really be made before the failure.
        return ++m_Calls == m_Refuse ? -1 : skc_TrimExtend::CreateCurve(edge, type);
    }

private:
    int m_Refuse;
    int m_Calls = 0;
};

}  // namespace

TEST_F(SkcTrim, TrimShortensAndExtendLengthens) {
    struct Case {
        const char* name;
        double x2;         // the curve runs from (0, 0) to (x2, 0)
        double pick;       // x of the pick on the curve
        bool trim;
        const char* line;  // the line made
    };
    // The boundary stands at x = 6. A trim keeps the side that was picked: 2 keeps 0 to 6, 8 keeps
    // 6 to 10. A curve ending at 4 does not reach the boundary, so it is extended instead.
    const Case cases[] = {
        {"trim", 10, 2, true, "(0,0)-(6,0)"},
        {"trim keeping the other side", 10, 8, true, "(6,0)-(10,0)"},
        {"extend", 4, 3, false, "(0,0)-(6,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skc_Sketch fresh;
        // The sketch is assigned over, not replaced, so the factory's pointer to it still holds.
        s = fresh;
        skc_Geom* curve = Line(0, 0, c.x2, 0);
        skc_Geom* boundary = Line(6, -5, 6, 5);
        const int perpendicular = skc_DimFactory(s).CreateConstraint(curve, boundary, skc_ConstraintType::PERPENDICULAR, false);
        // Gives the old curve a dimension as well as a constraint, so that the edit has both to
        // clear away.
        ASSERT_GE(skc_DimFactory(s).CreateObliqueDimension(*curve->GetVertex(0), *curve->GetVertex(1), false), 0);
        ASSERT_NE(s.GetConstraint(perpendicular), nullptr);
        // The pointers cannot be relied on after the edit, so the checks below go by id.
        const int curveId = curve->GetID(), boundaryId = boundary->GetID();
        const std::string before = Signature(s);
        const std::size_t live = Live();

        skc_TrimExtend engine(&s, false);
        cax_EDGE result{nullptr};
        // Starts as the opposite of the expected answer, so the check fails if the fetch does not
        // set it.
        bool isTrim = !c.trim;
        ASSERT_TRUE(engine.TrimExtendFetch(curve, boundary, gsl_Point(c.pick, 0, 0), gsl_Point(6, 0.5, 0), &result, isTrim));
        EXPECT_EQ(isTrim, c.trim);
        EXPECT_EQ(Signature(s), before);
        // The fetched edge belongs to the caller. It must be deleted before the count, or it would
        // look like a leak.
        Release({&result});
        EXPECT_EQ(Live(), live);

        // Despite its name this is the id the next curve will get, so curves with ids from here on
        // are the ones the edit made.
        const int next = s.LastGeomId();
        ASSERT_TRUE(engine.TrimExtend(curve, boundary, gsl_Point(c.pick, 0, 0), gsl_Point(6, 0.5, 0)));
        EXPECT_EQ(s.GetGeom(curveId), nullptr);
        // Comparing the whole list also proves that exactly one curve was made.
        EXPECT_EQ(LinesFrom(next), std::vector<std::string>{c.line});
        EXPECT_NE(s.GetGeom(boundaryId), nullptr);
        EXPECT_EQ(s.NmrDimensions(), 0);  // the dimension and the constraint went with the old curve
        EXPECT_EQ(s.GetConstraint(perpendicular), nullptr);
        // The new end at the boundary is a vertex of its own; its other end a vertex as before.
        EXPECT_EQ(s.NmrVertices(), 4);
    }
    // Checked once for all cases: the sink is not cleared between them, so an error in an earlier
    // case would still be here.
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SkcTrim, ClosedAndZeroLengthCurvesAreRefusedWithTheirMessage) {
    const int circle = f.CreateCircle(gsl_Point(0, 0, 0), gsl_Point(3, 0, 0), skc_DrawType::FG, false);
    const int ellipse = f.CreateEllipse(gsl_Point(20, 0, 0), gsl_Point(24, 0, 0), gsl_Point(20, 2, 0), skc_DrawType::FG, false);
    ASSERT_GE(circle, 0);
    ASSERT_GE(ellipse, 0);
    // This line really crosses the circle of radius 3, so the circle is refused for being closed
    // and not for want of a crossing.
    skc_Geom* boundary = Line(1, -5, 1, 5);
    // A line whose ends coincide (the factory would refuse it; a damaged sketch may hold one).
    skc_Vertex* a = skc_test::AddVertex(s, 40, 0);
    skc_Vertex* b = skc_test::AddVertex(s, 40, 0);
    // Built from two separate vertices at one place, without going through the factory. The line
    // has two ends but no length.
    skc_Line* zero = skc_test::AddLine(s, a, b);
    const std::string before = Signature(s);
    const std::size_t live = Live();

    skc_TrimExtend engine(&s, false);
    struct Case {
        skc_Geom* curve;
        skc_Geom* boundary;
        const char* error;
    };
    // The zero-length line appears once as the curve and once as the boundary, since the two roles
    // have different messages.
    const Case cases[] = {
        {s.GetGeom(circle), boundary, "Use Auto Trim for closed geometry. Closed geometry cannot be extended"},
        {s.GetGeom(ellipse), boundary, "Use Auto Trim for closed geometry. Closed geometry cannot be extended"},
        {zero, boundary, "Zero length sketch geometry cannot be extended or trimmed."},
        {boundary, zero, "Zero length sketch geometry cannot be trimmed against."},
    };
    for (const Case& c : cases) {
        sink.errors.clear();
        cax_EDGE result{nullptr};
        bool isTrim = false;
        EXPECT_FALSE(engine.TrimExtendFetch(c.curve, c.boundary, gsl_Point(2, 0, 0), gsl_Point(1, 0, 0), &result, isTrim));
        // A refused fetch hands out no edge, so there is nothing to release here.
        EXPECT_EQ(result.edge, nullptr);
        EXPECT_FALSE(engine.TrimExtend(c.curve, c.boundary, gsl_Point(2, 0, 0), gsl_Point(1, 0, 0)));
        // The fetch and the applying form each post the message once, hence two copies.
        EXPECT_EQ(sink.errors, (std::vector<std::string>{c.error, c.error}));
        EXPECT_EQ(Signature(s), before);
    }
    // Counted after all the cases, so an edge left behind by any of the refusals would show.
    EXPECT_EQ(Live(), live);
}

TEST_F(SkcTrim, ExtendingToASplineItMissesGoesToThePickSideFirst) {
    // A U under the line: its extension meets the spline beyond either end.
    const gsl_Point through[5] = {gsl_Point(-2, 4, 0), gsl_Point(-1, -2, 0), gsl_Point(2, -4, 0), gsl_Point(5, -2, 0),
                                  gsl_Point(6, 4, 0)};
    // The spline crosses y = 0 between x = -2 and -1 and again between 5 and 6. The line from 0 to
    // 4 lies between the two, so it can reach the spline by growing at either end.
    const int spline = f.CreateSpline(through, 5, skc_DrawType::FG, false);
    ASSERT_GE(spline, 0);
    skc_TrimExtend engine(&s, false);
    for (const bool nearEnd : {true, false}) {
        SCOPED_TRACE(nearEnd ? "pick near the end" : "pick near the start");
        // Made anew in each pass and deleted at its end, so the second pick starts from the same
        // line.
        skc_Geom* line = Line(0, 0, 4, 0);
        const std::size_t live = Live();
        cax_EDGE result{nullptr};
        // Set to true beforehand, so that the extension has to turn it to false.
        bool isTrim = true;
        const gsl_Point pick(nearEnd ? 3.5 : 0.5, 0, 0);
        ASSERT_TRUE(engine.TrimExtendFetch(line, s.GetGeom(spline), pick, gsl_Point(nearEnd ? 5.5 : -1.5, 0, 0), &result, isTrim));
        EXPECT_FALSE(isTrim);
        const gsl_Point a = Start(&result), b = End(&result);
        // The end away from the pick must not move. The new end is tested loosely here because the
        // crossing has no round value; lying on the spline is tested further down.
        if (nearEnd) {
            EXPECT_NEAR(a.X(), 0.0, 1e-6);
            EXPECT_GT(b.X(), 4.5);
        } else {
            EXPECT_LT(a.X(), -0.5);
            EXPECT_NEAR(b.X(), 4.0, 1e-6);
        }
        // The new end lies on the spline.
        const gsl_Point reached = nearEnd ? b : a;
        EXPECT_TRUE(s.GetGeom(spline)->IsPointOn(reached)) << reached.X() << "," << reached.Y();
        Release({&result});
        EXPECT_EQ(Live(), live);
        omi_BlkBitVect geoms, none;
        geoms.Set(line->GetID());
        // The fetch changed nothing, so the line is still in the sketch and has to be removed by
        // hand.
        s.Delete(geoms, none, none, none);
    }
}

TEST_F(SkcTrim, BreakSplitsAtTheCrossingNearestThePickOnTheCutter) {
    struct Case {
        const char* name;
        bool circleCutter;  // else a short vertical line above the curve, extended to reach it
        double pickX;       // x of the pick on the cutter
        skc_DrawType type;
        double at;          // x of the break
    };
    // The circle about (5, 0) with radius 3 cuts the curve at x = 2 and x = 8. A pick at 7.5 is
    // nearer to 8, one at 2.5 nearer to 2. The short cutter runs from y = 1 to 3 and meets the
    // curve at x = 5 when prolonged.
    const Case cases[] = {
        {"circle, right crossing", true, 7.5, skc_DrawType::FG, 8},
        {"circle, left crossing", true, 2.5, skc_DrawType::FG, 2},
        {"user construction", true, 7.5, skc_DrawType::USER_CONS, 8},
        {"cutter that does not reach", false, 5, skc_DrawType::USER_CONS, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skc_Sketch fresh;
        s = fresh;
        // Ends where the curve begins, so the first piece has a vertex to join.
        skc_Geom* neighbour = Line(0, 5, 0, 0);
        skc_Geom* curve = Line(0, 0, 10, 0, c.type);
        const int cutterId = c.circleCutter ? f.CreateCircle(gsl_Point(5, 0, 0), gsl_Point(8, 0, 0), skc_DrawType::FG, false)
                                            : Line(5, 1, 5, 3)->GetID();
        const int horizontal = skc_DimFactory(s).CreateConstraint(curve, neighbour, skc_ConstraintType::PERPENDICULAR, false);
        ASSERT_NE(s.GetConstraint(horizontal), nullptr);
        const int sharedVertex = neighbour->GetVertex(1)->GetID();
        const std::string before = Signature(s);
        const std::size_t live = Live();

        skc_TrimExtend engine(&s, false);
        cax_EDGE first{nullptr}, second{nullptr};
        gsl_Point at;
        const gsl_Point pick(c.pickX, c.circleCutter ? 3 : 2, 0);
        // The pick on the curve is at x = 9 in all cases. The break at x = 2 therefore shows that
        // the pick on the cutter decides.
        ASSERT_TRUE(engine.BreakFetch(curve, s.GetGeom(cutterId), gsl_Point(9, 0, 0), pick, &first, &second, at));
        EXPECT_NEAR(at.X(), c.at, 1e-6);
        EXPECT_NEAR(End(&first).X(), c.at, 1e-6);
        EXPECT_NEAR(Start(&second).X(), c.at, 1e-6);
        EXPECT_EQ(Signature(s), before);
        // Both pieces were handed out, so both are deleted before the count.
        Release({&first, &second});
        EXPECT_EQ(Live(), live);

        const int next = s.LastGeomId();
        ASSERT_TRUE(engine.Break(curve, s.GetGeom(cutterId), gsl_Point(9, 0, 0), pick));
        char l1[64], l2[64];
        std::snprintf(l1, sizeof l1, "(0,0)-(%g,0)", c.at);
        std::snprintf(l2, sizeof l2, "(%g,0)-(10,0)", c.at);
        // The pieces are made in the direction of the curve, the first getting the lower id; the
        // lookups below depend on that order.
        ASSERT_EQ(LinesFrom(next), (std::vector<std::string>{l1, l2}));
        const skc_Geom* a = s.ConstGetGeom(next);
        const skc_Geom* b = s.ConstGetGeom(next + 1);
        // Both pieces must keep the draw type of the curve they replace, which the construction
        // cases put to the test.
        EXPECT_EQ(a->GetDrawType(), c.type);
        EXPECT_EQ(b->GetDrawType(), c.type);
        // The pointers are compared, so two separate vertices at the same place would not pass.
        EXPECT_EQ(a->ConstGetVertex(1), b->ConstGetVertex(0));           // they meet at the break
        EXPECT_EQ(a->ConstGetVertex(0)->GetID(), sharedVertex);          // and join the neighbour
        EXPECT_EQ(s.GetConstraint(horizontal), nullptr);                 // the perpendicular went
    }
}

TEST_F(SkcTrim, AutoTrimRemovesTheStretchBetweenTheCrossingsAboutThePick) {
    struct Case {
        const char* name;
        double pick;
        bool crossers;
        std::vector<std::string> kept;
        const char* removed;  // null: the whole curve
    };
    // The crossers stand at x = 3 and x = 7. A pick at 5 takes out the stretch between them and
    // leaves two pieces; at 1 or 9 the stretch reaches the end of the curve and one piece is left.
    // Without crossings nothing is left.
    const Case cases[] = {
        {"middle", 5, true, {"(0,0)-(3,0)", "(7,0)-(10,0)"}, "(3,0)-(7,0)"},
        {"near the start", 1, true, {"(3,0)-(10,0)"}, "(0,0)-(3,0)"},
        {"near the end", 9, true, {"(0,0)-(7,0)"}, "(7,0)-(10,0)"},
        {"nothing crosses", 5, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skc_Sketch fresh;
        s = fresh;
        // The shared corner at (0, 0), owned by a neighbour that is not trimmed.
        const int corner = Line(0, 5, 0, 0)->GetVertex(1)->GetID();
        skc_Geom* curve = Line(0, 0, 10, 0);
        if (c.crossers) {
            Line(3, -5, 3, 5);
            Line(7, -5, 7, 5);
        }
        ASSERT_GE(skc_DimFactory(s).CreateObliqueDimension(*curve->GetVertex(0), *curve->GetVertex(1), false), 0);
        const int curveId = curve->GetID();
        const std::string before = Signature(s);
        const std::size_t live = Live();

        skc_TrimExtend engine(&s, false);
        cax_EDGE kept1{nullptr}, kept2{nullptr}, removed{nullptr};
        // The pick lies 0.1 off the curve, as a pick need not hit it exactly.
        ASSERT_TRUE(engine.AutoTrimFetch(curve, gsl_Point(c.pick, 0.1, 0), &kept1, &kept2, &removed));
        // The pieces fill the first result before the second, so a single piece is found in the
        // first even when it is the far one, 3 to 10.
        EXPECT_EQ(kept1.edge != nullptr, c.kept.size() >= 1);
        EXPECT_EQ(kept2.edge != nullptr, c.kept.size() == 2);
        // When the whole curve would go, the call still succeeds but leaves all three edges null.
        EXPECT_EQ(removed.edge != nullptr, c.removed != nullptr);
        if (c.removed) {
            char text[64];
            std::snprintf(text, sizeof text, "(%g,%g)-(%g,%g)", Start(&removed).X(), Start(&removed).Y(), End(&removed).X(),
                          End(&removed).Y());
            EXPECT_EQ(std::string(text), c.removed);
        }
        EXPECT_EQ(Signature(s), before);
        Release({&kept1, &kept2, &removed});
        EXPECT_EQ(Live(), live);

        const int next = s.LastGeomId();
        ASSERT_TRUE(engine.AutoTrim(curve, gsl_Point(c.pick, 0.1, 0)));
        EXPECT_EQ(s.GetGeom(curveId), nullptr);
        // With no crossings the expected list is empty: the curve is deleted and nothing replaces
        // it.
        EXPECT_EQ(LinesFrom(next), c.kept);
        // Searching backwards from position 0 tests whether the text starts with (0,0), so the
        // check is made for a piece that begins at the corner.
        if (!c.kept.empty() && c.kept[0].rfind("(0,0)", 0) == 0) {  // the piece at the corner joins it
            EXPECT_EQ(s.ConstGetGeom(next)->ConstGetVertex(0)->GetID(), corner);
        }
        EXPECT_EQ(s.NmrDimensions(), 0);
        EXPECT_EQ(engine.Intersection(curveId, curveId + 1), nullptr);  // its records went with it
        // The neighbour still uses this vertex, so it must outlive the curve even where no piece
        // is left at the corner.
        EXPECT_NE(s.GetVertex(corner), nullptr);
    }
}

TEST_F(SkcTrim, PrecomputedCrossingsSkipConstructionLinesOfLowerId) {
    // Created before the curve so that it gets the lower id, on which the difference between the
    // two engines depends.
    const skc_Geom* cons = s.GetGeom(f.CreateConstructionLine(gsl_Point(5, -1, 0), gsl_Point(5, 1, 0)));
    ASSERT_NE(cons, nullptr);
    skc_Geom* curve = Line(0, 0, 10, 0);
    Line(8, -5, 8, 5);
    const int curveId = curve->GetID();
    {
        // Precomputed: only the line at 8 stops the trim.
        skc_TrimExtend engine(&s, true);
        EXPECT_EQ(engine.Intersection(curveId, cons->GetID()), nullptr);
        // The pointer is tested with ASSERT because the next line reads through it.
        ASSERT_NE(engine.Intersection(curveId, curveId + 1), nullptr);
        EXPECT_EQ(engine.Intersection(curveId, curveId + 1)->count, 1);
        cax_EDGE kept1{nullptr}, kept2{nullptr}, removed{nullptr};
        ASSERT_TRUE(engine.AutoTrimFetch(curve, gsl_Point(4, 0, 0), &kept1, &kept2, &removed));
        // The construction line at 5 has no record, so the removed stretch runs from the start of
        // the curve past it to 8.
        EXPECT_NEAR(End(&removed).X(), 8, 1e-6);
        Release({&kept1, &kept2, &removed});
    }
    {
        // Computed at the first auto trim: the construction line counts, whole.
        skc_TrimExtend engine(&s, false);
        cax_EDGE kept1{nullptr}, kept2{nullptr}, removed{nullptr};
        ASSERT_TRUE(engine.AutoTrimFetch(curve, gsl_Point(4, 0, 0), &kept1, &kept2, &removed));
        // Looked up after the fetch, since it is the fetch that fills the records of this engine.
        ASSERT_NE(engine.Intersection(curveId, cons->GetID()), nullptr);
        // Now the construction line is the first obstacle after the pick at 4, so the stretch ends
        // at 5.
        EXPECT_NEAR(End(&removed).X(), 5, 1e-6);
        Release({&kept1, &kept2, &removed});
    }
}

TEST_F(SkcTrim, ARefusedCreationLeavesTheSketchAsItWas) {
    struct Case {
        const char* name;
        int refuse;  // which creation the factory refuses
        int edit;    // 0 trim, 1 break, 2 auto trim
    };
    // The number picks the creation to fail. With 2, the first piece is already in the sketch when
    // the second is refused, so it has to be taken out again.
    const Case cases[] = {
        {"trim", 1, 0},
        {"break, first piece", 1, 1},
        {"break, second piece", 2, 1},
        {"auto trim, second piece", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skc_Sketch fresh;
        s = fresh;
        skc_Geom* neighbour = Line(0, 5, 0, 0);
        skc_Geom* curve = Line(0, 0, 10, 0);
        skc_Geom* crosser = Line(3, -5, 3, 5);
        Line(7, -5, 7, 5);
        // Two constraints and a dimension hang on the curve, all of which would go with it in a
        // successful edit and must be there after a failed one.
        ASSERT_GE(skc_DimFactory(s).CreateConstraint(curve, neighbour, skc_ConstraintType::PERPENDICULAR, false), 0);
        ASSERT_GE(skc_DimFactory(s).CreateConstraint(curve, crosser, skc_ConstraintType::PERPENDICULAR, false), 0);
        ASSERT_GE(skc_DimFactory(s).CreateObliqueDimension(*curve->GetVertex(0), *curve->GetVertex(1), false), 0);
        // The crosser at x = 3 was made right after the curve, so it has the next id.
        const int curveId = curve->GetID(), boundaryId = curveId + 1;
        const std::string before = Signature(s);

        RefusingTrim engine(&s, c.refuse);
        skc_Geom* boundary = s.GetGeom(boundaryId);
        // Starts as true, so a case that ran none of the three edits would fail the check.
        bool ok = true;
        if (c.edit == 0) ok = engine.TrimExtend(curve, boundary, gsl_Point(1, 0, 0), gsl_Point(3, 0, 0));
        if (c.edit == 1) ok = engine.Break(curve, boundary, gsl_Point(1, 0, 0), gsl_Point(3, 0, 0));
        // The pick lies between the crossers at 3 and 7, so two pieces are due and there is a
        // second creation to refuse.
        if (c.edit == 2) ok = engine.AutoTrim(curve, gsl_Point(5, 0, 0));
        EXPECT_FALSE(ok);
        EXPECT_EQ(engine.Calls(), c.refuse);  // refused by the factory, not earlier
        // The signature includes the id counter, so the ids used by the attempt must be given back
        // as well.
        EXPECT_EQ(Signature(s), before);
        // The sketch still solves, its curve with its constraint and dimension.
        ASSERT_NE(s.GetGeom(curveId), nullptr);
        // The curve must be back in the solver too, which the signature cannot show.
        EXPECT_NE(s.GetGeom(curveId)->GetDcmNode(), nullptr);
        EXPECT_TRUE(s.Evaluate(skc_ReEvaluation));
    }
}

TEST_F(SkcTrim, AutoTrimOfACircleLeavesTheArcBeyondTheCrossings) {
    const int circle = f.CreateCircle(gsl_Point(0, 0, 0), gsl_Point(3, 0, 0), skc_DrawType::FG, false);
    ASSERT_GE(circle, 0);
    // Runs through the centre and cuts the circle at (-3, 0) and (3, 0), halving it.
    Line(-5, 0, 5, 0);
    // Taken before the engine is built, so that edges left over from working out the crossings
    // would be counted too.
    const std::size_t live = Live();
    skc_TrimExtend engine(&s, true);
    const int next = s.LastGeomId();
    ASSERT_TRUE(engine.AutoTrim(s.GetGeom(circle), gsl_Point(0, 3, 0)));
    EXPECT_EQ(s.GetGeom(circle), nullptr);
    // The crossing line and one arc. A circle has no ends, so removing one stretch leaves a single
    // piece and not two.
    ASSERT_EQ(s.NmrGeoms(true), 2);
    const auto* arc = dynamic_cast<const skc_Arc*>(s.ConstGetGeom(next));
    ASSERT_NE(arc, nullptr);
    // The lower half: from (-3, 0) round through (0, -3) to (3, 0).
    EXPECT_TRUE(arc->IsPointOn(gsl_Point(0, -3, 0)));
    EXPECT_FALSE(arc->IsPointOn(gsl_Point(0, 3, 0)));
    // Half the circumference of a circle of radius 3, about 9.42.
    EXPECT_NEAR(arc->Length(), 3 * 3.14159265358979, 1e-6);
    // The circle has been replaced by an arc, yet the count is unchanged, so the circle's edge
    // must have been let go.
    EXPECT_EQ(Live(), live);
}

TEST_F(SkcTrim, CurvesOfAnotherSketchAndAnEngineWithoutSketchAreRefused) {
    skc_Geom* boundary = Line(6, -5, 6, 5);
    skc_Sketch other;
    // The first curve of a new sketch has id 0, which is also the id of the boundary in the
    // fixture's sketch. An engine that went by ids alone would take one for the other.
    skc_Geom* stranger = skc_GeomFactory(&other, skc_AnyVertex).CreateLine(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0),
                                                                          skc_DrawType::FG, false) >= 0
                             ? other.GetGeom(0)
                             : nullptr;
    ASSERT_NE(stranger, nullptr);
    const std::string before = Signature(s), otherBefore = Signature(other);
    skc_TrimExtend engine(&s, true);
    const gsl_Point pick(2, 0, 0), at(6, 0, 0);
    // The stranger would cross the boundary at x = 6 if both were in one sketch, so the refusal is
    // due to its sketch and not to its shape.
    EXPECT_FALSE(engine.TrimExtend(stranger, boundary, pick, at));
    EXPECT_FALSE(engine.Break(stranger, boundary, pick, at));
    EXPECT_FALSE(engine.AutoTrim(stranger, pick));
    EXPECT_EQ(Signature(s), before);
    // The other sketch must be untouched as well, since the stranger belongs to it.
    EXPECT_EQ(Signature(other), otherBefore);

    // Asks for the crossings in advance with no sketch to read them from, so the constructor
    // itself has to cope with null.
    skc_TrimExtend none(nullptr, true);
    cax_EDGE a{nullptr}, b{nullptr};
    EXPECT_FALSE(none.AutoTrimFetch(boundary, pick, &a, &b, nullptr));
    EXPECT_FALSE(none.AutoTrim(boundary, pick));
    EXPECT_EQ(Signature(s), before);
}

}  // namespace CAE_TEST_FILE
