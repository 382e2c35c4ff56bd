// The cursor overlay: dynamic dimension modes, rubber-band previews, arc direction and the
// coordinate read-out.
#include <gtest/gtest.h>

#include <cmath>

#include "app/gdr/gdr_ASelector.h"
#include "app/gsl/gsl_Matrix.h"
#include "kernel/bulletin.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_PDO.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// A selector (the overlay's renderer) over 800 x 600 pixels at one unit a pixel, cursor at (x, y).
struct View {
    View() { s.SetCamera(gdr_Camera()); }
    gdr_ASelector& At(double x, double y) {
        s.ClearRecording();
        s.SetCursor(g3d_Point(float(400 + x), float(300 + y), 0));
        return s;
    }
    gdr_ASelector s;
};

int Batches(const gdr_Renderer& r) { return int(r.Batches().size()); }

// The kernel entities alive once the history has let go of the deleted ones it keeps.
std::size_t Live() {
    kernel_clear_history();
    return kernel_live_entity_count();
}

}  // namespace

TEST(SketchOverlay, DynamicDimensionModeUsesStrictComparisons) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 20);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo._firstVertex = a;
    pdo._secondVertex = b;
    const struct {
        double x, y;
        int mode;
    } cases[] = {{15, 10, 15}, {-5, 10, 15}, {15, 20, 20}, {15, 0, 20}, {5, 25, 13}, {5, -1, 13}, {10, 25, 20}, {5, 10, 20}};
    for (const auto& c : cases) EXPECT_EQ(pdo.GetDynamicRubberMode(gsl_Point(c.x, c.y, 0)), c.mode) << c.x << ", " << c.y;
}

TEST(SketchOverlay, CursorInSketchInBothPrecisions) {
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    const struct { double x, y; } cases[] = {{0, 0}, {12.5, -7}, {-250, 199}};
    for (const auto& c : cases) {
        const gsl_Point wide = pdo.MapCursorToSketchGSL(v.At(c.x, c.y));
        const g3d_Point narrow = pdo.MapCursorToSketchG3D(v.At(c.x, c.y));
        EXPECT_NEAR(wide.X(), c.x, 1e-4) << c.x;
        EXPECT_NEAR(wide.Y(), c.y, 1e-4) << c.y;
        EXPECT_EQ(narrow, g3d_Point(float(wide.X()), float(wide.Y()), float(wide.Z()), 1.0f)) << c.x << ", " << c.y;
    }
}

TEST(SketchOverlay, RotatedGridRectangleAndReadOut) {
    skc_Sketch s;
    gsl_Matrix rot;
    const double a = M_PI / 6;
    rot.Set(0, 0, std::cos(a)), rot.Set(0, 1, -std::sin(a)), rot.Set(1, 0, std::sin(a)), rot.Set(1, 1, std::cos(a));
    s.SetSketchToGridTransform(rot);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo._rubberMode = 3;
    pdo._firstAnchor = gsl_Point(0, 0, 0);
    pdo._showCoordinates = true;
    View v;
    pdo.Sketch(v.At(20, 0));
    ASSERT_EQ(Batches(v.s), 1);
    const auto& q = v.s.Batches()[0].vertices;
    ASSERT_EQ(q.size(), 5u);
    const double ax = q[1].X() - q[0].X(), ay = q[1].Y() - q[0].Y();
    const double bx = q[2].X() - q[1].X(), by = q[2].Y() - q[1].Y();
    EXPECT_NEAR(ax * bx + ay * by, 0.0, 1e-3) << "a right angle";
    // Along the grid's x axis (30 degrees) or its y axis (120 degrees).
    const double angle = std::fmod(std::atan2(ay, ax) * 180 / M_PI + 360.0, 180.0);
    EXPECT_TRUE(std::fabs(angle - 30.0) < 1e-3 || std::fabs(angle - 120.0) < 1e-3) << angle;
    EXPECT_EQ(q[2], g3d_Point(20, 0, 0));
    ASSERT_EQ(v.s.Texts().size(), 2u);
    EXPECT_EQ(v.s.Texts()[0].text.rfind("Grid x:", 0), 0u) << v.s.Texts()[0].text;
    EXPECT_EQ(v.s.Texts()[1].text, "Sketch x:20.00, y:0.00");
}

