// The faces' meshes kept from one surface to the next: a mend that meshes some faces again keeps
// the others node for node, joined with the new faces along their shared edges.
#include "pmj/impl/pmj_KeptFaces.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "pmj/impl/pmj_DisplayFacets.h"

namespace CAE_TEST_FILE {

namespace {

using Corner = std::array<float, 3>;

// The elements of one face as their corners' points, in order (so turn and shape both count).
std::vector<std::vector<Corner>> ElementsOf(const SurfaceMesh& s, int face) {
    std::vector<std::vector<Corner>> out;
    auto point = [&](int n) { return Corner{s.xyz[3 * n], s.xyz[3 * n + 1], s.xyz[3 * n + 2]}; };
    for (std::size_t t = 0; t < s.faceOfTriangle.size(); ++t)
        if (s.faceOfTriangle[t] == face) out.push_back({point(s.triangles[3 * t]), point(s.triangles[3 * t + 1]), point(s.triangles[3 * t + 2])});
    for (std::size_t q = 0; q < s.faceOfQuad.size(); ++q)
        if (s.faceOfQuad[q] == face)
            out.push_back({point(s.quads[4 * q]), point(s.quads[4 * q + 1]), point(s.quads[4 * q + 2]), point(s.quads[4 * q + 3])});
    return out;
}

const double kUp[3] = {0, 0, 1};

// Face 1: two triangles on the square 0..1; face 2: a quad on 1..2 beside it (sharing the side
// x = 1); face 3: a triangle on 2..3. All in z = 0, turned up.
SurfaceMesh ThreeFaces() {
    SurfaceMesh s;
    SurfaceJoiner join(s);
    auto node = [&](double x, double y) {
        const double p[3] = {x, y, 0.0};
        return join.Node(p);
    };
    const int a = node(0, 0), b = node(1, 0), c = node(1, 1), d = node(0, 1), e = node(2, 0), f = node(2, 1), g = node(3, 0);
    join.Triangle(1, a, b, c, kUp);
    join.Triangle(1, a, c, d, kUp);
    const int quad[4] = {b, e, f, c};
    join.Quad(2, quad, kUp);
    join.Triangle(3, e, g, f, kUp);
    return s;
}

}  // namespace

TEST(PmjKeptFaces, ReplayedFacesComeBackNodeForNodeAndJoinTheFacesMeshedAgain) {
    const SurfaceMesh first = ThreeFaces();
    KeptFaces kept;
    const std::vector<int> partial{2}, delaunay{1, 3}, fitted{2};
    const std::vector<FaceRoadFailure> refusals{{2, "plane", "smallest angle 3.0 deg"}};
    kept.KeepMeshed(first, {}, {partial, delaunay, fitted, refusals});
    for (int f : {1, 2, 3}) EXPECT_TRUE(kept.Has(f)) << f;

    // The mend meshes face 1 again (here: its other diagonal); faces 2 and 3 come back as kept.
    kept.Forget(1);
    SurfaceMesh again;
    SurfaceJoiner join(again);
    FaceRoadNotes notes;
    EXPECT_FALSE(kept.Replay(1, join, again, notes)) << "a forgotten face is meshed again, not replayed";
    auto node = [&](double x, double y) {
        const double p[3] = {x, y, 0.0};
        return join.Node(p);
    };
    const int a = node(0, 0), b = node(1, 0), c = node(1, 1), d = node(0, 1);
    join.Triangle(1, a, b, d, kUp);
    join.Triangle(1, b, c, d, kUp);
    ASSERT_TRUE(kept.Replay(2, join, again, notes));
    EXPECT_TRUE(notes.partial && notes.fitted && !notes.delaunay);
    ASSERT_EQ(notes.refusals.size(), 1u);
    EXPECT_EQ(notes.refusals[0].face, 2);
    ASSERT_TRUE(kept.Replay(3, join, again, notes));
    EXPECT_TRUE(notes.delaunay && !notes.partial && notes.refusals.empty());

    for (int f : {2, 3}) EXPECT_EQ(ElementsOf(again, f), ElementsOf(first, f)) << "face " << f;
    // The kept quad shares the side x = 1 with the new face 1: the nodes there are one, so the
    // surface has the first one's 7 nodes, not 9.
    EXPECT_EQ(again.Nodes(), first.Nodes());
    EXPECT_EQ(again.Triangles(), 3);
    EXPECT_EQ(again.Quads(), 1);
}

// Faces replayed into a surface are not kept again from it (their notes are the first ones),
// and a fresh surface (Clear) keeps none.
TEST(PmjKeptFaces, KeepsOnlyTheFacesMeshedOnTheSurface) {
    const SurfaceMesh s = ThreeFaces();
    KeptFaces kept;
    const std::vector<int> none;
    const std::vector<FaceRoadFailure> noRefusals;
    const std::vector<int> delaunay{2};
    kept.KeepMeshed(s, {}, {none, delaunay, none, noRefusals});
    kept.KeepMeshed(s, {2}, {none, none, none, noRefusals});
    SurfaceMesh out;
    SurfaceJoiner join(out);
    FaceRoadNotes notes;
    ASSERT_TRUE(kept.Replay(2, join, out, notes));
    EXPECT_TRUE(notes.delaunay);
    kept.Clear();
    for (int f : {1, 2, 3}) EXPECT_FALSE(kept.Has(f)) << f;
}

}  // namespace CAE_TEST_FILE
