// The subdivider's candidate splits: the split quality measure (angle deviations, end penalties,
// the cache on Delaunay edges), the choice of one pass's splits, compatible subsets and the
// better-of-two rule, and the splits from reflex corners, on real planar faces and hand-made
// records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2_plane_face.h"
#include "as2_test_support.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mes_reason.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

const auto ModelOf = gml_fixtures::PlainModelOf;

const auto PlaneFace = As2PlaneFace;

using mes_reason::Reason;

// The subdivider with a face table and a settable depth.
class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() {
        // The table is made here only if the base constructor left the pointer null, so Table()
        // can dereference it right after construction.
        if (!m_FaceMATable) m_FaceMATable = new as2_FaceMATable(100);
    }
    // The end penalties depend on the depth: they double once it is above 1, and depth 3 doubles
    // them just as depth 2 does.
    void SetDepth(int depth) { m_Depth = depth; }
    // Makes the face the one working face of an input face.
    void Work(gml_FaceGI* face) {
        // The ancestor is read before SetOriginalGC makes the face its own original, so it still
        // refers to what the face came from. The sweeps then find this face as the single entry of
        // the working list.
        m_AncestorGC = face->PtrOriginalGC();
        face->SetOriginalGC(face, true);
        m_Faces.append(face);
    }
    as2_FaceMATable& Table() { return *m_FaceMATable; }
};

// A planar sheet with its subdivider; coedge i runs from corner i to corner i + 1.
struct Sheet {
    // When no model could be built, face stays null, so the ASSERT_TRUE on the face at the start
    // of a test also covers a failed model.
    explicit Sheet(const std::vector<double>& xy) : model(ModelOf(dtr_fixtures::PolygonSheet(xy))) {
        if (model) face = PlaneFace(*model);
    }
    // The coedge that starts at the corner (x, y).
    const gml_CoedgeGI* CoedgeFrom(double x, double y) const { return As2CoedgeFrom(face, x, y); }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    // Declared after the model, so it is destroyed first, while the model's face that it worked on
    // still exists.
    Subdivider sub;
};

// Corners are x, y pairs listed anticlockwise, and the coedges follow the same direction. The
// coedge that ends at a corner is therefore looked up by the corner before it: (10, 3) to (3, 3)
// on the L-shape is CoedgeFrom(10, 3).
const std::vector<double> kRectangle = {0, 0, 10, 0, 10, 2, 0, 2};
const std::vector<double> kLShape = {0, 0, 10, 0, 10, 3, 3, 3, 3, 10, 0, 10};

// A record between two free points with the given ends and cost.
as2_SplitDataForm* Record(const gml_CoedgeGI* sc, const gml_CoedgeGI* ec, const gml_VertexGI* sv,
                          const gml_VertexGI* ev, double bsqm, double penalty) {
    // One static point serves as both ends of the records made here, so it outlives them all.
    // Tests that use these records can vary only coedges, vertices and costs, never the position
    // of an end.
    static dtr_DelPoint dummy(0, 0, 0, gsl_Point(1, 1, 0), 0, dtr_DPInternal, nullptr);
    return new as2_SplitDataForm(&dummy, &dummy, nullptr, sc, ec, sv, ev, nullptr, bsqm, penalty);
}

}  // namespace

// An angle is shared among n right-angled pieces, n from 1 to 4, and the result is (angle / n -
// 90) squared. For 216 with n = 2 that is 108 - 90 = 18, squared 324; for 330 with n = 4 it is
// 82.5 - 90 = -7.5, squared 56.25. The bands change where neighbouring formulas agree: 120 gives
// 900 with n = 1 and with n = 2, so the measure has no jump there.
TEST(As2SplitQuality, AngleDeviationByBand) {
    struct Case {
        double angle, expected;
    } cases[] = {{90, 0},   {60, 900},      {120, 900},     {121, (180 - 121.0) * (180 - 121.0) / 4},
                 {180, 0},  {216, 324},     {270, 0},       {308.57, (270 - 308.57) * (270 - 308.57) / 9},
                 {360, 0},  {330, 56.25}};
    for (const Case& c : cases) EXPECT_NEAR(as2_AutoSubdivider2D::AngleDeviation(c.angle), c.expected, 1e-9) << c.angle;
    // The four angles add up as 900 + 900 + 0 + 0: a straight angle and a 270 degree angle cost
    // nothing, since they divide evenly into right angles.
    EXPECT_DOUBLE_EQ(as2_AutoSubdivider2D::SumOfDeviations(60, 120, 180, 270), 1800.0);
}

