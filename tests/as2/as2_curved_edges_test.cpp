// The subdivider's cuts beside a curved boundary edge: circumcentre splits and their search, the
// cheapest cut among the triangles along a coedge, end penalties within a run of coedges, the
// acceptance test of a split, and the sweep over the working faces (settled faces, the interrupt,
// the debug split limit). The walks along a coedge are driven over hand-built medial-axis nodes
// whose triangles have chosen corners and cached split measures, and run on a 64 KB stack.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/as2_debug_level.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "fixtures/small_stack.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace CAE_TEST_FILE {

namespace {

using mes_reason::Reason;
using vtp_fixtures::ModelOf;

// Opens the working state to the tests.
class Probe : public as2_AutoSubdivider2D {
public:
    Probe() { m_FaceMATable = new as2_FaceMATable(100); }
    void Work(gml_FaceGI* face) {
        if (m_Faces.length() == 0) m_AncestorGC = face->PtrOriginalGC();
        face->SetOriginalGC(face, true);
        m_Faces.append(face);
    }
    void SetDepth(int depth) { m_Depth = depth; }
    void SetCounts(int limit, int splits) {
        m_SplitLimit = limit;
        m_NumSplits = splits;
    }
    void SetSplitCap(int cap) {
        m_FaceSplitCap = cap;
        m_FaceSplitsStart = m_NumSplits;
    }
    bool Released() const { return !m_FaceMATable && m_Faces.length() == 0; }
    bool Settled(const gml_FaceGI* face) const {
        const int row = m_FaceMATable->Find(face);
        return row >= 0 && m_FaceMATable->IsSettled(row);
    }
};

// A square [0, 10]^2 in z = 0, (u, v) = (x, y), and its bottom coedge from (0, 0) to (10, 0).
struct Square {
    Square() : model(ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 10, 0, 10}))) {
        if (!model) return;
        face = static_cast<gml_FaceGI*>(model->GetComps(FACE_TYPE).at(0));
        bottom = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), face);
        right = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(10, 0, 0), gsl_Point(10, 10, 0), face);
        top = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(10, 10, 0), gsl_Point(0, 10, 0), face);
        face->EvaluatePositionAtUV(origin, 0, 0);
        face->EvaluatePositionAtUV(uAxis, 1, 0);
        face->EvaluatePositionAtUV(vAxis, 0, 1);
    }
    // The face's parameters of a point of the plane z = 0 (the plane's parameters are lengths).
    std::pair<double, double> UV(double x, double y) const {
        const double dx = x - origin.X(), dy = y - origin.Y();
        return {dx * (uAxis.X() - origin.X()) + dy * (uAxis.Y() - origin.Y()),
                dx * (vAxis.X() - origin.X()) + dy * (vAxis.Y() - origin.Y())};
    }
    bool Ready() const { return face && bottom && right && top; }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    const gml_CoedgeGI* bottom = nullptr;
    const gml_CoedgeGI* right = nullptr;
    const gml_CoedgeGI* top = nullptr;
    gsl_Point origin, uAxis, vAxis;
};

