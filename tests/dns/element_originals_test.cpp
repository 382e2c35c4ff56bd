// Seeds of split edges derived from their originals, and solver seeds handed back to the
// originals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_InterruptedException.h"
#include "element_curvature_fixture.h"
#include "element_density_access.h"
#include "mut/impl/mut_GeoServices.h"

namespace CAE_TEST_FILE {

namespace {

using namespace dns_test;
using Access = dns_ElementDensityTestAccess;
using element_curvature_fixture::Balancing;
using element_curvature_fixture::Originals;

// --- originals -----------------------------------------------------------------------------------------

void TieToOriginal(Model& m, gml_CoedgeGI* original) {
    // Coedges that already have an original keep it. Call this right after splitting a piece of
    // the given original, when the untied coedges are the ones the split made.
    for (gml_CoedgeGI* c : m.Coedges())
        if (!c->PtrOriginalGC()) c->SetOriginalGC(original, false);
}

// One coedge per edge of the copy whose original is `original`.
std::vector<const gml_CoedgeGI*> Pieces(Model& copy, const gml_CoedgeGI* original) {
    std::vector<const gml_CoedgeGI*> out;
    for (gml_CoedgeGI* c : copy.Coedges()) {
        if (c->PtrOriginalGC() != original) continue;
        bool known = false;
        // Coedges on neighbouring faces can belong to the same edge, so SameEdge lets in only the
        // first of them.
        for (const gml_CoedgeGI* p : out) known = known || p->SameEdge(c);
        if (!known) out.push_back(c);
    }
    return out;
}

// Interpolates between the end points, so the result lies on the edge only if the edge is
// straight. On an edge of length 10, a fraction of 0.3 is 3 from the start.
gsl_Point Along(const gml_CoedgeGI* c, double f) {
    gsl_Point s, e;
    c->StartPoint(s);
    c->EndPoint(e);
    return gsl_Point(s.X() + f * (e.X() - s.X()), s.Y() + f * (e.Y() - s.Y()), s.Z() + f * (e.Z() - s.Z()));
}

// A copy of the model whose copy of `r` is split at the fractions of `r` (increasing).
void SplitCopy(Model& copy, gml_CoedgeGI* r, const std::vector<double>& fractions) {
    // The piece to cut is looked up afresh for each fraction, because the cut before it has
    // changed the coedges. With 0.3 and 0.65 on length 10, the second point at 6.5 falls on the
    // piece from 3 to 10.
    for (double f : fractions) {
        const gsl_Point p = Along(r, f);
        const double at[3] = {p.X(), p.Y(), p.Z()};
        gml_CoedgeGI* target = nullptr;
        for (gml_CoedgeGI* c : copy.Coedges()) {
            if (c->PtrOriginalGC() != r) continue;
            gsl_Point foot;
            double t = 0;
            c->FootParam(p, p, foot, t, false);
            gsl_Point s, e;
            c->StartPoint(s);
            c->EndPoint(e);
            // The point has to lie on the piece but away from both its ends, so a fraction of 0 or
            // 1, or one given twice, finds no target.
            if (foot.GetDistance(p) < 1e-6 && s.GetDistance(p) > 1e-6 && e.GetDistance(p) > 1e-6) target = c;
        }
        // A failed assertion leaves only this helper, not the test that called it, so tests check
        // the number of pieces afterwards where they depend on it.
        ASSERT_NE(target, nullptr) << f;
        ASSERT_TRUE(dns_test::SplitEdge(target->CaxRepresentation(), at)) << f;
        // Regenerate has to come before the tie, since the coedges made by the split must be in
        // the model to get their original. Without the tie, the next fraction and Pieces would
        // miss them.
        copy.Regenerate();
        TieToOriginal(copy, r);
    }
}

// A face of the copy with n coedges whose original is r, and those coedges (null, none when no
// face has that many).
std::pair<const gml_FaceGI*, std::vector<const gml_CoedgeGI*>> PiecesOnFace(Model& copy, const gml_CoedgeGI* r,
                                                                            std::size_t n) {
    for (gml_FaceGI* f : dns_test::Faces(copy.Get())) {
        std::vector<const gml_CoedgeGI*> on;
        for (gml_CoedgeGI* c : FaceCoedges(f))
            if (c->PtrOriginalGC() == r) on.push_back(c);
        // The count must match exactly: a face with more pieces than n is passed over too.
        if (on.size() == n) return {f, on};
    }
    return {nullptr, {}};
}

// Deletes every density of the model (a copy takes its original's densities along).
void ClearDensities(Model& m) {
    for (gml_CoedgeGI* c : m.Coedges())
        while (dns_EdgeDensity* d = dns_GetDensity(c)) delete d;
}

// The pieces in order along r from its start.
std::vector<const gml_CoedgeGI*> InOrder(std::vector<const gml_CoedgeGI*> pieces, const gml_CoedgeGI* r) {
    gsl_Point s;
    r->StartPoint(s);
    // Distance from the start of r to each midpoint gives the order along a straight original. On
    // a closed one it would not, as the distance falls again past the far side.
    std::sort(pieces.begin(), pieces.end(), [&](const gml_CoedgeGI* a, const gml_CoedgeGI* b) {
        gsl_Point ma, mb;
        a->EvaluateMidPoint(ma);
        b->EvaluateMidPoint(mb);
        return ma.GetDistance(s) < mb.GetDistance(s);
    });
    return pieces;
}

// The edge of length 10 is cut into pieces of 3, 3.5 and 3.5. The test fixes only the total of 7
// and a minimum of one element each, not which piece gets how many.
TEST_F(Originals, FixedUserSeedIsSharedOutAmongThePieces) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* r = m.CoedgeOfLength(10, 1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(dns_test::SetEdgeSeed(r->CaxRepresentation(), cax_SeedControls(7, SEED_FIXED, USER_CREATOR)), 0);
    dns_EdgeDensity* o = SeedFromControls(r);
    ASSERT_EQ(o->EDStatus(), SEED_FIXED);
    ASSERT_EQ(o->SeedCreator(), USER_CREATOR);
    Model copy(m, true);
    SplitCopy(copy, r, {0.3, 0.65});
    // The copy brought the original's densities along; left in place, they would be counted as if
    // they had been derived.
    ClearDensities(copy);
    std::vector<const gml_CoedgeGI*> pieces = Pieces(copy, r);
    ASSERT_EQ(pieces.size(), 3u);
    const dns_ElementDensity e(6);
    std::vector<const gml_FaceGI*> faces;
    for (gml_FaceGI* f : dns_test::Faces(copy.Get())) faces.push_back(f);
    e.DeriveDensityFromOriginal(faces.data(), static_cast<int>(faces.size()));
    int sum = 0;
    for (const gml_CoedgeGI* p : pieces) {
        const dns_EdgeDensity* d = dns_GetDensity(p);
        ASSERT_NE(d, nullptr);
        EXPECT_GE(d->NumElem(), 1);
        sum += d->NumElem();
    }
    EXPECT_EQ(sum, 7);
    EXPECT_EQ(SeededEdges(copy), 3) << "only the pieces of the user-seeded original";
}

TEST_F(Originals, SystemSeedsOfOriginalsAreNotDerived) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* r = m.CoedgeOfLength(10, 1);
    // Unlike the test above, this gives the edge a density without setting any user seed controls,
    // and that alone must keep its pieces unseeded.
    Seed(r, 7);
    Model copy(m, true);
    SplitCopy(copy, r, {0.3});
    ClearDensities(copy);
    const dns_ElementDensity e(6);
    std::vector<const gml_FaceGI*> faces;
    for (gml_FaceGI* f : dns_test::Faces(copy.Get())) faces.push_back(f);
    e.DeriveDensityFromOriginal(faces.data(), static_cast<int>(faces.size()));
    EXPECT_EQ(SeededEdges(copy), 0);
}

TEST_F(Originals, MatchingRaisesOrLowersOnePieceAtATime) {
    struct Case {
        int original;
        std::vector<int> pieces;
        int expectedSum;
    };
    // The first case raises a sum of 3 by four. The second lowers 7 by four, all taken from the
    // middle piece, which goes from 5 to 1. In the third the sum is 4 and cannot reach 3.
    const Case cases[] = {
        {7, {1, 1, 1}, 7},
        {3, {1, 5, 1}, 3},
        {3, {1, 1, 1, 1}, 4},   // one-element pieces are never lowered
    };
    for (const Case& k : cases) {
        Model m(dns_test::Cuboid(10, 20, 30));
        gml_CoedgeGI* r = m.CoedgeOfLength(10, 1);
        ASSERT_EQ(dns_test::SetEdgeSeed(r->CaxRepresentation(), cax_SeedControls(k.original, SEED_FIXED, USER_CREATOR)), 0);
        SeedFromControls(r);
        Model copy(m, true);
        std::vector<double> at;
        // Cutting into n pieces takes n - 1 fractions: three pieces give 1/3 and 2/3.
        for (std::size_t i = 1; i < k.pieces.size(); ++i) at.push_back(static_cast<double>(i) / k.pieces.size());
        SplitCopy(copy, r, at);
        ClearDensities(copy);
        std::vector<const gml_CoedgeGI*> pieces = InOrder(Pieces(copy, r), r);
        ASSERT_EQ(pieces.size(), k.pieces.size());
        // The pieces are sorted along r, so each entry of the table lands on a known piece.
        for (std::size_t i = 0; i < pieces.size(); ++i) Seed(pieces[i], k.pieces[i]);
        Access::Match(dns_ElementDensity(6), r, pieces);
        int sum = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const int n = dns_GetDensity(pieces[i])->NumElem();
            EXPECT_GE(n, 1);
            // Limited to the cases with an original count of 3; in the case with 7, one-element
            // pieces have to grow.
            if (k.pieces[i] == 1 && k.original < 4) {
                EXPECT_EQ(n, 1);
            }
            sum += n;
        }
        EXPECT_EQ(sum, k.expectedSum) << k.original;
    }
}

