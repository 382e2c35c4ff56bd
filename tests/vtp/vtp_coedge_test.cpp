// The virtual coedge over chains of real coedges: the imprinted plate's bottom edge (three
// straight coedges of lengths 2, 3 and 5 from (0, 0, 0) to (10, 0, 0)), a straight-and-arc
// chain of the filleted block, and stand-in children where the kernel cannot give the case.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Interval.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_TextException.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Messages.h"

namespace CAE_TEST_FILE {

namespace {

// For lengths and parameters that follow from the length tables. Results that go through a kernel
// projection are compared to 1e-7.
constexpr double kTol = 1e-9;

using vtp_fixtures::BackPointerOf;
using vtp_fixtures::VirtualChildLinkOf;
using vtp_fixtures::OriginalOf;

// The order is passed on as given; a list that runs backwards is left for the constructor to turn
// round.
vtp_Coedge::ChildList ListOf(std::initializer_list<gml_CoedgeGI*> coedges) {
    vtp_Coedge::ChildList list;
    for (gml_CoedgeGI* c : coedges) list.append(c);
    return list;
}

// Compares each coordinate to 1e-7, with `what` naming the case in the failure message.
void ExpectPoint(const gsl_Point& p, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(p.X(), x, 1e-7) << what;
    EXPECT_NEAR(p.Y(), y, 1e-7) << what;
    EXPECT_NEAR(p.Z(), z, 1e-7) << what;
}

// Runs the call and checks that it throws the module's exception of that key from this class's
// source file.
template <class F>
void ExpectFailure(F&& call, const char* key, const std::string& what) {
    try {
        call();
        ADD_FAILURE() << what << ": no exception";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), vtp_MessageText(key).AsStdString()) << what;
        // The whole name is compared, so an exception that comes from a child's class or from
        // another virtual component does not pass.
        EXPECT_EQ(std::string(e.File().c_str()), "vtp/impl/vtp_Coedge") << what;
        EXPECT_GT(e.Line(), 0) << what;
    }
}

// The plate with its three bottom coedges and a virtual coedge over them.
class PlateChain : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        // The index is shared by the virtual coedges and outlives a test, so each test starts the
        // foot search at the first child.
        vtp_Coedge::SetCachedChildIndex(0);
        m_Model = vtp_fixtures::ImprintedPlate();
        ASSERT_TRUE(m_Model);
        m_Chain = vtp_fixtures::PlateBottomChain(*m_Model);
        ASSERT_EQ(m_Chain.size(), 3u);
    }
    void TearDown() override {
        // Runs while the model still exists. Each virtual coedge is released before it is deleted,
        // so the children's entities do not keep a pointer to it.
        for (vtp_Coedge* v : m_Virtuals) {
            v->ReleaseChildren(false);
            delete v;
        }
    }
    // TearDown releases and deletes what is made here, so tests must not do so. Several virtual
    // coedges may be made over the same children in one test.
    vtp_Coedge* Make(std::initializer_list<gml_CoedgeGI*> children) {
        m_Virtuals.push_back(new vtp_Coedge(ListOf(children)));
        return m_Virtuals.back();
    }
    vtp_Coedge* Chain() { return Make({m_Chain[0], m_Chain[1], m_Chain[2]}); }

    // The chain's pointers come from this model, which stays alive until TearDown has finished.
    std::unique_ptr<gml_GeometricModel> m_Model;
    std::vector<gml_CoedgeGI*> m_Chain;
    std::vector<vtp_Coedge*> m_Virtuals;
};

TEST_F(PlateChain, ConstructionBuildsTablesIdsAndKind) {
    vtp_Coedge* v = Chain();
    ASSERT_EQ(v->ChildCount(), 3);
    // The running sums of the lengths 2, 3 and 5 are 2, 5 and 10; divided by the total of 10 they
    // give the normalised ends 0.2, 0.5 and 1.
    const double norm[] = {0.2, 0.5, 1.0}, cumulative[] = {2, 5, 10};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v->Child(i), m_Chain[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(v->NormalisedEnds()[i], norm[i], kTol) << i;
        EXPECT_NEAR(v->CumulativeLengths()[i], cumulative[i], kTol) << i;
    }
    EXPECT_NEAR(v->EdgeLength(), 10, kTol);
    // From 0.2 to 0.7 of a chain of length 10 is 5, and swapping the two parameters does not
    // change the sign.
    EXPECT_NEAR(v->EdgeLength(0.2, 0.7), 5, kTol);
    EXPECT_NEAR(v->EdgeLength(0.7, 0.2), 5, kTol);
    // The chain has no kernel edge of its own, so it answers with the entity and the ids of its
    // first child.
    EXPECT_EQ(v->CaxRepresentation().entity, m_Chain[0]->CaxRepresentation().entity);
    EXPECT_EQ(v->GetPersId().first, m_Chain[0]->GetPersId().first);
    EXPECT_EQ(v->GetPersId().second, m_Chain[0]->GetPersId().second);
    EXPECT_EQ(v->GetParentPersId().first, m_Chain[0]->GetParentPersId().first);
    EXPECT_EQ(v->GetParentPersId().second, m_Chain[0]->GetParentPersId().second);
    EXPECT_EQ(v->Type(), 1) << "three pieces of one straight line";
    EXPECT_TRUE(v->Sense());

    // Kind constants.
    EXPECT_EQ(v->CompType(), COEDGE_TYPE);
    EXPECT_EQ(static_cast<int>(v->CompType()), 3);
    EXPECT_EQ(v->TypeMask(), 0x4000u);
    EXPECT_EQ(v->GetGdyType(), 11);
    EXPECT_EQ(v->DynTypeId(), 0x032A0002u);
    EXPECT_EQ(vtp_Coedge::TypeId(), 0x032A0002u);
    EXPECT_TRUE(v->IsVirtual());
    EXPECT_TRUE(v->IsComposite());
    // A virtual coedge over one child is still virtual, but composite only from two children on.
    vtp_Coedge* one = Make({m_Chain[1]});
    EXPECT_TRUE(one->IsVirtual());
    EXPECT_FALSE(one->IsComposite());

    // Ends, box and chain measures.
    gsl_Point p;
    v->StartPoint(p);
    ExpectPoint(p, 0, 0, 0, "start");
    v->EndPoint(p);
    ExpectPoint(p, 10, 0, 0, "end");
    // The kernel's box may be a little larger than the curve, hence the wider tolerance.
    const cax_BBox box = v->GetCaxBox();
    EXPECT_NEAR(box.minX, 0, 1e-6);
    EXPECT_NEAR(box.maxX, 10, 1e-6);
    double length = 0;
    // The centroid is weighted by length: the pieces have their middles at 1, 3.5 and 7.5, and (2
    // * 1 + 3 * 3.5 + 5 * 7.5) / 10 = 5. A plain mean of the three middles would give 4.
    ASSERT_TRUE(v->GetChainMassProp(p, length));
    ExpectPoint(p, 5, 0, 0, "centroid");
    EXPECT_NEAR(length, 10, kTol);
    // An end vertex touches one child, which is the answer. At an inner vertex two children meet,
    // and the result is null.
    EXPECT_EQ(v->GetChildAtVertex(v->StartVertex()), m_Chain[0]);
    EXPECT_EQ(v->GetChildAtVertex(v->EndVertex()), m_Chain[2]);
    EXPECT_EQ(v->GetChildAtVertex(m_Chain[0]->EndVertex()), nullptr) << "an interior vertex";
}

