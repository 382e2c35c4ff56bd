// Flat interface of the cell topology of solids and of the deletions: validation, removal,
// attachment with parked attributes, splitting by a sheet, voids made cells, and deletions of
// cells, faces, edges and vertices with the caller's list rebuilt or left alone.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxModelingCells.h"
#include "attrib_test_util.h"
#include "modelling_flat_fixture.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class ModellingCellsFlat : public ModellingFlatTest {};

int Faces(BODY* b) { return attrib_test::Faces(b).iteration_count(); }

std::vector<aci_Set*> Sets(const ENTITY* e) {
    std::vector<aci_Set*> out;
    for (aci_Set* s = aci_Set::FirstSet(e); s; s = aci_Set::NextSet(s)) out.push_back(s);
    return out;
}

// The internal face x = 4 of the partitioned block.
FACE* InternalFace(BODY* body) { return kernel_fixtures::first_double_sided_face(body); }

// ---------------------------------------------------------------------------------------------

TEST_F(ModellingCellsFlat, ValidateCellsRevalidatesAndReportsItsBracket) {
    BODY* b = Keep(kernel_fixtures::make_partitioned_block());
    ASSERT_NE(b, nullptr);
    std::vector<CELL3D*> cells = kernel_fixtures::cells3d_of(b);
    ASSERT_EQ(cells.size(), 2u);
    aci_InModifyBracket([&](outcome&) {
        for (CELL3D* c : cells) c->invalidate();
    });
    ASSERT_EQ(aci_GetNumberOfCells(b), 0);
    cax_BODY h = Cax(b);
    EXPECT_EQ(cax_Modeling_ValidateCells(&h), 0) << "success is reported as success";
    EXPECT_EQ(h.body, b);
    for (CELL3D* c : cells) EXPECT_TRUE(c->valid());
    EXPECT_EQ(aci_GetNumberOfCells(b), 2);

    // A bracket that fails (the body deleted inside the caller's own bracket) answers 1.
    aci_InQueryBracket([&](outcome&) {
        ASSERT_TRUE(api_del_entity(b).ok());
        cax_BODY gone = Cax(b);
        EXPECT_EQ(cax_Modeling_ValidateCells(&gone), 1);
    });
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Modeling_ValidateCells(&none), 1);
}

TEST_F(ModellingCellsFlat, RemoveCellsLeavesNoCellAttribute) {
    BODY* b = Keep(kernel_fixtures::make_partitioned_block());
    ASSERT_NE(b, nullptr);
    cax_BODY h = Cax(b);
    EXPECT_EQ(cax_Modeling_RemoveCells(&h), 0);
    for (LUMP* l = b->lump(); l; l = l->next()) EXPECT_EQ(find_cell_attrib(l), nullptr);
    for (ENTITY* f : attrib_test::Faces(b)) EXPECT_EQ(find_cface_attrib(static_cast<FACE*>(f)), nullptr);
    EXPECT_EQ(Faces(b), 11) << "the faces stay";

    // A shell body: no cells, every face two-sided and outside.
    BODY* s = Keep(kernel_fixtures::make_partitioned_block());
    cax_BODY hs = Cax(s);
    EXPECT_EQ(cax_Modeling_SetBodyAsShell(&hs), 0);
    EXPECT_EQ(find_cell_attrib(s->lump()), nullptr);
    for (ENTITY* f : attrib_test::Faces(s)) {
        EXPECT_EQ(static_cast<FACE*>(f)->sides(), DOUBLE_SIDED);
        EXPECT_EQ(static_cast<FACE*>(f)->cont(), BOTH_OUTSIDE);
    }
}

TEST_F(ModellingCellsFlat, AttachCellsHandsTheParkedAttributesToEveryNewCell) {
    BODY* b = Keep(kernel_fixtures::make_partitioned_block());
    ASSERT_NE(b, nullptr);
    cax_BODY h = Cax(b);
    ASSERT_EQ(cax_Modeling_RemoveCells(&h), 0);
    aci_InModifyBracket([&](outcome&) {
        aci_BoolMark* parking = new aci_BoolMark(b, 0, 0, 3);
        new aci_Set(parking, 77, 1, 1);
    });
    EXPECT_EQ(cax_Modeling_AttachCells(&h), 0) << cax_GetErrorString();
    EXPECT_EQ(h.body, b);
    EXPECT_EQ(aci_FindBoolMark(b, 3), nullptr) << "the parking mark is removed";
    const std::vector<CELL3D*> cells = kernel_fixtures::cells3d_of(b);
    ASSERT_EQ(cells.size(), 2u);
    for (CELL3D* c : cells) {
        ASSERT_EQ(Sets(c).size(), 1u);
        EXPECT_EQ(Sets(c)[0]->GetFeatureId(0), 77);
    }
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Modeling_AttachCells(&none), 1);
}