TEST_F(Originals, ClosedOriginalIsChainedFromItsLowestParameter) {
    Model m(dns_test::Cylinder(2.0, 5.0));
    gml_CoedgeGI* r = nullptr;
    for (gml_CoedgeGI* c : m.Coedges())
        if (c->Type() == 2 && !r) r = c;
    ASSERT_NE(r, nullptr);
    // With a single vertex at both ends, the two pieces made below both touch it, so the vertex
    // alone cannot tell which comes first.
    ASSERT_EQ(r->StartVertex(), r->EndVertex());
    Seed(r, 8);
    Model copy(m, true);
    gsl_Point centre;
    ASSERT_TRUE(r->ArcCenter(centre));
    // A point at 144 degrees on the circle of radius 2, about 1.62 below the centre in x and 1.18
    // above it in y.
    const double at[3] = {centre.X() + 2 * std::cos(0.8 * M_PI), centre.Y() + 2 * std::sin(0.8 * M_PI), centre.Z()};
    gml_CoedgeGI* target = nullptr;
    for (gml_CoedgeGI* c : copy.Coedges())
        if (c->PtrOriginalGC() == r) target = c;
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(dns_test::SplitEdge(target->CaxRepresentation(), at));
    copy.Regenerate();
    TieToOriginal(copy, r);
    std::vector<const gml_CoedgeGI*> pieces = Pieces(copy, r);
    ASSERT_EQ(pieces.size(), 2u);
    auto mid = [&](const gml_CoedgeGI* p) {
        gsl_Point q;
        p->EvaluateMidPoint(q);
        return r->EvaluateParameter(q);
    };
    // The parameter of each midpoint on r decides which piece is expected to lead the chain.
    const gml_CoedgeGI* low = mid(pieces[0]) < mid(pieces[1]) ? pieces[0] : pieces[1];
    const dns_ElementDensity e(6);
    // Both input orders are tried, so the result cannot depend on which piece is given first.
    for (bool swap : {false, true}) {
        std::vector<const gml_CoedgeGI*> given = pieces;
        if (swap) std::swap(given[0], given[1]);
        std::unique_ptr<gml_CoedgeList> chain(Access::Chain(e, r, given));
        ASSERT_EQ(chain->Size(), 2);
        EXPECT_EQ(chain->First()->Data(), low) << swap;
    }
}

