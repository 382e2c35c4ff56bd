// The class strategies for faces without a branching medial axis (classes 0 to 2) and with one
// junction or three sides (classes 3 and 4): wide-region and far-point cuts, the two-sided and
// three-sided searches and their limits, the errors, and the end penalty that a search softens
// and always puts back, on real planar faces and hand-made data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_plane_face.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using mes_reason::Reason;

// The subdivider with a face table, its working faces and the end penalty in view.
class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() {
        if (!m_FaceMATable) m_FaceMATable = new as2_FaceMATable(100);
    }
    // Makes the face the one working face of an input face.
    void Work(gml_FaceGI* face) {
        m_AncestorGC = face->PtrOriginalGC();
        face->SetOriginalGC(face, true);
        m_Faces.append(face);
    }
    double Slope() const { return m_PenaltySlope; }
    double Offset() const { return m_PenaltyOffset; }
};

// A planar sheet (or the first face of another body) with its subdivider.
struct Sheet {
    explicit Sheet(cax_BODY body) : model(gml_fixtures::PlainModelOf(body)) {
        if (!model) return;
        face = As2PlaneFace(*model);
        if (!face && model->GetComps(FACE_TYPE).length() > 0)
            face = static_cast<gml_FaceGI*>(model->GetComps(FACE_TYPE).at(0));
    }
    explicit Sheet(const std::vector<double>& xy) : Sheet(dtr_fixtures::PolygonSheet(xy)) {}
    explicit Sheet(const std::vector<mut_test::Piece>& boundary) : Sheet(cax_BODY{mut_test::BoundaryBody(boundary)}) {}
    max_MedialAxis* Axis() { return sub.GetMedialAxis(face); }
    int Classify() {
        sub.ClassifyFace(face, Axis(), true, true);
        return sub.FaceMATable()->GetClass(sub.FaceMATable()->Find(face));
    }
    // The first node of the axis of that type, or null.
    max_MedialAxisNode* Node(dtr_TriType type) {
        for (max_MedialAxisNode* n : Axis()->MANodes())
            if (n->Triangle()->type() == type) return n;
        return nullptr;
    }
    int CachedPenalties() {
        dtr_Triang2D* ddt = sub.GetFaceDDT(face);
        int cached = 0;
        for (int i = 0; i < ddt->NumOfDPoints(); ++i) cached += ddt->GetDPoint(i)->IsValueCached() ? 1 : 0;
        return cached;
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

const std::vector<double> kTriangle = {0, 0, 10, 0, 5, 8};
const std::vector<double> kRectangle = {0, 0, 10, 0, 10, 2, 0, 2};

// A disc of radius 2 bounded by two half circles of one circle.
std::vector<mut_test::Piece> Disc() { return {mut_test::Arc(2, 0, -2, 0, 0, 0), mut_test::Arc(-2, 0, 2, 0, 0, 0)}; }

// A finger 10 wide: its bottom (10 long) is one side, the two flanks and the round top the other
// side, `other` long.
std::vector<mut_test::Piece> Finger(double other) {
    const double h = (other - 5 * M_PI) / 2;
    return {{0, 0, 10, 0}, {10, 0, 10, h}, mut_test::Arc(10, h, 0, h, 5, h), {0, h, 0, 0}};
}

// A sliver from (0, 0), (1, 0) to the apex (0.5, 15) whose right flank bends outwards twice by
// 10 degrees (at about a third and two thirds of its height): three sides, angle total 220 and a
// ratio above 15; the bends are too flat to be corners of the medial axis.
std::vector<double> KinkedSliver() {
    const double bx = 1, by = 0, cx = 0.5, cy = 15;
    const double theta = std::atan2(cy - by, cx - bx);
    const double bend = 10 * M_PI / 180;
    const double piece = std::hypot(cx - bx, cy - by) / (1 + 2 * std::cos(bend));
    const double k1x = bx + piece * std::cos(theta - bend), k1y = by + piece * std::sin(theta - bend);
    const double k2x = k1x + piece * std::cos(theta), k2y = k1y + piece * std::sin(theta);
    return {0, 0, bx, by, k1x, k1y, k2x, k2y, cx, cy};
}

double ParametricDistanceSquared(const gml_FaceGI* face, const gsl_Point& a, const gsl_Point& b) {
    gsl_Point ua, ub;
    face->EvaluateParameters(ua, a);
    face->EvaluateParameters(ub, b);
    return (ua.X() - ub.X()) * (ua.X() - ub.X()) + (ua.Y() - ub.Y()) * (ua.Y() - ub.Y());
}

}  // namespace

// ---- classes 0 to 2 --------------------------------------------------------------------------------

TEST(As2ClassLow, WideTrianglesWithoutInnerEdgeGiveNoCut) {
    Sheet s(kRectangle);
    ASSERT_TRUE(s.face);
    s.sub.Work(s.face);
    max_MedialAxis* axis = s.Axis();
    const std::vector<dtr_DelTri*>& all = axis->GetDomainTriangles();
    // no triangle is wider than the threshold, so no edge is measured
    double sqm = 0, penalty = 0;
    EXPECT_EQ(s.sub.CheapestWideEdge(s.face, all.data(), int(all.size()), 1e9, sqm, penalty), nullptr);
    as2_SplitDataArray cuts(3);
    EXPECT_FALSE(s.sub.AddWideRegionCut(s.face, axis, all.data(), int(all.size()), 1e9 / 0.8, &cuts));
    EXPECT_EQ(cuts.Count(), 0);
    // the whole face offers a cut below 50000 along an inner edge
    dtr_DelEdge* edge = s.sub.CheapestWideEdge(s.face, all.data(), int(all.size()), 0.0, sqm, penalty);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->DInternal());
    EXPECT_LT(sqm, 50000.0);
    EXPECT_EQ(s.sub.NumSplits(), 0);
}

