// Flat interface of faceting marks, body refinement and face reversal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<COEDGE*> Coedges(FACE* f) { return attrib_test::FaceCoedges(f); }

// Marks the face valid with the mesh, and the vertices of its coedges (the test reaches them).
void MarkFaceFully(FACE* f, void* mesh) {
    // A failed ASSERT leaves just this helper, not the test that called it, so the test goes on
    // with marks missing.
    ASSERT_EQ(cax_Face_SetFacetingValid(nullptr, mesh), 0) << "a null handle is ignored";
    cax_ENTITY h = CaxEntity(f);
    ASSERT_EQ(cax_Face_SetFacetingValid(&h, mesh), 0);
    // Marking the face reaches its coedges but not its vertices, hence this loop. Without it the
    // face would test as state 0. A vertex shared by two coedges is simply marked twice.
    for (COEDGE* c : Coedges(f)) {
        aci_Face::SetFacetingValid(c->start(), nullptr);
        aci_Face::SetFacetingValid(c->end(), nullptr);
    }
}

// Looks at the face, its coedges and both ends of those, and stops at the first mark found. False
// therefore means that none of them carries a mark.
bool HasAnyMark(FACE* f) {
    if (aci_ValidMesh::Find(f)) return true;
    for (COEDGE* c : Coedges(f))
        if (aci_ValidMesh::Find(c) || aci_ValidMesh::Find(c->start()) || aci_ValidMesh::Find(c->end())) return true;
    return false;
}

class FaceFacetsFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        // A new body for each test, because marks and refinements hang on the entities and would
        // otherwise carry over from one test to the next.
        body_ = kernel_fixtures::make_cuboid(1, 2, 3);
        ASSERT_NE(body_, nullptr);
        faces_ = attrib_test::Faces(body_);
    }
    void TearDown() override { api_del_entity(body_); }
    // The cast is unchecked and relies on faces_ holding faces; for a cuboid the index runs from 0
    // to 5.
    FACE* Face(int i) { return static_cast<FACE*>(faces_[i]); }
    BODY* body_ = nullptr;
    ENTITY_LIST faces_;
};

TEST_F(FaceFacetsFlat, FacetingIsValidWritesTheMeshOnlyWhenThereIsOne) {
    int sentinel = 0, mesh = 0;
    void* const untouched = &sentinel;
    struct Answer {
        int state, attempted;
        void* mesh;
    };
    auto Ask = [&](ENTITY* e) {
        // The outputs start with values the call would not give, -1 and the address of a local
        // variable, so an output left alone can be told from one that was written.
        Answer a{-1, -1, untouched};
        cax_ENTITY h = CaxEntity(e);
        EXPECT_EQ(cax_Face_FacetingIsValid(&h, &a.state, &a.attempted, &a.mesh), 0);
        return a;
    };
    Answer a = Ask(Face(0));   // never faceted
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.attempted, 0);
    EXPECT_EQ(a.mesh, untouched);

    MarkFaceFully(Face(0), &mesh);
    a = Ask(Face(0));
    EXPECT_EQ(a.state, 2);
    EXPECT_EQ(a.attempted, 1);
    EXPECT_EQ(a.mesh, &mesh);
    // Marking the face valid also marks its coedges with state 2, but the mesh pointer is kept on
    // the mark of the face alone.
    for (COEDGE* c : Coedges(Face(0))) {
        const aci_ValidMesh* m = aci_ValidMesh::Find(c);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->FacetState(), 2);
        EXPECT_EQ(m->FacetMesh(), nullptr);
    }

    // A valid face one of whose vertices lost its mark: state 0, the mesh not handed out.
    cax_ENTITY face = CaxEntity(Face(1));
    ASSERT_EQ(cax_Face_SetFacetingValid(&face, &mesh), 0);
    // The vertices of this face were not marked in full. Another face of a cuboid shares two
    // vertices with Face(0) or none, so at least two of the four have no mark, and one is enough
    // for state 0.
    a = Ask(Face(1));
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.mesh, untouched);
    EXPECT_EQ(cax_Face_FacetingIsValid(nullptr, nullptr, nullptr, nullptr), 0) << "null outputs are skipped";
}

