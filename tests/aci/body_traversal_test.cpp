// Body traversal and entity lists: the order of the face, coedge and vertex lists for solids,
// wire bodies, cones and subshells; cells, wire coedges, counts, tolerant entities and
// neighbours.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Util.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Holds the three lists filled by one aci_TraverseBody call, so that a test can compare the order
// of the vertices with the order of the coedges from the same walk. The lists hold plain entity
// pointers; a walk taken before a change is still used afterwards to name the entities that were
// changed.
struct Walk {
    ENTITY_LIST faces, coedges, vertices;
};

Walk Traverse(ENTITY* body) {
    Walk w;
    aci_TraverseBody(body, w.faces, w.coedges, w.vertices);
    return w;
}

ENTITY_LIST All(ENTITY* e, int filter) {
    ENTITY_LIST l;
    api_get_entities(e, l, filter);
    return l;
}

// The vertices in the order coedges reach them (start, then end; each once).
ENTITY_LIST EndPointOrder(const ENTITY_LIST& coedges) {
    // The list keeps the first position of an entity that is added again. For the cuboid, 24
    // coedges give 48 calls and leave 8 vertices, in the order of their first appearance.
    ENTITY_LIST out;
    for (ENTITY* e : coedges) {
        out.add(static_cast<COEDGE*>(e)->start());
        out.add(static_cast<COEDGE*>(e)->end());
    }
    return out;
}

// Copies the pointers into a vector, whose comparison checks the length and then item by item. Two
// lists with the same entities in a different order therefore count as different.
std::vector<ENTITY*> Items(const ENTITY_LIST& l) {
    std::vector<ENTITY*> v;
    for (ENTITY* e : l) v.push_back(e);
    return v;
}


class BodyTraversal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

TEST_F(BodyTraversal, SolidWithoutWires) {
    BODY* box = kernel_fixtures::make_cuboid();
    const Walk w = Traverse(box);
    EXPECT_EQ(w.faces.iteration_count(), 6);
    // Six faces with four coedges each give 24. An edge of the closed box is shared by two faces,
    // so the edge list below has half as many, 12.
    EXPECT_EQ(w.coedges.iteration_count(), 24);
    EXPECT_EQ(w.vertices.iteration_count(), 8);
    EXPECT_EQ(Items(w.faces), Items(All(box, topo_filter::FACE)));   // the complete walk
    const FACE* first = static_cast<FACE*>(w.faces[0]);
    EXPECT_EQ(w.coedges[0], first->loop()->start());                 // face coedges first
    EXPECT_EQ(Items(w.vertices), Items(EndPointOrder(w.coedges)));   // the order coedges reach them

    ENTITY_LIST edges;
    aci_GetEdgeList(box, edges);
    EXPECT_EQ(edges.iteration_count(), 12);
    EXPECT_EQ(edges[0], static_cast<COEDGE*>(w.coedges[0])->edge());

    // The counts start at -1 because 0 is an expected result for the cells: an output that was
    // never written would otherwise pass.
    int v = -1, c = -1, f = -1, cells = -1;
    aci_CountEntities(box, &v, &c, &f, &cells);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(c, 24);
    EXPECT_EQ(f, 6);
    EXPECT_EQ(cells, 0);
    // Four sevens add up to 28, so one sum shows whether the null call wrote to an output.
    v = c = f = cells = 7;
    aci_CountEntities(nullptr, &v, &c, &f, &cells);
    EXPECT_EQ(v + c + f + cells, 28) << "a null entity changes no output";
    EXPECT_EQ(aci_GetNumberOfVertices(box), 8);

    ENTITY_LIST solid, sheet, onSheets, shells, tolerant, wires;
    aci_GetSolidFaces(box, solid);
    aci_GetShellFaces(box, sheet);
    aci_GetCoedgesOnShells(box, onSheets);
    aci_GetShellList(box, shells);
    aci_GetTolerantEntityList(box, tolerant);
    aci_GetWireCoedges(box, wires);
    EXPECT_EQ(solid.iteration_count(), 6);
    EXPECT_EQ(sheet.iteration_count(), 0);
    EXPECT_EQ(onSheets.iteration_count(), 0);
    EXPECT_EQ(shells.iteration_count(), 1);
    EXPECT_TRUE(tolerant.empty());
    EXPECT_TRUE(wires.empty());
    EXPECT_TRUE(aci_ListContains(solid, first));
    EXPECT_FALSE(aci_ListContains(sheet, first));

    // The same six faces now count as sheet faces, so the results of the two face queries swap.
    // The solid list still holds the six faces of the first query and must be cleared; the other
    // two lists are still empty and can be filled directly.
    ASSERT_TRUE(api_body_to_2d(box).ok());
    solid.clear();
    aci_GetSolidFaces(box, solid);
    aci_GetShellFaces(box, sheet);
    aci_GetCoedgesOnShells(box, onSheets);
    EXPECT_EQ(solid.iteration_count(), 0);
    EXPECT_EQ(sheet.iteration_count(), 6);
    EXPECT_EQ(onSheets.iteration_count(), 24);
    api_del_entity(box);
}

