// Curvature refinement and balancing of seeds, and the interrupt polls of the long operations.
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

void Balance(const dns_ElementDensity& e, gml_FaceGI* face) {
    omu_ObjVarray<gml_GeometricComponent> faces;
    faces.append(face);
    e.BalanceSeedsInFaces(faces);
}

dns_EdgeDensity* Density(const gml_CoedgeList* side) { return dns_GetDensity(side->First()->Data()); }

// The top face of a cuboid of the widths (length along x, width along y), every coedge seeded
// from the part seed; `fine` and `coarse` are its two long sides.
struct Rectangle {
    Model m;
    gml_FaceGI* face = nullptr;
    gml_CoedgeList** sides = nullptr;
    int count = 0;
    gml_CoedgeList* fine = nullptr;
    gml_CoedgeList* coarse = nullptr;
    Rectangle(double length, double width, double partSize, double sag) : m(dns_test::Cuboid(length, width, 40)) {
        dns_test::SetPartSeed(m.Body(), partSize, sag, -1.0);
        face = FaceAt(m.Get(), 0, 0, 20);
        for (gml_CoedgeGI* c : FaceCoedges(face))
            if (!dns_GetDensity(c)) SeedFromControls(c);
        count = mut_GetFaceSides(face, &sides, 30, 36);
        if (count != 4) return;
        const int a = sides[0]->Length() >= sides[1]->Length() ? 0 : 1;
        fine = sides[a];
        coarse = sides[a + 2];
    }
    ~Rectangle() { mut_DeleteSides(sides, count); }
    // The fine side refined for curvature to `fineCount`, the coarse side at `coarseCount`.
    void Counts(int fineCount, int coarseCount, bool refined = true) {
        Density(fine)->SetIntproNumElem(fineCount);
        if (refined) Density(fine)->SetTransitionMode(1);
        Density(coarse)->SetIntproNumElem(coarseCount);
    }
};

TEST_F(Balancing, FourSidedFaces) {
    struct Case {
        const char* what;
        double length, width, partSize;
        int fine, coarse;
        int expected;
        bool refined = true;
    };
    const Case cases[] = {
        {"R 2.5, w 9: a third of the fine side", 25, 10, 12, 40, 4, 13},
        {"R 2.5, w 4", 25, 10, 12, 40, 8, 8},
        {"R 2.5, w 7 is not above 7", 25, 10, 12, 40, 5, 5},
        {"half the short total at the threshold", 25, 10, 10, 40, 4, 4},
        {"R exactly 2", 20, 10, 12, 40, 4, 4},
        {"equal totals", 10, 10, 12, 40, 4, 4},
        {"fine side not refined for curvature", 25, 10, 12, 40, 4, 4, false},
        {"R 6, w 3 is above the limit 2", 30, 5, 12, 40, 10, 13},
    };
    const dns_ElementDensity e(6);
    for (const Case& k : cases) {
        Rectangle r(k.length, k.width, k.partSize, 0.0);
        ASSERT_EQ(r.count, 4) << k.what;
        ASSERT_EQ(Density(r.coarse)->Type(), SEED_PART) << k.what;
        r.Counts(k.fine, k.coarse, k.refined);
        Balance(e, r.face);
        EXPECT_EQ(Density(r.coarse)->IntproNumElem(), k.expected) << k.what;
        EXPECT_EQ(Density(r.fine)->IntproNumElem(), k.fine) << k.what;
    }
}

TEST_F(Balancing, CoarseSideMustHoldOnlyFreePartSeedsAndEveryCoedgeSeeded) {
    const dns_ElementDensity e(6);
    {
        Rectangle r(25, 10, 12, 0.0);
        r.Counts(40, 4);
        Density(r.coarse)->SetFixedSystemData(4, Density(r.coarse)->UniformParams(4));
        Balance(e, r.face);
        EXPECT_EQ(Density(r.coarse)->IntproNumElem(), 4) << "a system-fixed seed is no free part seed";
    }
    {
        Rectangle r(25, 10, 12, 0.0);
        r.Counts(40, 4);
        // One short side loses its density: the face is left alone.
        delete Density(r.sides[r.fine == r.sides[0] ? 1 : 0]);
        EXPECT_NO_THROW(Balance(e, r.face));
        EXPECT_EQ(Density(r.coarse)->IntproNumElem(), 4);
    }
}

