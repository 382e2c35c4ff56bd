// Solving: rectangles as the geometry factory makes them, degrees of freedom and statuses,
// over-definition as a status, inconsistent components beside solved ones, and chirality.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver2d_model.h"

namespace CAE_TEST_FILE {

using namespace s2;

namespace {

constexpr double kTol = 1e-6;

bool WD(int code) { return code == 1 || code == 2 || code == 10; }
bool UD(int code) { return code == 0 || code == 4 || code == 11; }
bool OD(int code) { return code == 3 || (code >= 5 && code <= 9); }
bool Valid(int code) { return code == 0 || code == 9 || code == 11; }

// A rectangle with one side parallel to a fixed line and one corner on a fixed point.
struct Anchored {
    Model m;
    Ent* axis;
    Ent* origin;
    Rectangle r;
    Anchored() {
        r = MakeRectangle(m, 0.1, -0.05, 4.2, 2.1);
        axis = &m.Line(0, -5, 1, 0);
        origin = &m.Point(0, 0);
        DCM_fix(m.sys, axis->node);
        DCM_fix(m.sys, origin->node);
        m.Relate(4, 0, {r.l[0], axis});
        m.Relate(6, 0, {r.p[0], origin});
    }
};

TEST(Rectangle, TwoFreedomsLeftWithTheLinesThroughTheFixedCornerWellDefined) {
    Anchored a;
    ASSERT_EQ(0, a.m.Evaluate());
    EXPECT_EQ(2, a.m.Balance());
    EXPECT_NEAR(0, a.r.p[0]->x, kTol);
    EXPECT_NEAR(0, a.r.p[0]->y, kTol);
    EXPECT_TRUE(WD(a.r.l[0]->status)) << a.r.l[0]->status;
    EXPECT_TRUE(WD(a.r.l[3]->status)) << a.r.l[3]->status;
    EXPECT_TRUE(UD(a.r.l[1]->status));
    EXPECT_TRUE(UD(a.r.l[2]->status));
    EXPECT_TRUE(WD(a.r.p[0]->status));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(UD(a.r.p[i]->status)) << i;
    // The side on the fixed line's direction is horizontal; its neighbour vertical.
    EXPECT_NEAR(0, a.r.l[0]->dy / std::hypot(a.r.l[0]->dx, a.r.l[0]->dy), kTol);
    EXPECT_NEAR(0, a.r.l[1]->dx / std::hypot(a.r.l[1]->dx, a.r.l[1]->dy), kTol);
}

TEST(Rectangle, WidthAndHeightLeaveNothingFreeAndTheFourthPerpendicularValid) {
    Anchored a;
    a.m.Relate(0, 5, {a.r.p[0], a.r.p[1]});
    a.m.Relate(0, 3, {a.r.p[1], a.r.p[2]});
    ASSERT_EQ(0, a.m.Evaluate());
    int f = -1, red = -1, over = -1;
    ASSERT_EQ(0, DCM_constraint_balance(a.m.sys, &f, &red, &over));
    EXPECT_EQ(0, f);
    EXPECT_EQ(1, red); // the fourth perpendicular, once
    EXPECT_EQ(0, over);
    for (Ent& e : a.m.ents) EXPECT_TRUE(WD(e.status)) << e.kind << " " << e.status;
    EXPECT_EQ(9, a.r.perp[3]->status);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, a.r.perp[i]->status);
    EXPECT_NEAR(5, Model::Dist(*a.r.p[0], *a.r.p[1]), kTol);
    EXPECT_NEAR(3, Model::Dist(*a.r.p[1], *a.r.p[2]), kTol);
    EXPECT_NEAR(5, Model::Dist(*a.r.p[2], *a.r.p[3]), kTol);
}

// A third distance between the long sides: with another value it is the one left out, with
// the same value it is consistent.
TEST(Rectangle, ThirdDistanceBetweenTheLongSidesIsAStatusNotAFailure) {
    for (const double third : {4.0, 3.0}) {
        Anchored a;
        a.m.Relate(0, 5, {a.r.p[0], a.r.p[1]});
        a.m.Relate(0, 3, {a.r.p[1], a.r.p[2]});
        Rel& extra = a.m.Relate(0, third, {a.r.l[0], a.r.l[2]});
        ASSERT_NE(nullptr, extra.node);
        const int result = a.m.Evaluate();
        EXPECT_NE(3, result);
        EXPECT_NEAR(3, Model::Dist(*a.r.p[1], *a.r.p[2]), kTol) << third;
        EXPECT_NEAR(5, Model::Dist(*a.r.p[0], *a.r.p[1]), kTol) << third;
        if (third == 4.0) {
            EXPECT_FALSE(Valid(extra.status)) << extra.status;
            EXPECT_EQ(1, result);
        } else {
            EXPECT_TRUE(Valid(extra.status)) << extra.status;
            EXPECT_EQ(0, result);
        }
        for (Rel& rel : a.m.rels) {
            if (&rel == &extra) continue;
            EXPECT_TRUE(Valid(rel.status)) << rel.kind;
        }
    }
}

// Line offsets are kept from a point of the line, not from the origin: far from the origin a
// rectangle solves as well as near it.
TEST(Rectangle, FarFromTheOriginSolvesAsNearIt) {
    for (const double far : {0.0, 1e3, 1e5}) {
        Model m;
        Rectangle r = MakeRectangle(m, far + 0.1, far - 0.05, far + 4.2, far + 2.1);
        Ent& axis = m.Line(far, far - 5, 1, 0.01);
        Ent& origin = m.Point(far, far);
        DCM_fix(m.sys, axis.node);
        DCM_fix(m.sys, origin.node);
        m.Relate(4, 0, {r.l[0], &axis});
        m.Relate(6, 0, {r.p[0], &origin});
        m.Relate(0, 5, {r.p[0], r.p[1]});
        m.Relate(0, 3, {r.p[1], r.p[2]});
        EXPECT_EQ(0, m.Evaluate()) << far;
        EXPECT_NEAR(3, Model::Dist(*r.p[1], *r.p[2]), 1e-6 * (1 + far / 1e3)) << far;
        EXPECT_NEAR(0, Model::Side(*r.l[2], r.p[2]->x, r.p[2]->y), 1e-6 * (1 + far / 1e3));
        EXPECT_EQ(0, m.Balance());
    }
}

// A chain long enough for the sparse factorisations: lengths and angles, the first point fixed.
// Free, it turns about that point (one freedom, every other point under-defined); with its
// first segment's direction fixed, everything is well-defined and a repeated angle is redundant.
TEST(Chain, LongComponentsGiveTheSameStatusesAsShortOnes) {
    for (const bool anchored : {false, true}) {
        Model m;
        const int n = 60;
        std::vector<Ent*> pts, lines;
        for (int i = 0; i <= n; ++i) pts.push_back(&m.Point(i * 0.9, 0.05 * (i % 3)));
        DCM_fix(m.sys, pts[0]->node);
        for (int i = 0; i < n; ++i) {
            lines.push_back(&m.Line(i * 0.9 + 0.45, 0, 1, 0.02 * (i % 2)));
            m.Relate(6, 0, {pts[i], lines[i]});
            m.Relate(6, 0, {pts[i + 1], lines[i]});
            m.Relate(0, 1, {pts[i], pts[i + 1]});
            if (i > 0) m.Relate(1, 0.1, {lines[i - 1], lines[i]});
        }
        Rel* again = nullptr;
        if (anchored) {
            Ent& axis = m.Line(0, -3, 1, 0);
            DCM_fix(m.sys, axis.node);
            m.Relate(4, 0, {lines[0], &axis});
            again = &m.Relate(1, 0.1, {lines[4], lines[5]});
        }
        ASSERT_EQ(0, m.Evaluate()) << anchored;
        EXPECT_EQ(anchored ? 0 : 1, m.Balance());
        EXPECT_NEAR(1, Model::Dist(*pts[n - 1], *pts[n]), kTol);
        for (int i = 1; i <= n; ++i) {
            if (anchored) EXPECT_TRUE(WD(pts[i]->status)) << i;
            else EXPECT_TRUE(UD(pts[i]->status)) << i;
        }
        if (again != nullptr) {
            EXPECT_EQ(9, again->status);
        }
    }
}

TEST(Triangle, ImpossibleDistancesAreInvalidWhileAnIndependentSegmentIsSolved) {
    Model m;
    Ent& a = m.Point(0, 0);
    Ent& b = m.Point(1, 0.5);
    Ent& c = m.Point(2, 0);
    DCM_fix(m.sys, a.node);
    Rel& ab = m.Relate(0, 1, {&a, &b});
    Rel& bc = m.Relate(0, 1, {&b, &c});
    Rel& ac = m.Relate(0, 5, {&a, &c});
    Ent& s0 = m.Point(10, 10);
    Ent& s1 = m.Point(11, 10);
    Rel& seg = m.Relate(0, 2, {&s0, &s1});
    const int result = m.Evaluate();
    EXPECT_EQ(1, result);
    for (Rel* r : {&ab, &bc, &ac}) EXPECT_FALSE(Valid(r->status)) << r->status;
    EXPECT_TRUE(OD(b.status));
    EXPECT_TRUE(OD(c.status));
    EXPECT_EQ(0, b.moves);
    EXPECT_EQ(0, c.moves);
    EXPECT_EQ(1.0, b.x);
    EXPECT_TRUE(Valid(seg.status));
    EXPECT_NEAR(2, Model::Dist(s0, s1), kTol);
}

TEST(Chirality, RedimensionedTriangleKeepsItsApexAboveItsBase) {
    Model m;
    Ent& a = m.Point(0, 0);
    Ent& b = m.Point(4, 0);
    Ent& c = m.Point(2, 1);
    DCM_fix(m.sys, a.node);
    Ent& base = m.Line(0, 0, 1, 0);
    DCM_fix(m.sys, base.node);
    m.Relate(6, 0, {&b, &base});
    m.Relate(0, 4, {&a, &b});
    m.Relate(0, 3, {&a, &c});
    m.Relate(0, 5, {&b, &c});
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_NEAR(4, b.x, kTol);
    EXPECT_NEAR(0, c.x, kTol);
    EXPECT_NEAR(3, c.y, kTol); // above, not below
}

TEST(Chirality, PointStaysOnItsSideAndTangencyKeepsItsKind) {
    Model m;
    Ent& line = m.Line(0, 0, 1, 0);
    DCM_fix(m.sys, line.node);
    Ent& p = m.Point(1, -2);
    Rel& d = m.Relate(0, 2, {&p, &line});
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_NEAR(-2, p.y, kTol);
    EXPECT_EQ(0, p.moves); // already solved: nothing moves
    d.value = 3;
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_NEAR(-3, p.y, kTol);

    Ent& big = m.Circle(0, 10, 3);
    DCM_fix(m.sys, big.node);
    Ent& outside = m.Circle(4.5, 10, 1);
    Ent& inside = m.Circle(1.2, 10, 1);
    m.Relate(7, 0, {&big, &outside});
    m.Relate(7, 0, {&big, &inside});
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_NEAR(3 + outside.r, Model::Dist(big, outside), kTol);
    EXPECT_NEAR(3 - inside.r, Model::Dist(big, inside), kTol);
    EXPECT_GT(inside.r, 0.5);
}

TEST(Chirality, AngleKeepsItsSense) {
    Model m;
    Ent& a = m.Line(0, 0, 1, 0);
    DCM_fix(m.sys, a.node);
    Ent& b = m.Line(0, 0, 1, -0.5); // clockwise from a
    Rel& ang = m.Relate(1, std::acos(-1.0) / 3, {&a, &b});
    ASSERT_EQ(0, m.Evaluate());
    const double turn = std::atan2(b.dy, b.dx);
    EXPECT_NEAR(-std::acos(-1.0) / 3, std::remainder(turn, std::acos(-1.0)), kTol);
    EXPECT_EQ(0, ang.status);
    const int moves = b.moves;
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_EQ(moves, b.moves);
}

} // namespace

}  // namespace CAE_TEST_FILE
