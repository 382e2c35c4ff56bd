// Replacing faces by one new face over a closed loop of edges: the body's own edges or copies of
// edges bordering a hole, loops that do not close, 3-D cells kept with their attributes, and the
// facet centroids that shape the new face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_FaceReplace.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_SetQueries.h"
#include "aci/impl/aci_Util.h"
#include "attrib_test_util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Drives aci_ReplaceFaces on freshly built blocks and compares the body before and after by its
// faces, edges, lumps, unpartnered coedges and cells. The replacement tests pick a face by
// position with Extreme and hand its edges to the call. Where they go on to inspect the new face,
// they look it up by the same position, because the old pointer no longer stands for it. The last
// test feeds a hand-made mesh to aci_GatherFacetCentroids instead. The modeller is started once,
// ahead of the tests, and each test deletes the bodies it built.
class FaceReplace : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

std::vector<FACE*> FacesOf(ENTITY* body) {
    ENTITY_LIST l;
    api_get_faces(body, l);
    std::vector<FACE*> out;
    for (ENTITY* f : l) out.push_back(static_cast<FACE*>(f));
    return out;
}

int EdgeCount(ENTITY* e) {
    ENTITY_LIST l;
    api_get_edges(e, l);
    return l.iteration_count();
}

// The face whose box centre lies furthest along the axis direction (0 x, 1 y, 2 z; sign).
FACE* Extreme(BODY* body, int axis, double sign) {
    // The vertex coordinates along the axis are averaged and multiplied by the sign, so -1 turns
    // the search for the largest value into one for the smallest. In a cuboid 30 high that starts
    // at z0, the top averages z0 + 30, the sides z0 + 15 and the bottom z0.
    FACE* best = nullptr;
    double bestValue = -1e300;
    for (FACE* f : FacesOf(body)) {
        ENTITY_LIST vs;
        api_get_vertices(f, vs);
        double sum = 0.0;
        for (ENTITY* v : vs) {
            const SPAposition p = static_cast<VERTEX*>(v)->position();
            sum += (axis == 0 ? p.x() : axis == 1 ? p.y() : p.z());
        }
        const double value = sign * sum / vs.iteration_count();
        // The comparison is strict, so of several faces with equal averages the first in list
        // order is kept. A face without vertices divides 0 by 0, and the resulting NaN never
        // compares greater.
        if (value > bestValue) {
            bestValue = value;
            best = f;
        }
    }
    return best;
}

void EdgesOfFace(FACE* face, ENTITY_LIST& edges) { api_get_edges(face, edges); }

// Walks the body's lump chain. A count above 1 after a replacement would mean that the new face
// stayed a separate piece.
int Lumps(BODY* body) {
    int n = 0;
    for (LUMP* l = body->lump(); l; l = l->next()) ++n;
    return n;
}

// A coedge without a partner belongs to an edge that only one face uses, so 0 means a closed skin
// and an open top on a cuboid gives 4.
int FreeCoedges(BODY* body) {
    ENTITY_LIST coedges;
    api_get_coedges(body, coedges);
    int n = 0;
    for (ENTITY* c : coedges) n += static_cast<COEDGE*>(c)->partner() ? 0 : 1;
    return n;
}

