// Interesting points: what each mode calculates, the crossing rules of lines and guides, the
// points of shared vertices, the thresholds that spare the quadratic work in large sketches,
// the crossings of kernel curves, entry ids, and the spreading of DOOMED after an edit.
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

#include "app/gsl/gsl_Matrix.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimVer.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Util.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
constexpr double kPi = std::numbers::pi;

struct Entry {
    gsl_Point point, second;
    int kind = -1, id = 0;
    ske_Geom* a = nullptr;
    ske_Geom* b = nullptr;
};

std::vector<Entry> Entries(const ske_Sketch& s) {
    std::vector<Entry> out;
    for (int i = 1; i <= s.NmrInterestingPoints(); ++i) {
        Entry e;
        s.GetInterestingPoint(i, e.point, e.kind, e.second, e.id, e.a, e.b);
        out.push_back(e);
    }
    return out;
}

int Count(const ske_Sketch& s, int kind) {
    int n = 0;
    for (const Entry& e : Entries(s)) n += e.kind == kind;
    return n;
}

class SkeIPs : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }
    std::unique_ptr<ske_Sketch> NewSketch(int mode) {
        auto s = std::make_unique<ske_Sketch>(&m_Identity, 100.0, -1.0);
        s->SetIPCalculationsMode(mode);
        return s;
    }
    // Short vertical lines far from everything else, to make a sketch large.
    static void Fill(ske_Sketch& s, int n) {
        for (int i = 0; i < n; ++i) AddLine(s, P(1000 + 3 * i, 1000), P(1000 + 3 * i, 1001));
    }
    static ske_Spline* AddSpline(ske_Sketch& s, const std::vector<gsl_Point>& at) {
        std::vector<ske_SkVertex*> vs;
        std::vector<gsl_Point*> points;
        for (std::size_t i = 0; i < at.size(); ++i) {
            vs.push_back(s.AddVertex(at[i], static_cast<int>(i)));
            points.push_back(vs.back()->PointPtr());
        }
        auto* spline = new ske_Spline(static_cast<int>(points.size()), points.data());
        s.AddGeom(spline);
        for (ske_SkVertex* v : vs) v->SetOwner(spline, 1);
        return spline;
    }
    // The upper half of x^2/16 + y^2/4 = 1, counter-clockwise from (4, 0) to (-4, 0).
    static ske_Ellipse* AddUpperHalfEllipse(ske_Sketch& s) {
        auto* e = new ske_Ellipse(P(0, 0), P(4, 0), P(0, 2), P(4, 0), P(-4, 0), false, FOREGROUND);
        s.AddGeom(e);
        ske_SkVertex* vs = s.AddVertex(e->Start(), -1);
        ske_SkVertex* ve = s.AddVertex(e->End(), -2);
        ske_SkVertex* vc = s.AddVertex(e->CenterPoint(), -3);
        for (ske_SkVertex* v : {vs, ve, vc}) v->SetOwner(e, 0);
        return e;
    }
    const gsl_Matrix m_Identity;
};