TEST_F(PlateChain, ABackwardsListIsStoredReversedAndOneChildKeepsItsOrder) {
    // Listed from the last piece to the first, so each piece ends where the one before it in the
    // list starts. The constructor notices this and stores the list turned round.
    vtp_Coedge* v = Make({m_Chain[2], m_Chain[1], m_Chain[0]});
    ASSERT_EQ(v->ChildCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v->Child(i), m_Chain[static_cast<std::size_t>(i)]) << i;
    EXPECT_NEAR(v->NormalisedEnds()[0], 0.2, kTol);
    // The entity is that of the first child as stored, not of the first one in the list that was
    // passed.
    EXPECT_EQ(v->CaxRepresentation().entity, m_Chain[0]->CaxRepresentation().entity);

    // With a single child there is no neighbour to tell the direction from, so the list is taken
    // as it is.
    vtp_Coedge* one = Make({m_Chain[2]});
    EXPECT_EQ(one->Child(0), m_Chain[2]);
    EXPECT_NEAR(one->EdgeLength(), 5, kTol);
}

TEST_F(PlateChain, BackPointersAndChildLinksFollowTheIntegrator) {
    vtp_Coedge* v = Chain();
    for (gml_CoedgeGI* c : m_Chain) {
        EXPECT_EQ(BackPointerOf(c), v) << "a kernel lookup of a child yields the virtual coedge";
        EXPECT_EQ(VirtualChildLinkOf(c), c);
    }
    // After this call the chain is its own original, and its children record it as theirs too.
    v->SetOriginalGC(v, false);
    for (gml_CoedgeGI* c : m_Chain) {
        EXPECT_EQ(c->PtrOriginalGC(), v);
        EXPECT_EQ(BackPointerOf(c), v) << "setting the original keeps the children claimed";
        EXPECT_EQ(OriginalOf(c), v);
    }

    // A child whose index is negative is passed over.
    const int index = m_Chain[1]->GetGCIndex();
    // Only the middle child is marked, so one release call shows both behaviours side by side.
    m_Chain[1]->SetGCIndex(-1);
    v->ReleaseChildren(true);
    EXPECT_EQ(BackPointerOf(m_Chain[1]), v);
    // The two released children name themselves again, but keep the chain's original and a link
    // back to the chain.
    for (gml_CoedgeGI* c : {m_Chain[0], m_Chain[2]}) {
        EXPECT_EQ(BackPointerOf(c), c);
        EXPECT_EQ(OriginalOf(c), v->PtrOriginalGC());
        EXPECT_EQ(VirtualChildLinkOf(c), v);
    }
    // Put back before the next release, which has to reach all three children.
    m_Chain[1]->SetGCIndex(index);

    // With false the links are cleared, also those that the release with true had turned to the
    // chain.
    v->ReleaseChildren(false);
    for (gml_CoedgeGI* c : m_Chain) {
        EXPECT_EQ(BackPointerOf(c), c);
        EXPECT_EQ(VirtualChildLinkOf(c), nullptr);
    }
    // Claiming works after a full release, since the chain still holds its list of children.
    v->ClaimChildren();
    for (gml_CoedgeGI* c : m_Chain) {
        EXPECT_EQ(BackPointerOf(c), v);
        EXPECT_EQ(VirtualChildLinkOf(c), c);
    }
    // Only the links go. The entities still name the chain until TearDown releases them.
    v->ForgetChildren();
    for (gml_CoedgeGI* c : m_Chain) {
        EXPECT_EQ(BackPointerOf(c), v);
        EXPECT_EQ(VirtualChildLinkOf(c), nullptr);
    }
}

