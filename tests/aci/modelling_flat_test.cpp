// Flat interface of the modelling settings and whole-body services: stream-to-disk values and
// evaluation caches, deletion of bodies and lists of bodies, topology lists, generic integer
// attributes, body transforms, Boolean marks with persistent ids, persistent and feature ids.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_Boolean.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxModelingOps.h"
#include "attrib_test_util.h"
#include "modelling_flat_fixture.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/kernel_start.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Runs the flat calls for settings and whole bodies against small kernel fixtures, then checks the
// returned status, the handle or list passed in, and the kernel entities behind it. Bodies go in
// through handles made by Cax, and Keep leaves their deletion to the fixture. The tests on
// persistent ids and Boolean marks collect the marked entities once and read the same pointers
// again after each later call, so those calls must leave the topology alone. Settings and hooks
// outlive a single test, so a test that changes them puts them back at its end.
class ModellingFlat : public ModellingFlatTest {};

// Faces, coedges and vertices of the body, then its 3-D cells.
std::vector<ENTITY*> Marked(BODY* body) {
    std::vector<ENTITY*> out;
    for (ENTITY* f : attrib_test::Faces(body)) {
        out.push_back(f);
        for (COEDGE* c : attrib_test::FaceCoedges(static_cast<FACE*>(f))) out.push_back(c);
    }
    for (ENTITY* v : attrib_test::Vertices(body)) out.push_back(v);
    for (CELL3D* c : kernel_fixtures::cells3d_of(body)) out.push_back(c);
    return out;
}

// Marks come back in chain order. The tests index this vector, so they rely on the first mark
// created being the first one found.
std::vector<aci_BoolMark*> Marks(const ENTITY* e) {
    std::vector<aci_BoolMark*> out;
    for (aci_BoolMark* m = aci_BoolMark::First(e); m; m = aci_BoolMark::Next(m)) out.push_back(m);
    return out;
}

// The hooks are installed as plain function pointers, which cannot capture anything, so their
// counts have to live at namespace scope.
int g_pre = 0;
int g_post = 0;
void Pre() { ++g_pre; }
void Post() { ++g_post; }

// ---------------------------------------------------------------------------------------------

TEST_F(ModellingFlat, SettingsAreStoredAndReturned) {
    int limit = 0;
    EXPECT_EQ(cax_Modeling_GetStreamToDiskLimit(&limit), 0);
    EXPECT_EQ(limit, 512) << "default before any setting";
    int on = -1;
    EXPECT_EQ(cax_Modeling_GetStreamToDisk(&on), 0);
    EXPECT_EQ(on, 0);
    // Any non-zero value counts as on: 5 goes in and 1 is read back.
    EXPECT_EQ(cax_Modeling_SetStreamToDisk(5), 0);
    cax_Modeling_GetStreamToDisk(&on);
    EXPECT_EQ(on, 1) << "stored as a bool";
    EXPECT_EQ(cax_Modeling_SetStreamToDiskLimit(64), 0);
    cax_Modeling_GetStreamToDiskLimit(&limit);
    EXPECT_EQ(limit, 64);
    // Put the defaults back. The check for 512 above would fail if this test ran a second time in
    // the same process with 64 still stored.
    cax_Modeling_SetStreamToDisk(0);
    cax_Modeling_SetStreamToDiskLimit(512);

    // The run mode stays 1 in both states; only the size tells them apart, 96 when on and 2 when
    // off. Off comes last, so the caches are left small.
    for (int state : {1, 0}) {
        EXPECT_EQ(cax_Modeling_SetEvalCache(state), 0);
        EXPECT_EQ(get_ic_global_cache_run_mode(), 1);
        EXPECT_EQ(get_ss_global_cache_run_mode(), 1);
        EXPECT_EQ(get_ic_global_cache_size(), state ? 96 : 2);
        EXPECT_EQ(get_ss_global_cache_size(), state ? 96 : 2);
    }
}

