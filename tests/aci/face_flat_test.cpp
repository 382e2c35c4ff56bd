// Flat interface of a face's curvature, loops and neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxFace.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class FaceFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

TEST_F(FaceFlat, PrincipalCurvatureLargerFirstWhateverTheSense) {
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    cax_FACE h{side};
    // The second pass runs on the reversed face and expects the same signs and order. For radius 2
    // the larger value is 1/2, around the axis, and the other is 0, along it. Both start at -1, so
    // an output left unwritten would fail.
    for (int pass = 0; pass < 2; ++pass) {
        double k1 = -1, k2 = -1;
        EXPECT_EQ(cax_Face_EvalPrincipalCurvature(&h, &k1, &k2, 0.3, 1.0), 0);
        EXPECT_NEAR(k1, 0.5, 1e-9) << pass;
        EXPECT_NEAR(k2, 0.0, 1e-9) << pass;
        ASSERT_TRUE(api_reverse_face(side).ok());
    }
    api_del_entity(cyl);
}

TEST_F(FaceFlat, LoopsOfATwoLoopFace) {
    BODY* plate = kernel_fixtures::make_plate_with_hole();
    FACE* top = kernel_fixtures::planar_face_with_normal(plate, SPAunit_vector(0, 0, 1));
    FACE* side = kernel_fixtures::planar_face_with_normal(plate, SPAunit_vector(1, 0, 0));
    ASSERT_TRUE(top && side);
    ENTITY_LIST coedges;
    api_get_entities(plate, coedges, topo_filter::COEDGE);
    // Gives the coedges themselves as their back pointers, so what cax_Face_GetLoop hands out can
    // be compared directly with the start coedge of a loop. Attaching these changes the model and
    // so needs a modify bracket.
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : coedges) aci_BackPointer::SetOnEntity(e, e, e);
    });
    cax_FACE ht{top}, hs{side};
    int n = -1;
    EXPECT_EQ(cax_Face_CountLoops(&ht, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(cax_Face_GetOutsideLoopIndex(&hs, &n), 0);
    // Loop numbers count from 1, so a face with a single loop answers 1 and not 0.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(cax_Face_GetOutsideLoopIndex(&ht, &n), 0);
    // The position of the outer loop in the list is not assumed. The loop is recognised by its
    // four coedges, one for each side of the square.
    EXPECT_EQ(aci_Face::GetNthLoop(top, n)->count_coedges(), 4) << "the square is the outside";
    const struct {
        // Number 3 lies past the two loops of the face: the status is still 0 and the result is
        // null.
        int n;
        void* expected;
    } cases[] = {{1, top->loop()->start()}, {2, top->loop()->next()->start()}, {3, nullptr}};
    for (const auto& c : cases) {
        // Starts with a non-null address, so the null expected for number 3 proves that the output
        // was written.
        void* out = &n;
        EXPECT_EQ(cax_Face_GetLoop(&ht, c.n, &out), 0);
        EXPECT_EQ(out, c.expected) << c.n;
    }
    api_del_entity(plate);
}

TEST_F(FaceFlat, NeighboursAndNextFace) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    ENTITY_LIST faces = attrib_test::Faces(box);
    cax_FACE h{static_cast<FACE*>(faces[0])};
    cax_ENTITY_LIST out{nullptr, 0};
    ASSERT_EQ(cax_Face_GetAdjacentFaces(&h, &out), 0);
    std::set<ENTITY*> got(out.items, out.items + out.count);
    // Six faces less the face itself and the one opposite leave four. A set as large as the list
    // shows that no neighbour is listed twice.
    EXPECT_EQ(out.count, 4);
    EXPECT_EQ(got.size(), 4u) << "each once";
    EXPECT_EQ(got.count(faces[0]), 0u);
    // The call fills the list and the caller has to release it.
    cax_ClearEntityList(&out);

    // The last face of the shell has no next face.
    FACE* last = static_cast<FACE*>(faces[0]);
    while (last->next()) last = last->next();
    // The output starts with a real face, so the null read below must have been written by the
    // call. Status 1 here reports the end of the chain.
    cax_FACE hl{last}, next{last};
    EXPECT_EQ(cax_Face_Next_Face(&hl, &next), 1);
    EXPECT_EQ(next.face, nullptr);
    cax_FACE first{box->lump()->shell()->face()};
    EXPECT_EQ(cax_Face_Next_Face(&first, &next), 0);
    EXPECT_EQ(next.face, box->lump()->shell()->face()->next());
    api_del_entity(box);
}

}  // namespace

namespace {

TEST_F(FaceFlat, CentroidFromAMeshOrFromTheFace) {
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    FACE* cap = kernel_fixtures::first_face_of_type(cyl, PLANE_TYPE);
    ASSERT_TRUE(side && cap);
    // A mesh of two triangles, one of them of zero area; then both of zero area.
    cax_DisplayMesh* mesh = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    // mem_Malloc gives raw memory, so the mesh has to be initialised, with room for 4 nodes and 2
    // elements, before nodes are set.
    ASSERT_EQ(cax_DisplayMesh_Init(mesh, 4, 2, 0), 0);
    // Nodes 0, 1 and 2 form a real triangle. Node 3 lies halfway between 0 and 1, so a triangle of
    // these three has no area.
    const double p[4][3] = {{2, 0, 1}, {2, 0, 3}, {0, 2, 1}, {2, 0, 2}};
    for (int i = 0; i < 4; ++i) cax_DisplayMesh_SetNode(mesh, i, p[i], nullptr, nullptr);
    cax_DisplayMesh_SetElement(mesh, 0, 0, 1, 2);
    cax_DisplayMesh_SetElement(mesh, 1, 0, 3, 1);   // collinear corners
    cax_FACE hs{side};
    cax_Point c{9, 9, 9};
    cax_Vector n{9, 9, 9};
    ASSERT_EQ(cax_Face_GetCentroid(&hs, &c, &n, 0.01, mesh), 0);
    // The average is weighted by area, so the flat triangle adds nothing and the centroid is that
    // of the first: x = (2 + 2 + 0) / 3 = 4/3. A plain mean of the two triangles would give x =
    // 5/3.
    EXPECT_NEAR(c.x, 4.0 / 3, 1e-6);
    EXPECT_NEAR(c.y, 2.0 / 3, 1e-6);
    EXPECT_NEAR(c.z, 5.0 / 3, 1e-6);
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-9);
    // The normal of a cylinder side is perpendicular to the axis, so it has no z part wherever it
    // is taken.
    EXPECT_NEAR(n.z, 0.0, 1e-9);