TEST(As2ClassLow, ClassZeroFaceIsCutAcrossItsWidestRegion) {
    Sheet s(kRectangle);
    ASSERT_TRUE(s.face);
    s.sub.Work(s.face);
    EXPECT_TRUE(s.sub.SplitClass0Face(s.model.get(), s.face));
    EXPECT_EQ(s.sub.NumSplits(), 1);
    EXPECT_EQ(s.sub.WorkingFaces().length(), 2);

    // the same face whose widest triangle is left without an inner edge (its neighbours are
    // no longer known to lie in the face) is not cut
    Sheet lone(kRectangle);
    ASSERT_TRUE(lone.face);
    lone.sub.Work(lone.face);
    const std::vector<dtr_DelTri*>& all = lone.Axis()->GetDomainTriangles();
    dtr_DelTri *narrowest = nullptr, *widest = nullptr;
    lone.sub.WidestAndNarrowestTriangles(lone.face, all.data(), int(all.size()), narrowest, widest, true);
    ASSERT_NE(widest, nullptr);
    int inner = 0;
    for (int k = 0; k < 3; ++k) inner += widest->GetDelEdge(k)->DInternal() ? 1 : 0;
    ASSERT_GT(inner, 0);
    for (dtr_DelTri* t : all)
        if (t != widest) t->SetType(dtr_UNKNOWN_TYPE);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(widest->GetDelEdge(k)->DInternal());
    EXPECT_FALSE(lone.sub.SplitClass0Face(lone.model.get(), lone.face));
    EXPECT_EQ(lone.sub.NumSplits(), 0);
}

