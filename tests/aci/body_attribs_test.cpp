// Attribute clean-up over a body: translator attributes, mesh marks, the system's attributes by
// subtype, feature ids pushed over a body and the body's entity arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyAttribs.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_DatumHolder.h"
#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_RefNodeHolder.h"
#include "aci/impl/aci_ValidMesh.h"
#include "app/mem/mem_Alloc.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/attrib.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Passing -1 as the subtype takes every subtype, so a count of 0 then means that no attribute of
// this family is left on the entity.
int CountOf(const ENTITY* e, int subtype) {
    int n = 0;
    for (ATTRIB* a = find_attrib(e, AttribWPJ::TypeNumber(), subtype); a;
         a = find_next_attrib(a, AttribWPJ::TypeNumber(), subtype))
        ++n;
    return n;
}

// Compares the whole name, so "WPJ_PART_NAME" is not found through "WPJ_PART_NAMEX". The type test
// comes first because other attributes on the chain have no name to ask for.
ATTRIB_GEN_NAME* Named(const ENTITY* e, const char* name) {
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (is_ATTRIB_GEN_NAME(a) && std::string(static_cast<ATTRIB_GEN_NAME*>(a)->name()) == name)
            return static_cast<ATTRIB_GEN_NAME*>(a);
    return nullptr;
}

ENTITY_LIST Get(ENTITY* body, int filter) {
    ENTITY_LIST l;
    api_get_entities(body, l, filter);
    return l;
}

// Cells are attached to the first lump only. A null body is handed on for the caller's own check.
BODY* BlockWithCell() {
    BODY* body = kernel_fixtures::make_block(0, 10);
    if (body) api_ct_attach_cells(body->lump());
    return body;
}

// Reads the first feature attribute alone, with its ids in stored order; an entity without one
// gives an empty list.
std::vector<int> Ids(const ENTITY* e) {
    std::vector<int> out;
    if (ATTRIB* a = find_attrib(e, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber())) {
        const aci_Feature* f = static_cast<aci_Feature*>(a);
        for (int i = 0; i < f->GetFeatureIdCount(); ++i) out.push_back(f->GetFeatureId(i));
    }
    return out;
}

class BodyAttribs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

TEST_F(BodyAttribs, ImportedAttributesGoByNameAndTheSystemsAttributesGoToo) {
    BODY* body = BlockWithCell();
    ASSERT_NE(body, nullptr);
    ENTITY* face = Get(body, topo_filter::FACE).first();
    // The pairs tell a match by beginning from a match of the whole name. "ATTRIB_XACIS_IDENT"
    // stays because it begins like "ATTRIB_XACIS_ID:7", while one more letter is enough to lose
    // "WPJ_PART_NAMEX" and "ATTRIB_XACIS_PIDX". The empty name must go as well.
    struct Case {
        const char* name;
        bool stays;
    } cases[] = {{"ATTRIB_XACIS_ID:7", true}, {"ATTRIB_XACIS_IDENT", true}, {"DUD_PART_NAME", true},
                 {"WPJ_PART_NAME", true},     {"ATTRIB_XACIS_PNAME", true}, {"WPJ_PART_NAMEX", false},
                 {"ATTRIB_XACIS_PIDX", false}, {"", false},                  {"something_else", false}};
    ATTRIB* base = nullptr;
    aci_InModifyBracket([&](outcome&) {
        for (const Case& c : cases) new ATTRIB_GEN_NAME(face, c.name);
        base = new ATTRIB(face);
        // The system's attributes everywhere: body, shells, cells, faces, coedges, edges, vertices.
        ENTITY_LIST all = Get(body, topo_filter::ALL_TOPOLOGY);
        // The body and its cells are added by hand so that they are covered whatever the filter
        // gives; the list keeps an entity only once.
        all.add(body);
        ENTITY_LIST bodies, cells;
        bodies.add(body);
        api_ct_get_all_cells(bodies, cells);
        for (ENTITY* c = cells.first(); c; c = cells.next()) all.add(c);
        for (ENTITY* e = all.first(); e; e = all.next()) new aci_Feature(e, 3);
    });
    ASSERT_NE(base, nullptr);
    ENTITY_LIST list;
    list.add(body);
    aci_DeleteImportedAttribs(list);

    for (const Case& c : cases) EXPECT_EQ(Named(face, c.name) != nullptr, c.stays) << "\"" << c.name << "\"";
    // The plain attribute is looked for by its type name along the chain. The pointer kept in base
    // is not followed, as its attribute should be deleted by now.
    for (ATTRIB* a = face->attrib(); a; a = a->next()) EXPECT_STRNE(a->type_name(), "attrib");
    ENTITY_LIST all = Get(body, topo_filter::ALL_TOPOLOGY);
    all.add(body);
    ENTITY_LIST bodies, cells;
    bodies.add(body);
    api_ct_get_all_cells(bodies, cells);
    // The cell has to survive. It hangs on its lump by an attribute too, so a clean-up that took
    // all attributes would lose it.
    EXPECT_EQ(cells.count(), 1);
    for (ENTITY* c = cells.first(); c; c = cells.next()) EXPECT_EQ(CountOf(c, -1), 0) << "cell";
    // The cells were checked in the loop before, as this list holds only the topology and the
    // body.
    for (ENTITY* e = all.first(); e; e = all.next())
        if (!is_LUMP(e) && !is_LOOP(e)) {   // lumps and loops are not visited
            EXPECT_EQ(CountOf(e, -1), 0) << e->type_name();
        }

    ENTITY_LIST none;
    aci_DeleteImportedAttribs(none);   // nothing to do
    api_del_entity(body);
}