TEST_F(SkeIPs, GuidesAndModesDecideWhichCrossingsAreFound) {
    const struct {
        const char* what;
        int mode;
        gsl_Point gs, ge;  // the first line (a guide when TEMP_CONSTRUCTION)
        DrawType type;
        int kind;
        int count;
        gsl_Point at, second;
        int firstGeom;  // which line is the entry's geomA: 0 the first, 1 the line G
    } cases[] = {
        {"two lines, mode 1", 1, P(5, -5), P(5, 5), FOREGROUND, INTERSECTION_POINT, 0, {}, {}, 0},
        {"two lines, mode 2", 2, P(5, -5), P(5, 5), FOREGROUND, INTERSECTION_POINT, 1, P(5, 0), {}, 1},
        {"a guide across G, mode 1", 1, P(5, -5), P(5, 5), TEMP_CONSTRUCTION, INTERSECTION_POINT, 1, P(5, 0), {}, 1},
        {"a guide across G's extension", 1, P(15, -5), P(15, 5), TEMP_CONSTRUCTION, EXTENSION_POINT, 1, P(15, 0),
         P(10, 0), 0},
        {"the same in mode 2", 2, P(15, -5), P(15, 5), TEMP_CONSTRUCTION, EXTENSION_POINT, 0, {}, {}, 0},
        {"a guide short of G", 1, P(5, 2), P(5, 6), TEMP_CONSTRUCTION, EXTENSION_POINT, 1, P(5, 0), P(5, 2), 1},
        {"a slanted guide past G's end", 1, P(15, -5), P(17, 5), TEMP_CONSTRUCTION, EXTENSION_POINT, 0, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = NewSketch(c.mode);
        ske_Line* first = AddLine(*s, c.gs, c.ge, c.type);  // first in the table: it meets G
        ske_Line* g = AddLine(*s, P(0, 0), P(10, 0));
        s->RecalculateIPs();
        std::vector<Entry> found;
        for (const Entry& e : Entries(*s))
            if (e.kind == c.kind) found.push_back(e);
        ASSERT_EQ(static_cast<int>(found.size()), c.count);
        if (c.count == 0) continue;
        EXPECT_TRUE(found[0].point == c.at);
        EXPECT_EQ(found[0].a, c.firstGeom == 1 ? static_cast<ske_Geom*>(g) : first);
        if (c.kind == EXTENSION_POINT) {
            EXPECT_TRUE(found[0].second == c.second);
        }
    }
}

TEST_F(SkeIPs, SharedVerticesEndsAndMiddles) {
    {  // end to end at a shared vertex: no crossing, even in mode 2
        auto s = NewSketch(2);
        AddLine(*s, P(0, 0), P(5, 0));
        AddLine(*s, P(5, 0), P(5, 5));
        s->RecalculateIPs();
        EXPECT_EQ(Count(*s, INTERSECTION_POINT), 0);
    }
    {  // three lines at one vertex
        auto s = NewSketch(1);
        ske_Line* l1 = AddLine(*s, P(0, 0), P(5, 0));
        ske_Line* l2 = AddLine(*s, P(5, 0), P(5, 5));
        AddLine(*s, P(5, 0), P(10, 3));
        s->RecalculateIPs();
        std::vector<Entry> x;
        for (const Entry& e : Entries(*s))
            if (e.kind == INTERSECTION_POINT) x.push_back(e);
        ASSERT_EQ(x.size(), 1u);
        EXPECT_TRUE(x[0].point == P(5, 0));
        EXPECT_EQ(x[0].a, l1);
        EXPECT_EQ(x[0].b, l2);
    }
    {  // an arc's centre shared by two later lines: a use count of 3 that is no meeting
        auto s = NewSketch(1);
        AddArc(*s, P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));
        AddLine(*s, P(1, 0), P(1, -5));
        AddLine(*s, P(1, 0), P(3, -5));
        s->RecalculateIPs();
        EXPECT_EQ(Count(*s, INTERSECTION_POINT), 0);
    }
    for (DrawType type : {FOREGROUND, CONSTRUCTION}) {
        auto s = NewSketch(1);
        ske_Line* l = AddLine(*s, P(0, 0), P(2, 0), type);
        s->RecalculateIPs();
        const std::vector<Entry> e = Entries(*s);
        if (type == CONSTRUCTION) {
            EXPECT_TRUE(e.empty());
            continue;
        }
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0].kind, MID_POINT);
        EXPECT_TRUE(e[0].point == P(1, 0));
        EXPECT_EQ(e[1].kind, END_POINT);
        EXPECT_TRUE(e[1].point == P(0, 0));
        EXPECT_TRUE(e[2].point == P(2, 0));
        EXPECT_EQ(e[2].a, l);
        EXPECT_EQ(e[2].b, nullptr);
    }
    {  // a counter-clockwise arc from 350 to 10 degrees: its middle at 0 degrees
        auto s = NewSketch(1);
        const double a = -10 * kPi / 180;
        AddArc(*s, P(10 * std::cos(a), 10 * std::sin(a)), P(10 * std::cos(a), -10 * std::sin(a)),
               gsl_Vector(-std::sin(a), std::cos(a), 0));
        s->RecalculateIPs();
        const std::vector<Entry> e = Entries(*s);
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e[0].kind, MID_POINT);
        EXPECT_TRUE(e[0].point == P(10, 0));
    }
}

TEST_F(SkeIPs, ModeZeroEmptiesAndIdsAreNegativeAndDistinct) {
    auto s = NewSketch(1);
    for (int i = 0; i < 50; ++i) AddLine(*s, P(i, 0), P(i, 1));  // 150 entries: the table grows
    s->RecalculateIPs();
    ASSERT_EQ(s->NmrInterestingPoints(), 150);
    EXPECT_GE(s->InterestingPointsCapacity(), 150);
    std::set<int> ids;
    for (const Entry& e : Entries(*s)) {
        EXPECT_LT(e.id, 0);
        ids.insert(e.id);
    }
    EXPECT_EQ(ids.size(), 150u);

    const Entry last = Entries(*s).back();
    gsl_Point p(7, 7, 7), second(8, 8, 8);
    int kind = 42;
    EXPECT_FALSE(s->FindInterestingPoint(5, p, kind, second));
    EXPECT_TRUE(p == gsl_Point(7, 7, 7));
    EXPECT_EQ(kind, 42);
    ASSERT_TRUE(s->FindInterestingPoint(last.id, p, kind, second));
    EXPECT_TRUE(p == last.point);
    EXPECT_EQ(kind, last.kind);

    s->RemoveInterestingPoint(0);
    EXPECT_EQ(s->NmrInterestingPoints(), 149);
    s->SetIPCalculationsOn(false);
    s->RecalculateIPs();
    EXPECT_EQ(s->NmrInterestingPoints(), 0);
}

