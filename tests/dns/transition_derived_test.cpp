// Face transition grading and densities derived from the density of an original edge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "aci/impl/aci_caxBackPointer.h"
#include "app/gsl/gsl_Vector.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns_models.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using dns_test::Model;

using dns_test::Reason;

// A face object over the same kernel face that counts its curvature evaluations.
class CountingFace : public dns_test::StandIn<gml_FaceGI> {
public:
    using StandIn::StandIn;
    // The call is counted and then passed on to the gml_FaceGI version, so the caller gets the
    // curvatures of the real face and only the tally is new.
    void EvalPrincipalCurvature(const gsl_Point& p, double& k1, double& k2) const override {
        ++calls;
        gml_FaceGI::EvalPrincipalCurvature(p, k1, k2);
    }
    // Mutable because the counted method is const and has to stay an override.
    mutable int calls = 0;
};

std::unique_ptr<CountingFace> Counting(gml_GeometricModel& model, const gml_FaceGI& face) {
    return dns_test::Over<CountingFace>(model, face);
}

class Transition : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
};

// The circle of the cylinder's base and the cylinder's side face.
struct CylinderEdge {
    // All three pointers start null, and null means not found. A set coedge implies a set side,
    // because both are assigned together.
    gml_CoedgeGI* coedge = nullptr;
    const gml_FaceGI* side = nullptr;
    const gml_FaceGI* plane = nullptr;
};

// Takes the first coedge of Type() 2 whose face is also of Type() 2, then looks for the flat
// neighbour on the same edge. The pointers lead into the model, so m must outlive the result.
CylinderEdge FindCylinderEdge(Model& m) {
    CylinderEdge out;
    for (gml_CoedgeGI* c : m.Coedges()) {
        if (c->Type() != 2 || !c->GetFacePtr()) continue;
        if (c->GetFacePtr()->Type() == 2 && !out.coedge) {
            out.coedge = c;
            out.side = c->GetFacePtr();
        }
    }
    // NextOnEdge() runs round the coedges that share the edge. The walk ends on null or on return
    // to the start, so it copes with an open chain as well as a ring. If no face of Type() 1 turns
    // up, plane stays null.
    if (out.coedge)
        for (gml_CoedgeGI* p = out.coedge->NextOnEdge(); p && p != out.coedge; p = p->NextOnEdge())
            if (p->GetFacePtr() && p->GetFacePtr()->Type() == 1) out.plane = p->GetFacePtr();
    return out;
}

TEST_F(Transition, PlanarFacesAddNothing) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    dns_EdgeDensity d(c, 3);
    // Both start at 5, a value the call never gives here, so the 0 and 1 checked below prove that
    // the outputs are written even when the answer is false.
    double p = 5, q = 5;
    EXPECT_FALSE(d.FaceTransitionData(c->GetFace(), p, q));
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(q, 1.0);
    EXPECT_EQ(d.TransitionCount(), 0);
    d.RefineForFace(c->GetFace());
    EXPECT_EQ(d.IntproNumElem(), 3);
    EXPECT_EQ(d.TransitionMode(), 0);
    EXPECT_DOUBLE_EQ(d.GetTransitionScaleFactor(&c->GetFace()), 1.0);   // mode 0
    // Nothing is recorded for the flat face, so the change of the factor from 1 to 2 comes from
    // the mode alone.
    d.SetTransitionMode(1);
    EXPECT_DOUBLE_EQ(d.GetTransitionScaleFactor(&c->GetFace()), 2.0);
}