// Each query is asked with both senses. Turning the sense mirrors the parameter, t becoming 1 - t,
// while the stored order of the children stays the same.
TEST_F(PlateChain, EvaluationWithEitherSense) {
    vtp_Coedge* v = Chain();
    struct Case {
        bool sense;
        double rangeStart, rangeEnd;
        double positionAt035;    // x of EvaluatePosition (0.35)
        double paramOf7;         // EvaluateParameter of (7, 0, 0)
        double paramOfStart;     // of (0, 0, 0)
        double paramOfVertex2;   // of the vertex at (2, 0, 0)
    };
    // With sense true 0.35 lies at x = 3.5 and x = 7 has the parameter 0.7. With sense false 0.35
    // is measured from the far end, giving x = 6.5, and x = 7 has the parameter 0.3.
    const Case cases[] = {{true, 0, 1, 3.5, 0.7, 0, 0.2}, {false, 1, 0, 6.5, 0.3, 1, 0.8}};
    // The vertex at (2, 0, 0), where the first two pieces meet. A vertex query needs such a
    // junction.
    const gml_VertexGI* junction = m_Chain[0]->EndVertex();
    ASSERT_NE(junction, nullptr);
    for (const Case& c : cases) {
        const std::string what = c.sense ? "sense true" : "sense false";
        v->SetSense(c.sense);
        EXPECT_EQ(v->IncreasingParameter(), c.sense) << what;
        gsl_Point range;
        // The range comes back in a point: start in X, end in Y and zero in Z. With sense false
        // the start is the larger number.
        v->ParameterRange(range);
        EXPECT_EQ(range.X(), c.rangeStart) << what;
        EXPECT_EQ(range.Y(), c.rangeEnd) << what;
        EXPECT_EQ(range.Z(), 0.0) << what;
        gsl_Point p;
        v->EvaluatePosition(p, 0.35);
        ExpectPoint(p, c.positionAt035, 0, 0, what);
        v->EvaluatePosition(p, 0);
        ExpectPoint(p, c.sense ? 0 : 10, 0, 0, what + " at 0");
        EXPECT_NEAR(v->EvaluateParameter(gsl_Point(7, 0, 0)), c.paramOf7, 1e-7) << what;
        EXPECT_NEAR(v->EvaluateParameter(gsl_Point(0, 0, 0)), c.paramOfStart, kTol) << what;
        EXPECT_NEAR(v->EvaluateParameter(junction), c.paramOfVertex2, kTol) << what;
        // The point query has to agree with the vertex query at a junction, although two children
        // contain the point.
        EXPECT_NEAR(v->EvaluateParameter(gsl_Point(2, 0, 0)), c.paramOfVertex2, 1e-7) << what << " junction point";
        // A parameter given on a child maps linearly into the child's share.
        gsl_Point childRange;
        m_Chain[2]->ParameterRange(childRange);
        // The middle of the last child's own range. That child covers 0.5 to 1 of the chain, so
        // its middle is at 0.75, or at 0.25 with the sense turned.
        const double mid = (childRange.X() + childRange.Y()) / 2;
        EXPECT_NEAR(v->EvaluateParameter(m_Chain[2], mid), c.sense ? 0.75 : 0.25, 1e-7) << what;
        v->EvaluateMidPoint(p);
        ExpectPoint(p, 5, 0, 0, what + " mid point");
        gsl_Vector tangent;
        // Only the sign of x is checked. It stays positive for both senses, so a caller who needs
        // the direction of increasing parameter must take the sense into account.
        v->EvaluateTangent(tangent, 0.35);
        EXPECT_GT(tangent.GetX(), 0) << what << ": the child's own direction, not reversed";
    }
    // The checks below assume the forward sense, and the loop ended with the other one.
    v->SetSense(true);

    double local = 0;
    // 0.35 of the chain is a length of 3.5, which falls in the middle piece (2 to 5), 1.5 after
    // its start. The local parameter is in the child's own range, so it is checked through the arc
    // length.
    const gml_CoedgeGI* child = v->GetChildAndLocalParam(0.35, local);
    EXPECT_EQ(child, m_Chain[1]);
    gsl_Point childRange;
    m_Chain[1]->ParameterRange(childRange);
    EXPECT_NEAR(m_Chain[1]->EdgeLength(childRange.X(), local), 1.5, 1e-7) << "arc length from the child's start";

    // Starts at length 2 (0.2 of 10), goes on by 3 and arrives at 5, which is the parameter 0.5.
    EXPECT_NEAR(v->LengthParam(0.2, 3), 0.5, kTol);
    gsl_Point foot;
    double t = 0;
    // The point lies 0.1 beside the chain; its foot is at x = 8.
    ASSERT_TRUE(v->FootParam(gsl_Point(8, 0.1, 0), gsl_Point(), foot, t, false));
    EXPECT_NEAR(t, 0.8, 1e-7);
    ExpectPoint(foot, 8, 0, 0, "foot");
}

