// Every relation kind over every pairing the sketch makes, solved from a start that violates
// it, checked on the caller's geometry after the moves came back through the callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "solver2d_model.h"

namespace CAE_TEST_FILE {

using namespace s2;

namespace {

// Used for lengths and for sines and cosines alike.
constexpr double kTol = 1e-6;
// Not constexpr, since std::acos is not a constant expression in standard C++ before C++26.
const double kPi = std::acos(-1.0);

// Directed angle in the range -pi to pi. A line may come back pointing the other way, so checks
// take the sine of a sum or difference, which ignores half turns.
double Angle(const Ent& e) { return std::atan2(e.dy, e.dx); }
// Sine of the angle between the directions, whatever their lengths: 0 for parallel and for
// opposite ones. A zero direction gives NaN, which fails EXPECT_NEAR.
double Cross(const Ent& a, const Ent& b) {
    return (a.dx * b.dy - a.dy * b.dx) / (std::hypot(a.dx, a.dy) * std::hypot(b.dx, b.dy));
}
// Cosine of the angle between the directions, 0 when they are perpendicular.
double Dot(const Ent& a, const Ent& b) {
    return (a.dx * b.dx + a.dy * b.dy) / (std::hypot(a.dx, a.dy) * std::hypot(b.dx, b.dy));
}

// build adds entities and relations to the model and leaves in check the test to run after
// solving. The check runs when build has returned: its [&] captures stay valid because the
// captured names are references to entities owned by the model. A plain local captured that way
// would dangle.
struct Case {
    std::string name;
    std::function<void(Model&, std::function<void()>&)> build; // sets the check
};

// Start values violate their relation on purpose, so a solver that did nothing would fail the
// check.
std::vector<Case> Cases() {
    return {
        {"distance point point", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Point(0, 0);
             Ent& b = m.Point(1, 1);
             // The points start about 1.41 apart.
             m.Relate(0, 3, {&a, &b});
             check = [&] { EXPECT_NEAR(3, Model::Dist(a, b), kTol); };
         }},
        {"horizontal distance", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Point(0, 0);
             Ent& b = m.Point(1, 1);
             // The trailing 1 makes the distance horizontal. The check is signed, so b has to stay
             // to the right of a, and it says nothing of their heights.
             m.Relate(0, 3, {&a, &b}, 1);
             check = [&] { EXPECT_NEAR(3, b.x - a.x, kTol); };
         }},
        {"distance point line", [](Model& m, std::function<void()>& check) {
             Ent& l = m.Line(0, 0, 1, 0.1);
             Ent& p = m.Point(1, 1);
             // The line comes first and the point second. Side is compared without fabs, so the
             // point must also end on the expected side of the line.
             m.Relate(0, 2, {&l, &p});
             check = [&] { EXPECT_NEAR(2, Model::Side(l, p.x, p.y), kTol); };
         }},
        {"distance line line", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Line(0, 0, 1, 0);
             Ent& b = m.Line(0, 1, 1, 0);
             // The distance holds just one point of a line, so the parallel is added to make it
             // the distance of the whole lines. Either side is accepted.
             m.Relate(4, 0, {&a, &b});
             m.Relate(0, 4, {&a, &b});
             check = [&] { EXPECT_NEAR(4, std::fabs(Model::Side(a, b.x, b.y)), kTol); };
         }},
        {"distance line circle centre", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Line(0, 0, 1, 0);
             Ent& c = m.Circle(0, 1, 0.5);
             // Measured to the centre: the radius of 0.5 does not enter, so the expected value is
             // 4 and not 3.5 or 4.5.
             m.Relate(0, 4, {&a, &c});
             check = [&] { EXPECT_NEAR(4, Model::Side(a, c.x, c.y), kTol); };
         }},
        {"angle", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Line(0, 0, 1, 0);
             Ent& b = m.Line(0, 0, 1, 0.8);
             // The angle runs from a to b and starts near 38.7 degrees, against the 30 asked for.
             m.Relate(1, kPi / 6, {&a, &b});
             check = [&] {
                 EXPECT_NEAR(0, std::sin(Angle(b) - Angle(a) - kPi / 6), kTol);
             };
         }},
        {"concentric circles", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Circle(0, 0, 1);
             Ent& b = m.Circle(0.3, 0.2, 2);
             // Just the centres have to meet; the radii 1 and 2 are free to differ.
             m.Relate(2, 0, {&a, &b});
             check = [&] { EXPECT_NEAR(0, Model::Dist(a, b), kTol); };
         }},
        {"concentric point ellipse", [](Model& m, std::function<void()>& check) {
             Ent& p = m.Point(1, 1);
             Ent& e = m.Ellipse(0, 0, 1, 0, 3, 1);
             m.Relate(2, 0, {&p, &e});
             check = [&] { EXPECT_NEAR(0, Model::Dist(p, e), kTol); };
         }},
        {"radius", [](Model& m, std::function<void()>& check) {
             Ent& c = m.Circle(0, 0, 1);
             m.Radius(3, 2.5, c);
             check = [&] { EXPECT_NEAR(2.5, c.r, kTol); };
         }},
        {"major and minor radius", [](Model& m, std::function<void()>& check) {
             Ent& e = m.Ellipse(0, 0, 1, 1, 3, 1);
             // Kind 10 sets r and kind 11 sets minor. The two targets differ, so swapping them
             // would show.
             m.Radius(10, 4, e);
             m.Radius(11, 2, e);
             check = [&] {
                 EXPECT_NEAR(4, e.r, kTol);
                 EXPECT_NEAR(2, e.minor, kTol);
             };
         }},
        {"parallel", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Line(0, 0, 1, 0.2);
             Ent& b = m.Line(0, 3, 1, -0.3);
             m.Relate(4, 0, {&a, &b});
             check = [&] { EXPECT_NEAR(0, Cross(a, b), kTol); };
         }},
        {"parallel line and ellipse axis", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Line(0, 0, 1, 0.2);
             Ent& e = m.Ellipse(5, 5, 1, 1, 3, 1);
             // An ellipse takes part with the direction of its axis, kept in dx and dy like a
             // line's.
             m.Relate(4, 0, {&a, &e});
             check = [&] { EXPECT_NEAR(0, Cross(a, e), kTol); };
         }},
        {"perpendicular", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Line(0, 0, 1, 0.2);
             Ent& b = m.Line(0, 3, 0.3, 1);
             m.Relate(5, 0, {&a, &b});
             check = [&] { EXPECT_NEAR(0, Dot(a, b), kTol); };
         }},
        {"coincident points", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Point(0, 0);
             Ent& b = m.Point(0.4, -0.2);
             m.Relate(6, 0, {&a, &b});
             check = [&] { EXPECT_NEAR(0, Model::Dist(a, b), kTol); };
         }},
        {"point on line", [](Model& m, std::function<void()>& check) {
             Ent& p = m.Point(0.4, 0.5);
             Ent& l = m.Line(0, 0, 1, 1);
             // The point starts about 0.07 off the line y = x.
             m.Relate(6, 0, {&p, &l});
             check = [&] { EXPECT_NEAR(0, Model::Side(l, p.x, p.y), kTol); };
         }},
        {"point on circle", [](Model& m, std::function<void()>& check) {
             Ent& p = m.Point(2, 0.5);
             Ent& c = m.Circle(0, 0, 1);
             // Here the curve is given before the point, and in the ellipse case after it, so both
             // orders are covered. The radius is free as well, so the check reads c.r after the
             // solve.
             m.Relate(6, 0, {&c, &p});
             check = [&] { EXPECT_NEAR(c.r, Model::Dist(p, c), kTol); };
         }},
        {"point on ellipse", [](Model& m, std::function<void()>& check) {
             Ent& p = m.Point(3.5, 0.5);
             Ent& e = m.Ellipse(0, 0, 1, 0, 3, 1);
             m.Relate(6, 0, {&p, &e});
             check = [&] {
                 // Multiplying by r and minor again below undoes these divisions, so uu and vv are
                 // simply the point's offset from the centre, turned into the ellipse's own axes.
                 const double u = (p.x - e.x) / e.r, v = (p.y - e.y) / e.minor;
                 const double c = e.dx / std::hypot(e.dx, e.dy), s = e.dy / std::hypot(e.dx, e.dy);
                 const double uu = c * u * e.r + s * v * e.minor, vv = -s * u * e.r + c * v * e.minor;
                 // This is a ratio, not a length: a point 1e-6 outside the end of a minor radius
                 // of 1 gives about 1.000002, already past kTol, hence the wider bound.
                 EXPECT_NEAR(1, std::pow(uu / e.r, 2) + std::pow(vv / e.minor, 2), 1e-5);
             };
         }},
        {"coincident lines", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Line(0, 0, 1, 0);
             Ent& b = m.Line(2, 0.5, 1, 0.1);
             m.Relate(6, 0, {&a, &b});
             // Both checks are needed: crossing lines can share b's point, and parallel lines can
             // lie apart. The two points themselves need not meet.
             check = [&] {
                 EXPECT_NEAR(0, Cross(a, b), kTol);
                 EXPECT_NEAR(0, Model::Side(a, b.x, b.y), kTol);
             };
         }},
        {"coincident circles", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Circle(0, 0, 1);
             Ent& b = m.Circle(0.2, 0.1, 1.3);
             m.Relate(6, 0, {&a, &b});
             check = [&] {
                 EXPECT_NEAR(0, Model::Dist(a, b), kTol);
                 EXPECT_NEAR(a.r, b.r, kTol);
             };
         }},
        {"tangent line circle", [](Model& m, std::function<void()>& check) {
             Ent& l = m.Line(0, 0, 1, 0);
             Ent& c = m.Circle(0, 2, 1);
             m.Relate(7, 0, {&l, &c});
             // The centre starts 2 away with radius 1. Side is signed, so the circle has to touch
             // from the side where it started.
             check = [&] { EXPECT_NEAR(c.r, Model::Side(l, c.x, c.y), kTol); };
         }},
        {"tangent line ellipse", [](Model& m, std::function<void()>& check) {
             Ent& l = m.Line(0, 0, 1, 0);
             // Held at y = 0, the line makes e.y the distance of the centre from it.
             DCM_fix(m.sys, l.node);
             Ent& e = m.Ellipse(0, 3, 1, 0, 3, 1);
             m.Relate(7, 0, {&l, &e});
             check = [&] {
                 const double a = std::atan2(e.dy, e.dx);
                 // Half the height of an ellipse turned by a. With a = 0 it is just minor, so at
                 // the start it is 1 while the centre is 3 up.
                 const double h = std::hypot(e.r * std::sin(a), e.minor * std::cos(a));
                 EXPECT_NEAR(h, e.y, kTol);
             };
         }},
        {"symmetric points", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Point(-1, 0.5);
             Ent& b = m.Point(1.5, 0);
             Ent& l = m.Line(0, 0, 0, 1);
             m.Relate(9, 0, {&a, &b, &l});
             // The midpoint must lie on the mirror and the joining segment must be perpendicular
             // to it; either alone also holds for pairs that are not mirrored.
             check = [&] {
                 EXPECT_NEAR(0, Model::Side(l, (a.x + b.x) / 2, (a.y + b.y) / 2), kTol);
                 EXPECT_NEAR(0, ((b.x - a.x) * l.dx + (b.y - a.y) * l.dy), kTol);
             };
         }},
        {"symmetric lines", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Line(-1, 0, 1, 1);
             Ent& b = m.Line(1, 0.2, -1, 1.2);
             Ent& l = m.Line(0, 0, 0, 1);
             // With the mirror fixed on the y axis, the check can reflect by negating x.
             DCM_fix(m.sys, l.node);
             m.Relate(9, 0, {&a, &b, &l});
             check = [&] {
                 // Mirrored in the y axis: directions (dx, dy) and (-dx, dy).
                 EXPECT_NEAR(0, std::sin(Angle(a) + Angle(b) - kPi), kTol);
                 // The mirrored point of a has to lie on b, but need not be b's own point, which
                 // may be anywhere along the line.
                 EXPECT_NEAR(0, Model::Side(b, -a.x, a.y), kTol);
             };
         }},
        {"symmetric circles", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Circle(-1, 0.5, 1);
             Ent& b = m.Circle(1.5, 0, 1.2);
             Ent& l = m.Line(0, 0, 0, 1);
             // Fixed as above, so the reflection is again a change of sign in x. The radii, 1 and
             // 1.2, have to become equal too.
             DCM_fix(m.sys, l.node);
             m.Relate(9, 0, {&a, &b, &l});
             check = [&] {
                 EXPECT_NEAR(-a.x, b.x, kTol);
                 EXPECT_NEAR(a.y, b.y, kTol);
                 EXPECT_NEAR(a.r, b.r, kTol);
             };
         }},
        {"equal radius", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Circle(0, 0, 1);
             Ent& b = m.Circle(5, 0, 2);
             m.Relate(12, 0, {&a, &b});
             // No common value is prescribed: any radius the two circles share will do.
             check = [&] { EXPECT_NEAR(a.r, b.r, kTol); };
         }},
        {"equal distance", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Point(0, 0);
             Ent& b = m.Point(1, 0);
             Ent& c = m.Point(0, 5);
             Ent& d = m.Point(3, 5);
             // The first two points make one distance and the last two the other, 1 and 3 at the
             // start.
             m.Relate(13, 0, {&a, &b, &c, &d});
             check = [&] { EXPECT_NEAR(Model::Dist(a, b), Model::Dist(c, d), kTol); };
         }},
        {"midpoint", [](Model& m, std::function<void()>& check) {
             Ent& a = m.Point(0, 0);
             Ent& b = m.Point(4, 0);
             Ent& c = m.Point(1, 1);
             // The third entity is the midpoint; it starts at (1,1), while the middle of the other
             // two is (2,0).
             m.Relate(14, 0, {&a, &b, &c});
             check = [&] {
                 EXPECT_NEAR((a.x + b.x) / 2, c.x, kTol);
                 EXPECT_NEAR((a.y + b.y) / 2, c.y, kTol);
             };
         }},
        {"normal line circle", [](Model& m, std::function<void()>& check) {
             Ent& l = m.Line(0, 0, 1, 0.3);
             Ent& c = m.Circle(2, 2, 1);
             m.Relate(18, 0, {&l, &c});
             // A line is normal to a circle when it runs through the centre.
             check = [&] { EXPECT_NEAR(0, Model::Side(l, c.x, c.y), kTol); };
         }},
    };
}