TEST_F(Balancing, SagDecidesCurvaturePropagationNotBalancing) {
    const dns_ElementDensity e(6);
    {
        Rectangle r(25, 10, 12, 0.0);
        r.Counts(40, 4);
        const gml_FaceGI* faces[1] = {r.face};
        e.PropagateCurvatureBasedSeeds(faces, 1);
        EXPECT_EQ(Density(r.coarse)->IntproNumElem(), 4) << "no sag: nothing at all";
        Balance(e, r.face);
        EXPECT_EQ(Density(r.coarse)->IntproNumElem(), 13);
    }
    {
        Rectangle r(25, 10, 12, 0.1);
        r.Counts(40, 4);
        const gml_FaceGI* faces[1] = {r.face};
        e.PropagateCurvatureBasedSeeds(faces, 1);
        EXPECT_EQ(Density(r.coarse)->IntproNumElem(), 13) << "with sag the faces are balanced too";
    }
}

TEST_F(Balancing, SideTargetsRespectStatus) {
    const dns_ElementDensity e(6);
    Model m(dns_test::Cuboid(10, 20, 30));
    std::vector<gml_CoedgeGI*> coedges = FaceCoedges(FaceAt(m.Get(), 0, 0, 15));
    ASSERT_EQ(coedges.size(), 4u);
    auto one = [](const gml_CoedgeGI* c) {
        gml_CoedgeList side;
        side.Append(*c);
        return side;
    };
    // Fixed: never changed.
    ASSERT_EQ(dns_test::SetEdgeSeed(coedges[0]->CaxRepresentation(), cax_SeedControls(3, SEED_FIXED, USER_CREATOR)), 0);
    dns_EdgeDensity* fixed = SeedFromControls(coedges[0]);
    gml_CoedgeList s0 = one(coedges[0]);
    Access::SetSide(e, s0, 13);
    EXPECT_EQ(fixed->IntproNumElem(), 3);
    // Finer: raised, never lowered.
    dns_EdgeDensity* finer = Seed(coedges[1], 2);
    finer->SetFinerSystemData(5);
    gml_CoedgeList s1 = one(coedges[1]);
    Access::SetSide(e, s1, 13);
    EXPECT_EQ(finer->IntproNumElem(), 13);
    finer->SetFinerSystemData(20);
    Access::SetSide(e, s1, 13);
    EXPECT_EQ(finer->IntproNumElem(), 20);
    // Free: either way.
    dns_EdgeDensity* free = Seed(coedges[2], 20);
    gml_CoedgeList s2 = one(coedges[2]);
    Access::SetSide(e, s2, 13);
    EXPECT_EQ(free->IntproNumElem(), 13);
    // A side of two free coedges shares the target by user numbers (2 and 6 of 8; 12 gives 3 and 9).
    delete fixed;
    delete finer;
    dns_EdgeDensity* a = Seed(coedges[0], 2);
    dns_EdgeDensity* b = Seed(coedges[1], 6);
    gml_CoedgeList two;
    two.Append(*coedges[0]);
    two.Append(*coedges[1]);
    Access::SetSide(e, two, 12);
    EXPECT_EQ(a->IntproNumElem(), 3);
    EXPECT_EQ(b->IntproNumElem(), 9);
}

