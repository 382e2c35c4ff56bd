// The interactive drawing of the old sketch's display object: cursor marker, guide symbols and
// read-out, the pre-selection's marker, and the rubber-band previews, read back from the
// recording renderer; two scenes are written as SVG (kept in the test's working folder) and
// read back with the strict XML reader.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/gdr/gdr_SvgWriter.h"
#include "app/gdr/gdr_XmlReader.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske_pdo_support.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
using namespace ske_pdo_test;

// Shared setup for the drawing tests: the modeller is started and the class-wide old-snap setting
// returned to 0 before each one, so a snap left on elsewhere cannot move the cursor positions
// checked here.
class SkePDOSketch : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller_with_attributes(false);
        ske_SketchPDO::setOldSnap(0);
    }
};

// A recording renderer with the test camera already set. Recorded items add up in a renderer, so
// the tests take a new View for each drawing they want to count.
struct View {
    gdr_Renderer r;
    View() { r.SetCamera(Camera()); }
};

// Writes the cursor straight into the display object in window coordinates. Unlike Aim it involves
// no selector, so nothing is pre-selected by it.
void AimAt(ske_SketchPDO& pdo, double x, double y) { pdo._cursor = Window(x, y); }

int MarkersOf(const gdr_Renderer& r, int kind) {
    int n = 0;
    for (const gdr_Marker& m : r.Markers()) n += m.marker.Kind() == kind ? 1 : 0;
    return n;
}

// The points of the last vertex array drawn.
std::vector<gsl_Point> LastArray(const gdr_Renderer& r) {
    // Walks the batches from the last one back, because the latest batch need not contain an
    // array. Coordinates are packed in threes, so point i starts at 3 * i. The result is empty if
    // no array was drawn.
    std::vector<gsl_Point> out;
    for (auto b = r.Batches().rbegin(); b != r.Batches().rend(); ++b) {
        if (b->arrays.empty()) continue;
        const gdr_VertexArray& a = b->arrays.back();
        for (int i = 0; i < a.count; ++i) out.emplace_back(a.data[3 * i], a.data[3 * i + 1], a.data[3 * i + 2]);
        break;
    }
    return out;
}

}  // namespace

