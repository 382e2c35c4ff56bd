// The old sketch's display object: its display box and the automatic sizes that follow it, the
// recorded static drawing (grid, vertices, curves, dimensions, ids), the grid snap, hidden
// references, the texts built from stored values and the sketch plane following the placement.
#include <cmath>
#include <limits>

#include "app/gdr/gdr_Renderer.h"
#include "app/typ/typ_DebugFlags.h"
#include "fixtures/model_start.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Spot.h"
#include "ske_pdo_support.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
using namespace ske_pdo_test;

// The modeller is started before each test rather than once for the suite, because SetUp runs
// again for every test of the fixture. Tests therefore build their own sketches and share only
// class-wide and process-wide settings, which each test has to put back itself.
class SkePDO : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }
};

// Minimum corner first, then maximum corner, in the order of the display object's four floats. An
// empty box may be inverted, with x0 greater than x1, so don't assume that x1 - x0 is positive.
struct Box {
    float x0, y0, x1, y1;
};
Box BoxOf(const ske_SketchPDO& pdo) { return {pdo.Box()[0], pdo.Box()[1], pdo.Box()[2], pdo.Box()[3]}; }

// The batches of a line style, in order.
std::vector<const gdr_Batch*> BatchesOfStyle(const gdr_Renderer& r, int style) {
    // The pointers lead into the renderer's own list of batches, so they hold only while the
    // renderer lives and records nothing further. Draw first, then collect.
    std::vector<const gdr_Batch*> out;
    for (const gdr_Batch& b : r.Batches())
        if (b.lineStyle == style) out.push_back(&b);
    return out;
}

}  // namespace