// Arguments outside what a virtual coedge can answer must throw the sanity text, not return a
// number that looks usable.
TEST_F(PlateChain, SanityFailuresThrowTheModuleText) {
    vtp_Coedge* v = Chain();
    vtp_Coedge* one = Make({m_Chain[1]});
    const gml_VertexGI* start = v->StartVertex();
    const gml_VertexGI* end = v->EndVertex();
    // The vertex overload accepts only junctions between children. The chain's own ends throw
    // here, although the point overload answers 0 and 1 for the same places.
    ExpectFailure([&] { v->EvaluateParameter(start); }, vtp_kFailedSanityCheck, "chain start vertex");
    ExpectFailure([&] { v->EvaluateParameter(end); }, vtp_kFailedSanityCheck, "chain end vertex");
    // One child has no junctions, so both its own start and a vertex between two pieces of the
    // plate are refused.
    ExpectFailure([&] { one->EvaluateParameter(one->StartVertex()); }, vtp_kFailedSanityCheck, "one child");
    ExpectFailure([&] { one->EvaluateParameter(m_Chain[0]->EndVertex()); }, vtp_kFailedSanityCheck,
                  "one child, vertex between pieces");
    ExpectFailure([&] { v->EvaluateParameter(m_Chain[0], 1e6); },
                  vtp_kFailedSanityCheck, "child parameter far outside its range");
    gsl_Point range;
    m_Chain[2]->ParameterRange(range);
    // Mapped linearly this would give 0.5 - 0.25 = 0.25, a valid place on the chain. It must still
    // throw, so the check has to be made against the child's own range and not against 0 to 1.
    const double before = range.X() - 0.5 * (range.Y() - range.X());
    ExpectFailure([&] { v->EvaluateParameter(m_Chain[2], before); }, vtp_kFailedSanityCheck,
                  "child parameter half a child before its start");
    ExpectFailure(
        [&] {
            double local = 0;
            // The chain's parameters end at 1, so 1.5 belongs to no child.
            v->GetChildAndLocalParam(1.5, local);
        },
        vtp_kFailedSanityCheck, "chain parameter beyond the chain");
    ExpectFailure(
        [&] {
            gsl_Interval range;
            v->PcurveParamRange(range);
        },
        vtp_kFailedSanityCheck, "pcurve range of a chain");
    ExpectFailure(
        [&] {
            gsl_Point uv;
            v->EvalPcurvePositionUV(uv, 0.5);
        },
        vtp_kFailedSanityCheck, "pcurve position of a chain");
    // A coedge that is no child, nor on a child's edge.
    gml_CoedgeGI* stranger = vtp_fixtures::CoedgeFromTo(*m_Model, gsl_Point(10, 0, 0), gsl_Point(10, 4, 0));
    // The side edge may run either way in the model, so the other direction is tried when the
    // first finds nothing.
    if (!stranger) stranger = vtp_fixtures::CoedgeFromTo(*m_Model, gsl_Point(10, 4, 0), gsl_Point(10, 0, 0));
    ASSERT_NE(stranger, nullptr);
    ExpectFailure([&] { v->EvaluateParameter(stranger, 0.0); }, vtp_kFailedSanityCheck, "not a child");
    ExpectFailure([] { vtp_Coedge empty{vtp_Coedge::ChildList()}; }, vtp_kFailedSanityCheck, "no children");
    // The copy below fails for want of an integrator, so the test first makes sure that the model
    // has none.
    ASSERT_EQ(m_Model->GetVirtualCompIntegrator(), nullptr);
    // The delete is reached only when Clone does not throw, and then frees the copy.
    ExpectFailure([&] { delete v->Clone(*m_Model, cax_ENTITY{nullptr}); }, vtp_kFailedSanityCheck,
                  "a copy target without an integrator");
}

// Containment gives 0 on the chain, 2 at its ends and 1 off it. The closest point is held to the
// chain, and the facets are one polyline over the children.
TEST_F(PlateChain, ContainmentClosestPointAndFacets) {
    vtp_Coedge* v = Chain();
    struct Case {
        gsl_Point p;
        int code;
    };
    // x = 2 and x = 5 are end points of their children, yet count as inside the chain. Only x = 0
    // and x = 10 are its ends.
    const Case cases[] = {{gsl_Point(2, 0, 0), 0}, {gsl_Point(5, 0, 0), 0}, {gsl_Point(7, 0, 0), 0},
                          {gsl_Point(0, 0, 0), 2}, {gsl_Point(10, 0, 0), 2}, {gsl_Point(5, 1, 0), 1},
                          {gsl_Point(11, 0, 0), 1}};
    for (const Case& c : cases)
        EXPECT_EQ(v->PointContainment(&c.p), c.code) << c.p.X() << ", " << c.p.Y();
    // A null point is answered as lying off the chain.
    EXPECT_EQ(v->PointContainment(nullptr), 1);

    // Any distance is answered, as the real coedge would (2,000,000 units away here).
    gsl_Point closest;
    ASSERT_TRUE(v->GetClosestPoint(gsl_Point(5, 2e6, 0), closest));
    ExpectPoint(closest, 5, 0, 0, "far point");
    // The closest point stops at the chain's end, whereas FootParam finds no foot for a point
    // beyond it.
    ASSERT_TRUE(v->GetClosestPoint(gsl_Point(-3, 1, 0), closest));
    ExpectPoint(closest, 0, 0, 0, "beyond the start");

    // The whole chain as one polyline with its virtual parameters, in either direction.
    for (const auto& interval : {std::pair<double, double>{0, 1}, {1, 0}}) {
        cls_xo1DArrayList<gsl_Point> points;
        cow_List<float> params;
        v->GetIntervalFacets(interval.first, interval.second, 0.01, points, params);
        // Three straight pieces need their two junctions and two ends, so four points are the
        // least. Each point has one parameter.
        ASSERT_GE(points.Count(), 4u);
        ASSERT_EQ(static_cast<std::size_t>(params.Size()), points.Count());
        ExpectPoint(points.Items().front(), 0, 0, 0, "first facet point");
        ExpectPoint(points.Items().back(), 10, 0, 0, "last facet point");
        EXPECT_NEAR(params.First(), 0.0f, 1e-6);
        EXPECT_NEAR(params.Last(), 1.0f, 1e-6);
        // The chain is straight and 10 long, so the parameter of a point is its x / 10. The
        // parameters are floats, hence 1e-6.
        for (std::size_t i = 0; i < points.Count(); ++i)
            EXPECT_NEAR(params[static_cast<int>(i)], points.Items()[i].X() / 10, 1e-6) << i;
    }
    // Facets are given for the whole chain only; a part of it throws the text for an unsupported
    // function.
    ExpectFailure(
        [&] {
            cls_xo1DArrayList<gsl_Point> points;
            cow_List<float> params;
            v->GetIntervalFacets(0, 0.5, 0.01, points, params);
        },
        vtp_kUnsupportedFunctionCalled, "part of the chain");
}

