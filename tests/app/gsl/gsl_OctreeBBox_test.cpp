// The octree of boxes: what Intersect finds must be exactly what a look at every entered box
// finds, whichever way items are entered, for boxes inside, across and outside the region.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/gsl/gsl_OctreeBBox.h"

namespace CAE_TEST_FILE {

namespace {

gsl_BBox Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return gsl_BBox(gsl_Point(x0, y0, z0), gsl_Point(x1, y1, z1));
}

TEST(GslOctreeBBox, FindsExactlyTheBoxesABruteForceLookFinds) {
    // The fixed seed gives the same boxes and queries on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Corners range from -20 to 120 while the region spans 0 to 100, which yields boxes inside it,
    // across its border and wholly outside.
    std::uniform_real_distribution<double> at(-20.0, 120.0), size(0.0, 15.0);
    struct Entered {
        int id;
        gsl_BBox box;
    };
    std::vector<Entered> boxes;
    for (int i = 0; i < 400; ++i) {
        const double x = at(random), y = at(random), z = at(random);
        boxes.push_back({i, Box(x, y, z, x + size(random), y + size(random), z + size(random))});
    }
    const double tol = 0.5;
    // The tree is built afresh for each way of entering, and both must give the same answers.
    for (const bool spread : {true, false}) {
        SCOPED_TRACE(spread);
        gsl_OctreeBBox tree(Box(0, 0, 0, 100, 100, 100), 5, 0.0, true);
        for (const Entered& e : boxes) tree.Classify(e.id, e.box, tol, spread);
        // Counts the items entered, not the places they are stored in, and includes those outside
        // the region.
        EXPECT_EQ(tree.NumItems(), 400);
        for (int q = 0; q < 200; ++q) {
            // Every fourth query has size zero and so asks about a single point.
            const double x = at(random), y = at(random), z = at(random), s = q % 4 == 0 ? 0.0 : size(random);
            const gsl_BBox query = Box(x, y, z, x + s, y + s, z + s);
            std::vector<int> expected;
            for (const Entered& e : boxes) {
                gsl_BBox grown = e.box;
                // Repeats by hand what the tree does with its tolerances: the one given to
                // Classify grows the entered box, the one given to Intersect grows the query.
                // Boxes up to 0.5 + 1.0 = 1.5 apart along an axis therefore still meet.
                grown.Enlarge(tol);
                gsl_BBox asked = query;
                asked.Enlarge(1.0);
                if (grown.Intersect(asked)) expected.push_back(e.id);
            }
            // Compares order as well as content. The expected ids ascend without repeats, so
            // Intersect must return them that way even if an item is stored in several places.
            EXPECT_EQ(tree.Intersect(query, 1.0), expected) << q;
        }
    }
}

TEST(GslOctreeBBox, EdgeCases) {
    struct Case {
        const char* name;
        int depth;
        gsl_BBox entered;
        gsl_BBox query;
        bool found;
    };
    const Case cases[] = {
        {"touching counts", 5, Box(1, 1, 1, 2, 2, 2), Box(2, 2, 2, 3, 3, 3), true},
        {"apart", 5, Box(1, 1, 1, 2, 2, 2), Box(2.1, 2.1, 2.1, 3, 3, 3), false},
        {"outside the region, kept", 5, Box(500, 500, 500, 501, 501, 501), Box(500.5, 500.5, 500.5, 500.5, 500.5, 500.5), true},
        {"across the whole region", 5, Box(-1, -1, -1, 101, 101, 101), Box(50, 50, 50, 50, 50, 50), true},
        {"a depth past the cap", 99, Box(10, 10, 10, 10, 10, 10), Box(10, 10, 10, 10, 10, 10), true},
        {"no depth", -3, Box(10, 10, 10, 11, 11, 11), Box(10.5, 10.5, 10.5, 10.5, 10.5, 10.5), true},
        {"an empty query", 5, Box(10, 10, 10, 11, 11, 11), gsl_BBox(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gsl_OctreeBBox tree(Box(0, 0, 0, 100, 100, 100), c.depth, 0.0, false);
        // The depth asked for is brought into range: 99 is limited to kMaxDepth and -3 is raised
        // to 0.
        EXPECT_LE(tree.Depth(), gsl_OctreeBBox::kMaxDepth);
        EXPECT_GE(tree.Depth(), 0);
        tree.Classify(3, c.entered, 0.0, true);
        EXPECT_EQ(tree.Intersect(c.query, 0.0), c.found ? std::vector<int>{3} : std::vector<int>{});
    }

    // An empty box is not entered; an id entered twice is reported once; a margin and a cube
    // grow the region.
    gsl_OctreeBBox tree(Box(0, 0, 0, 10, 20, 40), 3, 1.0, true);
    // The longest side, 40, grows by the margin of 1 at both ends to 42, and the cube keeps the
    // box's centre (5, 10, 20). Half of 42 is 21, so x runs from 5 - 21 = -16 to 5 + 21 = 26, and
    // y and z follow likewise.
    EXPECT_EQ(tree.Region().Min(), gsl_Point(-16, -11, -1));
    EXPECT_EQ(tree.Region().Max(), gsl_Point(26, 31, 41));
    // The tolerance of 5 must not turn an empty box into a real one.
    tree.Classify(1, gsl_BBox(), 5.0, true);
    EXPECT_EQ(tree.NumItems(), 0);
    tree.Classify(2, Box(0, 0, 0, 30, 1, 1), 0.0, true);
    // Enters the same id again the other way. Both boxes meet the query, yet 2 must appear once.
    tree.Classify(2, Box(0, 0, 0, 1, 1, 1), 0.0, false);
    EXPECT_EQ(tree.Intersect(Box(0, 0, 0, 30, 1, 1), 0.0), std::vector<int>{2});
}

}  // namespace

}  // namespace CAE_TEST_FILE