// The end ring of a tube: loop 1 and loop 2 seeded from the part seed, the outer one refined to
// `outerCount`, the inner one at `innerCount`.
TEST_F(Balancing, AnnularFaces) {
    struct Case {
        const char* what;
        double outer, inner;
        int outerCount, innerCount, expected;
    };
    const Case cases[] = {
        {"radii 10 and 7, w 9", 10, 7, 40, 4, 13},
        {"radii 10 and 7, w 2.6", 10, 7, 36, 10, 11},
        {"radii 10 and 7, w exactly 2.5", 10, 7, 35, 10, 10},
        {"radii 10 and 6: ratio 1.67", 10, 6, 40, 4, 4},
        {"ratio exactly 1.55", 15.5, 10, 40, 4, 4},
    };
    const dns_ElementDensity e(6);
    for (const Case& k : cases) {
        Model m(dns_test::Tube(k.outer, k.inner, 5));
        ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 2.0, 0.0, -1.0), 0) << k.what;
        gml_FaceGI* ring = FaceAt(m.Get(), 0, 0, 5);
        ASSERT_NE(ring, nullptr) << k.what;
        ASSERT_EQ(ring->LoopCount(), 2) << k.what;
        gml_CoedgeGI* outer = nullptr;
        gml_CoedgeGI* inner = nullptr;
        for (gml_CoedgeGI* c : FaceCoedges(ring)) {
            SeedFromControls(c);
            (std::fabs(c->EdgeLength() - 2 * M_PI * k.outer) < 1e-6 ? outer : inner) = c;
        }
        ASSERT_TRUE(outer && inner) << k.what;
        dns_GetDensity(outer)->SetIntproNumElem(k.outerCount);
        dns_GetDensity(outer)->SetTransitionMode(1);
        dns_GetDensity(inner)->SetIntproNumElem(k.innerCount);
        Balance(e, ring);
        EXPECT_EQ(dns_GetDensity(inner)->IntproNumElem(), k.expected) << k.what;
        EXPECT_EQ(dns_GetDensity(outer)->IntproNumElem(), k.outerCount) << k.what;
    }
}

TEST_F(Balancing, AnnulusWithAnUnseededLoopIsLeftAlone) {
    const dns_ElementDensity e(6);
    Model m(dns_test::Tube(10, 7, 5));
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 2.0, 0.0, -1.0), 0);
    gml_FaceGI* ring = FaceAt(m.Get(), 0, 0, 5);
    gml_CoedgeGI* outer = ring->LoopFirstCoedge(1);
    if (outer->EdgeLength() < ring->LoopFirstCoedge(2)->EdgeLength()) outer = ring->LoopFirstCoedge(2);
    SeedFromControls(outer)->SetIntproNumElem(40);
    dns_GetDensity(outer)->SetTransitionMode(1);
    EXPECT_NO_THROW(Balance(e, ring));
    EXPECT_EQ(dns_GetDensity(outer)->IntproNumElem(), 40);
    EXPECT_EQ(SeededEdges(m), 1);
}

// --- curvature refinement -----------------------------------------------------------------------------

struct CylinderCircle {
    Model m{dns_test::Cylinder(2.0, 5.0)};
    gml_CoedgeGI* onSide = nullptr;    // the circle seen from the cylindrical face
    gml_CoedgeGI* onPlane = nullptr;   // ... and from the end face
    explicit CylinderCircle(double sag, bool seed = true) {
        dns_test::SetPartSeed(m.Body(), 2.0, sag, -1.0);
        for (gml_CoedgeGI* c : m.Coedges())
            if (c->Type() == 2 && c->GetFacePtr() && c->GetFacePtr()->Type() == 2 && !onSide) onSide = c;
        for (gml_CoedgeGI* p = onSide ? onSide->NextOnEdge() : nullptr; p && p != onSide; p = p->NextOnEdge())
            if (p->GetFacePtr() && p->GetFacePtr()->Type() == 1) onPlane = p;
        if (seed)
            for (gml_CoedgeGI* c : m.Coedges())
                if (!dns_GetDensity(c)) SeedFromControls(c);
    }
};