TEST_F(PlateChain, CircleIntersectIsTheRealCoedgesOnOneChildOnly) {
    // The radius is a vector of length 0.5 in the circle's plane, whose normal is z.
    const gsl_Vector normal(0, 0, 1), radius(0.5, 0, 0);
    const gsl_Point centre(3, 0, 0);
    gsl_Point** real = nullptr;
    // The real coedge's own answer is the reference for the virtual coedge over that one child.
    const int n = m_Chain[1]->CircleIntersect(normal, centre, radius, real);
    ASSERT_EQ(n, 2) << "the circle crosses the middle piece at x = 2.5 and 3.5";
    vtp_Coedge* one = Make({m_Chain[1]});
    gsl_Point** found = nullptr;
    ASSERT_EQ(one->CircleIntersect(normal, centre, radius, found), n);
    // The points are compared in order, and each is freed here: the caller owns the points as well
    // as the two arrays that hold them.
    for (int i = 0; i < n; ++i) {
        ExpectPoint(*found[i], real[i]->X(), real[i]->Y(), real[i]->Z(), "intersection");
        delete found[i];
        delete real[i];
    }
    mem_Free(found);
    mem_Free(real);

    // With more than one child the intersection is not supported, for a circle or for a sphere.
    vtp_Coedge* chain = Chain();
    ExpectFailure(
        [&] {
            gsl_Point** points = nullptr;
            chain->CircleIntersect(normal, centre, radius, points);
        },
        vtp_kUnsupportedFunctionCalled, "circle on a chain");
    ExpectFailure(
        [&] {
            gsl_Point** points = nullptr;
            chain->SphereIntersect(centre, 0.5, points);
        },
        vtp_kUnsupportedFunctionCalled, "sphere on a chain");
}

// The chain's modification id is the virtual-topology id its children share as child marks.
TEST_F(PlateChain, ModOpIdIsTheChildrensCommonMark) {
    vtp_Coedge* v = Chain();
    // Puts the id on the coedge's entity as a virtual-topology mark through a list of one id, and
    // expects the result 0. The assertion leaves only this lambda, not the test.
    auto markChild = [](const gml_GeometricComponent* gc, int id) {
        int ids[1] = {id};
        cax_IntArray list{1, ids};
        cax_ENTITY e = gc->CaxRepresentation();
        ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &list, 1, 6, 11, 1, 2), 0);
    };
    markChild(m_Chain[0], 1000);
    markChild(m_Chain[1], 1000);
    // Two of three children carry the id at this point, which is not enough: the chain answers as
    // its first child does.
    EXPECT_EQ(v->GetModOpId(), m_Chain[0]->GetModOpId()) << "a child without the mark: the entity's own";
    EXPECT_EQ(v->GetMaskedModOpId(), m_Chain[0]->GetMaskedModOpId());
    markChild(m_Chain[2], 1000);
    // With the third mark in place the children agree on 1000, and the chain, made before any of
    // the marks, reports it.
    EXPECT_EQ(v->GetModOpId(), 1000);
    EXPECT_EQ(v->GetMaskedModOpId(), 2000) << "the entity carries no flagged modification";
    // Passing true skips the common mark and gives the first child's answer.
    EXPECT_EQ(v->GetModOpId(true), m_Chain[0]->GetModOpId(true)) << "the base asked for";
    // For one child its own id is the answer, even though that child is marked.
    EXPECT_EQ(Make({m_Chain[1]})->GetModOpId(), m_Chain[1]->GetModOpId()) << "one child";
}

// Feet beside the chain lie on it; beyond its ends there is none. A point off the chain is
// mapped through its foot.
TEST_F(PlateChain, FootParamBesideAndBeyondTheChain) {
    vtp_Coedge* v = Chain();
    struct Case {
        gsl_Point p;
        bool found;
        double t, footX;
    };
    // Where a foot exists, t is its x divided by the chain's length of 10; the distance from the
    // chain does not matter. For the cases without a foot the last two numbers are not used.
    const Case cases[] = {{gsl_Point(5, 3, 0), true, 0.5, 5},     {gsl_Point(1, -2, 0), true, 0.1, 1},
                          {gsl_Point(9.5, 0, 1), true, 0.95, 9.5}, {gsl_Point(11, 0, 0), false, 0, 0},
                          {gsl_Point(-1, 0.5, 0), false, 0, 0},   {gsl_Point(3.5, 0, 0), true, 0.35, 3.5},
                          // Past an end by less than the point tolerance: the child's foot, which
                          // the chain takes as its end, though the child's own parameter is a
                          // little beyond its range.
                          {gsl_Point(10 + 5e-7, 0.2, 0), true, 1.0, 10 + 5e-7},
                          {gsl_Point(-5e-7, 0.3, 0), true, 0.0, -5e-7}};
    // The search starts at each child in turn, since the answer must not depend on where the last
    // search ended.
    for (int start : {0, 1, 2})
        for (const Case& c : cases) {
            vtp_Coedge::SetCachedChildIndex(start);
            gsl_Point foot;
            // Not a valid parameter, so a call that reports success without setting t would be
            // caught.
            double t = -1;
            const std::string what = std::to_string(c.p.X()) + ", " + std::to_string(c.p.Y()) + " from child " +
                                     std::to_string(start);
            ASSERT_EQ(v->FootParam(c.p, gsl_Point(), foot, t, false), c.found) << what;
            // Without a foot neither the point nor the parameter has a meaning to check.
            if (!c.found) continue;
            EXPECT_NEAR(t, c.t, 1e-7) << what;
            ExpectPoint(foot, c.footX, 0, 0, what);
        }
    EXPECT_NEAR(v->EvaluateParameter(gsl_Point(7, 0.5, 0)), 0.7, 1e-7) << "no child holds the point: its foot";
    // The point is on no child and has no foot either, so no parameter is left to give.
    ExpectFailure([&] { v->EvaluateParameter(gsl_Point(12, 1, 0)); }, vtp_kFailedSanityCheck, "no foot");
}

