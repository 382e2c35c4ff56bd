// A sheet's mesh is whole when the sides used once are its free edges' seed steps and every other
// side is used as often as its edge has faces (twice inside a face): on two unit squares meeting
// along the edge x = 1, each meshed as two triangles, with the seeds of the seven edges at their
// ends.
#include "pmj/impl/pmj_SheetSides.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace CAE_TEST_FILE {

namespace {

// Nodes: 0 (0,0) 1 (1,0) 2 (1,1) 3 (0,1) 4 (2,0) 5 (2,1), and 6 (1, 0.5) on the shared edge.
const std::vector<float> kXyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0, 1, 0.5f, 0};

SheetEdge Edge(std::vector<double> seeds, int faces) { return {std::move(seeds), faces}; }

// The squares' edges: six free ones round them, the shared one (x = 1) bounding two faces.
std::vector<SheetEdge> Edges(bool sharedSeededAtItsMiddle) {
    std::vector<SheetEdge> e = {Edge({0, 0, 0, 1, 0, 0}, 1), Edge({1, 0, 0, 2, 0, 0}, 1), Edge({2, 0, 0, 2, 1, 0}, 1),
                                Edge({2, 1, 0, 1, 1, 0}, 1), Edge({1, 1, 0, 0, 1, 0}, 1), Edge({0, 1, 0, 0, 0, 0}, 1)};
    e.push_back(sharedSeededAtItsMiddle ? Edge({1, 0, 0, 1, 0.5, 0, 1, 1, 0}, 2) : Edge({1, 0, 0, 1, 1, 0}, 2));
    return e;
}

}  // namespace

TEST(PmjSheetSides, SidesUsedOnceAreTheFreeEdgesAndFacesShareTheirEdgesNodes) {
    const struct {
        const char* fault;
        std::vector<int> triangles, faceOf;
        bool middleSeed;
        bool whole;
        std::vector<int> openFaces;
        int missed;
    } cases[] = {
        {"none: both squares on the shared edge's two seeds", {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2}, {1, 1, 2, 2}, false,
         true, {}, 0},
        {"a triangle missing: the diagonal of face 1 used once", {0, 1, 2, 1, 4, 5, 1, 5, 2}, {1, 2, 2}, false, false,
         {1}, 2},
        {"face 2 on a node of the shared edge face 1 does not have", {0, 1, 2, 0, 2, 3, 1, 4, 6, 6, 4, 5, 6, 5, 2},
         {1, 1, 2, 2, 2}, false, false, {1, 2}, 0},
        {"a seed of the shared edge without a side to either face", {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2}, {1, 1, 2, 2},
         true, false, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const SheetSides s = CheckSheetSides(kXyz, c.triangles, c.faceOf, Edges(c.middleSeed), 1e-6);
        EXPECT_EQ(s.Whole(), c.whole);
        EXPECT_EQ(std::vector<int>(s.openFaces.begin(), s.openFaces.end()), c.openFaces);
        EXPECT_EQ(s.missedSeedSteps, c.missed);
        if (c.whole) {
            EXPECT_EQ(s.freeEdgeSides, 6);
        }
    }
}

}  // namespace CAE_TEST_FILE
