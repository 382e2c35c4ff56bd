// Flat interface of body edits and construction: transforms, reversal, copies with clean-up,
// splits and new bodies, parameter-space curves, facets, colours and the cubic-spline wire.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxWire.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Counts the colour attributes on e itself, not those on entities below it. More than one is
// possible, so the search goes on after the first hit.
int Colours(const ENTITY* e) {
    int n = 0;
    for (ATTRIB* a = find_attrib(e, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE); a;
         a = find_next_attrib(a, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE))
        ++n;
    return n;
}

// Walks the lump chain; a body without lumps gives 0.
int Lumps(const BODY* b) {
    int n = 0;
    for (LUMP* l = b->lump(); l; l = l->next()) ++n;
    return n;
}

// Bodies given to Keep are deleted in TearDown, also when an ASSERT ends a test early. A body may
// be registered only once, and not at all if a call under test consumes it.
class BodyEditFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override { cax_ClearError(); }
    void TearDown() override {
        for (BODY* b : bodies) api_del_entity(b);
    }
    // Null is passed through without being registered, so a test can wrap a result in Keep and
    // still check it for null.
    BODY* Keep(BODY* b) {
        if (b) bodies.push_back(b);
        return b;
    }
    std::vector<BODY*> bodies;
};

TEST_F(BodyEditFlat, TransformsOfABody) {
    BODY* body = Keep(kernel_fixtures::make_cuboid());
    cax_BODY h = Cax(body);
    cax_Transform shift{};
    for (int i = 0; i < 4; ++i) shift.m[i][i] = 1;
    // The matrix is the identity with the translation in the fourth column, so this moves by 7 in
    // x.
    shift.m[0][3] = 7;
    // A null transform is accepted and gives the body none.
    EXPECT_EQ(cax_Body_Transform(&h, nullptr), 0);
    EXPECT_EQ(body->transform(), nullptr);
    EXPECT_EQ(cax_Body_Transform(&h, &shift), 0);
    ASSERT_NE(body->transform(), nullptr);
    EXPECT_DOUBLE_EQ(body->transform()->transform().translation().x(), 7.0);

    // Folding keeps the placement and leaves no transform.
    EXPECT_EQ(cax_Body_Change_Transform(&h), 0);
    EXPECT_EQ(body->transform(), nullptr);
    ENTITY_LIST v;
    aci_GetVertices(body, v);
    double minX = 1e9;
    // Vertex coordinates do not include the body's transform, so the shift shows up here only once
    // it has been folded into the geometry.
    for (ENTITY* e : v) minX = std::min(minX, static_cast<VERTEX*>(e)->geometry()->coords().x());
    // The cuboid starts at x = -5, and -5 + 7 = 2.
    EXPECT_NEAR(minX, 2.0, 1e-9);

    // Removing: a handle without a body answers 1; the transform of a body goes.
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Body_Remove_Transform(&none), 1);
    EXPECT_EQ(cax_Body_Remove_Transform(nullptr), 1);
    // Folding has left the body without a transform, so it needs a new one for the removal to have
    // something to do.
    ASSERT_TRUE(api_apply_transf(body, scale_transf(2)).ok());
    EXPECT_EQ(cax_Body_Remove_Transform(&h), 0);
    EXPECT_EQ(body->transform(), nullptr);

    BODY* other = Keep(kernel_fixtures::make_cuboid());
    ASSERT_TRUE(api_apply_transf(body, scale_transf(2)).ok());
    ASSERT_TRUE(api_apply_transf(other, scale_transf(3)).ok());
    cax_ENTITY_LIST list = cax_CreateEntityList(2);
    list.items[0] = body;
    list.items[1] = other;
    EXPECT_EQ(cax_Body_RemoveBodyScaling(&list), 0);
    EXPECT_EQ(body->transform(), nullptr);
    EXPECT_EQ(other->transform(), nullptr);
    // The list must come back with the same bodies in the same order; only their transforms are
    // gone.
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0], body);
    EXPECT_EQ(list.items[1], other);
    cax_ClearEntityList(&list);
}

TEST_F(BodyEditFlat, ReverseDropsValidMeshMarks) {
    BODY* body = Keep(kernel_fixtures::make_cuboid());
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // Each mark attaches itself to its face, so the pointer is not kept and Find gets it back
    // later.
    for (ENTITY* f : faces) new aci_ValidMesh(f, nullptr, aci_ValidMesh::kMeshed, true, true);
    FACE* f0 = static_cast<FACE*>(faces[0]);
    const REVBIT before = f0->sense();
    cax_BODY h = Cax(body);
    EXPECT_EQ(cax_Body_Reverse(&h), 0);
    // The changed sense shows that the reversal took place, so the missing marks below are not the
    // result of a call that did nothing.
    EXPECT_NE(f0->sense(), before);
    for (ENTITY* f : faces) EXPECT_EQ(aci_ValidMesh::Find(f), nullptr);
}