TEST_F(Originals, BrokenChainsThrow) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* r = m.CoedgeOfLength(10, 1);
    Seed(r, 9);
    Model copy(m, true);
    SplitCopy(copy, r, {0.3, 0.6});
    std::vector<const gml_CoedgeGI*> p = InOrder(Pieces(copy, r), r);
    ASSERT_EQ(p.size(), 3u);
    const dns_ElementDensity e(6);
    auto chain = [&](const gml_CoedgeGI* original, std::vector<const gml_CoedgeGI*> pieces) {
        // Deleting the list keeps the successful call from leaking; Reason gives an empty string
        // when nothing is thrown.
        return Reason([&] { delete Access::Chain(e, original, pieces); });
    };
    EXPECT_EQ(chain(r, {p[2], p[1], p[0]}), "");
    EXPECT_EQ(chain(m.OtherCoedgeOfLength(10, r), p), "dns_ElementDensity*** Ref vertex is null");
    // The middle piece touches neither end of r. This message and the one for a gap differ
    // slightly in wording, which shows which check has failed.
    EXPECT_EQ(chain(r, {p[1]}), "dns_ElementDensity*** - data corruption detected") << "none at the reference vertex";
    EXPECT_EQ(chain(r, {}), "dns_ElementDensity*** - data corruption detected");
    // Only a closed original may have two pieces at its reference vertex.
    EXPECT_EQ(chain(r, {p[0], p[0]}), "dns_ElementDensity*** - data corruption detected") << "two on an open edge";
    EXPECT_EQ(chain(r, {p[0], p[2]}), "dns_ElementDensity*** Data corruption detected") << "a gap";
    // Whatever the input order, the chain runs from the piece at the start of r to its end.
    std::unique_ptr<gml_CoedgeList> ordered(Access::Chain(e, r, {p[2], p[0], p[1]}));
    ASSERT_EQ(ordered->Size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ordered->GetCoedge(i), p[static_cast<std::size_t>(i)]);
}

