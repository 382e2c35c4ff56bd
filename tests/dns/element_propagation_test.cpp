// Seed propagation: walks around face loops, passes over face lists, cells, shells, vertices,
// defaults, the new edges of mid-point subdivision, minimum densities of short loops and clearing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_caxBackPointer.h"
#include "app/omi/omi_BlkBitVect.h"
#include "dns/impl/dns_RadialDensity.h"
#include "element_density_access.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_Types.h"
#include "mut/impl/mut_GeoServices.h"
#include "mut/impl/mut_MesherServices.h"

namespace CAE_TEST_FILE {

namespace {

using dns_test::AllSeeded;
using dns_test::FaceAt;
using dns_test::FaceCoedges;
using dns_test::Model;
using dns_test::Reason;
using dns_test::Seed;
using dns_test::SeededEdges;
using Access = dns_ElementDensityTestAccess;

// The tests compare these texts in full with what Reason returns, and a call that does not fail
// gives an empty text, so a reworded message in the seeding code has to be changed here too.
const char* const kInsufficient = "dns_ElementDensity - Model has insufficient seeding.";
const char* const kFailedToDerive = "dns_ElementDensity - Failed to derive mesh seeds.";
const char* const kBoundaryEdge = "dns_ElementDensity - Boundary edge of aci_MPS cell should have derivable edge density";

// Start runs once, before the first test of the suite. Each test then builds its own Model, so
// seeds made in one test cannot show up in the counts of another.
class Propagation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
};

// A face whose loops cannot be read: the model query fails.
class LostFace : public dns_test::StandIn<gml_FaceGI> {
public:
    using StandIn::StandIn;
    // A walk that asks this face for its loops is cut short here. The shell test uses that to tell
    // the calls that swallow the failure from the one that lets it through.
    int LoopCount() const override { throw gml_NOT_FOUND; }
};

// A face that shows one more, new and unseeded, coedge every time its coedges are asked for.
class GrowingFace : public dns_test::StandIn<gml_FaceGI> {
public:
    using StandIn::StandIn;
    // The count does not add up over calls: for a face of four coedges each call returns five, the
    // same four and a fifth that did not exist before. Seeding everything from one call therefore
    // never satisfies a check that makes the next call. The array comes from mem_Malloc and
    // belongs to the caller, as the base class's does.
    gml_CoedgeGI** Coedges(int& n) const override {
        gml_CoedgeGI** base = gml_FaceGI::Coedges(n);
        auto** out = static_cast<gml_CoedgeGI**>(mem_Malloc(sizeof(gml_CoedgeGI*) * static_cast<std::size_t>(n + 1)));
        for (int i = 0; i < n; ++i) out[i] = base[i];
        // The base array was handed over to this override, and its pointers are already copied, so
        // it is released here.
        mem_Free(base);
        m_Extra.push_back(std::make_unique<gml_CoedgeGI>(*Model(), cax_ENTITY{nullptr}));
        out[n++] = m_Extra.back().get();
        return out;
    }

private:
    // Owns the extra coedges for the life of the face, because callers keep bare pointers to them.
    // Holding them by unique_ptr keeps their addresses fixed when the vector grows, and mutable
    // lets the const Coedges add to it.
    mutable std::vector<std::unique_ptr<gml_CoedgeGI>> m_Extra;
};

// The coedges of the face's first loop, in loop order.
std::vector<const gml_CoedgeGI*> Loop(const gml_FaceGI* face) {
    // Follows Next from the first coedge until it comes back to it. The result is empty if the
    // face has no first coedge, and a chain that ends in null gives the coedges up to its end.
    std::vector<const gml_CoedgeGI*> out;
    const gml_CoedgeGI* first = face->LoopFirstCoedge(1);
    for (const gml_CoedgeGI* c = first; c;) {
        out.push_back(c);
        c = c->Next();
        // Tested after the step, not in the loop condition, because c equals first at the start as
        // well.
        if (c == first) break;
    }
    return out;
}

// --- propagation basics ---------------------------------------------------------------------------

TEST_F(Propagation, EmptyOrSeededSelectionsCreateNothing) {
    Model m(dns_test::Cuboid(10, 20, 30));
    const dns_ElementDensity e(6);
    // The cast gives the null pointer a type, which selects the form of Propagate that takes
    // geometric components.
    EXPECT_NO_THROW(e.Propagate(static_cast<gml_GeometricComponent* const*>(nullptr), 0));
    EXPECT_EQ(SeededEdges(m), 0);
    // The cuboid is centred on the origin, so z = 15 is half of its height of 30. This face has
    // two sides of length 10 and two of length 20.
    gml_FaceGI* top = FaceAt(m.Get(), 0, 0, 15);
    std::vector<gml_GeometricComponent*> selection;
    for (gml_CoedgeGI* c : FaceCoedges(top)) {
        Seed(c, 2);
        selection.push_back(c);
    }
    // The four upright edges that meet the corners of the face are still unseeded. Propagation
    // around the vertices would reach them, so a count that stays at four below shows that it did
    // not happen.
    ASSERT_EQ(SeededEdges(m), 4);
    EXPECT_NO_THROW(e.Propagate(selection.data(), static_cast<int>(selection.size())));
    EXPECT_EQ(SeededEdges(m), 4) << "a seeded selection makes nothing, not even around its vertices";
}

// With no seed to spread, each selected coedge gets the 6 handed to the constructor, whatever its
// length: the sides of 10 and those of 20 end up with the same number.
TEST_F(Propagation, UnseededCoedgeSelectionGetsTheDefaultNumber) {
    Model m(dns_test::Cuboid(10, 20, 30));
    const dns_ElementDensity e(6);
    gml_FaceGI* top = FaceAt(m.Get(), 0, 0, 15);
    std::vector<gml_GeometricComponent*> selection;
    for (gml_CoedgeGI* c : FaceCoedges(top)) selection.push_back(c);
    EXPECT_NO_THROW(e.Propagate(selection.data(), static_cast<int>(selection.size())));
    for (gml_GeometricComponent* c : selection) {
        const dns_EdgeDensity* d = dns_GetDensity(static_cast<gml_CoedgeGI*>(c));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->NumElem(), 6);
        EXPECT_EQ(d->SeedCreator(), SYSTEM_CREATOR);
    }
    EXPECT_EQ(SeededEdges(m), 4) << "only the selection";
}

