// Splits along the chains between junctions of a face's medial axis.
#include <gtest/gtest.h>


#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_plane_face.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/small_stack.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace CAE_TEST_FILE {

namespace {

using mes_reason::Reason;

// Opens the working state to the tests.
class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() { m_FaceMATable = new as2_FaceMATable(100); }
    // The first face's ancestor becomes the ancestor of the working faces.
    void Work(gml_FaceGI* face) {
        if (m_Faces.length() == 0) m_AncestorGC = face->PtrOriginalGC();
        m_Faces.append(face);
        face->SetOriginalGC(face, true);
    }
    void SetCap(int cap) {
        m_FaceSplitCap = cap;
        m_FaceSplitsStart = m_NumSplits;
    }
    void SetMinSplitQuality(double q) { m_MinSplitQuality = q; }
    int ClassOf(const gml_FaceGI* face) { return m_FaceMATable->GetClass(m_FaceMATable->Find(face)); }
    bool Released() const { return !m_FaceMATable && m_Faces.length() == 0; }
};

struct Sheet {
    explicit Sheet(cax_BODY body) : model(gml_fixtures::PlainModelOf(body)) {
        if (model) face = As2PlaneFace(*model);
    }
    explicit Sheet(const std::vector<double>& xy) : Sheet(dtr_fixtures::PolygonSheet(xy)) {}
    max_MedialAxis* Axis() { return sub.GetMedialAxis(face); }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

// An H: two upright bars of width 2 and height `h` joined at mid-height by a bar of height 2.
std::vector<double> HShape(double h) {
    const double lo = h / 2 - 1, hi = h / 2 + 1;
    return {0, 0, 2, 0, 2, lo, 8, lo, 8, 0, 10, 0, 10, h, 8, h, 8, hi, 2, hi, 2, h, 0, h};
}

// A comb: a spine 0 <= y <= 2 with `teeth` teeth of width 1 and height 3, one every 2 units.
std::vector<double> Comb(int teeth) {
    std::vector<double> xy = {0, 0, 2.0 * teeth + 1, 0, 2.0 * teeth + 1, 2};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x = 2.0 * i + 1;
        for (double v : {x + 1, 2.0, x + 1, 5.0, x, 5.0, x, 2.0}) xy.push_back(v);
    }
    xy.push_back(0);
    xy.push_back(2);
    return xy;
}

}  // namespace

