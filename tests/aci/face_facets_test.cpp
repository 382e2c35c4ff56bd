// Faceting marks of faces, coedges and vertices, and the refinement set from a normal tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_ValidMesh.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_Util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using kernel_fixtures::faces_of;

std::vector<COEDGE*> Coedges(FACE* f) { return attrib_test::FaceCoedges(f); }

// Marks every vertex of the face valid (a face's test reaches its vertices).
void MarkVertices(FACE* f) {
    // SetFacetingValid on the face does not reach its vertices, so they are marked here through
    // both ends of its coedges. In a closed loop a vertex is met twice, as the end of one coedge
    // and the start of the next.
    for (COEDGE* c : Coedges(f)) {
        aci_Face::SetFacetingValid(c->start(), nullptr);
        aci_Face::SetFacetingValid(c->end(), nullptr);
    }
}

struct Result {
    // In these tests 2 means valid throughout, 1 that something reached is marked but not valid,
    // and 0 that something reached has no mark.
    int state;
    bool attempted;
    void* mesh;
};

Result Validity(ENTITY* e) {
    // The starting values are the opposite of what an unfaceted face should give, so an output the
    // call failed to write shows up. The pointer value 1 is not dereferenced.
    Result r{-1, true, reinterpret_cast<void*>(1)};
    r.mesh = aci_Face::FacetingIsValid(e, &r.state, &r.attempted);
    return r;
}

class FaceFacets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

TEST_F(FaceFacets, ValidityTable) {
    int dummyMesh = 0;
    // The address of a local serves as the mesh: the test just compares the pointer and does not
    // read through it.
    void* mesh = &dummyMesh;
    {   // never faceted
        BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
        Result r = Validity(faces_of(b)[0]);
        EXPECT_EQ(r.state, 0);
        EXPECT_FALSE(r.attempted);
        EXPECT_EQ(r.mesh, nullptr);
        api_del_entity(b);
    }
    {   // valid face and vertices: state 2 with the mesh
        BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
        FACE* f = faces_of(b)[0];
        aci_Face::SetFacetingValid(f, mesh);
        MarkVertices(f);
        Result r = Validity(f);
        EXPECT_EQ(r.state, 2);
        EXPECT_TRUE(r.attempted);
        EXPECT_EQ(r.mesh, mesh);
        for (COEDGE* c : Coedges(f)) {
            aci_ValidMesh* m = aci_ValidMesh::Find(c);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->FacetState(), 2);
            EXPECT_TRUE(m->Attempted());
        }
        // one coedge not valid and never tried
        aci_Face::MarkFacetingAttempted(Coedges(f)[1], false);
        // The weakest mark decides. The face's own mark is still valid, but one coedge with state
        // 1 lowers the whole result to 1, passes on its false attempted flag and holds back the
        // mesh.
        r = Validity(f);
        EXPECT_EQ(r.state, 1);
        EXPECT_FALSE(r.attempted);
        EXPECT_EQ(r.mesh, nullptr);
        // marking it valid again through the face restores the result
        aci_Face::SetFacetingValid(f, mesh);
        // The vertices need no second marking here, because lowering one coedge left their marks
        // in place.
        EXPECT_EQ(Validity(f).state, 2);
        // a vertex without a mark spoils it: state 0
        aci_Face::InvalidateMesh(f);
        // InvalidateMesh removed the vertex marks as well, and this call puts back those of the
        // face and its coedges alone. The bare vertices keep the state at 0.
        aci_Face::SetFacetingValid(f, mesh);
        r = Validity(f);
        EXPECT_EQ(r.state, 0);
        EXPECT_EQ(r.mesh, nullptr);
        api_del_entity(b);
    }
    {   // a 3-D cell all of whose faces test valid
        BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
        // The cells exist once the cellular topology has been attached to the body, so this comes
        // before asking for them.
        ASSERT_TRUE(api_ct_attach(b).ok());
        ENTITY_LIST in, cells;
        in.add(b);
        ASSERT_TRUE(api_ct_get_all_cells(in, cells).ok());
        CELL3D* cell = nullptr;
        for (ENTITY* e : cells)
            if (is_CELL3D(e)) cell = static_cast<CELL3D*>(e);
        ASSERT_NE(cell, nullptr);
        // The cell is judged through its faces, so all six need their own marks and marked
        // vertices before it can reach state 2.
        for (FACE* f : faces_of(b)) {
            aci_Face::SetFacetingValid(f, mesh);
            MarkVertices(f);
        }
        Result r = Validity(cell);
        EXPECT_EQ(r.state, 2);
        EXPECT_TRUE(r.attempted);
        // A cell has several faces with a mesh each, so even a valid cell hands out no mesh.
        EXPECT_EQ(r.mesh, nullptr);
        aci_Face::InvalidateMesh(faces_of(b)[2]);
        // One face without a mark is enough to bring the cell from state 2 down to 0.
        EXPECT_EQ(Validity(cell).state, 0);
        api_del_entity(b);
    }
}