TEST_F(Propagation, UnseededFaceIsNotWalkedAndGetsDefaultsOnlyWhenAsked) {
    Model m(dns_test::Cuboid(10, 20, 30));
    const dns_ElementDensity e(6);
    const gml_FaceGI* top = FaceAt(m.Get(), 0, 0, 15);
    // Neither the walk nor the pass without defaults can invent a size, so both must leave the
    // count at zero before defaults are asked for.
    Access::Walk(e, top, false);
    EXPECT_EQ(SeededEdges(m), 0);
    e.Propagate(&top, 1, false);
    EXPECT_EQ(SeededEdges(m), 0);
    // The third argument asks for defaults. For a face they come from the controls of each coedge,
    // which give 4, and not from the 6 that e was made with.
    e.Propagate(&top, 1, true);
    for (gml_CoedgeGI* c : FaceCoedges(top)) {
        const dns_EdgeDensity* d = dns_GetDensity(c);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->NumElem(), 4) << "the coedge's own controls: the system default without any seed";
    }
    EXPECT_EQ(SeededEdges(m), 4);
}

// The last argument of Walk selects the strict form. One seeded side of a four-sided loop is the
// case that separates the two: its two neighbours each have one seeded neighbour and the opposite
// side has none.
TEST_F(Propagation, StrictWalkNeedsBothNeighboursLooseWalkCarriesTheSeedRound) {
    for (bool strict : {true, false}) {
        Model m(dns_test::Cuboid(10, 20, 30));
        const dns_ElementDensity e(6);
        const gml_FaceGI* top = FaceAt(m.Get(), 0, 0, 15);
        std::vector<const gml_CoedgeGI*> loop = Loop(top);
        ASSERT_EQ(loop.size(), 4u);
        const gml_CoedgeGI* seeded = nullptr;
        for (const gml_CoedgeGI* c : loop)
            if (std::fabs(c->EdgeLength() - 10) < 1e-6 && !seeded) seeded = c;
        ASSERT_NE(seeded, nullptr);
        // Five elements on a length of 10 make the size 2 that the loose walk has to carry to the
        // other sides.
        Seed(seeded, 5);   // size 2
        Access::Walk(e, top, strict);
        if (strict) {
            EXPECT_EQ(SeededEdges(m), 1) << "no unseeded coedge has two seeded neighbours";
            continue;
        }
        for (const gml_CoedgeGI* c : loop) {
            const dns_EdgeDensity* d = dns_GetDensity(c);
            ASSERT_NE(d, nullptr);
            // The size is carried, not the count: at size 2 the sides of 10 get 5 elements and the
            // sides of 20 get 10.
            EXPECT_EQ(d->NumElem(), dns_RoundCount(c->EdgeLength() / 2.0)) << c->EdgeLength();
        }
        EXPECT_EQ(SeededEdges(m), 4);
    }
}