// Medial-axis nodes built by hand: each node's triangle has its corner 0 on a coedge (or free) and
// two free corners; its two edges out of corner 0 carry a cached split measure when given one.
class HandAxis {
public:
    HandAxis() = default;
    explicit HandAxis(const Square& sq) : m_Square(&sq) {}
    ~HandAxis() {
        for (max_MedialAxisEdge* e : links) delete e;
        for (max_MedialAxisNode* n : nodes) delete n;
        for (dtr_DelTri* t : tris) delete t;
        for (dtr_DelEdge* e : edges) delete e;
        for (dtr_DelPoint* p : points) delete p;
    }
    dtr_DelPoint* Point(double x, double y, dtr_DPType type = dtr_DPInternal, const void* owner = nullptr) {
        const auto uv = m_Square ? m_Square->UV(x, y) : std::pair<double, double>(x, y);
        points.push_back(
            new dtr_DelPoint(uv.first, uv.second, 0.0, gsl_Point(x, y, 0.0), int(points.size()), type, owner));
        return points.back();
    }
    // A node on the triangle (a, b, c) counter-clockwise, `a` on the coedge; `cost` (when not
    // negative) is the cached measure of the edges a-b and c-a.
    max_MedialAxisNode* Node(dtr_TriType type, const gml_CoedgeGI* coedge, double ax, double ay, double bx,
                             double by, double cx, double cy, double cost = -1.0) {
        dtr_DelPoint* a = coedge ? Point(ax, ay, dtr_DPOnEdge, coedge) : Point(ax, ay);
        dtr_DelPoint* b = Point(bx, by);
        dtr_DelPoint* c = Point(cx, cy);
        dtr_DelEdge* e0 = Edge(b, c, -1.0);
        dtr_DelEdge* e1 = Edge(c, a, cost);
        dtr_DelEdge* e2 = Edge(a, b, cost);
        tris.push_back(new dtr_DelTri(a, b, c, e0, e1, e2, int(tris.size())));
        tris.back()->SetType(type);
        nodes.push_back(new max_MedialAxisNode(tris.back()));
        return nodes.back();
    }
    // A small right triangle with corner 0 at (x, 0) on the coedge.
    max_MedialAxisNode* At(double x, const gml_CoedgeGI* coedge, double cost = -1.0, dtr_TriType type = dtr_J_TYPE,
                           double size = 0.5) {
        return Node(type, coedge, x, 0, x + size, 0, x, size, cost);
    }
    max_MedialAxisEdge* Link(max_MedialAxisNode* a, max_MedialAxisNode* b) {
        const dtr_DelTri* chain[2] = {a->Triangle(), b->Triangle()};
        links.push_back(new max_MedialAxisEdge(a, b, chain, 2));
        a->AttachEdge(links.back());
        b->AttachEdge(links.back());
        return links.back();
    }
    bool AllLinksVisited() const {
        for (const max_MedialAxisEdge* e : links)
            if (!e->Visited()) return false;
        return true;
    }

    std::vector<dtr_DelPoint*> points;
    std::vector<dtr_DelEdge*> edges;
    std::vector<dtr_DelTri*> tris;
    std::vector<max_MedialAxisNode*> nodes;
    std::vector<max_MedialAxisEdge*> links;

private:
    const Square* m_Square = nullptr;
    dtr_DelEdge* Edge(dtr_DelPoint* p, dtr_DelPoint* q, double cost) {
        edges.push_back(new dtr_DelEdge(p, q));
        if (cost >= 0.0) {
            edges.back()->SetSplitQualityFlag(true);
            edges.back()->SetSQM(cost);
            edges.back()->SetPenalty(0.0);
        }
        return edges.back();
    }
};


gsl_Point Start(const as2_SplitDataForm& r) {
    gsl_Point p;
    r.GetStartPoint(p);
    return p;
}

gsl_Point End(const as2_SplitDataForm& r) {
    gsl_Point p;
    r.GetEndPoint(p);
    return p;
}

// Interrupts from the given poll on.
class InterruptSink : public cmdC_WIPSink {
public:
    explicit InterruptSink(int from) : m_From(from) { cmdC_WIP::Get().SetSink(this); }
    ~InterruptSink() override { cmdC_WIP::Get().SetSink(nullptr); }
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override { return ++polls >= m_From; }
    int polls = 0;

private:
    int m_From;
};

// A face bounded by a circular arc of 200 degrees (radius 5 about the origin) and its chord.
std::unique_ptr<gml_GeometricModel> ArcFace() {
    const double a0 = -10.0 * M_PI / 180.0, a1 = 190.0 * M_PI / 180.0;
    const double x0 = 5 * std::cos(a0), y0 = 5 * std::sin(a0), x1 = 5 * std::cos(a1), y1 = 5 * std::sin(a1);
    return ModelOf(cax_BODY{mut_test::BoundaryBody({mut_test::Arc(x0, y0, x1, y1, 0, 0), {x1, y1, x0, y0}})});
}

// A band between concentric arcs of 200 degrees (radii 5 and `inner` about the origin), closed
// by two radial lines: its outer arc bends away from the face, its inner one towards it. Thin
// (inner 4), it is a face of one long chain, left to the class strategies; thick (inner 1), it
// is cut beside its outer arc.
std::unique_ptr<gml_GeometricModel> ArcBand(double inner) {
    const double a0 = -10.0 * M_PI / 180.0, a1 = 190.0 * M_PI / 180.0;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    return ModelOf(cax_BODY{mut_test::BoundaryBody({mut_test::Arc(5 * c0, 5 * s0, 5 * c1, 5 * s1, 0, 0),
                                                    {5 * c1, 5 * s1, inner * c1, inner * s1},
                                                    mut_test::Arc(inner * c1, inner * s1, inner * c0, inner * s0, 0, 0, true),
                                                    {inner * c0, inner * s0, 5 * c0, 5 * s0}})});
}

