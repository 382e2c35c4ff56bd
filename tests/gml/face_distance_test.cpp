// Distances between faces and edges of parts placed by a transform.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/gsl/gsl_DirectionalDistance.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Vector.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "coedge_fixture.h"
#include "face_cell_models.h"
#include "facet_marks.h"
#include "gml/impl/gml_FaceGI.h"

namespace CAE_TEST_FILE {

namespace {

// Starting value for a distance that the searches lower; finding it unchanged means that nothing
// was hit.
constexpr double kBig = std::numeric_limits<double>::max();
const double kPi = std::acos(-1.0);

// Positions are stored flat, three doubles per node: node 2 is read from entries 6, 7 and 8.
gsl_Point Node(const cax_DisplayMesh& m, int n) {
    return gsl_Point(m.positions[3 * n], m.positions[3 * n + 1], m.positions[3 * n + 2]);
}

// Two equal blocks, the second placed 15 higher, so that its bottom face at z = 15 looks at the
// first one's top face at z = 10 across a gap of 5. The face pointers belong to the models, which
// live as long as the fixture.
class FaceDistance : public ::testing::Test {
protected:
    void SetUp() override {
        here = face_cell::Block();
        there = face_cell::Block();
        ASSERT_TRUE(here && there);
        top = face_cell::PlanarFace(*here, 0, 0, 1);
        bottom = face_cell::PlanarFace(*there, 0, 0, -1);
        ASSERT_TRUE(top && bottom);
    }
    std::unique_ptr<gml_GeometricModel> here, there;
    gml_FaceGI* top = nullptr;      // z = 10
    gml_FaceGI* bottom = nullptr;   // z = 0 of the other part, placed at z = 15 below
    // Maps coordinates of the other part into the frame of this one; directions such as up are
    // given in this frame.
    const gsl_Matrix lift = gsl_Matrix::Translation(gsl_Vector(0, 0, 15));
    const gsl_Vector up{0, 0, 1};
};

TEST_F(FaceDistance, FacesWithoutDisplayMeshesGiveNothing) {
    // Recognisable values, to show that a failed search writes neither the distance nor the
    // contact point.
    double dist = 123.0;
    gsl_Point at(7, 7, 7);
    EXPECT_FALSE(top->GetDirectionalDistance(*bottom, up, lift, nullptr, dist, &at));
    EXPECT_EQ(dist, 123.0);
    EXPECT_EQ(at.X(), 7.0);
    // GetFacets makes the display mesh that the search reads. Only the upper side's partner is
    // still without one, so the next call must fail as well.
    ASSERT_NE(top->GetFacets(false, nullptr), nullptr);
    EXPECT_FALSE(top->GetDirectionalDistance(*bottom, up, lift, nullptr, dist, &at)) << "one mesh is not enough";
    EXPECT_EQ(dist, 123.0);
}

TEST_F(FaceDistance, ParallelPlanesStopAtTheFirstPairReachingTheirDistance) {
    ASSERT_NE(top->GetFacets(false, nullptr), nullptr);
    ASSERT_NE(bottom->GetFacets(false, nullptr), nullptr);
    double dist = kBig;
    gsl_Point at;
    ASSERT_TRUE(top->GetDirectionalDistance(*bottom, up, lift, nullptr, dist, &at));
    EXPECT_NEAR(dist, 5.0, 1e-6);
    EXPECT_NEAR(at.Z(), 15.0, 1e-6) << "the contact on the other face";
    dist = kBig;
    // The direction has length sqrt(2), yet the result is a true length: a rise of 5 at 45 degrees
    // is a path of 5 * sqrt(2), about 7.07, and not the factor 5 of the vector.
    ASSERT_TRUE(top->GetDirectionalDistance(*bottom, gsl_Vector(1, 0, 1), lift, nullptr, dist, nullptr));
    EXPECT_NEAR(dist, 5.0 * std::sqrt(2.0), 1e-6) << "an oblique motion travels further";

    // Pull one corner of the other face's last triangle 1 towards this face (a node of its
    // own): a search over every pair would find 4, the analytic stop ends at 5 first.
    cax_DisplayMesh* mesh = bottom->GetDisplayMesh();
    // Elements hold three node numbers per triangle. The last triangle is chosen because the
    // search must already have stopped before it gets there.
    const int last = mesh->elementCount - 1;
    const gsl_Point corner = Node(*mesh, mesh->elements[3 * last]);
    const double p[3] = {corner.X(), corner.Y(), corner.Z() - 1.0};
    // A new node is added because moving the existing corner would also drag the neighbouring
    // triangles along. It is appended, so its number is nodeCount - 1.
    ASSERT_EQ(cax_DisplayMesh_AddNode(mesh, p, nullptr, nullptr), 0);
    mesh->elements[3 * last] = mesh->nodeCount - 1;
    // Carried through the loops as the running minimum. The moved corner lies at z = -1, placed at
    // 14, which is 4 above the top face.
    double all = kBig;
    const cax_DisplayMesh* mine = top->GetDisplayMesh();
    for (int i = 0; i < mine->elementCount; ++i)
        for (int j = 0; j < mesh->elementCount; ++j) {
            const int* a = mine->elements + 3 * i;
            const int* b = mesh->elements + 3 * j;
            gsl_TriTriMinDirectionalDist(up, Node(*mine, a[0]), Node(*mine, a[1]), Node(*mine, a[2]),
                                         lift.Transform(Node(*mesh, b[0])), lift.Transform(Node(*mesh, b[1])),
                                         lift.Transform(Node(*mesh, b[2])), nullptr, 0, nullptr, all);
        }
    ASSERT_NEAR(all, 4.0, 1e-6) << "every pair";
    dist = kBig;
    ASSERT_TRUE(top->GetDirectionalDistance(*bottom, up, lift, nullptr, dist, nullptr));
    // With parallel planes the distance is known beforehand, and the first pair that reaches 5
    // ends the search; the 4 found above is never seen.
    EXPECT_NEAR(dist, 5.0, 1e-6);

}

TEST_F(FaceDistance, PlaneTowardsACylinderLyingAcrossIt) {
    // A cylinder of radius 1 turned onto its side, its axis along y 5 above the top face.
    auto cylinder = face_cell::ModelOf(facet_marks::CylinderBody(1.0, 10.0));
    ASSERT_TRUE(cylinder);
    // Kind 2 covers cylinders too, as cones that do not taper.
    gml_FaceGI* mantle = face_cell::FaceOfType(*cylinder, 2);
    ASSERT_TRUE(mantle);
    // The rotation acts first, then the shift: (0, 0, 10) turns to (0, -10, 0) and lands at (5, 0,
    // 15). The axis thus lies at z = 15, and with radius 1 the lowest line is at 14, 4 above the
    // plane.
    const gsl_Matrix place = gsl_Matrix::Translation(gsl_Vector(5, 10, 15)) *
                             gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0), kPi / 2);
    // Pins the sense of rotation: +z must turn to -y, otherwise the cylinder would lie beside the
    // block.
    ASSERT_NEAR(place.Transform(gsl_Vector(0, 0, 1)).Dot(gsl_Vector(0, -1, 0)), 1.0, 1e-12);
    ASSERT_NE(top->GetFacets(false, nullptr), nullptr);
    ASSERT_NE(mantle->GetFacets(false, nullptr), nullptr);
    double dist = kBig;
    ASSERT_TRUE(top->GetDirectionalDistance(*mantle, up, place, nullptr, dist, nullptr));
    EXPECT_NEAR(dist, 4.0, 0.05) << "the faceted cylinder decides within its chord tolerance";
    // The mesh nodes lie on the cylinder and the flat facets cut inside it, so the result can be
    // too large but not too small.
    EXPECT_GE(dist, 4.0 - 1e-6);

