// The sketch display object's drawing: grid, vertices, curves, dimensions and the box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/gdr/gdr_Image.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gru/gru_Glyphs.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_DebugFlags.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

skc_SessionOptions& Session() { return omi_Singleton<skc_SessionOptions>::Instance(); }

// A viewport of 800 x 600 pixels looking down on the sketch plane, `pixel` sketch units a pixel.
struct View {
    explicit View(double pixel = 1.0) {
        gdr_Camera camera;
        camera.SetWindow(800, 600);
        camera.SetPixelSize(pixel);
        r.SetCamera(camera);
    }
    gdr_Renderer r;
};

struct SessionGuard {
    SessionGuard() : construction(Session().m_ShowConstructionGeometry), dims(Session().m_ShowDimensions) {}
    ~SessionGuard() {
        Session().m_ShowConstructionGeometry = construction;
        Session().m_ShowDimensions = dims;
    }
    bool construction, dims;
};

std::vector<const gdr_Batch*> GridBatches(const gdr_Renderer& r, int style) {
    std::vector<const gdr_Batch*> out;
    for (const gdr_Batch& b : r.Batches())
        if (b.inGrid && b.lineStyle == style) out.push_back(&b);
    return out;
}

int Segments(const std::vector<const gdr_Batch*>& batches) {
    int n = 0;
    for (const gdr_Batch* b : batches) n += int(b->vertices.size()) / 2;
    return n;
}

}  // namespace

TEST(SketchPDO, DefaultGridMajorLinesAndAxes) {
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    v.r.SetLayer(7);
    pdo.Draft(v.r);
    EXPECT_EQ(v.r.Layer(), 7) << "the renderer's layer is restored";
    EXPECT_EQ(v.r.GridBrackets(), 1);
    const auto major = GridBatches(v.r, 0);
    ASSERT_EQ(major.size(), 1u);
    EXPECT_EQ(major[0]->layer, 2);
    int vertical = 0, horizontal = 0;
    float lo = 1e9f, hi = -1e9f;
    const auto& pts = major[0]->vertices;
    for (std::size_t i = 0; i + 1 < pts.size(); i += 2) {
        if (pts[i].X() == pts[i + 1].X()) ++vertical, lo = std::min(lo, pts[i].X()), hi = std::max(hi, pts[i].X());
        if (pts[i].Y() == pts[i + 1].Y()) ++horizontal;
    }
    EXPECT_EQ(vertical, 40);
    EXPECT_EQ(horizontal, 40);
    EXPECT_EQ(lo, -100.0f);
    EXPECT_EQ(hi, 100.0f);
    const auto axes = GridBatches(v.r, 3);
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0]->lineWidth, 0.5f);
    EXPECT_EQ(axes[0]->vertices.front(), g3d_Point(0, -100, 0));
    EXPECT_TRUE(GridBatches(v.r, 2).empty()) << "no minor lines when many cells span the view";
}

TEST(SketchPDO, MinorLinesOnlyWhenAtMostTwoCellsSpanTheView) {
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View close(0.02);  // 600 px = 12 units: two cells of 5
    pdo.Draft(close.r);
    const auto minor = GridBatches(close.r, 2);
    ASSERT_EQ(minor.size(), 1u);
    // Spacing 1.25 out to 100: 80 steps, a quarter of them on major lines.
    EXPECT_EQ(Segments(minor), 4 * 60);
    View far(0.03);  // 18 units: three cells
    pdo.Draft(far.r);
    EXPECT_TRUE(GridBatches(far.r, 2).empty());
}

TEST(SketchPDO, FineGridDrawsEveryTenthLine) {
    skc_Sketch s;
    s.DisplayOptions()._gridSize = 0.005;  // below 0.0001 of the half sheet
    s.DisplayOptions()._showMinorGrid = false;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo.Draft(v.r);
    // Every tenth step of 0.005 over -100 .. 100.
    EXPECT_EQ(Segments(GridBatches(v.r, 0)), 2 * 4000);
}