// The counts interval matching starts from: the circles raised to their curvature's seeds, then
// the straight seam beside them graded to three times their elements.
TEST_F(Balancing, MatchingStartsFromCurvatureCountsAndGradedNeighbours) {
    const dns_ElementDensity e(6);
    {
        CylinderCircle cyl(0.01);
        ASSERT_TRUE(cyl.onSide);
        dns_EdgeDensity* circle = dns_GetDensity(cyl.onSide);
        const int coarse = circle->IntproNumElem();
        const int raised = e.HoldCountsToCurvature(cyl.m.Get());
        EXPECT_GT(raised, 0);
        EXPECT_GT(circle->IntproNumElem(), coarse) << "the seeds' count, not the coarse size's";
        EXPECT_EQ(circle->IntproNumElem(), circle->NumElem());
        EXPECT_EQ(e.HoldCountsToCurvature(cyl.m.Get()), 0) << "nothing left to raise";
    }
    {
        CylinderCircle cyl(0.0);
        EXPECT_EQ(e.HoldCountsToCurvature(cyl.m.Get()), 0) << "no sag, no curvature control";
    }
    // A prism over a half ellipse, part seed 5: its straight edges at one element or two, its
    // arcs held at 18. Graded, no straight edge's elements are longer than ratio times the arcs'
    // (each meets an arc on the curved face or an end face), nor finer than that takes; ratios of
    // 10 (the arcs' elements are long enough already) and below 1 raise nothing. Arcs at 18 000
    // (the end of a sliver, far below the smallest size) grade their neighbours only down to the
    // smallest size; a bound below the grading's limit changes nothing.
    struct Grading {
        double ratio;
        int arcCount;
        double smallest;
    };
    for (const Grading& g : {Grading{3.0, 18, 0.0}, Grading{10.0, 18, 0.0}, Grading{0.5, 18, 0.0},
                             Grading{3.0, 18000, 0.25}, Grading{3.0, 18, 1e-9}}) {
        SCOPED_TRACE(testing::Message() << "ratio " << g.ratio << ", arcs " << g.arcCount << ", smallest " << g.smallest);
        Model m(dns_test::HalfEllipsePrism(2.0, 5.0));
        ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 5.0, 0.0, -1.0), 0);
        std::vector<dns_EdgeDensity*> lines;
        double arc = 0.0;  // the arcs' element length
        for (gml_CoedgeGI* c : m.Coedges()) {
            dns_EdgeDensity* d = dns_GetDensity(c) ? dns_GetDensity(c) : SeedFromControls(c);
            ASSERT_NE(d, nullptr);
            if (c->Type() == 1) {
                if (std::find(lines.begin(), lines.end(), d) == lines.end()) lines.push_back(d);
            } else {
                d->SetIntproNumElem(g.arcCount);
                arc = d->EdgeLength() / g.arcCount;
            }
        }
        ASSERT_FALSE(lines.empty());
        ASSERT_GT(arc, 0.0);
        const double limit = std::max(g.ratio * arc, g.smallest);
        int coarse = 0;  // straight edges whose elements are too long before
        for (dns_EdgeDensity* d : lines) {
            d->SetIntproNumElem(std::max(1, d->NumElem()));
            coarse += d->EdgeLength() / d->IntproNumElem() > limit;
        }
        const int raised = e.GradeCountsAtVertices(m.Get(), g.ratio, g.smallest);
        if (g.ratio < 1.0 || g.ratio == 10.0) {
            EXPECT_EQ(raised, 0);
            continue;
        }
        EXPECT_GT(coarse, 0);
        // Under the bound an edge graded on one face can grade a neighbour on the next, which the
        // arcs then raise again: counted each time.
        if (limit == g.ratio * arc) {
            EXPECT_EQ(raised, coarse);
        } else {
            EXPECT_GE(raised, coarse);
        }
        for (const dns_EdgeDensity* d : lines) {
            EXPECT_LE(d->EdgeLength() / d->IntproNumElem(), limit * (1 + 1e-9));
            // The fewest that do: one fewer would be too long.
            if (d->IntproNumElem() > 1) {
                EXPECT_GT(d->EdgeLength() / (d->IntproNumElem() - 1), limit);
            }
        }
    }
}

