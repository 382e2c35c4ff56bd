// The recording renderer and the viewer's colour and marker types: what is recorded, the
// contrasting colour, and the misuse the recording refuses.
#include <gtest/gtest.h>

#include <vector>

#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Marker.h"
#include "app/g3d/g3d_Point.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/nex/nex_TextException.h"

namespace CAE_TEST_FILE {

namespace {

// Each row gives a colour, the background it must stand out from, and the answer: the colour
// itself if it differs enough, else its complement, else white. Plain per-channel distance cannot
// be the measure, since magenta is 0.5 from grey in every channel and is still rejected, while
// black passes against slate at 0.3.
TEST(G3dColor, ContrastingColorAgainstTheBackground) {
    const g3d_Color white(1, 1, 1, 1), black(0, 0, 0, 1), magenta(1, 0, 1, 1), green(0, 1, 0, 1);
    const g3d_Color grey(0.5f, 0.5f, 0.5f, 1), darkGrey(0.15f, 0.15f, 0.15f, 1), slate(0.3f, 0.3f, 0.3f, 1);
    struct Case {
        g3d_Color colour, background, expected;
    };
    // The last row needs the white fallback because the complement of 0.5 grey is 1 - 0.5, the
    // same grey again.
    for (const Case& k : {Case{white, black, white}, Case{white, white, black}, Case{magenta, black, magenta},
                          Case{magenta, white, magenta}, Case{magenta, magenta, green},
                          Case{magenta, grey, white},        // neither it nor its complement stands out
                          Case{black, darkGrey, white},      // complement white stands out
                          Case{black, slate, black},         // far enough apart already
                          Case{grey, grey, white}}) {
        const g3d_Color got = k.colour.GetContrastingColor(k.background);
        EXPECT_EQ(got, k.expected) << k.colour.R() << " " << k.colour.G() << " " << k.colour.B() << " on "
                                   << k.background.R() << " " << k.background.G() << " " << k.background.B();
    }
    // White on white is a pair where the colour gets replaced, so this checks that the alpha
    // carries over to the substitute too.
    EXPECT_EQ(g3d_Color(1, 1, 1, 0.5f).GetContrastingColor(white).A(), 0.5f) << "alpha is kept";
    EXPECT_NEAR(white.Luminance(), 1.0f, 1e-6f);
    EXPECT_EQ(g3d_Marker().Kind(), 0);
    EXPECT_EQ(g3d_Marker(7).Kind(), 7);
}

TEST(GdrRenderer, RecordsStateBatchesArraysAndMarkerRuns) {
    gdr_Renderer r;
    EXPECT_EQ(r.GetBackgroundColor(), g3d_Color(0, 0, 0, 1));
    r.SetBackgroundColor(g3d_Color(0.2f, 0.3f, 0.4f, 1));
    g3d_Color bg;
    r.GetBackgroundColor(bg);
    EXPECT_EQ(bg, g3d_Color(0.2f, 0.3f, 0.4f, 1));

    // The third argument of SetVertexArray counts doubles, not points: 3 skips the 9s, and the
    // three points after them use up the other nine values. A 9 in the recorded data would mean
    // the offset was ignored.
    const double pts[] = {9, 9, 9, 0, 0, 0, 1, 0, 0, 2, 0, 0};
    r.SetPointSize(2.5f);
    r.SetColor(g3d_Color(1, 0, 0, 1));
    r.BeginPrimitive(0);
    // Changing the colour inside the open batch separates the two captures: the batch keeps red,
    // the marker runs take blue.
    r.SetColor(g3d_Color(0, 0, 1, 1));
    r.SetVertexArray(3, 10, 3, 3, pts);  // skips the first point
    r.DrawMarkers(g3d_Marker(5), 0, 1);
    // Start indices count from the first loaded point, after the skip, so index 1 is (1, 0, 0) and
    // not (0, 0, 0).
    r.DrawMarkers(g3d_Marker(4), 1, 1);
    // A run of zero markers is still recorded, as an entry without points.
    r.DrawMarkers(g3d_Marker(4), 2, 0);
    r.EndPrimitive(0);

    EXPECT_EQ(r.PointSizesSet(), std::vector<float>{2.5f});
    // The size checks are ASSERTs because the indexing after them would run out of bounds on a
    // shorter list.
    ASSERT_EQ(r.ColorsSet().size(), 2u);
    ASSERT_EQ(r.Batches().size(), 1u);
    const gdr_Batch& b = r.Batches()[0];
    EXPECT_EQ(b.primitive, 0);
    EXPECT_EQ(b.color, g3d_Color(1, 0, 0, 1)) << "the colour when the batch began";
    EXPECT_EQ(b.pointSize, 2.5f);
    EXPECT_TRUE(b.ended);
    ASSERT_EQ(b.arrays.size(), 1u);
    EXPECT_EQ(b.arrays[0].data, (std::vector<double>{0, 0, 0, 1, 0, 0, 2, 0, 0}));
    ASSERT_EQ(b.markers.size(), 3u);
    EXPECT_EQ(b.markers[1].marker.Kind(), 4);
    EXPECT_EQ(b.markers[1].points, (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(b.markers[1].color, g3d_Color(0, 0, 1, 1)) << "the colour when the run was drawn";
    EXPECT_TRUE(b.markers[2].points.empty());
    EXPECT_FALSE(r.InBatch());

    r.ClearRecording();
    EXPECT_TRUE(r.Batches().empty());
    EXPECT_EQ(r.PointSize(), 2.5f) << "the state stays";
}

TEST(GdrRenderer, MisuseIsRefused) {
    const double pts[] = {0, 0, 0, 1, 0, 0};
    gdr_Renderer r;
    EXPECT_THROW(r.EndPrimitive(0), nex_TextException);
    EXPECT_THROW(r.DrawVertexArray(3, 0, 2), nex_TextException) << "no array loaded outside a batch";
    EXPECT_THROW(r.DrawMarkers(g3d_Marker(1), 0, 1), nex_TextException);
    r.BeginPrimitive(0);
    // A refused call leaves the batch open and usable: the load and the EndPrimitive further down
    // still succeed.
    EXPECT_THROW(r.BeginPrimitive(0), nex_TextException);
    EXPECT_THROW(r.DrawMarkers(g3d_Marker(1), 0, 1), nex_TextException) << "no array loaded";
    EXPECT_THROW(r.SetVertexArray(3, 11, 0, 2, pts), nex_TextException) << "unknown data kind";
    EXPECT_THROW(r.SetVertexArray(3, 10, 0, 2, nullptr), nex_TextException);
    r.SetVertexArray(3, 10, 0, 2, pts);
    // Two points are loaded, so start 1 with count 2 would reach index 2, one past the last.
    EXPECT_THROW(r.DrawMarkers(g3d_Marker(1), 1, 2), nex_TextException) << "beyond the array";
    EXPECT_THROW(r.DrawMarkers(g3d_Marker(1), -1, 1), nex_TextException);
    r.EndPrimitive(0);
    // Refused runs must leave no partial entry behind.
    EXPECT_TRUE(r.Batches()[0].markers.empty());
    EXPECT_THROW(r.AddVertex(g3d_Point(0, 0, 0)), nex_TextException) << "a vertex outside a batch";
}

// Single vertices go to the open batch in order; single markers keep the colour and marker scale
// they were drawn with, inside or outside a batch; clearing forgets both.
TEST(GdrRenderer, SingleVerticesAndMarkers) {
    gdr_Renderer r;
    r.SetColor(g3d_Color(1, 0, 0));
    r.BeginPrimitive(3);
    r.AddVertex(g3d_Point(1, 2, 3));
    // The fourth component is stored as given; the recording does not divide by it.
    r.AddVertex(g3d_Point(4, 5, 6, 2));
    // Although a batch is open, this marker goes to the renderer's own list, not to the batch's
    // marker runs.
    r.DrawMarker(g3d_Marker(5), g3d_Point(7, 8, 9), 9);
    r.EndPrimitive(0);
    // Set between the two markers, so the first must keep the default scale of 1 and the second
    // take 2.
    r.SetMarkerScale(2.0f);
    r.SetColor(g3d_Color(0, 1, 0));
    r.DrawMarker(g3d_Marker(10), g3d_Point(1, 1, 1), 4);
    ASSERT_EQ(r.Batches().size(), 1u);
    EXPECT_EQ(r.Batches()[0].vertices, (std::vector<g3d_Point>{g3d_Point(1, 2, 3), g3d_Point(4, 5, 6, 2)}));
    ASSERT_EQ(r.Markers().size(), 2u);
    EXPECT_EQ(r.Markers()[0].marker.Kind(), 5);
    EXPECT_EQ(r.Markers()[0].scale, 1.0f);
    EXPECT_EQ(r.Markers()[0].color, g3d_Color(1, 0, 0));
    EXPECT_EQ(r.Markers()[1].point, g3d_Point(1, 1, 1));
    EXPECT_EQ(r.Markers()[1].size, 4);
    EXPECT_EQ(r.Markers()[1].scale, 2.0f);
    EXPECT_EQ(r.Markers()[1].color, g3d_Color(0, 1, 0));
    // Only explicit calls are logged; the default scale does not appear.
    EXPECT_EQ(r.MarkerScalesSet(), std::vector<float>{2.0f});
    r.ClearRecording();
    EXPECT_TRUE(r.Markers().empty() && r.MarkerScalesSet().empty() && r.Batches().empty());
    // Clearing drops the log of scales but not the scale in force, which later markers would still
    // use.
    EXPECT_EQ(r.MarkerScale(), 2.0f);
}

}  // namespace

}  // namespace CAE_TEST_FILE