TEST(As2ClassLow, NotElongatedClassOneFaceIsCutFromAVertex) {
    Sheet s(Disc());
    ASSERT_TRUE(s.face);
    EXPECT_EQ(s.Classify(), 1);
    s.sub.Work(s.face);
    max_MedialAxis* axis = s.Axis();
    double narrowest = 0.0;
    const double widest = s.sub.WidestRadius(s.face, axis, &narrowest);
    bool sameCurve = false;
    EXPECT_FALSE(s.sub.IsElongated(axis, s.face, widest, narrowest, sameCurve));
    EXPECT_TRUE(sameCurve);

    // the far point lies more than 0.75 Rn away in the parameter plane
    int count = 0;
    const gml_VertexGI** vertices = gml_GetFaceVertices(s.face, count);
    ASSERT_GT(count, 0);
    for (double rn : {narrowest, 1.0, 3.0}) {
        SCOPED_TRACE(rn);
        as2_SplitDataForm* cut = nullptr;
        ASSERT_TRUE(s.sub.VertexToFarPointCut(s.face, vertices, count, rn, cut));
        std::unique_ptr<as2_SplitDataForm> owned(cut);
        gsl_Point a, b;
        cut->GetStartPoint(a);
        cut->GetEndPoint(b);
        EXPECT_GT(ParametricDistanceSquared(s.face, a, b), 0.75 * rn * 0.75 * rn);
        EXPECT_NE(cut->GetStartVertex(), nullptr);
        EXPECT_EQ(cut->GetBSQM(), 0.0);
        EXPECT_EQ(cut->GetPenalty(), 0.0);
    }
    // a face smaller than that everywhere (diameter 4 < 0.75 x 6) gives no cut
    as2_SplitDataForm* none = nullptr;
    EXPECT_FALSE(s.sub.VertexToFarPointCut(s.face, vertices, count, 6.0, none));
    EXPECT_EQ(none, nullptr);
    mem_Free(vertices);

    EXPECT_TRUE(s.sub.SplitClass1Face(s.model.get(), s.face));
    EXPECT_EQ(s.sub.NumSplits(), 1);
}