TEST_F(Transition, CylinderRaisesTheCountUniformly) {
    Model m(dns_test::Cylinder(2.0, 5.0));
    // The circle of radius 2 is 4 pi = 12.57 long, so the size 2 alone gives the 6 elements that
    // the refinement starts from.
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 2.0, 0.01, -1.0), 0);
    CylinderEdge e = FindCylinderEdge(m);
    ASSERT_NE(e.coedge, nullptr);
    ASSERT_NE(e.side, nullptr);
    dns_EdgeDensity d(e.coedge);
    ASSERT_EQ(d.NumElem(), 6);   // 4 pi / 2 = 6.28

    // Computed once per face: the second call takes the stored pair.
    std::unique_ptr<CountingFace> counting = Counting(m.Get(), *e.side);
    double p1 = 0, q1 = 0, p2 = 0, q2 = 0;
    ASSERT_TRUE(d.FaceTransitionData(*counting, p1, q1));
    // The count after the first call is the reference for the second. It must be above zero, or
    // the equality below would hold even if curvature were never evaluated.
    const int calls = counting->calls;
    EXPECT_GT(calls, 0);
    ASSERT_TRUE(d.FaceTransitionData(*counting, p2, q2));
    EXPECT_EQ(counting->calls, calls);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(q1, q2);
    // A cylinder of radius 2 has the curvature 1/2 across its axis. The sign is left open, so only
    // the size is compared.
    EXPECT_NEAR(std::fabs(p1), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(q1, 1.0);
    // The counting face goes before the real side face is used, and d is not asked about any face
    // after this.
    counting.reset();

    // A new density starts again from 6 elements with no stored pair, so the figures below owe
    // nothing to the calls made on d.
    dns_EdgeDensity r(e.coedge);
    r.RefineForFace(*e.side);
    // c = 2 (0.7 x 2 / 25 + 0.3) = 0.712; 4 pi / 0.712 = 17.6 gives 18; a cylinder keeps mode 1.
    if (r.TransitionCount() == 1 && r.IntproNumElem() > 6) {
        EXPECT_EQ(r.IntproNumElem(), 18);
        EXPECT_EQ(r.TransitionMode(), 1);
        EXPECT_NEAR(r.IntproQ(), 1.0, 1e-12);
        const double* s = r.GetIntproSeedPosns();
        ASSERT_NE(s, nullptr);
    } else {
        ADD_FAILURE() << "the cylinder did not raise the count: " << r.IntproNumElem();
    }
    // Never lowered.
    dns_EdgeDensity high(e.coedge);
    // 40 is above the 18 this face asks for, so the refinement must leave both the count and mode
    // 0 alone.
    high.SetIntproNumElem(40);
    high.RefineForFace(*e.side);
    EXPECT_EQ(high.IntproNumElem(), 40);
    EXPECT_EQ(high.TransitionMode(), 0);
}

TEST_F(Transition, ScaleFactorFollowsTheFaceCurvature) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    const gml_FaceGI& a = c->GetFace();
    const gml_FaceGI* b = c->NextOnEdge()->GetFacePtr();
    ASSERT_NE(b, nullptr);
    dns_EdgeDensity d(c, 4);
    // 10 elements over the 4 given at construction make the growth of 2.5 that is capped at 2
    // below.
    d.SetIntproNumElem(10);
    // The curvatures 0.5 and 0.25 make a the most curved face and give b the ratio 0.25 / 0.5 =
    // 0.5 used in the blend below.
    d.AppendFaceTransition(a, 0.5, 1.0);
    d.AppendFaceTransition(*b, 0.25, 1.0);
    EXPECT_DOUBLE_EQ(d.GetTransitionScaleFactor(&a), 1.0);   // mode 0
    d.SetTransitionMode(1);
    // e = min(2.5, 2) = 2: the most curved face 1, the other 2 + 0.5 (1 - 2) = 1.5.
    EXPECT_DOUBLE_EQ(d.GetTransitionScaleFactor(&a), 1.0);
    EXPECT_DOUBLE_EQ(d.GetTransitionScaleFactor(b), 1.5);
    // Once equalized, b is graded like the most curved face, so its factor drops from 1.5 to 1.
    d.EqualizeFaceTransition(*b);
    EXPECT_DOUBLE_EQ(d.GetTransitionScaleFactor(b), 1.0);
}

class Derived : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
};

const double kO[3] = {0, 0, 0};
const double kX10[3] = {10, 0, 0};

// The kernel's split does not carry the original of the split coedge onto the new piece: the
// pieces are tied to the original edge here, as a derived model's pieces are.
void TieToOriginal(Model& m, gml_CoedgeGI* original) {
    // Coedges that already have an original keep it. Each untied coedge gets the one passed in, so
    // call this only when the untied ones are all pieces of that edge, and again after each split
    // that leaves new pieces.
    for (gml_CoedgeGI* c : m.Coedges())
        if (!c->PtrOriginalGC()) c->SetOriginalGC(original, false);
}

// Only the x coordinates of the ends are compared, in either order, which is enough for a wire
// along the x axis. The first match is returned, or null if there is none.
gml_CoedgeGI* Between(Model& m, double x0, double x1) {
    for (gml_CoedgeGI* c : m.Coedges()) {
        gsl_Point s, e;
        c->StartPoint(s);
        c->EndPoint(e);
        if ((std::fabs(s.X() - x0) < 1e-6 && std::fabs(e.X() - x1) < 1e-6) ||
            (std::fabs(s.X() - x1) < 1e-6 && std::fabs(e.X() - x0) < 1e-6))
            return c;
    }
    return nullptr;
}