TEST(SketchPDO, GridWithoutAUsableSpacingDrawsOnlyTheAxes) {
    for (double g : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        skc_Sketch s;
        s.DisplayOptions()._gridSize = g;
        skc_PDO pdo(&s, skc_PDO::kSketchEditor);
        View v(0.001);
        pdo.Draft(v.r);
        EXPECT_TRUE(GridBatches(v.r, 0).empty()) << g;
        EXPECT_TRUE(GridBatches(v.r, 2).empty()) << g;
        const auto axes = GridBatches(v.r, 3);
        ASSERT_EQ(axes.size(), 1u) << g;
        EXPECT_EQ(axes[0]->vertices[1], g3d_Point(0, 100, 0)) << "the axes span the sheet";
    }
}

TEST(SketchPDO, GridLinesAreCapped) {
    skc_Sketch s;
    s.DisplayOptions()._gridSize = 1e-7;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v(1e-9);  // close enough for minor lines too
    pdo.Draft(v.r);
    EXPECT_LE(Segments(GridBatches(v.r, 0)), 2 * skc_PDO::kMaxGridLines);
    EXPECT_GT(Segments(GridBatches(v.r, 0)), 0);
    EXPECT_LE(Segments(GridBatches(v.r, 2)), 2 * skc_PDO::kMaxGridLines);
}

TEST(SketchPDO, RotatedGridIsLaidOutInGridCoordinates) {
    skc_Sketch s;
    gsl_Matrix rot;
    const double a = M_PI / 6;
    rot.Set(0, 0, std::cos(a)), rot.Set(0, 1, -std::sin(a)), rot.Set(1, 0, std::sin(a)), rot.Set(1, 1, std::cos(a));
    s.SetSketchToGridTransform(rot);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo.Draft(v.r);
    const auto axes = GridBatches(v.r, 3);
    ASSERT_EQ(axes.size(), 1u);
    // (0, 100) of the grid is (-50, 86.6) of the sketch.
    EXPECT_NEAR(axes[0]->vertices[1].X(), -50.0f, 1e-3);
    EXPECT_NEAR(axes[0]->vertices[1].Y(), 86.6025f, 1e-3);
}

TEST(SketchPDO, DraftOrderAndLayers) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    AddLine(s, a, b);
    Constrain(s, a, nullptr, skc_ConstraintType::FIXED);
    s.AddDimension(new skc_DimHor(*a, *b, gsl_Point(5, 6, 0), false));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo.Draft(v.r);
    // Grid, then vertex markers, then the curve, then the dimension's label, then the symbol.
    int lastGrid = -1, firstMarker = -1, curve = -1, label = -1, symbol = -1;
    for (std::size_t i = 0; i < v.r.Order().size(); ++i) {
        const auto [kind, index] = v.r.Order()[i];
        if (kind == gdr_Renderer::kBatchItem && v.r.Batches()[index].inGrid) lastGrid = int(i);
        if (kind == gdr_Renderer::kMarkerItem && firstMarker < 0) firstMarker = int(i);
        if (kind == gdr_Renderer::kBatchItem && v.r.Batches()[index].primitive == 3 && curve < 0 && !v.r.Batches()[index].inGrid)
            curve = int(i);
        if (kind == gdr_Renderer::kTextItem) label = int(i);
        if (kind == gdr_Renderer::kBatchItem && v.r.Batches()[index].primitive == 3 && v.r.Batches()[index].vertices.size() == 4)
            symbol = int(i);
    }
    EXPECT_LT(lastGrid, firstMarker);
    EXPECT_LT(firstMarker, curve);
    EXPECT_LT(curve, label);
    EXPECT_LT(label, symbol);
    for (const gdr_Marker& m : v.r.Markers()) EXPECT_EQ(m.layer, 1);
    EXPECT_EQ(v.r.Font(), skc_PDO::kSketchFont);

    skc_PDO bare(&s, skc_PDO::kNoVertexMarkers);
    View w;
    bare.Draft(w.r);
    EXPECT_TRUE(w.r.Markers().empty());
}