    cax_DisplayMesh_SetElement(mesh, 0, 0, 3, 1);
    // With no area in total there is nothing to divide by, and the call still returns 0 with the
    // centroid at the origin. The variable held the earlier result, so the zeros were written by
    // this call.
    ASSERT_EQ(cax_Face_GetCentroid(&hs, &c, &n, 0.01, mesh), 0);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_EQ(c.z, 0.0);

    // A planar face ignores the mesh.
    cax_FACE hc{cap};
    ASSERT_EQ(cax_Face_GetCentroid(&hc, &c, &n, 0.01, mesh), 0);
    // The centre of a cap lies on the axis. Its z and the sign of the normal are left open,
    // because either cap may be the first planar face found.
    EXPECT_NEAR(c.x, 0.0, 1e-6);
    EXPECT_NEAR(c.y, 0.0, 1e-6);
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-9);
    cax_DisplayMesh_Delete(mesh);
    api_del_entity(cyl);
}

TEST_F(FaceFlat, CheckLoopSetsTheFlagOnlyForAVertexLoop) {
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    FACE* f = box->lump()->shell()->face();
    cax_FACE h{f};
    // 7 is a marker: reading it back shows that the flag was not written. The call sets the flag
    // for a vertex loop and does not clear it otherwise, so a caller has to give it a starting
    // value.
    int flag = 7;
    cax_COEDGE first{nullptr};
    EXPECT_EQ(cax_Face_CheckLoop(&h, &flag, &first), 0);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(first.coedge, f->loop()->start());
    api_del_entity(box);

    // The side of a cone: a closed circular first loop starts and ends at one vertex but carries
    // a curve, so it is no vertex loop (its apex loop would set the flag if it came first).
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(5, 2, 2, 0, cone).ok());
    FACE* lateral = kernel_fixtures::first_face_of_type(cone, CONE_TYPE);
    cax_FACE hl{lateral};
    const COEDGE* c = lateral->loop()->start();
    // Works out from the model which case applies: a vertex loop starts and ends at the same
    // vertex and its edge has no curve. The order of the two loops on the cone is not assumed.
    const bool apexFirst = c->start() == c->end() && !c->edge()->geometry();
    flag = 7;
    EXPECT_EQ(cax_Face_CheckLoop(&hl, &flag, &first), 0);
    EXPECT_EQ(flag, apexFirst ? 1 : 7) << apexFirst;
    api_del_entity(cone);
}

}  // namespace

namespace {

// The flat box corners: in the body's coordinates with its transformation applied; a null face
// leaves both outputs alone.
TEST_F(FaceFlat, BoxPointsFollowTheBodysTransformation) {
    // The box is centred on the origin, so the top runs from -5 to 5 in x and -10 to 10 in y, at z
    // = 15.
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    cax_FACE h{top};
    const double tol = 1e-3;   // the kernel's box may stand off by its tolerance
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass expects the shift (1, 2, -3): the low corner moves to (-4, -8, 12) and
        // the high corner to (6, 12, 12).
        const double dx = pass ? 1.0 : 0.0, dy = pass ? 2.0 : 0.0, dz = pass ? -3.0 : 0.0;
        double low[3] = {99, 99, 99}, high[3] = {99, 99, 99};
        ASSERT_EQ(cax_Face_GetBBoxPoints(&h, low, high), 0) << pass;
        EXPECT_NEAR(low[0], -5 + dx, tol) << pass;
        EXPECT_NEAR(low[1], -10 + dy, tol) << pass;
        EXPECT_NEAR(high[0], 5 + dx, tol) << pass;
        EXPECT_NEAR(high[1], 10 + dy, tol) << pass;
        EXPECT_NEAR(low[2], 15 + dz, tol) << pass;
        EXPECT_NEAR(high[2], 15 + dz, tol) << pass;
        // Moved after the first pass and not rebuilt, so the same face handle is asked again and
        // must show the new position.
        if (!pass) {
            ASSERT_TRUE(api_apply_transf(box, translate_transf(SPAvector(1, 2, -3))).ok());
        }
    }
    double low[3] = {7, 7, 7}, high[3] = {8, 8, 8};
    EXPECT_EQ(cax_Face_GetBBoxPoints(nullptr, low, high), 1);
    // A handle that holds a null face is a separate case from a null handle, and both must give
    // status 1 with the corners unchanged.
    cax_FACE none{nullptr};
    EXPECT_EQ(cax_Face_GetBBoxPoints(&none, low, high), 1);
    EXPECT_EQ(low[0], 7.0);
    EXPECT_EQ(high[2], 8.0);
    api_del_entity(box);
}

}  // namespace

}  // namespace CAE_TEST_FILE