TEST_F(BodyEditFlat, CopiesAndCleanUp) {
    BODY* block = Keep(kernel_fixtures::make_partitioned_block());
    ASSERT_EQ(aci_GetNumberOfCells(block), 2);
    cax_BODY h = Cax(block);

    cax_BODY copy{nullptr};
    EXPECT_EQ(cax_Body_Copy(&h, 1, 0, 0, &copy), 0);
    ASSERT_NE(copy.body, nullptr);
    Keep(copy.body);
    EXPECT_NE(copy.body, block);
    // The copy loses its cells while the source keeps its two.
    EXPECT_EQ(aci_GetNumberOfCells(copy.body), 0);
    EXPECT_EQ(aci_GetNumberOfCells(block), 2);

    cax_BODY same{nullptr};
    EXPECT_EQ(cax_Body_CopyBodyAndClean(&h, 0, 1, 0, 0, &same), 0);
    // This call cleans block in place and hands it back. It is already registered, so same.body
    // must not go to Keep, or it would be deleted twice.
    EXPECT_EQ(same.body, block);
    EXPECT_EQ(aci_GetNumberOfCells(block), 0);
}

TEST_F(BodyEditFlat, SeparateCombineAndNewBodies) {
    // The first body's lumps go into the second, which the first then leaves for good.
    BODY* a = kernel_fixtures::make_block(0, 1);
    BODY* whole = Keep(kernel_fixtures::make_block(5, 6));
    cax_BODY ha = Cax(a), hb = Cax(whole);
    EXPECT_EQ(cax_Body_Combine(&ha, &hb), 0);
    EXPECT_EQ(Lumps(whole), 2);

    cax_BODY hw = Cax(whole);
    int count = -1;
    cax_ENTITY_LIST parts{};
    EXPECT_EQ(cax_Body_SeparateBody(&hw, &count, &parts), 0);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(parts.count, 2);
    for (int i = 0; i < parts.count; ++i) {
        // One of the parts may be whole itself, which is already registered. Only the new bodies
        // are added.
        if (parts.items[i] != whole) Keep(static_cast<BODY*>(parts.items[i]));
        EXPECT_EQ(Lumps(static_cast<BODY*>(parts.items[i])), 1);
    }
    cax_ClearEntityList(&parts);

    // A pointer that is neither null nor valid shows that the output is overwritten without being
    // used first.
    cax_BODY made{reinterpret_cast<BODY*>(0x1)};
    EXPECT_EQ(cax_Body_CreateBody(&made), 0);
    ASSERT_NE(made.body, nullptr);
    Keep(made.body);
    // A newly created body is empty: it has no lump at all.
    EXPECT_EQ(made.body->lump(), nullptr);

    cax_BODY cuboid{nullptr}, frustum{nullptr};
    EXPECT_EQ(cax_Body_Make_Cuboid(1, 2, 3, &cuboid), 0);
    EXPECT_EQ(cax_Body_Make_Frustum(4, 1, 1, 0, &frustum), 0);
    ASSERT_NE(Keep(cuboid.body), nullptr);
    ASSERT_NE(Keep(frustum.body), nullptr);
    EXPECT_EQ(aci_GetNumberOfVertices(cuboid.body), 8);
}

TEST_F(BodyEditFlat, ResetPcurvesOfAValidBody) {
    cax_BODY h = Cax(Keep(kernel_fixtures::make_plate_with_hole()));
    int before = -1, after = -1;
    // The depth must be the same after the call, so every level it enters has to be left again.
    const int depth = cax_GetApiDepth();
    // Both counts start at -1, so the zeros below are values the call has written for a body with
    // nothing to repair.
    EXPECT_EQ(cax_Body_ResetPcurves(&h, &before, &after), 0);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(cax_GetApiDepth(), depth);
}