// --- passes and cells -------------------------------------------------------------------------------

TEST_F(Propagation, FaceListPassesStopAfterEleven) {
    // A strip of 14 squares seeded at its left end, listed right to left: every pass completes
    // only the next square.
    Model m(dns_test::SquareSheet(14, 1));
    // Squares have side 1, so square i has its centre at x = i + 0.5 and only the leftmost one has
    // an edge with both ends at x = 0. The test on both ends matters, since the lower and upper
    // edges of that square also touch x = 0.
    const dns_ElementDensity e(6);
    gml_FaceGI* first = FaceAt(m.Get(), 0.5, 0.5, 0);
    ASSERT_NE(first, nullptr);
    for (gml_CoedgeGI* c : FaceCoedges(first)) {
        gsl_Point s, t;
        c->StartPoint(s);
        c->EndPoint(t);
        if (std::fabs(s.X()) < 1e-9 && std::fabs(t.X()) < 1e-9) Seed(c, 2);
    }
    ASSERT_EQ(SeededEdges(m), 1);
    gml_FaceList list(128);
    // In this order a pass meets square 1 before square 0, so the edge they share is still
    // unseeded when square 1 is visited, and square 1 has to wait for the next pass. The same
    // holds for every later pair.
    for (int i = 13; i >= 0; --i) list.Append(*FaceAt(m.Get(), i + 0.5, 0.5, 0));
    Access::Passes(e, list, false);
    // Passes takes completed faces off the list. Eleven passes complete squares 0 to 10, which
    // leaves 13, 12 and 11 in their listed order, with centres at x = 13.5, 12.5 and 11.5.
    ASSERT_EQ(list.NumFaces(), 3);
    for (int i = 0; i < 3; ++i) {
        gsl_Point c;
        double area = 0;
        list.GetFace(i)->GetMassProp(c, area, 1e-6);
        EXPECT_NEAR(c.X(), 13.5 - i, 1e-6);
        // Square 11 already has the edge it shares with square 10 seeded, so the check is that not
        // all edges are seeded, rather than that none is.
        EXPECT_FALSE(AllSeeded(FaceCoedges(list.GetFace(i))));
    }
    // Listed left to right, one pass completes them all.
    Model again(dns_test::SquareSheet(14, 1));
    // A fresh sheet is needed because the densities made by the first run stay on the first model.
    gml_FaceGI* left = FaceAt(again.Get(), 0.5, 0.5, 0);
    for (gml_CoedgeGI* c : FaceCoedges(left)) {
        gsl_Point s, t;
        c->StartPoint(s);
        c->EndPoint(t);
        if (std::fabs(s.X()) < 1e-9 && std::fabs(t.X()) < 1e-9) Seed(c, 2);
    }
    gml_FaceList ordered(128);
    for (int i = 0; i < 14; ++i) ordered.Append(*FaceAt(again.Get(), i + 0.5, 0.5, 0));
    // Here each square seeds its right edge just before the next square is visited, so the seed
    // runs through all 14 squares within a single pass and the list is emptied.
    Access::Passes(e, ordered, false);
    EXPECT_EQ(ordered.NumFaces(), 0);
}

// The same false for defaults means different things for faces and for cells. A list of faces then
// stays unseeded, while a list of cells still gives defaults to the faces that have a cell on one
// side only.
TEST_F(Propagation, CellsDefaultTheirSingleSidedFacesAlways) {
    Model m(dns_test::PartitionedBlock());
    const dns_ElementDensity e(6);
    std::vector<const gml_CellGI*> cells;
    // Cells are numbered from 1, and GetCell answers null past the last one, which ends the loop.
    for (int i = 1; const gml_CellGI* c = m.Get().GetCell(i); ++i) cells.push_back(c);
    ASSERT_EQ(cells.size(), 2u);
    // The faces alone without defaults stay unseeded.
    std::vector<const gml_FaceGI*> faces;
    for (gml_FaceGI* f : dns_test::Faces(m.Get())) faces.push_back(f);
    // Has to run before the cells do, since the zero count only means something while no density
    // exists.
    e.Propagate(faces.data(), static_cast<int>(faces.size()), false);
    EXPECT_EQ(SeededEdges(m), 0);
    // The cells: their outer faces get defaults, the wall (shared by both cells) is completed
    // from them, without an error for the face met twice.
    EXPECT_NO_THROW(e.Propagate(cells.data(), 2, false));
    EXPECT_TRUE(AllSeeded(m.Coedges()));
    EXPECT_TRUE(e.AllDensitiesSet(cells.data(), 2));
}

