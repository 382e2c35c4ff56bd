// Flat interface of a face's curvature, loops and neighbours.
#include <gtest/gtest.h>

#include <set>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxFace.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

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
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : coedges) aci_BackPointer::SetOnEntity(e, e, e);
    });
    cax_FACE ht{top}, hs{side};
    int n = -1;
    EXPECT_EQ(cax_Face_CountLoops(&ht, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(cax_Face_GetOutsideLoopIndex(&hs, &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(cax_Face_GetOutsideLoopIndex(&ht, &n), 0);
    EXPECT_EQ(aci_Face::GetNthLoop(top, n)->count_coedges(), 4) << "the square is the outside";
    const struct {
        int n;
        void* expected;
    } cases[] = {{1, top->loop()->start()}, {2, top->loop()->next()->start()}, {3, nullptr}};
    for (const auto& c : cases) {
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
    EXPECT_EQ(out.count, 4);
    EXPECT_EQ(got.size(), 4u) << "each once";
    EXPECT_EQ(got.count(faces[0]), 0u);
    cax_ClearEntityList(&out);

    // The last face of the shell has no next face.
    FACE* last = static_cast<FACE*>(faces[0]);
    while (last->next()) last = last->next();
    cax_FACE hl{last}, next{last};
    EXPECT_EQ(cax_Face_Next_Face(&hl, &next), 1);
    EXPECT_EQ(next.face, nullptr);
    cax_FACE first{box->lump()->shell()->face()};
    EXPECT_EQ(cax_Face_Next_Face(&first, &next), 0);
    EXPECT_EQ(next.face, box->lump()->shell()->face()->next());
    api_del_entity(box);
}

}  // namespace