// The box depends on three things: what has been drawn, whether a base box is set, and whether the
// view type is 101. Each row gets a sketch of its own, so nothing drawn for one row can widen the
// box of the next.
TEST_F(SkePDO, DisplayBoxByContentAndViewType) {
    // s6 is a sixth of the sheet size, 60 / 6 = 10. It is the margin put around a box that would
    // otherwise be a single point: a spot at (2, 3) gives (-8, -7) to (12, 13).
    const float S = 60.0f, s6 = 10.0f;
    struct Case {
        const char* name;
        // With 101 the box is stretched to reach the axis x = 0, and a point gets no margin. A
        // line from x = 2 to x = 5 gives 0 to 5, and one from -5 to -2 gives -5 to 0. Content on
        // both sides already reaches the axis and stays as it is.
        int viewType;
        // A base box switches the margin off. Its own extent, (0, 0) to (1, 1), appears in none of
        // the expected boxes: with no content the box stays inverted at the float limits, and a
        // lone spot gives a box of zero size.
        bool baseBox;
        std::vector<std::pair<gsl_Point, gsl_Point>> lines;  // a == b: a spot
        Box expected;
    } cases[] = {
        {"empty", 100, false, {}, {-s6, -s6, s6, s6}},
        {"empty, 101", 101, false, {}, {0, 0, 2 * s6, 0}},
        {"empty with a base box", 100, true, {}, {3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f}},
        {"one spot", 100, false, {{P(2, 3), P(2, 3)}}, {2 - s6, 3 - s6, 2 + s6, 3 + s6}},
        {"one spot, base box", 100, true, {{P(2, 3), P(2, 3)}}, {2, 3, 2, 3}},
        {"one spot, 101 left of the axis", 101, false, {{P(-2, 3), P(-2, 3)}}, {-2, 3, 0, 3}},
        {"101 right of the axis", 101, false, {{P(2, 1), P(5, 4)}}, {0, 1, 5, 4}},
        {"101 left of the axis", 101, false, {{P(-5, 1), P(-2, 4)}}, {-5, 1, 0, 4}},
        {"101 both sides", 101, false, {{P(-5, 1), P(2, 4)}}, {-5, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        auto s = NewSketch(S);
        s->SetViewType(c.viewType);
        if (c.baseBox) s->SetBaseBBox(gsl_BBox(P(0, 0), P(1, 1)));
        for (const auto& [a, b] : c.lines) {
            // The spot is of CONSTRUCTION type and still counts for the box, unlike the
            // construction lines of the next test.
            if (a == b)
                ASSERT_NE(s->CreateSpot(a, CONSTRUCTION), 0) << c.name;
            else
                ASSERT_NE(s->CreateLine(a, b, FOREGROUND, 0), 0) << c.name;
        }
        const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        const Box got = BoxOf(pdo);
        EXPECT_FLOAT_EQ(got.x0, c.expected.x0) << c.name;
        EXPECT_FLOAT_EQ(got.y0, c.expected.y0) << c.name;
        EXPECT_FLOAT_EQ(got.x1, c.expected.x1) << c.name;
        EXPECT_FLOAT_EQ(got.y1, c.expected.y1) << c.name;
    }
}

// One small FOREGROUND line lies among much longer lines of the four types that must not count. If
// one of those types began to count, the box would jump from 4 by 3 to at least 40 units wide or
// out to x = 40.
TEST_F(SkePDO, ConstructionAndBackgroundNeverWidenTheBoxDimensionsGrowItFivePercent) {
    auto s = NewSketch(60.0);
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 3), FOREGROUND, 0), 0);
    AddLine(*s, P(-20, -20), P(20, 20), CONSTRUCTION);
    AddLine(*s, P(-20, 20), P(20, -20), CENTERLINE_CONSTRUCTION);
    AddLine(*s, P(-20, 0), P(20, 1), TEMP_CONSTRUCTION);
    AddLine(*s, P(30, 30), P(40, 40), BACKGROUND);
    // The display of dimensions is switched on before any dimension exists, so the first block
    // shows that the switch alone does not enlarge GetBBox.
    s->SetDisplayDimensions(true);
    {
        const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        const Box b = BoxOf(pdo);
        EXPECT_FLOAT_EQ(b.x0, 0);
        EXPECT_FLOAT_EQ(b.y0, 0);
        EXPECT_FLOAT_EQ(b.x1, 4);
        EXPECT_FLOAT_EQ(b.y1, 3);
        const gsl_BBox plain = pdo.GetBBox();
        EXPECT_NEAR(plain.Min().X(), 0, 1e-9);
        EXPECT_NEAR(plain.Max().Y(), 3, 1e-9);
    }
    // The first two vertices are the ends of the FOREGROUND line, which was created first.
    // Creating another geometry before it would attach the dimension elsewhere.
    const int va = s->VertexAt(0)->GetID(), vb = s->VertexAt(1)->GetID();
    ASSERT_NE(s->CreateDimHor(va, vb, P(2, 1)), 0);
    const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    const Box b = BoxOf(pdo);
    // GetBBox is compared with the object's own display box and not with fixed numbers, so the
    // check holds whether or not the dimension itself has widened that box.
    const gsl_BBox grown = pdo.GetBBox();
    const double cx = (b.x0 + b.x1) / 2.0, cy = (b.y0 + b.y1) / 2.0;
    // Each side moves away from the centre by 5 percent of its half extent. A box from 0 to 4
    // would have its centre at 2 and grow to -0.1 and 4.1.
    EXPECT_NEAR(grown.Min().X(), cx - 1.05 * (cx - b.x0), 1e-6);
    EXPECT_NEAR(grown.Max().X(), cx + 1.05 * (b.x1 - cx), 1e-6);
    EXPECT_NEAR(grown.Min().Y(), cy - 1.05 * (cy - b.y0), 1e-6);
    EXPECT_NEAR(grown.Max().Y(), cy + 1.05 * (b.y1 - cy), 1e-6);
}