TEST(SketchPDO, BackgroundImageWithOrWithoutGridAndDebugLabelsLast) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Line* l = AddLine(s, a, AddVertex(s, 10, 0));
    ASSERT_TRUE(s.AddConstraint(new skc_Constraint(l, nullptr, skc_ConstraintType::HORIZONTAL)));
    s.DisplayOptions()._backgroundImage = gdr_Image("sheet.png", 4, true);
    s.DisplayOptions()._showGrid = false;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    {
        View v;
        pdo.Draft(v.r);
        EXPECT_EQ(v.r.ImagesDrawn(), 1) << "the picture also without the grid";
        EXPECT_EQ(v.r.GridBrackets(), 0);
        EXPECT_EQ(v.r.Texts().size(), 1u) << "no id labels without the debug flag";
    }
    typ_DebugFlags::SetDebugFlags(814, 3);
    View v;
    pdo.Draft(v.r);
    typ_DebugFlags::SetDebugFlags(814, 0);
    // The symbol "H", then the line's id in green and the two vertex ids in magenta.
    ASSERT_EQ(v.r.Texts().size(), 4u);
    EXPECT_EQ(v.r.Texts()[0].text, "H");
    EXPECT_EQ(v.r.Texts()[1].text, std::to_string(l->GetID()));
    EXPECT_EQ(v.r.Texts()[1].color, g3d_Color(0, 1, 0, 1));
    EXPECT_EQ(v.r.Texts()[2].text, std::to_string(a->GetID()));
    EXPECT_EQ(v.r.Texts()[2].color, g3d_Color(1, 0, 1, 1));
    // Centred 4 px above the middle of the line, (5, 0).
    EXPECT_NEAR(v.r.Texts()[1].point.X(), 5.0 - gdr_Renderer::TextWidth(std::to_string(l->GetID())) / 2, 1e-4);
    EXPECT_NEAR(v.r.Texts()[1].point.Y(), 4.0, 1e-4);
    EXPECT_EQ(v.r.Font(), skc_PDO::kSketchFont);
}

TEST(SketchPDO, ConstructionLineDrawnClippedButNotInTheBox) {
    skc_Sketch s;
    auto* cl = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(1, 1, 0));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo.Draft(v.r);
    std::vector<const gdr_Batch*> curves;
    for (const gdr_Batch& b : v.r.Batches())
        if (!b.inGrid && b.primitive == 3) curves.push_back(&b);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0]->vertices.size(), 2u);
    const auto& rec = *pdo.DisplayLists().Geoms().at(cl->GetID());
    EXPECT_EQ(curves[0]->vertices[0], rec.points[0]);
    EXPECT_EQ(curves[0]->vertices[1], rec.points[1]);
    EXPECT_GT(std::fabs(rec.points[1].X() - rec.points[0].X()), 50.0f) << "runs out to the sheet";
    EXPECT_TRUE(pdo.GetBBox(true).IsEmpty());
}

TEST(SketchPDO, DraftReadsTheDisplayListsAndEvaluatesNoCurve) {
    // A line that counts its evaluations (display points and kernel edges).
    struct Counted : skc_Line {
        Counted(skc_Vertex& a, skc_Vertex& b, int* n) : skc_Line(a, b), calls(n) {}
        int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override {
            ++*calls;
            return skc_Line::GetDisplayPoints(points, sketch);
        }
        cax_EDGE* MakeEdge(int extension) const override {
            ++*calls;
            return skc_Line::MakeEdge(extension);
        }
        int* calls;
    };
    int calls = 0;
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    skc_Vertex* c = AddVertex(s, 10, 10);
    auto* l1 = AddCurve(s, new Counted(*a, *b, &calls));
    auto* l2 = AddCurve(s, new Counted(*b, *c, &calls));
    ASSERT_TRUE(s.AddConstraint(new skc_Constraint(l1, l2, skc_ConstraintType::PERPENDICULAR)));
    ASSERT_TRUE(s.AddConstraint(new skc_Constraint(l1, l2, skc_ConstraintType::PARALLEL)));
    s.AddDimension(new skc_DimHor(*a, *b, gsl_Point(5, -6, 0), false));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    EXPECT_EQ(calls, 2) << "the load evaluates each curve once";
    View v;
    pdo.Draft(v.r);
    pdo.Draft(v.r);
    EXPECT_EQ(calls, 2);
    // A vertex moved after the load is drawn where the load saw it.
    b->UpdatePoint(gsl_Point(20, 0, 0));
    View w;
    pdo.Draft(w.r);
    bool old = false;
    for (const gdr_Batch& batch : w.r.Batches())
        if (!batch.inGrid && batch.primitive == 3 && batch.vertices.size() >= 2)
            old = old || batch.vertices.back() == g3d_Point(10, 0, 0);
    EXPECT_TRUE(old);
    EXPECT_EQ(calls, 2);
}