// A polyline mesh of two nodes (the coedge's ends) with one edge record tagged with the coedge.
cax_DisplayMesh* EdgeMesh(const gml_CoedgeGI& c) {
    // The mesh is allocated with mem_Malloc and then initialised for two nodes and one edge
    // record.
    auto* m = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    cax_DisplayMesh_Init(m, 2, 0, 1);
    gsl_Point a, b;
    c.StartPoint(a);
    c.EndPoint(b);
    const double pa[3] = {a.X(), a.Y(), a.Z()}, pb[3] = {b.X(), b.Y(), b.Z()};
    cax_DisplayMesh_SetNode(m, 0, pa, nullptr, nullptr);
    cax_DisplayMesh_SetNode(m, 1, pb, nullptr, nullptr);
    // Returns the record's array of node indices, which has to be filled in: 0 for the start and 1
    // for the end. The record carries the coedge's entity, by which it can be found again.
    int* nodes = cax_DisplayMesh_SetEdgeData(m, 0, 2, c.CaxRepresentation().entity);
    nodes[0] = 0;
    nodes[1] = 1;
    return m;
}

TEST_F(PlateChain, DisplayMeshesMergeIntoOnePolyline) {
    EXPECT_EQ(Chain()->GetDisplayMesh(), nullptr) << "children without display meshes give none";
    // The test keeps no pointer to these meshes; they are reached through the coedges from here
    // on.
    for (gml_CoedgeGI* c : m_Chain) c->SetDisplayMesh(EdgeMesh(*c));
    // A second chain is made now that the children have meshes; the one above was asked while they
    // had none.
    vtp_Coedge* v = Chain();
    const cax_DisplayMesh* merged = v->GetDisplayMesh();
    ASSERT_NE(merged, nullptr);
    // Three meshes of two nodes each make six. The nodes at the junctions are not joined, so x = 2
    // and x = 5 appear twice below.
    EXPECT_EQ(merged->nodeCount, 6);
    ASSERT_EQ(merged->edgeCount, 3);
    // The merged record is found under the first child's entity, which is also the entity of the
    // chain.
    const int first = cax_DisplayMesh_FindEdge(merged, m_Chain[0]->CaxRepresentation().entity);
    ASSERT_GE(first, 0);
    ASSERT_EQ(merged->edgeNodeCounts[first], 6) << "the first child's record runs along the whole chain";
    const double xs[] = {0, 2, 2, 5, 5, 10};
    // Each node takes three numbers in the positions, so 3 times the node's index gives its x.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(merged->positions[3 * merged->edgeNodes[first][i]], xs[i], 1e-6) << i;
    // The records stay in the mesh, so edgeCount is still 3, but those of the second and third
    // child hold no nodes.
    for (int e = 0; e < merged->edgeCount; ++e) {
        if (e == first) continue;
        EXPECT_EQ(merged->edgeNodeCounts[e], 0) << "the other children's records are emptied";
    }
    // Merging works on a copy: each child still has its own mesh with its two nodes.
    for (gml_CoedgeGI* c : m_Chain) {
        ASSERT_NE(c->GetDisplayMesh(), nullptr) << "the children keep their own meshes";
        EXPECT_EQ(c->GetDisplayMesh()->edgeNodeCounts[0], 2);
    }
}

// The foot search starts from the child that answered last, shared by every virtual coedge; an
// index beyond the coedge searched starts it at the first child again.
TEST_F(PlateChain, CachedChildIndexIsResetWhenItDoesNotFit) {
    // Two chains of different length share the one index, which makes a value left by the longer
    // one too large for the shorter.
    vtp_Coedge* three = Chain();
    vtp_Coedge* two = Make({m_Chain[0], m_Chain[1]});
    gsl_Point foot;
    double t = 0;
    // x = 8 lies on the third piece, so the search leaves the index at 2.
    ASSERT_TRUE(three->FootParam(gsl_Point(8, 0, 0), gsl_Point(), foot, t, false));
    EXPECT_NEAR(t, 0.8, 1e-7);
    EXPECT_EQ(vtp_Coedge::CachedChildIndex(), 2);

    // Index 2 does not exist in a chain of two, so the search begins at child 0. This chain is 5
    // long, and x = 1 gives 1 / 5 = 0.2.
    ASSERT_TRUE(two->FootParam(gsl_Point(1, 0, 0), gsl_Point(), foot, t, false));
    EXPECT_NEAR(t, 0.2, 1e-7);
    EXPECT_EQ(vtp_Coedge::CachedChildIndex(), 0);
    // x = 4 is on the second piece and gives 4 / 5 = 0.8; the index moves to 1.
    ASSERT_TRUE(two->FootParam(gsl_Point(4, 0, 0), gsl_Point(), foot, t, false));
    EXPECT_NEAR(t, 0.8, 1e-7);
    EXPECT_EQ(vtp_Coedge::CachedChildIndex(), 1);

    // A negative index is no child either and must not be used to read the list.
    vtp_Coedge::SetCachedChildIndex(-5);
    ASSERT_TRUE(three->FootParam(gsl_Point(9, 0, 0), gsl_Point(), foot, t, false));
    EXPECT_NEAR(t, 0.9, 1e-7);
    EXPECT_EQ(vtp_Coedge::CachedChildIndex(), 2);
}

