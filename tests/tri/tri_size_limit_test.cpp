// A size limit set from outside a face: its measure, and the face roads keeping to it. A plate
// with a fine row of points just above its middle (a thin wall's side across a narrow gap)
// takes short sides under the row, growing back to the size away from it, on the parameter
// plane's road and on the surface's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FineFaceRoad.h"
#include "tri/impl/tri_FreeFaceMesher.h"
#include "tri/impl/tri_SizeLimit.h"

namespace CAE_TEST_FILE {

namespace {

TEST(TriSizeLimit, TheNearestPointsSizeGrownByItsDistanceAtMostTheSize) {
    tri_SizeLimit limit(2.0, 0.5);
    EXPECT_TRUE(limit.Empty());
    limit.Add(gsl_Point(0, 0, 0), 0.2);
    limit.Add(gsl_Point(10, 0, 0), 0.5);
    limit.Add(gsl_Point(5, 5, 5), 2.0);   // asks the size: bounds nothing
    limit.Add(gsl_Point(5, 5, 5), 0.0);   // no size
    EXPECT_FALSE(limit.Empty());
    // Not built yet: the size everywhere.
    EXPECT_EQ(limit.At(gsl_Point(0, 0, 0)), 2.0);
    limit.Build();
    const struct {
        const char* what;
        gsl_Point at;
        double size;
    } cases[] = {
        {"at a point", gsl_Point(0, 0, 0), 0.2},
        {"grown from it", gsl_Point(0, 1, 0), 0.7},
        {"the smaller of two", gsl_Point(9, 0, 0), 1.0},
        {"past every reach", gsl_Point(5, 0, 0), 2.0},
        {"the points that ask no less are none", gsl_Point(5, 5, 5), 2.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(limit.At(c.at), c.size, 1e-12) << c.what;
}

struct Sides {
    // The largest ratio of a triangle's longest side to the limit at its middle.
    double worst = 0.0;
    double farShortest = 1e300;  // the shortest longest side of a triangle far from the row
    int triangles = 0;
};

// The plate's triangles' sides against the limit, and far from the row (|y| > 4), away from the
// plate's sides at x = -5 and 5 (their nodes an equal arc of the size apart).
Sides Measure(const std::vector<gsl_Point>& nodes, const std::vector<std::array<int, 3>>& triangles,
              const tri_SizeLimit& limit) {
    Sides s;
    s.triangles = static_cast<int>(triangles.size());
    for (const auto& t : triangles) {
        const gsl_Point middle((nodes[t[0]].X() + nodes[t[1]].X() + nodes[t[2]].X()) / 3.0,
                               (nodes[t[0]].Y() + nodes[t[1]].Y() + nodes[t[2]].Y()) / 3.0, 0.0);
        if (std::fabs(middle.X()) > 3.5) continue;
        double longest = 0.0;
        for (int k = 0; k < 3; ++k) longest = std::max(longest, nodes[t[k]].GetDistance(nodes[t[(k + 1) % 3]]));
        s.worst = std::max(s.worst, longest / limit.At(middle));
        if (std::fabs(middle.Y()) > 4.0) s.farShortest = std::min(s.farShortest, longest);
    }
    return s;
}

TEST(TriSizeLimit, TheFaceRoadsKeepToItAndGradeAwayFromIt) {
    auto plate = gml_fixtures::FirstFaceOf(cax_BODY{mut_test::LoopsBody({mut_test::Polygon({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}})})});
    ASSERT_NE(plate.face, nullptr);
    const double size = 1.0, side = 0.2, gap = 0.1;
    tri_SizeLimit limit(size, 0.5);
    for (double x = -5.0; x <= 5.0; x += 0.1) limit.Add(gsl_Point(x, 0.0, gap), side);
    limit.Build();
    // The plate meshed by a road of the given kind, measured against the limit.
    auto meshed = [&](auto road, const tri_SizeLimit* bound, Sides& s, std::string& why) {
        road.SetSizeLimit(bound);
        if (!road.Mesh(size, why)) return false;
        s = Measure(road.Nodes(), road.Triangles(), limit);
        return true;
    };
    struct Road {
        const char* what;
        bool surface;  // the surface's road, else the parameter plane's
    } roads[] = {{"the parameter plane's road", false}, {"the surface's road", true}};
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        Sides free, held;
        std::string why;
        const tri_SizeLimit *none = nullptr, *bounded = &limit;
        for (const auto& [bound, sides] : {std::pair{none, &free}, std::pair{bounded, &held}})
            ASSERT_TRUE(r.surface ? meshed(tri_FineFaceRoad(plate.face), bound, *sides, why)
                                  : meshed(tri_FreeFaceMesher(plate.face), bound, *sides, why))
                << why;
        // Unbounded, the triangles over the row keep the size, three to four times the limit
        // there; bounded, their sides stray less than twice over it (the parameter plane's smoothing
        // pulls the graded nodes apart a little).
        EXPECT_GT(free.worst, 3.0);
        EXPECT_LT(held.worst, 2.0);
        // Away from the row the size stands.
        EXPECT_GT(held.farShortest, 0.6 * size);
        // Graded, not the whole plate at the side: that would take some 5000 triangles.
        EXPECT_GT(held.triangles, 2 * free.triangles);
        EXPECT_LT(held.triangles, 1500);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