// Edges come to elements that turn through at most a quarter turn each, closed edges to at least
// three: the cylinder's circles (length 4 pi) at part seeds giving them 1, 2, 3 and 6 elements,
// and a circle whose fixed seed is the user's and stays.
TEST_F(Balancing, EdgesGetEnoughElementsForTheirTurn) {
    const dns_ElementDensity e(6);
    struct Case {
        double size;
        int before, after;
    };
    for (const Case& k : {Case{20.0, 1, 4}, Case{8.0, 2, 4}, Case{4.2, 3, 4}, Case{2.0, 6, 6}}) {
        SCOPED_TRACE(k.size);
        Model m(dns_test::Cylinder(2.0, 5.0));
        ASSERT_EQ(dns_test::SetPartSeed(m.Body(), k.size, 0.0, -1.0), 0);
        std::vector<dns_EdgeDensity*> circles, lines;
        for (gml_CoedgeGI* c : m.Coedges()) {
            dns_EdgeDensity* d = dns_GetDensity(c) ? dns_GetDensity(c) : SeedFromControls(c);
            ASSERT_NE(d, nullptr);
            auto& list = c->StartVertex() == c->EndVertex() ? circles : lines;
            if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
        }
        ASSERT_EQ(circles.size(), 2u);
        std::vector<int> lineCounts;
        for (dns_EdgeDensity* d : lines) lineCounts.push_back(d->IntproNumElem());
        for (dns_EdgeDensity* d : circles) ASSERT_EQ(d->IntproNumElem(), k.before);
        EXPECT_EQ(e.FloorEdgesToTheirTurn(m.Get()), k.after > k.before ? 2 : 0);
        for (dns_EdgeDensity* d : circles) {
            EXPECT_EQ(d->IntproNumElem(), k.after);
            ASSERT_NE(d->GetIntproSeedPosns(), nullptr) << "the raised count's seeds are placed";
        }
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]->IntproNumElem(), lineCounts[i]) << "straight edges stay";
        EXPECT_EQ(e.FloorEdgesToTheirTurn(m.Get()), 0) << "nothing left to raise";
    }
    {
        Model m(dns_test::Cylinder(2.0, 5.0));
        ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 20.0, 0.0, -1.0), 0);
        gml_CoedgeGI* circle = nullptr;
        for (gml_CoedgeGI* c : m.Coedges())
            if (!circle && c->StartVertex() == c->EndVertex()) circle = c;
        ASSERT_NE(circle, nullptr);
        ASSERT_EQ(dns_test::SetEdgeSeed(circle->CaxRepresentation(), cax_SeedControls(2, SEED_FIXED, USER_CREATOR)), 0);
        for (gml_CoedgeGI* c : m.Coedges())
            if (!dns_GetDensity(c)) SeedFromControls(c);
        ASSERT_EQ(dns_GetDensity(circle)->EDStatus(), SEED_FIXED);
        EXPECT_EQ(e.FloorEdgesToTheirTurn(m.Get()), 1) << "the other circle only";
        EXPECT_EQ(dns_GetDensity(circle)->IntproNumElem(), 2);
    }
}

// The floor of a wire's edge by its turn: a quarter turn a element, three on a closed edge.
TEST_F(Balancing, EdgeFloorFollowsTheTurn) {
    struct Case {
        double a0, a1;  // the arc's angles (radians)
        int least;
    };
    const double pi = std::acos(-1.0);
    for (const Case& k : {Case{0, 2 * pi, 4}, Case{0, pi, 2}, Case{0, 0.5 * pi, 1}, Case{0, 0.6 * pi, 2}, Case{0, 1.6 * pi, 4}}) {
        SCOPED_TRACE(k.a1);
        Model wire(dns_test::ArcWire(2.0, k.a0, k.a1));
        ASSERT_EQ(wire.Coedges().size(), 1u);
        EXPECT_EQ(dns_EdgeFloor(*wire.Coedges()[0]), k.least);
    }
    const double a[3] = {0, 0, 0}, b[3] = {30, 0, 0};
    Model line(dns_test::LineWire(a, b));
    ASSERT_EQ(line.Coedges().size(), 1u);
    EXPECT_EQ(dns_EdgeFloor(*line.Coedges()[0]), 1);
}