TEST_F(BodyEditFlat, IndexedFacetsKeepThePreviousManager) {
    BODY* body = Keep(kernel_fixtures::make_cuboid());
    // Whatever manager is installed now, possibly none, has to be in place again after the facets
    // are made.
    MESH_MANAGER* previous = nullptr;
    api_get_mesh_manager(previous);
    cax_BODY h = Cax(body);
    EXPECT_EQ(cax_Body_AttachIndexedFacets(&h), 0);
    MESH_MANAGER* now = nullptr;
    api_get_mesh_manager(now);
    EXPECT_EQ(now, previous);
    REFINEMENT* own = nullptr;
    api_get_entity_refinement(body, own, FALSE);
    // The refinement used for faceting must not stay behind on the body.
    EXPECT_EQ(own, nullptr);
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f : faces) EXPECT_NE(get_indexed_mesh(static_cast<FACE*>(f)), nullptr);

    EXPECT_EQ(cax_Body_DeleteFacets(&h), 0);
    // Deleting facets leaves the topology alone, so the face list collected earlier can still be
    // used.
    for (ENTITY* f : faces) EXPECT_EQ(get_indexed_mesh(static_cast<FACE*>(f)), nullptr);

    // Refinement attributes of the body and below go.
    REFINEMENT* ref = nullptr;
    ASSERT_TRUE(api_create_refinement(ref).ok());
    ASSERT_TRUE(api_set_entity_refinement(faces[0], ref).ok());
    // Confirms that the refinement hangs on the face as an attribute. Without this check its
    // absence after the deletion would prove nothing.
    ASSERT_NE(find_attrib(faces[0], ATTRIB_EYE_TYPE), nullptr);
    EXPECT_EQ(cax_Body_DeleteRefinementAttr(&h), 0);
    EXPECT_EQ(find_attrib(faces[0], ATTRIB_EYE_TYPE), nullptr);
}

TEST_F(BodyEditFlat, ColoursAreReplacedOrRemoved) {
    BODY* body = Keep(kernel_fixtures::make_cuboid());
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    new ATTRIB_RGB(faces[0], 0.1, 0.2, 0.3);
    // A second colour on the same face: setting a new one has to remove both, not only the first
    // that is found.
    new ATTRIB_RGB(faces[0], 0.4, 0.5, 0.6);
    ENTITY* items[] = {faces[0], faces[1]};
    // The list only refers to the local array, so it is not released with cax_ClearEntityList.
    cax_ENTITY_LIST list{items, 2};
    double red[3] = {1, 0, 0};
    cax_SetColorAttrib(&list, red);
    for (ENTITY* e : items) {
        // Holds for a face that had two colours and for one that had none.
        ASSERT_EQ(Colours(e), 1);
        EXPECT_EQ(static_cast<ATTRIB_RGB*>(find_attrib(e, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE))->red(), 1.0);
    }
    // A null colour removes without putting anything in place.
    cax_SetColorAttrib(&list, nullptr);
    for (ENTITY* e : items) EXPECT_EQ(Colours(e), 0);
}

TEST_F(BodyEditFlat, AttributeGroupsOfABody) {
    BODY* body = Keep(kernel_fixtures::make_cuboid());
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    new aci_ValidMesh(faces[0], nullptr, aci_ValidMesh::kMeshed, true, true);
    new ATTRIB_RGB(faces[1], 0.1, 0.2, 0.3);
    cax_BODY h = Cax(body);
    // Touches neither the mesh mark nor the colour, which shows that the groups are kept apart.
    EXPECT_EQ(cax_Body_DeleteGSSLAttrs(&h), 0);
    EXPECT_NE(aci_ValidMesh::Find(faces[0]), nullptr);
    EXPECT_EQ(Colours(faces[1]), 1);
    EXPECT_EQ(cax_Body_DeleteMeshAttr(&h), 0);
    EXPECT_EQ(aci_ValidMesh::Find(faces[0]), nullptr);
    // The previous call removed the mark, so each further deletion needs a new one to act on.
    new aci_ValidMesh(faces[0], nullptr, aci_ValidMesh::kMeshed, true, true);
    EXPECT_EQ(cax_Body_DeleteWPJAttrs(&h, -1), 0);
    EXPECT_EQ(aci_ValidMesh::Find(faces[0]), nullptr);
    EXPECT_EQ(Colours(faces[1]), 1);   // not one of the system's attributes
    // The translators' clean-up takes the system's attributes of the listed bodies too.
    new aci_ValidMesh(faces[0], nullptr, aci_ValidMesh::kMeshed, true, true);
    ENTITY* listed[] = {body};
    cax_ENTITY_LIST list{listed, 1};
    EXPECT_EQ(cax_Body_DeleteImportedAttr(&list), 0);
    EXPECT_EQ(aci_ValidMesh::Find(faces[0]), nullptr);
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Body_DeleteWPJAttrs(&none, -1), 1);
    EXPECT_EQ(cax_Body_DeleteGSSLAttrs(&none), 1);
}

// Positions along the edge's parameter range.
std::vector<SPAposition> Samples(EDGE* e) {
    std::vector<SPAposition> out;
    const SPAinterval r = e->param_range();
    // Nine positions at equal steps of the parameter, both ends included: 0, 0.125 and so on to 1.
    // Comparing two such lists by index tests the parameterization as well as the shape.
    for (int i = 0; i <= 8; ++i) out.push_back(e->geometry()->equation().eval_position(r.interpolate(i / 8.0)));
    return out;
}