// A stand-in child over a real coedge's entity whose answers the test chooses, counting the
// point queries it is asked.
class StandInCoedge : public gml_CoedgeGI {
public:
    // Shares the real coedge's model and entity, so lengths, ends and geometry stay those of the
    // plate, and only the overridden answers are chosen by the test.
    StandInCoedge(const gml_CoedgeGI& real, int facetPoints, bool seam, bool closed, int edgeType)
        : gml_CoedgeGI(*real.Model(), real.CaxRepresentation()),
          m_FacetPoints(facetPoints),
          m_Seam(seam),
          m_Closed(closed),
          m_EdgeType(edgeType) {}
    // Counts the call and then answers as the real coedge does, so the count changes no result.
    double EvaluateParameter(const gsl_Point& p) const override {
        ++m_PointQueries;
        return gml_CoedgeGI::EvaluateParameter(p);
    }
    int PointContainment(const gsl_Point* p) const override {
        ++m_PointQueries;
        return gml_CoedgeGI::PointContainment(p);
    }
    // Only the number of points is of use here; their positions are made up.
    void GetFacets(double, cls_xo1DArrayList<gsl_Point>& points) const override {
        points.Items().clear();
        for (int i = 0; i < m_FacetPoints; ++i) points.Items().emplace_back(i, 0, 0);
    }
    bool IsSeam() const override { return m_Seam; }
    bool IsCurveClosed() const override { return m_Closed; }
    int GetEdgeType(const gml_CellGI&, double, double) const override { return m_EdgeType; }
    int PointQueries() const { return m_PointQueries; }

private:
    int m_FacetPoints;
    bool m_Seam, m_Closed;
    int m_EdgeType;
    // Mutable because the queries that count it are const.
    mutable int m_PointQueries = 0;
};

TEST_F(PlateChain, ChildAnswersCombine) {
    auto block = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(block);
    ASSERT_TRUE(block->Recreate()) << "attaches the block's cell";
    const gml_CellGI* cell = block->GetCell(1);
    ASSERT_NE(cell, nullptr);

    struct Case {
        bool seam[3], closed[3];
        int edgeType[3];
        bool isSeam, isClosed;
        int type;
    };
    // The chain is a seam only if every child is, and closed as soon as one child is. The edge
    // type is the children's common one, or 3 when they differ: {2, 2, 0} gives 3 just as {1, 2,
    // 1} does.
    const Case cases[] = {
        {{true, true, true}, {false, false, false}, {1, 1, 1}, true, false, 1},
        {{true, false, true}, {false, true, false}, {1, 2, 1}, false, true, 3},
        {{false, false, false}, {false, false, true}, {0, 0, 0}, false, true, 0},
        {{false, false, true}, {false, false, false}, {2, 2, 0}, false, false, 3},
    };
    const int facets[] = {4, 3, 5};
    for (const Case& c : cases) {
        // Declared before the virtual coedge, so the children are destroyed after it.
        std::vector<std::unique_ptr<StandInCoedge>> kids;
        for (int i = 0; i < 3; ++i)
            kids.push_back(std::make_unique<StandInCoedge>(*m_Chain[static_cast<std::size_t>(i)], facets[i],
                                                           c.seam[i], c.closed[i], c.edgeType[i]));
        vtp_Coedge v(ListOf({kids[0].get(), kids[1].get(), kids[2].get()}));
        EXPECT_EQ(v.IsSeam(), c.isSeam);
        EXPECT_EQ(v.IsCurveClosed(), c.isClosed);
        EXPECT_EQ(v.GetEdgeType(*cell, 10, 10), c.type);

        // Facets: every child after the first without its first point.
        cls_xo1DArrayList<gsl_Point> points;
        v.GetFacets(0.01, points);
        // 4 + 3 + 5 points, less the first point of the second and third child, where the pieces
        // meet: 12 - 2 = 10.
        EXPECT_EQ(points.Count(), 10u);

        // The chain's own ends are answered without asking any child.
        for (bool sense : {true, false}) {
            v.SetSense(sense);
            // Compared exactly, because the chain's ends return 0 or 1 directly and nothing is
            // computed.
            EXPECT_EQ(v.EvaluateParameter(gsl_Point(0, 0, 0)), sense ? 0.0 : 1.0);
            EXPECT_EQ(v.EvaluateParameter(gsl_Point(10, 0, 0)), sense ? 1.0 : 0.0);
        }
        // A count above 0 would mean that an end point, or one of the earlier calls, went to a
        // child's projection or containment test.
        for (const auto& k : kids) EXPECT_EQ(k->PointQueries(), 0);
        v.ReleaseChildren(false);
    }
    // The stand-ins took over the entities' back pointers: give them back to the model's coedges.
    for (gml_CoedgeGI* c : m_Chain) c->SetOriginalGC(c->PtrOriginalGC(), false);
}

