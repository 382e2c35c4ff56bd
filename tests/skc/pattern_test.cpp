// Patterns: where the copies of a radial and a linear pattern land, counts that make nothing,
// flipped directions, the constraints each copy carries and the preview marking.
#include <cmath>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_Patterning.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

const double kPi = std::acos(-1.0);

// The mid points of every curve, rounded to 1e-6, as a set.
std::set<std::pair<long, long>> Mids(const skc_Sketch& s) {
    // Rounding makes exact comparison possible: 10 * cos(90 degrees) comes out near 6e-16 and
    // rounds to the same 0 as a true zero. Being a set, it keeps one entry for curves whose mid
    // points coincide, so its size is not a count of curves.
    std::set<std::pair<long, long>> out;
    for (int id : s.GetGeomIds(true)) {
        const gsl_Point m = s.ConstGetGeom(id)->GetMidPoint();
        out.insert({std::lround(m.X() * 1e6), std::lround(m.Y() * 1e6)});
    }
    return out;
}

// Rounds exactly as Mids does, so that expected and found points compare equal: At(10, 0) is
// {10000000, 0}.
std::pair<long, long> At(double x, double y) { return {std::lround(x * 1e6), std::lround(y * 1e6)}; }

int CountType(const skc_Sketch& s, skc_ConstraintType type) {
    int n = 0;
    for (int id : s.GetConstraintIds(true))
        if (s.ConstGetConstraint(id)->GetType() == type) ++n;
    return n;
}

}  // namespace

TEST(SkcPattern, RadialCopiesLandOnTheirAngles) {
    struct Case {
        // A full turn is divided by the count, since one more step would land on the selection
        // again: 360 / 4 = 90. A smaller total reaches from the selection to the last copy: 90 /
        // (4 - 1) = 30. The sign gives the direction.
        double total;
        double angles[3];
    } cases[] = {{360.0, {90, 180, 270}}, {90.0, {30, 60, 90}}, {-360.0, {-90, -180, -270}}};
    for (const Case& c : cases) {
        skc_Sketch s;
        skc_GeomFactory f(&s, skc_NotBackground);
        // The mid point is (10, 0), ten from the pattern's centre, so a copy turned by a has its
        // mid point at (10 cos a, 10 sin a).
        const int line = f.CreateLine(gsl_Point(9, 0, 0), gsl_Point(11, 0, 0), skc_DrawType::FG, false);
        omi_BlkBitVect sel, none;
        sel.Set(line);
        skc_Patterning(&s).CreateRadialPattern(sel, 4, c.total, gsl_Point(0, 0, 0), none, false);
        std::set<std::pair<long, long>> expected = {At(10, 0)};
        for (double a : c.angles) expected.insert(At(10 * std::cos(a * kPi / 180), 10 * std::sin(a * kPi / 180)));
        EXPECT_EQ(Mids(s), expected) << c.total;
    }
}

TEST(SkcPattern, CountOneMakesNothing) {
    skc_Sketch s;
    skc_GeomFactory f(&s, skc_NotBackground);
    const int line = f.CreateLine(gsl_Point(9, 0, 0), gsl_Point(11, 0, 0), skc_DrawType::FG, false);
    omi_BlkBitVect sel, none;
    sel.Set(line);
    const int curves = s.NmrGeoms(true), vertices = s.NmrVertices(), constraints = s.NmrConstraints(true);
    skc_Patterning(&s).CreateRadialPattern(sel, 1, 360.0, gsl_Point(0, 0, 0), none, true);
    // Runs with its last argument false after the radial call with true; the marking checked at
    // the end has to outlast this second call.
    skc_Patterning(&s).CreateLinearPattern(sel, 1, 5.0, 0.0, false, 0, 3.0, 90.0, false, none, false);
    EXPECT_EQ(s.NmrGeoms(true), curves);
    EXPECT_EQ(s.NmrVertices(), vertices);
    EXPECT_EQ(s.NmrConstraints(true), constraints);
    // The preview still marks the selection.
    EXPECT_EQ(s.GetGeom(line)->GetDrawType(), skc_DrawType::PREVIEW);
}

TEST(SkcPattern, LinearGridIncludesTheSelectionAndFlipRunsBack) {
    for (bool flip : {false, true}) {
        skc_Sketch s;
        skc_GeomFactory f(&s, skc_NotBackground);
        const int line = f.CreateLine(gsl_Point(0, 0, 0), gsl_Point(1, 0, 0), skc_DrawType::FG, false);
        omi_BlkBitVect sel, none;
        sel.Set(line);
        skc_Patterning(&s).CreateLinearPattern(sel, 3, 5.0, 0.0, flip, 2, 3.0, 90.0, false, none, false);
        std::set<std::pair<long, long>> expected;
        // The selection is the instance i = 0, j = 0. The last one, i = 2 and j = 1, lies at
        // (10.5, 3), or at (-9.5, 3) when flipped; the flip turns the first direction only.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) expected.insert(At(0.5 + (flip ? -5.0 : 5.0) * i, 3.0 * j));
        EXPECT_EQ(Mids(s), expected) << flip;
    }
}

TEST(SkcPattern, CopiesCarryConstraintsOnTheSelection) {
    for (bool radial : {false, true}) {
        skc_Sketch s;
        skc_Line* a = AddLine(s, AddVertex(s, 10, 0), AddVertex(s, 12, 0));
        skc_Line* b = AddLine(s, AddVertex(s, 10, 1), AddVertex(s, 12, 1));
        // Stays out of the selection, so it must be neither copied nor marked.
        skc_Line* other = AddLine(s, AddVertex(s, -5, -5), AddVertex(s, -4, -5));
        Constrain(s, a, b, skc_ConstraintType::HORIZONTAL);
        omi_BlkBitVect sel, none;
        sel.Set(a->GetID());
        sel.Set(b->GetID());
        skc_Patterning p(&s);
        if (radial)
            p.CreateRadialPattern(sel, 4, 360.0, gsl_Point(0, 0, 0), none, true);
        else
            p.CreateLinearPattern(sel, 2, 5.0, 0.0, false, 2, 5.0, 90.0, false, none, true);
        // Either pattern has four instances, 4 around the centre or 2 x 2 in the grid, with one
        // constraint each. The type is kept even on the radial copies turned by 90 degrees.
        EXPECT_EQ(CountType(s, skc_ConstraintType::HORIZONTAL), 4) << radial;
        // Four instances of two lines, and the line left out: 4 * 2 + 1 = 9.
        EXPECT_EQ(s.NmrGeoms(true), 9);
        for (int id : s.GetGeomIds(true))
            EXPECT_EQ(s.GetGeom(id)->GetDrawType() == skc_DrawType::PREVIEW, id != other->GetID()) << id;
    }
}

}  // namespace CAE_TEST_FILE