TEST_F(Propagation, ShellEndsQuietlyOnAMissingComponentOtherFormsPassItOn) {
    Model m(dns_test::SquareSheet(2, 1));
    const dns_ElementDensity e(6);
    gml_FaceGI* a = FaceAt(m.Get(), 0.5, 0.5, 0);
    gml_FaceGI* b = FaceAt(m.Get(), 1.5, 0.5, 0);
    ASSERT_TRUE(a && b);
    for (gml_CoedgeGI* c : FaceCoedges(a)) {
        gsl_Point s, t;
        c->StartPoint(s);
        c->EndPoint(t);
        if (std::fabs(s.X()) < 1e-9 && std::fabs(t.X()) < 1e-9) Seed(c, 2);
    }
    std::unique_ptr<LostFace> lost = dns_test::Over<LostFace>(m.Get(), *b);
    EXPECT_NO_THROW(Access::Shell(e, m.Get()));
    EXPECT_TRUE(AllSeeded(FaceCoedges(a))) << "what was made before the failure stays";
    // The model form ends quietly too, like the shell form.
    EXPECT_NO_THROW(Access::OnModel(e, m.Get()));
    const gml_FaceGI* both[2] = {a, lost.get()};
    // A list of faces has no such guard: the failure of the second face reaches the caller.
    EXPECT_THROW(e.Propagate(both, 2, true), gml_NotFoundException);
}

TEST_F(Propagation, ShellSeedsEveryFaceOfASheet) {
    Model m(dns_test::SquareSheet(3, 2));
    const dns_ElementDensity e(6);
    // A single seed at the corner square is enough for the shell form to fill all six squares,
    // with no defaults asked for by the caller.
    Seed(FaceCoedges(FaceAt(m.Get(), 0.5, 0.5, 0)).front(), 3);
    Access::Shell(e, m.Get());
    EXPECT_TRUE(e.AllDensitiesSet(m.Get()));
}

TEST_F(Propagation, ModelSeedsItsSolidCells) {
    Model m(dns_test::PartitionedBlock());
    const dns_ElementDensity e(6);
    // One seeded edge anywhere in the block is the only input. The model form has to reach the
    // edges of both cells from it.
    Seed(m.Coedges().front(), 3);
    Access::OnModel(e, m.Get());
    EXPECT_TRUE(e.AllDensitiesSet(m.Get()));
}

TEST_F(Propagation, PartSeedsOnlyWithAPartSeedAndNotOverEdgeSeeds) {
    Model m(dns_test::Cuboid(10, 20, 30));
    const dns_ElementDensity e(6);
    gml_FaceGI* top = FaceAt(m.Get(), 0, 0, 15);
    // Called before a part seed exists, to show that the call makes no densities of its own
    // accord.
    e.PartSeedUnseededEdges(top);
    EXPECT_EQ(SeededEdges(m), 0) << "no part seed";
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 4.0, 0.0, -1.0), 0);
    std::vector<gml_CoedgeGI*> coedges = FaceCoedges(top);
    // This puts a seed on the edge itself but makes no density on the coedge. The call below must
    // therefore look at the edge's seed, as a check for an existing density would not hold it
    // back.
    ASSERT_EQ(dns_test::SetEdgeSeed(coedges[0]->CaxRepresentation(), cax_SeedControls(3, SEED_FREE, USER_CREATOR)), 0);
    e.PartSeedUnseededEdges(top);
    EXPECT_EQ(dns_GetDensity(coedges[0]), nullptr) << "an edge with its own seed is left to it";
    for (std::size_t i = 1; i < coedges.size(); ++i) {
        ASSERT_NE(dns_GetDensity(coedges[i]), nullptr);
        EXPECT_EQ(dns_GetDensity(coedges[i])->Type(), SEED_PART);
        // The part size is 4, so a side of length 20 gets 20 / 4 = 5 elements.
        EXPECT_EQ(dns_GetDensity(coedges[i])->NumElem(), dns_RoundCount(coedges[i]->EdgeLength() / 4.0));
    }
}