TEST_F(ModellingFlat, DeleteAndClearList) {
    // Deleting through a handle without a body succeeds, whereas the queries further down answer 1
    // for the same kind of handle.
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Modeling_Delete(&none), 0);
    EXPECT_EQ(none.body, nullptr);

    // The body is kept although the test deletes it: TearDown asks is_deleted() first, so it is
    // not deleted twice, and a failed check here still leaves it to be cleaned up.
    BODY* celled = Keep(kernel_fixtures::make_partitioned_block());
    ASSERT_NE(celled, nullptr);
    cax_BODY h = Cax(celled);
    EXPECT_EQ(cax_Modeling_Delete(&h), 0);
    EXPECT_EQ(h.body, nullptr);
    EXPECT_TRUE(celled->is_deleted());

    cax_ENTITY_LIST empty{nullptr, 0};
    EXPECT_EQ(cax_Modeling_ClearList(&empty), 0);
    EXPECT_EQ(empty.items, nullptr);
    EXPECT_EQ(empty.count, 0);

    BODY* a = Keep(kernel_fixtures::make_cuboid());
    BODY* b = Keep(kernel_fixtures::make_cylinder());
    ENTITY_LIST two;
    two.add(a);
    two.add(b);
    cax_ENTITY_LIST list{nullptr, 0};
    Cax(two, &list);
    // This call deletes the bodies and also releases the array, leaving null and 0, so no
    // cax_ClearEntityList follows as it does for lists that were only queried.
    EXPECT_EQ(cax_Modeling_ClearList(&list), 0);
    EXPECT_TRUE(a->is_deleted());
    EXPECT_TRUE(b->is_deleted());
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST_F(ModellingFlat, TopologyListsAndStreamToDisk) {
    BODY* box = Keep(kernel_fixtures::make_cuboid());
    cax_BODY h = Cax(box);
    struct Case {
        int (*query)(cax_BODY*, cax_ENTITY_LIST*);
        int count;
    };
    // The three queries share one signature, so a table of function pointers covers them. A cuboid
    // has 6 faces, 12 edges and 8 vertices.
    for (const Case& c : {Case{cax_Modeling_GetFaces, 6}, Case{cax_Modeling_GetEdges, 12},
                          Case{cax_Modeling_GetVertices, 8}}) {
        cax_ENTITY_LIST out{nullptr, 0};
        EXPECT_EQ(c.query(&h, &out), 0);
        EXPECT_EQ(out.count, c.count);
        cax_ClearEntityList(&out);
    }
    cax_BODY none{nullptr};
    cax_ENTITY_LIST out{nullptr, 0};
    // A handle without a body gives status 1 and leaves the list empty, so there is nothing to
    // release afterwards.
    EXPECT_EQ(cax_Modeling_GetFaces(&none, &out), 1);
    EXPECT_EQ(out.count, 0);

    EXPECT_EQ(cax_Modeling_StreamToDisk(&h), 0);
    EXPECT_EQ(kernel_fixtures::count(box, topo_filter::FACE), 6) << "only recomputable data goes";
    EXPECT_EQ(cax_Modeling_StreamToDisk(&none), 1);
}