// The band with its outer arc replaced by a cubic spline through points of the same circle.
std::unique_ptr<gml_GeometricModel> SplineBand() {
    auto at = [](double r, double degrees) {
        return std::pair<double, double>(r * std::cos(degrees * M_PI / 180.0), r * std::sin(degrees * M_PI / 180.0));
    };
    mut_test::Piece outer{at(5, -10).first, at(5, -10).second, at(5, 190).first, at(5, 190).second};
    for (double d = 10; d < 190; d += 20) outer.through.push_back(at(5, d));
    return ModelOf(cax_BODY{mut_test::BoundaryBody(
        {outer,
         {at(5, 190).first, at(5, 190).second, at(4, 190).first, at(4, 190).second},
         mut_test::Arc(at(4, 190).first, at(4, 190).second, at(4, -10).first, at(4, -10).second, 0, 0, true),
         {at(4, -10).first, at(4, -10).second, at(5, -10).first, at(5, -10).second}})});
}

gml_FaceGI* FirstFace(const gml_GeometricModel& model) {
    return static_cast<gml_FaceGI*>(model.GetComps(FACE_TYPE).at(0));
}

}  // namespace

// ---- circumcentre splits ------------------------------------------------------------------------

TEST(As2CurvedEdges, CircumcentreSplitInsideAndOutsideTheFace) {
    Square sq;
    ASSERT_TRUE(sq.Ready());
    gsl_Point at;
    const auto uv = sq.UV(3, 4);
    sq.face->EvaluatePositionAtUV(at, uv.first, uv.second);
    ASSERT_NEAR(at.GetDistance(gsl_Point(3, 4, 0)), 0.0, 1e-9) << "the fixture's plane parameters";
    Probe sub;
    sub.GetMedialAxis(sq.face);
    HandAxis h(sq);
    // A right triangle at (5, 0): its centre (5.25, 0.25) lies inside; the corner is far from the
    // coedge's ends, so the split costs the plain end penalty 300.
    as2_SplitDataForm* r = nullptr;
    ASSERT_TRUE(sub.CircumcentreSplit(sq.face, sq.bottom, h.At(5, sq.bottom), r));
    std::unique_ptr<as2_SplitDataForm> keep(r);
    EXPECT_NEAR(Start(*r).GetDistance(gsl_Point(5, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(End(*r).GetDistance(gsl_Point(5.25, 0.25, 0)), 0.0, 1e-9);
    EXPECT_EQ(r->GetBSQM(), 0.0);
    EXPECT_EQ(r->GetPenalty(), 300.0);
    EXPECT_EQ(r->GetDelEdge(), nullptr);
    EXPECT_EQ(r->GetStartCoedge(), nullptr);
    // A flat triangle (4, 0), (6, 0), (5, 0.2): its centre (5, -2.4) is below the face.
    as2_SplitDataForm* outside = nullptr;
    EXPECT_FALSE(sub.CircumcentreSplit(sq.face, sq.bottom, h.Node(dtr_J_TYPE, sq.bottom, 4, 0, 6, 0, 5, 0.2), outside));
    EXPECT_EQ(outside, nullptr);
    // No corner on the coedge: no split.
    EXPECT_FALSE(sub.CircumcentreSplit(sq.face, sq.top, h.At(5, sq.bottom), outside));
    EXPECT_EQ(outside, nullptr);
}

TEST(As2CurvedEdges, CircumcentreSearchHoldsTheCheapestThenTheLonger) {
    Square sq;
    ASSERT_TRUE(sq.Ready());
    struct Case {
        const char* what;
        double rootX, rootSize;  // the root's corner on the bottom and its triangle's size
        double nextX, nextSize;  // a J neighbour's
        dtr_TriType nextType;
        double bound;
        bool held;
        double endX;  // the held split's corner
    } cases[] = {
        {"equal cost: the longer neighbour", 4, 0.5, 6, 2.0, dtr_J_TYPE, 1000, true, 6},
        {"equal cost: the shorter neighbour stays out", 4, 2.0, 6, 0.5, dtr_J_TYPE, 1000, true, 4},
        {"the cheaper neighbour, though shorter", 0.5, 2.0, 5, 0.5, dtr_J_TYPE, 1e6, true, 5},
        {"only junctions are searched", 4, 0.5, 6, 2.0, dtr_C_TYPE, 1000, true, 4},
        {"nothing below the bound", 4, 0.5, 6, 2.0, dtr_J_TYPE, 300, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe sub;
        sub.GetMedialAxis(sq.face);
        HandAxis h(sq);
        max_MedialAxisNode* root = h.At(c.rootX, sq.bottom, -1, dtr_I_TYPE, c.rootSize);
        h.Link(root, h.At(c.nextX, sq.bottom, -1, c.nextType, c.nextSize));
        as2_SplitDataForm* r = nullptr;
        double bound = c.bound;
        EXPECT_EQ(sub.CircumcentreSplitSearch(sq.face, sq.bottom, root, r, bound), c.held);
        std::unique_ptr<as2_SplitDataForm> keep(r);
        EXPECT_TRUE(h.AllLinksVisited());
        ASSERT_EQ(r != nullptr, c.held);
        if (!r) {
            EXPECT_EQ(bound, c.bound);
            continue;
        }
        EXPECT_NEAR(Start(*r).X(), c.endX, 1e-12);
        EXPECT_EQ(bound, r->Cost());
    }
}

TEST(As2CurvedEdges, CircumcentreSearchOnlyOnPlaneFaces) {
    Square sq;
    auto cylinder = ModelOf(cax_BODY{mut_test::SurfaceFace(0)});
    ASSERT_TRUE(sq.Ready() && cylinder);
    gml_FaceGI* curved = FirstFace(*cylinder);
    ASSERT_NE(curved->Type(), 1);
    Probe sub;
    HandAxis h(sq);
    as2_SplitDataForm* r = nullptr;
    double bound = 1e6;
    EXPECT_FALSE(sub.CircumcentreSplitSearch(curved, sq.bottom, h.At(5, sq.bottom), r, bound));
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(bound, 1e6);
}

// ---- cuts along a coedge ------------------------------------------------------------------------

TEST(As2CurvedEdges, CutsAlongCoedgeWalkDepthFirstThroughAssociatedNodes) {
    Square sq;
    ASSERT_TRUE(sq.Ready());
    // Root R (cost 1000) with two branches: slot 0 to A (700) and on to A2 (400), slot 1 to B
    // (400). Depth first, A2 is reached before B and B is not cheaper. A node off the coedge and a
    // corner node (unless all node kinds are walked) end a branch.
    struct Case {
        const char* what;
        dtr_TriType a2Type;
        bool a2OnCoedge;
        bool all;
        double cost;
        double x;
    } cases[] = {
        {"depth first: A2 before B", dtr_J_TYPE, true, false, 400, 3},
        {"a corner node ends the branch", dtr_C_TYPE, true, false, 400, 7},
        {"unless every kind is walked", dtr_C_TYPE, true, true, 400, 3},
        {"a node off the coedge ends it", dtr_J_TYPE, false, false, 400, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe sub;
        dtr_Triang2D* ddt = sub.GetFaceDDT(sq.face);
        HandAxis h(sq);
        max_MedialAxisNode* r = h.At(5, sq.bottom, 1000);
        max_MedialAxisNode* a = h.At(4, sq.bottom, 700);
        max_MedialAxisNode* a2 =
            c.a2OnCoedge ? h.At(3, sq.bottom, 400, c.a2Type) : h.Node(c.a2Type, nullptr, 3, 1, 3.5, 1, 3, 1.5, 400);
        max_MedialAxisNode* b = h.At(7, sq.bottom, 400);
        h.Link(r, a);
        h.Link(r, b);
        h.Link(a, a2);
        as2_SplitDataForm* record = nullptr;
        double bound = 50000;
        EXPECT_TRUE(sub.CutsAlongCoedgeFrom(sq.face, ddt, sq.bottom, r, bound, record, c.all));
        std::unique_ptr<as2_SplitDataForm> keep(record);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Cost(), c.cost);
        EXPECT_EQ(bound, c.cost);
        EXPECT_NEAR(Start(*record).X(), c.x, 1e-12);
        EXPECT_TRUE(sub.TouchesCoedge(record->GetDelEdge(), sq.bottom));
    }
}

TEST(As2CurvedEdges, BestSplitTouchingCoedgeAndOnEdgeTriangles) {
    Square sq;
    ASSERT_TRUE(sq.Ready());
    Probe sub;
    dtr_Triang2D* ddt = sub.GetFaceDDT(sq.face);
    HandAxis h(sq);
    max_MedialAxisNode* cheap = h.At(3, sq.bottom, 900);
    max_MedialAxisNode* dear = h.At(6, sq.bottom, 2500);
    max_MedialAxisNode* unusable = h.At(8, sq.bottom, 50000);
    max_MedialAxisEdge* link = h.Link(dear, cheap);
    as2_SplitDataForm* r = nullptr;
    // Only edges touching the coedge count, and 50000 is unusable.
    EXPECT_FALSE(sub.BestSplitTouchingCoedge(sq.face, ddt, sq.top, cheap->Triangle(), r));
    EXPECT_FALSE(sub.BestSplitTouchingCoedge(sq.face, ddt, sq.bottom, unusable->Triangle(), r));
    EXPECT_EQ(r, nullptr);
    ASSERT_TRUE(sub.BestSplitTouchingCoedge(sq.face, ddt, sq.bottom, dear->Triangle(), r));
    EXPECT_EQ(r->Cost(), 2500);
    delete r;
    ASSERT_TRUE(sub.BestCutOnEdgeTriangles(link, sq.face, ddt, sq.bottom, r));
    EXPECT_EQ(r->Cost(), 900);
    delete r;
}

TEST(As2CurvedEdges, BestCutAlongCoedgeOnARealFace) {
    // A 20 x 4 strip: the cheapest cut touching the bottom is found among the nodes along it.
    auto strip = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 20, 0, 20, 4, 0, 4}));
    ASSERT_TRUE(strip);
    gml_FaceGI* face = FirstFace(*strip);
    const gml_CoedgeGI* bottom = vtp_fixtures::CoedgeFromTo(*strip, gsl_Point(0, 0, 0), gsl_Point(20, 0, 0), face);
    ASSERT_NE(bottom, nullptr);
    for (bool all : {false, true}) {
        Probe sub;
        max_MedialAxis* axis = sub.GetMedialAxis(face);
        as2_SplitDataForm* r = nullptr;
        ASSERT_TRUE(sub.BestCutAlongCoedge(face, bottom, axis, r, all));
        std::unique_ptr<as2_SplitDataForm> keep(r);
        EXPECT_LT(r->Cost(), 50000);
        // A cut from the bottom across the strip, near square to it.
        EXPECT_NEAR(std::fabs(Start(*r).Y() - End(*r).Y()), 4.0, 1e-6);
        EXPECT_NEAR(Start(*r).X(), End(*r).X(), 0.5);
    }
    // A coedge no node is associated with gives nothing.
    auto other = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 1, 0, 1, 1, 0, 1}));
    ASSERT_TRUE(other);
    Probe sub;
    as2_SplitDataForm* r = nullptr;
    EXPECT_FALSE(sub.BestCutAlongCoedge(face, FirstFace(*other)->LoopFirstCoedge(1), sub.GetMedialAxis(face), r, true));
    EXPECT_EQ(r, nullptr);
}

