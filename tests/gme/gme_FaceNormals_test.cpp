// Element face normals at the face nodes and node offset normals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Vector.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_FaceNormalList.h"
#include "gme/impl/gme_NormalOffsetEvaluator.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Checks normals at the nodes of element faces and the offset vectors that combine the normals of
// all faces meeting at a node. Tests select faces of a small mesh, build a normal list or an
// evaluator from them, and look results up by element, face and node or by node alone. A lookup
// that finds nothing gives null, so the vector check tests the pointer before reading it; that
// assertion leaves only the helper, and the calling test goes on. Expected vectors follow from
// simple geometry such as flat strips, folds and cube corners.
void ExpectVec(const gsl_Vector* v, double x, double y, double z, double tol = 1e-6) {
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->StoredX(), x, tol);
    EXPECT_NEAR(v->StoredY(), y, tol);
    EXPECT_NEAR(v->StoredZ(), z, tol);
}

// The face selection is local and is gone when the list is returned, while the mesh belongs to the
// caller and stays alive throughout each test.
std::unique_ptr<gme_FaceNormalList> AllFaces(const bme_Mesh* mesh) {
    bme_FEMFaceList faces(mesh);
    faces.SetAll();
    auto list = std::make_unique<gme_FaceNormalList>();
    list->SetFromFaceList(faces);
    return list;
}

TEST(gme_FaceNormalList, FlatQuadFollowsNodeOrder) {
    for (bool ccw : {true, false}) {
        // Both orders describe the same 2 x 1 rectangle, so only the direction of travel can turn
        // the normal from +z to -z.
        auto m = tst_OneElement("S4R", ccw ? std::vector<float>{0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}
                                           : std::vector<float>{0, 0, 0, 0, 1, 0, 2, 1, 0, 2, 0, 0});
        auto list = AllFaces(m.get());
        for (unsigned n = 0; n < 4; ++n) ExpectVec(list->FaceNormalAt(0, 0, n), 0, 0, ccw ? 1 : -1);
        // Node 7 is not on the face, face 1 does not exist on a shell and element 3 is not in the
        // mesh. Each gives null, which differs from the zero normal of a degenerate face.
        EXPECT_EQ(list->FaceNormalAt(0, 0, 7), nullptr);
        EXPECT_EQ(list->FaceNormalAt(0, 1, 0), nullptr);
        EXPECT_EQ(list->FaceNormalAt(3, 0, 0), nullptr);
    }
}

TEST(gme_FaceNormalList, DegenerateFaces) {
    // Two coincident triangle nodes: three zero normals.
    auto tri = tst_OneElement("S3", {0, 0, 0, 1, 0, 0, 1, 0, 0});
    auto tl = AllFaces(tri.get());
    // The area is zero, so there is no direction to normalise. The entry still exists, and its
    // normals are zero vectors rather than null.
    for (unsigned n = 0; n < 3; ++n) ExpectVec(tl->FaceNormalAt(0, 0, n), 0, 0, 0);
    // A quadrilateral with a repeated node: the centre normal beside it.
    auto quad = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0.2f}, {{"S4R", {0, 1, 2, 2}}});
    auto ql = AllFaces(quad.get());
    const int row[4] = {0, 1, 2, 2};
    const gsl_Vector c = gme_ComputeElem2DCentroidNormal(quad->GetElementData().GetClass(0)->GetShape(),
                                                         quad->GetNodeData(), row);
    // Guards the comparison below: if the centre normal were zero, zero normals at the repeated
    // node would pass unnoticed.
    ASSERT_GT(c.Length(), 0.5);
    const auto* e = ql->GetEntry(0, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->numNodes, 4u);
    // Positions 2 and 3 hold the same node, so the side between them has no length and the two
    // adjacent sides cannot give a normal at either position. The entry still has four positions,
    // not three.
    for (unsigned k : {2u, 3u}) ExpectVec(&e->normals[k], c.StoredX(), c.StoredY(), c.StoredZ());
    // Five or seven nodes: no normals.
    gsl_Vector out[8];
    const int five[5] = {0, 1, 2, 2, 0};
    EXPECT_FALSE(gme_FaceNormalList::ComputeFaceNormals(nullptr, quad->GetNodeData(), five, 5, 4, out));
    // The array holds only five ints, so a count of seven has to be rejected before any node is
    // read.
    EXPECT_FALSE(gme_FaceNormalList::ComputeFaceNormals(nullptr, quad->GetNodeData(), five, 7, 4, out));
}