TEST_F(Derived, UnchangedEdgesCopyTheOriginal) {
    Model m(dns_test::LineWire(kO, kX10));
    gml_CoedgeGI* r = m.CoedgeOfLength(10);
    ASSERT_EQ(dns_test::SetEdgeSeed(r->CaxRepresentation(), cax_SeedControls(10, 3.0, SEED_FIXED, USER_CREATOR)), 0);
    auto* o = new dns_EdgeDensity(r);
    o->ApplyToEdge();
    // 12 differs from the 10 user elements, so the checks below can tell which of the two counts
    // was copied.
    o->SetIntproNumElem(12);
    Model copy(m, true);
    gml_CoedgeGI* c = copy.CoedgeOfLength(10);
    ASSERT_EQ(c->PtrOriginalGC(), r);
    {
        // With true the user count 10 and the intpro count 12 stay apart. The original's edge was
        // seeded as fixed, yet the copy must report SEED_FREE.
        dns_EdgeDensity d(c, o, true);
        EXPECT_EQ(d.RefCoedge(), c);
        EXPECT_EQ(d.NumElem(), 10);
        EXPECT_EQ(d.IntproNumElem(), 12);
        EXPECT_EQ(d.Type(), SEED_BIASED);
        EXPECT_EQ(d.EDStatus(), SEED_FREE);
        EXPECT_DOUBLE_EQ(d.GetUserQd(), o->GetUserQd());
        EXPECT_DOUBLE_EQ(d.IntproQ(), o->IntproQ());
    }
    {
        dns_EdgeDensity d(c, o, false);
        // With false the intpro count 12 serves for both.
        EXPECT_EQ(d.NumElem(), 12);
        EXPECT_EQ(d.IntproNumElem(), 12);
    }
}

TEST_F(Derived, PiecesTakeTheirShareOfTheSeeds) {
    Model m(dns_test::LineWire(kO, kX10));
    gml_CoedgeGI* r = m.CoedgeOfLength(10);
    auto* o = new dns_EdgeDensity(r, 10);
    o->ApplyToEdge();
    Model copy(m, true);
    // Ten elements on a length of 10 put a seed at each whole number. The cuts at 2 and 6
    // therefore fall on seeds, while 8.5 lies halfway between two.
    const double at2[3] = {2, 0, 0}, at6[3] = {6, 0, 0}, at8p5[3] = {8.5, 0, 0};
    // Each cut works on what the last one left: 2 to 10, then 6 to 10. The model is regenerated in
    // between so that Between sees the new coedges.
    ASSERT_TRUE(dns_test::SplitEdge(copy.CoedgeOfLength(10)->CaxRepresentation(), at2));
    copy.Regenerate();
    ASSERT_TRUE(dns_test::SplitEdge(Between(copy, 2, 10)->CaxRepresentation(), at6));
    copy.Regenerate();
    ASSERT_TRUE(dns_test::SplitEdge(Between(copy, 6, 10)->CaxRepresentation(), at8p5));
    copy.Regenerate();
    TieToOriginal(copy, r);
    gml_CoedgeGI* mid = Between(copy, 2, 6);
    gml_CoedgeGI* odd = Between(copy, 6, 8.5);
    ASSERT_TRUE(mid && odd);
    ASSERT_EQ(mid->PtrOriginalGC(), r);
    ASSERT_EQ(odd->PtrOriginalGC(), r);
    // Both ends of the piece from 2 to 6 are seeds, so the user seeds and the intpro seeds must
    // agree on 4 elements.
    for (bool user : {true, false}) {
        dns_EdgeDensity d(mid, o, user);
        EXPECT_EQ(d.NumElem(), 4) << user;
        EXPECT_EQ(d.IntproNumElem(), 4) << user;
    }
    // A piece whose end is not a seed: by the inverse query from the user seeds (2.5 rounds
    // up to 3), refused from the intpro seeds.
    {
        dns_EdgeDensity d(odd, o, true);
        EXPECT_EQ(d.NumElem(), 3);
    }
    EXPECT_EQ(Reason([&] { dns_EdgeDensity d(odd, o, false); }),
              "ERROR - inconsistent seed data.\nMay be due tolerant model");
}