TEST(SketchOverlay, ReadOutWithoutGridRotation) {
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo._showCoordinates = true;
    View v;
    pdo.Sketch(v.At(3, -4));
    ASSERT_EQ(v.s.Texts().size(), 1u);
    EXPECT_EQ(v.s.Texts()[0].text, "x:3.00, y:-4.00");
    pdo._showCoordinates = false;
    pdo.Sketch(v.At(3, -4));
    EXPECT_TRUE(v.s.Texts().empty());
}

TEST(SketchOverlay, CentreArcRunsClockwiseUntilTheCursorLeavesTheStart) {
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo._firstAnchor = gsl_Point(0, 0, 0);
    pdo._secondAnchor = gsl_Point(10, 0, 0);
    pdo._rubberMode = 9;
    pdo.Sketch(v.At(10, 0));
    pdo._rubberMode = 7;
    for (int i = 0; i < 8; ++i) {
        pdo.Sketch(v.At(10, 5));  // already left of the radius, but within the first eight
        EXPECT_FALSE(pdo.AntiClockwise()) << i;
    }
    pdo.Sketch(v.At(10, 5));
    EXPECT_TRUE(pdo.AntiClockwise()) << "left the start on the left of the radius";
    pdo.Sketch(v.At(10, -5));
    EXPECT_TRUE(pdo.AntiClockwise()) << "the direction is that of leaving";
    EXPECT_GE(Batches(v.s), 1);

    pdo._rubberMode = 9;
    pdo.Sketch(v.At(10, 0));
    pdo._rubberMode = 7;
    for (int i = 0; i < 8; ++i) pdo.Sketch(v.At(10, 0.5));
    pdo.Sketch(v.At(10, -5));
    EXPECT_FALSE(pdo.AntiClockwise()) << "leaving on the right";
}

TEST(SketchOverlay, SplineThroughAnchorsAndCursor) {
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.AnchorNthPoint(0, gsl_Point(0, 0, 0));   // a
    pdo.AnchorNthPoint(1, gsl_Point(10, 10, 0)); // b
    pdo.AnchorNthPoint(1, gsl_Point(20, 0, 0));  // c goes before b
    EXPECT_EQ(pdo.AnchorCount(), 2);
    ASSERT_EQ(pdo.Anchors().size(), 3u);
    EXPECT_EQ(pdo.Anchors()[1].X(), 20.0);
    pdo._rubberMode = 5;
    View v;
    pdo.Sketch(v.At(30, 10));
    ASSERT_EQ(Batches(v.s), 1);
    const auto& arrays = v.s.Batches()[0].arrays;
    ASSERT_EQ(arrays.size(), 1u);
    const auto& d = arrays[0].data;
    EXPECT_NEAR(d[0], 0.0, 1e-6);
    EXPECT_NEAR(d[d.size() - 3], 30.0, 1e-6);
    EXPECT_NEAR(d[d.size() - 2], 10.0, 1e-6);
    // Markers on the two anchors used (a and c), not on b.
    ASSERT_EQ(v.s.Markers().size(), 2u);
    EXPECT_EQ(v.s.Markers()[1].point, g3d_Point(20, 0, 0));

    skc_PDO alone(&s, skc_PDO::kSketchEditor);
    alone._rubberMode = 5;
    alone.Sketch(v.At(30, 10));
    EXPECT_EQ(Batches(v.s), 0) << "a spline through the cursor alone is not well formed";
}