TEST_F(SkeIPs, LargeSketchesSpareBackgroundAndFarApartPairs) {
    for (DrawType type : {BACKGROUND, FOREGROUND}) {
        auto s = NewSketch(2);
        Fill(*s, 248);
        AddLine(*s, P(0, 0), P(10, 0));
        ske_Line* l = AddLine(*s, P(5, -5), P(5, 5), type);  // the 250th
        ASSERT_EQ(s->NmrGeoms(), 250);
        s->ClearInterestingPoints();
        s->AddGeomIPs(l, 0);
        EXPECT_EQ(Count(*s, INTERSECTION_POINT), type == BACKGROUND ? 0 : 1) << type;
    }
    // The half ellipse bulges to y = 2 above the box of its handles (y = 0); the spline's box
    // (y from 1.5 to 1.6) lies apart, yet the curves cross twice.
    // The same with the upper half of the circle of radius 4, whose box of start, end and centre
    // is flat too; the spline at y = 3.5 crosses it twice. 30 geometries in all still test no box.
    for (bool arc : {false, true})
        for (int fill : {0, 28, 40}) {
            auto s = NewSketch(2);
            Fill(*s, fill);
            ske_Geom* curve = arc ? static_cast<ske_Geom*>(AddArc(*s, P(4, 0), P(-4, 0), gsl_Vector(0, 1, 0)))
                                  : AddUpperHalfEllipse(*s);
            const double y = arc ? 3.5 : 1.5;
            ske_Spline* sp = AddSpline(*s, {P(-3, y), P(0, y + 0.1), P(3, y)});
            ASSERT_EQ(s->NmrGeoms(), fill + 2);
            s->RecalculateIPs();
            EXPECT_EQ(Count(*s, INTERSECTION_POINT), fill > 30 ? 0 : 2) << arc << " " << fill;
            EXPECT_EQ(ske_geomsShareIntersection(*s, sp, curve), fill <= 30) << arc << " " << fill;
        }
}

TEST_F(SkeIPs, KernelCurvesMeetingAtACommonEndDoNotCross) {
    auto s = NewSketch(2);
    ske_Ellipse* e = AddUpperHalfEllipse(*s);
    ske_Spline* away = AddSpline(*s, {P(4, 0), P(6, -1), P(8, 0)});
    ske_Spline* through = AddSpline(*s, {P(2, -2), P(4, 0), P(6, 2)});
    s->ClearInterestingPoints();
    ske_addIntersectionPoints(*s, e, away);
    EXPECT_EQ(s->NmrInterestingPoints(), 0);
    ske_addIntersectionPoints(*s, e, through);  // the ellipse's end on the spline's middle
    ASSERT_EQ(s->NmrInterestingPoints(), 1);
    const Entry x = Entries(*s)[0];
    EXPECT_EQ(x.kind, INTERSECTION_POINT);
    EXPECT_NEAR(x.point.X(), 4.0, 1e-6);
    EXPECT_NEAR(x.point.Y(), 0.0, 1e-6);
    EXPECT_EQ(x.a, e);
    EXPECT_EQ(x.b, through);
    EXPECT_TRUE(ske_geomsShareIntersection(*s, through, e));
    EXPECT_FALSE(ske_geomsShareIntersection(*s, away, e));
}