TEST_F(ModellingFlat, IntegerAttributeFromIntegerOrText) {
    BODY* box = Keep(kernel_fixtures::make_cuboid());
    // Attributes are model changes and are made inside a modify bracket. Each constructor takes
    // the box as its owner, which is why the new pointers are not stored.
    aci_InModifyBracket([&](outcome&) {
        new ATTRIB_GEN_STRING(box, "text", "42");
        new ATTRIB_GEN_INTEGER(box, "number", 7);
        new ATTRIB_GEN_REAL(box, "real", 2.5);
        new ATTRIB_GEN_STRING(box, "empty", "");
    });
    cax_ENTITY h = Cax(static_cast<ENTITY*>(box));
    struct Case {
        const char* name;
        int status;
        int value;
    };
    // The value -5 marks an output that was not written: on status 1 the caller's integer must
    // stay as it was. Text "42" is converted to 42, while the real 2.5 is refused rather than
    // truncated.
    for (const Case& c : {Case{"text", 0, 42}, Case{"number", 0, 7}, Case{"real", 1, -5}, Case{"empty", 1, -5},
                          Case{"missing", 1, -5}}) {
        int value = -5;
        EXPECT_EQ(cax_Modeling_GetIntegerAttribute(&h, c.name, &value), c.status) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(ModellingFlat, TransformsAreFoldedIntoTheGeometry) {
    // Reads the vertex points directly, without applying a body transform, so the expected numbers
    // appear only if the transform really went into the geometry. Elements 0 to 2 are the low
    // corner, 3 to 5 the high corner.
    auto box = [&](BODY* b) {
        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (ENTITY* e : attrib_test::Vertices(b)) {
            const SPAposition p = static_cast<VERTEX*>(e)->geometry()->coords();
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p.coordinate(i));
                hi[i] = std::max(hi[i], p.coordinate(i));
            }
        }
        return std::vector<double>{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
    };
    BODY* b = Keep(kernel_fixtures::make_block(0, 10));
    cax_BODY h = Cax(b);
    // Zeroed, then given ones on the diagonal, this is the identity. The translation sits in the
    // last column, so m[0][3] = 5 moves x from [0, 10] to [5, 15].
    cax_Transform shift{};
    for (int i = 0; i < 4; ++i) shift.m[i][i] = 1;
    shift.m[0][3] = 5;
    EXPECT_EQ(cax_Modeling_PositionBody(&h, &shift, nullptr), 0);
    EXPECT_EQ(b->transform(), nullptr);
    std::vector<double> bb = box(b);
    EXPECT_NEAR(bb[0], 5, 1e-9);
    EXPECT_NEAR(bb[3], 15, 1e-9);

    // Scaling is about the origin, so the earlier shift doubles too: x goes from [5, 15] to [10,
    // 30] and z from [0, 10] to [0, 20]. The volume grows by 2 cubed, from 1000 to 8000.
    EXPECT_EQ(cax_Modeling_Scale(&h, 2.0), 0);
    bb = box(b);
    EXPECT_NEAR(bb[0], 10, 1e-9);
    EXPECT_NEAR(bb[5], 20, 1e-9);
    EXPECT_NEAR(kernel_fixtures::volume_of(b), 8000.0, 1e-6);

    cax_Point origin{0, 0, 0};
    cax_Vector nx{1, 0, 0};
    // Reflection in the plane x = 0 turns [10, 30] into [-30, -10]; the old high end becomes the
    // new low end.
    EXPECT_EQ(cax_Modeling_Mirror(&h, &origin, &nx), 0);
    bb = box(b);
    EXPECT_NEAR(bb[0], -30, 1e-9);
    EXPECT_NEAR(bb[3], -10, 1e-9);
}

TEST_F(ModellingFlat, BoolMarksCarryPersIdsAndKind) {
    BODY* b = Keep(kernel_fixtures::make_partitioned_block());
    ASSERT_NE(b, nullptr);
    cax_BODY h = Cax(b);
    // One face without persistent id, everything else numbered.
    FACE* bare = static_cast<FACE*>(attrib_test::Faces(b)[0]);
    EXPECT_EQ(cax_Modeling_AddPersIds(&h, 0, 0), 0);
    // The id is taken off after the whole body was numbered, because AddPersIds would otherwise
    // number this face as well. The set on the body is there so that the strip below has a set to
    // remove.
    aci_InModifyBracket([&](outcome&) {
        aci_PersAttrib* id = aci_PersAttrib::Find(bare);
        bare->remove_attrib(id);
        id->lose();
        new aci_Set(b, 4, 1, 1);
    });
    // Two kinds on the same entities: the second call must add a mark beside the first, not
    // replace it, giving values 1001 and then 1002.
    EXPECT_EQ(cax_Modeling_CreateBoolMarksWithPersId(&h, 1001), 0);
    EXPECT_EQ(cax_Modeling_CreateBoolMarksWithPersId(&h, 1002), 0);
    const std::vector<ENTITY*> entities = Marked(b);
    // Without 3-D cells Marked would return a shorter list and the loops below would pass without
    // testing any cell.
    ASSERT_FALSE(kernel_fixtures::cells3d_of(b).empty());
    for (ENTITY* e : entities) {
        const std::vector<aci_BoolMark*> marks = Marks(e);
        ASSERT_EQ(marks.size(), 2u) << e->type_name();
        // Looking up with false does not number the entity: the bare face still yields 0, which
        // its marks repeat.
        const cax_PersId id = aci_PersAttrib::GetEntityPersId(e, false);
        EXPECT_EQ(marks[0]->GetValue(0), id.first);
        EXPECT_EQ(marks[0]->GetValue(1), id.second);
        EXPECT_EQ(marks[0]->GetValue(2), 1001);
        EXPECT_EQ(marks[1]->GetValue(2), 1002);
        if (e != bare) {
            EXPECT_NE(id.first, 0) << e->type_name();
        }
    }
    EXPECT_EQ(Marks(bare)[0]->GetValue(0), 0);
    EXPECT_EQ(Marks(bare)[0]->GetValue(1), 0);

    // The strip keeps only the marks of the kind: persistent ids, sets and other marks go.
    EXPECT_EQ(cax_Modeling_DeleteWPJAttrsExceptBoolMarkType(&h, 1001), 0);
    EXPECT_EQ(aci_Set::FirstSet(b), nullptr);
    for (ENTITY* e : entities) {
        if (is_COEDGE(e)) continue;   // coedges keep their attributes for the Boolean's marks
        EXPECT_EQ(aci_PersAttrib::Find(e), nullptr) << e->type_name();
        ASSERT_EQ(Marks(e).size(), 1u) << e->type_name();
        EXPECT_EQ(Marks(e)[0]->GetValue(2), 1001);
    }
    // Coedges are not skipped in this check, so the call has to clear the marks that the strip
    // left on them too.
    EXPECT_EQ(cax_Modeling_DeleteBoolMarks(&h), 0);
    for (ENTITY* e : entities) EXPECT_TRUE(Marks(e).empty()) << e->type_name();

    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Modeling_CreateBoolMarksWithPersId(&none, 1), 1);
    EXPECT_EQ(cax_Modeling_DeleteBoolMarks(&none), 1);
    EXPECT_EQ(cax_Modeling_DeleteWPJAttrsExceptBoolMarkType(&none, 1), 1);
}