TEST(SketchOverlay, PreviewsFromAnchorsAndCursor) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 20);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo._firstAnchor = gsl_Point(0, 0, 0);
    pdo._secondAnchor = gsl_Point(10, 0, 0);
    pdo._firstVertex = a;
    pdo._secondVertex = b;
    View v;
    pdo._rubberMode = 1;
    pdo.Sketch(v.At(5, 5));
    ASSERT_EQ(Batches(v.s), 1);
    EXPECT_EQ(v.s.Batches()[0].primitive, 1);
    EXPECT_EQ(v.s.Batches()[0].vertices[1], g3d_Point(5, 5, 0));
    pdo._rubberMode = 9;  // a circle about the first anchor through the cursor
    pdo.Sketch(v.At(5, 0));
    ASSERT_EQ(Batches(v.s), 1);
    pdo.Sketch(v.At(0, 0));  // radius 0: not well formed, not drawn
    EXPECT_EQ(Batches(v.s), 0);
    pdo._rubberMode = 28;  // beside both vertices, level between them: a vertical dimension
    pdo.Sketch(v.At(30, 10));
    ASSERT_EQ(v.s.Texts().size(), 1u);
    EXPECT_EQ(v.s.Texts()[0].color, g3d_Color(1, 0, 0, 1)) << "a preview dimension has no record: red";
    pdo._rubberMode = 4;
    pdo.Sketch(v.At(30, 10));
    EXPECT_EQ(Batches(v.s), 0);
}

TEST(SketchOverlay, RadiusAndGridLinePreviews) {
    skc_Sketch s;
    auto* circle = AddCurve(s, new skc_Circle(*AddVertex(s, 0, 0), *AddVertex(s, 10, 0)));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo._firstGeom = circle;
    View v;
    pdo._rubberMode = 16;
    pdo.Sketch(v.At(20, 20));
    EXPECT_EQ(v.s.Texts().size(), 1u) << "a radius label";
    // A line along the grid's y axis through the cursor, clipped to the sheet.
    pdo._rubberMode = 23;
    pdo.Sketch(v.At(7, 3));
    ASSERT_EQ(Batches(v.s), 1);
    const auto& d = v.s.Batches()[0].arrays.at(0).data;
    EXPECT_NEAR(d[0], 7.0, 1e-6);
    EXPECT_NEAR(d[3], 7.0, 1e-6);
    EXPECT_GT(std::fabs(d[4] - d[1]), 100.0);
}

TEST(SketchOverlay, TrimPreviews) {
    skc_Sketch s;
    skc_Line* a = AddLine(s, AddVertex(s, -20, 0), AddVertex(s, 20, 0));
    skc_Line* b = AddLine(s, AddVertex(s, 0, -20), AddVertex(s, 0, 20));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.SetPickFilter(2, 0, true);
    View v;
    // Auto trim of a's right-hand stretch: the removed piece runs from the crossing to its end.
    pdo.PreSelect(v.At(10, 0));
    ASSERT_TRUE(pdo.HasPreSelection());
    ASSERT_EQ(pdo.PreSelection().index, a->GetID());
    pdo._rubberMode = 25;
    pdo.Sketch(v.At(10, 0));
    ASSERT_EQ(Batches(v.s), 1);
    const auto& piece = v.s.Batches()[0].vertices;
    ASSERT_GE(piece.size(), 2u);
    EXPECT_NEAR(std::min(piece.front().X(), piece.back().X()), 0.0f, 1e-4);
    EXPECT_NEAR(std::max(piece.front().X(), piece.back().X()), 20.0f, 1e-4);
    // Break of b by a: a marker at the crossing.
    pdo._firstGeom = b;
    pdo._firstAnchor = gsl_Point(0, 10, 0);
    pdo._rubberMode = 27;
    pdo.PreSelect(v.At(10, 0));
    pdo.Sketch(v.At(10, 0));
    ASSERT_EQ(v.s.Markers().size(), 1u);
    EXPECT_EQ(v.s.Markers()[0].point, g3d_Point(0, 0, 0));
    // Without a pre-selection nothing is previewed.
    pdo.PreSelect(v.At(300, 200));
    pdo.Sketch(v.At(300, 200));
    EXPECT_EQ(Batches(v.s), 0);
    EXPECT_TRUE(v.s.Markers().empty());
}