TEST_F(SkePDO, AutomaticGridAndSheetFollowTheDisplayBox) {
    {
        auto s = NewSketch(100.0, 2.0);
        // The flag has to be off first, since the size is worked out only when the flag changes
        // from false to true. The last lines of this test rely on the same rule.
        s->SetGridAuto(false);
        const double stamp = s->GetTimeStamp();
        s->SetGridAuto(true);
        EXPECT_DOUBLE_EQ(s->GetGridSize(), 2.0) << "empty sketch: a point box, v = 0";
        EXPECT_DOUBLE_EQ(s->GetTimeStamp(), stamp);
    }
    auto s = NewSketch(100.0, 2.0);
    ASSERT_NE(s->CreateLine(P(0, 0), P(60, 80), FOREGROUND, 0), 0);
    s->SetGridAuto(false);
    s->SetSheetAuto(false);
    // The stamp is taken after both flags were cleared, so the later comparison covers just the
    // two switches to true.
    const double stamp = s->GetTimeStamp();
    s->SetGridAuto(true);
    EXPECT_DOUBLE_EQ(s->GetGridSize(), 5.0);
    s->SetSheetAuto(true);
    EXPECT_DOUBLE_EQ(s->GetSheetSize(), 200.0);
    EXPECT_DOUBLE_EQ(s->GetTimeStamp(), stamp) << "neither stamps";
    // The box is now 360 wide instead of 60. Both sizes must nevertheless stay, because setting a
    // flag that is already true computes nothing.
    ASSERT_NE(s->CreateLine(P(0, 0), P(-300, 0), FOREGROUND, 0), 0);
    s->SetGridAuto(true);
    s->SetSheetAuto(true);
    EXPECT_DOUBLE_EQ(s->GetGridSize(), 5.0) << "flag already true";
    EXPECT_DOUBLE_EQ(s->GetSheetSize(), 200.0);
}

// One line of each draw type plus a spot is drawn, and the recorded batches and markers are sorted
// by line style, primitive and marker kind. Changing a style or kind in the drawing code therefore
// also changes which records these checks find.
TEST_F(SkePDO, DraftRecordsGridCurvesAndRestoresTheDraftMode) {
    auto s = NewSketch(20.0, 1.0);
    s->SetGridFrequency(5);
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0), 0);
    AddLine(*s, P(0, 1), P(4, 1), CONSTRUCTION);
    AddLine(*s, P(0, 2), P(4, 2), CENTERLINE_CONSTRUCTION);
    AddLine(*s, P(0, 3), P(4, 3), TEMP_CONSTRUCTION);
    AddLine(*s, P(0, 4), P(4, 4), BACKGROUND);
    ASSERT_NE(s->CreateSpot(P(1, -1), CONSTRUCTION), 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    // Vertex picking is one setting of every sketch display object: a pick filter another test
    // left set would draw the vertices as pickable.
    pdo.SetPickFilter(0, 0, 0);
    gdr_Renderer r;
    r.SetCamera(Camera());
    // Any value other than the one Draft sets for itself would do. It must come back unchanged,
    // since the renderer is shared with whatever is drawn next.
    r.SetDraftMode(7);
    pdo.Draft(r);
    EXPECT_EQ(r.DraftMode(), 7);
    EXPECT_EQ(r.Font(), "-*-helvetica-medium-r-*-*-*-120-*-*-*-*-iso8859-1");

    // Grid: E = 10, lines at multiples of 5 other than 0: x = -10, -5, 5, 10, both directions.
    const auto grid = BatchesOfStyle(r, 2);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0]->color, g3d_Color(0, 0.5f, 1, 1));
    EXPECT_EQ(grid[0]->primitive, 1);
    // Four positions, two directions and two ends per line make 4 x 2 x 2 = 16 vertices, all in a
    // single batch.
    EXPECT_EQ(grid[0]->vertices.size(), 16u);
    EXPECT_FLOAT_EQ(grid[0]->vertices[0].X(), -10.0f);
    // A grid position takes four vertices, one line in each direction, before the next position
    // follows. Index 4 is therefore the start of the second position, -5.
    EXPECT_FLOAT_EQ(grid[0]->vertices[4].X(), -5.0f);
    const auto axes = BatchesOfStyle(r, 3);
    // The centre line is also drawn in style 3, so more than one batch may be found. The axes are
    // expected first, because they are recorded before the curves.
    ASSERT_GE(axes.size(), 1u);
    EXPECT_EQ(axes[0]->vertices.size(), 4u);
    EXPECT_FLOAT_EQ(axes[0]->vertices[1].Y(), 10.0f);

    // Curves: the FOREGROUND line yellow solid, construction magenta style 1, the centre line
    // style 3; TEMP_CONSTRUCTION and the unselected BACKGROUND line not at all.
    std::vector<const gdr_Batch*> strips;
    for (const gdr_Batch& b : r.Batches())
        if (b.primitive == 3) strips.push_back(&b);
    // Strips come in the order in which the lines were created, which is why the checks below can
    // go by index.
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_EQ(strips[0]->color, g3d_Color(1, 1, 0, 1));
    EXPECT_EQ(strips[0]->lineStyle, 0);
    EXPECT_EQ(strips[1]->color, g3d_Color(1, 0, 1, 1));
    EXPECT_EQ(strips[1]->lineStyle, 1);
    EXPECT_EQ(strips[2]->lineStyle, 3);
    // The spot: marker 8 after width 7; the vertices: marker 4 (no vertex picking).
    int spots = 0, vertices = 0;
    for (const gdr_Marker& m : r.Markers()) {
        if (m.marker.Kind() == 8) {
            ++spots;
            EXPECT_FLOAT_EQ(m.lineWidth, 7.0f);
        }
        if (m.marker.Kind() == 4) ++vertices;
    }
    EXPECT_EQ(spots, 1);
    // The three lines that are drawn have two ends each, hence at least six. The lower bound
    // leaves open whether vertices of the undrawn lines get a marker as well.
    EXPECT_GE(vertices, 6);

    // Constructions hidden: neither construction kind is drawn.
    s->SetConstructionsDisplayOn(false);
    const ske_SketchPDO hidden(*s, ske_SketchPDO::kOrdinary);
    gdr_Renderer r2;
    hidden.Draft(r2);
    int strips2 = 0;
    for (const gdr_Batch& b : r2.Batches()) strips2 += b.primitive == 3 ? 1 : 0;
    // Of the three strips drawn before, the magenta line and the centre line drop out and the
    // FOREGROUND line stays.
    EXPECT_EQ(strips2, 1);
}

