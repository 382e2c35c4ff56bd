// The subdivider's four-sided faces (left uncut as no-transition faces, or cut across their middle)
// and its class 5, 6 and 7 strategies, on real planar and curved faces; node types are set by
// hand where no real face shows the case.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_ClassCutParts.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_cylinder_patch.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/mut_face_fixture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_Functions.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisNode.h"
#include "max/impl/max_MedialAxisEdge.h"

namespace CAE_TEST_FILE {

namespace {

using mut_test::Arc;
using mut_test::Piece;
using mut_test::PlanarFace;

std::vector<Piece> Poly(const std::vector<std::pair<double, double>>& corners) { return mut_test::Polygon(corners); }

class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() {
        m_FaceMATable = new as2_FaceMATable(100);
        m_NoTransitionFaces = new gml_FaceList(4);
        m_Depth = 1;
    }
    // Makes the face the one working face of an input face.
    void Work(const gml_FaceGI* face) {
        auto* f = const_cast<gml_FaceGI*>(face);
        m_AncestorGC = f->PtrOriginalGC();
        f->SetOriginalGC(f, true);
        m_Faces.append(f);
        m_FaceSplitsStart = m_NumSplits;
    }
    bool NoTransition(const gml_FaceGI* face) const {
        int at = 0;
        return m_NoTransitionFaces->Member(*face, at);
    }
    int NoTransitionCount() const { return m_NoTransitionFaces->NumFaces(); }
    int ClassOf(const gml_FaceGI* face) { return m_FaceMATable->GetClass(m_FaceMATable->Find(face)); }
};

// The sides of a face (corners below 150 degrees) with their angles.
struct FaceSides : as2_cut_parts::Sides {
    FaceSides(Subdivider& sub, const gml_FaceGI* face, double lo = 150, double hi = 216) {
        if (face) sub.SplitLoopIntoSides(face, lists, lo, hi, angles, count);
    }
};

// A planar sheet with its subdivider, medial axis and sides.
struct SidedSheet {
    explicit SidedSheet(const std::vector<Piece>& boundary)
        : sheet(boundary), axis(sheet.Face() ? sub.GetMedialAxis(sheet.Face()) : nullptr), sides(sub, sheet.Face()) {}
    const gml_FaceGI* Face() const { return sheet.Face(); }
    PlanarFace sheet;
    Subdivider sub;
    max_MedialAxis* axis;
    FaceSides sides;
};

// Sets every node of the kind `from` (the n-th of them only when n >= 0) to the kind `to`.
void Retype(max_MedialAxis* axis, dtr_TriType from, dtr_TriType to, int n = -1) {
    int k = 0;
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        if (node->Triangle()->type() != from) continue;
        if (n < 0 || k == n) const_cast<dtr_DelTri*>(node->Triangle())->SetType(to);
        ++k;
    }
}

int CountOfKind(max_MedialAxis* axis, dtr_TriType kind) {
    int k = 0;
    for (const max_MedialAxisNode* node : axis->MANodes()) k += node->Triangle()->type() == kind;
    return k;
}

// The class 6 or class 7 strategy on the sheet's face.
bool SplitClass67(Subdivider& sub, PlanarFace& sheet, int cls, bool& reflex) {
    return cls == 6 ? sub.SplitClass6Face(&sheet.Model(), sheet.Face(), reflex)
                    : sub.SplitClass7Face(&sheet.Model(), sheet.Face(), reflex);
}

const std::vector<std::pair<double, double>> kLongRectangle = {{0, 0}, {10, 0}, {10, 2}, {0, 2}};
// Sides 8, 7.82, 2 and 2.61: p = 4, q = 3, every corner below 150 degrees.
const std::vector<std::pair<double, double>> kFourByThree = {{0, 0}, {8, 0}, {1.4, 4.2}, {0.2, 2.6}};
const std::vector<std::pair<double, double>> kL = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};
const std::vector<std::pair<double, double>> kT = {{9, 0}, {11, 0}, {11, 8}, {20, 8},
                                                   {20, 10}, {0, 10}, {0, 8}, {9, 8}};