TEST_F(Derived, PieceCountDoesNotDependOnTheDirectionOfItsCoedge) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* r = m.CoedgeOfLength(10, 1);
    ASSERT_NE(r, nullptr);
    auto* o = new dns_EdgeDensity(r, 10);
    o->ApplyToEdge();
    gsl_Point s, e;
    r->StartPoint(s);
    r->EndPoint(e);
    // Gives the point at the fraction f of the way from the start of r to its end. With a length
    // of 10, 0.2 and 0.6 lie 2 and 6 from the start whichever way r runs.
    auto along = [&](double f, double out[3]) {
        out[0] = s.X() + f * (e.X() - s.X());
        out[1] = s.Y() + f * (e.Y() - s.Y());
        out[2] = s.Z() + f * (e.Z() - s.Z());
    };
    double p2[3], p6[3];
    along(0.2, p2);
    along(0.6, p6);
    Model copy(m, true);
    gml_CoedgeGI* c = nullptr;
    // The edge is found by its original and not by its length, since a cuboid has four edges of
    // length 10.
    for (gml_CoedgeGI* x : copy.Coedges())
        if (x->PtrOriginalGC() == r) c = x;
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(dns_test::SplitEdge(c->CaxRepresentation(), p2));
    copy.Regenerate();
    TieToOriginal(copy, r);
    gml_CoedgeGI* rest = nullptr;
    // The first cut leaves 10 - 2 = 8, a length no other edge of this cuboid has.
    for (gml_CoedgeGI* x : copy.Coedges())
        if (std::fabs(x->EdgeLength() - 8.0) < 1e-6) rest = x;
    ASSERT_NE(rest, nullptr);
    ASSERT_TRUE(dns_test::SplitEdge(rest->CaxRepresentation(), p6));
    copy.Regenerate();
    TieToOriginal(copy, r);
    int pieces = 0;
    for (gml_CoedgeGI* x : copy.Coedges()) {
        if (std::fabs(x->EdgeLength() - 4.0) > 1e-6) continue;
        gsl_Point a;
        x->StartPoint(a);
        // The cuts leave two pieces of length 4, from 2 to 6 and from 6 to 10. A coedge starting
        // at either cut will do, because both pieces must get 4 elements.
        if (std::fabs(a.GetDistance(gsl_Point(p2[0], p2[1], p2[2]))) > 1e-6 &&
            std::fabs(a.GetDistance(gsl_Point(p6[0], p6[1], p6[2]))) > 1e-6)
            continue;
        // Both coedges of the piece, one running each way.
        for (gml_CoedgeGI* y = x;;) {
            dns_EdgeDensity d(y, o, false);
            EXPECT_EQ(d.NumElem(), 4) << y->IncreasingParameter();
            ++pieces;
            y = y->NextOnEdge();
            if (!y || y == x) break;
        }
        // One piece is enough; going on would visit its other coedge again and spoil the count
        // below.
        break;
    }
    // Two shows that a piece was found and that both of its coedges were tried; with none found,
    // the loop would pass without checking anything.
    EXPECT_EQ(pieces, 2);
}

TEST_F(Derived, ComplementOfAClosedEdge) {
    // Ten elements on a full circle are 36 degrees each, so the cut at 0.8 pi = 144 degrees falls
    // on seed 4 and leaves 4 and 6 elements.
    Model m(dns_test::ArcWire(10.0, 0.0, 2 * M_PI));
    gml_CoedgeGI* r = m.Coedges().front();
    auto* o = new dns_EdgeDensity(r, 10);
    o->ApplyToEdge();
    Model copy(m, true);
    const double at4[3] = {10 * std::cos(0.8 * M_PI), 10 * std::sin(0.8 * M_PI), 0};   // seed 4
    ASSERT_TRUE(dns_test::SplitEdge(copy.Coedges().front()->CaxRepresentation(), at4));
    copy.Regenerate();
    ASSERT_EQ(copy.Coedges().size(), 2u);
    TieToOriginal(copy, r);
    int counts[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        gml_CoedgeGI* c = copy.Coedges()[static_cast<std::size_t>(i)];
        ASSERT_EQ(c->PtrOriginalGC(), r);
        dns_EdgeDensity d(c, o, false);
        counts[i] = d.NumElem();
    }
    // Which piece comes first in the list is left open, so the smaller and the larger count are
    // compared.
    EXPECT_EQ(std::min(counts[0], counts[1]), 4);
    EXPECT_EQ(std::max(counts[0], counts[1]), 6);
}