// Triangles of given virtual radii (equilateral, about the origin), owned by the fixture.
struct Triangles {
    explicit Triangles(const std::vector<double>& radii) {
        for (double r : radii) {
            for (int k = 0; k < 3; ++k) {
                const double a = 2 * M_PI * k / 3;
                points.push_back(std::make_unique<dtr_DelPoint>(r * std::cos(a), r * std::sin(a), 0.0,
                                                                gsl_Point(0, 0, 0), int(points.size()), dtr_DPInternal,
                                                                nullptr));
            }
            const size_t n = points.size();
            owned.push_back(std::make_unique<dtr_DelTri>(points[n - 3].get(), points[n - 2].get(), points[n - 1].get(),
                                                         nullptr, nullptr, nullptr, int(owned.size())));
            list.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<dtr_DelPoint>> points;
    std::vector<std::unique_ptr<dtr_DelTri>> owned;
    std::vector<const dtr_DelTri*> list;
};

TEST(As2JunctionChains, ChainSplitPositionFindsAWaistOrABulge) {
    struct Case {
        const char* name;
        std::vector<double> radii;
        int index;
        bool defaulted;
    } cases[] = {
        {"uniform", {1, 1, 1, 1, 1, 1}, 3, true},
        {"waist: drop, then rise at the least radius", {2, 2, 1.2, 1, 1.5, 2, 2}, 3, false},
        {"bulge: rise, then drop at the reference", {1, 1, 1.5, 2, 1.2, 1, 1}, 3, false},
        {"a drop alone", {2, 2, 1, 1, 1, 1}, 3, true},
        {"the last triangle is not looked at", {1, 1, 1, 0.1}, 2, true},
        {"two triangles", {1, 3}, 1, true},
        {"a fall of less than 30 % is no drop", {1, 0.71, 0.71, 0.71, 0.71, 1}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triangles t(c.radii);
        int index = -1;
        bool defaulted = false;
        as2_AutoSubdivider2D::ChainSplitPosition(t.list.data(), int(t.list.size()), index, defaulted);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(defaulted, c.defaulted);
    }
}

TEST(As2JunctionChains, CandidateKindsAtEqualCostFavourTheCutBetweenNodesThenAtANode) {
    constexpr double kNone = 50000;
    struct Case {
        double between, atNode, atIPair;
        int kind;
    } cases[] = {
        {700, 700, 700, 0}, {700, 700, 900, 0}, {700, 900, 700, 0}, {900, 700, 700, 1},
        {900, 800, 700, 2}, {700, 800, 900, 0}, {kNone, 100, kNone, 1}, {kNone, kNone, 100, 2},
        {100, kNone, kNone, 0}, {kNone, 100, 100, 1}, {900, 700, 800, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(as2_AutoSubdivider2D::ChainSplitKind(c.between, c.atNode, c.atIPair), c.kind)
            << c.between << " " << c.atNode << " " << c.atIPair;
}

namespace {

// The chains the walk would take from the face's last-but-one J node (GetChainBtwnJs in the walk's
// order), as node lists.
std::vector<std::vector<const max_MedialAxisNode*>> Chains(max_MedialAxis* axis) {
    const max_MedialAxisNode* start = nullptr;
    int junctions = 0;
    for (const max_MedialAxisNode* n : axis->MANodes())
        if (n->Triangle()->type() == dtr_J_TYPE && junctions++ < 2) start = n;
    std::vector<std::vector<const max_MedialAxisNode*>> out;
    if (!start) return out;
    axis->SetMAEdgesVisited(false);
    std::vector<const max_MedialAxisNode*> buffer(axis->NumMANodes() + 1);
    std::vector<const max_MedialAxisNode*> pending{start};
    while (!pending.empty()) {
        int count = 0;
        if (!axis->GetChainBtwnJs(pending.back(), true, buffer.data(), count)) {
            pending.pop_back();
            continue;
        }
        out.emplace_back(buffer.begin(), buffer.begin() + count);
        pending.push_back(buffer[count - 1]);
    }
    axis->SetMAEdgesVisited(false);
    return out;
}

dtr_TriType KindOf(const max_MedialAxisNode* n) { return n->Triangle()->type(); }

bool Short(const std::vector<const max_MedialAxisNode*>& chain) {
    auto* a = const_cast<dtr_DelTri*>(chain.front()->Triangle());
    auto* b = const_cast<dtr_DelTri*>(chain.back()->Triangle());
    const double r = (KindOf(chain.front()) == dtr_E_TYPE ? a : b)->GetVirtualRadius();
    const double dx = a->VirtCCentre().X() - b->VirtCCentre().X(), dy = a->VirtCCentre().Y() - b->VirtCCentre().Y();
    return 4 * r * r > dx * dx + dy * dy;
}

}  // namespace

TEST(As2JunctionChains, FacesOfLowClassOrOneJunctionAreNotExamined) {
    struct Case {
        const char* name;
        std::vector<double> xy;
        int faceClass;
    } cases[] = {
        {"triangle", {0, 0, 10, 0, 5, 8}, 4},
        {"rectangle", {0, 0, 10, 0, 10, 2, 0, 2}, 5},
        {"square", {0, 0, 10, 0, 10, 10, 0, 10}, 5},
        // One junction of three arms: class 7, yet never split here.
        {"T", {0, 8, 0, 10, 10, 10, 10, 8, 6, 8, 6, 0, 4, 0, 4, 8}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.xy);
        ASSERT_TRUE(s.face);
        as2_SplitDataArray records(50);
        EXPECT_FALSE(s.sub.FindJunctionChainSplits(s.face, &records));
        EXPECT_EQ(records.Count(), 0);
        EXPECT_EQ(s.sub.ClassOf(s.face), c.faceClass);
        s.sub.Work(s.face);
        s.sub.SplitAtMedialNodes();
        EXPECT_EQ(s.sub.NumSplits(), 0);
    }
    // Two junctions: examined and cut.
    Sheet h(HShape(10));
    as2_SplitDataArray records(50);
    EXPECT_TRUE(h.sub.FindJunctionChainSplits(h.face, &records));
    EXPECT_GT(records.Count(), 0);
}

TEST(As2JunctionChains, ChainToAnEdgeLikeEndShorterThanItsWidthIsNotCut) {
    // Arms of 1 beyond the cross bar: the edge-like ends sit within two radii of the junctions.
    Sheet s(HShape(4));
    ASSERT_TRUE(s.face);
    as2_SplitDataArray records(50);
    ASSERT_TRUE(s.sub.FindJunctionChainSplits(s.face, &records));
    const auto chains = Chains(s.Axis());
    int shortArms = 0;
    const as2_SplitDataForm* bar = nullptr;
    as2_SplitDataArray barRecords(50);
    for (const auto& chain : chains) {
        const bool toEnd = KindOf(chain.front()) == dtr_E_TYPE || KindOf(chain.back()) == dtr_E_TYPE;
        as2_SplitDataArray alone(50);
        if (!toEnd) {
            ASSERT_TRUE(s.sub.ChooseChainSplit(s.face, s.Axis()->DDT(), chain.data(), int(chain.size()), &barRecords));
            bar = barRecords.GetItems()[0];
            continue;
        }
        // Each arm alone would take a good cut, were it long enough.
        EXPECT_TRUE(Short(chain));
        ASSERT_TRUE(s.sub.ChooseChainSplit(s.face, s.Axis()->DDT(), chain.data(), int(chain.size()), &alone));
        EXPECT_LT(alone.GetItems()[0]->GetBSQM(), 1800);
        ++shortArms;
    }
    EXPECT_EQ(shortArms, 4);
    ASSERT_TRUE(bar);
    ASSERT_EQ(records.Count(), 1);
    EXPECT_TRUE(*records.GetItems()[0] == *bar);
}

TEST(As2JunctionChains, ChainToAnEdgeLikeEndIsCutOnlyBelowHalfTheMinimumQuality) {
    Sheet s(HShape(10));
    ASSERT_TRUE(s.face);
    as2_SplitDataArray first(50);
    ASSERT_TRUE(s.sub.FindJunctionChainSplits(s.face, &first));
    int arms = 0, bars = 0;
    for (const auto& chain : Chains(s.Axis())) {
        const bool toEnd = KindOf(chain.front()) == dtr_E_TYPE || KindOf(chain.back()) == dtr_E_TYPE;
        auto choose = [&](double minQuality, double& bsqm) {
            s.sub.SetMinSplitQuality(minQuality);
            as2_SplitDataArray records(50);
            const bool added =
                s.sub.ChooseChainSplit(s.face, s.Axis()->DDT(), chain.data(), int(chain.size()), &records);
            bsqm = added ? records.GetItems()[0]->GetBSQM() : -1;
            return added;
        };
        double bsqm = -1, ignored = 0;
        ASSERT_TRUE(choose(3600, bsqm));  // the default: BSQM below 1800 at edge-like ends
        if (toEnd) {
            ASSERT_FALSE(Short(chain));
            EXPECT_LT(bsqm, 1800);
            EXPECT_FALSE(choose(2 * bsqm, ignored));
            EXPECT_TRUE(choose(2 * bsqm + 1e-6, ignored));
            ++arms;
        } else {
            EXPECT_TRUE(choose(0, ignored));  // no bound between two junctions
            ++bars;
        }
    }
    s.sub.SetMinSplitQuality(3600);
    EXPECT_EQ(arms, 4);
    EXPECT_EQ(bars, 1);
}

namespace {

// Delaunay edges of the triangle whose split measure is cached, among those off the boundary.
int MeasuredEdges(dtr_Triang2D* ddt, const dtr_DelTri* t, int& offBoundary) {
    int measured = 0;
    offBoundary = 0;
    for (int k = 0; k < 3; ++k) {
        dtr_DelEdge* e = t->GetDelEdge(k);
        if (ddt->IsDelEdgeOnBndr(e->origin(), e->dest())) continue;
        ++offBoundary;
        if (e->SplitQualitySet()) ++measured;
    }
    return measured;
}

}  // namespace

// The cut between two nodes is looked for in a window of the medial-axis edge's triangles around
// the chosen position: all of them below 5, three from 5 to 14, five from 15 on. The triangles
// measured are those whose Delaunay edges carry a cached measure on a fresh triangulation.
TEST(As2JunctionChains, WindowOfTrianglesAcrossAMedialAxisEdge) {
    const std::vector<double> longBar = {0, 0, 2, 0, 2, 4, 28, 4, 28, 0, 30, 0, 30, 10, 28, 10, 28, 6, 2, 6, 2, 10, 0, 10};
    std::map<int, int> seen;  // window width -> edges checked
    for (const auto& xy : {HShape(10), longBar}) {
        const int edges = Sheet(xy).Axis()->NumMAEdges();
        for (int i = 0; i < edges; ++i) {
            Sheet s(xy);  // a fresh triangulation: no measure cached yet
            max_MedialAxis* axis = s.Axis();
            const max_MedialAxisEdge* edge = axis->GetMAEdge(i);
            const int m = edge->NumTriangles();
            if (m == 2) continue;
            SCOPED_TRACE(m);
            std::vector<const dtr_DelTri*> tris(m);
            for (int k = 0; k < m; ++k) tris[k] = edge->GetTriangle(k);
            int lo = 0, hi = m - 1;
            if (m >= 5) {
                int centre = 0;
                bool defaulted = false;
                as2_AutoSubdivider2D::ChainSplitPosition(tris.data(), m, centre, defaulted);
                const int w = m >= 15 ? 2 : 1;
                lo = std::max(0, centre - w);
                hi = std::min(m - 1, centre + w);
            }
            delete s.sub.BestSplitBetweenNodes(s.face, edge->StartNode(), edge->EndNode());
            for (int k = 0; k < m; ++k) {
                int off = 0;
                const int measured = MeasuredEdges(axis->DDT(), tris[k], off);
                if (k >= lo && k <= hi) {
                    EXPECT_EQ(measured, off) << k;
                } else if (k < lo - 1 || k > hi + 1) {
                    EXPECT_EQ(measured, 0) << k;
                }
            }
            ++seen[m < 5 ? m : m < 15 ? 3 : 5];
        }
    }
    EXPECT_GT(seen[3], 0);
    EXPECT_GT(seen[5], 0);
    EXPECT_GT(seen[3] + seen[4], 0);
}

// An edge of two triangles is cut in the cheaper of its two triangles.
TEST(As2JunctionChains, EdgeOfTwoTrianglesIsCutInTheBetterOne) {
    Sheet s(HShape(10));
    ASSERT_TRUE(s.face);
    int checked = 0;
    for (const max_MedialAxisEdge* edge : s.Axis()->MAEdges()) {
        if (edge->NumTriangles() != 2) continue;
        std::unique_ptr<as2_SplitDataForm> cut(s.sub.BestSplitBetweenNodes(s.face, edge->StartNode(), edge->EndNode()));
        double best = 50000;
        for (int k = 0; k < 2; ++k) {
            as2_SplitDataForm* r = nullptr;
            s.sub.BestSplitInTriangle(s.face, const_cast<dtr_DelTri*>(edge->GetTriangle(k)), 0.0, r);
            if (r) best = std::min(best, r->Cost());
            delete r;
        }
        if (best < 50000) {
            ASSERT_TRUE(cut);
            EXPECT_DOUBLE_EQ(cut->Cost(), best);
        } else {
            EXPECT_FALSE(cut);
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

namespace {

// Counts the interrupt polls and answers true from a given poll on (0: never).
class Sink : public cmdC_WIPSink {
public:
    int polls = 0;
    int interruptFrom = 0;
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override { return ++polls >= interruptFrom && interruptFrom > 0; }
};

class SinkScope {
public:
    explicit SinkScope(Sink& s) { cmdC_WIP::Get().SetSink(&s); }
    ~SinkScope() { cmdC_WIP::Get().SetSink(nullptr); }
};

}  // namespace

TEST(As2JunctionChains, UserInterruptIsPolledPerFace) {
    const std::vector<double> triangle = {0, 0, 10, 0, 5, 8};
    std::vector<std::unique_ptr<Sheet>> sheets;
    for (int i = 0; i < 3; ++i) sheets.push_back(std::make_unique<Sheet>(triangle));
    {
        Sink sink;
        SinkScope scope(sink);
        Subdivider sub;
        for (auto& s : sheets) sub.Work(s->face);
        sub.SplitAtMedialNodes();
        EXPECT_EQ(sink.polls, 3);  // one sweep, one poll per face
    }
    Sink sink;
    sink.interruptFrom = 3;
    SinkScope scope(sink);
    Subdivider sub;
    std::vector<gml_GeometricComponent*> ancestors;
    for (auto& s : sheets) {
        ancestors.push_back(s->face->PtrOriginalGC());
        sub.Work(s->face);
    }
    try {
        sub.SplitAtMedialNodes();
        ADD_FAILURE() << "no interrupt";
    } catch (const uti_InterruptedException& e) {
        EXPECT_EQ(e.Kind(), 2);
    }
    EXPECT_EQ(sink.polls, 3);
    EXPECT_TRUE(sub.Released());
    for (auto& s : sheets) EXPECT_EQ(s->face->PtrOriginalGC(), ancestors[0]);
}

TEST(As2JunctionChains, SplitsEveryBranchAndKeepsToTheSplitCap) {
    {
        Sheet s(Comb(6));
        ASSERT_TRUE(s.face);
        s.sub.Work(s.face);
        s.sub.SetCap(1);
        EXPECT_EQ(Reason([&] { s.sub.SplitAtMedialNodes(); }), "Error: Failed to mesh face, manual subdivision necessary");
        EXPECT_EQ(s.sub.NumSplits(), 1);
    }
    Sheet s(Comb(6));
    ASSERT_TRUE(s.face);
    s.sub.Work(s.face);
    s.sub.SplitAtMedialNodes();
    EXPECT_GT(s.sub.NumSplits(), 1);
    EXPECT_GT(s.model->NumberOfFaces(), 6);
    // The sweeps end when no working face offers a cut any more.
    for (gml_GeometricComponent* piece : s.sub.WorkingFaces()) {
        as2_SplitDataArray records(50);
        EXPECT_FALSE(s.sub.FindJunctionChainSplits(static_cast<gml_FaceGI*>(piece), &records));
    }
}

// The walk from junction to junction keeps its junctions on an explicit stack: a comb of 400
// teeth (a junction at each) is walked on a thread stack of 64 KB.
TEST(As2JunctionChains, WalkOverManyJunctionsFitsASmallStack) {
    const int teeth = 400;
    Sheet s(Comb(teeth));
    ASSERT_TRUE(s.face);
    s.Axis();  // triangulated on the test's own stack
    as2_SplitDataArray records(50);
    bool found = false, threw = false;
    ASSERT_TRUE(OnSmallStack([&] {
        try {
            found = s.sub.FindJunctionChainSplits(s.face, &records);
        } catch (...) {
            threw = true;
        }
    }));
    EXPECT_FALSE(threw);
    EXPECT_TRUE(found);
    // One cut beside every tooth: every junction was reached.
    EXPECT_EQ(records.Count(), teeth);
}

// A T whose top has a flat corner of 175 degrees above the junction: the junction is flat (FJ)
// and is cut from the flat corner's vertex to a corner of the junction triangle far from it.
TEST(As2JunctionChains, FlatJunctionIsCutFromItsFlatCorner) {
    const double kink = 5 * std::tan(2.5 * M_PI / 180);
    Sheet s(std::vector<double>{4, 0, 6, 0, 6, 8, 10, 8, 10, 10, 5, 10 + kink, 0, 10, 0, 8, 4, 8});
    ASSERT_TRUE(s.face);
    s.sub.ClassifyFace(s.face, s.Axis(), true, true);
    int flatJunctions = 0;
    for (const max_MedialAxisNode* n : s.Axis()->MANodes()) {
        as2_SplitDataForm* r = nullptr;
        if (KindOf(n) != dtr_FJ_TYPE) {
            // Not a flat junction: no cut.
            if (KindOf(n) != dtr_I_TYPE) {
                EXPECT_FALSE(s.sub.SplitAtFlatJunction(s.face, s.Axis()->DDT(), n, r));
            }
            continue;
        }
        ++flatJunctions;
        ASSERT_TRUE(s.sub.SplitAtFlatJunction(s.face, s.Axis()->DDT(), n, r));
        std::unique_ptr<as2_SplitDataForm> cut(r);
        gsl_Point a, b;
        cut->GetStartPoint(a);
        cut->GetEndPoint(b);
        EXPECT_NEAR(a.X(), 5, 1e-9);
        EXPECT_NEAR(a.Y(), 10 + kink, 1e-9);
        EXPECT_NEAR(b.Y(), 8, 1e-9);  // a corner where the stem meets the bar
        EXPECT_TRUE(cut->GetStartVertex() && cut->GetEndVertex());
        EXPECT_EQ(cut->GetDelEdge(), nullptr);
        EXPECT_EQ(cut->GetPenalty(), 0);
        EXPECT_LT(cut->Cost(), 50000);
    }
    EXPECT_EQ(flatJunctions, 1);
}

// Inner nodes of a chain that are not flat junctions are cut along their triangle's first edge
// from a vertex to a point away from that vertex's coedges.
TEST(As2JunctionChains, VertexTriangleIsCutAlongAnEdgeFromItsVertex) {
    Sheet s(HShape(10));
    ASSERT_TRUE(s.face);
    s.sub.ClassifyFace(s.face, s.Axis(), true, true);
    int cuts = 0;
    for (const max_MedialAxisNode* n : s.Axis()->MANodes()) {
        if (KindOf(n) != dtr_I_TYPE) continue;
        as2_SplitDataForm* r = nullptr;
        if (!s.sub.SplitAtVertexTriangle(s.face, s.Axis()->DDT(), n, r)) continue;
        std::unique_ptr<as2_SplitDataForm> cut(r);
        ASSERT_TRUE(cut->GetDelEdge());
        ASSERT_TRUE(cut->GetStartVertex());
        EXPECT_EQ(cut->GetDPoint1()->BdyElementOwner(), static_cast<const void*>(cut->GetStartVertex()));
        const gml_CoedgeGI* end = cut->GetEndCoedge();
        ASSERT_TRUE(end);
        if (!cut->GetEndVertex()) {
            EXPECT_NE(end->StartVertex(), cut->GetStartVertex());
            EXPECT_NE(end->EndVertex(), cut->GetStartVertex());
        }
        ++cuts;
    }
    EXPECT_GT(cuts, 0);
}

// A triangle with a vertex corner whose two other corners lie on one coedge is cut from the
// vertex to the middle of that boundary piece; any other triangle gives no cut.
TEST(As2JunctionChains, VertexCornerIsCutToTheMiddleOfTheOppositeBoundaryPiece) {
    Sheet s(HShape(10));
    ASSERT_TRUE(s.face);
    int cut = 0, refused = 0;
    for (dtr_DelTri* t : s.Axis()->GetDomainTriangles()) {
        int vertexCorner = -1;
        for (int k = 0; k < 3 && vertexCorner < 0; ++k)
            if (t->GetDPoint(k)->BdyElementType() == dtr_DPOnVertex) vertexCorner = k;
        dtr_DelPoint* a = vertexCorner < 0 ? nullptr : t->GetDPoint((vertexCorner + 1) % 3);
        dtr_DelPoint* b = vertexCorner < 0 ? nullptr : t->GetDPoint((vertexCorner + 2) % 3);
        const bool fits = a && a->BdyElementType() == dtr_DPOnEdge && b->BdyElementType() == dtr_DPOnEdge &&
                          a->BdyElementOwner() == b->BdyElementOwner();
        as2_SplitDataForm* r = nullptr;
        const bool made = s.sub.SplitAtVertexCorner(s.face, s.Axis()->DDT(), t, 100.0, r);
        std::unique_ptr<as2_SplitDataForm> record(r);
        ASSERT_EQ(made, fits);
        if (!fits) {
            ++refused;
            continue;
        }
        const auto* x = static_cast<const gml_CoedgeGI*>(a->BdyElementOwner());
        gsl_Point mid, end;
        x->EvaluatePosition(mid, (a->GetCoedgeParam() + b->GetCoedgeParam()) / 2);
        record->GetEndPoint(end);
        EXPECT_NEAR(end.GetDistance(mid), 0.0, 1e-9);
        EXPECT_EQ(record->GetStartCoedge(), nullptr);
        EXPECT_EQ(record->GetEndCoedge(), x);
        EXPECT_EQ(record->GetStartVertex(), t->GetDPoint(vertexCorner)->BdyElementOwner());
        EXPECT_EQ(record->GetEndVertex(), nullptr);
        EXPECT_EQ(record->GetDelEdge(), nullptr);
        EXPECT_TRUE(record->HasNonDelaunayEnd());
        ++cut;
    }
    EXPECT_GT(cut, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace CAE_TEST_FILE