TEST_F(ModellingFlat, BoolMarksFollowTheFacesThroughABoolean) {
    // The blank's top face is cut in two by a slot across it: both pieces carry the mark of the
    // face they came from.
    BODY* blank = Keep(kernel_fixtures::make_block(0, 10));
    // The tool is not handed to Keep because the Boolean consumes it, as the null handle after the
    // call confirms.
    BODY* tool = kernel_fixtures::make_cuboid(2, 20, 4);   // x in [-1, 1], z in [-2, 2]
    ASSERT_NE(tool, nullptr);
    cax_BODY hb = Cax(blank), ht = Cax(tool);
    // Moving the tool by (5, 5, 10) puts it at x in [4, 6], y in [-5, 15] and z in [8, 12]. It
    // overshoots the block in y, so the 2 deep slot runs right across and leaves top pieces over x
    // in [0, 4] and [6, 10].
    cax_Transform place{};
    for (int i = 0; i < 4; ++i) place.m[i][i] = 1;
    place.m[0][3] = 5;
    place.m[1][3] = 5;
    place.m[2][3] = 10;
    cax_Modeling_PositionBody(&ht, &place, nullptr);
    // Ids must exist before the marks are made, since a mark copies the id its entity has at that
    // moment.
    cax_Modeling_AddPersIds(&hb, 0, 0);
    FACE* top = kernel_fixtures::planar_face_with_normal(blank, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    // Taken before the Boolean, because the face is cut there and its pieces are recognised only
    // by this id in their marks.
    const cax_PersId topId = aci_PersAttrib::GetEntityPersId(top, false);
    EXPECT_EQ(cax_Modeling_CreateBoolMarksWithPersId(&hb, 1001), 0);
    EXPECT_EQ(cax_Modeling_CreateBoolMarksWithPersId(&ht, 1002), 0);
    int valid = 0;
    // The tool goes first and the blank second; the result is read from the blank's handle
    // afterwards.
    ASSERT_EQ(cax_Modeling_Boolean(&ht, &hb, 1, 1, 0, 0, &valid), 0) << cax_GetErrorString();
    EXPECT_EQ(ht.body, nullptr);
    int topPieces = 0;
    for (ENTITY* f : attrib_test::Faces(hb.body)) {
        aci_BoolMark* m = aci_FindBoolMark(f, 1001);
        if (m && m->GetValue(0) == topId.first && m->GetValue(1) == topId.second) ++topPieces;
        EXPECT_TRUE(m || aci_FindBoolMark(f, 1002)) << "every face came from one of the bodies";
    }
    EXPECT_EQ(topPieces, 2);
}

TEST_F(ModellingFlat, PersIdsAreKeptAndRunWithoutHooks) {
    BODY* b = Keep(kernel_fixtures::make_partitioned_block());
    ASSERT_NE(b, nullptr);
    cax_BODY h = Cax(b);
    cax_ZelInfo_SetFPEFunctions(&Post, &Pre);
    // Counting starts after the hooks are in place, so only calls made from here on can change the
    // totals.
    g_pre = g_post = 0;
    EXPECT_EQ(cax_Modeling_AddPersIds(&h, 0, 0), 0);
    EXPECT_EQ(g_pre, 0) << "no hook even as the outermost call";
    EXPECT_EQ(g_post, 0);
    const std::vector<ENTITY*> entities = Marked(b);
    // Snapshot of the ids by position; later loops compare entities[i] with ids[i], so both
    // vectors must keep the same order.
    std::vector<cax_PersId> ids;
    for (ENTITY* e : entities) {
        ids.push_back(aci_PersAttrib::GetEntityPersId(e, false));
        EXPECT_NE(ids.back().first, 0) << e->type_name();
        // Fatal on purpose, since the loops below dereference this attribute for each entity.
        ASSERT_NE(aci_ModOp::Find(e), nullptr);
    }
    // Again, under a new operation number: ids stay; with the flag only the marks move on.
    aci_ModOp::SetCurrent(41);
    EXPECT_EQ(cax_Modeling_AddPersIds(&h, 0, 0), 0);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const cax_PersId id = aci_PersAttrib::GetEntityPersId(entities[i], false);
        EXPECT_EQ(id.first, ids[i].first);
        EXPECT_EQ(id.second, ids[i].second);
        EXPECT_NE(aci_ModOp::Find(entities[i])->Value(), aci_ModOp::CurrentValue());
    }
    // The last argument is the flag: with 1 the operation marks take the current value while the
    // ids stay as they were.
    EXPECT_EQ(cax_Modeling_AddPersIds(&h, 0, 1), 0);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(aci_PersAttrib::GetEntityPersId(entities[i], false).first, ids[i].first);
        EXPECT_EQ(aci_ModOp::Find(entities[i])->Value(), aci_ModOp::CurrentValue());
    }
    EXPECT_EQ(cax_Modeling_PushFeatureIds(&h, 9), 0);
    EXPECT_EQ(g_pre + g_post, 0);
    // The hooks are not tied to this test, so they are removed before another test makes a call
    // that would run them.
    cax_ZelInfo_SetFPEFunctions(nullptr, nullptr);
}

TEST_F(ModellingFlat, FeatureIdsAreAppended) {
    BODY* b = Keep(kernel_fixtures::make_cuboid());
    FACE* f = static_cast<FACE*>(attrib_test::Faces(b)[0]);
    aci_Set* set = nullptr;
    // The lambda captures by reference so that the pointer to the new set is still at hand for the
    // checks after the bracket closes.
    aci_InModifyBracket([&](outcome&) { set = new aci_Set(f, 3, 1, 1); });
    cax_BODY h = Cax(b);
    // The push is given the body but reaches the set on one of its faces. Ids are appended in call
    // order, so 3 grows to 3, 8 and then 3, 8, 12.
    EXPECT_EQ(cax_Modeling_PushFeatureIds(&h, 8), 0);
    EXPECT_EQ(cax_Modeling_PushFeatureIds(&h, 12), 0);
    ASSERT_EQ(set->GetFeatureIdCount(), 3);
    EXPECT_EQ(set->GetFeatureId(0), 3);
    EXPECT_EQ(set->GetFeatureId(1), 8);
    EXPECT_EQ(set->GetFeatureId(2), 12);
}

}  // namespace

}  // namespace CAE_TEST_FILE