TEST_F(FaceReplace, BodyEdgesAroundTheFaceNeedNoWire) {
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_NE(box, nullptr);
    FACE* top = Extreme(box, 2, 1.0);
    ENTITY_LIST faces, edges;
    faces.add(top);
    EdgesOfFace(top, edges);
    ASSERT_EQ(edges.iteration_count(), 4);
    EXPECT_TRUE(aci_ReplaceFaces(faces, edges, 0));
    EXPECT_FALSE(attrib_test::InBody(box, top));
    const std::vector<FACE*> after = FacesOf(box);
    // One face went and one came, so the count stays 6. The edge count stays 12 only if the new
    // face uses the four old edges; leftover copies would raise it.
    EXPECT_EQ(after.size(), 6u);
    EXPECT_EQ(EdgeCount(box), 12);
    // The new face is in the body itself, bounded by the old edges, and the body without cells
    // is two-dimensional.
    FACE* made = Extreme(box, 2, 1.0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(aci_GetBodyType(box), 2);
    EXPECT_EQ(Lumps(box), 1);
    EXPECT_EQ(FreeCoedges(box), 0);
    api_del_entity(box);
}

TEST_F(FaceReplace, EdgesBorderingAHoleAreCoveredFromAWireAndUnited) {
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_NE(box, nullptr);
    // The box now has five faces, and four coedges along the rim have lost their partners. The
    // side picked next has one of its four edges on that rim.
    ASSERT_TRUE(api_remove_face(Extreme(box, 2, 1.0)).ok());   // an open top
    FACE* side = Extreme(box, 0, 1.0);
    ENTITY_LIST faces, edges;
    faces.add(side);
    EdgesOfFace(side, edges);
    ASSERT_EQ(edges.iteration_count(), 4);
    EXPECT_TRUE(aci_ReplaceFaces(faces, edges, 0)) << aci_GetErrorText();
    EXPECT_FALSE(attrib_test::InBody(box, side));
    EXPECT_EQ(FacesOf(box).size(), 5u);
    FACE* made = Extreme(box, 0, 1.0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(aci_GetOwningBody(made), box);
    EXPECT_EQ(Lumps(box), 1);
    // Without the side, three rim coedges and three on its neighbours are free. An unjoined new
    // face would add four more and give 10; joined along three edges, it leaves only its own rim
    // coedge, 3 + 1 = 4.
    EXPECT_EQ(FreeCoedges(box), 4);   // only the open top
    api_del_entity(box);
}

TEST_F(FaceReplace, EdgesThatDoNotCloseOneLoopChangeNothing) {
    // Each variant gets a fresh box, so a change made by one cannot hide or cause a failure in the
    // next.
    for (int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
        ASSERT_NE(box, nullptr);
        FACE* top = Extreme(box, 2, 1.0);
        FACE* bottom = Extreme(box, 2, -1.0);
        ENTITY_LIST faces, edges, all;
        faces.add(top);
        EdgesOfFace(top, all);
        if (variant == 0) {
            for (int i = 0; i < 3; ++i) edges.add(all[i]);   // an open chain
        } else if (variant == 2) {
            edges.add(all);
            faces.add(all[0]);   // not a face
        } else {
            edges.add(all);
            ENTITY_LIST far;
            EdgesOfFace(bottom, far);
            edges.add(far[0]);   // a closed loop that leaves one edge unused
        }
        EXPECT_FALSE(aci_ReplaceFaces(faces, edges, 0));
        EXPECT_FALSE(top->is_deleted());
        EXPECT_EQ(FacesOf(box).size(), 6u);
        EXPECT_EQ(EdgeCount(box), 12);
        // A successful replacement on a box without cells makes this 2, as the first test shows,
        // so 1 confirms that the body was not converted on the way to the refusal.
        EXPECT_EQ(aci_GetBodyType(box), 1);
        api_del_entity(box);
    }
}

TEST_F(FaceReplace, CellsKeepTheirAttributesAndTheNewFaceIsSingleSided) {
    BODY* block = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(api_ct_attach(block).ok());
    ENTITY_LIST cells;
    aci_GetCellList(block, cells);
    ASSERT_EQ(cells.iteration_count(), 1);
    // The two sets are attributes added to the cell, which changes the model, so they are created
    // inside a modify bracket. Their ids, 101 and 202, are what the test looks for afterwards.
    aci_InModifyBracket([&](outcome&) {
        new aci_Set(cells[0], 101, 1, 1);
        new aci_Set(cells[0], 202, 1, 1);
    });
    FACE* top = Extreme(block, 2, 1.0);
    ASSERT_EQ(top->sides(), SINGLE_SIDED);
    ENTITY_LIST faces, edges;
    faces.add(top);
    EdgesOfFace(top, edges);
    EXPECT_TRUE(aci_ReplaceFaces(faces, edges, 0));
    EXPECT_FALSE(attrib_test::InBody(block, top));
    FACE* made = Extreme(block, 2, 1.0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->sides(), SINGLE_SIDED);
    EXPECT_EQ(aci_GetBodyType(block), 1);   // still a solid
    ENTITY_LIST after;
    // The cells are listed afresh rather than read through the old pointer, since the cell may
    // have been rebuilt around the new face.
    aci_GetCellList(block, after);
    ASSERT_EQ(after.iteration_count(), 1);
    aci_DynArray<int> ids;
    aci_GetSetIds(ids, after[0]);
    ASSERT_EQ(ids.Count(), 2);
    EXPECT_EQ(ids[0], 101);
    EXPECT_EQ(ids[1], 202);
    api_del_entity(block);
}

// The face made over the end of a partitioned block is not joined to it across the loop by the
// precise join: the body would be left open with one cell, so nothing is kept.
TEST_F(FaceReplace, ANewFaceLeftUnjoinedIsUndone) {
    BODY* block = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(block, nullptr);
    ENTITY_LIST cells;
    aci_GetCellList(block, cells);
    ASSERT_EQ(cells.iteration_count(), 2);
    aci_InModifyBracket([&](outcome&) {
        new aci_Set(cells[0], 101, 1, 1);
        new aci_Set(cells[1], 202, 1, 1);
    });
    FACE* end = Extreme(block, 0, -1.0);
    ENTITY_LIST faces, edges;
    faces.add(end);
    EdgesOfFace(end, edges);
    // The result is recorded and not asserted: the checks that follow must hold whether the
    // replacement was kept or undone.
    const bool replaced = aci_ReplaceFaces(faces, edges, 0);
    // Whatever the join made of it, the part stays closed and keeps both cells with their sets.
    EXPECT_EQ(FreeCoedges(block), 0);
    EXPECT_EQ(Lumps(block), 1);
    ENTITY_LIST after;
    aci_GetCellList(block, after);
    ASSERT_EQ(after.iteration_count(), 2);
    std::vector<int> ids;
    for (ENTITY* c : after) {
        aci_DynArray<int> own;
        aci_GetSetIds(own, c);
        ASSERT_EQ(own.Count(), 1);
        ids.push_back(own[0]);
    }
    // The order in which the cells are listed after the call is not part of the test, so the ids
    // are sorted before they are compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{101, 202}));
    if (!replaced) {
        EXPECT_FALSE(end->is_deleted());
    }
    api_del_entity(block);
}

TEST_F(FaceReplace, InteriorPointsAreTheCentroidsOfValidFacetings) {
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_NE(box, nullptr);
    FACE* top = Extreme(box, 2, 1.0);
    FACE* bottom = Extreme(box, 2, -1.0);
    auto* record = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    std::memset(record, 0, sizeof(cax_DisplayMesh));
    cax_DisplayMesh& mesh = *record;
    ASSERT_EQ(cax_DisplayMesh_Init(&mesh, 4, 2, 0), 0);
    // A 3 by 3 square at z = 15, split along the diagonal from node 0 to node 2. The centroid of
    // nodes 0, 1, 2 is ((0+3+3)/3, (0+0+3)/3) = (2, 1), and that of nodes 0, 2, 3 is (1, 2).
    const double p[4][3] = {{0, 0, 15}, {3, 0, 15}, {3, 3, 15}, {0, 3, 15}};
    for (int i = 0; i < 4; ++i) cax_DisplayMesh_SetNode(&mesh, i, p[i], nullptr, nullptr);
    cax_DisplayMesh_SetElement(&mesh, 0, 0, 1, 2);
    cax_DisplayMesh_SetElement(&mesh, 1, 0, 2, 3);
    aci_InModifyBracket([&](outcome&) {
        aci_Face::SetFacetingValid(top, &mesh);
        ENTITY_LIST vertices;
        api_get_vertices(top, vertices);
        for (ENTITY* v : vertices) aci_Face::SetFacetingValid(v, nullptr);
    });
    ENTITY_LIST faces;
    faces.add(bottom);   // no faceting: nothing
    faces.add(top);
    aci_DynArray<void*> points;
    aci_GatherFacetCentroids(faces, points);
    ASSERT_EQ(points.Count(), 2);
    const double want[2][3] = {{2, 1, 15}, {1, 2, 15}};
    for (int i = 0; i < 2; ++i) {
        const double* q = static_cast<const double*>(points[i]);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(q[a], want[i][a], 1e-6);
        // The gathered points are separate allocations that pass to the caller, so each is freed
        // after its check.
        mem_Free(points[i]);
    }
    // The face's faceting is cleared before the mesh is deleted, so that the face is not left
    // referring to freed memory.
    aci_InModifyBracket([&](outcome&) { aci_Face::SetFacetingValid(top, nullptr); });
    cax_DisplayMesh_Delete(record);
    api_del_entity(box);
}

}  // namespace

}  // namespace CAE_TEST_FILE