TEST(As2ClassLow, ElongatedByItsCurveOrByItsWidths) {
    // the disc answers by its circle's radius ratio (1); the rectangle by its narrowest to its
    // widest triangle, having a junction-free axis without primary length
    Sheet disc(Disc()), rect(kRectangle);
    ASSERT_TRUE(disc.face && rect.face);
    struct Case {
        const char* name;
        Sheet& sheet;
        bool elongated, sameCurve;
    } cases[] = {{"disc", disc, false, true}, {"rectangle", rect, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        max_MedialAxis* axis = c.sheet.Axis();
        double narrowest = 0.0;
        const double widest = c.sheet.sub.WidestRadius(c.sheet.face, axis, &narrowest);
        EXPECT_GT(widest, 0.0);
        EXPECT_LE(narrowest, widest);
        bool sameCurve = !c.sameCurve;
        EXPECT_EQ(c.sheet.sub.IsElongated(axis, c.sheet.face, widest, narrowest, sameCurve), c.elongated);
        EXPECT_EQ(sameCurve, c.sameCurve);
    }
}

TEST(As2ClassLow, TwoSidedSearchStart) {
    struct Case {
        double a, b;
        bool cut;
        double from;
    } cases[] = {
        {10, 55, false, 0}, {55, 10, false, 0}, {10, 60, true, 40 * 0.165}, {10, 70, true, 8.25}, {70, 10, true, 8.25},
    };
    for (const Case& c : cases) {
        double from = -1;
        EXPECT_EQ(as2_AutoSubdivider2D::TwoSidedSearchStart(c.a, c.b, from), c.cut) << c.a << " " << c.b;
        if (c.cut) {
            EXPECT_NEAR(from, c.from, 1e-12);
        }
    }
}

TEST(As2ClassLow, TwoSidedCutNeedsALongSideOfSixShortOnes) {
    struct Case {
        double other;
        bool cut;
    } cases[] = {{55, false}, {70, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        Sheet s(Finger(c.other));
        ASSERT_TRUE(s.face);
        s.Classify();
        // the junction at the bottom taken as the face's end node (its branches are retyped
        // flat by the classification)
        max_MedialAxisNode* end = s.Node(dtr_FJ_TYPE);
        ASSERT_NE(end, nullptr);
        const_cast<dtr_DelTri*>(end->Triangle())->SetType(dtr_E_TYPE);
        std::unique_ptr<as2_SplitDataForm> cut(s.sub.CutElongatedTwoSidedFace(s.face, s.Axis()));
        EXPECT_EQ(cut != nullptr, c.cut);
        if (cut) {
            EXPECT_LT(cut->Cost(), 3600.0);
        }
    }
}

TEST(As2ClassLow, ThreeSidedFaceGoesToTheWideTriangles) {
    Sheet s(kTriangle);
    ASSERT_TRUE(s.face);
    s.Classify();
    s.sub.Work(s.face);
    EXPECT_EQ(s.sub.CutElongatedTwoSidedFace(s.face, s.Axis()), nullptr);
    std::unique_ptr<as2_SplitDataForm> wide(s.sub.CheapestCutAmongWideTriangles(s.face, s.Axis()));
    ASSERT_NE(wide, nullptr);
    EXPECT_LT(wide->Cost(), 50000.0);
    EXPECT_TRUE(s.sub.SplitClass2Face(s.model.get(), s.face));
    EXPECT_EQ(s.sub.NumSplits(), 1);
}

TEST(As2ClassLow, Errors) {
    // a primary length of 0: the axis of a single triangle has no node
    Sheet rect(kRectangle);
    ASSERT_TRUE(rect.face);
    max_MedialAxis* axis = rect.Axis();
    max_MedialAxis single(*rect.face, axis->DDT(), {axis->GetDomainTriangles()[0]});
    single.ComputeMAT();
    double length = -1;
    ASSERT_TRUE(single.FindFacePrimaryLength(*rect.face, length));
    ASSERT_EQ(length, 0.0);
    bool sameCurve = true;
    EXPECT_EQ(Reason([&] { rect.sub.IsElongated(&single, rect.face, 1.0, 0.5, sameCurve); }),
              "ERROR: part's geometry is corrupt.");
    EXPECT_FALSE(sameCurve);
    // no primary length (a junction) and a widest radius of 0
    Sheet tri(kTriangle);
    ASSERT_TRUE(tri.face);
    ASSERT_FALSE(tri.Axis()->FindFacePrimaryLength(*tri.face, length));
    EXPECT_EQ(Reason([&] { tri.sub.IsElongated(tri.Axis(), tri.face, 0.0, 0.0, sameCurve); }),
              "ERROR: part's geometry is corrupt.");

    // a vertex without its Delaunay point (a vertex of another face)
    int count = 0;
    const gml_VertexGI** foreign = gml_GetFaceVertices(tri.face, count);
    ASSERT_GT(count, 0);
    as2_SplitDataForm* cut = nullptr;
    EXPECT_EQ(Reason([&] { rect.sub.VertexToFarPointCut(rect.face, foreign, 1, 0.1, cut); }),
              "Error: triangulation is not consistent with face topology");
    mem_Free(foreign);

    // a face without vertices and without a first coedge: a whole sphere
    Sheet sphere(dtr_fixtures::Sphere());
    ASSERT_TRUE(sphere.face);
    ASSERT_EQ(sphere.face->LoopFirstCoedge(1), nullptr);
    const gml_VertexGI** none = gml_GetFaceVertices(sphere.face, count);
    mem_Free(none);
    ASSERT_EQ(count, 0);
    as2_SplitDataArray cuts(3);
    EXPECT_EQ(Reason([&] { sphere.sub.AddVertexToFarPointCut(sphere.face, 1.0, &cuts); }),
              "Error: cannot locate vounding coedge of face");
}

// ---- classes 3 and 4 -------------------------------------------------------------------------------

TEST(As2ClassLow, ClassThreeFaceIsCutNearItsJunctionOnly) {
    struct Case {
        const char* name;
        std::vector<double> xy;
        bool junction;
    } cases[] = {
        {"rectangle (no junction)", kRectangle, false},
        {"T", {0, 0, 10, 0, 10, 2, 6, 2, 6, 6, 4, 6, 4, 2, 0, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.xy);
        ASSERT_TRUE(s.face);
        s.Classify();
        ASSERT_EQ(s.Node(dtr_J_TYPE) != nullptr, c.junction);
        s.sub.Work(s.face);
        EXPECT_EQ(s.sub.SplitClass3Face(s.model.get(), s.face), c.junction);
        EXPECT_EQ(s.sub.NumSplits(), c.junction ? 1 : 0);
        EXPECT_EQ(s.sub.Slope(), 1560.0);
        EXPECT_EQ(s.sub.Offset(), -6700.0);
    }
}

TEST(As2ClassLow, StraightEquilateralTriangleIsNotThreeSidedToSplit) {
    Sheet s({0, 0, 6, 0, 3, 6 * std::sqrt(3.0) / 2});
    ASSERT_TRUE(s.face);
    s.Classify();
    double ratio = -1;
    EXPECT_FALSE(s.sub.IsThreeSidedFaceToSplit(s.face, ratio));
    as2_SplitDataArray cuts(2);
    EXPECT_FALSE(s.sub.ThreeSidedFaceCut(s.face, s.Axis(), &cuts));
    EXPECT_EQ(cuts.Count(), 0);
    // nor beside a curved edge: it has none
    s.sub.Work(s.face);
    bool reflex = false;
    EXPECT_FALSE(s.sub.SplitClass4Face(s.model.get(), s.face, reflex));
    EXPECT_FALSE(reflex);
    EXPECT_EQ(s.sub.NumSplits(), 0);
}

TEST(As2ClassLow, SideRatioAndSearchOfAThreeSidedFace) {
    struct Ratio {
        double a, b, c, ratio;
        int longest, shortSide;
    } ratios[] = {
        {1, 4, 4.2, 4.2, 2, 0},  // the short side is the shorter of the two others
        {4.2, 1, 4, 4.2, 0, 1},  {4, 4.2, 1, 4.2, 1, 2}, {3, 3, 1, 3, 0, 2}, {2, 2, 2, 1, 0, 2},
    };
    for (const Ratio& r : ratios) {
        const double lengths[3] = {r.a, r.b, r.c};
        int longest = -1, shortSide = -1;
        EXPECT_DOUBLE_EQ(as2_AutoSubdivider2D::LongestToShortSide(lengths, longest, shortSide), r.ratio);
        EXPECT_EQ(longest, r.longest);
        EXPECT_EQ(shortSide, r.shortSide);
    }
    struct Search {
        double ratio, limit, from, to;
        bool soft;
        double slope, offset;
    } searches[] = {
        {4.2, 4200, 0.25, 1.0, false, 0, 0}, {3, 4200, 0.25, 1.0, false, 0, 0}, {2, 3100, 0, 0.75, false, 0, 0},
        {2.5, 3100, 0, 0.75, false, 0, 0},   {5, 4200, 0.25, 1.0, false, 0, 0}, {7, 5500, 0.25, 1.0, false, 0, 0},
        {10, 5500, 0.25, 1.0, false, 0, 0},  {15, 5500, 0.25, 1.0, true, 160, 1100},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.ratio);
        const auto got = as2_AutoSubdivider2D::ThreeSidedSearchFor(s.ratio);
        EXPECT_EQ(got.limit, s.limit);
        EXPECT_EQ(got.from, s.from);
        EXPECT_EQ(got.to, s.to);
        EXPECT_EQ(got.softPenalty, s.soft);
        if (s.soft) {
            EXPECT_DOUBLE_EQ(got.slope, s.slope);
            EXPECT_DOUBLE_EQ(got.offset, s.offset);
        }
    }
    // a first-try cut of 3200 is kept at ratio 3 and refused at ratio 2
    EXPECT_LT(3200.0, as2_AutoSubdivider2D::ThreeSidedSearchFor(3).limit);
    EXPECT_GE(3200.0, as2_AutoSubdivider2D::ThreeSidedSearchFor(2).limit);
}

TEST(As2ClassLow, KinkedSliverIsCutAlongItsChain) {
    Sheet s(KinkedSliver());
    ASSERT_TRUE(s.face);
    s.Classify();
    double ratio = 0;
    ASSERT_TRUE(s.sub.IsThreeSidedFaceToSplit(s.face, ratio));
    EXPECT_GT(ratio, 10.0);
    s.sub.Work(s.face);
    bool reflex = false;
    EXPECT_TRUE(s.sub.SplitClass4Face(s.model.get(), s.face, reflex));
    EXPECT_TRUE(reflex);
    EXPECT_EQ(s.sub.NumSplits(), 1);
    EXPECT_EQ(s.sub.Slope(), 1560.0);
    EXPECT_EQ(s.sub.Offset(), -6700.0);
}

// The softer penalty of one search is in force inside its scope only; on every way out, a throwing
// measure included, the slope and offset come back and no penalty computed with them survives.
TEST(As2ClassLow, SoftPenaltyIsPutBackWhenAMeasureThrows) {
    Sheet s(kRectangle);
    ASSERT_TRUE(s.face);
    dtr_Triang2D* ddt = s.sub.GetFaceDDT(s.face);
    const gml_CoedgeGI* bottom = s.face->LoopFirstCoedge(1);
    gsl_Point range, near, start;
    bottom->ParameterRange(range);
    const double length = bottom->EdgeLength();
    bottom->EvaluatePosition(near, bottom->LengthParam(range.X(), 0.1 * length));
    bottom->EvaluatePosition(start, range.X());
    EXPECT_NEAR(s.sub.EndPenalty(bottom, near, 0, false), 1560 * 10 - 6700, 1e-6);
    // a penalty cached with the default values before the search
    dtr_DelPoint* onEdge = nullptr;
    for (int i = 0; i < ddt->NumOfDPoints() && !onEdge; ++i)
        if (ddt->GetDPoint(i)->BdyElementType() == dtr_DPOnEdge) onEdge = ddt->GetDPoint(i);
    ASSERT_NE(onEdge, nullptr);
    s.sub.PointPenalty(ddt, onEdge, false);
    ASSERT_GT(s.CachedPenalties(), 0);

    const std::string reason = Reason([&] {
        const as2_AutoSubdivider2D::PenaltyScope soft(s.sub, ddt, 160.0, 1100.0);
        EXPECT_EQ(s.CachedPenalties(), 0);
        EXPECT_EQ(s.sub.Slope(), 160.0);
        EXPECT_EQ(s.sub.Offset(), 1100.0);
        EXPECT_NEAR(s.sub.EndPenalty(bottom, near, 0, false), 160 * 10 + 1100, 1e-6);
        s.sub.PointPenalty(ddt, onEdge, false);
        EXPECT_GT(s.CachedPenalties(), 0);
        s.sub.EndPenalty(bottom, start, 0, false);  // an end on the vertex: throws
    });
    EXPECT_EQ(reason, "ERROR: part's geometry is corrupt.");
    EXPECT_EQ(s.sub.Slope(), 1560.0);
    EXPECT_EQ(s.sub.Offset(), -6700.0);
    EXPECT_EQ(s.CachedPenalties(), 0);
    EXPECT_NEAR(s.sub.EndPenalty(bottom, near, 0, false), 1560 * 10 - 6700, 1e-6);
}

// The same through the three-sided search itself: the bends' vertex points are made points of the
// coedges that end there, so the first measure of a cut to one throws in the middle of the search.
TEST(As2ClassLow, ThreeSidedSearchPutsThePenaltyBackWhenItThrows) {
    Sheet s(KinkedSliver());
    ASSERT_TRUE(s.face);
    s.Classify();
    dtr_Triang2D* ddt = s.sub.GetFaceDDT(s.face);
    for (int i = 0; i < ddt->NumOfDPoints(); ++i) {
        dtr_DelPoint* p = ddt->GetDPoint(i);
        if (p->BdyElementType() != dtr_DPOnVertex) continue;
        const auto* vertex = static_cast<const gml_VertexGI*>(p->BdyElementOwner());
        gsl_Point at;
        vertex->GetCoords(at);
        if (at.Y() < 1 || at.Y() > 14) continue;  // the bends only
        const gml_CoedgeGI* arriving = gml_GetCoedgeAtVertex(s.face, vertex);
        if (arriving->EndVertex() != vertex) arriving = arriving->Previous();
        p->SetBdyElement(dtr_DPOnEdge, arriving);
    }
    as2_SplitDataArray cuts(2);
    EXPECT_EQ(Reason([&] { s.sub.ThreeSidedFaceCut(s.face, s.Axis(), &cuts); }), "ERROR: part's geometry is corrupt.");
    EXPECT_EQ(s.sub.Slope(), 1560.0);
    EXPECT_EQ(s.sub.Offset(), -6700.0);
    EXPECT_EQ(s.CachedPenalties(), 0);
}

}  // namespace CAE_TEST_FILE
