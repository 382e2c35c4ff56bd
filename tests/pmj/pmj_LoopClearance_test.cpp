// Which seed polylines of a planar face cross: two circles closer than their chords sag, a loop
// folding back over itself, a seed touching another loop; polylines meeting at their shared
// vertex do not. Which seed polylines of a curved strip sag further off its surface than the
// strip is wide.
#include "pmj/impl/pmj_LoopClearance.h"

#include "app/cmdC/cmdC_WIP.h"
#include "app/uti/uti_InterruptedException.h"
#include "fixtures/stop_after_polls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace CAE_TEST_FILE {

namespace {

// n chords round a circle of radius r, from angle a0 to a1, in the plane z = 0 (or, turned,
// x = 0: y and z for x and y).
std::vector<double> Arc(double r, int n, double a0, double a1, bool turned = false) {
    std::vector<double> xyz;
    for (int k = 0; k <= n; ++k) {
        const double a = a0 + (a1 - a0) * k / n;
        const double p[3] = {r * std::cos(a), r * std::sin(a), 0.0};
        if (turned) xyz.insert(xyz.end(), {0.0, p[0], p[1]});
        else xyz.insert(xyz.end(), {p[0], p[1], p[2]});
    }
    return xyz;
}

constexpr double kTurn = 6.283185307179586;
const double kZ[3] = {0.0, 0.0, 1.0};

TEST(LoopClearance, CrossingPolylinesInThePlane) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> lines;
        std::vector<int> crossing;
    } cases[] = {
        // A chord of a twelfth of the turn sags 0.034 on the outer circle, past the inner one.
        {"circles a hundredth apart at 12 and 13 chords", {Arc(1.01, 12, 0, kTurn), Arc(1.0, 13, 0, kTurn)}, {0, 1}},
        {"the same circles at 48 and 52 chords", {Arc(1.01, 48, 0, kTurn), Arc(1.0, 52, 0, kTurn)}, {}},
        // Seeds at the same angles: each inner chord lies inside the outer one.
        {"the same circles at 12 chords, at one start", {Arc(1.01, 12, 0, kTurn), Arc(1.0, 12, 0, kTurn)}, {}},
        {"the same circles at 12 chords, half a chord round",
         {Arc(1.01, 12, 0, kTurn), Arc(1.0, 12, kTurn / 24, kTurn + kTurn / 24)},
         {0, 1}},
        // Two halves of one circle meet at their vertices only.
        {"halves of a circle and a circle well inside",
         {Arc(2.0, 20, 0, kTurn / 2), Arc(2.0, 20, kTurn / 2, kTurn), Arc(1.0, 20, 0, kTurn)},
         {}},
        {"a polyline folding back across itself", {{0, 0, 0, 2, 0, 0, 2, 1, 0, 1, -1, 0}}, {0}},
        {"a seed on another polyline's chord", {{0, 0, 0, 2, 0, 0}, {1, 1, 0, 1, 0, 0}}, {0, 1}},
        {"one polyline", {Arc(1.0, 3, 0, kTurn)}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CrossingPolylines(c.lines, kZ), c.crossing) << c.what;
}

TEST(LoopClearance, AnyPlaneAndBadNormals) {
    const double x[3] = {3.0, 0.0, 0.0};
    const std::vector<std::vector<double>> turned = {Arc(1.01, 12, 0, kTurn, true), Arc(1.0, 13, 0, kTurn, true)};
    EXPECT_EQ(CrossingPolylines(turned, x), (std::vector<int>{0, 1}));
    const double none[3] = {0.0, 0.0, 0.0};
    const double nan[3] = {std::nan(""), 0.0, 1.0};
    EXPECT_TRUE(CrossingPolylines(turned, none).empty());
    EXPECT_TRUE(CrossingPolylines(turned, nan).empty());
    EXPECT_TRUE(CrossingPolylines({}, kZ).empty());
}

// n chords of an arc of radius r round the z axis at the height z, from angle a0 to a1.
std::vector<double> ArcAt(double r, int n, double a0, double a1, double z) {
    std::vector<double> xyz = Arc(r, n, a0, a1);
    for (std::size_t k = 2; k < xyz.size(); k += 3) xyz[k] = z;
    return xyz;
}

// The lip of a rounded pad: a strip of a cylinder of radius 0.3 round the z axis, 74 degrees of it
// `high` tall, its top and bottom arcs at `top` and `bottom` chords, its ends straight.
std::vector<std::vector<double>> Lip(double high, int top, int bottom) {
    const double r = 0.3, a0 = 0.0, a1 = 74.0 * kTurn / 360.0;
    return {ArcAt(r, top, a0, a1, high), ArcAt(r, bottom, a1, a0, 0.0),
            {r, 0.0, 0.0, r, 0.0, high},
            {r * std::cos(a1), r * std::sin(a1), high, r * std::cos(a1), r * std::sin(a1), 0.0}};
}