const std::vector<std::pair<double, double>> kZ = {{0, 0}, {10, 0}, {10, 8}, {20, 8},
                                                   {20, 10}, {8, 10}, {8, 2}, {0, 2}};

// A square 10 x 10 whose top is a circular arc bulging out and subtending `degrees`.
std::vector<Piece> ArcTopSquare(double degrees) {
    const double half = degrees / 2 * M_PI / 180;
    auto pieces = Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    pieces[2] = Arc(10, 10, 0, 10, 5, 10 - 5 / std::tan(half));
    return pieces;
}

// The T above whose stem ends in a half circle: without flattening its T nodes, one junction
// and two edge-like ends (class 5).
std::vector<Piece> RoundStemT() {
    auto pieces = Poly({{11, 2}, {11, 8}, {20, 8}, {20, 10}, {0, 10}, {0, 8}, {9, 8}, {9, 2}});
    pieces.back() = Arc(9, 2, 11, 2, 10, 2);
    return pieces;
}

}  // namespace

// ---- straight edges -----------------------------------------------------------------------------

TEST(As2FourSided, AllEdgesStraight) {
    PlanarFace rectangle(Poly(kLongRectangle));
    PlanarFace arcTop(ArcTopSquare(87));
    PlanarFace squareHole(mut_test::LoopsBody({Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                               Poly({{3, 3}, {7, 3}, {7, 7}, {3, 7}})}));
    PlanarFace roundHole(mut_test::LoopsBody({Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                              {Arc(7, 5, 3, 5, 5, 5), Arc(3, 5, 7, 5, 5, 5)}}));
    struct Case {
        const char* name;
        const gml_FaceGI* face;
        bool straight;
    } cases[] = {
        {"rectangle", rectangle.Face(), true},
        {"arc on top", arcTop.Face(), false},
        {"square hole", squareHole.FaceWithLoops(2), true},
        {"round hole", roundHole.FaceWithLoops(2), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.face) << c.name;
        EXPECT_EQ(gml_AllEdgesStraight(c.face), c.straight) << c.name;
    }
    EXPECT_FALSE(gml_AllEdgesStraight(nullptr));
}

// ---- four-sided faces ---------------------------------------------------------------------------

// The ratio test, the width test and the outcome of SplitFourSidedFace, as one table: a long
// rectangle is left uncut as a no-transition face; p = 4 with q = 3 fails on p + q and is cut
// across its middle; faces of three or five sides are left alone.
TEST(As2FourSided, RatiosWidthsAndOutcome) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        int sides;
        bool ratiosOk;
        double p, q, r;   // checked when the face has four sides
        bool noTransition;
        int cuts;
    } cases[] = {
        {"long rectangle", kLongRectangle, 4, true, 1, 1, 5, true, 0},
        {"p 4, q 3", kFourByThree, 4, false, 4, 3, 8 / 7.8230, false, 1},
        {"triangle", {{0, 0}, {10, 0}, {5, 8}}, 3, false, 0, 0, 0, false, 0},
        {"pentagon", {{0, 0}, {10, 0}, {12, 5}, {5, 9}, {-2, 5}}, 5, false, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidedSheet s(Poly(c.corners));
        ASSERT_TRUE(s.Face());
        ASSERT_EQ(s.sides.count, c.sides);
        if (c.sides == 4) {
            double p = 0, q = 0, r = 0;
            EXPECT_EQ(s.sub.FourSidedRatiosAcceptable(s.Face(), p, q, r, s.sides.lists, s.sides.angles), c.ratiosOk);
            // p and q pair opposite sides whichever side the loop starts with.
            EXPECT_NEAR(std::max(p, q), std::max(c.p, c.q), 0.01);
            EXPECT_NEAR(std::min(p, q), std::min(c.p, c.q), 0.01);
            EXPECT_GE(r, 1.0);
        }
        as2_SplitDataArray records(4);
        s.sub.SplitFourSidedFace(s.Face(), s.axis, &records);
        EXPECT_EQ(s.sub.NoTransition(s.Face()), c.noTransition);
        EXPECT_EQ(s.sub.NoTransitionCount(), c.noTransition ? 1 : 0);
        EXPECT_EQ(records.Count(), c.cuts);
    }
}

