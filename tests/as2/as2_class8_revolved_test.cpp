// Cuts towards the centre of a medial-axis junction, the strategy for faces that touch themselves
// (class 8), and the subdivider of parts of revolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_AutoSubdividerRvlv3D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_plane_face.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/mut_face_fixture.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisNode.h"

namespace CAE_TEST_FILE {

namespace {

// Opens the working state to the tests.
class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() { m_FaceMATable = new as2_FaceMATable(100); }
    void SetDepth(int depth) { m_Depth = depth; }
    void Work(const gml_FaceGI* face) {
        auto* f = const_cast<gml_FaceGI*>(face);
        f->SetOriginalGC(f, true);
        m_Faces.append(f);
    }
    // The next kernel split of the face is refused by the split cap.
    void CapReached() {
        m_FaceSplitCap = 1;
        m_FaceSplitsStart = m_NumSplits - 1;
    }
};

struct Sheet {
    explicit Sheet(cax_BODY body) : model(gml_fixtures::PlainModelOf(body)) {
        if (model) face = As2PlaneFace(*model);
    }
    explicit Sheet(const std::vector<double>& xy) : Sheet(dtr_fixtures::PolygonSheet(xy)) {}
    max_MedialAxis* Axis() { return sub.GetMedialAxis(face); }
    // The first node of the medial axis whose triangle has the type.
    const max_MedialAxisNode* NodeOfType(dtr_TriType type) {
        for (const max_MedialAxisNode* n : Axis()->MANodes())
            if (n->Triangle()->type() == type) return n;
        return nullptr;
    }
    // The junction of a face with one, the subdivider at the first depth.
    const max_MedialAxisNode* Junction() {
        sub.SetDepth(1);
        return NodeOfType(dtr_J_TYPE);
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

// A T of a 10 x 2 bar with a 2 x 4 stem: one junction, three edge-like ends.
const std::vector<double> kTee = {0, 0, 10, 0, 10, 2, 6, 2, 6, 6, 4, 6, 4, 2, 0, 2};

gsl_Point Centre(dtr_DelTri* t, const gml_FaceGI* face) {
    const gsl_Point& uv = t->CCentre(face);
    gsl_Point p;
    face->EvaluatePositionAtUV(p, uv.X(), uv.Y());
    return p;
}

// A triangle made by hand on a face: three points on the face at the given 3-D places, on the
// given coedge, with their end penalties fixed in advance.
struct HandTriangle {
    HandTriangle(const gml_FaceGI* face, const gml_CoedgeGI* coedge, const gsl_Point (&at)[3],
                 const double (&penalty)[3]) {
        for (int i = 0; i < 3; ++i) {
            gsl_Point uv;
            face->EvaluateParameters(uv, at[i]);
            points[i] = std::make_unique<dtr_DelPoint>(uv.X(), uv.Y(), 0.0, at[i], i, dtr_DPOnEdge, coedge);
            points[i]->SetCachedValue(penalty[i]);
            points[i]->SetValueCached(true);
        }
        triangle = std::make_unique<dtr_DelTri>(points[0].get(), points[1].get(), points[2].get(), nullptr, nullptr,
                                                nullptr, 0);
        triangle->SetType(dtr_J_TYPE);
        node = std::make_unique<max_MedialAxisNode>(triangle.get());
    }
    std::unique_ptr<dtr_DelPoint> points[3];
    std::unique_ptr<dtr_DelTri> triangle;
    std::unique_ptr<max_MedialAxisNode> node;
};

}  // namespace

// ---- junction-centre cuts -------------------------------------------------------------------------

TEST(As2JunctionCentreCut, FromTheCheapestBoundaryCornerToTheCentre) {
    Sheet tee(kTee);
    ASSERT_TRUE(tee.face);
    const max_MedialAxisNode* junction = tee.Junction();
    ASSERT_TRUE(junction);
    auto* t = const_cast<dtr_DelTri*>(junction->Triangle());
    const gsl_Point centre = Centre(t, tee.face);
    EXPECT_EQ(tee.face->PointContainment(&centre), 0);

    std::unique_ptr<as2_SplitDataForm> cut(tee.sub.JunctionCentreCut(tee.face, junction));
    ASSERT_TRUE(cut);
    // The cheapest corner on a coedge (none of the junction's corners may be a vertex point here).
    double cheapest = 4700.0;
    dtr_DelPoint* from = nullptr;
    for (int c = 0; c < 3; ++c) {
        dtr_DelPoint* p = t->GetDPoint(c);
        if (p->BdyElementType() != dtr_DPOnEdge) continue;
        const double pen = tee.sub.PointPenalty(tee.sub.GetFaceDDT(tee.face), p, false);
        if (pen < cheapest) {
            cheapest = pen;
            from = p;
        }
    }
    ASSERT_TRUE(from);
    gsl_Point start, end;
    cut->GetStartPoint(start);
    cut->GetEndPoint(end);
    EXPECT_LT(start.GetDistance(from->GetPosition3D()), 1e-9);
    EXPECT_LT(end.GetDistance(centre), 1e-9);
    EXPECT_EQ(cut->GetBSQM(), 0.0);
    EXPECT_EQ(cut->GetPenalty(), cheapest);
    EXPECT_EQ(cut->GetDPoint1(), from);

    // The junction is the only node of three branches: the largest cut is the same cut.
    std::unique_ptr<as2_SplitDataForm> largest(tee.sub.LargestJunctionCentreCut(tee.face, tee.Axis()));
    ASSERT_TRUE(largest);
    EXPECT_EQ(*largest, *cut);
    as2_SplitDataArray records(50);
    EXPECT_TRUE(tee.sub.AddJunctionCentreCut(tee.face, tee.Axis(), &records));
    ASSERT_EQ(records.Count(), 1);
    EXPECT_EQ(*records.GetItems()[0], *cut);
}

// Of several junctions the one whose triangle is widest gives the cut: a bar with a narrow stem
// and a wide one.
TEST(As2JunctionCentreCut, TheWidestJunctionGivesTheLargestCut) {
    Sheet comb({0, 0, 20, 0, 20, 2, 16, 2, 16, 8, 12, 8, 12, 2, 6, 2, 6, 6, 5, 6, 5, 2, 0, 2});
    ASSERT_TRUE(comb.face);
    comb.sub.SetDepth(1);
    dtr_DelTri* widest = nullptr;
    int junctions = 0;
    double smallest = 1e300;
    for (const max_MedialAxisNode* n : comb.Axis()->MANodes()) {
        if (n->NumEdges() != 3) continue;
        ++junctions;
        auto* t = const_cast<dtr_DelTri*>(n->Triangle());
        smallest = std::min(smallest, t->GetVirtualRadius());
        if (!widest || t->GetVirtualRadius() > widest->GetVirtualRadius()) widest = t;
    }
    ASSERT_GE(junctions, 2);
    ASSERT_LT(smallest, widest->GetVirtualRadius());
    std::unique_ptr<as2_SplitDataForm> cut(comb.sub.LargestJunctionCentreCut(comb.face, comb.Axis()));
    ASSERT_TRUE(cut);
    gsl_Point end;
    cut->GetEndPoint(end);
    EXPECT_LT(end.GetDistance(Centre(widest, comb.face)), 1e-9);
}

// Three cuts, one per corner in corner order, only when every corner's penalty is within the limit.
TEST(As2JunctionCentreCut, ThreeWayCutAndItsPenaltyLimit) {
    struct Case {
        double penalties[3];
        int cuts;
    } cases[] = {
        {{500, 500, 500}, 3},
        {{0, -20, 499.5}, 3},
        {{501, 0, 0}, 0},
        {{0, 0, 501}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.penalties[0] + c.penalties[2]);
        Sheet tee(kTee);
        ASSERT_TRUE(tee.face);
        const max_MedialAxisNode* junction = tee.Junction();
        ASSERT_TRUE(junction);
        auto* t = const_cast<dtr_DelTri*>(junction->Triangle());
        for (int k = 0; k < 3; ++k) {
            t->GetDPoint(k)->SetCachedValue(c.penalties[k]);
            t->GetDPoint(k)->SetValueCached(true);
        }
        as2_SplitDataArray records(50);
        EXPECT_EQ(tee.sub.AddThreeWayCut(tee.face, junction, 500.0, &records), c.cuts == 3);
        ASSERT_EQ(records.Count(), c.cuts);
        const gsl_Point centre = Centre(t, tee.face);
        for (int k = 0; k < c.cuts; ++k) {
            const as2_SplitDataForm& r = *records.GetItems()[k];
            gsl_Point start, end;
            r.GetStartPoint(start);
            r.GetEndPoint(end);
            EXPECT_EQ(r.GetDPoint1(), t->GetDPoint(k));
            EXPECT_LT(start.GetDistance(t->GetDPoint(k)->GetPosition3D()), 1e-9);
            EXPECT_LT(end.GetDistance(centre), 1e-9);
            EXPECT_EQ(r.GetPenalty(), c.penalties[k]);
            EXPECT_EQ(r.GetBSQM(), 0.0);
        }
    }
}

// Where the cuts are not made: a centre outside the face, the deepest recursion level, and (for the
// single cut only) a face that is not a plane.
TEST(As2JunctionCentreCut, WhereNoCutIsMade) {
    // A square 10 x 10 with a hand-made triangle along its bottom: acute, its centre inside; or very
    // obtuse, its centre far below the square.
    mut_test::PlanarFace square(mut_test::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ASSERT_TRUE(square.Face());
    const gml_CoedgeGI* bottom = square.CoedgeFrom(0, 0, 10, 0);
    ASSERT_TRUE(bottom);
    const gsl_Point acute[3] = {gsl_Point(3, 2, 0), gsl_Point(7, 2, 0), gsl_Point(5, 6, 0)};
    const gsl_Point obtuse[3] = {gsl_Point(1, 0.5, 0), gsl_Point(9, 0.5, 0), gsl_Point(5, 0.7, 0)};
    const double cheap[3] = {30, 20, 10};

    // A cylinder face (a cone-type surface) with an acute hand-made triangle inside it.
    mut_test::PlanarFace cylinder(mut_test::SurfaceFace(0));
    ASSERT_TRUE(cylinder.Face());
    ASSERT_EQ(cylinder.Face()->Type(), 2);
    gsl_Point onCylinder[3];
    {
        double u0, u1, v0, v1;
        cylinder.Face()->SurfParamRange(u0, u1, v0, v1);
        const double uv[3][2] = {{0.4, 0.3}, {0.6, 0.3}, {0.5, 0.6}};
        for (int i = 0; i < 3; ++i)
            cylinder.Face()->EvaluatePositionAtUV(onCylinder[i], u0 + uv[i][0] * (u1 - u0),
                                                  v0 + uv[i][1] * (v1 - v0));
    }
    const gml_CoedgeGI* cylinderCoedge = cylinder.Face()->LoopFirstCoedge(1);

    struct Case {
        const char* name;
        const gml_FaceGI* face;
        const gml_CoedgeGI* coedge;
        const gsl_Point (*at)[3];
        int depth;
        bool centreCut, threeWay;
    } cases[] = {
        {"acute, centre inside", square.Face(), bottom, &acute, 1, true, true},
        {"acute at depth 3", square.Face(), bottom, &acute, 3, true, true},
        {"acute at depth 4", square.Face(), bottom, &acute, 4, false, false},
        {"obtuse, centre outside", square.Face(), bottom, &obtuse, 1, false, false},
        {"cylinder", cylinder.Face(), cylinderCoedge, &onCylinder, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandTriangle hand(c.face, c.coedge, *c.at, cheap);
        Subdivider sub;
        sub.SetDepth(c.depth);
        std::unique_ptr<as2_SplitDataForm> cut(sub.JunctionCentreCut(c.face, hand.node.get()));
        EXPECT_EQ(cut != nullptr, c.centreCut);
        if (cut) {
            EXPECT_EQ(cut->GetPenalty(), 10.0);
        }
        as2_SplitDataArray records(50);
        EXPECT_EQ(sub.AddThreeWayCut(c.face, hand.node.get(), 500.0, &records), c.threeWay);
        EXPECT_EQ(records.Count(), c.threeWay ? 3 : 0);
    }

    // At the deepest level no cut is taken from a real junction either.
    Sheet tee(kTee);
    ASSERT_TRUE(tee.face);
    tee.sub.SetDepth(4);
    as2_SplitDataArray records(50);
    EXPECT_EQ(tee.sub.LargestJunctionCentreCut(tee.face, tee.Axis()), nullptr);
    EXPECT_FALSE(tee.sub.AddJunctionCentreCut(tee.face, tee.Axis(), &records));
    EXPECT_EQ(records.Count(), 0);
}

// ---- class 8: faces that touch themselves -------------------------------------------------------

namespace {

// A band 2 wide bent round a slit: the sheet [0, len] x [0, 2] with a half disc of radius 1 at its
// right end (polygon corners of 170 degrees, flat enough to be no corners), slit from the middle of
// its left side to (slitTo, 1). With the slit up to the half disc's centre the medial axis runs
// from one end of the band round the slit's tip to the other: two edge-like ends, no junction.
std::vector<std::pair<double, double>> Hairpin(double len) {
    std::vector<std::pair<double, double>> c = {{0, 1}, {0, 0}, {len, 0}};
    for (int k = 1; k < 18; ++k) {
        const double t = M_PI * k / 18;
        c.push_back({len + std::sin(t), 1 - std::cos(t)});
    }
    c.push_back({len, 2});
    c.push_back({0, 2});
    return c;
}

struct SlitFace {
    SlitFace(double len, double slitTo) : sheet(mut_test::SlitSheet(Hairpin(len), slitTo, 1)) {
        if (!sheet.Face()) return;
        face = sheet.Face();
        area = face->GetArea(1e-6);
        sub.SetDepth(1);
        sub.Work(face);
        sub.ClassifyFaceAgain(face, true);
    }
    std::map<const dtr_DelTri*, dtr_TriType> NodeTypes() {
        std::map<const dtr_DelTri*, dtr_TriType> types;
        for (const max_MedialAxisNode* n : sub.GetMedialAxis(face)->MANodes()) types[n->Triangle()] = n->Triangle()->type();
        return types;
    }
    double WorkingArea() const {
        double a = 0.0;
        for (gml_GeometricComponent* c : sub.WorkingFaces()) a += static_cast<gml_FaceGI*>(c)->GetArea(1e-6);
        return a;
    }
    mut_test::PlanarFace sheet;
    const gml_FaceGI* face = nullptr;
    double area = 0.0;
    Subdivider sub;
};

}  // namespace

TEST(As2SplitClass8Face, ABandRoundASlitIsCutAlongItsChain) {
    SlitFace band(20, 20);
    ASSERT_TRUE(band.face);
    EXPECT_TRUE(band.sub.TouchesItself(band.face));
    const auto before = band.NodeTypes();
    int ends = 0, junctions = 0;
    for (const auto& [t, type] : before) {
        ends += type == dtr_E_TYPE;
        junctions += type == dtr_J_TYPE;
    }
    ASSERT_EQ(ends, 2);
    ASSERT_EQ(junctions, 0);

    EXPECT_TRUE(band.sub.SplitClass8Face(&band.sheet.Model(), band.face));
    EXPECT_EQ(band.sub.NumSplits(), 1);
    EXPECT_EQ(band.sheet.Model().NumberOfFaces(), 2);
    ASSERT_EQ(band.sub.WorkingFaces().length(), 2);
    EXPECT_NEAR(band.WorkingArea(), band.area, 1e-6);
}

// Where SplitClass8Face does not cut, and the edge-like ends keep their type on every way out.
TEST(As2SplitClass8Face, FacesItLeavesAndTheEndTypesItGivesBack) {
    // A comb is class 8 for its three junctions but does not touch itself.
    {
        mut_test::PlanarFace comb(mut_test::Polygon(
            {{0, 0}, {14, 0}, {14, 10}, {12, 10}, {12, 2}, {8, 2}, {8, 10}, {6, 10}, {6, 2}, {2, 2}, {2, 10}, {0, 10}}));
        ASSERT_TRUE(comb.Face());
        Subdivider sub;
        sub.SetDepth(1);
        sub.Work(comb.Face());
        sub.ClassifyFaceAgain(comb.Face(), true);
        const as2_FaceMATable* table = sub.FaceMATable();
        EXPECT_EQ(table->GetClass(table->Find(comb.Face())), 8);
        EXPECT_FALSE(sub.SplitClass8Face(&comb.Model(), comb.Face()));
        EXPECT_EQ(sub.NumSplits(), 0);
    }
    enum Change { kSlitShort, kThinNode, kThirdJunction, kSplitRefused };
    struct Case {
        const char* name;
        Change change;
    } cases[] = {
        {"slit short of the half disc: two junctions besides the ends", kSlitShort},
        {"a thin-stretch node", kThinNode},
        {"a third junction", kThirdJunction},
        // The cut is found but its split is refused: the types are back before the split is tried.
        {"the kernel split refused", kSplitRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlitFace band(20, c.change == kSlitShort ? 15 : 20);
        ASSERT_TRUE(band.face);
        max_MedialAxis* axis = band.sub.GetMedialAxis(band.face);
        for (const max_MedialAxisNode* n : axis->MANodes()) {
            auto* t = const_cast<dtr_DelTri*>(n->Triangle());
            if (c.change == kThinNode && t->type() == dtr_F_TYPE) {
                t->SetType(dtr_T_TYPE);
                break;
            }
            if (c.change == kThirdJunction && t->type() == dtr_I_TYPE) {
                t->SetType(dtr_J_TYPE);
                break;
            }
        }
        if (c.change == kSplitRefused) band.sub.CapReached();
        const auto before = band.NodeTypes();
        if (c.change == kSplitRefused) {
            EXPECT_EQ(mes_reason::Reason([&] { band.sub.SplitClass8Face(&band.sheet.Model(), band.face); }),
                      "Error: Failed to mesh face, manual subdivision necessary");
        } else {
            EXPECT_FALSE(band.sub.SplitClass8Face(&band.sheet.Model(), band.face));
        }
        EXPECT_EQ(band.sub.NumSplits(), 0);
        EXPECT_EQ(band.sheet.Model().NumberOfFaces(), 1);
        EXPECT_EQ(band.sub.GetMedialAxis(band.face), axis);
        EXPECT_EQ(band.NodeTypes(), before);
    }
}

// ---- the subdivider of parts of revolution --------------------------------------------------------

namespace {

// Records the milestones posted.
// Records the milestones posted; can fail a post of the planar worker or answer the interrupt poll.
class Milestones : public cmdC_WIPSink {
public:
    Milestones() { cmdC_WIP::Get().SetSink(this); }
    ~Milestones() override { cmdC_WIP::Get().SetSink(nullptr); }
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind != cmdC_WIPEvent::kMilestone) return;
        events.push_back(e);
        if (failPlanarPost && e.text.AsStdString() == "Auto-partitioning face...") throw std::bad_alloc();
    }
    bool Interrupted() override { return interruptFrom > 0 && ++polls >= interruptFrom; }
    std::vector<cmdC_WIPEvent> events;
    bool failPlanarPost = false;
    int interruptFrom = 0;
    int polls = 0;
};

// The sheets lie in z = 0 and the axis is the y axis (given with a length of 3).
const gsl_Vector kAxis(0, 3, 0);
const gsl_Point kOrigin(0, 0, 0);

struct RevolvedSheet {
    explicit RevolvedSheet(const std::vector<double>& xy)
        : model(vtp_fixtures::ModelOf(dtr_fixtures::PolygonSheet(xy))) {
        if (model) face = As2PlaneFace(*model);
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
};

std::vector<gsl_Point> VertexPlaces(const gml_FaceGI* face) {
    int n = 0;
    const gml_VertexGI** vertices = gml_GetFaceVertices(face, n);
    std::vector<gsl_Point> out(n);
    for (int i = 0; i < n; ++i) vertices[i]->GetCoords(out[i]);
    mem_Free(vertices);
    return out;
}

double LargestX(const gml_FaceGI* face) {
    double x = -1e300;
    for (const gsl_Point& p : VertexPlaces(face)) x = std::max(x, p.X());
    return x;
}

double TotalArea(const gml_GeometricModel& model) {
    double area = 0.0;
    for (const gml_FaceGI* f : gml_fixtures::FacesOf(model)) area += f->GetArea(1e-6);
    return area;
}

bool Posted(const Milestones& m, const char* text) {
    for (const cmdC_WIPEvent& e : m.events)
        if (e.text.AsStdString() == text) return true;
    return false;
}

}  // namespace

TEST(As2AutoSubdividerRvlv3D, TheAxisIsKeptAsAUnitDirection) {
    as2_AutoSubdividerRvlv3D sub(&kAxis, &kOrigin);
    EXPECT_DOUBLE_EQ(sub.AxisDirection().Length(), 1.0);
    EXPECT_DOUBLE_EQ(sub.AxisDirection().GetY(), 1.0);
    EXPECT_DOUBLE_EQ(sub.AxisDistance(gsl_Point(2.5, 7, 0)), 2.5);
}

// A face that does not touch the axis goes whole to the planar subdivision.
TEST(As2AutoSubdividerRvlv3D, AFaceAwayFromTheAxisIsNotCut) {
    RevolvedSheet sheet({2, 0, 6, 0, 6, 4, 2, 4});
    ASSERT_TRUE(sheet.face);
    as2_AutoSubdividerRvlv3D sub(&kAxis, &kOrigin);
    EXPECT_FALSE(sub.TouchesAxis(sheet.face));
    EXPECT_EQ(sub.SplitAlongAxis(sheet.face), std::vector<const gml_FaceGI*>{sheet.face});

    Milestones m;
    const gml_FaceGI* faces[] = {sheet.face};
    sub.ApplyAutoPartition(faces, 1, 0);
    EXPECT_EQ(sub.NumSplits(), 0);
    EXPECT_EQ(sub.GetNoTransitionFaces()->NumFaces(), 0);
    EXPECT_TRUE(Posted(m, "Auto-partitioning face..."));  // the planar worker ran
}

// The strip along the axis is cut off parallel to it, at the distance of the medial axis's
// nearest point (the middle of the 4-wide rectangle); the strip is a no-transition face and the
// rest goes on to the planar subdivision. The subdivider is held as the planar one and deleted
// through it.
TEST(As2AutoSubdividerRvlv3D, TheStripAlongTheAxisIsCutOff) {
    RevolvedSheet sheet({0, 0, 4, 0, 4, 10, 0, 10});
    ASSERT_TRUE(sheet.face);
    gml_GeometricComponent* ancestor = sheet.face->PtrOriginalGC();
    std::unique_ptr<as2_AutoSubdivider2D> sub = std::make_unique<as2_AutoSubdividerRvlv3D>(&kAxis, &kOrigin);
    Milestones m;
    const gml_FaceGI* faces[] = {sheet.face};
    sub->ApplyAutoPartition(faces, 1, 0);
    EXPECT_GE(sub->NumSplits(), 1);
    EXPECT_TRUE(sub->SplitsApplied());
    const gml_FaceList* strips = sub->GetNoTransitionFaces();
    ASSERT_TRUE(strips);
    // The strip first; the rest, a long rectangle, is left whole by the planar subdivision and
    // listed after it.
    ASSERT_EQ(strips->NumFaces(), 2);
    const gml_FaceGI* strip = strips->GetFace(0);
    const double x = LargestX(strip);
    EXPECT_NEAR(x, 2.0, 0.05);
    EXPECT_NEAR(strip->GetArea(1e-6), 10 * x, 1e-6);
    EXPECT_NEAR(TotalArea(*sheet.model), 40.0, 1e-6);
    // Every piece names the input face's ancestor again.
    for (const gml_FaceGI* f : gml_fixtures::FacesOf(*sheet.model)) EXPECT_EQ(f->PtrOriginalGC(), ancestor);
    EXPECT_TRUE(Posted(m, "Auto-partitioning face..."));  // the rest was subdivided
    sub.reset();
}

// A failure after the axis cut ends the call as in the planar driver: the working state is
// released and every piece names the input face's ancestor.
TEST(As2AutoSubdividerRvlv3D, FailuresAfterTheAxisCut) {
    struct Case {
        const char* name;
        bool failPost;
        int interruptFrom;
    } cases[] = {{"allocation failure", true, 0}, {"interrupt", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolvedSheet sheet({0, 0, 4, 0, 4, 10, 0, 10});
        ASSERT_TRUE(sheet.face);
        gml_GeometricComponent* ancestor = sheet.face->PtrOriginalGC();
        Milestones m;
        m.failPlanarPost = c.failPost;
        m.interruptFrom = c.interruptFrom;
        as2_AutoSubdividerRvlv3D sub(&kAxis, &kOrigin);
        const gml_FaceGI* faces[] = {sheet.face};
        if (c.failPost) {
            try {
                sub.ApplyAutoPartition(faces, 1, 0);
                ADD_FAILURE() << "no exception";
            } catch (const nex_OutOfMemoryException& e) {
                EXPECT_EQ(e.File(), "as2/impl/as2_AutoSubdividerRvlv3D");
            }
        } else {
            EXPECT_THROW(sub.ApplyAutoPartition(faces, 1, 0), uti_InterruptedException);
        }
        EXPECT_EQ(sub.NumSplits(), 1);
        EXPECT_EQ(sheet.model->NumberOfFaces(), 2);
        EXPECT_EQ(sub.GetNoTransitionFaces(), nullptr);
        EXPECT_EQ(sub.FaceMATable(), nullptr);
        EXPECT_EQ(sub.WorkingFaces().length(), 0);
        for (const gml_FaceGI* f : gml_fixtures::FacesOf(*sheet.model)) EXPECT_EQ(f->PtrOriginalGC(), ancestor);
    }
}

TEST(As2AutoSubdividerRvlv3D, AFaceTouchingTheAxisOnlyAtAVertexCannotBePartitioned) {
    RevolvedSheet sheet({0, 0, 4, -2, 4, 2});
    ASSERT_TRUE(sheet.face);
    as2_AutoSubdividerRvlv3D sub(&kAxis, &kOrigin);
    EXPECT_TRUE(sub.TouchesAxis(sheet.face));
    const gml_FaceGI* faces[] = {sheet.face};
    EXPECT_EQ(mes_reason::Reason([&] { sub.ApplyAutoPartition(faces, 1, 0); }), "Error: failed to auto-partition");
    EXPECT_EQ(sub.GetNoTransitionFaces(), nullptr);
    EXPECT_EQ(sub.NumSplits(), 0);
    EXPECT_NEAR(TotalArea(*sheet.model), 8.0, 1e-6);
}

// The cut point moves to the vertex whose axis distance is nearest d, strictly between 0.5 d and
// 1.33 d; a vertex at 2.4 from the axis takes the cut of a 4-wide strip (d about 2).
TEST(As2AutoSubdividerRvlv3D, TheCutGoesThroughAVertexNearTheStripWidth) {
    RevolvedSheet sheet({0, 0, 4, 0, 4, 10, 2.4, 10.3, 0, 10});
    ASSERT_TRUE(sheet.face);
    {
        as2_AutoSubdividerRvlv3D sub(&kAxis, &kOrigin);
        struct Case {
            double d, x;  // x: where the point (1, 5) goes (1: not moved)
        } cases[] = {{2.0, 2.4}, {1.81, 2.4}, {1.8, 1.0}, {3.5, 4.0}, {4.8, 4.0}, {6.0, 4.0}, {8.0, 1.0}};
        for (const Case& c : cases) {
            gsl_Point p(1, 5, 0);
            sub.SnapToVertexNearAxisDistance(sheet.face, p, c.d);
            EXPECT_DOUBLE_EQ(p.X(), c.x) << c.d;
        }
    }
    as2_AutoSubdividerRvlv3D sub(&kAxis, &kOrigin);
    const gml_FaceGI* faces[] = {sheet.face};
    sub.ApplyAutoPartition(faces, 1, 0);
    const gml_FaceList* strips = sub.GetNoTransitionFaces();
    ASSERT_TRUE(strips);
    ASSERT_GE(strips->NumFaces(), 1);  // the strip, then what the planar subdivision lists
    EXPECT_NEAR(LargestX(strips->GetFace(0)), 2.4, 1e-6);
    EXPECT_NEAR(TotalArea(*sheet.model), 40.0 + 0.3 * 4 / 2, 1e-6);
}

TEST(As2AutoSubdividerRvlv3D, OneMilestonePerFace) {
    std::vector<std::unique_ptr<RevolvedSheet>> sheets;
    std::vector<const gml_FaceGI*> faces;
    for (int i = 0; i < 3; ++i) {
        const double x = 2 + 5 * i;
        sheets.push_back(std::make_unique<RevolvedSheet>(std::vector<double>{x, 0, x + 3, 0, x + 3, 3, x, 3}));
        ASSERT_TRUE(sheets.back()->face);
        faces.push_back(sheets.back()->face);
    }
    as2_AutoSubdividerRvlv3D sub(&kAxis, &kOrigin);
    Milestones m;
    sub.ApplyAutoPartition(faces.data(), 3, 0);
    ASSERT_FALSE(m.events.empty());
    EXPECT_EQ(m.events.front().text.AsStdString(), "Auto-partitioning faces; setting data...");
    std::vector<int> done;
    for (const cmdC_WIPEvent& e : m.events) {
        if (e.text.AsStdString() != "Finished auto-partition face") continue;
        done.push_back(e.done);
        EXPECT_EQ(e.unit.AsStdString(), "faces");
        EXPECT_EQ(e.total, 3);
    }
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.events.back().text.AsStdString(), "Finished auto-partition face");
}

TEST(As2AutoSubdividerRvlv3D, ModuleStartAndStopKeepTheCallersCounter) {
    int counter = 0;
    as2_initialize(counter);
    const int started = counter;  // 1 unless the module was already running
    as2_initialize(counter);
    EXPECT_EQ(counter, started);
    as2_finalize(counter);
    EXPECT_EQ(counter, started);
    as2_finalize(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace CAE_TEST_FILE