TEST(SketchPDO, SpotAndVertexColours) {
    skc_Sketch s;
    skc_Vertex* spot = AddVertex(s, 1, 1);
    spot->SetSpot(true);
    skc_Vertex* twist = AddVertex(s, 2, 2);
    twist->SetSpot(true);
    twist->SetTwistCenter(true);
    skc_Vertex* lit = AddVertex(s, 3, 3);
    lit->SetSpot(true);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    pdo.DisplayLists().Vertices().at(lit->GetID())->highlight = true;
    View v;
    pdo.Draft(v.r);
    ASSERT_EQ(v.r.Markers().size(), 3u);
    EXPECT_EQ(v.r.Markers()[0].color, g3d_Color(1, 0, 1, 1));
    EXPECT_EQ(v.r.Markers()[1].color, g3d_Color(0, 0, 1, 1));
    EXPECT_EQ(v.r.Markers()[2].color, g3d_Color(1, 0, 0, 1));
    for (const gdr_Marker& m : v.r.Markers()) EXPECT_EQ(m.marker.Kind(), 8);
}

TEST(SketchPDO, HiddenConstructionCurvesTakeTheirOwnVerticesAlong) {
    SessionGuard guard;
    skc_Sketch s;
    skc_Vertex* shared = AddVertex(s, 0, 0);
    skc_Vertex* alone = AddVertex(s, 10, 10);
    skc_Vertex* other = AddVertex(s, -10, 0);
    skc_Line* cons = AddLine(s, shared, alone);
    cons->SetDrawType(skc_DrawType::CONS);
    AddLine(s, other, shared);
    auto* dim = new skc_DimHor(*shared, *alone, gsl_Point(5, 20, 0), false);
    s.AddDimension(dim);
    Constrain(s, alone, nullptr, skc_ConstraintType::FIXED);
    Session().m_ShowConstructionGeometry = false;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo.Draft(v.r);
    // Two vertex markers (shared and other); the construction line, its dimension and the fixing
    // of its own vertex are not drawn.
    EXPECT_EQ(v.r.Markers().size(), 2u);
    for (const gdr_Marker& m : v.r.Markers()) EXPECT_NE(m.point, g3d_Point(10, 10, 0));
    EXPECT_TRUE(v.r.Texts().empty());
    int strips = 0;
    for (const gdr_Batch& b : v.r.Batches())
        if (!b.inGrid && b.primitive == 3) ++strips;
    EXPECT_EQ(strips, 1) << "only the normal line";

    Session().m_ShowConstructionGeometry = true;
    View all;
    pdo.Draft(all.r);
    EXPECT_EQ(all.r.Markers().size(), 3u);
    EXPECT_EQ(all.r.Texts().size(), 1u);
}

TEST(SketchPDO, CurveStyles) {
    skc_Sketch s;
    skc_Line* fg = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 1, 0));
    skc_Line* preview = AddLine(s, AddVertex(s, 0, 1), AddVertex(s, 1, 1));
    preview->SetDrawType(skc_DrawType::PREVIEW);
    skc_Line* centre = AddLine(s, AddVertex(s, 0, 2), AddVertex(s, 1, 2));
    centre->SetCenterLine(true);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo.Draft(v.r);
    std::vector<const gdr_Batch*> curves;
    for (const gdr_Batch& b : v.r.Batches())
        if (!b.inGrid && b.primitive == 3) curves.push_back(&b);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0]->color, g3d_Color(1, 1, 0, 1)) << "not well defined: yellow";
    EXPECT_EQ(curves[0]->lineStyle, 0);
    EXPECT_EQ(curves[1]->color, g3d_Color(1, 0, 0, 1));
    EXPECT_EQ(curves[1]->lineStyle, 2);
    EXPECT_EQ(curves[2]->lineStyle, 3);
    EXPECT_EQ(curves[2]->lineWidth, 0.5f);
    (void)fg;
}

