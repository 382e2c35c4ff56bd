// Inside-out test of elements and the solver's element-quality checks of a mesh.
#include <gtest/gtest.h>

#include <vector>

#include "app/omu/omu_Varray.h"
#include "app/shp/shp_ElementInversion.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_Utils.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Puts hand-made meshes through the inside-out test and the solver quality checks and compares the
// verdicts with answers worked out by hand. Helpers supply coordinates and consecutive node
// numbers, tst_GmeMesh turns them into a mesh, and Dets gives the nodal Jacobian determinants
// behind an inversion verdict. The main lever is corner 6 of a unit cube: at z = 0.05 the element
// draws a warning, at z = -0.1 it fails. Table tests judge single elements; later ones cover
// classes, unsupported types and acceptance of a whole mesh. StandardTypesAndGasketNodes passes
// the same result lists to successive calls, so their order matters.
std::vector<float> CubeWithNode6(float x, float y, float z) {
    std::vector<float> p = tst_UnitCube();
    p[18] = x;
    p[19] = y;
    p[20] = z;
    return p;
}

// Node numbers 0 to n - 1, so Iota(8) lists a cube's nodes in their stored order. With n = 0 the
// result is empty; a negative n would become a huge size in the cast.
std::vector<int> Iota(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
    return v;
}

// Looks at element 0 of class 0 alone, so the mesh must have one. The determinants come back by
// local node, the numbering that the dets tables use.
std::vector<double> Dets(const bme_Mesh& m) {
    const bme_ElementClass* c = m.GetElementData().GetClass(0);
    const shp_Topology* s = c->GetShape();
    std::vector<double> xyz;
    for (unsigned i = 0; i < c->NumNodesPerElem(); ++i) {
        // Coordinates are gathered through the connectivity, not in mesh order. With nodes 4 and 5
        // swapped, local node 4 therefore reads mesh node 5, which is what turns its determinant
        // negative.
        const float* p = m.GetNodeData().Coord(static_cast<unsigned>(c->GetElemConnectivity(0)[i]));
        xyz.insert(xyz.end(), {p[0], p[1], p[2]});
    }
    std::vector<double> d(static_cast<std::size_t>(s->NumNodes()));
    shp_NodalJacobianDeterminants(*s, xyz.data(), d.data());
    return d;
}

// One element with its expected verdict. An empty dets means that just the verdict is compared, as
// for the shells and the line below.
struct InvertedCase {
    const char* what;
    const char* type;
    std::vector<float> xyz;
    std::vector<int> conn;
    bool inverted;
    std::vector<std::pair<int, double>> dets;  // (local node, determinant)
};

TEST(GmeElementIsInverted, TableOfElements) {
    const std::vector<float> tet = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The reference cube spans -1 to 1, so a unit cube has determinant (1/2)^3 = 0.125. With node
    // 6 at z = 0.05 the edge from node 2 to node 6 shrinks to 0.05, giving 0.05 / 8 = 0.00625 at
    // both ends; at z = -0.1 it points down and gives -0.0125. The tetrahedron's determinant is
    // the triple product of its edges at node 0, here 1, and swapping two nodes flips the sign.
    const std::vector<InvertedCase> cases = {
        {"unit cube", "C3D8R", tst_UnitCube(), Iota(8), false, {{0, 0.125}, {3, 0.125}, {6, 0.125}}},
        {"node 6 lowered", "C3D8R", CubeWithNode6(1, 1, 0.05f), Iota(8), false, {{2, 0.00625}, {6, 0.00625}, {0, 0.125}}},
        {"node 6 below", "C3D8R", CubeWithNode6(1, 1, -0.1f), Iota(8), true, {{2, -0.0125}, {6, -0.0125}}},
        {"nodes 4 and 5 swapped", "C3D8R", tst_UnitCube(), {0, 1, 2, 3, 5, 4, 6, 7}, true, {{4, -0.125}}},
        {"tetrahedron", "C3D4", tet, Iota(4), false, {{0, 1.0}, {3, 1.0}}},
        {"tetrahedron nodes 1 and 2 swapped", "C3D4", tet, {0, 2, 1, 3}, true, {{0, -1.0}}},
        {"unit square", "S4R", square, Iota(4), false, {}},
        {"bow tie", "S4R", square, {0, 1, 3, 2}, true, {}},
        {"collinear triangle", "S3", {0, 0, 0, 1, 0, 0, 2, 0, 0}, Iota(3), true, {}},
        {"two-node line", "B31", {0, 0, 0, 0, 0, 0}, Iota(2), false, {}},
    };
    for (const InvertedCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto mesh = tst_GmeMesh(c.xyz, {{c.type, c.conn}});
        EXPECT_EQ(gme_ElementIsInverted(mesh.get(), 0), c.inverted);
        if (c.dets.empty()) continue;
        const std::vector<double> d = Dets(*mesh);
        // Coordinates are stored as floats, and 0.05f is not exactly 0.05, hence a tolerance
        // instead of equality.
        for (auto [node, value] : c.dets) EXPECT_NEAR(d[static_cast<std::size_t>(node)], value, 1e-6) << node;
    }
}