TEST_F(BodyTraversal, WireBodyInChainOrderAndAnEdgeWithoutCurve) {
    const SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0),
                               SPAposition(0, 1, 1)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, pts, wire).ok());
    const Walk w = Traverse(wire);
    EXPECT_TRUE(w.faces.empty());
    EXPECT_EQ(w.coedges.iteration_count(), 3);
    ASSERT_EQ(w.vertices.iteration_count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT((static_cast<VERTEX*>(w.vertices[i])->position() - pts[i]).len(), 1e-9) << "vertex " << i;

    ENTITY_LIST wireCoedges;
    aci_GetWireCoedges(wire, wireCoedges);
    EXPECT_EQ(wireCoedges.iteration_count(), 3);

    // The middle edge loses its curve (rolled back): its coedge goes, its vertices stay.
    aci_InQueryBracket([&](outcome&) {
        EDGE* middle = static_cast<COEDGE*>(w.coedges[1])->edge();
        middle->set_geometry(nullptr);
        const Walk w2 = Traverse(wire);
        EXPECT_EQ(w2.coedges.iteration_count(), 2);
        EXPECT_FALSE(w2.coedges.contains(w.coedges[1]));
        // The two vertices of the middle edge are also ends of its neighbours. The first coedge
        // still gives vertices 0 and 1 and the third gives 2 and 3, so even the order is
        // unchanged.
        EXPECT_EQ(Items(w2.vertices), Items(w.vertices));
    });

    // A wire held by the body itself: traversed, but not a wire coedge of a shell.
    aci_InQueryBracket([&](outcome&) {
        SHELL* shell = wire->lump()->shell();
        WIRE* wr = shell->wire();
        // The wire is taken off the shell before it is hung on the body, so that it is reachable
        // by one path and not by two. Both directions of the new link are set: wire to body and
        // body to wire.
        shell->set_wire(nullptr);
        wr->set_body(wire);
        wire->set_wire(wr);
        const Walk w3 = Traverse(wire);
        EXPECT_EQ(w3.coedges.iteration_count(), 3);
        ENTITY_LIST none;
        aci_GetWireCoedges(wire, none);
        EXPECT_TRUE(none.empty());
        // Its vertex has no shell to lead to a body.
        EXPECT_EQ(aci_GetOwningBody(w3.vertices[0]), nullptr);
    });
    // The bracket has rolled the move back, so the path from the vertex through wire and shell to
    // the body exists again.
    EXPECT_EQ(aci_GetOwningBody(w.vertices[0]), wire);
    api_del_entity(wire);
}

TEST_F(BodyTraversal, ConeApexComesBeforeTheCoedgeEnds) {
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(5, 2, 2, 0, cone).ok());
    const Walk w = Traverse(cone);
    VERTEX* apex = nullptr;
    // The apex is looked up through the kernel's own list of coedges, because the traversal under
    // test leaves out the coedge whose edge has no curve. That edge has no extent, so its start
    // vertex is the apex.
    for (ENTITY* e : All(cone, topo_filter::COEDGE)) {
        const COEDGE* c = static_cast<COEDGE*>(e);
        if (!c->edge()->geometry()) apex = c->start();
    }
    ASSERT_NE(apex, nullptr);
    ASSERT_GE(w.vertices.iteration_count(), 2);
    EXPECT_EQ(w.vertices[0], apex);
    for (ENTITY* e : w.coedges) EXPECT_NE(static_cast<COEDGE*>(e)->edge()->geometry(), nullptr);
    api_del_entity(cone);
}

TEST_F(BodyTraversal, FacesInSubshells) {
    BODY* box = kernel_fixtures::make_cuboid();
    aci_InQueryBracket([&](outcome&) {
        SHELL* shell = box->lump()->shell();
        FACE* second = shell->face()->next();
        FACE* moved = second->next();   // the third to the sixth face go into a subshell
        // Cutting the chain here leaves two faces in the shell's own list and four in the chain
        // that begins at moved. The cut must come after moved has been read, or the four faces
        // could no longer be reached.
        second->set_next(nullptr);
        for (FACE* f = moved; f; f = f->next()) f->set_shell(nullptr);
        SUBSHELL* sub = new SUBSHELL(moved);
        // The moved faces have no shell pointer any more. The parent link of the subshell is what
        // leads from them to the shell, and from there to the lump and the body.
        sub->set_parent(shell);
        shell->set_subshell(sub);

        const Walk w = Traverse(box);
        EXPECT_EQ(w.faces.iteration_count(), 6);
        EXPECT_EQ(w.coedges.iteration_count(), 24);
        ENTITY_LIST solid;
        aci_GetSolidFaces(box, solid);
        EXPECT_EQ(solid.iteration_count(), 2);   // the first face list only
        EXPECT_EQ(aci_GetOwningBody(moved), box);
        // The count covers the whole shell, 2 + 4 faces, although it starts from a face that lies
        // in the subshell.
        EXPECT_EQ(aci_CountShellFaces(moved), 6);
    });
    api_del_entity(box);
}