TEST_F(Propagation, SelectionStillUnseededAfterDefaultsIsInsufficient) {
    Model m(dns_test::Cuboid(10, 20, 30));
    const dns_ElementDensity e(6);
    // Defaults are given to the coedges the face shows at one moment, and the check afterwards
    // asks again and finds a new coedge without a density. This is how the test reaches the error
    // that follows the defaults.
    std::unique_ptr<GrowingFace> face = dns_test::Over<GrowingFace>(m.Get(), *FaceAt(m.Get(), 0, 0, 15));
    gml_GeometricComponent* selection[1] = {face.get()};
    EXPECT_EQ(Reason([&] { e.Propagate(selection, 1); }), kInsufficient);
    // A sound selection of the same model passes.
    gml_GeometricComponent* other[1] = {FaceAt(m.Get(), 0, 0, -15)};
    EXPECT_EQ(Reason([&] { e.Propagate(other, 1); }), "");
}

// --- vertices ------------------------------------------------------------------------------------------

TEST_F(Propagation, VertexPropagationRoundsHalfUpAndNeverToZero) {
    // The three edges at a corner have lengths 5, 4 and 0.4. Seeding the one of length 4 gives
    // size 2, and the other two then test rounding at a half and rounding below one.
    Model m(dns_test::Cuboid(5, 4, 0.4));
    const dns_ElementDensity e(6);
    gml_CoedgeGI* five = m.CoedgeOfLength(5);
    ASSERT_NE(five, nullptr);
    const gml_VertexGI* v = five->StartVertex();
    // The edge of length 4 at that vertex: 2 elements (size 2).
    int n = 0;
    // The caller owns the returned array, not the coedges in it, so four and thin stay valid after
    // mem_Free.
    const gml_CoedgeGI** around = v->Coedges(n);
    const gml_CoedgeGI* four = nullptr;
    const gml_CoedgeGI* thin = nullptr;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(around[i]->EdgeLength() - 4) < 1e-6) four = around[i];
        if (std::fabs(around[i]->EdgeLength() - 0.4) < 1e-6) thin = around[i];
    }
    mem_Free(around);
    ASSERT_TRUE(four && thin);
    Seed(four, 2);
    // Only the edge of length 5 is passed in. The thin edge gets its density because it meets the
    // same vertex, and with defaults off both numbers can only come from the seeded edge.
    Access::Coedges(e, {five}, false);
    ASSERT_NE(dns_GetDensity(five), nullptr);
    EXPECT_EQ(dns_GetDensity(five)->NumElem(), 3) << "5 / 2 = 2.5 rounds up";
    ASSERT_NE(dns_GetDensity(thin), nullptr);
    EXPECT_EQ(dns_GetDensity(thin)->NumElem(), 1) << "0.4 / 2 = 0.2 gives one element";
    EXPECT_EQ(dns_GetDensity(thin)->SeedCreator(), SYSTEM_CREATOR);
}

// Two cases in which a vertex has nothing to do: no other coedge to take a size from, and no
// unseeded coedge to give one to.
TEST_F(Propagation, VertexWithOneCoedgeOrOnlySeededCoedgesSeedsNothing) {
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    Model wire(dns_test::LineWire(a, b));
    const dns_ElementDensity e(6);
    gml_CoedgeGI* line = wire.Coedges().front();
    Access::Coedges(e, {line}, false);
    EXPECT_EQ(dns_GetDensity(line), nullptr) << "its vertices have one coedge each";
    // The last argument turns defaults on. The line has no neighbours, so it gets the 6 of the
    // constructor.
    Access::Coedges(e, {line}, true);
    ASSERT_NE(dns_GetDensity(line), nullptr);
    EXPECT_EQ(dns_GetDensity(line)->NumElem(), 6);

    Model box(dns_test::Cuboid(10, 20, 30));
    std::vector<const gml_CoedgeGI*> all;
    for (gml_CoedgeGI* c : box.Coedges()) {
        // Skips a coedge that already has a density, so that none is seeded twice.
        if (!dns_GetDensity(c)) Seed(c, 3);
        all.push_back(c);
    }
    const int before = SeededEdges(box);
    Access::Coedges(e, all, true);
    // Defaults are on, yet neither the number of densities nor their 3 elements may change.
    EXPECT_EQ(SeededEdges(box), before);
    for (const gml_CoedgeGI* c : all) EXPECT_EQ(dns_GetDensity(c)->NumElem(), 3);
}

