// Which seed polylines of a planar face cross: two circles closer than their chords sag, a loop
// folding back over itself, a seed touching another loop; polylines meeting at their shared
// vertex do not.
#include "pmj/impl/pmj_LoopClearance.h"

#include <gtest/gtest.h>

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

}  // namespace

}  // namespace CAE_TEST_FILE