TEST(SketchPDO, BoxOfAnEmptySketch) {
    SessionGuard guard;
    skc_Sketch s;
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gsl_BBox box = pdo.GetBBox(false);
    EXPECT_NEAR(box.Min().X(), -200.0 / 6, 1e-9);
    EXPECT_NEAR(box.Max().Y(), 200.0 / 6, 1e-9);
    EXPECT_TRUE(pdo.GetBBox(true).IsEmpty());

    // With a dimension: 5% larger about the centre, then placed by the sketch transform.
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 0, 0);
    s.AddDimension(new skc_DimHor(*a, *b, gsl_Point(0, 0, 0), false));
    gsl_Matrix place;
    place.Set(0, 3, 1000.0);
    s.SetRigidTransform(place);
    Session().m_ShowDimensions = false;  // the dimension then adds nothing to the lists' box
    pdo.Load();
    Session().m_ShowDimensions = true;
    box = pdo.GetBBox(false);
    EXPECT_NEAR(box.Min().X(), 1000.0 - 1.05 * 200.0 / 6, 1e-9);
    EXPECT_NEAR(box.Max().Y(), 1.05 * 200.0 / 6, 1e-9);
}

TEST(SketchPDO, AxisymmetricBoxReachesTheAxis) {
    skc_Sketch s;
    s.SetViewType(skc_ViewEnm::AXISYMVIEW);
    AddLine(s, AddVertex(s, 10, 0), AddVertex(s, 20, 5));
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    EXPECT_NEAR(pdo.GetBBox(false).Min().X(), 0.0, 1e-9);
    EXPECT_NEAR(pdo.GetBBox(true).Min().X(), 10.0, 1e-6);
}

TEST(SketchPDO, DimensionFontAndColours) {
    EXPECT_EQ(skc_PDO::DimensionFont(12.0), "-*-helvetica-medium-r-*-*-*-120-*-*-*-*-iso8859-1");
    EXPECT_EQ(skc_PDO::DimensionFont(12.5), "-*-helvetica-medium-r-*-*-*-125-*-*-*-*-iso8859-1");
    EXPECT_EQ(skc_PDO::DimensionFont(12.34), "-*-helvetica-medium-r-*-*-*-123-*-*-*-*-iso8859-1");

    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    auto* d = new skc_DimHor(*a, *b, gsl_Point(5, 6, 0), false);
    s.AddDimension(d);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo.DrawDimension(v.r, *d, false);
    ASSERT_EQ(v.r.Texts().size(), 1u);
    EXPECT_EQ(v.r.Texts()[0].color, g3d_Color(1, 1, 1, 1));
    pdo.DisplayLists().Dims().at(d->GetID())->highlight = true;
    pdo.DrawDimension(v.r, *d, false);
    EXPECT_EQ(v.r.Texts()[1].color, g3d_Color(1, 0, 0, 1));
    pdo.DisplayLists().Dims().clear();  // as a preview: no record
    pdo.DrawDimension(v.r, *d, false);
    EXPECT_EQ(v.r.Texts()[2].color, g3d_Color(1, 0, 0, 1));
}

namespace {
// Line batches of a dimension drawing that join exactly the two points (either way round).
int Joining(const gdr_Renderer& r, g3d_Point p, g3d_Point q) {
    int n = 0;
    for (const gdr_Batch& b : r.Batches())
        if (b.vertices.size() == 2 && ((b.vertices[0] == p && b.vertices[1] == q) || (b.vertices[0] == q && b.vertices[1] == p)))
            ++n;
    return n;
}
// Arrows (a shaft and the two sides of its head) whose shaft runs from `tail` to the tip `tip`.
int Arrows(const gdr_Renderer& r, g3d_Point tail, g3d_Point tip) {
    int n = 0;
    for (const gdr_Batch& b : r.Batches())
        if (b.vertices.size() == 6 && b.vertices[0] == tail && b.vertices[1] == tip) ++n;
    return n;
}
}  // namespace