TEST(As2CurvedEdges, CoedgeWalksRunOnExplicitStacks) {
    // 4000 junctions in a row along the bottom, each costing less and its circumcentre split
    // running longer than the one before: both walks reach the far end on a 64 KB stack.
    Square sq;
    ASSERT_TRUE(sq.Ready());
    Probe sub;
    dtr_Triang2D* ddt = sub.GetFaceDDT(sq.face);
    HandAxis h(sq);
    const int n = 4000;
    std::vector<max_MedialAxisNode*> row;
    for (int i = 0; i < n; ++i) {
        row.push_back(h.At(3.0 + 4.0 * i / n, sq.bottom, 40000.0 - i, dtr_J_TYPE, 0.4 * (1.0 + double(i) / n) / n));
        if (i > 0) h.Link(row[i - 1], row[i]);
    }
    bool cut = false, centre = false;
    std::unique_ptr<as2_SplitDataForm> best, longest;
    std::string failure;
    ASSERT_TRUE(OnSmallStack([&] {
        try {
            as2_SplitDataForm* r = nullptr;
            double bound = 50000;
            cut = sub.CutsAlongCoedgeFrom(sq.face, ddt, sq.bottom, row[0], bound, r, false);
            best.reset(r);
            for (max_MedialAxisEdge* e : h.links) e->SetVisited(false);
            r = nullptr;
            bound = 1e6;
            centre = sub.CircumcentreSplitSearch(sq.face, sq.bottom, row[0], r, bound);
            longest.reset(r);
        } catch (...) {
            failure = "thrown";
        }
    }));
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(cut);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->Cost(), 40000.0 - (n - 1));
    EXPECT_TRUE(centre);
    ASSERT_TRUE(longest);
    EXPECT_TRUE(h.AllLinksVisited());
    // All cost 300: each is held in turn for being longer.
    EXPECT_NEAR(Start(*longest).X(), 3.0 + 4.0 * (n - 1) / n, 1e-12);
}