TEST_F(ModellingCellsFlat, SplitCellsRestoresAttributesAndNumbersTheTool) {
    BODY* b = Keep(kernel_fixtures::make_block(0, 10));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(api_ct_attach(b).ok());
    CELL3D* old = kernel_fixtures::cells3d_of(b).at(0);
    aci_InModifyBracket([&](outcome&) { new aci_Set(old, 5, 1, 1); });
    FACE* sheet = kernel_fixtures::polygon_face({{4, -1, -1}, {4, 11, -1}, {4, 11, 11}, {4, -1, 11}});
    ASSERT_NE(sheet, nullptr);
    Keep(sheet->shell()->lump()->body());
    ENTITY_LIST cells;
    cells.add(old);
    cax_ENTITY_LIST list = Flat(cells);
    cax_FACE tool = Cax(sheet);
    ASSERT_EQ(cax_Modeling_SplitCells(&tool, &list, nullptr, nullptr, 0), 0) << cax_GetErrorString();
    const std::vector<double> v = kernel_fixtures::sorted_cell_volumes(b);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], 400.0, 1e-6);
    EXPECT_NEAR(v[1], 600.0, 1e-6);
    for (CELL3D* c : kernel_fixtures::cells3d_of(b)) {
        ASSERT_EQ(Sets(c).size(), 1u) << "the cut cell's set reaches both pieces";
        EXPECT_EQ(Sets(c)[0]->GetFeatureId(0), 5);
    }
    FACE* internal = InternalFace(b);
    ASSERT_NE(internal, nullptr);
    EXPECT_NE(aci_PersAttrib::GetEntityPersId(internal, false).first, 0) << "the tool's face was numbered";
    cax_ClearEntityList(&list);

    // An empty list fails and stays empty.
    cax_ENTITY_LIST empty{nullptr, 0};
    EXPECT_EQ(cax_Modeling_SplitCells(&tool, &empty, nullptr, nullptr, 0), 1);
    EXPECT_EQ(empty.count, 0);
}

TEST_F(ModellingCellsFlat, AddCellsEnclosesTheVoid) {
    BODY* b = Keep(kernel_fixtures::make_block(0, 10));
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* f : attrib_test::Faces(b)) {
            static_cast<FACE*>(f)->set_sides(DOUBLE_SIDED);
            static_cast<FACE*>(f)->set_cont(BOTH_OUTSIDE);
        }
    });
    ENTITY_LIST faces;
    faces.add(attrib_test::Faces(b)[0]);
    cax_ENTITY_LIST list = Flat(faces);
    int side = 1;
    cax_IntArray flags{1, &side};
    EXPECT_EQ(cax_Modeling_AddCells(&list, &flags), 0) << cax_GetErrorString();
    ASSERT_EQ(kernel_fixtures::cells3d_of(b).size(), 1u);
    EXPECT_NEAR(kernel_fixtures::cell_volume(kernel_fixtures::cells3d_of(b)[0]), 1000.0, 1e-6);
    EXPECT_EQ(list.count, 1);
    cax_ClearEntityList(&list);
}