TEST(gme_FaceNormalList, SolidFacesPointOutward) {
    const std::vector<float> cube = tst_UnitCube();
    // Mid-side nodes of a 20-node hexahedron and 15-node wedge come from the corners.
    auto hex8 = tst_GmeMesh(cube, {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    auto wedge = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1}, {{"C3D6", {0, 1, 2, 3, 4, 5}}});
    std::vector<float> w15 = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    // Corner pairs in the order of the mid-side nodes they produce: pair i becomes node 6 + i, so
    // {0, 1} gives node 6 at (0.5, 0, 0).
    const int edges[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
    for (auto& e : edges)
        for (int c = 0; c < 3; ++c) w15.push_back(0.5f * (w15[3 * e[0] + c] + w15[3 * e[1] + c]));
    std::vector<int> r15(15);
    for (int i = 0; i < 15; ++i) r15[i] = i;
    auto wedge15 = tst_GmeMesh(w15, {{"C3D15", r15}});
    for (const bme_Mesh* m : {static_cast<const bme_Mesh*>(hex8.get()), static_cast<const bme_Mesh*>(wedge.get()),
                              static_cast<const bme_Mesh*>(wedge15.get())}) {
        auto list = AllFaces(m);
        const bme_ElementClass* cls = m->GetElementData().GetClass(0);
        const shp_Topology* s = cls->GetShape();
        // The mean of the corners lies inside these convex solids, so the vector from it to a face
        // node points out through that face. A positive dot product with the normal then proves
        // the direction without a table of expected normals.
        double centre[3] = {0, 0, 0};
        for (int k = 0; k < s->GetNumCorners(); ++k)
            for (int c = 0; c < 3; ++c) centre[c] += m->GetNodeData().Coord(static_cast<unsigned>(k))[c] / s->GetNumCorners();
        for (int f = 0; f < s->GetNumFaces(); ++f) {
            const auto* e = list->GetEntry(0, static_cast<unsigned>(f));
            ASSERT_NE(e, nullptr);
            // Mid-side nodes count as face nodes, so each of them needs a normal too: six on a
            // triangular face of the 15-node wedge and eight on a quadrilateral one.
            ASSERT_EQ(static_cast<int>(e->numNodes), s->NumFaceNodes(f)) << s->Name() << " face " << f;
            for (unsigned k = 0; k < e->numNodes; ++k) {
                const float* p = m->GetNodeData().Coord(e->nodes[k]);
                const gsl_Vector out(p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]);
                EXPECT_NEAR(e->normals[k].Length(), 1.0, 1e-9);
                EXPECT_GT(e->normals[k].Dot(out), 0.0) << s->Name() << " face " << f << " node " << k;
            }
        }
    }
}

TEST(gme_FaceNormalList, FaceKeysKeepLargeElementIndices) {
    // One past the range of 24 bits: cut to that width this index would become 5, and its key
    // would equal the one for element 5 compared below.
    const std::uint32_t big = (1u << 24) + 5u;
    const std::uint32_t k = gme_FaceNormalList::MakeFaceKey(big, 3);
    EXPECT_NE(k, gme_FaceNormalList::MakeFaceKey(5, 3));
    EXPECT_EQ(gme_FaceNormalList::KeyElement(k), big);
    EXPECT_EQ(gme_FaceNormalList::KeyFace(k), 3u);
    // The largest index that fits in 26 bits, combined with the highest face number used, 7, must
    // come back without the face disturbing it.
    const std::uint32_t top = (1u << 26) - 1u;
    EXPECT_EQ(gme_FaceNormalList::KeyElement(gme_FaceNormalList::MakeFaceKey(top, 7)), top);
}

// Offset normals -------------------------------------------------------------------------------

std::unique_ptr<gme_NormalOffsetEvaluator> Offsets(const bme_FEMFaceList& faces, bool normalize) {
    // The evaluator receives the address of the caller's face list, so each test keeps that list
    // in scope for as long as it uses the evaluator. The offset normals are initialised here,
    // before any test reads or scales them.
    auto ev = std::make_unique<gme_NormalOffsetEvaluator>(&faces, normalize);
    ev->InitializeOffsetNormals();
    return ev;
}