// ---- end penalties within a run -----------------------------------------------------------------

TEST(As2CurvedEdges, ChainEndPenaltyAndItsRevision) {
    Square sq;
    ASSERT_TRUE(sq.Ready());
    const double own = 1560.0 * 10 / 1 - 6700;  // the point's end penalty on its own coedge
    struct Case {
        const char* what;
        double run, offset;
        int depth;
        bool unrelated;  // the other end on the top (a triangle beside the edge sets the bound)
        double chain;    // expected chain penalty; 0 for none
    } cases[] = {
        {"in the middle of a long run", 30, 10, 1, false, 0},
        {"near the start of the run", 20, 0, 1, false, 1560.0 * 20 / 1 - 6700},
        {"doubled below the top level", 20, 0, 2, false, 2 * (1560.0 * 20 / 1 - 6700)},
        {"bounded by the local size", 20, 0, 1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe sub;
        sub.SetDepth(c.depth);
        HandAxis h(sq);
        dtr_DelPoint* p = h.Point(1, 0, dtr_DPOnEdge, sq.bottom);
        dtr_DelPoint* q = c.unrelated ? h.Point(5, 10, dtr_DPOnEdge, sq.top) : h.Point(10, 5, dtr_DPOnEdge, sq.right);
        dtr_DelEdge edge(p, q);
        dtr_DelTri beside(p, q, h.Point(0, 5), nullptr, nullptr, nullptr, 0);
        edge.attach_adj_tri(&beside);
        double bound = 0.0, chain = c.chain;
        if (c.unrelated) {
            bound = 2.0 * beside.ApproxCircumRadius(sq.face);
            chain = 1560.0 * std::min(20.0, bound) / 1 - 6700;
        }
        as2_SplitDataForm record(p, q, sq.face, sq.bottom, c.unrelated ? sq.top : sq.right, nullptr, nullptr, &edge,
                                 100, 500);
        sub.ReviseEndPenalty(sq.bottom, nullptr, &record, c.run, c.offset);
        const double scale = c.depth > 1 ? 2.0 : 1.0;
        EXPECT_NEAR(record.GetPenalty(), chain == 0 ? 500 : 500 - own * scale + chain, 1e-3);
        EXPECT_EQ(record.GetBSQM(), 100);
        // The point's penalty is cached: a second revision changes nothing.
        EXPECT_TRUE(p->IsValueCached());
        const double once = record.GetPenalty();
        sub.ReviseEndPenalty(sq.bottom, nullptr, &record, c.run, c.offset);
        EXPECT_EQ(record.GetPenalty(), once);
    }
    // At the very end of the run the geometry is corrupt.
    Probe sub;
    HandAxis h(sq);
    dtr_DelPoint* p = h.Point(1e-9, 0, dtr_DPOnEdge, sq.bottom);
    double chain = 0.0;
    EXPECT_EQ(Reason([&] { sub.ChainEndPenalty(p, p->GetPosition3D(), sq.bottom, nullptr, 20, 0, chain, 0, false); }),
              "ERROR: part's geometry is corrupt.");
}

// ---- acceptance ---------------------------------------------------------------------------------

TEST(As2CurvedEdges, IsSplitAcceptable) {
    // A hexagon: coedge k0 from v0 to v1 has neighbours k5 (v5 to v0) and k1 (v1 to v2).
    auto hex = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 4, 0, 6, 3, 4, 6, 0, 6, -2, 3}));
    ASSERT_TRUE(hex);
    gml_FaceGI* face = FirstFace(*hex);
    const gml_CoedgeGI* k[6];
    k[0] = face->LoopFirstCoedge(1);
    for (int i = 1; i < 6; ++i) k[i] = k[i - 1]->Next();
    const gml_VertexGI* v[6];
    for (int i = 0; i < 6; ++i) v[i] = k[i]->StartVertex();
    enum Kind { kCoedge, kVertex, kInside };
    struct End {
        Kind kind;
        int index;
    };
    struct Case {
        double bsqm, penalty;
        bool withEdge;
        End p, q;
        bool accepted;
    } cases[] = {
        {1900, 50, true, {kCoedge, 0}, {kCoedge, 1}, true},      // cheap: regardless
        {2000, 1500, true, {kCoedge, 0}, {kCoedge, 3}, true},    // apart
        {2000, 1500, true, {kCoedge, 0}, {kCoedge, 1}, false},   // successor
        {2000, 1500, true, {kCoedge, 0}, {kCoedge, 5}, false},   // predecessor
        {2000, 1500, true, {kVertex, 3}, {kCoedge, 0}, true},    // vertex away from k0's neighbours
        {2000, 1500, true, {kCoedge, 0}, {kVertex, 2}, false},   // v2 ends k1
        {2000, 1500, true, {kVertex, 5}, {kCoedge, 0}, false},   // v5 starts k5
        {2000, 1500, true, {kVertex, 0}, {kVertex, 1}, true},    // both at vertices
        {2000, 1500, true, {kCoedge, 0}, {kInside, 0}, false},
        {2000, 1500, false, {kCoedge, 0}, {kCoedge, 1}, true},   // no Delaunay edge
        {2001, 0, true, {kCoedge, 0}, {kCoedge, 3}, false},
        {1000, 2601, true, {kCoedge, 0}, {kCoedge, 3}, false},
    };
    Probe sub;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bsqm << " + " << c.penalty << " " << c.p.kind << c.p.index << "-"
                                          << c.q.kind << c.q.index);
        HandAxis h;
        auto point = [&](End e) {
            if (e.kind == kCoedge) return h.Point(0, 0, dtr_DPOnEdge, k[e.index]);
            if (e.kind == kVertex) return h.Point(0, 0, dtr_DPOnVertex, v[e.index]);
            return h.Point(0, 0);
        };
        dtr_DelPoint* p = point(c.p);
        dtr_DelPoint* q = point(c.q);
        dtr_DelEdge edge(p, q);
        as2_SplitDataForm record(p, q, face, nullptr, nullptr, nullptr, nullptr, c.withEdge ? &edge : nullptr, c.bsqm,
                                 c.penalty);
        EXPECT_EQ(sub.IsSplitAcceptable(&record), c.accepted);
    }
    EXPECT_FALSE(sub.IsSplitAcceptable(nullptr));
}