TEST(Relations, EveryKindIsSolvedForEveryPairingTheSketchMakes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new model for each case, so nothing of one case reaches the next.
        Model m;
        std::function<void()> check;
        c.build(m, check);
        // A refused relation stops the whole test here, since solving without it would make the
        // check meaningless; the EXPECT lines after it let the other cases run on.
        for (const Rel& r : m.rels) ASSERT_NE(nullptr, r.node);
        EXPECT_EQ(0, m.Evaluate());
        check();
        for (const Rel& r : m.rels) EXPECT_EQ(0, r.status);
        // Solved: a second evaluation moves nothing.
        const int moves = m.moveCalls;
        // The count was taken just before, so a single move callback in this evaluation would
        // raise it.
        EXPECT_EQ(0, m.Evaluate());
        EXPECT_EQ(moves, m.moveCalls);
    }
}

TEST(Relations, PairingsAndKindsTheSolverCannotSolveAreRefused) {
    Model m;
    Ent& p = m.Point(0, 0);
    Ent& q = m.Point(1, 0);
    Ent& c = m.Circle(0, 0, 1);
    Ent& l = m.Line(0, 0, 1, 0);
    // Two points are a valid pair for other kinds, such as 6, so the kind itself is what is
    // refused here.
    EXPECT_EQ(nullptr, m.Relate(8, 0, {&p, &q}).node);   // kind 8 is no relation
    EXPECT_EQ(nullptr, m.Relate(42, 0, {&p, &q}).node);  // nor is 42
    EXPECT_EQ(nullptr, m.Relate(4, 0, {&p, &q}).node);   // parallel points
    EXPECT_EQ(nullptr, m.Relate(7, 0, {&p, &c}).node);   // tangent point
    EXPECT_EQ(nullptr, m.Radius(3, 1, l).node);          // radius of a line
    // The two points are fine for kind 9; the circle in the mirror's place is what is wrong.
    EXPECT_EQ(nullptr, m.Relate(9, 0, {&p, &q, &c}).node); // mirror that is no line
    // Called directly on the solver to pass no second geometry, which a distance of one point
    // cannot do without.
    EXPECT_EQ(nullptr, DCM_add_d(m.sys, &m.rels.back(), p.node, nullptr));
    // Nothing refused entered the system: it is still just four free geometries.
    EXPECT_EQ(2 + 2 + 3 + 2, m.Balance());
}

} // namespace

}  // namespace CAE_TEST_FILE
