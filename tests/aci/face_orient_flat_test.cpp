// Flat interface of face orientation (which faces to reverse), clearance, clash and face copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxFaceOrient.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<ENTITY*> FacesOf(BODY* body) {
    std::vector<ENTITY*> out;
    for (ENTITY* e : attrib_test::Faces(body)) out.push_back(e);
    return out;
}

// The faces cax_Face_AreNormalsAligned gives (status in *status), in order.
std::vector<ENTITY*> ToReverse(std::vector<ENTITY*> faces, int ring, int* status) {
    cax_ENTITY_LIST in{faces.data(), static_cast<int>(faces.size())};
    cax_ENTITY_LIST out{nullptr, -7};
    *status = cax_Face_AreNormalsAligned(&in, &out, ring);
    std::vector<ENTITY*> got;
    if (out.count >= 0) got.assign(out.items, out.items + out.count);
    cax_ClearEntityList(&out);
    return got;
}

// The face of the body whose centroid has the coordinate value on the axis (0 x, 1 y, 2 z).
FACE* FaceAt(BODY* body, int axis, double value) {
    for (ENTITY* e : FacesOf(body)) {
        cax_Point c{};
        cax_Vector n{};
        aci_Face::GetCentroid(static_cast<FACE*>(e), &c, &n, 0.01);
        const double at = axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
        if (std::fabs(at - value) < 1e-9) return static_cast<FACE*>(e);
    }
    return nullptr;
}

void Reverse(const std::vector<ENTITY*>& faces) {
    for (ENTITY* f : faces) ASSERT_TRUE(api_reverse_face(static_cast<FACE*>(f)).ok());
}

class FaceOrientFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override { cax_ClearError(); }
};

TEST_F(FaceOrientFlat, FacesToReverseOfABox) {
    struct Case {
        std::vector<int> reversed;   // faces of the box reversed beforehand
        std::vector<int> expected;   // indices expected back
        const char* what;
    } cases[] = {
        {{}, {0, 1, 2, 3, 4, 5}, "consistent: every face (the normals agree already)"},
        {{3}, {3}, "one face reversed"},
        {{0}, {0}, "the first face reversed"},
        {{0, 1, 2, 3}, {4, 5}, "four reversed: the other two"},
        {{1, 4, 5}, {1, 4, 5}, "three of six: the group without face 0"},
    };
    for (int ring : {0, 1}) {
        for (const Case& c : cases) {
            BODY* box = kernel_fixtures::make_cuboid(2, 3, 4);
            std::vector<ENTITY*> faces = FacesOf(box);
            ASSERT_EQ(faces.size(), 6u);
            std::vector<ENTITY*> rev;
            for (int i : c.reversed) rev.push_back(faces[i]);
            Reverse(rev);
            std::vector<ENTITY*> expected;
            for (int i : c.expected) expected.push_back(faces[i]);
            int status = -1;
            EXPECT_EQ(ToReverse(faces, ring, &status), expected) << c.what << " ring " << ring;
            EXPECT_EQ(status, 0);
        }
    }

    // One face alone comes back.
    BODY* box = kernel_fixtures::make_cuboid(2, 3, 4);
    std::vector<ENTITY*> one{FacesOf(box)[2]};
    int status = -1;
    EXPECT_EQ(ToReverse(one, 0, &status), one);
    EXPECT_EQ(status, 0);
    // An empty list: an empty output.
    EXPECT_TRUE(ToReverse({}, 0, &status).empty());
    EXPECT_EQ(status, 0);
}

TEST_F(FaceOrientFlat, AFurtherGroupStartsOnTheSideOfTheMajority) {
    // A box with its first face reversed (five of its faces marked for reversal by then), then
    // one face of another box: 5 > 7 / 2, so that face starts its group marked for reversal as
    // well, and the smaller side, the first face alone, is returned.
    BODY* a = kernel_fixtures::make_cuboid(2, 3, 4);
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    std::vector<ENTITY*> faces = FacesOf(a);
    Reverse({faces[0]});
    faces.push_back(FacesOf(b)[0]);
    int status = -1;
    EXPECT_EQ(ToReverse(faces, 0, &status), std::vector<ENTITY*>{faces[0]});
    EXPECT_EQ(status, 0);
}