TEST(SketchPDO, ShortDimensionGetsArrowsOutside) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 5, 0);
    auto* d = new skc_DimHor(*a, *b, gsl_Point(2.5, 6, 0), false);
    s.AddDimension(d);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gsl_Point e1, e2, t;
    int code = 0;
    d->GetLeaderPoints(s.DisplayOptions()._gridSize, e1, e2, t, code);
    const g3d_Point p1(float(e1.X()), float(e1.Y()), 0), p2(float(e2.X()), float(e2.Y()), 0);
    const float h = float(s.DisplayOptions()._dimensionTextHeight);
    {
        View v(1.0);  // 5 pixels apart
        pdo.DrawDimension(v.r, *d, false);
        EXPECT_EQ(Joining(v.r, p1, p2), 0) << "no line between the ends";
        EXPECT_EQ(Joining(v.r, p1, g3d_Point(p1.X() - 7, p1.Y(), 0)), 1) << "7-pixel tail";
        EXPECT_EQ(Joining(v.r, p2, g3d_Point(p2.X() + 7, p2.Y(), 0)), 1);
        // The arrows point in at the ends from outside: shafts h long end at E1 and E2.
        EXPECT_EQ(Arrows(v.r, g3d_Point(p1.X() - h, p1.Y(), 0), p1), 1);
        EXPECT_EQ(Arrows(v.r, g3d_Point(p2.X() + h, p2.Y(), 0), p2), 1);
        ASSERT_EQ(v.r.Texts().size(), 1u);
        EXPECT_EQ(v.r.Texts()[0].alignment, 8) << "the label's placement for arrows outside";
    }
    {
        View v(0.5);  // 10 pixels apart
        pdo.DrawDimension(v.r, *d, false);
        EXPECT_EQ(Joining(v.r, p1, p2), 1);
        EXPECT_EQ(Arrows(v.r, g3d_Point(p1.X() + h, p1.Y(), 0), p1), 1) << "outward arrows from between the ends";
        EXPECT_EQ(Arrows(v.r, g3d_Point(p2.X() - h, p2.Y(), 0), p2), 1);
        ASSERT_EQ(v.r.Texts().size(), 1u);
        EXPECT_EQ(v.r.Texts()[0].alignment, code);
        // The heads open across the dimension line, visible when the sketch is seen face on.
        bool head = false;
        for (const gdr_Batch& b : v.r.Batches())
            if (b.vertices.size() == 6)  // an arrow: shaft and the two sides of its head
                for (const g3d_Point& q : b.vertices) head = head || std::fabs(q.Y() - p1.Y()) > 0.1f;
        EXPECT_TRUE(head);
    }
}

TEST(SketchPDO, RadiusDimensionHasOneArrowAndNoExtensionLines) {
    skc_Sketch s;
    auto* c = AddCurve(s, new skc_Circle(*AddVertex(s, 0, 0), *AddVertex(s, 10, 0)));
    auto* d = new skc_DimRad(*c, gsl_Point(20, 20, 0), skc_DimRadDimType::RADIUS, false);
    s.AddDimension(d);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    View v;
    pdo.DrawDimension(v.r, *d, false);
    gsl_Point e1, e2, t;
    int code = 0;
    d->GetLeaderPoints(s.DisplayOptions()._gridSize, e1, e2, t, code);
    EXPECT_EQ(Joining(v.r, g3d_Point(float(e1.X()), float(e1.Y()), 0), g3d_Point(float(e2.X()), float(e2.Y()), 0)), 1);
    // An arrow and the line; nothing else but the label.
    View w;
    gru_ArrowGlyph probe(g3d_Point(0, 0, 0), g3d_Vector(1, 0, 0), true);
    probe.DrawWire(w.r, false);
    EXPECT_EQ(v.r.Batches().size(), w.r.Batches().size() + 1);
}

}  // namespace CAE_TEST_FILE