// The floor of an edge by the sag of its chords: a chord l of a bend of radius r sags l^2 / (8 r),
// so an arc of radius 2 takes chords of sqrt(16 s) for a sag s. A line, or no sag, takes one.
TEST_F(Balancing, EdgeSagFloorHoldsTheChordsToTheSag) {
    struct Case {
        double a1;   // the arc's end angle (radians), from 0
        double sag;  // a length
        int least;
    };
    const double pi = std::acos(-1.0);
    // 2 pi 2 / sqrt(16 0.1) = 9.93; pi 2 / sqrt(16 0.1) = 4.97; 2 pi 2 / sqrt(16 0.01) = 31.4;
    // 0.1 pi 2 / sqrt(16 0.1) = 0.5.
    for (const Case& k : {Case{2 * pi, 0.1, 10}, Case{pi, 0.1, 5}, Case{2 * pi, 0.01, 32}, Case{0.1 * pi, 0.1, 1},
                          Case{pi, 0.0, 1}, Case{pi, -1.0, 1}}) {
        SCOPED_TRACE(testing::Message() << k.a1 << " " << k.sag);
        Model wire(dns_test::ArcWire(2.0, 0.0, k.a1));
        ASSERT_EQ(wire.Coedges().size(), 1u);
        EXPECT_EQ(dns_EdgeSagFloor(*wire.Coedges()[0], k.sag), k.least);
    }
    const double a[3] = {0, 0, 0}, b[3] = {30, 0, 0};
    Model line(dns_test::LineWire(a, b));
    ASSERT_EQ(line.Coedges().size(), 1u);
    EXPECT_EQ(dns_EdgeSagFloor(*line.Coedges()[0], 0.01), 1);
}

TEST_F(Balancing, CurvatureRefinementSkipsPlanesAndUnseededCoedges) {
    const dns_ElementDensity e(6);
    {
        CylinderCircle cyl(0.01);
        ASSERT_TRUE(cyl.onSide && cyl.onPlane);
        omi_BlkBitVect plane;
        plane.Set(cyl.onPlane->GetGCIndex());
        e.PropCurvSeedsToEdges(cyl.m.Get(), plane);
        EXPECT_EQ(dns_GetDensity(cyl.onPlane)->TransitionMode(), 0) << "the planar face refines nothing";
        EXPECT_EQ(dns_GetDensity(cyl.onPlane)->IntproNumElem(), 6);
        omi_BlkBitVect side;
        side.Set(cyl.onSide->GetGCIndex());
        e.PropCurvSeedsToEdges(cyl.m.Get(), side);
        EXPECT_NE(dns_GetDensity(cyl.onSide)->TransitionMode(), 0);
        EXPECT_EQ(dns_GetDensity(cyl.onSide)->IntproNumElem(), 18);
    }
    {
        // The circle of a hemisphere, seen from the spherical face, is not refined, though that
        // face would raise its count.
        Model sphere(dns_test::Hemisphere(2.0));
        ASSERT_EQ(dns_test::SetPartSeed(sphere.Body(), 2.0, 0.01, -1.0), 0);
        omi_BlkBitVect all;
        for (gml_CoedgeGI* c : sphere.Coedges()) {
            if (!dns_GetDensity(c)) SeedFromControls(c);
            all.Set(c->GetGCIndex());
        }
        ASSERT_FALSE(sphere.Coedges().empty());
        gml_CoedgeGI* onSphere = nullptr;
        for (gml_CoedgeGI* c : sphere.Coedges())
            if (c->GetFacePtr() && c->GetFacePtr()->Type() == 3) onSphere = c;
        ASSERT_NE(onSphere, nullptr);
        const int before = dns_GetDensity(onSphere)->IntproNumElem();
        e.PropCurvSeedsToEdges(sphere.Get(), all);
        EXPECT_EQ(dns_GetDensity(onSphere)->TransitionMode(), 0);
        EXPECT_EQ(dns_GetDensity(onSphere)->IntproNumElem(), before);
        dns_GetDensity(onSphere)->RefineForFace(*onSphere->GetFacePtr());
        EXPECT_GT(dns_GetDensity(onSphere)->IntproNumElem(), before) << "the skip is what keeps it";
    }
    {
        CylinderCircle cyl(0.01, false);
        omi_BlkBitVect all;
        for (gml_CoedgeGI* c : cyl.m.Coedges()) all.Set(c->GetGCIndex());
        EXPECT_NO_THROW(e.PropCurvSeedsToEdges(cyl.m.Get(), all));
        EXPECT_EQ(SeededEdges(cyl.m), 0) << "unseeded coedges are passed over";
    }
    {
        // Through the faces: the cylindrical face's edges are refined, with the end faces' partners.
        CylinderCircle cyl(0.01);
        const gml_FaceGI* faces[1] = {cyl.onSide->GetFacePtr()};
        e.PropagateCurvatureBasedSeeds(faces, 1);
        EXPECT_EQ(dns_GetDensity(cyl.onPlane)->IntproNumElem(), 18);
    }
    {
        CylinderCircle cyl(0.0);
        const gml_FaceGI* faces[1] = {cyl.onSide->GetFacePtr()};
        e.PropagateCurvatureBasedSeeds(faces, 1);
        EXPECT_EQ(dns_GetDensity(cyl.onSide)->IntproNumElem(), 6) << "no sag, no refinement";
    }
}