TEST(As2SplitQuality, EndPenaltyAlongAStraightEdge) {
    Sheet s(kRectangle);
    ASSERT_TRUE(s.face);
    const gml_CoedgeGI* bottom = s.CoedgeFrom(0, 0);  // length 10
    ASSERT_TRUE(bottom);
    // The distance d is taken to the nearer end of the edge. Beyond a fifth of the length L the
    // penalty is a flat 300; from a fifth inward, with the limit itself included, it is 1560 L / d
    // - 6700. At d = 2 on L = 10 that is 7800 - 6700 = 1100, so the penalty jumps from 300 to 1100
    // at the limit.
    struct Case {
        double x;
        int depth;
        double expected;
    } cases[] = {
        {5.0, 1, 300},            // far from both ends
        {2.0, 1, 1100},           // exactly a fifth of the length
        {8.0, 1, 1100},           // a fifth from the other end
        {1.0, 1, 15600 - 6700},   // 1560 L / d - 6700
        {0.5, 1, 31200 - 6700},
        {5.0, 2, 600},            // below the top level every penalty doubles
        {1.0, 3, 2 * (15600 - 6700)},
    };
    for (const Case& c : cases) {
        s.sub.SetDepth(c.depth);
        EXPECT_NEAR(s.sub.EndPenalty(bottom, gsl_Point(c.x, 0, 0), 0.0, false), c.expected, 1e-6) << c.x;
    }
    // The depth goes back to 1 because the loop left it at 3, which would double the values
    // expected below.
    s.sub.SetDepth(1);
    // A local-size bound below the distance is far; a small bound shortens the edge to 3 S.
    EXPECT_NEAR(s.sub.EndPenalty(bottom, gsl_Point(1.0, 0, 0), 0.5, true), 300, 1e-9);
    // With S = 1 the length counts as 3 instead of 10. The distance 0.5 is within a fifth of that,
    // 0.6, so the near formula applies: 1560 * 3 / 0.5 - 6700 = 2660.
    EXPECT_NEAR(s.sub.EndPenalty(bottom, gsl_Point(0.5, 0, 0), 1.0, true), 1560 * 3.0 / 0.5 - 6700, 1e-6);
    // Here S does not lie below the distance, so it is the shortened length of 4.5 that makes the
    // point far: its fifth is 0.9. On the full length of 10 the same point would be near and cost
    // 8900.
    EXPECT_NEAR(s.sub.EndPenalty(bottom, gsl_Point(1.0, 0, 0), 1.5, true), 300, 1e-9);  // 1 > a fifth of 4.5
    // A bounded penalty caps the length.
    EXPECT_NEAR(s.sub.BoundedEndPenalty(bottom, gsl_Point(1.0, 0, 0), 6.0), 1560 * 6.0 - 6700, 1e-6);
    // A bound close to zero is ignored and the full length of 10 is used. Taken literally it would
    // make the edge so short that this point would count as far and cost 300.
    EXPECT_NEAR(s.sub.BoundedEndPenalty(bottom, gsl_Point(1.0, 0, 0), 0.00005), 15600 - 6700, 1e-6);
    // At distance 0 the near formula has no value, so a point on the end of the edge must raise
    // the exception instead of returning a penalty.
    EXPECT_EQ(Reason([&] { s.sub.EndPenalty(bottom, gsl_Point(0, 0, 0), 0.0, false); }),
              "ERROR: part's geometry is corrupt.");
}

TEST(As2SplitQuality, EffectiveLengthOfAClosedCoedge) {
    auto model = ModelOf(dtr_fixtures::Tube(5.0, 3.0));
    ASSERT_TRUE(model);
    gml_FaceGI* annulus = PlaneFace(*model);
    ASSERT_TRUE(annulus);
    Subdivider sub;
    // Loop 1 is a circle made of a single coedge, which starts and ends at the same vertex. That
    // equality is asserted first because it is the condition under which the length is reduced.
    const gml_CoedgeGI* circle = annulus->LoopFirstCoedge(1);
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->StartVertex(), circle->EndVertex());
    // A closed coedge counts with a third of its length, while the open one below keeps its full
    // length of 10. End penalties compare distances with a fraction of the length, so this changes
    // which points are near.
    EXPECT_NEAR(sub.EffectiveCoedgeLength(circle), circle->EdgeLength() / 3.0, 1e-9);
    Sheet s(kRectangle);
    EXPECT_NEAR(s.sub.EffectiveCoedgeLength(s.CoedgeFrom(0, 0)), 10.0, 1e-9);
}