TEST(gme_NormalOffsetEvaluator, FlatEdgeAndCorner) {
    // A 2 x 1 strip of quads at z = 0 (normal +z) and one quad standing on its right edge
    // (normal +x): node 4 is inside the flat strip... its neighbours on the fold edge.
    auto m = tst_GmeMesh({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 2, 0, -1, 2, 1, -1},
                         {{"S4R", {0, 1, 4, 3, 1, 2, 5, 4, 2, 6, 7, 5}}});
    bme_FEMFaceList faces(m.get());
    faces.SetAll();
    auto ev = Offsets(faces, false);
    ExpectVec(ev->GetNodeOffsetNormal(1), 0, 0, 1);
    // The fold at node 2 joins normals +z and +x. The vector (1, 0, 1) has a component of exactly
    // 1 along each, so moving the node by it shifts both faces by one unit; a unit bisector would
    // shift them by only about 0.707.
    ExpectVec(ev->GetNodeOffsetNormal(2), 1, 0, 1);  // the bisector scaled by sqrt 2
    ExpectVec(ev->GetNodeOffsetNormal(6), 1, 0, 0);
    EXPECT_EQ(ev->GetNodeOffsetNormal(40), nullptr);
    auto unit = Offsets(faces, true);
    for (unsigned n = 0; n < 8; ++n) EXPECT_NEAR(unit->GetNodeOffsetNormal(n)->Length(), 1.0, 1e-9);
    // Scaling acts on the stored vectors and accepts a negative factor, which moves the nodes to
    // the other side of the faces.
    ev->ScaleOffsetNormals(-2.0);
    ExpectVec(ev->GetNodeOffsetNormal(2), -2, 0, -2);

    // Box corners: (+-1, +-1, +-1) along the outward face normals.
    auto cube = tst_GmeMesh(tst_UnitCube(), {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    bme_FEMFaceList all(cube.get());
    all.SetAll();
    auto cv = Offsets(all, false);
    // Three perpendicular faces meet at a corner. The offset has to advance by 1 along each
    // normal, so its length is the square root of 3.
    ExpectVec(cv->GetNodeOffsetNormal(0), -1, -1, -1);
    ExpectVec(cv->GetNodeOffsetNormal(6), 1, 1, 1);
}

TEST(gme_NormalOffsetEvaluator, NormalCombinations) {
    const double s = std::sin(0.1), c = std::cos(0.1);
    // Within about 5.7 degrees: one normal.
    const gsl_Vector close[2] = {gsl_Vector(0, 0, 1), gsl_Vector(std::sin(0.03), 0, std::cos(0.03))};
    const gsl_Vector one = gme_NormalOffsetEvaluator::OffsetFromNormals(close, 2);
    EXPECT_NEAR(one.StoredZ(), 1.0, 1e-12);
    // The second normal is 0.03 rad away, below the limit of about 0.1 rad, so it is dropped and
    // not averaged; a mean would have x near 0.015.
    EXPECT_NEAR(one.StoredX(), 0.0, 1e-12);
    // Three distinct but nearly coplanar normals (0.1 rad off z, determinant about 0.02): the mean.
    const gsl_Vector flat[3] = {gsl_Vector(s, 0, c), gsl_Vector(-s, 0, c), gsl_Vector(0, s, c)};
    const gsl_Vector mean = gme_NormalOffsetEvaluator::OffsetFromNormals(flat, 3);
    gsl_Vector dir = flat[0] + flat[1] + flat[2];
    dir.Normalize();
    // The mean direction is stretched until its component along the first normal is 1. The result
    // is about (0, 0.034, 1.005), while solving for a component of 1 along all three would give y
    // = 0, so the check tells the two methods apart.
    const double scale = 1.0 / std::fabs(flat[0].Dot(dir));
    ExpectVec(&mean, dir.StoredX() * scale, dir.StoredY() * scale, dir.StoredZ() * scale, 1e-12);
    // Four distinct normals: the largest |x|, then |y|, then |z| are kept (a box corner).
    const gsl_Vector four[4] = {gsl_Vector(0, 0, 1), gsl_Vector(0.6, 0.8, 0), gsl_Vector(1, 0, 0),
                                gsl_Vector(0, 1, 0)};
    // The picks are (1, 0, 0), (0, 1, 0) and (0, 0, 1), whatever their place in the array. The
    // slanted normal loses to 1 in both x and y and has no influence on the result.
    const gsl_Vector corner = gme_NormalOffsetEvaluator::OffsetFromNormals(four, 4);
    ExpectVec(&corner, 1, 1, 1, 1e-12);
    // With a count of zero there is nothing to combine, so a null array is accepted and the offset
    // is the zero vector.
    EXPECT_EQ(gme_NormalOffsetEvaluator::OffsetFromNormals(nullptr, 0).Length(), 0.0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