TEST_F(BodyAttribs, MeshMarksStayOnEdgesAndCellsAndFacePointsGoWithEverySubtype) {
    BODY* body = BlockWithCell();
    ASSERT_NE(body, nullptr);
    ENTITY* face = Get(body, topo_filter::FACE).first();
    ENTITY* coedge = Get(body, topo_filter::COEDGE).first();
    ENTITY* vertex = Get(body, topo_filter::VERTEX).first();
    ENTITY* edge = Get(body, topo_filter::EDGE).first();
    ENTITY_LIST bodies, cells;
    bodies.add(body);
    api_ct_get_all_cells(bodies, cells);
    ENTITY* cell = cells.first();
    aci_InModifyBracket([&](outcome&) {
        // One mark goes on each kind of entity, so that the counts below show for each kind
        // whether it was visited.
        for (ENTITY* e : {face, coedge, vertex, edge, cell}) new aci_ValidMesh(e, nullptr, 1, true, true);
        new ATTRIB_GEN_NAME(face, "wpj_face_point");
        new aci_BackPointer(face, nullptr, false, nullptr);
    });
    // Takes the marks of faces, coedges and vertices only. Those of the edge and the cell stay,
    // and so does the named face point.
    aci_DeleteMeshAttribs(body, false);
    const int mesh = aci_ValidMesh::TypeNumber();
    EXPECT_EQ(CountOf(face, mesh), 0);
    EXPECT_EQ(CountOf(coedge, mesh), 0);
    EXPECT_EQ(CountOf(vertex, mesh), 0);
    EXPECT_EQ(CountOf(edge, mesh), 1);
    EXPECT_EQ(CountOf(cell, mesh), 1);
    EXPECT_NE(Named(face, "wpj_face_point"), nullptr);

    // With one subtype asked for, the face point stays although the last argument is true. It goes
    // only with the call for every subtype below, which also takes the edge's mark that the first
    // call had left.
    EXPECT_TRUE(aci_DeleteWPJAttribs(body, aci_BackPointer::TypeNumber(), true));
    EXPECT_EQ(CountOf(face, aci_BackPointer::TypeNumber()), 0);
    EXPECT_NE(Named(face, "wpj_face_point"), nullptr);
    aci_DeleteWPJAttribs(body, -1, true);
    EXPECT_EQ(Named(face, "wpj_face_point"), nullptr);
    EXPECT_EQ(CountOf(edge, -1), 0);

    // The list form: face points only of members that are faces.
    aci_InModifyBracket([&](outcome&) { new ATTRIB_GEN_NAME(face, "wpj_face_point"); });
    ENTITY_LIST members;
    members.add(body);
    // The faces of a listed body are not looked up: with the body alone in the list the face point
    // stays, and it goes once the face itself is a member.
    EXPECT_TRUE(aci_DeleteWPJAttribsOfList(members, -1, true));
    EXPECT_NE(Named(face, "wpj_face_point"), nullptr);
    members.add(face);
    // The last argument is false here and the face point still goes, so that argument does not
    // decide about it.
    aci_DeleteWPJAttribsOfList(members, -1, false);
    EXPECT_EQ(Named(face, "wpj_face_point"), nullptr);
    api_del_entity(body);
}