TEST_F(SkePDO, SelectedRecordsAreRedAndBackgroundShowsOnlyWhenSelected) {
    auto s = NewSketch();
    s->SetGridDisplayOn(false);
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0), 0);
    AddLine(*s, P(0, 4), P(4, 4), BACKGROUND);
    ASSERT_NE(s->CreateSpot(P(1, -1), CONSTRUCTION), 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    // Every geometry record is highlighted through a hit made by hand, without a cursor or a pick.
    // The BACKGROUND line has a record too, although it is not drawn while unselected, so the loop
    // reaches it.
    for (int i = 0; i < pdo.NmrGeoms(); ++i) ske_SketchPDO::Hit({2, i, P(0, 0), 0}, pdo, true).Highlight(true);
    gdr_Renderer r;
    pdo.Draft(r);
    int strips = 0;
    for (const gdr_Batch& b : r.Batches())
        if (b.primitive == 3) {
            ++strips;
            // Selection overrides the colour of the draw type: the FOREGROUND line would be yellow
            // otherwise.
            EXPECT_EQ(b.color, g3d_Color(1, 0, 0, 1));
        }
    EXPECT_EQ(strips, 2) << "the selected BACKGROUND line is drawn";
    int spots = 0;
    for (const gdr_Marker& m : r.Markers())
        if (m.marker.Kind() == 8) {
            ++spots;
            EXPECT_EQ(m.color, g3d_Color(1, 0, 0, 1));
        }
    EXPECT_EQ(spots, 1);
}

TEST_F(SkePDO, PlainDisplayDrawsNoVerticesAndEveryCurveRedDashed) {
    auto s = NewSketch();
    s->SetGridDisplayOn(false);
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0), 0);
    AddLine(*s, P(0, 1), P(4, 1), CONSTRUCTION);
    const ske_SketchPDO pdo(*s, ske_SketchPDO::kPlain);
    gdr_Renderer r;
    pdo.Draft(r);
    EXPECT_TRUE(r.Markers().empty());
    // One batch per line and nothing else. The grid has to be off here, as its lines would add
    // batches of the same style 2.
    ASSERT_EQ(r.Batches().size(), 2u);
    for (const gdr_Batch& b : r.Batches()) {
        EXPECT_EQ(b.color, g3d_Color(1, 0, 0, 1));
        EXPECT_EQ(b.lineStyle, 2);
    }
}