TEST(SketchOverlay, EveryModeDrawsItsPreview) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 20);
    skc_Line* horizontal = AddLine(s, AddVertex(s, 0, -30), AddVertex(s, 40, -30));
    skc_Line* vertical = AddLine(s, AddVertex(s, -30, 0), AddVertex(s, -30, 40));
    skc_Line* above = AddLine(s, AddVertex(s, 0, -20), AddVertex(s, 40, -20));
    auto* circle = AddCurve(s, new skc_Circle(*AddVertex(s, 60, 0), *AddVertex(s, 70, 0)));
    auto* ellipse = AddCurve(s, new skc_Ellipse(*AddVertex(s, 60, 40), *AddVertex(s, 70, 40), *AddVertex(s, 70, 40),
                                                gsl_Point(60, 45, 0)));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo._firstAnchor = gsl_Point(0, 0, 0);
    pdo._secondAnchor = gsl_Point(10, 0, 0);
    pdo._firstVertex = a;
    pdo._secondVertex = b;
    pdo._tangent = gsl_Vector(1.0, 0.0, 0.0);
    struct Case {
        int mode;
        double x, y;
        skc_Geom *g1, *g2;
        int batches;  // at least
        int labels;
    };
    const Case cases[] = {
        {2, 5, 5, nullptr, nullptr, 1, 0},       {6, 10, 10, nullptr, nullptr, 1, 0},
        {8, 5, 4, nullptr, nullptr, 1, 0},       {10, 0, 5, nullptr, nullptr, 1, 0},
        {12, 5, 5, nullptr, nullptr, 1, 0},      {13, 5, 30, nullptr, nullptr, 3, 1},
        {14, 5, 5, nullptr, nullptr, 1, 0},      {15, 30, 10, nullptr, nullptr, 3, 1},
        {16, 80, 10, circle, nullptr, 2, 1},     {17, 5, 5, circle, nullptr, 0, 0},
        {18, -20, -20, horizontal, vertical, 3, 1}, {19, 5, 5, nullptr, nullptr, 1, 0},
        {20, -5, 15, nullptr, nullptr, 3, 1},    {21, 5, 5, nullptr, nullptr, 1, 0},
        {22, 5, 5, nullptr, nullptr, 1, 0},      {24, 5, 5, nullptr, nullptr, 1, 0},
        {29, 80, 50, ellipse, nullptr, 2, 1},    {30, 80, 50, ellipse, nullptr, 2, 1},
        {31, 20, -10, horizontal, nullptr, 1, 1}, {32, 20, -25, horizontal, above, 1, 1},
    };
    View v;
    for (const Case& k : cases) {
        pdo._rubberMode = k.mode;
        pdo._firstGeom = k.g1;
        pdo._secondGeom = k.g2;
        pdo.Sketch(v.At(k.x, k.y));
        EXPECT_GE(Batches(v.s), k.batches) << "mode " << k.mode;
        if (k.batches == 0) {
            EXPECT_EQ(Batches(v.s), 0) << "mode " << k.mode;
        }
        EXPECT_EQ(int(v.s.Texts().size()), k.labels) << "mode " << k.mode;
        for (const gdr_Text& t : v.s.Texts()) EXPECT_EQ(t.color, g3d_Color(1, 0, 0, 1)) << "mode " << k.mode;
    }
    // Mode 12's strip turns at (V1.x, C.y); mode 14's at (C.x, V1.y).
    pdo._rubberMode = 12;
    pdo.Sketch(v.At(5, 7));
    ASSERT_EQ(Batches(v.s), 1);
    EXPECT_EQ(v.s.Batches()[0].vertices.at(1), g3d_Point(0, 7, 0));
    pdo._rubberMode = 14;
    pdo.Sketch(v.At(5, 7));
    ASSERT_EQ(Batches(v.s), 1);
    EXPECT_EQ(v.s.Batches()[0].vertices.at(1), g3d_Point(5, 0, 0));
    // Modes 13 and 15 measure across x and y: the labels differ.
    pdo._rubberMode = 13;
    pdo.Sketch(v.At(5, 30));
    const std::string across = v.s.Texts().at(0).text;
    pdo._rubberMode = 15;
    pdo.Sketch(v.At(30, 10));
    EXPECT_NE(v.s.Texts().at(0).text, across);
}

