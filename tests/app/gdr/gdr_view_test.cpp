// The renderer's camera and window, its display lists and the selector's hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/g3d/g3d_Plane.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/nex/nex_TextException.h"

namespace CAE_TEST_FILE {

namespace {

// The window is 800 by 600 with the target in its middle, so the model origin projects to (400,
// 300) and x moves by 1 / pixel per model length: with pixel 2, x = 2 lands on 400 + 2 / 2 = 401.
gdr_Camera DownZ(double pixel) {
    gdr_Camera c;
    c.SetView(g3d_Point(0, 0, 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    c.SetWindow(800, 600);
    c.SetPixelSize(pixel);
    return c;
}

TEST(GdrCamera, RaysAndProjectionAgree) {
    gdr_Renderer r;
    r.SetCamera(DownZ(0.25));
    const g3d_Plane z0;
    // Each window point becomes a ray, is met with the plane and projected back. The points are
    // one near the middle, a corner, and one with fractions, which rounding to whole pixels on the
    // way would spoil.
    for (const g3d_Point& window : {g3d_Point(412, 300, 0), g3d_Point(0, 0, 0), g3d_Point(799.5f, 12.25f, 0)}) {
        g3d_Point model;
        ASSERT_TRUE(z0.Project(r.GetRay(window), model));
        const g3d_Point back = r.ProjectToWindow(model);
        EXPECT_NEAR(back.X(), window.X(), 1e-6);
        EXPECT_NEAR(back.Y(), window.Y(), 1e-6);
    }
    g3d_Point a, b;
    ASSERT_TRUE(z0.Project(r.GetRay(g3d_Point(100, 200, 0)), a));
    ASSERT_TRUE(z0.Project(r.GetRay(g3d_Point(103, 200, 0)), b));
    EXPECT_NEAR(b.X() - a.X(), 3 * 0.25, 1e-6) << "3 pixels are 3 model lengths per pixel";
    EXPECT_NEAR(b.Y() - a.Y(), 0.0, 1e-6);
    EXPECT_EQ(r.GetWindowScaleX(), 4.0f);

    EXPECT_TRUE(r.IsPointVisible(g3d_Point(0, 0, 0)));
    // The window reaches 400 * 0.25 = 100 to each side and 300 * 0.25 = 75 up and down, so this
    // point is just inside and the next two each cross one limit.
    EXPECT_TRUE(r.IsPointVisible(g3d_Point(99, 74, 0)));
    EXPECT_FALSE(r.IsPointVisible(g3d_Point(101, 0, 0))) << "half the window is 100 model lengths";
    EXPECT_FALSE(r.IsPointVisible(g3d_Point(0, -76, 0)));
    // The centre is 5 past the edge at 100, so radius 6 reaches back into the window and radius 4
    // doesn't. A default sphere must count as not visible.
    EXPECT_TRUE(r.IsSphereVisible(g3d_Sphere(g3d_Point(105, 0, 0), 6)));
    EXPECT_FALSE(r.IsSphereVisible(g3d_Sphere(g3d_Point(105, 0, 0), 4)));
    EXPECT_FALSE(r.IsSphereVisible(g3d_Sphere()));
    // Depth grows away from the viewer (the camera looks down -z).
    EXPECT_LT(r.ProjectToWindow(g3d_Point(0, 0, 5)).Z(), r.ProjectToWindow(g3d_Point(0, 0, -5)).Z());
}

TEST(GdrCamera, BadSettingsKeepTheView) {
    gdr_Camera c = DownZ(2.0);
    c.SetPixelSize(0.0);
    c.SetPixelSize(std::nan(""));
    c.SetWindow(0, -3);
    c.SetView(g3d_Point(0, 0, 0), g3d_Vector(0, 0, 0), g3d_Vector(0, 0, 1));  // up along the sight line
    EXPECT_EQ(c.PixelSize(), 2.0);
    EXPECT_EQ(c.Width(), 800);
    const g3d_Point w = c.ProjectToWindow(g3d_Point(2, 0, 0));
    EXPECT_NEAR(w.X(), 401.0, 1e-9);
    EXPECT_NEAR(w.Y(), 300.0, 1e-9);
}

// Records one batch of four vertices and one text. x serves for both coordinates, so with at = 5
// the second vertex is (6, 1, 0), the value the replay test looks for.
void Square(gdr_Renderer& r, float at) {
    r.BeginPrimitive(3);
    for (float x : {0.0f, 1.0f, 1.0f, 0.0f}) r.AddVertex(g3d_Point(at + x, x, 0));
    r.EndPrimitive(0);
    r.DrawText(atr_String("dl"), g3d_Point(at, 0, 0), 0);
}

TEST(GdrDisplayLists, ReplayForTheirVersionOnly) {
    gdr_DLId dl;
    {
        gdr_Renderer first;
        EXPECT_FALSE(first.IsDLCurrent(dl, 1));
        first.BeginDL(dl, 1);
        Square(first, 5.0f);
        first.EndDL();
        EXPECT_NE(dl.id, 0);
        EXPECT_EQ(dl.version, 1);
        EXPECT_THROW(first.EndDL(), nex_TextException);
    }
    gdr_Renderer r;
    // Drawn before the replay so that the order can be checked: the marker takes place 0, the
    // list's batch place 1 and its text the last. Each pair holds a kind and the index within that
    // kind, hence batch index 0 at place 1.
    r.DrawMarker(g3d_Marker(1), g3d_Point(0, 0, 0), 9);
    ASSERT_TRUE(r.IsDLCurrent(dl, 1));
    ASSERT_TRUE(r.CallDL(dl, 1)) << "replayed without drawing again, by another renderer too";
    ASSERT_EQ(r.Batches().size(), 1u);
    EXPECT_EQ(r.Batches()[0].vertices.size(), 4u);
    EXPECT_EQ(r.Batches()[0].vertices[1], g3d_Point(6, 1, 0));
    ASSERT_EQ(r.Texts().size(), 1u);
    EXPECT_EQ(r.Order().back(), std::make_pair(int(gdr_Renderer::kTextItem), 0));
    EXPECT_EQ(r.Order()[1], std::make_pair(int(gdr_Renderer::kBatchItem), 0));

    EXPECT_FALSE(r.IsDLCurrent(dl, 2)) << "a newer version";
    EXPECT_FALSE(r.CallDL(dl, 2));
    EXPECT_EQ(r.Batches().size(), 1u);

    // Re-recording at the new version replaces the list under the same id.
    const int id = dl.id;
    r.BeginDL(dl, 2);
    // The throw must leave the outer recording open and its id and version unchanged, since the
    // lines below finish it as version 2.
    EXPECT_THROW(r.BeginDL(dl, 3), nex_TextException) << "nested";
    Square(r, 0.0f);
    r.EndDL();
    EXPECT_EQ(dl.id, id);
    EXPECT_TRUE(r.IsDLCurrent(dl, 2));
    EXPECT_FALSE(r.IsDLCurrent(dl, 1));

    gdr_DLId other;
    r.BeginDL(other, 1);
    r.EndDL();
    // The lists are counted for all renderers together, so other tests may have left some; the
    // checks compare with this count instead of fixed numbers.
    const int lists = gdr_Renderer::NumDisplayLists();
    // Deleting resets the caller's id to 0. The copy still carries the old id, which shows that
    // the list itself is gone and not just the handle.
    gdr_DLId copy = dl;
    gdr_Renderer::DeleteUnknownDL(dl);
    EXPECT_EQ(dl.id, 0);
    EXPECT_FALSE(r.IsDLCurrent(copy, 2));
    EXPECT_EQ(gdr_Renderer::NumDisplayLists(), lists - 1);
    r.DeleteDL(other);
    EXPECT_EQ(gdr_Renderer::NumDisplayLists(), lists - 2);
    EXPECT_FALSE(r.CallDL(copy, 2));
}

// A list replayed into a renderer whose cleared recording left batches of other kinds and sizes
// behind (their storage is taken again): each replay records exactly the list's batches.
TEST(GdrDisplayLists, ReplayAfterAClearedRecordingGivesTheListsBatches) {
    const auto drawArray = [](gdr_Renderer& r, const std::vector<double>& xyz) {
        r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, static_cast<int>(xyz.size() / 3), xyz.data());
        r.EnableVertexArray(0);
        r.DrawVertexArray(4, 0, static_cast<int>(xyz.size() / 3));
        r.DisableVertexArray(0);
    };
    const std::vector<double> large = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 0, 3, 2, 0};
    const std::vector<double> small = {5, 5, 5, 6, 5, 5, 6, 6, 5};
    gdr_DLId dl;
    gdr_Renderer recorder;
    recorder.BeginDL(dl, 1);
    drawArray(recorder, small);
    Square(recorder, 2.0f);
    drawArray(recorder, large);
    recorder.EndDL();
    const std::vector<gdr_Batch> expected = recorder.Batches();
    ASSERT_EQ(expected.size(), 3u);

    gdr_Renderer r;
    // Leaves four batches, one more than the list has, in another order: place 0 goes from 6
    // vertices to 3 and place 2 from a Square to an array. Data left from the old batch would show
    // up in the comparisons.
    drawArray(r, large);
    drawArray(r, large);
    Square(r, 9.0f);
    drawArray(r, small);
    for (int round = 0; round < 3; ++round) {
        r.ClearRecording();
        ASSERT_TRUE(r.CallDL(dl, 1));
        ASSERT_EQ(r.Batches().size(), expected.size()) << round;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const gdr_Batch& got = r.Batches()[i];
            EXPECT_EQ(got.primitive, expected[i].primitive) << round << " " << i;
            EXPECT_EQ(got.vertices, expected[i].vertices) << round << " " << i;
            ASSERT_EQ(got.arrays.size(), expected[i].arrays.size()) << round << " " << i;
            for (std::size_t k = 0; k < got.arrays.size(); ++k) {
                EXPECT_EQ(got.arrays[k].data, expected[i].arrays[k].data) << round << " " << i;
                EXPECT_EQ(got.arrays[k].count, expected[i].arrays[k].count) << round << " " << i;
            }
        }
    }
    r.DeleteDL(dl);
}

void Aim(gdr_ASelector& s) {
    // At pixel size 1 model lengths equal pixels, so offsets in the tests can be read as pixels
    // from the cursor. The aperture of 3 reaches 3 pixels to each side, edge included.
    s.SetCamera(DownZ(1.0));
    s.SetAperture(3, 3);
    s.SetCursor(g3d_Point(400, 300, 0));  // the window point of the model origin
}

void Segment(gdr_Renderer& r, g3d_Point a, g3d_Point b) {
    r.BeginPrimitive(1);
    r.AddVertex(a);
    r.AddVertex(b);
    r.EndPrimitive(0);
}

TEST(GdrSelector, HitsWithinTheApertureOnlySinceTheLastTest) {
    struct Case {
        const char* what;
        float offset;  // pixels from the cursor
        int hit;
    };
    for (const Case& c : {Case{"2 pixels away", 2.0f, 1}, Case{"on the box edge", 3.0f, 1}, Case{"4 pixels away", 4.0f, 0}}) {
        gdr_ASelector s;
        Aim(s);
        Segment(s, g3d_Point(-10, c.offset, 0), g3d_Point(10, c.offset, 0));
        EXPECT_EQ(s.HitTest(0, 0), c.hit) << c.what;
        EXPECT_EQ(s.HitTest(0, 0), 0) << c.what << ": the next test covers only what is drawn after";
    }
    gdr_ASelector s;
        Aim(s);
    Segment(s, g3d_Point(-10, 10, 0), g3d_Point(10, 10, 0));
    s.DrawMarker(g3d_Marker(1), g3d_Point(2, -2, 0), 9);
    EXPECT_EQ(s.HitTest(0, 0), 1) << "the marker";
    s.DrawText(atr_String("label"), g3d_Point(-20, -1, 0), 0);  // 40 pixels wide
    EXPECT_EQ(s.HitTest(0, 0), 1) << "the text's box";
    s.DrawMarker(g3d_Marker(1), g3d_Point(5, 0, 0), 9);
    EXPECT_EQ(s.HitTest(0, 0), 0);
    // After a test without hits the depth is 0 and GetHitPoint returns false without touching its
    // argument, so callers must check the result.
    EXPECT_EQ(s.GetHitDepth(), 0.0);
    g3d_Point untouched(9, 9, 9);
    EXPECT_FALSE(s.GetHitPoint(untouched));
    EXPECT_EQ(untouched, g3d_Point(9, 9, 9));
}

// A segment rising towards the viewer across the box: its nearest point in the box is where it
// leaves the box on the viewer's side.
TEST(GdrSelector, ReportsTheNearestDepthAndPoint) {
    gdr_ASelector s;
        Aim(s);
    Segment(s, g3d_Point(-10, 1, -10), g3d_Point(10, 1, 10));
    ASSERT_EQ(s.HitTest(0, 0), 1);
    // Depth is -z here because the viewer sits on the +z side; along the segment z = x, and x runs
    // from -3 to 3 inside the box.
    EXPECT_NEAR(s.GetHitDepth(), -3.0, 1e-9) << "x = 3 is the box's edge; z = 3 there";
    g3d_Point p;
    ASSERT_TRUE(s.GetHitPoint(p));
    EXPECT_NEAR(p.X(), 3.0, 1e-6);
    EXPECT_NEAR(p.Y(), 1.0, 1e-6);
    EXPECT_NEAR(p.Z(), 3.0, 1e-6);
    // Two candidates in one test: the nearer wins; a triangle under the cursor counts at the cursor.
    Segment(s, g3d_Point(-10, 0, -7), g3d_Point(10, 0, -7));
    // The corners all lie outside the box; the hit comes from the inside of the triangle. Its
    // depth of -2 beats the 7 of the segment at z = -7, and the test still reports one hit.
    s.BeginPrimitive(4);
    s.AddVertex(g3d_Point(-50, -50, 2));
    s.AddVertex(g3d_Point(50, -50, 2));
    s.AddVertex(g3d_Point(0, 50, 2));
    s.EndPrimitive(0);
    ASSERT_EQ(s.HitTest(0, 0), 1);
    EXPECT_NEAR(s.GetHitDepth(), -2.0, 1e-9);
    ASSERT_TRUE(s.GetHitPoint(p));
    EXPECT_NEAR(p.Z(), 2.0, 1e-6);
}

}  // namespace

}  // namespace CAE_TEST_FILE