TEST_F(SkePDO, FineGridDrawsEveryTenthFrequencyLineAndBadGridsOnlyTheAxes) {
    auto s = NewSketch(1e5, 1.0);
    // At this size a line at every second unit would mean 50000 positions across the sheet. The
    // drawing takes every tenth of them, a step of 20, which leaves 5000.
    s->SetGridFrequency(2);
    {
        const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        gdr_Renderer r;
        pdo.Draft(r);
        const auto grid = BatchesOfStyle(r, 2);
        ASSERT_EQ(grid.size(), 1u);
        // E = 50000; lines at the multiples of 20 other than 0: 2 x 2500 per side, 4 points each.
        EXPECT_EQ(grid[0]->vertices.size(), 4u * 5000u);
        EXPECT_FLOAT_EQ(grid[0]->vertices[0].X(), -50000.0f);
        EXPECT_FLOAT_EQ(grid[0]->vertices[4].X(), -49980.0f);
    }
    // None of these may reach the loop over grid lines. 1e-12 is the subtle one: it is positive
    // and finite, yet even at a step of 20 grid units it would mean 5e15 positions across the
    // sheet.
    const double bad[] = {-1.0, 0.0, 1e-12, std::nan(""), std::numeric_limits<double>::infinity()};
    for (const double g : bad) {
        s->SetGridSize(g);
        const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        gdr_Renderer r;
        pdo.Draft(r);
        EXPECT_TRUE(BatchesOfStyle(r, 2).empty()) << g;
        const auto axes = BatchesOfStyle(r, 3);
        // Exactly one batch can be demanded here because the sketch has no centre line, which
        // would share style 3.
        ASSERT_EQ(axes.size(), 1u) << g;
        EXPECT_EQ(axes[0]->vertices.size(), 4u) << g;
    }
}