TEST_F(ModellingCellsFlat, DeletionsRebuildTheListOnSuccessOnly) {
    // Faces: a refused removal (a single-sided face between two cells) changes nothing, neither
    // the body nor the caller's list.
    BODY* p = Keep(kernel_fixtures::make_partitioned_block());
    FACE* refused = InternalFace(p);
    ASSERT_NE(refused, nullptr);
    aci_InModifyBracket([&](outcome&) { refused->set_sides(SINGLE_SIDED); });
    ENTITY_LIST faces;
    faces.add(refused);
    cax_ENTITY_LIST list = Flat(faces);
    ENTITY** items = list.items;
    const int before = Faces(p);
    EXPECT_EQ(cax_Modeling_DeleteFaces(&list, 0), 1);
    EXPECT_EQ(list.items, items);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.items[0], refused);
    EXPECT_EQ(Faces(p), before);
    EXPECT_FALSE(refused->is_deleted());
    cax_ClearEntityList(&list);

    // A face of a celled block: the face goes with its cell, the list is new.
    BODY* block = Keep(kernel_fixtures::make_block(0, 10));
    ASSERT_TRUE(api_ct_attach(block).ok());
    ENTITY_LIST side;
    side.add(attrib_test::Faces(block)[0]);
    list = Flat(side);
    items = list.items;
    EXPECT_EQ(cax_Modeling_DeleteFaces(&list, 0), 0) << cax_GetErrorString();
    EXPECT_EQ(Faces(block), 5);
    EXPECT_TRUE(kernel_fixtures::cells3d_of(block).empty());
    EXPECT_NE(list.items, items) << "rebuilt from the kernel list";
    cax_ClearEntityList(&list);

    // Cells: one of two.
    BODY* c = Keep(kernel_fixtures::make_partitioned_block());
    ENTITY_LIST cells;
    cells.add(kernel_fixtures::cells3d_of(c).at(0));
    list = Flat(cells);
    EXPECT_EQ(cax_Modeling_DeleteCells(&list), 0);
    EXPECT_EQ(aci_GetNumberOfCells(c), 1);
    cax_ClearEntityList(&list);
    cax_ENTITY_LIST empty{nullptr, 0};
    EXPECT_EQ(cax_Modeling_DeleteCells(&empty), 1);

    // Edges: the seam between two coplanar top faces merges them; a sharp edge is refused.
    BODY* s = Keep(kernel_fixtures::make_block_with_seams());
    ASSERT_NE(s, nullptr);
    const std::vector<EDGE*> across = kernel_fixtures::top_edges_across(s);
    ASSERT_EQ(across.size(), 3u);
    const int seamFaces = Faces(s);
    ENTITY_LIST sharp, seam;
    sharp.add(across[0]->coedge());
    seam.add(across[1]->coedge());
    seam.add(across[1]->coedge()->partner());   // one edge, listed through both coedges
    list = Flat(sharp);
    EXPECT_EQ(cax_Modeling_DeleteEdges(&list, 0), 1);
    EXPECT_EQ(Faces(s), seamFaces);
    cax_ClearEntityList(&list);
    list = Flat(seam);
    EXPECT_EQ(cax_Modeling_DeleteEdges(&list, 0), 0) << cax_GetErrorString();
    EXPECT_EQ(Faces(s), seamFaces - 1);
    EXPECT_FALSE(attrib_test::InBody(s, across[1]));
    cax_ClearEntityList(&list);

    // Vertices: a vertex splitting an edge of a box goes; a corner does not.
    BODY* box = Keep(kernel_fixtures::make_cuboid());
    EDGE* edge = static_cast<EDGE*>(attrib_test::Edges(box)[0]);
    const SPAposition mid = edge->mid_pos();
    ASSERT_TRUE(aci_Edge::SplitAtPoint(edge->coedge(), cax_Point{mid.x(), mid.y(), mid.z()}));
    VERTEX* added = nullptr;
    for (ENTITY* v : attrib_test::Vertices(box))
        if ((static_cast<VERTEX*>(v)->position() - mid).len() < 1e-9) added = static_cast<VERTEX*>(v);
    ASSERT_NE(added, nullptr);
    ENTITY_LIST vertices;
    vertices.add(added);
    list = Flat(vertices);
    EXPECT_EQ(cax_Modeling_DeleteVertices(&list), 0);
    EXPECT_EQ(attrib_test::Vertices(box).iteration_count(), 8);
    cax_ClearEntityList(&list);
}

// With the cells removed first, faces of a celled body go like those of a plain one: a side of
// a celled block, the internal face of the partitioned block (its two cells then go with the
// cell topology). Removing the cells inside the same bracket used to fail the face removal.
TEST_F(ModellingCellsFlat, DeleteFacesRemovingTheCellsFirst) {
    struct Case {
        const char* name;
        BODY* body;
        FACE* face;
        int facesAfter;
    };
    BODY* block = Keep(kernel_fixtures::make_block(0, 10));
    ASSERT_TRUE(api_ct_attach(block).ok());
    BODY* parted = Keep(kernel_fixtures::make_partitioned_block());
    const Case cases[] = {
        {"side of a celled block", block, static_cast<FACE*>(attrib_test::Faces(block)[0]), 5},
        {"internal face", parted, InternalFace(parted), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.face, nullptr);
        ASSERT_GT(aci_GetNumberOfCells(c.body), 0);
        ENTITY_LIST faces;
        faces.add(c.face);
        cax_ENTITY_LIST list = Flat(faces);
        EXPECT_EQ(cax_Modeling_DeleteFaces(&list, 1), 0) << cax_GetErrorString();
        EXPECT_EQ(Faces(c.body), c.facesAfter);
        EXPECT_EQ(aci_GetNumberOfCells(c.body), 0);
        cax_ClearEntityList(&list);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
