// The geometry factory: vertices found or made, degenerate and duplicate curves refused with
// nothing left behind, the internal constraints of each creation, and rectangles.
#include <memory>

#include <gtest/gtest.h>

#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/mem/mem_Alloc.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Functions.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Runs the geometry factory on small sketches and checks both the id each call returns and what
// the call leaves in the sketch. The factory writes straight into the sketch it was given, so
// within a test later curves meet the vertices and curves of earlier ones. Refusals are judged by
// counts of vertices, curves and constraints taken before and after, successes by a string of
// constraint types and internal flags. Kernel edges are made from the curves of one sketch and
// turned back into curves in a second, where type, length and midpoint must survive.
struct Counts {
    int vertices, curves, constraints;
};
Counts Of(const skc_Sketch& s) { return {s.NmrVertices(), s.NmrGeoms(true), s.NmrConstraints(true)}; }

// The kinds and internal flags of the constraints after id `from`, in id order.
std::string Kinds(const skc_Sketch& s, int from) {
    std::string out;
    // Passing true brings in the internal constraints as well, which the expected strings mark
    // with an "i". The bound is inclusive: a constraint whose id equals `from` is listed.
    for (int id : s.GetConstraintIds(true))
        if (id >= from) {
            const skc_Constraint* c = s.ConstGetConstraint(id);
            out += std::to_string(static_cast<int>(c->GetType())) + (c->IsInternal() ? "i " : " ");
        }
    return out;
}

} // namespace

TEST(SkcGeomFactory, VerticesRefusalsAndInternalConstraints) {
    skc_Sketch s;
    skc_GeomFactory f(&s, skc_NotBackground);
    // The last argument asks for the search for duplicates. With true a curve equal to an existing
    // one is refused, with false it is made all the same.
    const int l1 = f.CreateLine(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), skc_DrawType::FG, true);
    ASSERT_EQ(l1, 0);
    EXPECT_EQ(s.NmrVertices(), 2);
    const std::string coincident = std::to_string(static_cast<int>(skc_ConstraintType::COINCIDENT));
    // Each end vertex is tied to the line by its own internal COINCIDENT, so one line gives two.
    EXPECT_EQ(Kinds(s, 0), coincident + "i " + coincident + "i ");

    // From an existing vertex: reused.
    const int l2 = f.CreateLine(gsl_Point(10, 0, 0), gsl_Point(10, 5, 0), skc_DrawType::FG, true);
    ASSERT_GE(l2, 0);
    // Only (10, 5) is new: the start falls on the first line's end, so the count goes from 2 to 3.
    EXPECT_EQ(s.NmrVertices(), 3);
    EXPECT_EQ(s.GetGeom(l1)->GetVertex(1), s.GetGeom(l2)->GetVertex(0));

    // From a spot: a new vertex tied to it by a visible COINCIDENT.
    const int spot = f.CreateSpot(gsl_Point(20, 0, 0), skc_DrawType::FG);
    // Used as the inclusive start for Kinds below, this value must lie past the constraints that
    // exist so far. The expected string begins with the visible tie to the spot, not with an
    // internal one of the second line.
    const int before = s.LastConstraintId();
    const int l3 = f.CreateLine(gsl_Point(20, 0, 0), gsl_Point(25, 0, 0), skc_DrawType::FG, false);
    ASSERT_GE(l3, 0);
    EXPECT_NE(s.GetGeom(l3)->GetVertex(0)->GetID(), spot);
    EXPECT_EQ(Kinds(s, before), coincident + " " + coincident + "i " + coincident + "i ");

    // Refusals leave nothing behind; a duplicate also sets the flag.
    const Counts kept = Of(s);
    // The four calls run here, in order, while the array is filled. The counts to compare with
    // therefore have to be taken before this statement.
    const struct {
        const char* what;
        int id;
        bool duplicate;
    } refused[] = {
        {"coinciding points", f.CreateLine(gsl_Point(40, 40, 0), gsl_Point(40, 40, 0), skc_DrawType::FG, true), false},
        {"collinear arc",
         f.CreateArcThreePoints(gsl_Point(50, 0, 0), gsl_Point(60, 0, 0), gsl_Point(55, 0, 0), skc_DrawType::FG, true),
         false},
        {"same line", f.CreateLine(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), skc_DrawType::FG, true), true},
        {"reversed line", f.CreateLine(gsl_Point(10, 0, 0), gsl_Point(0, 0, 0), skc_DrawType::FG, true), true},
    };
    for (const auto& r : refused) EXPECT_EQ(r.id, -1) << r.what;
    const Counts after = Of(s);
    EXPECT_EQ(after.vertices, kept.vertices);
    EXPECT_EQ(after.curves, kept.curves);
    EXPECT_EQ(after.constraints, kept.constraints);
    EXPECT_TRUE(f.DuplicateFound());
    // The flag belongs to the factory, not to the sketch, so a new factory starts without it
    // although the other one has just reported a duplicate.
    skc_GeomFactory fresh(&s, skc_NotBackground);
    EXPECT_GE(fresh.CreateLine(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), skc_DrawType::FG, false), 0);
    EXPECT_FALSE(fresh.DuplicateFound());

    // An arc's end off the circle goes onto it along its ray from the centre.
    const int arc = f.CreateArcCSE(gsl_Point(102, 0, 0), gsl_Point(100, 5, 0), gsl_Point(100, 0, 0), true,
                                   skc_DrawType::FG, true);
    ASSERT_GE(arc, 0);
    // The start (102, 0) lies 2 from the centre (100, 0) and sets the radius. The given end (100,
    // 5) lies straight above the centre, so it is pulled in along that ray to (100, 2).
    EXPECT_TRUE(s.GetGeom(arc)->GetVertex(1)->Coords().IsOn(gsl_Point(100, 2, 0)));
}