TEST_F(SkePDO, SnapToTheGridWithinThreePixels) {
    auto s = NewSketch(100.0, 1.0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    gdr_Renderer r;
    r.SetCamera(Camera());
    pdo._cursor = Window(0, 0);
    // Three pixels expressed in sketch units. The rows stay 10 percent inside or outside this
    // distance, so rounding cannot decide them.
    const double tol3 = 3 * kPixel;
    struct Case {
        double x, y, gridSize;
        bool force;
        // With 1 the nearest node is taken at any distance, just as with force. With both off, x
        // and y must each lie within the tolerance: being exactly on the node in one coordinate
        // does not help, and then neither coordinate is changed.
        int oldSnap;
        double ex, ey;
    } cases[] = {
        {2.0 + 0.9 * tol3, 3.0 - 0.9 * tol3, 1.0, false, 0, 2.0, 3.0},
        {2.0 + 1.1 * tol3, 3.0, 1.0, false, 0, 2.0 + 1.1 * tol3, 3.0},
        {2.0, 3.0 + 1.1 * tol3, 1.0, false, 0, 2.0, 3.0 + 1.1 * tol3},
        {2.0 + 1.1 * tol3, 3.0, 1.0, true, 0, 2.0, 3.0},
        {2.0 + 1.1 * tol3, 3.0, 1.0, false, 1, 2.0, 3.0},
        {2.4, 3.0, 1e-7, true, 1, 2.4, 3.0},
    };
    for (const Case& c : cases) {
        s->SetGridSize(c.gridSize);
        ske_SketchPDO::setOldSnap(c.oldSnap);
        const gsl_Point q = pdo.SnapToGrid(P(c.x, c.y), r, c.force);
        EXPECT_NEAR(q.X(), c.ex, 1e-9) << c.x << " " << c.y;
        EXPECT_NEAR(q.Y(), c.ey, 1e-9) << c.x << " " << c.y;
    }
    // The setting belongs to the class and not to this display object, so a value left at 1 would
    // make later tests snap at any distance.
    ske_SketchPDO::setOldSnap(0);
    // A grid turned by 90 degrees about its origin (3, 0): the node is found in grid coordinates.
    s->SetGridSize(2.0);
    s->SetSketch2GridTransform(gsl_Matrix::Rotation(P(3, 0), gsl_Vector(0, 0, 1), M_PI / 2) *
                               gsl_Matrix::Translation(gsl_Vector(0, 0, 0)));
    gsl_Matrix m = gsl_Matrix::Translation(gsl_Vector(0.5, 0, 0));
    s->SetSketch2GridTransform(m);
    // Snapping is forced, so the tolerance plays no part. With grid size 2 and the shift of 0.5,
    // the nodes near x = 2.6 are 0.5, 2.5 and 4.5, which gives 2.5. In y there is no shift, and
    // 2.1 goes to 2.
    const gsl_Point q = pdo.SnapToGrid(P(2.6, 2.1), r, true);
    EXPECT_NEAR(q.X(), 2.5, 1e-9) << "nodes at x = 0.5 + 2k";
    EXPECT_NEAR(q.Y(), 2.0, 1e-9);
}

TEST_F(SkePDO, HiddenReferencesAreLeftOutWithTheirVerticesAndPoints) {
    auto s = NewSketch();
    s->SetGridDisplayOn(false);
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0), 0);
    ske_Line* ref = AddLine(*s, P(10, 10), P(14, 10), BACKGROUND);
    // A descriptor recorded without a model component carries feature id 0.
    ref->SetEdgeDescriptor(new geu_EdgeDescriptor(nullptr, 0u, true));
    s->AddInterestingPoint(P(12, 10), MID_POINT, ref, nullptr, nullptr);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    EXPECT_EQ(pdo.NmrGeoms(), 2);
    // The counts before hiding are kept, since the FOREGROUND line contributes records of its own.
    // Only the differences are known in advance.
    const int vertices = pdo.NmrVertexRecords(), points = pdo.NmrPointRecords();
    pdo._hiddenKeys.Append(7);
    // The hidden keys take effect when the records are built again, so each change of the list
    // needs a Load before it can be seen.
    pdo.Load();
    EXPECT_EQ(pdo.NmrGeoms(), 2) << "another feature's id hides nothing";
    pdo._hiddenKeys.Append(0);
    pdo.Load();
    EXPECT_EQ(pdo.NmrGeoms(), 1);
    EXPECT_EQ(pdo.GeomRecord(0).points.size(), 2u);
    // The two ends of the reference go, and below, the one midpoint that was added for it.
    EXPECT_EQ(pdo.NmrVertexRecords(), vertices - 2);
    EXPECT_EQ(pdo.NmrPointRecords(), points - 1);
    // Nor picked: the cursor over the reference finds nothing.
    pdo.SetPickFilter(2, 4, 0);
    gdr_ASelector sel;
    // The cursor is aimed at the middle of the reference, where its midpoint lies too. A curve or
    // a point that was left behind would both give a hit.
    Aim(pdo, sel, 12, 10);
    gru_HitList hits;
    pdo.Pick(sel, hits);
    EXPECT_EQ(hits.GetNumHits(), 0);
}

TEST_F(SkePDO, FailedSectionMarksOpenEndsAndCrossings) {
    const auto count = [](const gdr_Renderer& r, int kind) {
        int n = 0;
        // The width of 6 tells failure marks from ordinary vertex markers, which also have kind 4.
        // Without that condition the ends of the lines would be counted as crossings.
        for (const gdr_Marker& m : r.Markers()) n += m.marker.Kind() == kind && m.lineWidth == 6.0f ? 1 : 0;
        return n;
    };
    {
        auto s = NewSketch();
        ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0), 0);
        ASSERT_NE(s->CreateLine(P(4, 0), P(4, 3), FOREGROUND, 0), 0);
        gml_BaseSketch::Failure failure{};
        // The section has to be tried before drawing: Draft shows the failure that this call
        // leaves in the sketch. The ends expected to be marked are (0, 0) and (4, 3), while the
        // shared corner (4, 0) is not an open end.
        EXPECT_FALSE(s->MakeSection(&failure));
        ASSERT_TRUE(s->GetProfileFailure());
        const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        gdr_Renderer r;
        pdo.Draft(r);
        EXPECT_EQ(count(r, 9), 2) << "the two open ends of the open profile";
    }
    auto s = NewSketch();
    // The two diagonals share no end point and cross at (2, 2), so a mark there can come only from
    // the computed crossing and not from a vertex.
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 4), FOREGROUND, 0), 0);
    ASSERT_NE(s->CreateLine(P(0, 4), P(4, 0), FOREGROUND, 0), 0);
    gml_BaseSketch::Failure failure{};
    EXPECT_FALSE(s->MakeSection(&failure));
    ASSERT_TRUE(s->GetProfileFailure());
    const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    gdr_Renderer r;
    pdo.Draft(r);
    EXPECT_GE(count(r, 4), 1) << "the reported crossing";
    for (const gdr_Marker& m : r.Markers())
        if (m.marker.Kind() == 4 && m.lineWidth == 6.0f) {
            EXPECT_NEAR(m.point.X(), 2.0f, 1e-4);
            EXPECT_NEAR(m.point.Y(), 2.0f, 1e-4);
        }
}