TEST_F(FaceOrientFlat, ClosedEdgesAreJudgedByTheCoedgeSenses) {
    // The side and caps of a cylinder meet along circles whose coedges start and end at one
    // vertex: both coedges start there whatever their directions.
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    std::vector<ENTITY*> faces = FacesOf(cyl);
    ASSERT_EQ(faces.size(), 3u);
    int status = -1;
    EXPECT_EQ(ToReverse(faces, 0, &status), faces) << "consistent";
    FACE* cap = kernel_fixtures::first_face_of_type(cyl, PLANE_TYPE);
    Reverse({cap});
    EXPECT_EQ(ToReverse(faces, 0, &status), std::vector<ENTITY*>{cap});
}

TEST_F(FaceOrientFlat, EdgesOfThreeFacesStopTheSearchUnlessTheRingIsSearched) {
    BODY* block = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(block, nullptr);
    std::vector<ENTITY*> faces = FacesOf(block);
    cax_ENTITY_LIST in{faces.data(), static_cast<int>(faces.size())};
    ENTITY* sentinel[1] = {nullptr};
    cax_ENTITY_LIST out{sentinel, 77};
    EXPECT_EQ(cax_Face_AreNormalsAligned(&in, &out, 0), 1);
    EXPECT_STREQ(aci_GetErrorText(),
                 "Repair face normals only works for\nmanifold solid and shell parts.\n\n"
                 "No face normals were flipped.");
    EXPECT_EQ(out.items, sentinel);
    EXPECT_EQ(out.count, 77) << "no output list";

    // With the ring searched, the outside faces are taken without the internal one.
    std::vector<ENTITY*> outside;
    for (ENTITY* f : faces)
        if (!aci_Face::IsSolidInside(static_cast<FACE*>(f))) outside.push_back(f);
    ASSERT_EQ(outside.size(), 10u);
    int status = -1;
    EXPECT_EQ(ToReverse(outside, 1, &status), outside) << "the boundary of the block agrees";
    EXPECT_EQ(status, 0);
    Reverse({outside[4]});
    EXPECT_EQ(ToReverse(outside, 1, &status), std::vector<ENTITY*>{outside[4]});
}

TEST_F(FaceOrientFlat, ClearanceChoosesTheKernelQueryByTheSurfaceKinds) {
    // 1 plane, 2 cone, 3 sphere, 4 torus, 5 spline, 0 other.
    for (int a = 0; a <= 5; ++a)
        for (int b = 0; b <= 5; ++b) {
            const bool expected = b == 4 || (a >= 1 && a <= 4 && b >= 1 && b <= 3);
            EXPECT_EQ(aci_FaceClearanceByDistance(a, b), expected) << a << " " << b;
        }
    EXPECT_TRUE(aci_FaceClearanceByDistance(5, 4)) << "spline and torus: the entity distance";
    EXPECT_FALSE(aci_FaceClearanceByDistance(1, 5)) << "plane and spline: the clearance check";
}