// The edge is reached from both of its coedges. A push that did not notice this would leave 1, 5,
// 5 on it instead of 1, 5. Starting each entity with id 1 also shows that the new id is added
// behind the old ones.
TEST_F(BodyAttribs, FeatureIdsArePushedOnceOnEachEntityAndOnTheHolders) {
    BODY* body = BlockWithCell();
    ASSERT_NE(body, nullptr);
    COEDGE* coedge = static_cast<COEDGE*>(Get(body, topo_filter::COEDGE).first());
    EDGE* edge = coedge->edge();
    COEDGE* partner = coedge->partner();
    ASSERT_NE(partner, nullptr);
    aci_DatumHolder* datums = nullptr;
    aci_RefNodeHolder* nodes = nullptr;
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : {static_cast<ENTITY*>(edge), static_cast<ENTITY*>(coedge), static_cast<ENTITY*>(partner)})
            new aci_Feature(e, 1);
        // The holders hang on the body as attributes and carry feature ids of their own, so a walk
        // over the topology alone would miss them.
        datums = new aci_DatumHolder(body);
        nodes = new aci_RefNodeHolder(body);
        new aci_Feature(datums, 1);
        new aci_Feature(nodes, 1);
    });
    aci_PushFeatureIds(body, 5);
    EXPECT_EQ(Ids(edge), (std::vector<int>{1, 5}));
    EXPECT_EQ(Ids(coedge), (std::vector<int>{1, 5}));
    EXPECT_EQ(Ids(partner), (std::vector<int>{1, 5}));
    EXPECT_EQ(Ids(datums), (std::vector<int>{1, 5}));
    EXPECT_EQ(Ids(nodes), (std::vector<int>{1, 5}));
    api_del_entity(body);
}

TEST_F(BodyAttribs, EntityArraysOfAWireAndOfABlockWithItsCell) {
    struct Case {
        BODY* body;
        int cells, faces, coedges, vertices;
    };
    const SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, wire).ok());
    // Three points make an open wire of two edges with one coedge each, hence 2 coedges and 3
    // vertices. In the block, 6 faces with 4 coedges each make 24.
    const Case cases[] = {{wire, 0, 0, 2, 3}, {BlockWithCell(), 1, 6, 24, 8}};
    for (const Case& c : cases) {
        // The counts start at -1 so that one left unset cannot pass for a true 0.
        int n[4] = {-1, -1, -1, -1};
        ENTITY** arrays[4] = {};
        aci_FillAcisPointers(c.body, &n[0], &n[1], &n[2], &n[3], &arrays[0], &arrays[1], &arrays[2], &arrays[3]);
        EXPECT_EQ(n[0], c.cells);
        EXPECT_EQ(n[1], c.faces);
        EXPECT_EQ(n[2], c.coedges);
        EXPECT_EQ(n[3], c.vertices);
        for (int k = 0; k < 4; ++k) {
            // A kind that does not occur gives a null array and not an empty one, as with the
            // cells and faces of the wire.
            EXPECT_EQ(arrays[k] == nullptr, n[k] == 0);
            for (int i = 0; i < n[k]; ++i) EXPECT_NE(arrays[k][i], nullptr);
            if (k == 1 && n[k] > 0) {
                EXPECT_TRUE(is_FACE(arrays[k][0]));
            }
            // The arrays belong to the caller, the entities in them to the body. They are released
            // before the body is deleted.
            mem_Free(arrays[k]);
        }
        api_del_entity(c.body);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