// ---- the sweep ----------------------------------------------------------------------------------

TEST(As2CurvedEdges, ChainCutsAppliedOnlyWhenGoodEnoughForTheDepth) {
    struct Case {
        double bsqm, penalty;
        int depth;
        bool applied;
    } cases[] = {
        {8099, 0, 1, true},    {8100, 0, 1, false},      {8099, 20000, 1, true},
        {8099, 11099, 2, true}, {8099, 11100, 2, false}, {8100, 0, 3, false},
    };
    Probe sub;
    for (const Case& c : cases) {
        sub.SetDepth(c.depth);
        as2_SplitDataForm r(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, c.bsqm, c.penalty);
        EXPECT_EQ(sub.IsChainCutApplicable(r), c.applied) << c.bsqm << " " << c.penalty << " " << c.depth;
    }
}

TEST(As2CurvedEdges, SweepCutsTheBandAndSettlesTheRest) {
    // The band is cut across its chain; the square has no curved edge, the circular segment's
    // axis has no chain beside its arc, and the thin band is a face of one long chain whose
    // circular edges are left out: all three are settled uncut.
    auto band = ArcBand(1);
    auto segment = ArcFace();
    auto thin = ArcBand(4);
    Square sq;
    ASSERT_TRUE(band && segment && thin && sq.Ready());
    gml_FaceGI* face = FirstFace(*band);
    const double area = face->GetArea(1e-6);
    Probe sub;
    sub.SetDepth(1);
    sub.Work(face);
    sub.Work(sq.face);
    sub.Work(FirstFace(*segment));
    sub.Work(FirstFace(*thin));
    const gml_CoedgeGI* curved = sub.MostCurvedCoedge(face, true);
    ASSERT_NE(curved, nullptr);
    EXPECT_EQ(curved->Type(), 2);
    EXPECT_EQ(sub.MostCurvedCoedge(sq.face, true), nullptr);
    sub.SplitAlongEdges();
    EXPECT_TRUE(sub.SplitsApplied());
    EXPECT_EQ(sq.model->NumberOfFaces(), 1);
    EXPECT_EQ(segment->NumberOfFaces(), 1);
    EXPECT_EQ(thin->NumberOfFaces(), 1);
    double total = 0;
    int pieces = 0;
    for (gml_GeometricComponent* c : sub.WorkingFaces()) {
        auto* f = static_cast<gml_FaceGI*>(c);
        EXPECT_TRUE(sub.Settled(f));
        if (f->Model() != band.get()) continue;
        total += f->GetArea(1e-6);
        ++pieces;
    }
    EXPECT_EQ(pieces, band->NumberOfFaces());
    EXPECT_GE(pieces, 2);
    EXPECT_EQ(sub.NumSplits(), pieces - 1);
    EXPECT_NEAR(total, area, 1e-6 * area);
}