TEST(SkcGeomFactory, RectanglesInASketchWithAxes) {
    // Only the rectangle that is not turned gets a HORIZONTAL constraint, and it gets exactly one.
    // At 90 degrees there is none either, although two of the sides are level again.
    const struct {
        double degrees;
        int horizontals;
    } cases[] = {{0, 1}, {30, 0}, {90, 0}};
    for (const auto& c : cases) {
        std::unique_ptr<skc_Sketch> s(skc_CreateSketchWithXYAxis(nullptr));
        skc_GeomFactory f(s.get(), skc_NotBackground);
        ASSERT_TRUE(f.CreateRectangle(gsl_Point(1, 1, 0), gsl_Point(11, 6, 0), c.degrees)) << c.degrees;
        // The false leaves out the two axes, which hold the ids 0 and 1. That is why the first
        // side of the rectangle is found under id 2 further down.
        EXPECT_EQ(s->NmrGeoms(false), 4);
        EXPECT_EQ(s->NmrVertices(), 4);
        int horizontals = 0;
        for (int id : s->GetConstraintIds(true))
            horizontals += s->GetConstraint(id)->GetType() == skc_ConstraintType::HORIZONTAL;
        EXPECT_EQ(horizontals, c.horizontals) << c.degrees;
        if (c.degrees != 0) continue;
        int freedom = -1, redundant = -1, over = -1;
        s->GetDegreesofFreedom(freedom, redundant, over);
        // Two of the four are the position, the other two the width and the height.
        EXPECT_EQ(freedom, 4);
        ASSERT_TRUE(s->Evaluate(skc_FullEvaluation));
        EXPECT_FALSE(s->IsOverdefined());
        for (int id : s->GetConstraintIds(true))
            EXPECT_EQ(s->GetConstraint(id)->GetStatus(), skc_RelationStatus::VALID) << id;
        skc_DimFactory d(*s);
        // The first side runs from (1, 1) up to (1, 6), the second along the top to (11, 6).
        skc_Geom* side = s->GetGeom(2);
        skc_Geom* top = s->GetGeom(3);
        // The two dimensions hold the width at 10 and the height at 5. That takes two from the
        // freedom of 4, and the rectangle can still be moved in x and y.
        ASSERT_GE(d.CreateHorizontalDimension(*top->GetVertex(0), *top->GetVertex(1), gsl_Point(6, 8, 0), false), 0);
        ASSERT_GE(d.CreateVerticalDimension(*side->GetVertex(0), *side->GetVertex(1), gsl_Point(-1, 3, 0), false), 0);
        s->GetDegreesofFreedom(freedom, redundant, over);
        EXPECT_EQ(freedom, 2);
    }
    skc_Sketch plain;
    skc_GeomFactory f(&plain, skc_NotBackground);
    // Both corners have x = 1, so the width would be zero. The call has to fail before any side is
    // left in the sketch.
    EXPECT_FALSE(f.CreateRectangle(gsl_Point(1, 1, 0), gsl_Point(1, 6, 0), 0));
    EXPECT_EQ(plain.NmrGeoms(true), 0);
}

TEST(SkcGeomFactory, CurvesFromKernelEdges) {
    skc_Sketch source;
    skc_Vertex* a = AddVertex(source, 0, 0);
    skc_Vertex* b = AddVertex(source, 4, 0);
    skc_Vertex* top = AddVertex(source, 2, 2);
    skc_Vertex* centre = AddVertex(source, 2, 0);
    skc_Line* line = AddLine(source, a, b);
    skc_Arc* arc = AddCurve(source, new skc_Arc(*b, *a, *centre, skc_ArcType::CENTERSTARTEND, true));
    skc_Circle* circle = AddCurve(source, new skc_Circle(*centre, *top));

    skc_Sketch s;
    skc_GeomFactory f(&s, skc_NotBackground);
    // The line comes first, so the arc finds its two ends already in the target sketch and adds
    // only its centre.
    for (skc_Geom* g : std::initializer_list<skc_Geom*>{line, arc, circle}) {
        cax_EDGE* edge = g->MakeEdge(0);
        ASSERT_NE(edge, nullptr);
        const int id = f.CreateGeomFromEdge(*edge, skc_DrawType::FG);
        ASSERT_GE(id, 0);
        // Dereferencing the pointers makes typeid compare the types of the objects themselves
        // rather than the declared skc_Geom.
        EXPECT_EQ(typeid(*s.GetGeom(id)), typeid(*g));
        EXPECT_NEAR(s.GetGeom(id)->Length(), g->Length(), 1e-9);
        // Arc and centre leave two half circles with the same ends and the same length. Only the
        // midpoint tells the one through (2, 2) from the one through (2, -2).
        EXPECT_TRUE(s.GetGeom(id)->GetMidPoint().IsOn(g->GetMidPoint()));  // an arc keeps its side
        // The edge belongs to the caller and is given back in two steps. Its contents go first,
        // then the memory that held it.
        cax_Edge_Delete(edge);
        mem_Free(edge);
    }
    // The line's ends and the arc's ends are shared: four vertices in all (centre, two ends, rim).
    EXPECT_EQ(s.NmrVertices(), 4);
}

}  // namespace CAE_TEST_FILE
