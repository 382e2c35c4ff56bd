// Constraint symbols: where each mark stands and how marks on one entity spread apart.
#include <gtest/gtest.h>

#include <cmath>

#include "app/gdr/gdr_Renderer.h"
#include "skc/impl/skc_PDO.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// One model unit per pixel, so pixel offsets read directly as sketch lengths.
gdr_Renderer& Pixels(gdr_Renderer& r) {
    // The camera is replaced before the renderer is handed on, and the same renderer comes back,
    // so the call can stand as the argument of Draft. At this scale a 5-pixel step between marks
    // is 5 units in the expected points.
    gdr_Camera camera;
    camera.SetPixelSize(1.0);
    r.SetCamera(camera);
    return r;
}

// Takes a null `b` for constraints on a single entity. The check is an EXPECT because a gtest
// ASSERT can't stand in a function that returns a value; after a refusal the pointer still comes
// back and the test goes on.
skc_Constraint* Add(skc_Sketch& s, skc_Entity* a, skc_Entity* b, skc_ConstraintType type) {
    auto* c = new skc_Constraint(a, b, type);
    EXPECT_TRUE(s.AddConstraint(c));
    return c;
}

// Symbol batches: everything after the grid that is not a curve polyline.
std::vector<const gdr_Batch*> Symbols(const gdr_Renderer& r, std::size_t vertices) {
    // The vertex count selects the kind of symbol: 4 for the ground sign and the two-stroke marks,
    // 5 for the perpendicular box. The pointers aim at the renderer's own batches, so collect them
    // after the last drawing into that renderer and keep it alive while they are used.
    std::vector<const gdr_Batch*> out;
    // Curves are told apart by their yellow colour alone, so a symbol drawn in that same yellow
    // would be dropped here as well.
    for (const gdr_Batch& b : r.Batches())
        if (!b.inGrid && b.vertices.size() == vertices && b.color != g3d_Color(1, 1, 0, 1)) out.push_back(&b);
    return out;
}

// The mean of all vertices gives the place of a two-stroke mark without depending on the order or
// direction of its strokes. Sums are kept in double and narrowed at the end. The batch must hold
// at least one vertex, as its size is the divisor.
g3d_Point Centroid(const gdr_Batch& b) {
    double x = 0, y = 0;
    for (const g3d_Point& p : b.vertices) x += p.X(), y += p.Y();
    return g3d_Point(float(x / b.vertices.size()), float(y / b.vertices.size()), 0);
}

}  // namespace

// Two different symbols share one line, so the second has to step aside. The same PDO is drawn
// three times, and the places must come out equal each time: offsets may not add up from one
// drawing to the next.
TEST(ConstraintSymbols, HorizontalAndFixedOnOneLineSpreadAlongX) {
    skc_Sketch s;
    skc_Line* l = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 20, 0));
    Add(s, l, nullptr, skc_ConstraintType::HORIZONTAL);
    Add(s, l, nullptr, skc_ConstraintType::FIXED);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    for (int drawing = 1; drawing <= 3; ++drawing) {
        // A fresh renderer for each drawing, so the counts below cover that drawing alone.
        gdr_Renderer r;
        pdo.Draft(Pixels(r));
        // "H" above the middle point (10, 0): 2 px up, half its 8-pixel width back.
        ASSERT_EQ(r.Texts().size(), 1u) << drawing;
        EXPECT_EQ(r.Texts()[0].text, "H");
        EXPECT_EQ(r.Texts()[0].point, g3d_Point(6, 2, 0)) << drawing;
        EXPECT_EQ(r.Texts()[0].font, "-*-helvetica-medium-r-*-*-*-100-*-*-*-*-iso8859-1");
        // The ground sign 5 px further along x, its base at the marker anchor (+1.5, +2).
        const auto triangle = Symbols(r, 4);
        ASSERT_EQ(triangle.size(), 1u);
        // Along x: middle 10, plus 5 for the second symbol on the line, plus 1.5 for the anchor,
        // gives 16.5. Along y: 0 + 2.
        EXPECT_EQ(triangle[0]->vertices[0], g3d_Point(16.5f, 2, 0)) << drawing;
        EXPECT_EQ(triangle[0]->primitive, 3);
    }
    EXPECT_FALSE(pdo.DisplayLists().Recording()) << "recording only during the symbol pass";
    // Load has to leave the along-x list empty, whatever the three drawings entered in it.
    pdo.Load();
    EXPECT_TRUE(pdo.DisplayLists().AlongXSymbols().empty());
}