TEST(As2CurvedEdges, FoundAlongEdgeSplitsLeaveEllipsesOut) {
    // The arc band's curved edges are ellipses and not looked at; its spline twin gets the cut
    // across the middle of its chain.
    auto band = ArcBand(1);
    auto spline = SplineBand();
    ASSERT_TRUE(band && spline);
    Probe sub;
    as2_SplitDataArray records(50);
    gml_FaceGI* arcFace = FirstFace(*band);
    EXPECT_FALSE(sub.FindAlongEdgeSplit(arcFace, sub.GetMedialAxis(arcFace), &records));
    EXPECT_EQ(records.Count(), 0);
    gml_FaceGI* face = FirstFace(*spline);
    const gml_CoedgeGI* curved = sub.MostCurvedCoedge(face, false);
    ASSERT_NE(curved, nullptr);
    EXPECT_EQ(curved->Type(), 3);
    ASSERT_TRUE(sub.FindAlongEdgeSplit(face, sub.GetMedialAxis(face), &records));
    ASSERT_EQ(records.Count(), 1);
    const as2_SplitDataForm& r = *records.GetItems()[0];
    EXPECT_LE(r.GetBSQM(), 1600);
    EXPECT_LE(r.GetPenalty(), 2000);
    // Across the band: from one arc to the other.
    EXPECT_NEAR(std::fabs(std::hypot(Start(r).X(), Start(r).Y()) - std::hypot(End(r).X(), End(r).Y())), 1.0, 0.05);
    EXPECT_GT(std::max(Start(r).Y(), End(r).Y()), 0.0);
}