// --- mid-point subdivision -----------------------------------------------------------------------------

// A square of a sheet standing for a subdivided face: sides 0 and 2 (by loop order) are pieces of
// original edges of another model, sides 1 and 3 new edges.
struct Subdivided {
    // Declared before piece and so destroyed after it, because coedges of the piece refer to
    // coedges of this model.
    Model original{dns_test::Cuboid(10, 20, 30)};
    Model piece{dns_test::SquareSheet(1, 1)};
    std::vector<const gml_CoedgeGI*> loop;
    // Indexed by original, not by loop position: entry 0 belongs to loop[0] and entry 1 to
    // loop[2].
    gml_CoedgeGI* originals[2] = {nullptr, nullptr};
    Subdivided() {
        loop = Loop(FaceAt(piece.Get(), 0.5, 0.5, 0));
        originals[0] = original.CoedgeOfLength(10);
        originals[1] = original.CoedgeOfLength(20);
        const_cast<gml_CoedgeGI*>(loop[0])->SetOriginalGC(originals[0], false);
        const_cast<gml_CoedgeGI*>(loop[2])->SetOriginalGC(originals[1], false);
    }
};

TEST_F(Propagation, NewEdgesOfSubdividedShellFacesTakeTheRadialDivisions) {
    Subdivided s;
    ASSERT_EQ(s.loop.size(), 4u);
    // The constructor attaches the density to its owner, so the pointer is kept only to set the
    // division number.
    auto* r0 = new dns_RadialDensity(s.originals[0], dns_RD_COEDGE_OWNER, 0, nullptr);
    auto* r1 = new dns_RadialDensity(s.originals[1], dns_RD_COEDGE_OWNER, 0, nullptr);
    r0->SetDivNo(5);
    r1->SetDivNo(7);
    const dns_ElementDensity e(6);
    e.PropagateInMPSShell(s.piece.Get());
    // Each new edge follows the original of the coedge before it.
    ASSERT_NE(dns_GetDensity(s.loop[1]), nullptr);
    ASSERT_NE(dns_GetDensity(s.loop[3]), nullptr);
    // loop[1] comes after loop[0], a piece of originals[0], and takes its 5. loop[3] comes after
    // loop[2], a piece of originals[1], and takes its 7.
    EXPECT_EQ(dns_GetDensity(s.loop[1])->NumElem(), 5);
    EXPECT_EQ(dns_GetDensity(s.loop[3])->NumElem(), 7);
    EXPECT_EQ(dns_GetDensity(s.loop[0]), nullptr) << "an unseeded original gives its piece nothing";
}

TEST_F(Propagation, NewEdgesOfSubdividedShellFacesFailWithoutDivisions) {
    const dns_ElementDensity e(6);
    {   // no radial density on the original
        Subdivided s;
        EXPECT_EQ(Reason([&] { e.PropagateInMPSShell(s.piece.Get()); }), kFailedToDerive);
    }
    {   // a radial density whose divisions were never set
        Subdivided s;
        // The division number of a new radial density is 0, which counts as not set. The other
        // original gets a valid 3, so the failure can only come from this one.
        new dns_RadialDensity(s.originals[0], dns_RD_COEDGE_OWNER, 0, nullptr);
        auto* r1 = new dns_RadialDensity(s.originals[1], dns_RD_COEDGE_OWNER, 0, nullptr);
        r1->SetDivNo(3);
        EXPECT_EQ(Reason([&] { e.PropagateInMPSShell(s.piece.Get()); }), kFailedToDerive);
    }
    {   // a new edge with no original beside it
        Subdivided s;
        // Without its original, loop[2] counts as a new edge itself, and its neighbours loop[1]
        // and loop[3] have no original either. The divisions on originals[0] are set, so they are
        // not what fails.
        const_cast<gml_CoedgeGI*>(s.loop[2])->SetOriginalGC(nullptr, false);
        (new dns_RadialDensity(s.originals[0], dns_RD_COEDGE_OWNER, 0, nullptr))->SetDivNo(4);
        EXPECT_EQ(Reason([&] { e.PropagateInMPSShell(s.piece.Get()); }), kFailedToDerive);
    }
}