TEST_F(Originals, PiecesHandTheirSolverSeedsBackToTheOriginal) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* r = m.CoedgeOfLength(10, 1);
    ASSERT_NE(r, nullptr);
    const dns_ElementDensity e(6);
    {   // Nothing has an original: nothing changes.
        std::vector<const gml_FaceGI*> faces;
        for (gml_FaceGI* f : dns_test::Faces(m.Get())) faces.push_back(f);
        // This density also goes into the copy made below, which is not cleared, so the later
        // search for an unsplit edge has to skip seeded ones.
        Seed(m.CoedgeOfLength(20), 4);
        e.MoveEdgeSeedsToOriginalEdges(faces.data(), static_cast<int>(faces.size()));
        EXPECT_EQ(SeededEdges(m), 1);
    }
    Model copy(m, true);
    SplitCopy(copy, r, {0.3});
    auto [face, on] = PiecesOnFace(copy, r, 2);
    ASSERT_NE(face, nullptr);
    std::vector<const gml_CoedgeGI*> p = InOrder(on, r);
    // With just one of the two pieces seeded there is no complete chain, so r must stay without a
    // density.
    Seed(p[0], 3);
    e.MoveEdgeSeedsToOriginalEdges(&face, 1);
    EXPECT_EQ(dns_GetDensity(r), nullptr) << "a piece is unseeded";
    Seed(p[1], 4);
    e.MoveEdgeSeedsToOriginalEdges(&face, 1);
    dns_EdgeDensity* od = dns_GetDensity(r);
    ASSERT_NE(od, nullptr);
    EXPECT_EQ(od->IntproNumElem(), 7);
    // The pieces' seeds in order along the original, the junction once.
    std::vector<gsl_Point> expected;
    for (std::size_t k = 0; k < 2; ++k) {
        const double* s = dns_GetDensity(p[k])->GetIntproSeedPosns();
        const int n = dns_GetDensity(p[k])->IntproNumElem();
        // A piece with n elements has n + 1 positions. The first gives 0 to 3, the second 1 to 4
        // without the shared junction: 8 points for 7 elements.
        for (int j = (k == 0 ? 0 : 1); j <= n; ++j) expected.push_back(dns_test::At(s, j));
    }
    gsl_Point start;
    r->StartPoint(start);
    if (expected.front().GetDistance(start) > 1e-6) std::reverse(expected.begin(), expected.end());
    const double* got = od->GetIntproSeedPosns();
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(expected.size(), 8u);
    for (int j = 0; j < 8; ++j) EXPECT_LT(dns_test::At(got, j).GetDistance(expected[static_cast<std::size_t>(j)]), 1e-6) << j;
    // A changed count of an unsplit edge goes back as a count.
    gml_CoedgeGI* q = nullptr;
    for (gml_CoedgeGI* c : FaceCoedges(face))
        if (c->PtrOriginalGC() && c->PtrOriginalGC() != r && !dns_GetDensity(c)) q = c;
    ASSERT_NE(q, nullptr);
    Seed(q, 5);
    e.MoveEdgeSeedsToOriginalEdges(&face, 1);
    const auto* qo = static_cast<const gml_CoedgeGI*>(q->PtrOriginalGC());
    ASSERT_NE(dns_GetDensity(qo), nullptr);
    EXPECT_EQ(dns_GetDensity(qo)->IntproNumElem(), 5);
    // The original already has a density from the call before, so this checks that a second
    // hand-over updates it.
    dns_GetDensity(q)->SetIntproNumElem(6);
    e.MoveEdgeSeedsToOriginalEdges(&face, 1);
    EXPECT_EQ(dns_GetDensity(qo)->IntproNumElem(), 6);
}