TEST_F(SkePDO, DebugIdsAtLevelThreeAndHalfHeightForReferences) {
    auto s = NewSketch();
    s->SetGridDisplayOn(false);
    s->SetDimensionTextHeight(2.0);
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0), 0);
    const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    gdr_Renderer quiet;
    pdo.Draft(quiet);
    EXPECT_TRUE(quiet.Texts().empty());
    typ_DebugFlags::SetDebugFlags(779, 3);
    gdr_Renderer r;
    pdo.Draft(r);
    // The flag is global and is cleared before the first assertion. A failing ASSERT leaves the
    // test at once, and ids would then appear in the texts that other tests count.
    typ_DebugFlags::SetDebugFlags(779, 0);
    ASSERT_EQ(r.Texts().size(), 3u) << "one geometry id, two vertex ids";
    EXPECT_EQ(r.Texts()[0].color, g3d_Color(0, 1, 0, 1));
    EXPECT_EQ(r.Texts()[1].color, g3d_Color(1, 0, 1, 1));
    // Centred on the line's middle (2, 0) with the text height: half its width back, half the
    // height down.
    const float w = gdr_Renderer::TextWidth(r.Texts()[0].text);
    EXPECT_NEAR(r.Texts()[0].point.X(), 2.0f - w / 2, 1e-4);
    // The text height is 2, so the baseline lies half of it, 1, below the line at y = 0.
    EXPECT_NEAR(r.Texts()[0].point.Y(), -1.0f, 1e-4);
}

TEST_F(SkePDO, DimensionsDrawArrowsLinesWitnessesAndLabels) {
    auto s = NewSketch();
    s->SetGridDisplayOn(false);
    s->SetDimensionTextHeight(1.5);
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0), 0);
    const int va = s->VertexAt(0)->GetID(), vb = s->VertexAt(1)->GetID();
    const int hor = s->CreateDimHor(va, vb, P(2, 2));
    ASSERT_NE(hor, 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    gdr_Renderer r;
    pdo.Draft(r);
    ASSERT_EQ(r.Texts().size(), 1u);
    // The size field of the font name is ten times the text height: 1.5 gives 15.
    EXPECT_EQ(r.Texts()[0].font, "-*-helvetica-medium-r-*-*-*-15-*-*-*-*-iso8859-1");
    // Two arrows (shaft and two head sides each), the dimension line and two witness lines: all
    // line batches of two points besides the curve's strip.
    int segments = 0;
    // The curve is a strip of primitive 3 and stays out of this count. Grid lines have primitive 1
    // as well, which is why the grid is switched off above.
    for (const gdr_Batch& b : r.Batches())
        if (b.primitive == 1) ++segments;
    EXPECT_GE(segments, 5);
    // A dimension the sketch no longer knows is skipped.
    s->DeleteDim(hor);
    s->Tidy(true, true, true, true);
    gdr_Renderer after;
    pdo.Draft(after);
    EXPECT_TRUE(after.Texts().empty());
}

