// Attribute clean-up on a block: one type and subtype from an entity and its sub-entities,
// brackets opened only when needed, edge seeds by exact name, Boolean-marked faces, parking.
#include <gtest/gtest.h>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_InterfaceState.h"
#include "fixtures/kernel_fixtures.h"
#include "attrib_flat_test_util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

int g_hooks = 0;
// Serves as both the pre-call and the post-call hook, so g_hooks rises whenever a bracket is
// entered or left.
void CountHook() { ++g_hooks; }

// Counts only the marks attached directly to e. An attribute is an entity too, so this also counts
// marks hung on another mark, which the parking test relies on.
int Marks(const ENTITY* e) { return attrib_flat_test::Count<aci_BoolMark>(e); }

int MarksBelow(ENTITY* body) {
    ENTITY_LIST all;
    // The list does not contain the body itself, so its own mark has to be checked separately with
    // Marks(body).
    api_get_entities(body, all, topo_filter::ALL_TOPOLOGY);
    int n = 0;
    for (ENTITY* e : all) n += Marks(e);
    return n;
}

class AttribCleanup : public ::testing::Test {
protected:
    void SetUp() override {
        attrib_flat_test::Start();
        body = kernel_fixtures::make_cuboid(2, 2, 2);
        api_get_faces(body, faces);
        api_get_edges(body, edges);
        api_get_vertices(body, vertices);
    }
    void TearDown() override { api_del_entity(body); }
    // Gives one mark to each of the 6 faces, 12 edges and 8 vertices, 26 in all, and one more to
    // the body.
    void MarkAll() {
        for (ENTITY_LIST* l : {&faces, &edges, &vertices})
            for (ENTITY* e : *l) new aci_BoolMark(e, 1, 2, 3);
        new aci_BoolMark(body, 1, 2, 3);
    }
    BODY* body = nullptr;
    ENTITY_LIST faces, edges, vertices;
};

// Without recursion only the mark of face 0 goes: 26 - 1 = 25. Recursion from face 1 takes its own
// mark plus those of 4 edges and 4 vertices: 25 - 9 = 16. The call also answers true when nothing
// matched.
TEST_F(AttribCleanup, RecursionReachesTheSubEntitiesOfEachKind) {
    const int wpj = AttribWPJ::TypeNumber(), mark = aci_BoolMark::TypeNumber();
    MarkAll();
    EXPECT_TRUE(aci_DeleteAttribs(faces[0], wpj, mark, false));
    EXPECT_EQ(Marks(faces[0]), 0);
    EXPECT_EQ(MarksBelow(body), 6 + 12 + 8 - 1);
    // A face with recursion: its 4 edges and 4 vertices.
    EXPECT_TRUE(aci_DeleteAttribs(faces[1], wpj, mark, true));
    EXPECT_EQ(MarksBelow(body), 6 + 12 + 8 - 2 - 8);
    // Another subtype: nothing.
    EXPECT_TRUE(aci_DeleteAttribs(body, wpj, mark + 1000, true));
    EXPECT_EQ(Marks(body), 1);
    // Subtype -1 matches every subtype of the given type, so this clears the body's mark and the
    // 16 left below it.
    EXPECT_TRUE(aci_DeleteAttribs(body, wpj, -1, true));
    EXPECT_EQ(Marks(body), 0);
    EXPECT_EQ(MarksBelow(body), 0);
}

TEST_F(AttribCleanup, ACellCleansItsFacesAndTheirSubEntities) {
    // Cells exist only after this call; without it there would be no cell to mark.
    ASSERT_TRUE(api_ct_attach(body).ok());
    ENTITY_LIST in, cells;
    in.add(body);
    ASSERT_TRUE(api_ct_get_all_cells(in, cells).ok());
    ASSERT_EQ(cells.iteration_count(), 1);
    MarkAll();
    new aci_BoolMark(cells[0], 1, 2, 3);
    EXPECT_TRUE(aci_DeleteAttribs(cells[0], AttribWPJ::TypeNumber(), -1, true));
    EXPECT_EQ(Marks(cells[0]), 0);
    EXPECT_EQ(MarksBelow(body), 0);
    // Recursion runs downwards only, so the body that owns the cell keeps its mark.
    EXPECT_EQ(Marks(body), 1);
}