// The filleted block's side face x = 0 runs straight up its front edge and then round the arc of
// the fillet: a chain over two different curves.
TEST(VtpCoedgeCurves, StraightAndArcChainHasCurveType4) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    const std::vector<gml_CoedgeGI*> chain = vtp_fixtures::FilletedSideChain(*model);
    // The side has three pieces; the tests below use the first two, where the straight line meets
    // the arc.
    ASSERT_EQ(chain.size(), 3u);
    gml_CoedgeGI *straight = chain[0], *arc = chain[1];

    {
        vtp_Coedge v(ListOf({straight, arc}));
        // Children on different curves give type 4, and with no curve in common the queries for a
        // centre, a ratio or a period have no answer.
        EXPECT_EQ(v.Type(), 4);
        EXPECT_FALSE(v.CommonCurve(*arc));
        gsl_Point centre;
        EXPECT_FALSE(v.ArcCenter(centre));
        double ratio = 0;
        EXPECT_FALSE(v.RadiusRatio(ratio));
        EXPECT_FALSE(v.IsCurvePeriodic());
        EXPECT_FALSE(v.IsPeriodic());
        // Lengths still add up, whatever the types of the curves.
        EXPECT_NEAR(v.EdgeLength(), straight->EdgeLength() + arc->EdgeLength(), 1e-9);

        // One child keeps the real coedge's own curve data.
        vtp_Coedge one(ListOf({arc}));
        EXPECT_EQ(one.Type(), 2);
        gsl_Point real;
        ASSERT_TRUE(arc->ArcCenter(real));
        ASSERT_TRUE(one.ArcCenter(centre));
        ExpectPoint(centre, real.X(), real.Y(), real.Z(), "arc centre");
        // These locals are not cleaned up by a fixture, so both are released by hand before they
        // are destroyed.
        one.ReleaseChildren(false);
        v.ReleaseChildren(false);
    }
}

// The block's top face split at x = 3 splits its front top edge too: the two top-face coedges of
// that edge and their two partners on the front face make two partner chains.
TEST(VtpCoedgePartners, PartnerChainsMeetAcrossTheirEdge) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    // The front top edge runs from a to b and is split at m, where the top face is split.
    const gsl_Point a(0, 0, 10), m(3, 0, 10), b(10, 0, 10);
    const gml_FaceGI* left = vtp_fixtures::FaceContaining(*model, gsl_Point(1, 5, 10));
    const gml_FaceGI* right = vtp_fixtures::FaceContaining(*model, gsl_Point(6, 5, 10));
    // Each piece has a coedge on the top and one on the front, so the face is given to pick the
    // right one. The two top pieces lie on different faces, left and right of the split.
    gml_CoedgeGI* top0 = vtp_fixtures::CoedgeFromTo(*model, a, m, left);
    gml_CoedgeGI* top1 = vtp_fixtures::CoedgeFromTo(*model, m, b, right);
    const gml_FaceGI* front = vtp_fixtures::FaceContaining(*model, gsl_Point(5, 0, 5));
    // Partners run in opposite directions, so the front chain goes from b through m to a. Its
    // first coedge is therefore the partner of the second one on the top.
    gml_CoedgeGI* front0 = vtp_fixtures::CoedgeFromTo(*model, b, m, front);
    gml_CoedgeGI* front1 = vtp_fixtures::CoedgeFromTo(*model, m, a, front);
    ASSERT_TRUE(top0 && top1 && front0 && front1);
    // The coedge that follows the top chain at b and belongs to no chain; it serves as the real
    // neighbour in the checks below.
    gml_CoedgeGI* after = const_cast<gml_CoedgeGI*>(top1->Next());
    ASSERT_NE(after, nullptr);

    vtp_Coedge onTop(ListOf({top0, top1}));
    vtp_Coedge onFront(ListOf({front0, front1}));
    EXPECT_EQ(onTop.NextOnEdge(), &onFront) << "the partner's back pointer names its virtual coedge";
    EXPECT_EQ(onFront.NextOnEdge(), &onTop);

    double angle = -1, real = -1;
    // top0 and front1 are partners on the first piece, so their angle is the reference for the two
    // chains.
    ASSERT_TRUE(top0->ApproxAngleBetweenFaces(*front1, real));
    ASSERT_TRUE(onTop.ApproxAngleBetweenFaces(onFront, angle));
    EXPECT_NEAR(angle, real, 1e-9);
    EXPECT_FALSE(onTop.ApproxAngleBetweenFaces(*after, angle)) << "the other coedge is not virtual";

    // The chain's next coedge is the one after its last child.
    EXPECT_EQ(onTop.Next(), after);
    const gml_VertexGI* common = nullptr;
    // The chain ends at b, where its neighbour starts, so that is the vertex they share.
    ASSERT_TRUE(onTop.CommonVertex(after, common));
    EXPECT_EQ(common, after->StartVertex());
    // The two chains have both end vertices in common but lie on the same edge, so no single
    // common vertex is given and the output is set to null.
    EXPECT_FALSE(onTop.CommonVertex(&onFront, common));
    EXPECT_EQ(common, nullptr);

    // Both chains are released before they go out of scope, so no entity of the model is left
    // naming a local.
    onTop.ReleaseChildren(false);
    onFront.ReleaseChildren(false);
}

}  // namespace

}  // namespace CAE_TEST_FILE