TEST_F(FaceFacetsFlat, RecordFacetingAttemptSetsTheFlagOfAMarkInUseOnly) {
    aci_ValidMesh* used = aci_Face::MarkFacetingAttempted(Face(0), false);
    // Both flags are false here, so this mark is on the face but out of use, and recording an
    // attempt must pass it by.
    aci_ValidMesh* unused = new aci_ValidMesh(Face(1), nullptr, aci_ValidMesh::kFailed, false, false);
    // Three cases in one loop: Face(0) has a mark in use, Face(1) one out of use, and Face(2)
    // none.
    for (int i = 0; i < 3; ++i) {
        cax_ENTITY h = CaxEntity(Face(i));
        EXPECT_EQ(cax_Face_RecordFacetingAttempt(&h), 0);
        EXPECT_EQ(h.entity, Face(i)) << "the handle is written back unchanged";
    }
    EXPECT_TRUE(used->Attempted());
    // Recording an attempt raises the flag but does not make the face valid: the state stays 1.
    EXPECT_EQ(used->FacetState(), 1);
    EXPECT_FALSE(unused->Attempted());
    EXPECT_EQ(aci_ValidMesh::Find(Face(2)), nullptr) << "no mark is made";
    EXPECT_EQ(cax_Face_RecordFacetingAttempt(nullptr), 0);
}

// A cube with space diagonal d. Its side is d / sqrt(3), because sqrt(3 * a * a) = d; for 10 the
// side is about 5.77.
cax_BBox BoxOfSize(double d) {
    const double a = d / std::sqrt(3.0);
    return cax_BBox{0, 0, 0, a, a, a};
}

TEST_F(FaceFacetsFlat, SetRefinementTolOnTheBody) {
    cax_BODY hb{body_};
    const struct {
        double angle;
        int mode;
        double surfaceTol, maxEdge;
    } cases[] = {
        {15, 4, 0.01, -1},     // the size sets the surface tolerance, the mode plays no part
        {20, 4, -1, 0.25},     // maximum edge a fortieth of the size
    };
    // For a size of 10 the first case expects a surface tolerance of 0.01, a thousandth, and the
    // second an edge limit of 10 / 40 = 0.25. The second is set over the first with no removal
    // between them, so the tolerance must go from 0.01 back to -1.
    for (const auto& c : cases) {
        cax_BBox box = BoxOfSize(10);
        ASSERT_EQ(cax_Face_SetRefinementTol(&hb, &box, c.angle, c.mode), 0) << c.angle;
        REFINEMENT* ref = nullptr;
        ASSERT_TRUE(api_get_entity_refinement(body_, ref).ok());
        ASSERT_NE(ref, nullptr);
        EXPECT_DOUBLE_EQ(ref->get_normal_tol(), c.angle);
        EXPECT_NEAR(ref->get_surface_tol(), c.surfaceTol, 1e-9) << c.angle;
        // A maxEdge of -1 in the table means that the edge length is not checked for that case.
        if (c.maxEdge > 0) {
            EXPECT_NEAR(ref->get_max_edge_length(), c.maxEdge, 1e-9);
        }
    }
    // Removal: no box needed; the body and the faces below keep no refinement.
    ASSERT_EQ(cax_Face_SetRefinementTol(&hb, nullptr, -1, 0), 0);
    REFINEMENT* ref = nullptr;
    ASSERT_TRUE(api_get_entity_refinement(body_, ref).ok());
    EXPECT_EQ(ref, nullptr);
}

// A failed bracket is a status and a stored kernel error, never an exception out of the call.
TEST_F(FaceFacetsFlat, SetRefinementTolFailuresAreStatusOne) {
    cax_BBox box = BoxOfSize(10);
    cax_BODY none{nullptr};
    // Another error is stored first, so that finding NULL_ENTITY afterwards proves this call
    // recorded its own failure and did not leave an old one standing.
    aci_StoreAcisError(kernel_err::BAD_STATE);
    EXPECT_EQ(cax_Face_SetRefinementTol(&none, &box, 20, 0), 1);
    EXPECT_EQ(aci_GetErrorNumber(), kernel_err::NULL_ENTITY);
    EXPECT_EQ(cax_Face_SetRefinementTol(&none, &box, -1, 0), 1);

    // The refinement cannot be set on an attribute: nothing is left behind.
    ATTRIB* attribute = new aci_ValidMesh(Face(0), nullptr, 0, false, true);
    // The cast sends a non-null entity of the wrong kind through a body handle, so the failure has
    // to be the type error and not the null error tested above.
    cax_BODY wrong{reinterpret_cast<BODY*>(attribute)};
    aci_StoreAcisError(kernel_err::BAD_STATE);
    EXPECT_EQ(cax_Face_SetRefinementTol(&wrong, &box, 20, 4), 1);
    EXPECT_EQ(aci_GetErrorNumber(), kernel_err::WRONG_TYPE);
    REFINEMENT* ref = nullptr;
    ASSERT_TRUE(api_get_entity_refinement(attribute, ref).ok());
    EXPECT_EQ(ref, nullptr);

    cax_BODY hb{body_};
    // Setting a tolerance without a box fails, whereas removal with a null box succeeds in the
    // test before.
    EXPECT_EQ(cax_Face_SetRefinementTol(&hb, nullptr, 20, 4), 1) << "the size is needed";
    ASSERT_TRUE(api_get_entity_refinement(body_, ref).ok());
    EXPECT_EQ(ref, nullptr);
}