// The HORIZONTAL constraint is added between the two PARALLEL ones on purpose: if letters and
// strokes were counted in one list, the letter would push the second stroke mark on l1 further
// than 15.
TEST(ConstraintSymbols, ParallelMarksSpreadAlongTheLineIndependentlyOfItsLetter) {
    skc_Sketch s;
    skc_Line* l1 = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 20, 0));
    skc_Line* l2 = AddLine(s, AddVertex(s, 0, 10), AddVertex(s, 20, 10));
    skc_Line* l3 = AddLine(s, AddVertex(s, 0, 30), AddVertex(s, 20, 30));
    Add(s, l1, l2, skc_ConstraintType::PARALLEL);
    Add(s, l1, nullptr, skc_ConstraintType::HORIZONTAL);
    Add(s, l1, l3, skc_ConstraintType::PARALLEL);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    // The checks look at the second drawing, where entries left over from the first would show up
    // as shifted marks.
    gdr_Renderer first, second;
    pdo.Draft(Pixels(first));
    pdo.Draft(Pixels(second));
    const auto marks = Symbols(second, 4);  // two strokes each
    ASSERT_EQ(marks.size(), 4u);
    // Each PARALLEL constraint marks both of its lines, so two constraints give four marks, in
    // constraint order and then line order: l1, l2, l1, l3.
    EXPECT_EQ(Centroid(*marks[0]), g3d_Point(10, 0, 0));
    EXPECT_EQ(Centroid(*marks[1]), g3d_Point(10, 10, 0));
    EXPECT_EQ(Centroid(*marks[2]), g3d_Point(15, 0, 0)) << "second mark on l1, 5 px along it";
    // The spread is counted per line: l3 carries a single mark, which stays at the middle, x = 10,
    // although its partner on l1 was moved.
    EXPECT_EQ(Centroid(*marks[3]), g3d_Point(10, 30, 0));
    ASSERT_EQ(second.Texts().size(), 1u);
    EXPECT_EQ(second.Texts()[0].point, g3d_Point(6, 2, 0)) << "the letter is alone on the x list";
}

// Two FIXED constraints on one vertex put their signs on the same spot, in contrast to two symbols
// on one line.
TEST(ConstraintSymbols, FixedVertexNotSpreadAndBackgroundCurveNotDrawn) {
    skc_Sketch s;
    skc_Vertex* v = AddVertex(s, 4, 4);
    Add(s, v, nullptr, skc_ConstraintType::FIXED);
    Add(s, v, nullptr, skc_ConstraintType::FIXED);
    skc_Line* bg = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 20, 0));
    bg->SetDrawType(skc_DrawType::BG);
    auto* onBg = Add(s, bg, nullptr, skc_ConstraintType::FIXED);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gdr_Renderer r;
    pdo.Draft(Pixels(r));
    // The second drawing goes into the same renderer and adds to its batches, hence 2 signs x 2
    // drawings = 4 below.
    pdo.Draft(Pixels(r));
    EXPECT_TRUE(pdo.DisplayLists().AlongXSymbols().empty());
    const auto signs = Symbols(r, 4);
    ASSERT_EQ(signs.size(), 4u) << "two signs a drawing, none for the background curve";
    // Vertex (4, 4) plus the anchor (1.5, 2) gives (5.5, 6) for every sign, with no 5-pixel step
    // between them.
    for (const gdr_Batch* b : signs) EXPECT_EQ(b->vertices[0], g3d_Point(5.5f, 6, 0));
    (void)onBg;
}

// Two curves are marked at the middle of the first, (10, 0), which the anchor shifts to (11.5, 2).
// With a vertex in the pair, the mark goes to the vertex instead.
TEST(ConstraintSymbols, CoincidenceOfCurvesMarksTheFirstMiddle) {
    skc_Sketch s;
    skc_Line* a = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 20, 0));
    skc_Line* b = AddLine(s, AddVertex(s, 0, 10), AddVertex(s, 20, 10));
    Add(s, a, b, skc_ConstraintType::COINCIDENT);
    skc_Vertex* v = AddVertex(s, 40, 40);
    // The vertex is passed second, so the result shows that it is preferred for being a vertex and
    // not for its place in the pair.
    Add(s, a, v, skc_ConstraintType::COINCIDENT);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gdr_Renderer r;
    pdo.Draft(Pixels(r));
    std::vector<g3d_Point> marks;
    // Scale and kind together pick the coincidence marks out of the renderer's other markers.
    for (const gdr_Marker& m : r.Markers())
        if (m.scale == 2.5f && m.marker.Kind() == 4) marks.push_back(m.point);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], g3d_Point(11.5f, 2, 0));
    EXPECT_EQ(marks[1], g3d_Point(41.5f, 42, 0)) << "a vertex among the two is marked";
}

// Radius 10 about x = 0 and radius 10 about x = 25 leave a gap from x = 10 to x = 15. The mark
// belongs on the first circle's side of it, at (10, 0), and there is one for the pair, where
// PARALLEL draws one on each line.
TEST(ConstraintSymbols, TangentCirclesApartMarkTheFirstCirclesClosestPoint) {
    skc_Sketch s;
    auto* c1 = AddCurve(s, new skc_Circle(*AddVertex(s, 0, 0), *AddVertex(s, 10, 0)));
    auto* c2 = AddCurve(s, new skc_Circle(*AddVertex(s, 25, 0), *AddVertex(s, 35, 0)));
    Add(s, c1, c2, skc_ConstraintType::TANGENT);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gdr_Renderer r;
    pdo.Draft(Pixels(r));
    const auto marks = Symbols(r, 4);
    ASSERT_EQ(marks.size(), 1u);
    const g3d_Point c = Centroid(*marks[0]);
    EXPECT_NEAR(c.X(), 10.0f, 1e-4);
    EXPECT_NEAR(c.Y(), 0.0f, 1e-4);
}