TEST_F(AttribCleanup, NoMatchingAttributeOpensNoBracket) {
    // The hooks are process-wide. Both are saved here and put back at the end, so that later tests
    // do not go on counting.
    cax_HookFunc post = aci_GetPostCallHook(), pre = aci_GetPreCallHook();
    cax_ZelInfo_SetFPEFunctions(CountHook, CountHook);
    g_hooks = 0;
    // An attribute of a different type, which the clean-up must neither match nor remove. It makes
    // sure that the entity is not simply empty.
    ATTRIB* other = new ATTRIB_SYS(faces[0]);
    aci_DeleteAttribs(faces[0], AttribWPJ::TypeNumber(), -1, false);   // control: opens a bracket
    EXPECT_GT(g_hooks, 0);
    g_hooks = 0;
    // Looks for a match before opening a bracket, so nothing is opened here, whereas
    // aci_DeleteAttribs above opened one for the same face with nothing to delete.
    aci_DeleteEntityAttribs(faces[0], AttribWPJ::TypeNumber(), -1);
    EXPECT_EQ(g_hooks, 0);
    EXPECT_EQ(find_attrib(faces[0], ATTRIB_SYS_TYPE), other);
    new aci_BoolMark(faces[0], 1, 2, 3);
    aci_DeleteEntityAttribs(faces[0], AttribWPJ::TypeNumber(), -1);
    EXPECT_EQ(Marks(faces[0]), 0);
    cax_ZelInfo_SetFPEFunctions(post, pre);
    EXPECT_TRUE(aci_DeleteGSSLAttribs());
}

// The third value of a mark is the key for which faces are taken. Face 0 has two marks with key 10
// and loses only one; the mark with 5 stays. Face 3 has key 9 and is left alone.
TEST_F(AttribCleanup, TakeMarkedFacesAndParking) {
    new aci_BoolMark(faces[0], 0, 4, 10);
    new aci_BoolMark(faces[0], 0, 5, 10);
    new aci_BoolMark(faces[2], 0, 4, 10);
    new aci_BoolMark(faces[3], 0, 4, 9);
    ENTITY_LIST taken;
    taken.add(faces[2]);
    aci_TakeBoolMarkedFaces(body, taken);
    // Face 2 was in the list beforehand and is not added twice, so only face 0 is new. Its mark is
    // still consumed.
    EXPECT_EQ(taken.iteration_count(), 2);
    EXPECT_EQ(Marks(faces[0]), 1);
    EXPECT_EQ(aci_FindBoolMark(faces[0], 10)->GetValue(1), 5);
    EXPECT_FALSE(aci_HasBoolMark(faces[2], 10));
    EXPECT_TRUE(aci_HasBoolMark(faces[3], 9));

    // Transfer: every system attribute of face 3 goes via a holder (0, 0, 3) onto face 4.
    new aci_BoolMark(faces[3], 7, 7, 7);
    outcome r;
    aci_TransferWPJAttribs(r, faces[3], faces[4]);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(Marks(faces[3]), 0);
    aci_BoolMark* holder = aci_FindBoolMark(faces[4], 3);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetValue(0), 0);
    EXPECT_EQ(holder->GetValue(1), 0);
    // The two marks of face 3, with keys 9 and 7, now hang on the holder and not on face 4, so a
    // search on face 4 finds the holder alone.
    EXPECT_EQ(Marks(holder), 2);
    // Parking uses a holder without an owner: it takes the one mark left on face 0 and keeps the
    // number 6 as its middle value.
    aci_BoolMark* parked = aci_ParkWPJAttribs(faces[0], 6);
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->entity(), nullptr);
    EXPECT_EQ(parked->GetValue(1), 6);
    EXPECT_EQ(Marks(parked), 1);
    EXPECT_EQ(Marks(faces[0]), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
