// Whole-body services: attribute removal by subtype, the body copy with its clean-ups, the body
// check with its meshing marks, and the merge of seam-tagged edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SeamTag.h"
#include "aci/impl/aci_ValidMesh.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/box_cache.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Exercises services that act on a whole body: copying, removing attributes, checking, and merging
// tagged edges. Most tests put known attributes on the topology, call one service, and then count
// or look up what is left, both where the service should act and where it should not. Two helpers
// carry this: one attaches a fixed set of marks, the other counts the entities that still carry a
// given class. The modeller is started once for the suite, and each test builds its own bodies.
class BodyServices : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

// Every entity of the body that carries a system attribute of the class.
template <class A>
int CountCarrying(BODY* body) {
    ENTITY_LIST faces, coedges, vertices, edges, cells;
    aci_TraverseBody(body, faces, coedges, vertices);
    // The traversal has no list for edges, so they are fetched separately. Without them, a mark on
    // an edge would be missed by the count.
    api_get_edges(body, edges);
    int n = 0;
    for (const ENTITY_LIST* l : {&faces, &coedges, &vertices, &edges})
        for (ENTITY* e : *l)
            for (ATTRIB* a = e->attrib(); a; a = a->next())
                if (A::IsA(a) && !a->is_deleted()) {
                    ++n;
                    // Stops at the first live match, so the result counts entities and not
                    // attributes: a face with two marks of the class adds 1.
                    break;
                }
    return n;
}

// Each face gets a back pointer, a mesh mark and a named point; each coedge gets a mesh mark only.
// Edges and vertices get nothing. On a box with 6 faces and 24 coedges, 6 entities then carry a
// back pointer and 30 carry a mesh mark.
void MarkEverything(BODY* body) {
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    for (ENTITY* f : faces) {
        new aci_BackPointer(f, f, false, nullptr);
        new aci_ValidMesh(f, nullptr, aci_ValidMesh::kMeshed, true, true);
        new ATTRIB_GEN_POSITION(f, "wpj_face_point", SPAposition(0, 0, 0));
    }
    for (ENTITY* c : coedges) new aci_ValidMesh(c, nullptr, aci_ValidMesh::kMeshed, true, true);
}

TEST_F(BodyServices, CopyBodyWithAndWithoutCleanUps) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(body, nullptr);
    MarkEverything(body);
    // The corners are set by hand, so finding -1 and 11 again on the copy shows that the stored
    // box was carried over.
    const SPAbox kept(SPAposition(-1, -1, -1), SPAposition(11, 11, 11));
    get_box_container(body).set_ver_box(kept);
    const int cells = aci_GetNumberOfCells(body);
    ASSERT_EQ(cells, 2);

    // The first flag asks for a copy and the others switch on the clean-ups. With all of them on,
    // the copy loses cells, back pointers and mesh marks but not the named face points.
    BODY* copy = aci_CopyBody(body, true, true, true, true);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, body);
    EXPECT_EQ(aci_GetNumberOfCells(copy), 0);
    EXPECT_EQ(CountCarrying<aci_BackPointer>(copy), 0);
    EXPECT_EQ(CountCarrying<aci_ValidMesh>(copy), 0);
    EXPECT_NE(find_named_attrib(copy->lump()->shell()->face(), "wpj_face_point"), nullptr)
        << "the face points stay";
    const SPAbox* box = get_box_container(copy).get_ver_box();
    ASSERT_NE(box, nullptr);
    // The values must match but the storage must not: a box shared by both bodies would tie the
    // copy to its source.
    EXPECT_NE(box, get_box_container(body).get_ver_box());
    EXPECT_EQ(box->low(), kept.low());
    EXPECT_EQ(box->high(), kept.high());
    // The source keeps everything.
    EXPECT_EQ(aci_GetNumberOfCells(body), 2);
    EXPECT_GT(CountCarrying<aci_BackPointer>(body), 0);
    EXPECT_GT(CountCarrying<aci_ValidMesh>(body), 0);

    // Copy off, no clean-up: the body itself, unchanged.
    const int marks = CountCarrying<aci_ValidMesh>(body);
    // With copying off the result is the argument itself, so a caller must not treat it as a
    // second body to delete.
    EXPECT_EQ(aci_CopyBody(body, false, false, false, false), body);
    EXPECT_EQ(aci_GetNumberOfCells(body), 2);
    EXPECT_EQ(CountCarrying<aci_ValidMesh>(body), marks);

    // A source without a kept box gives a copy without one.
    BODY* plain = kernel_fixtures::make_cuboid();
    BODY* plainCopy = aci_CopyBody(plain, true, false, false, false);
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_EQ(get_box_container(plainCopy).get_ver_box(), nullptr);
}