TEST(As2CurvedEdges, SweepIgnoresTheDebugSplitLimit) {
    InScratchFolder scratch("as2_curved_edges_limit");
    As2DebugLevel level(2);
    auto band = ArcBand(1);
    ASSERT_TRUE(band);
    Probe sub;
    sub.SetDepth(1);
    sub.SetCounts(1, 1);
    ASSERT_TRUE(sub.IsSplitLimitReached());
    sub.Work(FirstFace(*band));
    sub.SplitAlongEdges();
    EXPECT_GT(sub.NumSplits(), 1);
}

TEST(As2CurvedEdges, SweepIsBoundedByTheSplitCap) {
    // The thick band takes two cuts; with a cap of one the second ends the sweep with the
    // driver's message.
    auto band = ArcBand(1);
    ASSERT_TRUE(band);
    Probe sub;
    sub.SetDepth(1);
    sub.Work(FirstFace(*band));
    sub.SetSplitCap(1);
    EXPECT_EQ(Reason([&] { sub.SplitAlongEdges(); }), "Error: Failed to mesh face, manual subdivision necessary");
    EXPECT_EQ(sub.NumSplits(), 1);
    EXPECT_EQ(band->NumberOfFaces(), 2);
}

TEST(As2CurvedEdges, InterruptIsCheckedPerFace) {
    // The band is examined first and cut; the poll before the face now in its place interrupts.
    auto band = ArcBand(1);
    Square sq;
    ASSERT_TRUE(band && sq.Ready());
    gml_FaceGI* face = FirstFace(*band);
    gml_GeometricComponent* ancestor = face->PtrOriginalGC();
    Probe sub;
    sub.SetDepth(1);
    sub.Work(face);
    sub.Work(sq.face);
    InterruptSink sink(2);
    EXPECT_THROW(sub.SplitAlongEdges(), uti_InterruptedException);
    EXPECT_EQ(sink.polls, 2);
    EXPECT_EQ(sub.NumSplits(), 1);
    EXPECT_TRUE(sub.Released());
    ASSERT_EQ(band->NumberOfFaces(), 2);
    for (gml_GeometricComponent* piece : band->GetComps(FACE_TYPE)) EXPECT_EQ(piece->PtrOriginalGC(), ancestor);
}

}  // namespace CAE_TEST_FILE