TEST(As2SplitQuality, MeasureOfDelaunayEdgesOnAnLShape) {
    Sheet s(kLShape);
    ASSERT_TRUE(s.face);
    dtr_Triang2D* ddt = s.sub.GetFaceDDT(s.face);
    ASSERT_TRUE(ddt);
    // Every domain edge from the reflex corner (3, 3) gets a measure; the edge is cached.
    dtr_DelPoint* corner = nullptr;
    // The corner is found by its 3D position and not by an index, as the numbering of the points
    // is up to the triangulation. The type test leaves out points on edges or inside the face.
    for (int i = 0; i < ddt->NumOfDPoints(); ++i) {
        dtr_DelPoint* p = ddt->GetDPoint(i);
        if (p && p->BdyElementType() == dtr_DPOnVertex && std::fabs(p->GetPosition3D().X() - 3) < 1e-9 &&
            std::fabs(p->GetPosition3D().Y() - 3) < 1e-9)
            corner = p;
    }
    ASSERT_TRUE(corner);
    // An edge from the corner to another boundary point.
    dtr_DelEdge* e = corner->GetDelEdge();
    // The walk turns around the corner and stops at the first edge whose other end lies on the
    // boundary. The limit of 100 steps keeps it from circling forever if there is none.
    for (int k = 0; k < 100; ++k, e = e->next_around_pt(corner)) {
        const dtr_DPType t = e->other_end(corner)->BdyElementType();
        if (t == dtr_DPOnEdge || t == dtr_DPOnVertex) break;
    }
    double pen = 0.0;
    // The first call measures the edge, marks it as measured and leaves the angle at the corner,
    // 270, in the point's auxiliary value.
    const double sqm = s.sub.EdgeSplitQuality(s.face, ddt, e, pen);
    EXPECT_TRUE(e->SplitQualitySet());
    EXPECT_NEAR(corner->GetAuxValue(), 270.0, 1e-6);
    // A wrong angle is planted so that a second measurement would give another result. Getting the
    // same quality and penalty back shows that the call reads them from the edge.
    corner->SetAuxValue(100.0);
    double pen2 = -1.0;
    EXPECT_EQ(s.sub.EdgeSplitQuality(s.face, ddt, e, pen2), sqm);
    EXPECT_EQ(pen2, pen);
    // The true angle is put back because the direct measures below start from the same corner
    // point.
    corner->SetAuxValue(270.0);

    // The split straight down from the reflex corner to (3, 0) halves 270 into 90 and 180 and meets
    // the bottom edge at right angles: angle part 0; its end at x = 3 is 0.3 L from the edge end.
    dtr_DelPoint bottom(3, 0, 0, gsl_Point(3, 0, 0), 9999, dtr_DPOnEdge, s.CoedgeFrom(0, 0));
    double p3 = 0.0;
    // The returned quality already contains the penalty, so the angle part is q - p3. The end at x
    // = 3 is farther than 2, a fifth of the edge, and gets the flat 300.
    const double q = s.sub.VertexPointSplitQuality(s.face, ddt, corner, &bottom, s.CoedgeFrom(0, 0), 0.0, false, p3);
    EXPECT_NEAR(p3, 300.0, 1e-9);
    EXPECT_NEAR(q - p3, 0.0, 1e-6);

    // From a vertex of 180 degrees straight across a strip: the angle part is 0, the cost its
    // penalty (the far end lies half way along its edge).
    {
        Sheet strip({0, 0, 5, 0, 10, 0, 10, 2, 0, 2});
        ASSERT_TRUE(strip.face);
        dtr_Triang2D* sddt = strip.sub.GetFaceDDT(strip.face);
        dtr_DelPoint* mid = nullptr;
        for (int i = 0; i < sddt->NumOfDPoints(); ++i) {
            dtr_DelPoint* p = sddt->GetDPoint(i);
            if (p && p->BdyElementType() == dtr_DPOnVertex && std::fabs(p->GetPosition3D().X() - 5) < 1e-9 &&
                std::fabs(p->GetPosition3D().Y()) < 1e-9)
                mid = p;
        }
        ASSERT_TRUE(mid);
        // The top edge runs from (10, 2) to (0, 2), so the point (5, 2) is 5 from both ends and
        // the penalty is 300. The vertex angle of 180 splits into two right angles, and the far
        // end meets two more.
        const gml_CoedgeGI* topEdge = strip.CoedgeFrom(10, 2);
        dtr_DelPoint across(5, 2, 0, gsl_Point(5, 2, 0), 9997, dtr_DPOnEdge, topEdge);
        double pen = -1.0;
        const double m = strip.sub.VertexPointSplitQuality(strip.face, sddt, mid, &across, topEdge, 0.0, false, pen);
        EXPECT_NEAR(pen, 300.0, 1e-9);
        EXPECT_NEAR(m, 300.0, 1e-6);
    }

    // From a point on a straight edge to one of that edge's own vertices: refused.
    const gml_CoedgeGI* top = s.CoedgeFrom(10, 3);  // (10, 3) -> (3, 3)
    dtr_DelPoint onTop(6, 3, 0, gsl_Point(6, 3, 0), 9998, dtr_DPOnEdge, top);
    double p4 = 0.0;
    // The corner (3, 3) is the end vertex of this coedge, so the split would run along the edge
    // itself. The refusal shows in the penalty, which becomes 5000000, so callers must look at the
    // penalty to notice it.
    s.sub.VertexPointSplitQuality(s.face, ddt, corner, &onTop, top, 0.0, false, p4);
    EXPECT_EQ(p4, 5000000.0);
}

TEST(As2Candidates, MedialAxisIsKeptInTheTable) {
    Sheet s(kLShape);
    ASSERT_TRUE(s.face);
    // The first request computes the axis and adds a row for the face; the second returns the same
    // pointer. The row starts with class 9.
    max_MedialAxis* first = s.sub.GetMedialAxis(s.face);
    EXPECT_EQ(s.sub.GetMedialAxis(s.face), first);
    const int row = s.sub.Table().Find(s.face);
    ASSERT_GE(row, 0);
    EXPECT_EQ(s.sub.Table().GetClass(row), 9);
    // Class and settled flag are changed first, so the checks after the second computation can
    // tell a reset from values that never moved.
    s.sub.Table().SetClass(row, 4);
    s.sub.Table().SetSettled(row, true);
    // Removing the axis keeps the face's row. The next request fills that same row again and puts
    // class and flag back to their starting state, so a class found earlier does not survive a new
    // axis.
    s.sub.Table().RemoveMedialAxis(s.face);
    max_MedialAxis* second = s.sub.GetMedialAxis(s.face);
    ASSERT_TRUE(second);
    EXPECT_EQ(s.sub.Table().Find(s.face), row);
    EXPECT_EQ(s.sub.Table().GetClass(row), 9);
    EXPECT_FALSE(s.sub.Table().IsSettled(row));
}