TEST_F(FaceFacetsFlat, FlipNormalsReversesAndForgetsTheFaceting) {
    int mesh = 0;
    MarkFaceFully(Face(0), &mesh);
    MarkFaceFully(Face(1), &mesh);
    MarkFaceFully(Face(2), &mesh);
    const int sense0 = aci_Face::GetSense(Face(0)), sense1 = aci_Face::GetSense(Face(1));
    ENTITY* items[] = {Face(0), Face(1)};
    cax_ENTITY_LIST list{items, 2};
    ASSERT_EQ(cax_Face_FlipNormals(&list), 0);
    // The sense is compared with its earlier value and not with a constant, since the faces of the
    // cuboid need not all start with the same one.
    EXPECT_NE(aci_Face::GetSense(Face(0)), sense0);
    EXPECT_NE(aci_Face::GetSense(Face(1)), sense1);
    EXPECT_FALSE(aci_ValidMesh::Find(Face(0)));
    EXPECT_FALSE(aci_ValidMesh::Find(Face(1)));
    for (COEDGE* c : Coedges(Face(0))) {
        EXPECT_EQ(aci_ValidMesh::Find(c), nullptr);
        EXPECT_EQ(aci_ValidMesh::Find(c->start()), nullptr);
    }
    // This checks just the face's own mark. A third face of a cuboid shares vertices with at least
    // one of the two flipped faces, and those vertex marks are gone, so a full validity test of
    // Face(2) would no longer give state 2.
    EXPECT_NE(aci_ValidMesh::Find(Face(2)), nullptr) << "an unlisted face keeps its mark";
    cax_ENTITY_LIST empty{nullptr, 0};
    EXPECT_EQ(cax_Face_FlipNormals(&empty), 0);
    EXPECT_EQ(cax_Face_FlipNormals(nullptr), 0);
}

// Any failed reversal fails the call and rolls every reversal back, wherever it stands in the
// list (a good reversal after it does not hide it).
TEST_F(FaceFacetsFlat, FlipNormalsFailureRollsEverythingBack) {
    int mesh = 0;
    MarkFaceFully(Face(2), &mesh);
    const int sense = aci_Face::GetSense(Face(2));
    // A valid entity that is not a face, so it cannot be reversed; it stands in for a bad entry
    // that is not null.
    ENTITY* edge = Coedges(Face(2))[0]->edge();
    const std::vector<std::vector<ENTITY*>> lists = {
        {Face(2), nullptr}, {nullptr, Face(2)}, {Face(2), edge, Face(3)}};
    // Copied by value because the flat list needs a pointer to entries that are not const.
    for (std::vector<ENTITY*> items : lists) {
        cax_ENTITY_LIST list{items.data(), static_cast<int>(items.size())};
        EXPECT_EQ(cax_Face_FlipNormals(&list), 1) << items.size();
        EXPECT_EQ(aci_Face::GetSense(Face(2)), sense);
        EXPECT_TRUE(HasAnyMark(Face(2)));
        int state = -1;
        bool attempted = false;
        // Getting the same mesh back with state 2 shows that the rollback restores the contents of
        // the marks, those on coedges and vertices included. One missing vertex mark would give
        // state 0 and no mesh.
        EXPECT_EQ(aci_Face::FacetingIsValid(Face(2), &state, &attempted), &mesh);
        EXPECT_EQ(state, 2);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