TEST_F(FaceOrientFlat, ClearanceAndClashOfTwoBoxes) {
    BODY* a = kernel_fixtures::make_block(0, 4);
    BODY* b = kernel_fixtures::make_block(7, 10);
    FACE* aRight = FaceAt(a, 0, 4);
    FACE* bLeft = FaceAt(b, 0, 7);
    ASSERT_NE(aRight, nullptr);
    ASSERT_NE(bLeft, nullptr);
    cax_FACE ha = CaxFace(aRight), hb = CaxFace(bLeft);
    cax_Point pa{-1, -1, -1}, pb{-1, -1, -1};
    double d = -1;
    EXPECT_EQ(cax_Face_Clearance(&ha, &hb, 0.5, 0.1, &pa, &pb, &d), 0);
    EXPECT_NEAR(d, 3.0, 1e-9);
    EXPECT_NEAR(pa.x, 4.0, 1e-9);
    EXPECT_NEAR(pb.x, 7.0, 1e-9);

    // A torus face beside the plane: the distance query.
    FACE* torus = nullptr;
    ASSERT_TRUE(api_make_trface(SPAposition(20, 5, 5), SPAunit_vector(1, 0, 0), 3.0, 1.0, SPAposition(20, 9, 5), -M_PI,
                                M_PI, 0, 2 * M_PI, torus)
                    .ok());
    cax_FACE ht = CaxFace(torus);
    EXPECT_EQ(cax_Face_Clearance(&hb, &ht, 0.5, 0.1, &pa, &pb, &d), 0);
    EXPECT_NEAR(d, 12.0, 1e-6) << "from the face at x = 7 to the nearest points of the torus at x = 19";

    // A failure leaves the points alone.
    cax_FACE none{nullptr};
    pa = cax_Point{-1, -1, -1};
    EXPECT_EQ(cax_Face_Clearance(&ha, &none, 0.5, 0.1, &pa, &pb, &d), 1);
    EXPECT_EQ(pa.x, -1.0);

    // Clash: apart, then overlapping blocks (interpenetrating faces); a failure gives 0.
    int code = -1;
    EXPECT_EQ(cax_Face_Clash(&ha, &hb, &code), 0);
    EXPECT_EQ(code, 0);
    BODY* c = kernel_fixtures::make_block(2, 6);
    FACE* cTop = FaceAt(c, 2, 10);
    ASSERT_NE(cTop, nullptr);
    cax_FACE hc = CaxFace(cTop);
    int kernelCode = -1;
    ASSERT_TRUE(api_clash_faces(aRight, cTop, kernelCode).ok());
    EXPECT_EQ(cax_Face_Clash(&ha, &hc, &code), 0);
    EXPECT_EQ(code, kernelCode) << "handed on unchanged";
    EXPECT_NE(code, 0);
    code = 5;
    EXPECT_EQ(cax_Face_Clash(&ha, &none, &code), 1);
    EXPECT_EQ(code, 0);
}

TEST_F(FaceOrientFlat, CopyFaceGivesTheFaceOfANewSheetBody) {
    BODY* box = kernel_fixtures::make_cuboid(2, 3, 4);
    FACE* face = static_cast<FACE*>(FacesOf(box)[1]);
    cax_FACE h = CaxFace(face), out{nullptr};
    ASSERT_EQ(cax_Face_CopyFace(&h, &out), 0);
    FACE* copy = Acis(&out);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, face);
    ASSERT_NE(copy->shell(), nullptr);
    BODY* body = copy->shell()->lump()->body();
    EXPECT_NE(body, box);
    EXPECT_EQ(attrib_test::Faces(body).count(), 1);
    EXPECT_TRUE(aci_Face::IsShell(copy)) << "a two-dimensional body: a double-sided sheet face";
    EXPECT_EQ(face->shell()->lump()->body(), box) << "the face itself stays";
    EXPECT_EQ(attrib_test::Faces(box).count(), 6);
    double areaA = 0, areaB = 0, acc = 0;
    ASSERT_TRUE(api_ent_area(face, 1e-6, areaA, acc).ok());
    ASSERT_TRUE(api_ent_area(copy, 1e-6, areaB, acc).ok());
    EXPECT_NEAR(areaA, areaB, 1e-9);

    cax_FACE none{nullptr};
    out = CaxFace(nullptr);
    EXPECT_EQ(cax_Face_CopyFace(&none, &out), 1);
    EXPECT_EQ(Acis(&out), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