TEST(As2Candidates, EndsOnUnrelatedCoedges) {
    Sheet s(kRectangle);
    ASSERT_TRUE(s.face);
    const gml_CoedgeGI* bottom = s.CoedgeFrom(0, 0);
    const gml_CoedgeGI* right = s.CoedgeFrom(10, 0);
    const gml_CoedgeGI* top = s.CoedgeFrom(10, 2);
    dtr_DelPoint b1(2, 0, 0, gsl_Point(2, 0, 0), 0, dtr_DPOnEdge, bottom);
    dtr_DelPoint b2(6, 0, 0, gsl_Point(6, 0, 0), 1, dtr_DPOnEdge, bottom);
    dtr_DelPoint r1(10, 1, 0, gsl_Point(10, 1, 0), 2, dtr_DPOnEdge, right);
    dtr_DelPoint t1(5, 2, 0, gsl_Point(5, 2, 0), 3, dtr_DPOnEdge, top);
    // A point on a vertex has the vertex as its owner, not a coedge. Such a point counts as
    // unrelated even to a coedge that starts at it, as the pair with b1 shows.
    dtr_DelPoint v(0, 0, 0, gsl_Point(0, 0, 0), 4, dtr_DPOnVertex, bottom->StartVertex());
    struct Case {
        const dtr_DelPoint *p, *q;
        bool unrelated;
    } cases[] = {{&b1, &b2, false}, {&b1, &r1, false}, {&b1, &t1, true}, {&v, &b1, true}, {&t1, &v, true}};
    for (const Case& c : cases) EXPECT_EQ(s.sub.EndsOnUnrelatedCoedges(c.p, c.q), c.unrelated);
}

// A candidate is good when both its quality and its penalty are below their bounds: 899 with 299
// passes, 899 with 300 does not. Good ones are all taken in their given order; if there are none,
// the single cheapest by quality plus penalty is taken, so a non-empty list yields at least one
// split.
TEST(As2Candidates, SelectSplitsOfOnePass) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> costs;  // BSQM, penalty
        std::vector<int> kept;                          // candidate positions the target holds
    } cases[] = {
        {"good ones", {{100, 0}, {899, 299}, {2000, 0}}, {0, 1}},
        {"both bounds strict", {{899, 300}, {800, 0}}, {1}},
        {"none good: cheapest below 50000", {{3000, 300}, {900, 0}, {60000, 0}}, {1}},
        {"all unusable: cheapest", {{70000, 0}, {60000, 300}, {60000, 300}}, {1}},
        {"equal cost: the earlier", {{1000, 0}, {700, 300}}, {0}},
    };
    Subdivider sub;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<as2_SplitDataForm*> candidates;
        // The values are copied before the call, so the checks do not have to read the candidate
        // pointers after SelectSplits has had them.
        std::vector<as2_SplitDataForm> copies;
        for (const auto& [b, p] : c.costs) {
            // These records all have the same dummy point at both ends, and the first case still
            // expects two of them to be kept. The rule that takes a repeated cut once must
            // therefore not merge records whose two ends coincide.
            candidates.push_back(Record(nullptr, nullptr, nullptr, nullptr, b, p));
            copies.push_back(*candidates.back());
        }
        as2_SplitDataArray target(50);
        sub.SelectSplits(&target, candidates.data(), static_cast<int>(candidates.size()));
        ASSERT_EQ(target.Count(), static_cast<int>(c.kept.size()));
        for (std::size_t k = 0; k < c.kept.size(); ++k) {
            EXPECT_EQ(target.GetItems()[k]->GetBSQM(), copies[c.kept[k]].GetBSQM());
            EXPECT_EQ(target.GetItems()[k]->GetPenalty(), copies[c.kept[k]].GetPenalty());
        }
    }
    // Without candidates there is no cheapest one to fall back on, so the target stays empty.
    as2_SplitDataArray empty(50);
    sub.SelectSplits(&empty, nullptr, 0);
    EXPECT_EQ(empty.Count(), 0);

    // The same cut offered from both its ends (two reflex corners facing each other) is taken
    // once: made twice, the second finds nothing to split and the kernel refuses the split.
    dtr_DelPoint a(0, 0, 0, gsl_Point(0, 3, 0), 0, dtr_DPInternal, nullptr);
    dtr_DelPoint b(0, 0, 0, gsl_Point(3, 3, 0), 0, dtr_DPInternal, nullptr);
    dtr_DelPoint c(0, 0, 0, gsl_Point(3, 6, 0), 0, dtr_DPInternal, nullptr);
    const auto cut = [](dtr_DelPoint* p, dtr_DelPoint* q, double bsqm) {
        return new as2_SplitDataForm(p, q, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, bsqm, 0);
    };
    // All three are good by their costs, so only the repeated cut can drop one. The second joins
    // the same two points as the first in reverse order and is left out; the third shares just the
    // point b with the first and stays.
    as2_SplitDataForm* both[] = {cut(&a, &b, 100), cut(&b, &a, 200), cut(&b, &c, 300)};
    as2_SplitDataArray once(50);
    sub.SelectSplits(&once, both, 3);
    ASSERT_EQ(once.Count(), 2);
    EXPECT_EQ(once.GetItems()[0]->GetBSQM(), 100);
    EXPECT_EQ(once.GetItems()[1]->GetBSQM(), 300);
}