TEST(GmeElementIsInverted, SecondOrderShellFoldedAtAMidSideNode) {
    // An eight-node quadrilateral whose mid-side node of edge 0-1 is pulled across the element.
    std::vector<float> p = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0};
    auto good = tst_GmeMesh(p, {{"S8R", Iota(8)}});
    EXPECT_FALSE(gme_ElementIsInverted(good.get(), 0));
    // Index 13 is 3 * 4 + 1, the y of node 4. The element is 2 high, so y = 2.5 puts the node past
    // the opposite edge while the four corners stay a sound square; a test of the corners alone
    // would miss the fold.
    p[13] = 2.5f;  // node 4 to (1, 2.5, 0)
    auto folded = tst_GmeMesh(p, {{"S8R", Iota(8)}});
    EXPECT_TRUE(gme_ElementIsInverted(folded.get(), 0));
    // A bad index and a null mesh both answer false, so false does not prove that the element
    // exists.
    EXPECT_FALSE(gme_ElementIsInverted(folded.get(), 1));   // beyond the mesh
    EXPECT_FALSE(gme_ElementIsInverted(nullptr, 0));
}

// An unsupported type also yields FAILED, so the flag is what tells a type the checks cannot judge
// from a badly shaped element.
struct SolverCase {
    const char* what;
    const char* type;
    std::vector<float> xyz;
    std::vector<int> conn;
    gme_SolverQualityType result;
    bool unsupported;
};

TEST(GmeSolverChecks, OneElement) {
    const std::vector<float> tet = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<SolverCase> cases = {
        {"unit cube", "C3D8R", tst_UnitCube(), Iota(8), gme_SOLVER_QUALITY_PASSED, false},
        {"tetrahedron", "C3D4", tet, Iota(4), gme_SOLVER_QUALITY_PASSED, false},
        {"node 6 lowered", "C3D8R", CubeWithNode6(1, 1, 0.05f), Iota(8), gme_SOLVER_QUALITY_WARNING, false},
        {"node 6 below", "C3D8R", CubeWithNode6(1, 1, -0.1f), Iota(8), gme_SOLVER_QUALITY_FAILED, false},
        {"swapped tetrahedron", "C3D4", tet, {0, 2, 1, 3}, gme_SOLVER_QUALITY_FAILED, false},
        {"unknown type", "XYZ4", tet, Iota(4), gme_SOLVER_QUALITY_FAILED, true},
        {"rigid type", "R3D4", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, Iota(4), gme_SOLVER_QUALITY_FAILED, true},
        // A gasket quadrilateral is read in its own corner order (0, 1, 3, 2).
        {"gasket quadrilateral", "GK3D4L", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 3, 2},
         gme_SOLVER_QUALITY_PASSED, false},
    };
    for (const SolverCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto mesh = tst_GmeMesh(c.xyz, {{c.type, c.conn}});
        // Starts as the opposite of the expected value, so the check below passes only if the call
        // writes the flag.
        bool unsupported = !c.unsupported;
        EXPECT_EQ(mesh->GetSolverQualityChecks(0u, unsupported), c.result);
        EXPECT_EQ(unsupported, c.unsupported);
    }
}

// n unit cubes in a row along x, two apart.
std::vector<float> CubeRow(int n) {
    // Cube i owns nodes 8i to 8i + 7 and shares none with its neighbours, so moving a node spoils
    // one cube. Corner 6 of cube 1, for example, is node 14.
    std::vector<float> p;
    const std::vector<float> cube = tst_UnitCube();
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 8; ++k) {
            const float* c = &cube[static_cast<std::size_t>(3 * k)];
            p.insert(p.end(), {c[0] + 2.0f * static_cast<float>(i), c[1], c[2]});
        }
    return p;
}

std::vector<int> Values(const omu_Varray<int>& a) {
    std::vector<int> v;
    for (int x : a) v.push_back(x);
    return v;
}