TEST(LoopClearance, SaggingPolylinesOnACylinder) {
    const SurfaceFoot onCylinder = [](const std::array<double, 3>& x) {
        const double d = std::hypot(x[0], x[1]);
        return std::array<double, 3>{0.3 * x[0] / d, 0.3 * x[1] / d, x[2]};
    };
    const std::vector<char> arcs = {1, 1, 0, 0};
    struct Case {
        const char* what;
        std::vector<std::vector<double>> lines;
        std::vector<char> curved;
        std::vector<int> sagging;
    } cases[] = {
        // One chord sags 0.06, standing the lip on edge; three sag 0.007, and the one chord above
        // them lies further in than that.
        {"a lip a hundredth high at one chord over three", Lip(0.01, 1, 3), arcs, {0}},
        {"the lip at two chords over eight", Lip(0.01, 2, 8), arcs, {0}},
        {"the lip at eight chords over eight", Lip(0.01, 8, 8), arcs, {}},
        {"a lip half a unit high at one chord over three", Lip(0.5, 1, 3), arcs, {}},
        {"the low lip with its arcs taken for straight", Lip(0.01, 1, 3), {0, 0, 0, 0}, {}},
        // The straight ends meet the chord at its own ends only.
        {"one arc and the ends that meet it", {Lip(0.01, 1, 3)[0], Lip(0.01, 1, 3)[2], Lip(0.01, 1, 3)[3]}, {1, 0, 0}, {}},
        {"no polylines", {}, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SaggingPolylines(c.lines, c.curved, onCylinder), c.sagging) << c.what;
}

// The search asks the surface for three feet a chord and looks at every other chord: on a face of
// many chords (a large spline face) it runs for a minute, so an interrupt is heeded between chords.
TEST(LoopClearance, AnInterruptStopsTheSagSearchBetweenChords) {
    wip_fixtures::StopAfterPolls stop(5);
    int feet = 0;
    const SurfaceFoot onCylinder = [&feet](const std::array<double, 3>& x) {
        ++feet;
        const double d = std::hypot(x[0], x[1]);
        return std::array<double, 3>{0.3 * x[0] / d, 0.3 * x[1] / d, x[2]};
    };
    const std::vector<std::vector<double>> lines = {Arc(0.3, 400, 0.0, 6.0)};
    cmdC_WIP::Get().SetSink(&stop);
    EXPECT_THROW(SaggingPolylines(lines, {1}, onCylinder), uti_InterruptedException);
    cmdC_WIP::Get().SetSink(nullptr);
    // Five chords looked at, three feet each: not the 400 of the whole arc.
    EXPECT_EQ(feet, 15);
    feet = 0;
    EXPECT_EQ(SaggingPolylines(lines, {1}, onCylinder), std::vector<int>{});
    EXPECT_EQ(feet, 3 * 400);
}

// A hole's circle of radius 2 round a pin a tenth narrower: at 6 chords the chords sag 0.27,
// through the gap; at 24, 0.017, clear of half of it. Straight polylines never sag, nor chords no
// longer than the shortest asked.
TEST(LoopClearance, PolylinesSaggingPastALimitOnACylinder) {
    const SurfaceFoot onCylinder = [](const std::array<double, 3>& x) {
        const double d = std::hypot(x[0], x[1]);
        return std::array<double, 3>{2.0 * x[0] / d, 2.0 * x[1] / d, x[2]};
    };
    const std::vector<double> seam = {2.0, 0.0, 0.0, 2.0, 0.0, 5.0};
    struct Case {
        const char* what;
        std::vector<std::vector<double>> lines;
        std::vector<char> curved;
        double limit;
        std::vector<int> sagging;
        double shortest = 0.0;
    } cases[] = {
        {"six chords against half the gap", {ArcAt(2.0, 6, 0, kTurn, 0.0)}, {1}, 0.05, {0}},
        {"twenty-four chords against half the gap", {ArcAt(2.0, 24, 0, kTurn, 0.0)}, {1}, 0.05, {}},
        {"six chords against a limit past their sag", {ArcAt(2.0, 6, 0, kTurn, 0.0)}, {1}, 0.3, {}},
        {"the fine circle, the coarse one and the seam", {ArcAt(2.0, 24, 0, kTurn, 5.0), ArcAt(2.0, 6, 0, kTurn, 0.0), seam},
         {1, 1, 0}, 0.05, {1}},
        {"the coarse circle taken for straight", {ArcAt(2.0, 6, 0, kTurn, 0.0)}, {0}, 0.05, {}},
        {"fewer marks than polylines", {ArcAt(2.0, 6, 0, kTurn, 0.0), ArcAt(2.0, 6, 0, kTurn, 1.0)}, {0}, 0.05, {}},
        {"no polylines", {}, {}, 0.05, {}},
        // The chords are 2 long: no finer than a face's side of 2.1, longer than one of 1.9.
        {"six chords no longer than the face's side", {ArcAt(2.0, 6, 0, kTurn, 0.0)}, {1}, 0.05, {}, 2.1},
        {"six chords longer than the face's side", {ArcAt(2.0, 6, 0, kTurn, 0.0)}, {1}, 0.05, {0}, 1.9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolylinesSaggingPast(c.lines, c.curved, onCylinder, c.limit, c.shortest), c.sagging) << c.what;
}

}  // namespace

}  // namespace CAE_TEST_FILE