TEST_F(SkePDO, TextsFromStoredValuesNeverOverflow) {
    EXPECT_EQ(ske_SketchPDO::DimensionFont(1.5), "-*-helvetica-medium-r-*-*-*-15-*-*-*-*-iso8859-1");
    // Ten times this height does not fit an int. The size is held at the largest int, and for NaN
    // below it becomes 0.
    EXPECT_EQ(ske_SketchPDO::DimensionFont(1e300), "-*-helvetica-medium-r-*-*-*-2147483647-*-*-*-*-iso8859-1");
    EXPECT_EQ(ske_SketchPDO::DimensionFont(std::nan("")), "-*-helvetica-medium-r-*-*-*-0-*-*-*-*-iso8859-1");
    // The number is padded on the left to seven characters, here three blanks and four characters.
    EXPECT_EQ(ske_SketchPDO::FormatReadout(1.5, 2), "   1.50");
    // The number of decimals is limited to the range 0 to 15: 100 becomes 15, and -3 below becomes
    // 0, which rounds 1.5 to 2.
    EXPECT_EQ(ske_SketchPDO::FormatReadout(1.5, 100), "1.500000000000000");
    EXPECT_EQ(ske_SketchPDO::FormatReadout(1.5, -3), "      2");
    // 1e300 written out has 301 digits before the point, and the point with 15 decimals adds 16
    // more. The text is thus far longer than the usual seven characters and must come back whole.
    EXPECT_EQ(ske_SketchPDO::FormatReadout(1e300, 15).size(), 301u + 16u);
    // Drawn: a huge text height goes through the dimension drawing unharmed.
    auto s = NewSketch();
    s->SetDimensionTextHeight(1e300);
    ASSERT_NE(s->CreateLine(P(0, 0), P(4, 0), FOREGROUND, 0), 0);
    ASSERT_NE(s->CreateDimHor(s->VertexAt(0)->GetID(), s->VertexAt(1)->GetID(), P(2, 2)), 0);
    const ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    gdr_Renderer r;
    pdo.Draft(r);
    ASSERT_EQ(r.Texts().size(), 1u);
    EXPECT_NE(r.Texts()[0].font.find("-2147483647-"), std::string::npos);
}

TEST_F(SkePDO, SketchPlaneFollowsThePlacementAtEveryLoad) {
    // The sketch at z = 5 turned 90 degrees about x: sketch y runs along model z.
    gsl_Matrix place = gsl_Matrix::Rotation(P(0, 0), gsl_Vector(1, 0, 0), M_PI / 2);
    // Set after the rotation, this fills in just the offset. Sketch point (3, 4) then lies at
    // model (3, 0, 9): y = 4 becomes z = 4, and 5 is added.
    place.SetTranslation(gsl_Vector(0, 0, 5));
    ske_Sketch s(&place, 100.0, 1.0);
    ske_SketchPDO pdo(s, ske_SketchPDO::kOrdinary);
    // Look along -y at the sketch plane (model y = 0 plane through z = 5).
    gdr_Camera camera;
    camera.SetWindow(800, 600);
    camera.SetPixelSize(kPixel);
    camera.SetView(g3d_Point(0, 0, 5), g3d_Vector(0, -1, 0), g3d_Vector(0, 0, 1));
    gdr_Renderer r;
    r.SetCamera(camera);
    const gsl_Point model = place.Transform(P(3, 4));
    const g3d_Point w = r.ProjectToWindow(g3d_Point(float(model.X()), float(model.Y()), float(model.Z())));
    pdo._cursor = g3d_Point(w.X(), w.Y(), 0);
    // This closes a round trip: the model point was projected to the window, and the cursor at
    // that spot must lead back to (3, 4) in the sketch's own coordinates.
    gsl_Point c = pdo.MapCursorToSketchGSL(r);
    EXPECT_NEAR(c.X(), 3, 1e-4);
    EXPECT_NEAR(c.Y(), 4, 1e-4);
    EXPECT_NEAR(c.Z(), 0, 1e-4);
    // Moved 2 along model y (square to the plane): the camera sees the same window point, and
    // after a new load the cursor still maps onto the sketch's own (3, 4).
    gsl_Matrix moved = place;
    moved.SetTranslation(gsl_Vector(0, 2, 5));
    s.SetRigidTransform(moved);
    // The plane is taken from the placement when the records are loaded. If the plane stayed at y
    // = 0 while the point went through the new placement, z would come out as 2 instead of 0.
    pdo.Load();
    c = pdo.MapCursorToSketchGSL(r);
    EXPECT_NEAR(c.X(), 3, 1e-4);
    EXPECT_NEAR(c.Y(), 4, 1e-4);
    EXPECT_NEAR(c.Z(), 0, 1e-4);
}

}  // namespace CAE_TEST_FILE
