// Which refusals of a face send its edges to finer seeds.
#include "pmj/impl/pmj_FinerSeeds.h"

#include <gtest/gtest.h>

namespace CAE_TEST_FILE {

namespace {

// Which refusals send a face's edges to finer seeds: triangles across the face or off its surface
// that the seeds made, not a surface the engine's own fine triangulation already strayed from.
TEST(PmjFinerSeeds, OnlyRefusalsTheSeedsMadeAskForFinerSeeds) {
    const struct {
        const char* reason;
        bool finer;
    } cases[] = {
        {"from the boundary: 24 triangles cut across the face; from the facets: 14 triangles cut across the face", true},
        {"remeshed on its surface: 3 triangles stray from the face's surface", true},
        {"by a front from its boundary: 1 triangle of the front stray from the face's surface", true},
        {"remeshed on its surface: 5 triangles stray from the face's surface (2 of its fine triangulation did)", true},
        {"remeshed on its surface: 538 triangles stray from the face's surface (1214 of its fine triangulation did); "
         "by a front from its boundary: the front could not close",
         false},
        {"remeshed on its surface: 1 triangle stray from the face's surface (1 of its fine triangulation did)", false},
        // A later clause the seeds made still counts.
        {"remeshed on its surface: 4 triangles stray from the face's surface (9 of its fine triangulation did); by a "
         "front from its boundary: 2 triangles of the front stray from the face's surface",
         true},
        {"the face cannot be triangulated in its parameter plane (it needs a seam split); the face cannot be meshed "
         "round its turn: it is too long against the length of its turn",
         false},
        // A point between two seeds that cannot go: the chord between them passes beyond the seeds
        // across the face.
        {"from the boundary: 1 point of the triangulation on the face's edges could not be deleted; remeshed on "
         "its surface: the boundary of the face's fine triangulation does not follow its edges",
         true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SeedsTooFarApartFor(c.reason), c.finer) << c.reason;
}

}  // namespace

}  // namespace CAE_TEST_FILE