// Draws in mode 2 from an anchor at the origin. A cursor level with the anchor gives "H", one
// straight above it gives "V", and one on the anchor itself gives the marker without a symbol.
TEST_F(SkePDOSketch, CursorMarkerAndHorizontalVerticalSymbols) {
    auto s = NewSketch(100.0, 1.0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    pdo._mode = 2;
    pdo._anchor1 = P(0, 0);
    // Points not pickable: no marker, no symbol, no read-out.
    pdo.SetPickFilter(2, 0, 0);
    {
        View v;
        // This position would show the "H" symbol if points were pickable, so the empty result is
        // due to the filter alone.
        AimAt(pdo, 1, 0);
        pdo.Sketch(v.r);
        pdo.DrawXYPos(v.r);
        EXPECT_EQ(MarkersOf(v.r, 8), 0);
        EXPECT_TRUE(v.r.Texts().empty());
    }
    pdo.SetPickFilter(8, 0, 0);
    struct Case {
        double x, y;
        const char* text;
        double dx, dy;  // the text's offset from the cursor, in pixels (before centring)
    } cases[] = {{1, 0, "H", 0, 4}, {0, 1, "V", 4, 0}, {0, 0, nullptr, 0, 0}};
    for (const Case& c : cases) {
        View v;
        AimAt(pdo, c.x, c.y);
        pdo.Sketch(v.r);
        EXPECT_EQ(MarkersOf(v.r, 8), 1);
        if (!c.text) {
            EXPECT_TRUE(v.r.Texts().empty());
            continue;
        }
        ASSERT_EQ(v.r.Texts().size(), 1u) << c.text;
        const gdr_Text& t = v.r.Texts()[0];
        EXPECT_EQ(t.text, c.text);
        // Texts are centred by moving their start left by half their width. TextWidth is in
        // pixels, so kPixel turns it into sketch units; for "H" the expected x is 1 minus that
        // half, and y is 0.04.
        const double half = gdr_Renderer::TextWidth(c.text) / 2 * kPixel;
        EXPECT_NEAR(t.point.X(), c.x + c.dx * kPixel - half, 1e-5) << c.text;
        EXPECT_NEAR(t.point.Y(), c.y + c.dy * kPixel, 1e-5) << c.text;
    }
    // The read-out: only with a mode and points pickable.
    View v;
    AimAt(pdo, 1.25, -2);
    pdo.Sketch(v.r);
    pdo.DrawXYPos(v.r);
    ASSERT_FALSE(v.r.Texts().empty());
    // Each number fills seven characters with two decimals, which is where the differing runs of
    // spaces come from.
    EXPECT_EQ(v.r.Texts().back().text, "x:   1.25, y:  -2.00");
    pdo._mode = 0;
    View quiet;
    pdo.DrawXYPos(quiet.r);
    EXPECT_TRUE(quiet.r.Texts().empty());
}

// Pre-selects one stored point of each kind and checks the marker, and where there is one the
// symbol or guide, that Sketch draws for it. A computed grid crossing follows as a separate scene.
TEST_F(SkePDOSketch, PreselectedPointMarkersAndGuides) {
    struct Case {
        int kind;
        int marker;
        const char* symbol;
    } cases[] = {{MID_POINT, 11, "//"}, {END_POINT, 5, nullptr}, {PROFILE_POINT, 4, nullptr},
                 {INTERSECTION_POINT, 9, nullptr}, {EXTENSION_POINT, 9, nullptr}};
    for (const Case& c : cases) {
        auto s = NewSketch(100.0, 1.0);
        s->SetIPCalculationsMode(0);
        const int line = s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
        const gsl_Point end(1, 0, 0);
        // The point sits half a unit above and one unit beyond the line, far outside the pixel
        // tolerances, so the curve cannot win the pre-selection.
        s->AddInterestingPoint(P(2, 0.5), c.kind, s->GetGeomForEdit(line), c.kind == EXTENSION_POINT ? &end : nullptr,
                               nullptr);
        ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        pdo.SetPickFilter(8, 0, 0);
        // The extension guide is tested in mode 2, where a perpendicular foot could take
        // precedence. The foot from (0, 3) falls at (0, 0), two units from the cursor, so the
        // extension point keeps its place.
        pdo._mode = c.kind == EXTENSION_POINT ? 2 : 0;
        pdo._anchor1 = P(0, 3);
        gdr_ASelector sel;
        Aim(pdo, sel, 2.005, 0.5);
        pdo.PreSelect(sel);
        ASSERT_TRUE(pdo.Preselected()) << c.kind;
        View v;
        pdo.Sketch(v.r);
        EXPECT_EQ(MarkersOf(v.r, c.marker), 1) << c.kind;
        // The cursor was aimed at x = 2.005; drawing with a pre-selected point pulls it to the
        // point's own x.
        EXPECT_NEAR(pdo.CursorPoint().X(), 2.0, 1e-9) << "the cursor moves onto the point";
        if (c.symbol) {
            ASSERT_EQ(v.r.Texts().size(), 1u);
            EXPECT_EQ(v.r.Texts()[0].text, c.symbol);
        }
        if (c.kind == EXTENSION_POINT) {
            // The dashed guide from the point to the end it extends.
            bool guide = false;
            // Other batches may be recorded as well, so the guide is recognised by its primitive,
            // its dashed line style and its two vertices. The first vertex is the extension point
            // and the second the line's end at (1, 0).
            for (const gdr_Batch& b : v.r.Batches())
                if (b.primitive == 1 && b.lineStyle == 2 && b.vertices.size() == 2) {
                    guide = true;
                    EXPECT_FLOAT_EQ(b.vertices[0].X(), 2.0f);
                    EXPECT_FLOAT_EQ(b.vertices[1].X(), 1.0f);
                    EXPECT_FLOAT_EQ(b.vertices[1].Y(), 0.0f);
                }
            EXPECT_TRUE(guide);
        }
    }
    // A grid crossing (computed, kind 8) shows marker 8 at the crossing.
    auto s = NewSketch(100.0, 1.0);
    ASSERT_NE(s->CreateLine(P(-1, 0.3), P(5, 0.3), FOREGROUND, 0), 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    pdo.SetPickFilter(8, 0, 0);
    pdo._snapOn = true;
    gdr_ASelector sel;
    // About 0.011 from the crossing of the line with the grid line x = 3, inside the 3-pixel
    // tolerance. The marker is then expected at x = 3, not at the cursor.
    Aim(pdo, sel, 3.01, 0.305);
    pdo.PreSelect(sel);
    ASSERT_TRUE(pdo.Preselected());
    View v;
    pdo.Sketch(v.r);
    ASSERT_EQ(MarkersOf(v.r, 8), 1);
    for (const gdr_Marker& m : v.r.Markers())
        if (m.marker.Kind() == 8) {
            EXPECT_NEAR(m.point.X(), 3.0f, 1e-5);
        }
}

// Compares the preview with and without a quarter turn of the grid. Such a turn leaves the grid
// axes parallel to the sketch axes, so the same rectangle between (0, 0) and (2, 1) is expected
// both times, with the first corner repeated to close it.
TEST_F(SkePDOSketch, RectanglePreviewFollowsTheGridAxes) {
    for (const bool turned : {false, true}) {
        auto s = NewSketch(100.0, 1.0);
        if (turned) s->SetSketch2GridTransform(gsl_Matrix::Rotation(P(0, 0), gsl_Vector(0, 0, 1), M_PI / 2));
        ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
        pdo._mode = 3;
        pdo._anchor1 = P(0, 0);
        AimAt(pdo, 2, 1);
        View v;
        pdo.Sketch(v.r);
        ASSERT_EQ(v.r.Batches().size(), 1u);
        const auto& pts = v.r.Batches()[0].vertices;
        ASSERT_EQ(pts.size(), 5u);
        const float expect[5][2] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(pts[i].X(), expect[i][0], 1e-5) << turned << " " << i;
            EXPECT_NEAR(pts[i].Y(), expect[i][1], 1e-5) << turned << " " << i;
        }
    }
}

// Tracks the hint vector from the second anchor (2, 0) to the cursor. It depends on earlier draws
// as well as on the present cursor, so the sequence of Sketch calls is part of the test and must
// not be reordered.
TEST_F(SkePDOSketch, ThreePointArcHintAfterACirclePreview) {
    auto s = NewSketch(100.0, 1.0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    pdo._anchor1 = P(0, 0);
    pdo._anchor2 = P(2, 0);
    pdo._mode = 9;
    AimAt(pdo, 1, 1);
    View circle;
    pdo.Sketch(circle.r);
    EXPECT_FALSE(LastArray(circle.r).empty()) << "the circle preview";
    pdo._mode = 7;
    // The first eight draws in mode 7 after the circle preview leave the hint unset, even though
    // the cursor moves each time. The ninth, below, is the first to store a vector.
    for (int i = 0; i < 8; ++i) {
        View v;
        AimAt(pdo, 1, 1 + 0.1 * i);
        pdo.Sketch(v.r);
        EXPECT_EQ(pdo.ArcHintVector().W(), 0.0) << i;
    }
    // Far from the second anchor: the hint takes the vector to the cursor once ...
    View far1;
    AimAt(pdo, 1, 1);
    pdo.Sketch(far1.r);
    // Cursor (1, 1) minus anchor (2, 0) gives (-1, 1).
    EXPECT_NEAR(pdo.ArcHintVector().StoredX(), -1.0, 1e-5);
    EXPECT_NEAR(pdo.ArcHintVector().StoredY(), 1.0, 1e-5);
    View far2;
    AimAt(pdo, 3, 1);
    pdo.Sketch(far2.r);
    // Had the hint been taken again, it would now be (3, 1) minus (2, 0), that is (1, 1).
    EXPECT_NEAR(pdo.ArcHintVector().StoredX(), -1.0, 1e-5) << "still outside: unchanged";
    // ... and again when the cursor crosses the 2-pixel circle around it.
    View near;
    // This is 0.01 from the anchor, inside the 0.02 circle, so the crossing renews the hint. The
    // next cursor, (2, -1), crosses outwards and renews it once more, to (0, -1).
    AimAt(pdo, 2.01, 0);
    pdo.Sketch(near.r);
    EXPECT_NEAR(pdo.ArcHintVector().StoredX(), 0.01, 1e-5);
    View out;
    AimAt(pdo, 2, -1);
    pdo.Sketch(out.r);
    EXPECT_NEAR(pdo.ArcHintVector().StoredY(), -1.0, 1e-5);
}

TEST_F(SkePDOSketch, SplineAndAngledLinePreviews) {
    auto s = NewSketch(100.0, 1.0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    pdo.AnchorNthPoint(0, P(0, 0));
    pdo.AnchorNthPoint(1, P(1, 1));
    pdo.AnchorNthPoint(2, P(2, 0));
    pdo._mode = 5;
    AimAt(pdo, 3, 1);
    View v;
    pdo.Sketch(v.r);
    EXPECT_EQ(MarkersOf(v.r, 9), 3);
    // The three markers belong to the fixed anchors; the point still following the cursor at x = 3
    // must not have one.
    for (const gdr_Marker& m : v.r.Markers()) EXPECT_FALSE(std::fabs(m.point.X() - 3.0f) < 1e-4 && m.marker.Kind() == 9);
    EXPECT_GT(LastArray(v.r).size(), 3u);

    pdo._mode = 24;
    // In mode 24 the x of the first anchor is read as an angle in degrees, not as a position, so
    // 30 here corresponds to the M_PI / 6 below.
    pdo._anchor1 = P(30, 0);
    AimAt(pdo, 1, 1);
    View line;
    pdo.Sketch(line.r);
    const auto pts = LastArray(line.r);
    ASSERT_EQ(pts.size(), 2u);
    const double a = M_PI / 6;
    for (const gsl_Point& p : pts) {
        // On the line through the cursor at 30 degrees, and on the sheet square's border.
        EXPECT_NEAR((p.X() - 1) * std::sin(a) - (p.Y() - 1) * std::cos(a), 0.0, 1e-6);
        // The sheet is 100 wide and centred on the origin. From (1, 1) at 30 degrees the line
        // reaches x = 50 at y of about 29.3 and x = -50 at y of about -28.4, so both ends lie on
        // the vertical borders.
        EXPECT_NEAR(std::max(std::fabs(p.X()), std::fabs(p.Y())), 50.0, 1e-6);
    }
}

// Mode 11 has only the centre and the cursor: it previews the ellipse of ratio one half.
TEST_F(SkePDOSketch, EllipsePreviewBeforeTheSecondPoint) {
    auto s = NewSketch(100.0, 1.0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    pdo._anchor1 = P(0, 0);
    pdo._mode = 11;
    AimAt(pdo, 4, 0);
    View v;
    pdo.Sketch(v.r);
    const std::vector<gsl_Point> pts = LastArray(v.r);
    ASSERT_GT(pts.size(), 10u);
    // Points on a short arc would satisfy the ellipse equation too, so the largest and smallest
    // radius are checked as well: 4 along the axis to the cursor and 2 across it. The smallest
    // gets a wider tolerance because the sampled points need not fall exactly on the short axis.
    double far = 0.0, near = 1e9;
    for (const gsl_Point& p : pts) {
        const double r = std::hypot(p.X(), p.Y());
        far = std::max(far, r);
        near = std::min(near, r);
        EXPECT_NEAR(p.X() * p.X() / 16 + p.Y() * p.Y() / 4, 1.0, 1e-3) << p.X() << "," << p.Y();
    }
    EXPECT_NEAR(far, 4.0, 1e-3);
    EXPECT_NEAR(near, 2.0, 0.05);
}

// Gathers the states in which Sketch must leave the renderer empty, then tests the read-out with
// extreme numbers. One display object is reused, so the mode and the frozen flag carry over from
// step to step.
TEST_F(SkePDOSketch, PreviewsThatDrawNothing) {
    auto s = NewSketch(100.0, 1.0);
    ASSERT_NE(s->CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0), 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    AimAt(pdo, 0.5, 0);
    for (const int mode : {25, 26, 27}) {
        pdo._mode = mode;
        View v;
        pdo.Sketch(v.r);
        EXPECT_TRUE(v.r.Batches().empty()) << mode;
        EXPECT_TRUE(v.r.Markers().empty()) << mode;
    }
    pdo._mode = 28;
    View bad;
    EXPECT_ANY_THROW(pdo.Sketch(bad.r));
    // The unknown mode must be rejected before anything has been drawn, not halfway through.
    EXPECT_TRUE(bad.r.Batches().empty());
    pdo._mode = 2;
    // Mode 2 would normally draw a preview; freezing the object suppresses it. The flag has to be
    // cleared again before the read-out is tested.
    pdo._frozen = true;
    View frozen;
    pdo.Sketch(frozen.r);
    EXPECT_TRUE(frozen.r.Batches().empty());
    EXPECT_TRUE(frozen.r.Order().empty());
    // Extreme stored values in the read-out: no overflow, any precision.
    pdo._frozen = false;
    pdo.SetPickFilter(8, 0, 0);
    // Printed in full, 1e30 has 31 digits before the decimal point, and this asks for 100 after
    // it. Just the leading "x:" is checked, as the digits themselves are not the subject.
    s->SetDimensionPrecision(100);
    pdo._cursor = g3d_Point(1e30f, 1e30f, 0);
    View huge;
    pdo.Sketch(huge.r);
    pdo.DrawXYPos(huge.r);
    ASSERT_FALSE(huge.r.Texts().empty());
    EXPECT_EQ(huge.r.Texts().back().text.rfind("x:", 0), 0u);
}

// Runs the whole path from sketch to file: drafting, preview and read-out go into one renderer,
// which is written as SVG and parsed again.
TEST_F(SkePDOSketch, DraftedAndInteractiveScenesAsSvg) {
    auto s = NewSketch(20.0, 1.0);
    s->SetGridFrequency(2);
    const int last = s->CreateRectangle(P(-3, -2), P(3, 2), 0.0, FOREGROUND);
    ASSERT_NE(last, 0);
    ASSERT_NE(s->CreateCircle(P(0, 0), P(1, 0), FOREGROUND), 0);
    ASSERT_NE(s->CreateDimHor(s->VertexAt(0)->GetID(), s->VertexAt(1)->GetID(), P(0, -3)), 0);
    ske_SketchPDO pdo(*s, ske_SketchPDO::kOrdinary);
    // Bit 8 is what makes the read-out appear, together with a mode other than 0.
    pdo.SetPickFilter(8 | 2, 0, 0);
    pdo._mode = 9;
    pdo._anchor1 = P(0, 0);
    gdr_ASelector sel;
    Aim(pdo, sel, 1.5, 1.5);
    pdo.PreSelect(sel);
    View v;
    pdo.Draft(v.r);
    pdo.Sketch(v.r);
    pdo.DrawXYPos(v.r);
    gdr_SvgWriter writer(800, 600);
    writer.SetTitle("old sketch: drafted with a circle preview");
    const std::string path = "ske_sketch_pdo_scene.svg";
    ASSERT_TRUE(writer.Write(v.r, path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    gdr_test::XmlReader xml;
    ASSERT_TRUE(xml.Read(text.str())) << xml.error;
    int lines = 0, labels = 0;
    bool readout = false;
    for (const gdr_test::XmlElement& e : xml.elements) {
        // Counts both element names, since straight pieces may be written as either. The
        // rectangle's four sides alone would not pass the check for more than five.
        lines += e.name == "line" || e.name == "polyline" ? 1 : 0;
        if (e.name == "text") {
            ++labels;
            readout = readout || e.text.rfind("x:", 0) == 0;
        }
    }
    EXPECT_GT(lines, 5);
    EXPECT_GE(labels, 2) << "the dimension's label and the read-out";
    EXPECT_TRUE(readout);
}

}  // namespace CAE_TEST_FILE