TEST_F(BodyServices, DeleteWPJAttribsBySubtype) {
    BODY* body = kernel_fixtures::make_cuboid();
    MarkEverything(body);
    FACE* face = body->lump()->shell()->first_face();
    // Given a type number, the call removes that class alone, so mesh marks and face points
    // survive it.
    EXPECT_TRUE(aci_DeleteWPJAttribs(body, aci_BackPointer::TypeNumber(), true));
    EXPECT_EQ(CountCarrying<aci_BackPointer>(body), 0);
    EXPECT_GT(CountCarrying<aci_ValidMesh>(body), 0);
    EXPECT_NE(find_named_attrib(face, "wpj_face_point"), nullptr);
    // In place of a type number, -1 widens the removal: the mesh marks go, and so do the named
    // face points, which the call above left alone.
    EXPECT_TRUE(aci_DeleteWPJAttribs(body, -1, true));
    EXPECT_EQ(CountCarrying<aci_ValidMesh>(body), 0);
    EXPECT_EQ(find_named_attrib(face, "wpj_face_point"), nullptr);

    // The mesh marks alone: edges keep theirs; face points only on request.
    MarkEverything(body);
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    // The helper puts nothing on edges, so this is the only edge with a mesh mark. The count of 1
    // after the next call must come from it, with the marks of faces and coedges gone.
    new aci_ValidMesh(edges[0], nullptr, aci_ValidMesh::kMeshed, true, true);
    aci_DeleteMeshAttribs(body, false);
    EXPECT_EQ(CountCarrying<aci_ValidMesh>(body), 1);
    EXPECT_NE(aci_ValidMesh::Find(edges[0]), nullptr);
    EXPECT_NE(find_named_attrib(face, "wpj_face_point"), nullptr);
    aci_DeleteMeshAttribs(body, true);
    EXPECT_EQ(find_named_attrib(face, "wpj_face_point"), nullptr);
}

TEST_F(BodyServices, CheckBodyAddsToTheListAndMarksForMeshing) {
    BODY* body = kernel_fixtures::make_cuboid();
    option_header* level = find_option("check_level");
    ASSERT_NE(level, nullptr);
    // Taken before the checks so that the depth afterwards can show whether each pushed option was
    // popped. A leftover push would change the level for later callers.
    const int depth = level->push_depth();
    ENTITY_LIST bad;
    EXPECT_TRUE(aci_CheckBody(body, bad, false, 0, false));
    EXPECT_TRUE(bad.empty());
    EXPECT_TRUE(aci_IsBodyValid(body, true, 70));
    EXPECT_EQ(level->push_depth(), depth);   // every option popped again

    // A list that already holds something: kept, marked, and the answer is false.
    BODY* other = kernel_fixtures::make_cuboid();
    FACE* face = other->lump()->shell()->first_face();
    // The face belongs to another body, so the false answer below comes from the list not being
    // empty and not from a defect in the checked body. Callers who want a verdict on one body must
    // pass an empty list.
    bad.add(face);
    EXPECT_FALSE(aci_CheckBody(body, bad, false, 30, false));
    EXPECT_EQ(bad.iteration_count(), 1);
    aci_ValidMesh* mark = aci_ValidMesh::Find(face);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->FacetState(), aci_ValidMesh::kFailed);

    // One cell only: never bad cells.
    BODY* block = kernel_fixtures::make_block(0, 4);
    ASSERT_TRUE(api_ct_attach(block).ok());
    ENTITY_LIST faces;
    EXPECT_FALSE(aci_FindBadCells(block, faces));
    EXPECT_TRUE(faces.empty());
    // Here there are two cells, so the single-cell case no longer applies, and still none is
    // reported as bad.
    BODY* parts = kernel_fixtures::make_partitioned_block();
    EXPECT_FALSE(aci_FindBadCells(parts, faces));
}

TEST_F(BodyServices, MergeSeamTaggedEdges) {
    // Both modes start from a newly built box, since the merge changes topology and attributes for
    // good.
    for (bool removeTags : {false, true}) {
        SCOPED_TRACE(removeTags);
        BODY* box = kernel_fixtures::make_block_with_seams();
        ASSERT_NE(box, nullptr);
        ENTITY_LIST faces;
        api_get_faces(box, faces);
        const int before = faces.iteration_count();
        // A plain block has six faces. More than six shows that the seams really split some, so
        // there is something to merge.
        ASSERT_GT(before, 6);
        const std::vector<EDGE*> across = kernel_fixtures::top_edges_across(box);
        ASSERT_EQ(across.size(), 3u);
        EDGE* seam = across[1];
        EDGE* sharp = across[0];
        EDGE* other = across[2];
        ASSERT_NE(seam, nullptr);
        // Three cases are set up: a matching tag on an edge that can go, the same tag on an edge
        // that must stay, and a different tag. Only the first may be merged away.
        new aci_SeamTag(seam, 5);
        new aci_SeamTag(sharp, 5);
        new aci_SeamTag(other, 6);
        outcome result;
        EXPECT_TRUE(aci_MergeSeamTaggedEdges(result, box, 5, removeTags).ok());
        faces.clear();
        api_get_faces(box, faces);
        // Removing one seam joins the two faces beside it, so exactly one face disappears.
        EXPECT_EQ(faces.iteration_count(), before - 1);
        EXPECT_TRUE(seam->is_deleted());
        EXPECT_FALSE(sharp->is_deleted());
        aci_BoolMark* mark = aci_BoolMark::First(sharp);
        if (removeTags) {
            EXPECT_EQ(mark, nullptr);
            // With tag removal on, the edge that could not be merged ends up with neither its tag
            // nor a mark. With it off, the mark remains as a record on the edge.
            EXPECT_EQ(find_leaf_attrib(sharp, aci_SeamTag::TypeNumber()), nullptr);
        } else {
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(mark->GetValue(0), 1);
            EXPECT_EQ(mark->GetValue(1), 0);
            EXPECT_EQ(mark->GetValue(2), 2);
        }
        // The tag value 6 does not match the requested 5, so in both modes this edge gets no mark
        // and keeps its tag.
        EXPECT_EQ(aci_BoolMark::First(other), nullptr);
        EXPECT_NE(find_leaf_attrib(other, aci_SeamTag::TypeNumber()), nullptr);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