TEST_F(FaceFacets, AttemptsAndRemoval) {
    BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
    FACE* f = faces_of(b)[0];
    // The face has no mark yet, so the call makes one and returns it. The checks below go on using
    // m, because later calls change this same mark in place.
    aci_ValidMesh* m = aci_Face::MarkFacetingAttempted(f, true);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->FacetState(), 1);
    EXPECT_TRUE(m->Attempted());
    // a (null, 1) mark keeps its attempted flag
    EXPECT_EQ(aci_Face::MarkFacetingAttempted(f, false), m);
    EXPECT_TRUE(m->Attempted());
    // a mark out of use is left alone
    m->SetValid(false);
    aci_Face::MarkFacetingAttempted(f, true);
    EXPECT_FALSE(m->Valid());
    // The mark is put back in use, as the steps that follow must be able to change it.
    m->SetValid(true);
    // a valid mark becomes a tried one
    int x = 0;
    aci_Face::SetFacetingValid(f, &x);
    aci_Face::MarkFacetingAttempted(f, false);
    // Coming from a valid mark, the false passed in is taken over. On a mark already at state 1
    // the earlier true was kept, as checked above.
    EXPECT_EQ(m->FacetState(), 1);
    EXPECT_FALSE(m->Attempted());
    EXPECT_EQ(m->FacetMesh(), nullptr);
    aci_Face::RecordFacetingAttempt(f);
    EXPECT_TRUE(m->Attempted());

    // the list form marks faces and coedges only, in one bracket
    FACE* g = faces_of(b)[1];
    ENTITY_LIST list;
    // The edge is listed on purpose: it must be passed over without failing the call or stopping
    // the other two from being marked.
    list.add(g);
    list.add(Coedges(g)[0]);
    list.add(Coedges(g)[0]->edge());
    aci_Face::MarkFacetingAttemptedList(list, true);
    EXPECT_NE(aci_ValidMesh::Find(g), nullptr);
    EXPECT_NE(aci_ValidMesh::Find(Coedges(g)[0]), nullptr);
    EXPECT_EQ(aci_ValidMesh::Find(Coedges(g)[0]->edge()), nullptr);

    // removal: face, coedges and their vertices
    aci_Face::SetFacetingValid(f, &x);
    MarkVertices(f);
    aci_Face::InvalidateMesh(f);
    EXPECT_EQ(aci_ValidMesh::Find(f), nullptr);
    for (COEDGE* c : Coedges(f)) {
        EXPECT_EQ(aci_ValidMesh::Find(c), nullptr);
        // Vertex marks are removed although the neighbouring faces share those vertices, so the
        // neighbours lose their full validity too.
        EXPECT_EQ(aci_ValidMesh::Find(c->start()), nullptr);
    }
    aci_Face::InvalidateMesh(nullptr);
    api_del_entity(b);
}

TEST_F(FaceFacets, FailedBracketRestoresMarks) {
    BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
    FACE* f = faces_of(b)[0];
    // Made before the bracket opens, so this mark with state 1 and no attempt is what the rollback
    // has to return to.
    aci_ValidMesh* m = aci_Face::MarkFacetingAttempted(f, false);
    // The callback changes the mark and then reports a failure through its outcome, which makes
    // the bracket undo the change.
    outcome r = aci_InModifyBracket([&](outcome& res) {
        aci_Face::SetFacetingValid(f, nullptr);
        res = outcome(kernel_err::BAD_STATE);
    });
    EXPECT_FALSE(r.ok());
    // The pointer must be the same as before, not just an equal mark: callers that hold a mark
    // across a failed bracket can go on using it.
    ASSERT_EQ(aci_ValidMesh::Find(f), m);
    EXPECT_EQ(m->FacetState(), 1);
    EXPECT_FALSE(m->Attempted());
    api_del_entity(b);
}