TEST_F(Propagation, SubdividedCellFacesNeedADerivableSeed) {
    Model m(dns_test::PartitionedBlock());
    const dns_ElementDensity e(6);
    // No edge of the block carries a seed, so there is nothing to derive a number from. The solid
    // form reports this with its own message, not the one of the shell form.
    EXPECT_EQ(Reason([&] { e.PropagateInMPSSolid(m.Get()); }), kBoundaryEdge);
}

TEST_F(Propagation, EmptySideOfASubdividedQuadTakesTheOppositeSidesNumber) {
    for (int seeded : {2, 0}) {
        Model m(dns_test::Cuboid(10, 20, 30));
        const dns_ElementDensity e(6);
        const gml_FaceGI* face = FaceAt(m.Get(), 0, 0, 15);
        gml_CoedgeList** sides = mut_GetMPSQuadSides(*face);
        // The density is made with 2 elements and then given 7 as its integer-programming number.
        // The 7 expected on the opposite side shows which of the two is handed over.
        Seed(sides[seeded]->First()->Data(), 2)->SetIntproNumElem(7);
        Access::MPSSolidFace(e, face);
        // 2 - seeded is the opposite side: 0 for 2, and 2 for 0. Running both directions shows
        // that neither side of the pair is preferred.
        const dns_EdgeDensity* d = dns_GetDensity(sides[2 - seeded]->First()->Data());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->NumElem(), 7);
        EXPECT_EQ(dns_GetDensity(sides[1]->First()->Data()), nullptr) << "sides 1 and 3 are both empty";
        EXPECT_EQ(dns_GetDensity(sides[3]->First()->Data()), nullptr);
        // The four side lists belong to the test and are read until the last check, so they are
        // freed only here.
        mut_DeleteSides(sides, 4);
    }
}

// --- minimum density and clearing ------------------------------------------------------------------------

TEST_F(Propagation, MinimumDensityOfLoopsOfOneAndTwoCoedges) {
    const dns_ElementDensity e(6);
    // A loop of one coedge: the circle of a cylinder's end face.
    struct OneCase {
        int intpro;
        int expected;
    };
    // One coedge that closes on itself needs at least 4 elements: 3 and 1 are raised to 4, and 5
    // is kept.
    for (OneCase k : {OneCase{3, 4}, OneCase{1, 4}, OneCase{5, 5}}) {
        Model m(dns_test::Cylinder(2.0, 5.0));
        gml_CoedgeGI* circle = nullptr;
        for (gml_FaceGI* f : dns_test::Faces(m.Get()))
            if (f->Type() == 1 && f->LoopCount() == 1 && f->LoopCoedgeCount(1) == 1) circle = f->LoopFirstCoedge(1);
        ASSERT_NE(circle, nullptr);
        dns_EdgeDensity* d = Seed(circle, 2);
        d->SetIntproNumElem(k.intpro);
        omi_BlkBitVect set;
        // The set names edges by their component index, and this is the only one put in.
        set.Set(circle->GetGCIndex());
        e.SetMinDensityForTriDependentMeshes(m.Get(), set);
        EXPECT_EQ(d->IntproNumElem(), k.expected) << k.intpro;
        EXPECT_EQ(d->NumElem(), k.expected) << k.intpro;
        EXPECT_EQ(d->EDStatus(), SEED_FINER);
    }
    // Fixed and system-fixed densities are not touched.
    for (bool systemFixed : {true, false}) {
        Model m(dns_test::Cylinder(2.0, 5.0));
        gml_CoedgeGI* circle = nullptr;
        for (gml_FaceGI* f : dns_test::Faces(m.Get()))
            if (f->Type() == 1 && f->LoopCount() == 1 && f->LoopCoedgeCount(1) == 1) circle = f->LoopFirstCoedge(1);
        ASSERT_NE(circle, nullptr);
        dns_EdgeDensity* d = nullptr;
        // Both ways of fixing a density start from 3, which is below the minimum of 4 for this
        // loop, so an unchanged 3 shows that the density was left alone.
        if (systemFixed) {
            d = Seed(circle, 3);
            double* params = d->UniformParams(3);
            d->SetFixedSystemData(3, params);
            ASSERT_TRUE(d->SystemFixed());
        } else {
            ASSERT_EQ(dns_test::SetEdgeSeed(circle->CaxRepresentation(), cax_SeedControls(3, SEED_FIXED, USER_CREATOR)), 0);
            d = dns_test::SeedFromControls(circle);
            ASSERT_EQ(d->EDStatus(), SEED_FIXED);
        }
        omi_BlkBitVect set;
        set.Set(circle->GetGCIndex());
        e.SetMinDensityForTriDependentMeshes(m.Get(), set);
        EXPECT_EQ(d->IntproNumElem(), 3) << systemFixed;
    }
    // A loop of two coedges: the end face of a half-elliptic prism.
    struct TwoCase {
        int c, n, expectedC, expectedN;
    };
    // With two coedges each needs at least 2 elements: 1 and 1 become 2 and 2, 3 and 5 stay, and
    // of 1 and 4 only the 1 is raised.
    for (TwoCase k : {TwoCase{1, 1, 2, 2}, TwoCase{3, 5, 3, 5}, TwoCase{1, 4, 2, 4}}) {
        Model m(dns_test::HalfEllipsePrism(4.0, 2.0));
        gml_CoedgeGI* c = nullptr;
        for (gml_CoedgeGI* x : m.Coedges())
            if (x->Next() != x && x->Next()->Next() == x && !c) c = x;
        ASSERT_NE(c, nullptr);
        const gml_CoedgeGI* n = c->Next();
        dns_EdgeDensity* dc = Seed(c, 1);
        dns_EdgeDensity* dn = Seed(n, 1);
        dc->SetIntproNumElem(k.c);
        dn->SetIntproNumElem(k.n);
        omi_BlkBitVect set;
        // Only c is put in the set, yet in the first case n is raised as well: the minimum applies
        // to the whole loop.
        set.Set(c->GetGCIndex());
        e.SetMinDensityForTriDependentMeshes(m.Get(), set);
        EXPECT_EQ(dc->IntproNumElem(), k.expectedC) << k.c << " " << k.n;
        EXPECT_EQ(dn->IntproNumElem(), k.expectedN) << k.c << " " << k.n;
    }
}