// As class-5 faces: the long rectangle passes on its chain (uniform in width and several widths
// long) and is listed as a no-transition face by the four-sided strategy, the strategy's last
// resort; a square's chain is short, and the square is neither listed nor cut.
TEST(As2FourSided, ClassFiveFacesOfFourSides) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        bool longChain;
    } cases[] = {
        {"long rectangle", kLongRectangle, true},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidedSheet s(Poly(c.corners));
        ASSERT_TRUE(s.Face());
        ASSERT_EQ(s.sides.count, 4);
        s.sub.Work(s.Face());
        s.sub.ClassifyFaceAgain(s.Face(), true);
        ASSERT_EQ(s.sub.ClassOf(s.Face()), 5);
        EXPECT_TRUE(s.sub.FourSidedWidthsMatch(s.Face(), s.axis, s.sides.lists));
        EXPECT_EQ(s.sub.IsLongChainFace(s.Face(), s.axis, 3.0), c.longChain);
        EXPECT_FALSE(s.sub.SplitClass5Face(&s.sheet.Model(), s.Face()));
        EXPECT_EQ(s.sub.NumSplits(), 0);
        EXPECT_EQ(s.sub.NoTransition(s.Face()), c.longChain);
    }
}

// A side bending more than its threshold (84 degrees for a side of one arc) but not more than 90
// gives no cut while p and q are below 1.5; past 90 degrees the side's cut is sought.
TEST(As2FourSided, SideBendCutNeedsMoreThanNinetyDegrees) {
    struct Case {
        double degrees;
        bool cut;
    } cases[] = {{87, false}, {60, false}, {110, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        SidedSheet s(ArcTopSquare(c.degrees));
        ASSERT_TRUE(s.Face());
        ASSERT_EQ(s.sides.count, 4);
        double p = 0, q = 0, r = 0;
        s.sub.FourSidedRatiosAcceptable(s.Face(), p, q, r, s.sides.lists, s.sides.angles);
        ASSERT_LT(p, 1.5);
        ASSERT_LT(q, 1.5);
        as2_SplitDataArray records(4);
        EXPECT_EQ(s.sub.AddSideBendCut(s.Face(), s.axis, 70, p, q, s.sides.lists, s.sides.angles, &records), c.cut);
        EXPECT_EQ(records.Count(), c.cut ? 1 : 0);
    }
}

// The middle of the axis (0.2 to 0.8 of its length) is searched first; a dear cut there (above
// 2600) gives way to the cheapest cut of a search over the whole chain. The same search runs when
// the middle gives no cut at all.
TEST(As2FourSided, MidChainCutSearchesTheWholeChainWhenTheMiddleIsDear) {
    PlanarFace sheet(Poly(kFourByThree));
    ASSERT_TRUE(sheet.Face());
    Subdivider sub;
    max_MedialAxis* axis = sub.GetMedialAxis(sheet.Face());
    // The node the four-sided strategy starts from: the first J or E node.
    const max_MedialAxisNode* node = as2_cut_parts::NodeOfKind(axis, 0, dtr_J_TYPE, dtr_E_TYPE);
    ASSERT_TRUE(node);
    std::vector<const max_MedialAxisEdge*> chain(static_cast<std::size_t>(axis->NumMAEdges()) + 1);
    int count = 0;
    axis->SetMAEdgesVisited(false);
    ASSERT_TRUE(axis->GetChainBtwnJs(node, true, chain.data(), count));
    double length = 0, smallest = 0, largest = 0;
    sub.IsChainLong(chain.data(), count, 3, length, smallest, largest);
    std::unique_ptr<as2_SplitDataForm> middle(
        sub.CheapestCutAlongChain(sheet.Face(), node->Triangle(), chain.data(), count, 0.2 * length, 0.8 * length));
    std::unique_ptr<as2_SplitDataForm> whole(
        sub.CheapestCutAlongChain(sheet.Face(), node->Triangle(), chain.data(), count, 0, length));
    ASSERT_TRUE(middle && whole);
    ASSERT_GT(middle->Cost(), 2600);
    ASSERT_NE(*middle, *whole);

    FaceSides sides(sub, sheet.Face());
    as2_SplitDataArray records(4);
    EXPECT_TRUE(sub.AddMidChainCut(sheet.Face(), axis, 4, 3, sides.lists, &records));
    ASSERT_EQ(records.Count(), 1);
    EXPECT_EQ(*records.GetItems()[0], *whole);
}

// When the middle stretch gives no cut at all (here every boundary point between x = 1.5 and 8.5
// of the long rectangle carries an end penalty of 60000), the whole chain is searched.
TEST(As2FourSided, MidChainCutSearchesTheWholeChainWhenTheMiddleHasNone) {
    SidedSheet s(Poly(kLongRectangle));
    ASSERT_TRUE(s.Face());
    dtr_Triang2D* ddt = s.sub.GetFaceDDT(s.Face());
    for (int i = 0; i < ddt->NumOfDPoints(); ++i) {
        dtr_DelPoint* p = ddt->GetDPoint(i);
        const double x = p ? p->GetPosition3D().X() : 0.0;
        if (!p || p->BdyElementType() != dtr_DPOnEdge || x < 1.5 || x > 8.5) continue;
        p->SetCachedValue(60000);
        p->SetValueCached(true);
    }
    const max_MedialAxisNode* node = as2_cut_parts::NodeOfKind(s.axis, 0, dtr_J_TYPE, dtr_E_TYPE);
    ASSERT_TRUE(node);
    std::vector<const max_MedialAxisEdge*> chain(static_cast<std::size_t>(s.axis->NumMAEdges()) + 1);
    int count = 0;
    s.axis->SetMAEdgesVisited(false);
    ASSERT_TRUE(s.axis->GetChainBtwnJs(node, true, chain.data(), count));
    double length = 0, smallest = 0, largest = 0;
    s.sub.IsChainLong(chain.data(), count, 3, length, smallest, largest);
    std::unique_ptr<as2_SplitDataForm> middle(
        s.sub.CheapestCutAlongChain(s.Face(), node->Triangle(), chain.data(), count, 0.2 * length, 0.8 * length));
    std::unique_ptr<as2_SplitDataForm> whole(
        s.sub.CheapestCutAlongChain(s.Face(), node->Triangle(), chain.data(), count, 0, length));
    ASSERT_FALSE(middle);
    ASSERT_TRUE(whole);

    as2_SplitDataArray records(4);
    EXPECT_TRUE(s.sub.AddMidChainCut(s.Face(), s.axis, 1, 1, s.sides.lists, &records));
    ASSERT_EQ(records.Count(), 1);
    EXPECT_EQ(*records.GetItems()[0], *whole);
}

// Cuts between opposite sides are refused only when that pair's ratio exceeds 10; ends at a
// vertex or off the triangulation always pass.
TEST(As2FourSided, CutRespectsSideRatios) {
    PlanarFace sheet(Poly(kLongRectangle));
    ASSERT_TRUE(sheet.Face());
    Subdivider sub;
    FaceSides sides(sub, sheet.Face());
    ASSERT_EQ(sides.count, 4);
    const gml_CoedgeGI* side[4];
    for (int i = 0; i < 4; ++i) side[i] = sides.lists.at(i)->GetCoedge(0);
    gsl_Point at(1, 1, 0);
    struct Case {
        double p, q;
        int from, to;   // sides; -1: the end is a vertex point
        bool ok;
    } cases[] = {
        {12, 1, 0, 2, false}, {12, 1, 2, 0, false}, {12, 1, 1, 3, true}, {12, 1, 0, 1, true},
        {1, 12, 1, 3, false}, {1, 12, 3, 1, false}, {1, 12, 0, 2, true}, {10, 10, 0, 2, true},
        {9.9, 1, 0, 2, true}, {12, 1, -1, 2, true},  {12, 12, 2, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p << " " << c.q << " " << c.from << " " << c.to);
        const gml_CoedgeGI* a = c.from < 0 ? nullptr : side[c.from];
        const gml_CoedgeGI* b = c.to < 0 ? nullptr : side[c.to];
        dtr_DelPoint pa(0, 0, 0, at, 0, a ? dtr_DPOnEdge : dtr_DPOnVertex, a ? static_cast<const void*>(a) : nullptr);
        dtr_DelPoint pb(1, 1, 0, at, 1, b ? dtr_DPOnEdge : dtr_DPOnVertex, b ? static_cast<const void*>(b) : nullptr);
        as2_SplitDataForm cut(&pa, &pb, sheet.Face(), a, b, nullptr, nullptr, nullptr, 100, 0);
        EXPECT_EQ(as2_AutoSubdivider2D::CutRespectsSideRatios(&cut, c.p, c.q, sides.lists), c.ok);
    }
    dtr_DelPoint start(0, 0, 0, at, 0, dtr_DPOnEdge, side[0]);
    as2_SplitDataForm toFreePoint(&start, gsl_Point(5, 1, 0), sheet.Face(), 0);
    EXPECT_TRUE(as2_AutoSubdivider2D::CutRespectsSideRatios(&toFreePoint, 20, 20, sides.lists));
}

// ---- classes 5 to 7 -----------------------------------------------------------------------------

// A class-5 face with one junction and two E ends is cut along its junction chains; with a second
// junction that finder gives nothing and the strategy goes on to the corner chains and then to
// the face as a four-sided one.
TEST(As2Class5, JunctionAndTwoEndsOrTheLaterFinders) {
    for (int junctions : {1, 2}) {
        SCOPED_TRACE(junctions);
        PlanarFace sheet(RoundStemT());
        ASSERT_TRUE(sheet.Face());
        Subdivider sub;
        sub.Work(sheet.Face());
        max_MedialAxis* axis = sub.GetMedialAxis(sheet.Face());
        sub.ClassifyFace(sheet.Face(), axis, true, false);
        ASSERT_EQ(sub.ClassOf(sheet.Face()), 5);
        ASSERT_EQ(CountOfKind(axis, dtr_J_TYPE), 1);
        ASSERT_EQ(CountOfKind(axis, dtr_E_TYPE), 2);
        if (junctions == 2) Retype(axis, dtr_E_TYPE, dtr_J_TYPE, 0);
        as2_SplitDataArray walked(4);
        EXPECT_EQ(sub.JunctionAndTwoEndsCut(sheet.Face(), axis, &walked), junctions == 1);
        EXPECT_EQ(walked.Count() > 0, junctions == 1);
        bool cut = junctions == 1;
        if (junctions == 2) {
            as2_SplitDataArray later(4);
            if (!sub.AddCornerChainCuts(sheet.Face(), 6, 2, axis, &later))
                sub.SplitFourSidedFace(sheet.Face(), axis, &later);
            cut = later.Count() > 0;
        }
        EXPECT_EQ(sub.SplitClass5Face(&sheet.Model(), sheet.Face()), cut);
        EXPECT_EQ(sub.NumSplits(), cut ? 1 : 0);
        EXPECT_EQ(sub.WorkingFaces().length() > 1, cut);
    }
}

// The class 6 and 7 strategies, as one table: the L (class 6), T and Z (class 7) are cut near a
// junction; a side shorter than 0.00001 (a plane face) keeps the strategies off the face, one of
// 0.00002 does not.
TEST(As2Class67, CutUnlessASideIsDegenerate) {
    // The L with its outer corner cut off by a side of length `e`; the T with its stem narrowed
    // to `e` at the bottom.
    auto chamferedL = [](double e) {
        const double d = e / std::sqrt(2.0);
        return Poly({{d, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}, {0, d}});
    };
    auto needleT = [](double e) {
        return Poly({{10 - e / 2, 0}, {10 + e / 2, 0}, {11, 8}, {20, 8}, {20, 10}, {0, 10}, {0, 8}, {9, 8}});
    };
    struct Case {
        const char* name;
        std::vector<Piece> boundary;
        int cls;           // the strategy run; checked against the face's class when `classify`
        bool classify;
        bool degenerate;
        int cut;           // 1 cut, 0 not cut, -1 not run
    } cases[] = {
        {"L", Poly(kL), 6, true, false, 1},
        {"T", Poly(kT), 7, true, false, 1},
        {"Z", Poly(kZ), 7, true, false, 1},
        {"L, side 0.000005", chamferedL(0.000005), 6, false, true, 0},
        {"L, side 0.00002", chamferedL(0.00002), 6, false, false, -1},
        {"T, side 0.000005", needleT(0.000005), 7, false, true, 0},
        {"T, side 0.00002", needleT(0.00002), 7, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanarFace sheet(c.boundary);
        ASSERT_TRUE(sheet.Face());
        Subdivider sub;
        EXPECT_EQ(sub.HasDegenerateSide(sheet.Face()), c.degenerate);
        if (c.cut < 0) continue;
        sub.Work(sheet.Face());
        if (c.classify) {
            sub.ClassifyFaceAgain(sheet.Face(), true);
            ASSERT_EQ(sub.ClassOf(sheet.Face()), c.cls);
        }
        bool reflex = true;
        EXPECT_EQ(SplitClass67(sub, sheet, c.cls, reflex), c.cut == 1);
        EXPECT_FALSE(reflex);
        EXPECT_EQ(sub.NumSplits(), c.cut);
        EXPECT_EQ(sub.WorkingFaces().length() > 1, c.cut == 1);
    }
}

// The length factor of a chain into a corner: a curved coedge at the corner makes it 6 on a plane
// (never more than asked) and 8 elsewhere (never less).
TEST(As2Class567, CornerChainFactor) {
    PlanarFace arcTop(ArcTopSquare(87));
    PlanarFace cylinder(mut_test::SurfaceFace(0));
    ASSERT_TRUE(arcTop.Face());
    ASSERT_TRUE(cylinder.Face());
    ASSERT_EQ(cylinder.Face()->Type(), 2);
    // The first domain triangle with (or without) a corner on a curved coedge.
    auto corner = [](max_MedialAxis* axis, bool curved) -> const dtr_DelTri* {
        for (const dtr_DelTri* t : axis->GetDomainTriangles()) {
            bool onCurve = false;
            for (int i = 0; i < 3; ++i) {
                const dtr_DelPoint* p = t->GetDPoint(i);
                if (p->BdyElementType() == dtr_DPOnEdge &&
                    static_cast<const gml_CoedgeGI*>(p->BdyElementOwner())->Type() != 1)
                    onCurve = true;
            }
            if (onCurve == curved) return t;
        }
        return nullptr;
    };
    Subdivider sub;
    max_MedialAxis* plane = sub.GetMedialAxis(arcTop.Face());
    max_MedialAxis* curved = sub.GetMedialAxis(cylinder.Face());
    const dtr_DelTri* planeCurved = corner(plane, true);
    const dtr_DelTri* planeStraight = corner(plane, false);
    const dtr_DelTri* cylinderCurved = corner(curved, true);
    ASSERT_TRUE(planeCurved && planeStraight && cylinderCurved);
    struct Case {
        const gml_FaceGI* face;
        const dtr_DelTri* t;
        double asked, used;
    } cases[] = {
        {arcTop.Face(), planeCurved, 4, 4},    {arcTop.Face(), planeCurved, 8, 6},
        {arcTop.Face(), planeStraight, 8, 8},  {cylinder.Face(), cylinderCurved, 4, 8},
        {cylinder.Face(), cylinderCurved, 10, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(sub.CornerChainFactor(c.face, c.t, c.asked), c.used) << c.asked;
}

// JunctionCuts works on plane faces only: a strip 30 by 2 with one end node made a junction is
// cut near that end as a plane, and not at all as a cylinder face of the same size.
TEST(As2Class567, JunctionCutsOnAConeFaceDoNothing) {
    PlanarFace plane(Poly({{0, 0}, {30, 0}, {30, 2}, {0, 2}}));
    PlanarFace cylinder(As2CylinderPatch(10, 3, 2));
    ASSERT_TRUE(plane.Face());
    ASSERT_TRUE(cylinder.Face());
    ASSERT_EQ(cylinder.Face()->Type(), 2);
    for (const gml_FaceGI* face : {plane.Face(), cylinder.Face()}) {
        for (int end : {0, 1}) {
            const bool isPlane = face == plane.Face();
            SCOPED_TRACE(::testing::Message() << (isPlane ? "plane, end " : "cylinder, end ") << end);
            Subdivider sub;
            max_MedialAxis* axis = sub.GetMedialAxis(face);
            sub.ClassifyFace(face, axis, true, true);
            ASSERT_EQ(CountOfKind(axis, dtr_E_TYPE), 2);
            Retype(axis, dtr_E_TYPE, dtr_J_TYPE, end);
            as2_SplitDataArray records(4);
            bool reflex = false;
            sub.JunctionCuts(face, axis, &records, reflex);
            EXPECT_EQ(records.Count(), isPlane ? 1 : 0);
            if (!isPlane) {
                EXPECT_FALSE(reflex);
            }
        }
    }
}

// With one junction and no chain cut the class-7 strategy makes the three-way cut: a triangle
// with its corners cut off (three short arms) falls into three pieces.
TEST(As2Class7, ThreeWayCutWithOneJunction) {
    const double side = 12, cut = 2, h = side * std::sqrt(3.0) / 2;
    const std::pair<double, double> a{0, 0}, b{side, 0}, t{side / 2, h};
    auto along = [&](std::pair<double, double> p, std::pair<double, double> q) {
        return std::pair<double, double>{p.first + (q.first - p.first) * cut / side,
                                         p.second + (q.second - p.second) * cut / side};
    };
    PlanarFace sheet(Poly({along(a, b), along(b, a), along(b, t), along(t, b), along(t, a), along(a, t)}));
    ASSERT_TRUE(sheet.Face());
    Subdivider sub;
    sub.Work(sheet.Face());
    sub.ClassifyFaceAgain(sheet.Face(), true);
    ASSERT_EQ(sub.ClassOf(sheet.Face()), 7);
    ASSERT_EQ(CountOfKind(sub.GetMedialAxis(sheet.Face()), dtr_J_TYPE), 1);
    bool reflex = true;
    EXPECT_TRUE(sub.SplitClass7Face(&sheet.Model(), sheet.Face(), reflex));
    EXPECT_FALSE(reflex);
    EXPECT_EQ(sub.NumSplits(), 1);
    EXPECT_EQ(sub.WorkingFaces().length(), 3);
}

// With two junctions the class-7 strategy never makes the three-way cut: a plus-shaped face with
// short arms (two J nodes at its centre, no long chain, no corner on a coedge at the junctions)
// offers that cut and nothing else, and is left uncut.
TEST(As2Class7, NoThreeWayCutWithTwoJunctions) {
    PlanarFace sheet(
        Poly({{1, 0}, {3, 0}, {3, 1}, {4, 1}, {4, 3}, {3, 3}, {3, 4}, {1, 4}, {1, 3}, {0, 3}, {0, 1}, {1, 1}}));
    ASSERT_TRUE(sheet.Face());
    Subdivider sub;
    sub.Work(sheet.Face());
    sub.ClassifyFaceAgain(sheet.Face(), true);
    max_MedialAxis* axis = sub.GetMedialAxis(sheet.Face());
    ASSERT_EQ(CountOfKind(axis, dtr_J_TYPE), 2);
    {
        as2_SplitDataArray threeWay(4);
        EXPECT_TRUE(sub.AddThreeWayCut(sheet.Face(), as2_cut_parts::NodeOfKind(axis, 0, dtr_J_TYPE), 500, &threeWay));
        EXPECT_EQ(threeWay.Count(), 3);
    }
    bool reflex = true;
    EXPECT_FALSE(sub.SplitClass7Face(&sheet.Model(), sheet.Face(), reflex));
    EXPECT_FALSE(reflex);
    EXPECT_EQ(sub.NumSplits(), 0);
    EXPECT_EQ(sub.WorkingFaces().length(), 1);
}

}  // namespace CAE_TEST_FILE