TEST(GmeSolverChecks, ClassesSortedIntoFailuresAndWarnings) {
    // Class 0: cubes 0..2 (cube 1 warns), class 1: cubes 3..5 (cube 5 fails, cube 3 warns).
    std::vector<float> p = CubeRow(6);
    // The index reads 3 * (8 * cube + corner) + 2, the z of that corner; for cube 1 it is 3 * 14 +
    // 2 = 44.
    p[3 * (8 * 1 + 6) + 2] = 0.05f;
    p[3 * (8 * 3 + 6) + 2] = 0.05f;
    p[3 * (8 * 5 + 6) + 2] = -0.1f;
    // The second class takes the upper half of 0 to 47, nodes 24 to 47, which makes its three
    // elements cubes 3 to 5.
    auto mesh = tst_GmeMesh(p, {{"C3D8R", Iota(24)}, {"C3D8", [] {
                                                          std::vector<int> v = Iota(48);
                                                          return std::vector<int>(v.begin() + 24, v.end());
                                                      }()}});
    omu_Varray<int> failures, warnings;
    bool unsupported = true;
    mesh->GetSolverQualityChecks(failures, warnings, unsupported, false, false);
    // The lists hold element numbers counted over the whole mesh: the last element of class 1 is
    // reported as 5, not as 2.
    EXPECT_EQ(Values(failures), (std::vector<int>{5}));
    EXPECT_EQ(Values(warnings), (std::vector<int>{1, 3}));
    EXPECT_FALSE(unsupported);
    EXPECT_FALSE(mesh->IsMeshAcceptable(true));
}

TEST(GmeSolverChecks, UnknownAndUnsupportedClasses) {
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    for (const char* type : {"", "XYZ4"}) {
        SCOPED_TRACE(type);
        auto mesh = tst_GmeMesh(square, {{"S4R", {0, 1, 3, 2}}});  // a bow tie
        // The type name changes on a mesh already built, so nodes and connectivity stay those of
        // the bow tie. That shape is inverted, so the empty lists below show that the class was
        // skipped, not that it passed.
        mesh->GetElementDataToModify().GetClassToModify(0)->SetElemType(type);
        omu_Varray<int> failures, warnings;
        bool unsupported = false;
        mesh->GetSolverQualityChecks(0u, failures, warnings, unsupported, false, true, true);
        EXPECT_TRUE(unsupported);
        EXPECT_EQ(failures.length(), 0);
        EXPECT_EQ(warnings.length(), 0);
    }
    // Acoustic interface quadrilaterals (code 412): checked only in the extended mode.
    auto acin = tst_GmeMesh(square, {{"ACIN3D4", {0, 1, 3, 2}}});
    omu_Varray<int> failures, warnings;
    bool unsupported = false;
    acin->GetSolverQualityChecks(0u, failures, warnings, unsupported, false, false, true);
    EXPECT_TRUE(unsupported);
    EXPECT_EQ(failures.length(), 0);
    // Same element and lists as before, now in the extended mode. The call sets unsupported back
    // to false, and the crossed edges become a failure.
    acin->GetSolverQualityChecks(0u, failures, warnings, unsupported, false, true, true);
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(Values(failures), (std::vector<int>{0}));
}