TEST_F(BodyTraversal, CellsOfAPartitionedBlock) {
    BODY* body = kernel_fixtures::make_block(0, 4);
    // The blocks touch in the plane at 4. The non-regularised union keeps the shared face as a
    // partition, so the body has 6 + 6 - 1 = 11 faces and encloses two cells.
    ASSERT_TRUE(api_boolean(kernel_fixtures::make_block(4, 10), body, NONREG_UNION).ok());
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);
    EXPECT_TRUE(cells.empty()) << "no cell attribute yet";
    EXPECT_EQ(aci_GetNumberOfCells(body), 0);
    ASSERT_TRUE(api_ct_attach(body).ok());
    aci_GetCellList(body, cells);
    ASSERT_EQ(cells.iteration_count(), 2);
    EXPECT_EQ(aci_GetOwningBody(cells[0]), body);
    int v = 0, c = 0, f = 0, n = 0;
    aci_CountEntities(body, &v, &c, &f, &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f, 11);

    // Invalidated cells are not listed.
    aci_InQueryBracket([&](outcome&) {
        static_cast<CELL*>(cells[0])->invalidate();
        ENTITY_LIST valid;
        aci_GetCellList(body, valid);
        // A failed ASSERT inside the lambda returns from the lambda alone: the bracket still ends
        // and the rest of the test still runs.
        ASSERT_EQ(valid.iteration_count(), 1);
        EXPECT_EQ(valid[0], cells[1]);
    });
    api_del_entity(body);

    // A sheet body gets 2-D cells only: none is listed.
    BODY* sheet = kernel_fixtures::make_cuboid();
    ASSERT_TRUE(api_body_to_2d(sheet).ok());
    ASSERT_TRUE(api_ct_attach(sheet).ok());
    ENTITY_LIST in, all, listed;
    in.add(sheet);
    api_ct_get_all_cells(in, all);
    // Shows that the sheet does have cells, so the empty list below comes from the choice
    // aci_GetCellList makes and not from a failed attach.
    EXPECT_FALSE(all.empty());
    aci_GetCellList(sheet, listed);
    EXPECT_TRUE(listed.empty());
    api_del_entity(sheet);
}

TEST_F(BodyTraversal, TolerantEntitiesAndNeighbours) {
    BODY* box = kernel_fixtures::make_cuboid();
    const Walk w = Traverse(box);
    // Face coedges come first, four to a face, so index 5 is the second coedge of the second face.
    COEDGE* c = static_cast<COEDGE*>(w.coedges[5]);
    TEDGE* te = nullptr;
    TVERTEX* tv = nullptr;
    ASSERT_TRUE(api_replace_vertex_with_tvertex(static_cast<VERTEX*>(w.vertices[0]), tv).ok());
    // The edge is read from the coedge after the vertex has been replaced, so the call gets the
    // edge as it is at that moment. The tolerant edge itself is not listed below; its two coedges
    // stand for it, which makes 2 + 1 = 3 entries.
    ASSERT_TRUE(api_replace_edge_with_tedge(c->edge(), te).ok());
    ENTITY_LIST tolerant;
    aci_GetTolerantEntityList(box, tolerant);
    ASSERT_EQ(tolerant.iteration_count(), 3);   // the two coedges of the edge, then the vertex
    EXPECT_EQ(static_cast<COEDGE*>(tolerant[0])->edge(), te);
    EXPECT_EQ(static_cast<COEDGE*>(tolerant[1])->edge(), te);
    EXPECT_EQ(tolerant[2], tv);

    // Neighbours: an edge's vertices are met by four faces, a face has four neighbours.
    ENTITY_LIST around;
    EXPECT_TRUE(aci_GetAdjacentEntities(te, around));
    // Two faces meet along the edge and one more touches it at each end: 2 + 1 + 1 = 4.
    EXPECT_EQ(around.iteration_count(), 4);
    FACE* face = static_cast<FACE*>(w.faces[0]);
    ENTITY_LIST next;
    EXPECT_TRUE(aci_GetAdjacentEntities(face, next));
    // Of the six faces of the box, the face itself and the one opposite are left out.
    EXPECT_EQ(next.iteration_count(), 4);
    EXPECT_FALSE(next.contains(face));
    ENTITY_LIST none;
    // A vertex and a body are not accepted as starting entities: the result is false and the list
    // stays as it was.
    EXPECT_FALSE(aci_GetAdjacentEntities(tv, none));
    EXPECT_FALSE(aci_GetAdjacentEntities(box, none));
    EXPECT_TRUE(none.empty());

    ENTITY_LIST faces, subs;
    faces.add(face);
    faces.add(box);   // not a face: skipped
    EXPECT_TRUE(aci_GetFaceSubEntities(faces, subs));
    EXPECT_EQ(subs.iteration_count(), 4 + 4 + 4 + 1);   // vertices, edges, coedges, loop
    api_del_entity(box);
}

}  // namespace

}  // namespace CAE_TEST_FILE
