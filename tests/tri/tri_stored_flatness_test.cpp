// A triangle judged as the surface stores it: its corners rounded to single precision. Far from
// the origin a triangle with a height in double precision lies on one line once rounded; the
// surface remesher refuses the step that would make one, and takes the same shape near the
// origin.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fixtures/tri_remesh_plane.h"
#include "tri/impl/tri_StoredFlatness.h"
#include "tri/impl/tri_SurfaceRemesher.h"

namespace CAE_TEST_FILE {

namespace {

using Plane = tri_fixtures::RemeshPlane;

// Off the diagonal from (c, c) to (c + 1, c + 1) by 1e-5 across it: at c = 1000 that is below
// half the spacing of floats there (6.1e-5), so the point rounds onto the diagonal.
tri_Vec3 OffDiagonal(double c) { return {c + 0.5 + 1e-5, c + 0.5 - 1e-5, 0.0}; }

}  // namespace

TEST(TriStoredFlatness, HeightAsStored) {
    struct Case {
        const char* name;
        tri_Vec3 a, b, c;
        double least, most;  // the flatness expected
        int side;            // the longest side
    };
    const std::vector<Case> cases = {
        {"right triangle", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, 0.4 - 1e-12, 0.4 + 1e-12, 1},
        {"thin near the origin keeps its height", {0, 0, 0}, OffDiagonal(0.0), {1, 1, 0}, 0.99e-5, 1.01e-5, 2},
        {"thin far from the origin is flat once stored", {1000, 1000, 0}, OffDiagonal(1000.0), {1001, 1001, 0}, 0.0, 0.0, 2},
        {"two corners apart in double, at one point stored", {5000, 0, 0}, {5000 + 1e-4, 0, 0}, {5000, 1e-7, 0}, 0.0, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int side = -1;
        const double h = tri_StoredFlatness(c.a, c.b, c.c, &side);
        EXPECT_GE(h, c.least);
        EXPECT_LE(h, c.most);
        EXPECT_EQ(side, c.side);
    }
}

TEST(TriStoredFlatness, RemesherRefusesASplitFlatOnceStored) {
    struct Case {
        const char* name;
        double c;
        bool taken;
    };
    const std::vector<Case> cases = {{"near the origin", 0.0, true}, {"far from the origin", 1000.0, false}};
    const Plane plane;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const double c = k.c;
        // Two triangles on the side 0-1; splitting it at a point next to the diagonal 0-2 makes
        // the triangle (0, new, 2), a hundred-thousandth high in double precision.
        std::vector<tri_Vec3> nodes = {{c, c, 0}, {c + 1, c, 0}, {c + 1, c + 1, 0}, {c + 0.5, c - 1, 0}};
        tri_SurfaceRemesher r(plane, nodes, {{0, 1, 2}, {1, 0, 3}});
        const int m = r.SplitAt(0, 1, OffDiagonal(c));
        EXPECT_EQ(m >= 0, k.taken);
        EXPECT_EQ(r.NodeCount(), k.taken ? 5 : 4);
    }
}

}  // namespace CAE_TEST_FILE