TEST(GmeSolverChecks, StandardTypesAndGasketNodes) {
    // Second-order tetrahedron with its corners inside out: checked as C3D4 on all its nodes.
    const std::vector<float> tet10 = {0, 0, 0,   0, 1, 0,   1, 0, 0,   0, 0, 1,   0, 0.5f, 0,
                                      0.5f, 0.5f, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0, 0.5f};
    // Corners 0 to 3 lie at the origin, (0, 1, 0), (1, 0, 0) and (0, 0, 1). The triple product of
    // the edges at corner 0 is -1, although the mid-edge nodes sit exactly halfway.
    auto tets = tst_GmeMesh(tet10, {{"C3D10M", Iota(10)}});
    omu_Varray<int> failures, warnings;
    bool unsupported = true;
    tets->GetSolverQualityChecks(0u, failures, warnings, unsupported, true, false, true);
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(Values(failures), (std::vector<int>{0}));

    // First-order hexahedra keep their type; an alternative-check type (cohesive, code 424) is
    // replaced by the standard one only in the extended mode.
    auto hex = tst_GmeMesh(tst_UnitCube(), {{"COH3D8", Iota(8)}});
    unsupported = false;
    hex->GetSolverQualityChecks(0u, failures, warnings, unsupported, true, false, true);
    EXPECT_TRUE(unsupported);
    hex->GetSolverQualityChecks(0u, failures, warnings, unsupported, true, true, true);
    EXPECT_FALSE(unsupported);
    // The list already held 0 from the tetrahedron when the hexahedron was checked, so this entry
    // is not a verdict on the cube. Reordering the calls would change what is compared here.
    EXPECT_EQ(Values(failures), (std::vector<int>{0}));

    // Second-order hexahedral gasket, checked as C3D8R on positions 1-4 and 9-12 (1-based). The
    // other positions hold node 0, which would fold any element they were read into.
    std::vector<int> gk(18, 0);
    const int corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The two loops leave gk as 0 1 2 3, four zeros, 4 5 6 7 and six zeros. Taking the first eight
    // entries as corners would collapse the upper four onto node 0.
    for (int k = 0; k < 4; ++k) gk[static_cast<std::size_t>(k)] = corners[k];
    for (int k = 0; k < 4; ++k) gk[static_cast<std::size_t>(8 + k)] = corners[4 + k];
    auto gasket = tst_GmeMesh(tst_UnitCube(), {{"GK3D18", gk}});
    // New lists, because the zero total expected below needs both to start empty.
    omu_Varray<int> f2, w2;
    unsupported = true;
    gasket->GetSolverQualityChecks(0u, f2, w2, unsupported, true, true, true);
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(f2.length() + w2.length(), 0);

    // First-order quadrilateral gasket: nodes passed as 1, 2, 4, 3, also without standard types.
    auto gkq = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{"GK3D4L", {0, 1, 3, 2}}});
    omu_Varray<int> f3, w3;
    gkq->GetSolverQualityChecks(0u, f3, w3, unsupported, false, false, true);
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(f3.length(), 0);

    // Only line elements under standard types: skipped, nothing reported, mesh supported.
    auto lines = tst_GmeMesh({0, 0, 0, 1, 0, 0}, {{"B31", {0, 1}}});
    omu_Varray<int> f4, w4;
    unsupported = true;
    lines->GetSolverQualityChecks(f4, w4, unsupported, true, false);
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(f4.length() + w4.length(), 0);
}

TEST(GmeSolverChecks, SupportedElementCountAndAcceptance) {
    std::vector<float> p = CubeRow(15);
    std::vector<int> all = Iota(120);
    // Fifteen cubes use 120 nodes: the first 80 make the 10 elements of class 0, the other 40 the
    // 5 of class 1. Renaming class 1 takes its 5 out of the supported count.
    auto mesh = tst_GmeMesh(p, {{"C3D8R", std::vector<int>(all.begin(), all.begin() + 80)},
                                {"C3D8R", std::vector<int>(all.begin() + 80, all.end())}});
    mesh->GetElementDataToModify().GetClassToModify(1)->SetElemType("NOSUCH8");
    EXPECT_EQ(mesh->NumSolverChecksSupportedElem(), 10u);
    EXPECT_TRUE(mesh->ElemClassSolverChecksSupported(0));
    EXPECT_FALSE(mesh->ElemClassSolverChecksSupported(1));
    // There is no class 2; an index past the end counts as unsupported.
    EXPECT_FALSE(mesh->ElemClassSolverChecksSupported(2));

    // Warnings, and one inverted rigid element the solver's checks do not judge.
    std::vector<float> q = CubeRow(2);
    q[3 * 6 + 2] = 0.05f;  // cube 0 warns
    q.insert(q.end(), {10, 0, 0, 11, 0, 0, 11, 1, 0, 10, 1, 0});
    // The order 16, 17, 19, 18 crosses the quadrilateral's edges. Its class is skipped, which sets
    // unsupported but does not hide the warning from class 0.
    auto warned = tst_GmeMesh(q, {{"C3D8R", Iota(16)}, {"R3D4", {16, 17, 19, 18}}});
    omu_Varray<int> failures, warnings;
    bool unsupported = false;
    warned->GetSolverQualityChecks(failures, warnings, unsupported, false, false);
    EXPECT_EQ(Values(warnings), (std::vector<int>{0}));
    EXPECT_TRUE(unsupported);
    // The argument says whether warnings are tolerated. With true the mesh is accepted in spite of
    // the unsupported class, so that class does not count against it.
    EXPECT_TRUE(warned->IsMeshAcceptable(true));
    EXPECT_FALSE(warned->IsMeshAcceptable(false));

    // Any failure makes the mesh unacceptable.
    q[3 * 6 + 2] = -0.1f;
    // Nodes 16 to 19 are still in q but no element uses them, so cube 0 alone causes the refusal.
    auto failed = tst_GmeMesh(q, {{"C3D8R", Iota(16)}});
    EXPECT_FALSE(failed->IsMeshAcceptable(true));
}

}  // namespace

}  // namespace CAE_TEST_FILE