TEST(SketchOverlay, FlavourOfTheTemporaryLineUnderTheCursor) {
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.SetPickFilter(8, 0, true);
    pdo._firstAnchor = gsl_Point(0, 0, 0);
    View v;
    skc_HitRecord on;
    on.type = 2;
    on.index = -3;
    on.point = gsl_Point(10, 0, 0);
    // The right-angle box at the anchor: 3 px along the line drawn and 3 px across it.
    on.flavor = 2;
    pdo.SetPreSelection(on, 7);
    pdo._rubberMode = 2;
    pdo.Sketch(v.At(10, 0));
    ASSERT_EQ(Batches(v.s), 2) << "the mark and the rubber band";
    const auto& box = v.s.Batches()[0].vertices;
    ASSERT_EQ(box.size(), 5u);
    EXPECT_EQ(box[1], g3d_Point(3, 0, 0));
    EXPECT_EQ(box[2], g3d_Point(3, -3, 0));
    // Parallel: two strokes at the anchor.
    on.flavor = 1;
    pdo.SetPreSelection(on, 7);
    pdo._rubberMode = 21;
    pdo.Sketch(v.At(10, 0));
    ASSERT_GE(Batches(v.s), 1);
    EXPECT_EQ(v.s.Batches()[0].vertices.size(), 4u);
    EXPECT_EQ(v.s.Batches()[0].primitive, 1);
    // Horizontal and vertical: the letter beside the cursor.
    for (int flavour : {3, 4}) {
        on.flavor = flavour;
        pdo.SetPreSelection(on, 7);
        pdo._rubberMode = 2;
        pdo.Sketch(v.At(10, 0));
        ASSERT_EQ(v.s.Texts().size(), 2u) << "the letter and the coordinate read-out";
        EXPECT_EQ(v.s.Texts()[0].text, flavour == 3 ? "H" : "V");
        EXPECT_NEAR(v.s.Texts()[0].point.Y(), 4.0, 1e-4) << "4 px above the cursor";
    }
    // Other modes mark nothing.
    pdo.SetPreSelection(on, 7);
    pdo._rubberMode = 1;
    pdo.Sketch(v.At(10, 0));
    ASSERT_EQ(v.s.Texts().size(), 1u);
    EXPECT_EQ(v.s.Texts()[0].text.rfind("x:", 0), 0u);
    EXPECT_EQ(Batches(v.s), 1);
}

TEST(SketchOverlay, TrimPreviewsDeleteEveryEdgeTheyGet) {
    skc_Sketch s;
    skc_Line* a = AddLine(s, AddVertex(s, -20, 0), AddVertex(s, 20, 0));
    skc_Line* b = AddLine(s, AddVertex(s, 0, -20), AddVertex(s, 0, 20));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.SetPickFilter(2, 0, true);
    View v;
    pdo.PreSelect(v.At(10, 0));
    ASSERT_EQ(pdo.PreSelection().index, a->GetID());
    const std::size_t before = Live();
    // Trim of b against a (picked at b's upper half): one piece of b, ending at the crossing.
    pdo._firstGeom = b;
    pdo._firstAnchor = gsl_Point(0, 10, 0);
    pdo._rubberMode = 26;
    pdo.Sketch(v.At(10, 0));
    ASSERT_EQ(Batches(v.s), 2) << "the boundary highlighted, then the piece";
    const auto& piece = v.s.Batches()[1].vertices;
    ASSERT_GE(piece.size(), 2u);
    EXPECT_EQ(piece.front().X(), 0.0f);
    EXPECT_NEAR(std::min(std::fabs(piece.front().Y()), std::fabs(piece.back().Y())), 0.0f, 1e-4);
    EXPECT_EQ(Live(), before);
    for (int mode : {25, 27}) {
        pdo._rubberMode = mode;
        pdo.Sketch(v.At(10, 0));
        EXPECT_EQ(Live(), before) << "mode " << mode;
    }
    // The boundary itself is no trim or break of itself.
    pdo._firstGeom = a;
    for (int mode : {26, 27}) {
        pdo._rubberMode = mode;
        pdo.Sketch(v.At(10, 0));
        EXPECT_EQ(Batches(v.s), 1) << "only the highlight; mode " << mode;
        EXPECT_TRUE(v.s.Markers().empty()) << mode;
    }
}

}  // namespace CAE_TEST_FILE