// --- interrupts ----------------------------------------------------------------------------------------

class Sink : public cmdC_WIPSink {
public:
    explicit Sink(bool interrupt) : m_Interrupt(interrupt) { cmdC_WIP::Get().SetSink(this); }
    ~Sink() override { cmdC_WIP::Get().SetSink(nullptr); }
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override {
        ++polls;
        return m_Interrupt;
    }
    int polls = 0;

private:
    bool m_Interrupt;
};

int InterruptKind(const std::function<void()>& f) {
    try {
        f();
    } catch (const uti_InterruptedException& x) {
        return x.Kind();
    }
    return -1;
}

TEST_F(Balancing, LongOperationsPollOncePer1024Items) {
    const dns_ElementDensity e(6);
    Model m(dns_test::Cuboid(10, 20, 30));
    for (int items : {1, 1024, 1025, 2049}) {
        Sink sink(false);
        omi_BlkBitVect set;
        for (int i = 1; i <= items; ++i) set.Set(i);
        e.PropCurvSeedsToEdges(m.Get(), set);
        EXPECT_EQ(sink.polls, (items - 1) / 1024 + 1) << items;
    }
    {
        Sink sink(false);
        omu_ObjVarray<gml_GeometricComponent> faces;
        for (int i = 0; i < 1025; ++i) faces.append(m.Get().GetFace(1 + i % 6));
        e.BalanceSeedsInFaces(faces);
        EXPECT_EQ(sink.polls, 2);
    }
}

TEST_F(Balancing, InterruptsThrowAndKeepWhatWasRefined) {
    const dns_ElementDensity e(6);
    CylinderCircle cyl(0.01);
    Sink sink(true);
    omi_BlkBitVect set;
    set.Set(cyl.onSide->GetGCIndex());
    EXPECT_EQ(InterruptKind([&] { e.PropCurvSeedsToEdges(cyl.m.Get(), set); }), 2);
    EXPECT_EQ(sink.polls, 1);
    EXPECT_EQ(dns_GetDensity(cyl.onSide)->IntproNumElem(), 18) << "the first coedge was refined before the poll";
    const gml_FaceGI* faces[1] = {cyl.onSide->GetFacePtr()};
    EXPECT_EQ(InterruptKind([&] { e.PropagateCurvatureBasedSeeds(faces, 1); }), 2);
    omu_ObjVarray<gml_GeometricComponent> list;
    list.append(const_cast<gml_FaceGI*>(faces[0]));
    EXPECT_EQ(InterruptKind([&] { e.BalanceSeedsInFaces(list); }), 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
