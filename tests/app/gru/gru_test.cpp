// The viewer's hit list, checks and glyphs.
#include <gtest/gtest.h>

#include <cmath>

#include "app/g3d/g3d_XFormStack.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gru/gru_DirectionArrow.h"
#include "app/gru/gru_Glyphs.h"
#include "app/gru/gru_HitList.h"
#include "app/gru/gru_Sphere.h"
#include "app/gru/gru_Utils.h"
#include "app/nex/nex_TextException.h"

namespace CAE_TEST_FILE {

namespace {

TEST(GruHitList, OwnsHitsAndSelectsAll) {
    gru_HitList list;
    // The list owns what it is given, so the test deletes none of the hits it adds.
    list.Add(new gru_HitList::Hit(1.0f));
    // A null hit is ignored, so the count stays at one.
    list.Add(nullptr);
    EXPECT_EQ(list.GetNumHits(), 1);
    EXPECT_EQ(list.GetNumSelected(), 0);
    // Acts as a lasting mode and not as a single marking of the hits held now; only Clear ends it
    // here.
    list.SelectAll();
    list.Add(new gru_HitList::Hit(2.0f));
    EXPECT_EQ(list.GetNumSelected(), 2) << "hits added after SelectAll are selected";
    gru_HitList::Hit* first = list.GetHit(0);
    EXPECT_FALSE(first->IsEqual(*first)) << "the base never matches";
    EXPECT_EQ(first->GetType(), 0);
    // Copy makes a new hit that belongs to the caller, with the depth carried over.
    std::unique_ptr<gru_HitList::Hit> copy(first->Copy());
    EXPECT_EQ(copy->Depth(), 1.0f);
    // Hits are found by address: the copy has the same depth as the first hit but is not the
    // object in the list.
    EXPECT_FALSE(list.Remove(copy.get())) << "not held";
    EXPECT_TRUE(list.Remove(first));
    EXPECT_EQ(list.GetNumHits(), 1);
    EXPECT_EQ(list.GetHit(0)->Depth(), 2.0f);
    EXPECT_EQ(list.GetHit(5), nullptr);
    list.Clear();
    list.Add(new gru_HitList::Hit());
    EXPECT_EQ(list.GetNumSelected(), 0) << "clearing ends select-all";
    EXPECT_THROW(gru_Utils::Assert(false, "mode <= 27", "ske/impl/x", 12), nex_TextException);
    // A condition that holds must return quietly; the test would fail on an exception.
    gru_Utils::Assert(true, "fine", "x", 1);
    EXPECT_THROW(gru_Utils::AssertMem(nullptr), nex_TextException);
}

TEST(GruGlyphs, ArrowsLinesAndTextsDrawIntoTheRenderer) {
    gdr_Renderer r;
    // The first argument is the tip. The shaft starts at the tip less the vector, (10,0,0) -
    // (10,0,0), which is the origin.
    gru_ArrowGlyph arrow(g3d_Point(10, 0, 0), g3d_Vector(10, 0, 0), true);
    // The percentage is taken of the arrow's length, so 10 percent of 10 gives the head radius of
    // 1 that is checked below.
    arrow.SetHeadRadiusPercent(arrow.GetHeadRadiusPercent() / 2);  // 10 percent: a head 1 wide
    arrow.SetColor(g3d_Color(1, 0, 0));
    arrow.DrawWire(r, false);
    ASSERT_EQ(r.Batches().size(), 1u);
    const auto& v = r.Batches()[0].vertices;
    // Vertices 0 and 1 are the shaft. Vertices 2 and 4 are the outer ends of the two head strokes,
    // 2 behind the tip at x = 8 and mirrored in y.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], g3d_Point(0, 0, 0)) << "the shaft starts a vector's length behind the tip";
    EXPECT_EQ(v[1], g3d_Point(10, 0, 0));
    EXPECT_NEAR(v[2].X(), 8.0, 1e-6);
    EXPECT_NEAR(std::fabs(v[2].Y()), 1.0, 1e-6) << "the head opens in the drawing plane, seen face on along z";
    EXPECT_EQ(v[2].Z(), 0.0f);
    EXPECT_NEAR(v[4].Y(), -v[2].Y(), 1e-6);
    EXPECT_EQ(r.Batches()[0].color, g3d_Color(1, 0, 0));
    // A zero vector has no direction to draw along, so the batch count stays at one.
    gru_ArrowGlyph(g3d_Point(), g3d_Vector(), true).DrawWire(r, false);
    EXPECT_EQ(r.Batches().size(), 1u) << "a zero vector draws nothing";

    gru_StLine(g3d_Point(0, 0, 0), g3d_Point(1, 1, 0)).DrawWire(r, false);
    EXPECT_EQ(r.Batches().back().vertices.size(), 2u);
    gru_TextGlyph label("12.5", g3d_Point(3, 4, 0));
    label.SetFont("-*-helvetica-medium-r-*-*-*-120-*-*-*-*-iso8859-1");
    label.SetAlignment(8);
    label.DrawWire(r, false);
    EXPECT_EQ(r.Texts().back().text, "12.5");
    EXPECT_EQ(r.Texts().back().alignment, 8);
    EXPECT_EQ(r.Texts().back().font, "-*-helvetica-medium-r-*-*-*-120-*-*-*-*-iso8859-1");

    // A centred id through a stack: anchor, then centring, as the sketch's labels are drawn.
    const gru_Text3D id("17", "-*-helvetica-medium-r-normal-*-*-100-");
    g3d_XFormStack stack(10);
    stack.Reset(g3d_XForm());
    stack.Push(g3d_XForm::Translation(100, 50, 0));
    // Adds to the anchor pushed before it: two characters of 8 pixels are 16 wide, so half is 8,
    // and 5 is half of the 10 passed in. The id lands at 100 - 8 = 92 and 50 - 5 = 45.
    stack.Push(id.CenterAtOrigin(10));
    r.SetTransform(&stack.Top());
    id.Draw(r, true, false);
    EXPECT_EQ(r.Texts().back().point, g3d_Point(92, 45, 0)) << "two characters of 8 pixels: 8 back, 5 down";
}

TEST(GruGlyphs, DirectionArrowsStartAtTheirPoint) {
    gdr_Renderer r;
    // Here the point is the tail, unlike gru_ArrowGlyph, where it is the tip. The vector adds 4 to
    // z = 3, so the tip is at z = 7.
    const gru_DirectionArrow arrow(g3d_Point(1, 2, 3), g3d_Vector(0, 0, 4));
    EXPECT_EQ(arrow.GetPoint(), g3d_Point(1, 2, 3));
    EXPECT_FALSE(arrow.IsNull());
    arrow.DrawWire(r, false);
    ASSERT_EQ(r.Batches().size(), 1u);
    const auto& v = r.Batches()[0].vertices;
    EXPECT_EQ(v[0], g3d_Point(1, 2, 3)) << "the shaft starts at the point";
    EXPECT_EQ(v[1], g3d_Point(1, 2, 7)) << "and the tip lies a vector's length along";
    // An arrow made without a point and vector counts as null, and drawing it adds no batch.
    const gru_DirectionArrow none;
    EXPECT_TRUE(none.IsNull());
    none.DrawWire(r, false);
    EXPECT_EQ(r.Batches().size(), 1u);
}

TEST(GruGlyphs, SpheresDrawMeridiansAndParallelsOnTheirSurface) {
    gdr_Renderer r;
    gru_Sphere sphere(g3d_Point(1, 2, 3), 0.2, 6, 4);
    sphere.SetColor(g3d_Color(0, 1, 0));
    sphere.DrawWire(r, false);
    // The meridians come first, so batches 0 to 5 are meridians and batch 6 is the first parallel.
    ASSERT_EQ(r.Batches().size(), 10u);  // 6 meridians, 4 parallels
    for (const gdr_Batch& b : r.Batches()) {
        EXPECT_EQ(b.primitive, 3);
        EXPECT_EQ(b.color, g3d_Color(0, 1, 0));
        for (const g3d_Point& p : b.vertices) {
            // Distance of the vertex from the centre (1, 2, 3), which must equal the radius
            // wherever on the sphere the vertex lies.
            const double d = std::sqrt(std::pow(p.X() - 1.0, 2) + std::pow(p.Y() - 2.0, 2) + std::pow(p.Z() - 3.0, 2));
            EXPECT_NEAR(d, 0.2, 1e-6);
        }
    }
    // The poles lie on the z axis through the centre, at 3 + 0.2 and 3 - 0.2.
    EXPECT_NEAR(r.Batches()[0].vertices.front().Z(), 3.2, 1e-6) << "a meridian runs from the pole";
    EXPECT_NEAR(r.Batches()[0].vertices.back().Z(), 2.8, 1e-6) << "to the other";
    const auto& ring = r.Batches()[6].vertices;
    EXPECT_EQ(ring.front(), ring.back()) << "a parallel is closed";

    gdr_Renderer none;
    gru_Sphere(g3d_Point(), 0.0, 6, 4).DrawWire(none, false);
    // NaN needs a case of its own because each ordered comparison with it is false, so a check
    // such as radius <= 0 would let it through.
    gru_Sphere(g3d_Point(), std::nan(""), 6, 4).DrawWire(none, false);
    EXPECT_TRUE(none.Batches().empty());
    // Counts too small to form a sphere are raised to the least allowed, 3 meridians and 1
    // parallel.
    const gru_Sphere coarse(g3d_Point(), 1.0, 0, 0);
    EXPECT_EQ(coarse.Meridians(), 3);
    EXPECT_EQ(coarse.Parallels(), 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