// The box is a five-vertex batch that starts at the crossing; vertex 2 is the corner opposite, 3
// px along both lines, so (3, 3).
TEST(ConstraintSymbols, PerpendicularBoxAtTheCrossing) {
    skc_Sketch s;
    skc_Vertex* o = AddVertex(s, 0, 0);
    skc_Line* a = AddLine(s, o, AddVertex(s, 20, 0));
    // Here the shared vertex is the line's second end, while for `a` it is the first, so both ways
    // of choosing the leg's direction are covered.
    skc_Line* b = AddLine(s, AddVertex(s, 0, 20), o);
    Add(s, a, b, skc_ConstraintType::PERPENDICULAR);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gdr_Renderer r;
    pdo.Draft(Pixels(r));
    const auto box = Symbols(r, 5);
    ASSERT_EQ(box.size(), 1u);
    // Legs of 3 px toward each line's other end (its vertex 0 lies on the crossing for a).
    EXPECT_EQ(box[0]->vertices[0], g3d_Point(0, 0, 0));
    EXPECT_NEAR(box[0]->vertices[2].X(), 3.0f, 1e-5);
    EXPECT_NEAR(box[0]->vertices[2].Y(), 3.0f, 1e-5);
}

// An internal constraint must also stay off the along-x list; an entry there would push visible
// symbols on the same line aside.
TEST(ConstraintSymbols, InternalConstraintsDrawNothing) {
    skc_Sketch s;
    skc_Line* l = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 20, 0));
    Add(s, l, nullptr, skc_ConstraintType::HORIZONTAL)->SetInternal(true);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gdr_Renderer r;
    pdo.Draft(Pixels(r));
    EXPECT_TRUE(r.Texts().empty());
    EXPECT_TRUE(pdo.DisplayLists().AlongXSymbols().empty());
}

// DrawConstraint is called directly, without Draft, and looks up the constraint's record by id at
// each call. The three calls write into one renderer, so the texts keep the order code, highlight,
// no record.
TEST(ConstraintSymbols, ColourFromTheRecord) {
    skc_Sketch s;
    skc_Line* l = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 20, 0));
    auto* c = Add(s, l, nullptr, skc_ConstraintType::VERTICAL);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gdr_Renderer r;
    pdo.DisplayLists().Constraints().at(c->GetID())->colorCode = 3;
    pdo.SymbolPainter().DrawConstraint(Pixels(r), *c);
    // The colour code 3 is still in the record, so the red of the second text shows that highlight
    // wins over the code.
    pdo.DisplayLists().Constraints().at(c->GetID())->highlight = true;
    pdo.SymbolPainter().DrawConstraint(r, *c);
    // Without a record the symbol is still drawn, in white.
    pdo.DisplayLists().Constraints().clear();
    pdo.SymbolPainter().DrawConstraint(r, *c);
    ASSERT_EQ(r.Texts().size(), 3u);
    EXPECT_EQ(r.Texts()[0].color, g3d_Color(1, 0, 1, 1));
    EXPECT_EQ(r.Texts()[1].color, g3d_Color(1, 0, 0, 1));
    EXPECT_EQ(r.Texts()[2].color, g3d_Color(1, 1, 1, 1));
    EXPECT_EQ(r.Texts()[2].text, "V");
}

TEST(ConstraintSymbols, PerpendicularLinesCrossingBeyondTheirEnds) {
    // The lines do not reach each other: the box stands where their extensions cross.
    skc_Sketch s;
    // Both lines stop 5 units short of the origin, `a` on the x axis and `b` on the y axis, so the
    // origin is on neither of them.
    skc_Line* a = AddLine(s, AddVertex(s, 5, 0), AddVertex(s, 20, 0));
    skc_Line* b = AddLine(s, AddVertex(s, 0, 20), AddVertex(s, 0, 5));
    Add(s, a, b, skc_ConstraintType::PERPENDICULAR);
    skc_PDO pdo(&s, skc_PDO::kSketchEditor);
    gdr_Renderer r;
    pdo.Draft(Pixels(r));
    const auto box = Symbols(r, 5);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]->vertices[0], g3d_Point(0, 0, 0));
    EXPECT_NEAR(box[0]->vertices[1].X(), 3.0f, 1e-5) << "toward a's vertex 0";
    EXPECT_NEAR(box[0]->vertices[3].Y(), 3.0f, 1e-5) << "toward b's vertex 0";
}

}  // namespace CAE_TEST_FILE