// A blend is an arc to the interesting points: its middle, centre and ends in mode 1, and its
// crossings with lines in mode 2; its centre is a geometry centre.
TEST_F(SkeIPs, BlendsHaveThePointsOfAnArc) {
    auto s = NewSketch(0);
    const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    const int id = s->CreateBlendArc(a, b, P(-1, 0), P(0, 1), 2.0, FOREGROUND);
    ASSERT_NE(id, 0);
    const ske_Geom* blend = s->GetGeom(id);
    const double h = std::sqrt(2.0);  // the middle at -45 degrees about (-2, 2)

    s->SetIPCalculationsMode(1);
    s->RecalculateIPs();
    std::vector<Entry> own;
    for (const Entry& e : Entries(*s))
        if (e.a == blend) own.push_back(e);
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(own[0].kind, MID_POINT);
    EXPECT_NEAR(own[0].point.X(), -2 + h, 1e-9);
    EXPECT_NEAR(own[0].point.Y(), 2 - h, 1e-9);
    EXPECT_TRUE(own[1].point == P(-2, 2));
    EXPECT_EQ(own[2].kind, END_POINT);

    // The line y = -x runs through the blend's centre and its middle, and past both trimmed lines.
    ske_Line* across = AddLine(*s, P(-3, 3), P(3, -3));
    s->SetIPCalculationsMode(2);
    s->RecalculateIPs();
    std::vector<Entry> x;
    for (const Entry& e : Entries(*s))
        if (e.kind == INTERSECTION_POINT) x.push_back(e);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0].a, across);
    EXPECT_EQ(x[0].b, blend);
    EXPECT_NEAR(x[0].point.X(), -2 + h, 1e-9);
    EXPECT_NEAR(x[0].point.Y(), 2 - h, 1e-9);

    gsl_Point centre;
    ASSERT_TRUE(s->GetGeomCenter(id, centre));
    EXPECT_TRUE(centre == P(-2, 2));
    EXPECT_FALSE(s->GetGeomCenter(a, centre));
}

TEST_F(SkeIPs, RecalculatingSpreadsDoomedAndRegeneratesDimensions) {
    auto s = NewSketch(1);
    ske_Line* l1 = AddLine(*s, P(0, 0), P(10, 0));
    ske_Line* l2 = AddLine(*s, P(10, 0), P(10, 10));
    s->SetIdKind(FOREGROUND);
    auto* onVertices = new ske_DimHor(l1->GetHandle1st(), l1->GetHandle2nd(), P(5, 3));
    auto* onLines = new ske_DimAng(l1, l2, P(8, 2));
    auto* untouched = new ske_DimVer(l2->GetHandle1st(), l2->GetHandle2nd(), P(12, 5));
    for (ske_Dim* d : {static_cast<ske_Dim*>(onVertices), static_cast<ske_Dim*>(onLines),
                       static_cast<ske_Dim*>(untouched)}) {
        ASSERT_TRUE(d->OK());
        s->AddDim(d);
        d->SetDrawType(NORMAL_DIM);
    }
    l1->SetDrawType(DOOMED);
    l2->GetHandle2nd()->PointPtr()->Set(10, 14, 0);
    s->RecalculateIPsDims();
    EXPECT_EQ(l1->GetHandle1st()->GetDrawType(), DOOMED_VERTEX);  // only the doomed line used it
    EXPECT_EQ(l1->GetHandle2nd()->GetDrawType(), NORMAL_VERTEX);  // l2 still does
    EXPECT_EQ(onVertices->GetDrawType(), DOOMED_DIM);
    EXPECT_EQ(onLines->GetDrawType(), DOOMED_DIM);
    EXPECT_EQ(untouched->GetDrawType(), NORMAL_DIM);
    EXPECT_DOUBLE_EQ(untouched->Value(), 14.0);  // regenerated
    for (const Entry& e : Entries(*s)) EXPECT_NE(e.a, l1);  // no points of doomed geometry
}

TEST_F(SkeIPs, TheCallersRecalculate) {
    auto s = NewSketch(0);
    EXPECT_EQ(s->NmrInterestingPoints(), 0);  // a new sketch: mode 0
    s->SetIPCalculationsOn(true);
    AddLine(*s, P(0, 0), P(2, 0));
    ske_Line* construction = AddLine(*s, P(0, 0), P(1, 1), CONSTRUCTION);
    s->SetSheetGridSize(100.0, -1.0);
    EXPECT_EQ(s->NmrInterestingPoints(), 3);
    // CONSTRUCTION lines run across the sheet again.
    EXPECT_NEAR(std::fabs(construction->Start().X()), 50.0, 1e-9);
    EXPECT_NEAR(std::fabs(construction->End().Y()), 50.0, 1e-9);

    // An assignment from an undo copy with one line fewer dooms the later line and spreads it.
    const ske_Sketch undo(*s, 0u);
    ske_Line* later = AddLine(*s, P(20, 20), P(30, 20));
    *s = undo;
    EXPECT_EQ(later->GetDrawType(), DOOMED);
    EXPECT_EQ(later->GetHandle1st()->GetDrawType(), DOOMED_VERTEX);
    EXPECT_EQ(later->GetHandle2nd()->GetDrawType(), DOOMED_VERTEX);
    for (const Entry& e : Entries(*s)) EXPECT_NE(e.a, later);
}

}  // namespace

}  // namespace CAE_TEST_FILE