// A cube whose space diagonal is d; for d = 80 its side is 80 / sqrt(3), about 46.2.
cax_BBox BoxOfDiagonal(double d) {
    const double a = d / std::sqrt(3.0);
    return cax_BBox{0, 0, 0, a, a, a};
}

TEST_F(FaceFacets, RefinementFromNormalTolerance) {
    BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
    FACE* f = faces_of(b)[0];
    struct Case {
        double t;
        int mode;
        double diagonal;
        // Expected values read back from the refinement after the call.
        double surfaceTol, normalTol, maxEdge;
        // A gridMode of -1 leaves the grid mode unchecked for that case.
        int gridLines, gridMode;
    };
    REFINEMENT* before = nullptr;
    api_get_default_refinement(before);
    // Read from the kernel instead of written as numbers, because some cases expect these limits
    // to stay at their defaults.
    const int defaultLines = before->get_max_grid_lines();
    const double defaultEdge = before->get_max_edge_length();
    // With t = 15 the diagonal decides: 10 gives 10 / 1000 = 0.01, while 0.5 gives the fit
    // tolerance. With t = 20 the mode decides: mode 4 limits edges to 80 / 40 = 2 and allows 512
    // grid lines, mode 3 allows 512 without the edge limit, and modes 0 and 1 allow 100.
    const Case cases[] = {
        {15, 4, 10, 0.01, 15, defaultEdge, defaultLines, -1},
        {15, 0, 0.5, cax_Util_Get_FitTol(), 15, defaultEdge, defaultLines, -1},
        {20, 4, 80, -1, 20, 2, 512, 2},
        {20, 0, 80, 0, 20, defaultEdge, 100, -1},
        {20, 3, 80, -1, 20, defaultEdge, 512, -1},
        {20, 1, 80, -1, 20, defaultEdge, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " mode " << c.mode << " diagonal " << c.diagonal);
        // The negative tolerance removes what the previous case left, so a value such as 512 grid
        // lines cannot carry over and pass by chance.
        ASSERT_TRUE(aci_Face::SetRefinementTol(f, BoxOfDiagonal(c.diagonal), -1, 0).ok());
        ASSERT_TRUE(aci_Face::SetRefinementTol(f, BoxOfDiagonal(c.diagonal), c.t, c.mode).ok());
        REFINEMENT* ref = nullptr;
        ASSERT_TRUE(api_get_entity_refinement(f, ref).ok());
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->get_triang_mode(), 1);
        EXPECT_NEAR(ref->get_surface_tol(), c.surfaceTol, 1e-9);
        EXPECT_DOUBLE_EQ(ref->get_normal_tol(), c.normalTol);
        EXPECT_NEAR(ref->get_max_edge_length(), c.maxEdge, 1e-9);
        EXPECT_EQ(ref->get_max_grid_lines(), c.gridLines);
        if (c.gridMode >= 0) {
            EXPECT_EQ(static_cast<int>(ref->get_grid_mode()), c.gridMode);
        }
    }
    // Removal takes the refinement and the cached facets below the entity.
    INDEXED_MESH_MANAGER imm;
    // The manager in force is remembered, because faceting needs the indexed one for a moment and
    // the setting is shared by the whole kernel.
    MESH_MANAGER* previous = nullptr;
    api_get_mesh_manager(previous);
    api_set_mesh_manager(&imm);
    ASSERT_TRUE(api_facet_entity(b).ok());
    // Put back before imm goes out of scope, since the kernel was given the address of that local
    // object.
    api_set_mesh_manager(previous);
    // The facets must exist at this point, or finding none after the removal would prove nothing.
    ASSERT_NE(get_indexed_mesh(f), nullptr);
    // The removal is asked for on the body, while the checks look at its faces, so it has to work
    // its way down. The refinement read from f was set on the face itself.
    ASSERT_TRUE(aci_Face::SetRefinementTol(b, BoxOfDiagonal(1), -1, 0).ok());
    REFINEMENT* ref = nullptr;
    ASSERT_TRUE(api_get_entity_refinement(f, ref).ok());
    EXPECT_EQ(ref, nullptr);
    for (FACE* g : faces_of(b)) EXPECT_EQ(find_attrib(g, ATTRIB_EYE_TYPE), nullptr);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