TEST_F(BodyEditFlat, CubicSplineWireWithFreeEnds) {
    double p0[3] = {0, 0, 0}, p1[3] = {1, 2, 0}, p2[3] = {3, 1, 0}, p3[3] = {4, 3, 1};
    double* points[] = {p0, p1, p2, p3};
    // Null directions leave both ends free.
    BODY* wire = Keep(aci_MakeCubicSplineWire(4, points, nullptr, nullptr, 0.0));
    ASSERT_NE(wire, nullptr);
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    ASSERT_EQ(edges.iteration_count(), 1);

    // The same as the kernel's cubic with zero end vectors.
    const SPAposition pos[] = {SPAposition(0, 0, 0), SPAposition(1, 2, 0), SPAposition(3, 1, 0), SPAposition(4, 3, 1)};
    // A bare edge without a body, so Keep cannot take it and the test deletes it itself at the
    // end.
    EDGE* direct = nullptr;
    ASSERT_TRUE(api_mk_ed_cubic(4, pos, SPAvector(0, 0, 0), SPAvector(0, 0, 0), 0.0, direct).ok());
    const std::vector<SPAposition> a = Samples(static_cast<EDGE*>(edges[0])), b = Samples(direct);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_LT((a[i] - b[i]).len(), 1e-9) << i;
    // Given directions change the curve.
    double dir[3] = {0, 0, 1};
    BODY* steered = Keep(aci_MakeCubicSplineWire(4, points, dir, dir, 0.0));
    ASSERT_NE(steered, nullptr);
    ENTITY_LIST e2;
    api_get_edges(steered, e2);
    const std::vector<SPAposition> c = Samples(static_cast<EDGE*>(e2[0]));
    // Sample 1 lies inside the first eighth of the range. Sample 0 would show no difference, since
    // both curves start at the first point.
    EXPECT_GT((c[1] - a[1]).len(), 1e-6);
    api_del_entity(direct);
}

TEST_F(BodyEditFlat, CubicSplineWireFailureStoresTheKernelError) {
    double p0[3] = {0, 0, 0};
    double* points[] = {p0};
    // One point is not enough for a curve. SetUp has cleared the error state, so the number and
    // text read below come from this call.
    EXPECT_EQ(aci_MakeCubicSplineWire(1, points, nullptr, nullptr, 0.0), nullptr);
    int number = 0;
    cax_GetErrorNumber(&number);
    EXPECT_NE(number, 0);
    EXPECT_EQ(std::string(cax_GetErrorString()), "failed to create cubic edge");
}

TEST_F(BodyEditFlat, ContainmentModOpIdsAndAttachments) {
    // A two-sided face bounding no cell goes back to both sides outside.
    BODY* sheet = Keep(kernel_fixtures::make_cuboid());
    ASSERT_TRUE(api_body_to_2d(sheet).ok());
    FACE* f = sheet->lump()->shell()->first_face();
    // Set to the opposite value first, so that the expected result can only come from the call.
    f->set_cont(BOTH_INSIDE);
    cax_BODY hs = Cax(sheet);
    EXPECT_EQ(cax_Body_SetContainment(&hs), 0);
    EXPECT_EQ(f->cont(), BOTH_OUTSIDE);
    cax_BODY none{nullptr};
    // Unlike most calls in these tests, this one accepts a handle without a body and answers 0.
    EXPECT_EQ(cax_Body_OverwriteModOpIds(&none, nullptr), 0);
    EXPECT_EQ(cax_Body_OverwriteModOpIds(&hs, nullptr), 0);

    // Two separate wires: only the edge with an attachment mark goes.
    double four[12] = {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 6, 0};
    // The count is in doubles, not points: 12 values are four points. They are taken in pairs,
    // giving the edges (0,0,0) to (1,0,0) and (0,5,0) to (0,6,0).
    cax_PointArray points{12, four};
    cax_BODY wires{};
    ASSERT_EQ(cax_Wire_MakeLinearFromPoints(&points, &wires, 0), 0);
    Keep(wires.body);
    ENTITY_LIST edges;
    api_get_edges(wires.body, edges);
    ASSERT_EQ(edges.iteration_count(), 2);
    cax_ENTITY marked{edges[1]};
    ASSERT_EQ(cax_BoolMark_CreateAttachmentLine(&marked), 0);
    EXPECT_EQ(cax_Body_RemoveAttachments(&wires), 0);
    ENTITY_LIST left;
    api_get_edges(wires.body, left);
    ASSERT_EQ(left.iteration_count(), 1);
    // The remaining edge is the same entity as before, not a rebuilt one.
    EXPECT_EQ(left[0], edges[0]);
}

}  // namespace

}  // namespace CAE_TEST_FILE