// Records conflict when they end on the same coedge or vertex, or when one ends at a vertex that
// bounds the other's coedge. Two ends inside neighbouring coedges do not conflict, since neither
// touches the shared vertex.
TEST(As2CompatibleSplits, IndependentSubsetAndBetterOfTwo) {
    Sheet s(kRectangle);
    ASSERT_TRUE(s.face);
    const gml_CoedgeGI* bottom = s.CoedgeFrom(0, 0);  // (0,0) -> (10,0)
    const gml_CoedgeGI* right = s.CoedgeFrom(10, 0);  // (10,0) -> (10,2)
    const gml_CoedgeGI* top = s.CoedgeFrom(10, 2);
    const gml_CoedgeGI* left = s.CoedgeFrom(0, 2);
    const gml_VertexGI* shared = bottom->EndVertex();  // (10, 0)
    const gml_VertexGI* far = top->EndVertex();        // (0, 2)
    // Selection runs in array order and does not look at cost: in the last case the record of cost
    // 10 comes first and wins over the one of cost 5. A rejected record blocks nothing: in the
    // first case the third record shares the left coedge with the second, yet it is selected.
    struct Case {
        const char* name;
        std::vector<as2_SplitDataForm*> records;
        std::vector<int> selected;
    } cases[] = {
        {"second shares a vertex with the first",
         {Record(nullptr, top, shared, nullptr, 10, 0), Record(nullptr, left, shared, nullptr, 20, 0),
          Record(left, nullptr, nullptr, nullptr, 30, 0)},
         {0, 2}},
        {"ends inside two coedges that share a vertex",
         {Record(bottom, top, nullptr, nullptr, 10, 0), Record(right, left, nullptr, nullptr, 20, 0)},
         {0, 1}},
        {"an end at the shared vertex conflicts with both",
         {Record(nullptr, top, shared, nullptr, 10, 0), Record(bottom, left, nullptr, nullptr, 20, 0),
          Record(right, left, nullptr, nullptr, 30, 0)},
         {0}},
        {"coedges of one edge", {Record(bottom, nullptr, nullptr, far, 10, 0), Record(bottom, top, nullptr, nullptr, 5, 0)}, {0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        as2_SplitDataArray array(10);
        for (as2_SplitDataForm* r : c.records) ASSERT_TRUE(array.Append(r));
        int count = 0;
        // The caller owns the returned array of positions, and its length comes back through
        // count.
        std::unique_ptr<int[]> picked(s.sub.SelectIndependentSplits(array, count));
        EXPECT_EQ(std::vector<int>(picked.get(), picked.get() + count), c.selected);
    }

    // AddSplitIfBetter: appends to an empty array, keeps the cheaper of two conflicting records
    // (a tie replaces), appends one that conflicts with nothing.
    as2_SplitDataArray array(10);
    s.sub.AddSplitIfBetter(&array, Record(bottom, top, nullptr, nullptr, 500, 0));
    ASSERT_EQ(array.Count(), 1);
    // Both records end on the bottom coedge, so only one can stay, and 600 loses to 500.
    s.sub.AddSplitIfBetter(&array, Record(bottom, left, nullptr, nullptr, 600, 0));
    ASSERT_EQ(array.Count(), 1);
    EXPECT_EQ(array.GetItems()[0]->GetBSQM(), 500);
    // The cost is 200 + 300 = 500, equal to the record it conflicts with, and the newcomer wins
    // the tie. The end coedge, now left instead of top, shows the replacement.
    s.sub.AddSplitIfBetter(&array, Record(bottom, left, nullptr, nullptr, 200, 300));
    ASSERT_EQ(array.Count(), 1);
    EXPECT_EQ(array.GetItems()[0]->GetEndCoedge(), left);
    // Right and bottom meet at (10, 0), but both ends lie inside their coedges, so the records are
    // compatible and the array grows.
    s.sub.AddSplitIfBetter(&array, Record(right, nullptr, nullptr, nullptr, 100, 0));
    EXPECT_EQ(array.Count(), 2);
    s.sub.AddSplitIfBetter(&array, nullptr);
    EXPECT_EQ(array.Count(), 2);
}

TEST(As2CompatibleSplits, TryBetterEndKeepsTheRecordWhenNothingIsCheaper) {
    Sheet s(kLShape);
    ASSERT_TRUE(s.face);
    dtr_Triang2D* ddt = s.sub.GetFaceDDT(s.face);
    dtr_DelPoint* p = ddt->GetDPoint(0);
    std::unique_ptr<as2_SplitDataForm> r(Record(nullptr, nullptr, nullptr, nullptr, 10, 20));
    // TryBetterEnd changes the record in place, so a copy is needed to show that nothing in it
    // moved when both given points are the same.
    const as2_SplitDataForm before = *r;
    s.sub.TryBetterEnd(s.face, ddt, r.get(), p, p, 1.0);
    EXPECT_TRUE(*r == before);
    // A free record costing nothing is never replaced.
    std::unique_ptr<as2_SplitDataForm> zero(Record(nullptr, nullptr, nullptr, nullptr, 0, 0));
    // A replacement must be strictly cheaper, and nothing costs less than 0. The edge pointer is
    // still null afterwards, as Record left it.
    s.sub.TryBetterEnd(s.face, ddt, zero.get(), ddt->GetDPoint(0), ddt->GetDPoint(1), 1.0);
    EXPECT_EQ(zero->GetDelEdge(), nullptr);
    EXPECT_EQ(zero->Cost(), 0.0);
}

TEST(As2ReflexCorners, CornersOfPlanarSheets) {
    struct Case {
        const char* name;
        std::vector<double> xy;
        // The two functions use different limits, 216 and 185, so a corner between them is
        // reported by one and not by the other. The shallow notch has sides falling at 10 degrees
        // towards its tip, which gives an inner angle of 180 + 2 * 10 = 200.
        int reflex;        // CountReflexCorners (above 216 degrees)
        bool above185;     // HasReflexCorner at 185
    } cases[] = {
        {"rectangle", kRectangle, 0, false},
        {"L-shape (270)", kLShape, 1, true},
        {"slot (two reflex corners)", {0, 0, 10, 0, 10, 10, 6, 10, 6, 4, 4, 4, 4, 10, 0, 10}, 2, true},
        // a corner of 200 degrees: above 185, not above 216
        {"shallow notch", {0, 0, 10, 0, 10, 10, 5, 10 - 5 * std::tan(10 * M_PI / 180), 0, 10}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.xy);
        ASSERT_TRUE(s.face);
        EXPECT_EQ(s.sub.CountReflexCorners(s.face), c.reflex);
        EXPECT_EQ(s.sub.HasReflexCorner(s.face, 185.0), c.above185);
    }
}

TEST(As2ReflexCorners, SplitCandidateFromTheReflexCornerOfAnLShape) {
    Sheet s(kLShape);
    ASSERT_TRUE(s.face);
    as2_SplitDataArray records(50);
    ASSERT_TRUE(s.sub.FindReflexCornerSplits(s.face, &records));
    ASSERT_EQ(records.Count(), 1);
    const as2_SplitDataForm& r = *records.GetItems()[0];
    gsl_Point a, b;
    r.GetStartPoint(a);
    r.GetEndPoint(b);
    // Either end of the record may be the reflex corner, so both are tested and no direction is
    // assumed.
    const bool startsAtCorner = std::fabs(a.X() - 3) < 1e-9 && std::fabs(a.Y() - 3) < 1e-9;
    const bool endsAtCorner = std::fabs(b.X() - 3) < 1e-9 && std::fabs(b.Y() - 3) < 1e-9;
    EXPECT_TRUE(startsAtCorner || endsAtCorner);
    EXPECT_LT(r.Cost(), 50000.0);
    // A point that is not at a vertex.
    dtr_Triang2D* ddt = s.sub.GetFaceDDT(s.face);
    // The point lies inside the face and belongs to no vertex. The angle of 270 passed along does
    // not help, and the call raises its exception.
    dtr_DelPoint inside(5, 1, 0, gsl_Point(5, 1, 0), 9999, dtr_DPInternal, nullptr);
    EXPECT_EQ(Reason([&] { s.sub.BestSplitFromVertex(s.face, ddt, &inside, 270.0, nullptr); }),
              "Error: Failed to locate vertex");
}

TEST(As2IsolatedVertices, OneSplitFromAVertexSharedByManyTriangles) {
    Sheet s(kLShape);
    ASSERT_TRUE(s.face);
    // The reflex corner stands in for an isolated vertex: several domain triangles hold its
    // point, and only the first that gives an edge decides.
    const gml_VertexGI* corner = s.CoedgeFrom(3, 3)->StartVertex();
    as2_SplitDataArray records(50);
    // One record is expected although several triangles could offer one: more would be competing
    // cuts from the same vertex.
    EXPECT_TRUE(s.sub.SplitAtIsolatedVertex(s.face, corner, &records));
    ASSERT_EQ(records.Count(), 1);
    EXPECT_LT(records.GetItems()[0]->Cost(), 50000.0);
    EXPECT_TRUE(records.GetItems()[0]->GetStartVertex() == corner || records.GetItems()[0]->GetEndVertex() == corner);
    // A face without isolated vertices gets nothing; a cone's apex is not an isolated vertex.
    int n = -1;
    EXPECT_EQ(gml_GetIsolatedVerticesInFace(s.face, n), nullptr);
    EXPECT_EQ(n, 0);
    auto cone = ModelOf(dtr_fixtures::Cone(false));
    ASSERT_TRUE(cone);
    const auto& faces = cone->GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) {
        auto* f = static_cast<gml_FaceGI*>(faces.at(i));
        const gml_VertexGI** v = gml_GetIsolatedVerticesInFace(f, n);
        EXPECT_EQ(n, 0) << "face " << i << " type " << f->Type();
        // The array of vertex pointers belongs to the caller and comes from the mem allocator, so
        // it is released with mem_Free and not with delete.
        mem_Free(v);
    }
}

TEST(As2ReflexCorners, SweepsCutEveryReflexCornerThroughTheKernel) {
    struct Case {
        const char* name;
        std::vector<double> xy;
        // The L-shape is 10 * 3 + 3 * 7 = 51 and the slot is 10 * 10 - 2 * 6 = 88. The pieces must
        // add up to the same area, or the sweep has lost or doubled a part of the face.
        double area;
    } cases[] = {{"L-shape", kLShape, 51.0}, {"slot", {0, 0, 10, 0, 10, 10, 6, 10, 6, 4, 4, 4, 4, 10, 0, 10}, 88.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.xy);
        ASSERT_TRUE(s.face);
        // The sweep runs over the working faces, so the face has to be registered before it.
        s.sub.Work(s.face);
        s.sub.SplitAtReflexCorners();
        EXPECT_TRUE(s.sub.SplitsApplied());
        EXPECT_GE(s.sub.NumSplits(), 1);
        ASSERT_GE(s.sub.WorkingFaces().length(), 2);
        double area = 0.0;
        for (gml_GeometricComponent* g : s.sub.WorkingFaces()) {
            auto* f = static_cast<gml_FaceGI*>(g);
            area += f->GetArea(1e-6);
            // The pieces are tested with the lower limit of 185, so a corner that is only slightly
            // reflex would fail here too.
            EXPECT_FALSE(s.sub.HasReflexCorner(f, 185.0));
        }
        EXPECT_NEAR(area, c.area, 1e-6);
        s.sub.ReleaseWorkingState();
    }
}

TEST(As2CompatibleSplits, ApplyBestSplitsAppliesTheCompatibleCheapOnes) {
    // Bottom and top are two edges each, meeting at x = 10; records 0 and 1 end on the same two
    // edges, record 2 on the other two.
    const std::vector<double> xy = {0, 0, 10, 0, 20, 0, 20, 10, 10, 10, 0, 10};
    struct Case {
        double thirdBSQM;
        // A quality of 2000 is already too high and 1999 is accepted. With 2000 only the cut at x
        // = 3 is made and 2 pieces remain; with 1999 the cut at x = 15 joins it and gives 3.
        int pieces;
    } cases[] = {{2000.0, 2}, {1999.0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thirdBSQM);
        Sheet s(xy);
        ASSERT_TRUE(s.face);
        s.sub.Work(s.face);
        const gml_CoedgeGI* b1 = s.CoedgeFrom(0, 0);
        const gml_CoedgeGI* b2 = s.CoedgeFrom(10, 0);
        const gml_CoedgeGI* t2 = s.CoedgeFrom(20, 10);
        const gml_CoedgeGI* t1 = s.CoedgeFrom(10, 10);
        ASSERT_TRUE(b1 && b2 && t1 && t2);
        // The records refer to these points, so the points are held outside and declared before
        // the array. When the vector grows it moves only the smart pointers, so the raw pointers
        // handed out by at() stay valid.
        std::vector<std::unique_ptr<dtr_DelPoint>> points;
        auto at = [&](double x, double y, const gml_CoedgeGI* c) {
            points.push_back(std::make_unique<dtr_DelPoint>(x, y, 0, gsl_Point(x, y, 0), 0, dtr_DPOnEdge, c));
            return points.back().get();
        };
        as2_SplitDataArray records(3);
        // The dearer of the two conflicting records is added first on purpose. As selection goes
        // by array order, the record of cost 100 can win only because the array is sorted before
        // the subset is chosen.
        records.Append(new as2_SplitDataForm(at(6, 0, b1), at(6, 10, t1), s.face, b1, t1, nullptr, nullptr, nullptr,
                                             200, 0));
        records.Append(new as2_SplitDataForm(at(3, 0, b1), at(3, 10, t1), s.face, b1, t1, nullptr, nullptr, nullptr,
                                             100, 0));
        records.Append(new as2_SplitDataForm(at(15, 0, b2), at(15, 10, t2), s.face, b2, t2, nullptr, nullptr,
                                             nullptr, c.thirdBSQM, 0));
        s.sub.ApplyBestSplits(s.face, &records, true);
        // One kernel split with a tool per applied record.
        EXPECT_EQ(s.sub.NumSplits(), 1);
        EXPECT_EQ(s.sub.WorkingFaces().length(), c.pieces);
        // The input array is left sorted.
        ASSERT_EQ(records.Count(), 3);
        EXPECT_EQ(records.GetItems()[0]->GetBSQM(), 100);
        double area = 0.0;
        for (gml_GeometricComponent* g : s.sub.WorkingFaces()) area += static_cast<gml_FaceGI*>(g)->GetArea(1e-6);
        EXPECT_NEAR(area, 200.0, 1e-6);
        s.sub.ReleaseWorkingState();
    }
}

TEST(As2IsolatedVertices, AnIsolatedVertexIsJoinedToTheBoundaryOnce) {
    auto model = ModelOf(dtr_fixtures::PolygonSheetWithIsolatedVertex({0, 0, 10, 0, 10, 10, 0, 10}, 4, 5));
    ASSERT_TRUE(model);
    gml_FaceGI* face = PlaneFace(*model);
    ASSERT_TRUE(face);
    int n = 0;
    const gml_VertexGI** isolated = gml_GetIsolatedVerticesInFace(face, n);
    ASSERT_EQ(n, 1);
    gsl_Point at;
    isolated[0]->GetCoords(at);
    // Only the array is released; the vertices in it belong to the model.
    mem_Free(isolated);
    EXPECT_NEAR(at.X(), 4, 1e-9);
    Subdivider sub;
    sub.Work(face);
    // One record, from the vertex to the boundary.
    {
        as2_SplitDataArray records(5);
        int m = 0;
        const gml_VertexGI** iv = gml_GetIsolatedVerticesInFace(face, m);
        ASSERT_EQ(m, 1);
        // This call only records a split and cuts nothing, which is why the split count is still 1
        // after SplitAtIsolatedVertices below.
        EXPECT_TRUE(sub.SplitAtIsolatedVertex(face, iv[0], &records));
        ASSERT_EQ(records.Count(), 1);
        const as2_SplitDataForm& r = *records.GetItems()[0];
        EXPECT_TRUE(r.GetStartVertex() == iv[0] || r.GetEndVertex() == iv[0]);
        // The other end lies inside a boundary coedge, so one of the two coedges is set, while the
        // vertex end is held as a vertex.
        EXPECT_TRUE(r.GetStartCoedge() || r.GetEndCoedge());
        EXPECT_LT(r.Cost(), 50000.0);
        mem_Free(iv);
    }
    sub.SplitAtIsolatedVertices(face);
    EXPECT_EQ(sub.NumSplits(), 1);
    EXPECT_TRUE(sub.SplitsApplied());
    // No working face keeps an isolated vertex, and the area stays.
    double area = 0.0;
    // One piece is enough here: a cut from an inner point to a single place on the boundary does
    // not divide the face, it only ties the vertex to the outline.
    ASSERT_GE(sub.WorkingFaces().length(), 1);
    for (gml_GeometricComponent* g : sub.WorkingFaces()) {
        auto* f = static_cast<gml_FaceGI*>(g);
        area += f->GetArea(1e-6);
        mem_Free(gml_GetIsolatedVerticesInFace(f, n));
        EXPECT_EQ(n, 0);
    }
    EXPECT_NEAR(area, 100.0, 1e-6);
    sub.ReleaseWorkingState();
}

TEST(As2ReflexCorners, TheAngleBoundIsStrict) {
    Sheet s(kLShape);
    ASSERT_TRUE(s.face);
    max_MedialAxis* axis = s.sub.GetMedialAxis(s.face);
    const gml_VertexGI* corner = s.CoedgeFrom(3, 3)->StartVertex();
    int checked = 0;
    for (dtr_DelTri* t : axis->GetDomainTriangles())
        for (int c = 0; c < 3; ++c) {
            dtr_DelPoint* p = t->GetDPoint(c);
            if (p->BdyElementOwner() != corner) continue;
            // i and j are the two other corners of the triangle in rising order: 1 and 2 for c =
            // 0, 0 and 2 for c = 1, 0 and 1 for c = 2.
            const int i = c == 0 ? 1 : 0, j = c == 2 ? 1 : 2;
            const gml_CoedgeGI* out = nullptr;
            // Only triangles that give a coedge out of the vertex are checked, because an
            // unmeasured angle is taken at that coedge.
            if (!t->GetCoedgeOut(corner, i, j, &out)) continue;
            double angle = 0.0;
            // A stored angle is used as it stands, although the real corner has 270 degrees. That
            // allows the limit to be tested at exactly 185 and just above it.
            p->SetAuxValue(185.0);
            EXPECT_FALSE(s.sub.CornerPointsAbove(s.face, t, p, i, j, 185.0, angle, out));
            p->SetAuxValue(185.001);
            EXPECT_TRUE(s.sub.CornerPointsAbove(s.face, t, p, i, j, 185.0, angle, out));
            // Unmeasured: measured at the coedge out of the vertex and stored.
            p->SetAuxValue(-1.0);
            EXPECT_TRUE(s.sub.CornerPointsAbove(s.face, t, p, i, j, 185.0, angle, out));
            EXPECT_NEAR(angle, 270.0, 1e-6);
            EXPECT_NEAR(p->GetAuxValue(), 270.0, 1e-6);
            ++checked;
        }
    // Without this count the test would pass even if no triangle had reached the checks in the
    // loop.
    EXPECT_GE(checked, 1);
    // Not a vertex point.
    dtr_DelTri* first = axis->GetDomainTriangles().front();
    dtr_DelPoint inside(5, 1, 0, gsl_Point(5, 1, 0), 9999, dtr_DPInternal, nullptr);
    double angle = 0.0;
    const gml_CoedgeGI* out = nullptr;
    // With a bound of 0 a measured angle would pass, so the refusal comes from the point not lying
    // on a vertex.
    EXPECT_FALSE(s.sub.CornerPointsAbove(s.face, first, &inside, 1, 2, 0.0, angle, out));
}

}  // namespace CAE_TEST_FILE