    // The roles exchanged: the cylinder moving down onto the plane.
    const gsl_Matrix back = place.InverseRigidTransform();
    double down = kBig;
    // The direction belongs to the frame of the object that is called, now the cylinder's. Moving
    // down, (0, 0, -1), becomes (0, -1, 0) there, and back places the plane in the same frame.
    ASSERT_TRUE(mantle->GetDirectionalDistance(*top, back.Transform(gsl_Vector(0, 0, -1)), back, nullptr, down, nullptr));
    EXPECT_NEAR(down, dist, 1e-6);
}

TEST_F(FaceDistance, KernelDistanceUpToAFaceAndFromAPoint) {
    // The kernel sweeps the face's boundary along the direction as far as it is long.
    double dist = kBig;
    // Here the length of the vector counts: up reaches only 1 of the gap of 5, and dist stays
    // untouched.
    EXPECT_FALSE(top->GetDirectionalDistanceFromEdges(*bottom, up, lift, nullptr, dist)) << "a travel of 1";
    EXPECT_EQ(dist, kBig);
    EXPECT_TRUE(top->GetDirectionalDistanceFromEdges(*bottom, up * 10.0, lift, nullptr, dist));
    // The vector of length 10 only limits the travel; the answer is still a length, not the
    // fraction 0.5.
    EXPECT_NEAR(dist, 5.0, 1e-3);

    double d = -1.0;
    ASSERT_TRUE(top->GetDistanceFromPoint(gsl_Point(5, 5, 20), gsl_Matrix(), d));
    EXPECT_NEAR(d, 10.0, 1e-9);
    // The point is given in the other frame: the inverse of the placement brings it here.
    ASSERT_TRUE(top->GetDistanceFromPoint(gsl_Point(5, 5, 20), lift, d));
    // (5, 5, 20) moves down by 15 to (5, 5, 5), 5 below the face. Applying the placement forwards
    // would give z = 35 and a distance of 25.
    EXPECT_NEAR(d, 5.0, 1e-9);
    const gsl_Matrix turn = gsl_Matrix::Rotation(gsl_Point(5, 5, 0), gsl_Vector(1, 0, 0), kPi);
    // The half turn about the line y = 5, z = 0 takes z = -3 to 3, which leaves 7 up to the face
    // at z = 10.
    ASSERT_TRUE(top->GetDistanceFromPoint(gsl_Point(5, 5, -3), turn, d)) << "turned over: (5, 5, 3)";
    EXPECT_NEAR(d, 7.0, 1e-9);
}