TEST_F(Originals, ChainMeetingNeitherEndOfItsOriginalThrows) {
    Model m(dns_test::Cuboid(10, 20, 30));
    gml_CoedgeGI* r = m.CoedgeOfLength(10, 1);
    // The edge across the cuboid from r: on none of r's faces.
    auto faces = [](const gml_CoedgeGI* c) {
        std::vector<const gml_FaceGI*> out{c->GetFacePtr()};
        // Walks the ring of coedges around the edge until it returns to c or meets null,
        // collecting the face of each.
        for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c; p = p->NextOnEdge()) out.push_back(p->GetFacePtr());
        return out;
    };
    gml_CoedgeGI* elsewhere = nullptr;
    for (gml_CoedgeGI* c : m.Coedges()) {
        bool shared = false;
        for (const gml_FaceGI* f : faces(c))
            for (const gml_FaceGI* g : faces(r)) shared = shared || f == g;
        // Of the four edges of length 10, r itself and its two neighbours share a face with r,
        // which leaves only the one diagonally opposite.
        if (!shared && std::fabs(c->EdgeLength() - 10) < 1e-6) elsewhere = c;
    }
    ASSERT_TRUE(r && elsewhere);
    Model copy(m, true);
    SplitCopy(copy, r, {0.3});
    auto [face, p] = PiecesOnFace(copy, r, 2);
    ASSERT_NE(face, nullptr);
    // Both pieces need seeds, since an unseeded one would leave the original alone and the throw
    // would not be reached.
    for (const gml_CoedgeGI* c : p) Seed(c, 2);
    for (gml_CoedgeGI* c : copy.Coedges())
        if (c->PtrOriginalGC() == r) c->SetOriginalGC(elsewhere, false);
    const dns_ElementDensity e(6);
    EXPECT_EQ(Reason([&] { e.MoveEdgeSeedsToOriginalEdges(&face, 1); }), "dns_ElementDensity: failed to propagate seeds");
    // The failed call must not leave a density behind on the wrong edge.
    EXPECT_EQ(dns_GetDensity(elsewhere), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