TEST_F(Propagation, ClearingKeepsUserSeedsAndResetsConflicts) {
    Model m(dns_test::Cuboid(10, 20, 30));
    const dns_ElementDensity e(6);
    gml_FaceGI* top = FaceAt(m.Get(), 0, 0, 15);
    std::vector<gml_CoedgeGI*> coedges = FaceCoedges(top);
    ASSERT_EQ(coedges.size(), 4u);
    ASSERT_EQ(dns_test::SetEdgeSeed(coedges[0]->CaxRepresentation(), cax_SeedControls(3, SEED_FREE, USER_CREATOR)), 0);
    // Made from the edge's own seed, this density has the user as its creator, unlike those made
    // by Seed below. ClearSystemSeeds decides by that creator.
    dns_EdgeDensity* user = dns_test::SeedFromControls(coedges[0]);
    ASSERT_EQ(user->SeedCreator(), USER_CREATOR);
    for (std::size_t i = 1; i < coedges.size(); ++i) Seed(coedges[i], 2)->SetInConflict(true);
    user->SetInConflict(true);
    // Conflict flags of every density of the cell-less faces given as components.
    gml_GeometricComponent* mixed[2] = {top, const_cast<gml_VertexGI*>(coedges[0]->StartVertex())};
    // Has to come before the clearing, since the loop below reads the density of all four coedges.
    e.ResetSeedConflictFlag(mixed, 2);
    for (gml_CoedgeGI* c : coedges) EXPECT_FALSE(dns_GetDensity(c)->InConflict());
    // System seeds go, the user's stays; a vertex in the selection is ignored.
    e.ClearSystemSeeds(mixed, 2);
    // The pointer is compared, so the user's density must be the same object and not one made
    // again from the edge's seed.
    EXPECT_EQ(dns_GetDensity(coedges[0]), user);
    for (std::size_t i = 1; i < coedges.size(); ++i) EXPECT_EQ(dns_GetDensity(coedges[i]), nullptr);
    const gml_FaceGI* faces[1] = {top};
    // ClearSeeds makes no difference between creators and removes the user's density too.
    e.ClearSeeds(faces, 1);
    EXPECT_EQ(SeededEdges(m), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