// --- edges

// An edge whose polyline is a single point.
class OnePointEdge : public gml_CoedgeGI {
public:
    using gml_CoedgeGI::gml_CoedgeGI;
    // Replaces the polyline with one point, so there is no pair of points to form a segment from.
    void GetFacets(double, cls_xo1DArrayList<gsl_Point>& points) const override {
        points.Items() = {gsl_Point(0, 0, 0)};
    }
    double EdgeLength() const override { return 0.0; }
};

class EdgeDistance : public ::testing::Test {
protected:
    void SetUp() override {
        coedge_test::Start();
        parts = std::make_unique<coedge_test::Components>(coedge_test::Block());
        // The edge on the x axis from 0 to 10, owned by parts.
        along = parts->CoedgeBetween({0, 0, 0}, {10, 0, 0});
        ASSERT_TRUE(along);
    }
    std::unique_ptr<coedge_test::Components> parts;
    gml_CoedgeGI* along = nullptr;
};

TEST_F(EdgeDistance, PointToEdge) {
    gsl_Segment s;
    along->GetMinimumDistance(gsl_Point(0, 1, 0), gsl_Matrix(), s);
    // The segment starts on the edge and ends at the given point; callers can rely on this order.
    EXPECT_NEAR(s.Start().GetDistance(gsl_Point(0, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(s.End().GetDistance(gsl_Point(0, 1, 0)), 0.0, 1e-9);
    EXPECT_NEAR(s.Length(), 1.0, 1e-9);
    // The point is mapped by the transform first.
    along->GetMinimumDistance(gsl_Point(0, 1, 0), gsl_Matrix::Translation(gsl_Vector(3, 0, 2)), s);
    EXPECT_NEAR(s.Start().GetDistance(gsl_Point(3, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(s.End().GetDistance(gsl_Point(3, 1, 2)), 0.0, 1e-9);
    // The mapped point (3, 1, 2) is nearest to (3, 0, 0), at sqrt(1 + 4).
    EXPECT_NEAR(s.Length(), std::sqrt(5.0), 1e-9);
}

TEST_F(EdgeDistance, EdgeToEdge) {
    // The same edge of another block placed 4 along y and 3 up: crossing nothing, parallel.
    gsl_Segment s;
    // One edge plays both roles, and the transform moves only the argument. The offsets 4 and 3
    // across the edge give 5, with the end of the segment on the moved copy.
    along->GetMinimumDistance(*along, gsl_Matrix::Translation(gsl_Vector(0, 4, 3)), s);
    EXPECT_NEAR(s.Length(), 5.0, 1e-9);
    EXPECT_NEAR(s.Start().Z(), 0.0, 1e-9);
    EXPECT_NEAR(s.End().Z(), 3.0, 1e-9);
    // Touching: the search ends at the point tolerance.
    along->GetMinimumDistance(*along, gsl_Matrix::Translation(gsl_Vector(5, 0, 0)), s);
    EXPECT_LT(s.Length(), 1e-9);

    // Moving along y the edge reaches its copy placed 4 along y after 4.
    double dist = kBig;
    gsl_Point at;
    // The shift of 2 along x still leaves the edges overlapping from x = 2 to 10, so the moving
    // edge meets the copy.
    ASSERT_TRUE(along->GetDirectionalDistance(*along, gsl_Vector(0, 1, 0), gsl_Matrix::Translation(gsl_Vector(2, 4, 0)),
                                              nullptr, dist, &at));
    EXPECT_NEAR(dist, 4.0, 1e-9);
    EXPECT_NEAR(at.Y(), 4.0, 1e-9);
    dist = kBig;
    // Rising along z, the edge stays at y = 0 while the copy is at y = 4, so they do not meet
    // although they are only 5 apart.
    EXPECT_FALSE(along->GetDirectionalDistance(*along, gsl_Vector(0, 0, 1), gsl_Matrix::Translation(gsl_Vector(0, 4, 3)),
                                               nullptr, dist, nullptr))
        << "passing beside it";
    EXPECT_EQ(dist, kBig);
}

TEST_F(EdgeDistance, APolylineOfOnePointGivesNoSegments) {
    // Built without a kernel entity; the two overrides supply the geometry instead.
    OnePointEdge dot(parts->Model(), cax_ENTITY{nullptr});
    const gsl_Segment untouched(gsl_Point(7, 7, 7), gsl_Point(8, 8, 8));
    // The one-point edge is tried as caller and as argument, and this segment must come through
    // every call unchanged.
    gsl_Segment s = untouched;
    dot.GetMinimumDistance(*along, gsl_Matrix(), s);
    EXPECT_EQ(s.Start().X(), 7.0);
    along->GetMinimumDistance(dot, gsl_Matrix(), s);
    EXPECT_EQ(s.End().X(), 8.0);
    dot.GetMinimumDistance(gsl_Point(1, 1, 1), gsl_Matrix(), s);
    EXPECT_EQ(s.Start().X(), 7.0);
    double dist = 9.0;
    EXPECT_FALSE(dot.GetDirectionalDistance(*along, gsl_Vector(0, 1, 0), gsl_Matrix(), nullptr, dist, nullptr));
    EXPECT_FALSE(along->GetDirectionalDistance(dot, gsl_Vector(0, 1, 0), gsl_Matrix(), nullptr, dist, nullptr));
    EXPECT_EQ(dist, 9.0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