TEST_F(Derived, CurvatureSeedsOfTheComplementStayOnThePiece) {
    Model m(dns_test::ArcWire(10.0, 0.0, 2 * M_PI));
    // The circle is 62.8 long, and 62.8 / 20 is about 3, so the 8 elements asserted below do not
    // come from the size alone. A cut at 0.75 pi = 135 degrees is three steps of 45.
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 20.0, 0.1, -1.0), 0);
    gml_CoedgeGI* r = m.Coedges().front();
    auto* o = new dns_EdgeDensity(r);
    o->ApplyToEdge();
    ASSERT_NE(o->GetUserSeedPosns(), nullptr);
    ASSERT_EQ(o->NumElem(), 8);
    o->InitIntproSeeds();
    ASSERT_NE(o->GetIntproSeedPosns(), nullptr);
    Model copy(m, true);
    const double at3[3] = {10 * std::cos(0.75 * M_PI), 10 * std::sin(0.75 * M_PI), 0};   // seed 3
    ASSERT_TRUE(dns_test::SplitEdge(copy.Coedges().front()->CaxRepresentation(), at3));
    copy.Regenerate();
    ASSERT_EQ(copy.Coedges().size(), 2u);
    TieToOriginal(copy, r);
    for (gml_CoedgeGI* c : copy.Coedges()) {
        dns_EdgeDensity d(c, o, false);
        // The count tells the pieces apart: 3 is the arc from 0 to 135 degrees, 5 the rest up to
        // 360.
        const int n = d.IntproNumElem();
        ASSERT_TRUE(n == 3 || n == 5) << n;
        const double* p = d.IntproPosnsRaw();
        const double* t = d.IntproParamsRaw();
        ASSERT_TRUE(p && t);
        // Every seed lies on this piece: angles inside its own range, in increasing order.
        const double lo = n == 3 ? 0.0 : 0.75 * M_PI, hi = n == 3 ? 0.75 * M_PI : 2 * M_PI;
        // n elements have n + 1 seeds, so the loop includes n. Positions are packed as x, y, z,
        // and parameters are one to a seed.
        for (int i = 0; i <= n; ++i) {
            // atan2 gives angles from -pi to pi, so negative ones are moved up by a full turn: (0,
            // -10) reads as -90 degrees and becomes 270. The small margin keeps a start just below
            // 0 from jumping to 2 pi.
            double a = std::atan2(p[3 * i + 1], p[3 * i]);
            if (a < -1e-9) a += 2 * M_PI;
            // The longer arc ends where the circle closes, which reads as angle 0. Without this
            // step its last seed would seem to lie before the start of the arc.
            if (i == n && n == 5 && a < 1e-6) a = 2 * M_PI;
            EXPECT_GE(a, lo - 1e-6) << i;
            EXPECT_LE(a, hi + 1e-6) << i;
            if (i > 0) {
                EXPECT_LT(t[i - 1], t[i]);
            }
        }
    }
}

TEST_F(Derived, BiasSeenAgainstTheOriginalIsReciprocal) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* r = m.CoedgeOfLength(30, 1);
    ASSERT_NE(r, nullptr);
    gml_CoedgeGI* against = nullptr;
    // Looks round the edge for a coedge that runs against the parameter.
    for (gml_CoedgeGI* p = r->NextOnEdge(); p && p != r; p = p->NextOnEdge())
        if (!p->IncreasingParameter()) against = p;
    ASSERT_NE(against, nullptr);
    ASSERT_EQ(dns_test::SetEdgeSeed(r->CaxRepresentation(), cax_SeedControls(3, 4.0, SEED_FREE, USER_CREATOR)), 0);
    dns_EdgeDensity o(r);
    o.GetUserQd();
    {
        // Starting from 1 element shows that the 3 comes from the original. Seen from the other
        // end the ratio 4 turns into 1 / 4 = 0.25.
        dns_EdgeDensity d(against, 1);
        d.DeriveFromDensity(r, &o);
        EXPECT_EQ(d.NumElem(), 3);
        EXPECT_NEAR(d.LFRatio(), 0.25, 1e-9);
    }
    {
        // The counterpart: along the original's own direction the ratio stays 4.
        dns_EdgeDensity d(r, 1);
        d.DeriveFromDensity(r, &o);
        EXPECT_EQ(d.NumElem(), 3);
        EXPECT_NEAR(d.LFRatio(), 4.0, 1e-9);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
