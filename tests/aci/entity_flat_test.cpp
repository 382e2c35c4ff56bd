// Flat interface of entities: type codes, list copies, closest points, the entity check, Boolean
// marks as persistent ids, named attributes and the stamping of persistent-id names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_caxEntity.h"
#include "app/mem/mem_Alloc.h"
#include "datum_test_start.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Calls the flat, handle-based entity functions on a fresh cuboid and checks status codes, outputs
// and the attributes they leave on kernel entities. A test wraps the body, a face or an edge in a
// handle, makes the call, and reads the effect back through another flat call or straight from the
// kernel. Status 0 means the call went through and 1 that it failed or had nothing to deliver, but
// a named attribute that is not found still gives 0 with a null text. Outputs often start from an
// odd value so that an untouched one can be recognised. Steps within a test build on attributes
// set earlier in it, so their order matters.
class EntityFlat : public ::testing::Test {
protected:
    void SetUp() override {
        datum_test::Start();
        body_ = kernel_fixtures::make_cuboid();
        // A fatal failure in SetUp skips the test body, so the tests can use the members without
        // checking them.
        ASSERT_NE(body_, nullptr);
        ENTITY_LIST faces;
        api_get_faces(body_, faces);
        face_ = static_cast<FACE*>(faces[0]);
    }
    BODY* body_ = nullptr;
    FACE* face_ = nullptr;
};

// An entity can carry several attributes of one name, so this walks from the first match through
// the rest.
int Names(const ENTITY* e, const char* name) {
    int n = 0;
    for (ATTRIB_GEN_NAME* a = find_named_attrib(e, name); a; a = find_next_named_attrib(a)) ++n;
    return n;
}

TEST_F(EntityFlat, IdentityCodes) {
    // The surface is listed twice because the level changes the answer for one and the same
    // entity: 17 at level 0 and 7 at level 1.
    struct Row {
        ENTITY* entity;
        int level, code;
    } rows[] = {
        {body_, 0, 0},
        {face_, 0, 10},
        {face_->geometry(), 0, 17},
        {face_->geometry(), 1, 7},
        {body_->lump(), 0, -1},   // not in the table
        {face_->loop()->start()->start()->geometry(), 0, 1},
    };
    for (const Row& r : rows) {
        cax_ENTITY h = CaxEntity(r.entity);
        // 99 is none of the expected codes, so a call that leaves it untouched fails, also for the
        // lump, where -1 comes with status 0.
        int code = 99;
        EXPECT_EQ(cax_Entity_Identity(&h, r.level, &code), 0);
        EXPECT_EQ(code, r.code) << r.entity->type_name() << " " << r.level;
    }
}

TEST_F(EntityFlat, NamedAttributesByPrefixAndKind) {
    cax_ENTITY h = CaxEntity(face_);
    // A non-null start value shows that the call itself writes the null.
    const char* out = "x";
    EXPECT_EQ(cax_Entity_GetNamedAttribute(&h, nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);   // no named attributes at all

    ASSERT_TRUE(api_add_generic_named_attribute(face_, "first", 3).ok());
    ASSERT_TRUE(api_add_generic_named_attribute(face_, "ATTRIB_XACIS_ID:tag42", SplitKeep, MergeKeepKept, TransIgnore,
                                                CopyCopy)
                    .ok());
    // The text returned is the part of the attribute's name after the prefix: "ATTRIB_XACIS_ID:"
    // leaves "tag42". Asking for the full name leaves an empty text, which differs from the null
    // given when nothing matches.
    EXPECT_EQ(cax_Entity_GetNamedAttribute(&h, "ATTRIB_XACIS_ID:", &out), 0);
    EXPECT_STREQ(out, "tag42");
    EXPECT_EQ(cax_Entity_GetNamedAttribute(&h, "ATTRIB_XACIS_ID:tag42", &out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(cax_Entity_GetNamedAttribute(&h, nullptr, &out), 0);
    EXPECT_STREQ(out, "first");
    EXPECT_EQ(cax_Entity_GetNamedAttribute(&h, "nothing", &out), 0);
    EXPECT_EQ(out, nullptr);

    // Texts: the first attribute of a name decides; the list reads every one.
    cax_Entity_SetStringAttribute(&h, "first", "text");
    EXPECT_EQ(cax_Entity_GetStringAttribute(&h, "first", &out), 0);
    EXPECT_EQ(out, nullptr);   // the first "first" holds an integer
    // Setting a text adds an attribute even if the name is in use, so "label" now exists twice.
    // The single read gives "one", the list both.
    cax_Entity_SetStringAttribute(&h, "label", "one");
    cax_Entity_SetStringAttribute(&h, "label", "two");
    cax_Entity_GetStringAttribute(&h, "label", &out);
    EXPECT_STREQ(out, "one");
    ATTRIB_GEN_NAME* label = find_named_attrib(face_, "label");
    // These actions decide how the text fares in later modelling: it goes to both pieces of a
    // split, all texts stay on a merge, a transform leaves it alone, and a copy of the entity
    // carries it.
    EXPECT_EQ(label->split_owner_action(), SplitCopy);
    EXPECT_EQ(label->merge_owner_action(), MergeKeepAll);
    EXPECT_EQ(label->trans_owner_action(), TransIgnore);
    EXPECT_EQ(label->copy_owner_action(), CopyCopy);
    cax_VoidArray all{};
    cax_Entity_GetStringAttributes(&h, "label", &all);
    ASSERT_EQ(all.count, 2);
    EXPECT_STREQ(static_cast<const char*>(all.items[1]), "two");
    // The array belongs to the caller; the texts in it are not freed.
    mem_Free(all.items);
    cax_Entity_DeleteStringAttribute(&h, "label");
    // One delete call removes both attributes of the name.
    EXPECT_EQ(Names(face_, "label"), 0);

    // Integer names on edges.
    ENTITY_LIST edges;
    api_get_edges(body_, edges);
    cax_EDGE e = CaxEdge(static_cast<EDGE*>(edges[0]));
    int value = -1;
    // For a missing name the status is 1 and the value keeps its -1.
    EXPECT_EQ(cax_Edge_GetIntegerAttributeValue(&e, "sketch_geom_id", &value), 1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(cax_Edge_MarkIntegerAttribute(&e, "sketch_geom_id", 17), 0);
    EXPECT_EQ(cax_Edge_GetIntegerAttributeValue(&e, "sketch_geom_id", &value), 0);
    EXPECT_EQ(value, 17);
}

TEST_F(EntityFlat, ListsCopiesAndBoolMarks) {
    cax_ENTITY h = CaxEntity(body_);
    cax_ENTITY_LIST faces{nullptr, 0};
    EXPECT_EQ(cax_Entity_GetFaces(&h, &faces), 0);
    ASSERT_EQ(faces.count, 6);
    // Duplicates are dropped, the source emptied.
    cax_ENTITY_LIST source = cax_CreateEntityList(3);
    source.items[0] = faces.items[0];
    source.items[1] = faces.items[1];
    source.items[2] = faces.items[0];
    cax_ENTITY_LIST copy{nullptr, 0};
    EXPECT_EQ(cax_Entitylist_Copy(&source, &copy), 0);
    EXPECT_EQ(source.items, nullptr);
    EXPECT_EQ(source.count, 0);
    EXPECT_EQ(copy.count, 2);
    // The source was emptied by the first copy and now serves as the input without items, while
    // the target's two entries must survive.
    EXPECT_EQ(cax_Entitylist_Copy(&source, &copy), 1);   // no items: nothing changes
    EXPECT_EQ(copy.count, 2);
    cax_ENTITY_LIST fromList{nullptr, 0};
    // A face yields itself as its only face, so two faces in give two out.
    EXPECT_EQ(cax_Entity_GetFacesFromEntityList(&copy, &fromList), 0);
    EXPECT_EQ(fromList.count, 2);
    cax_ClearEntityList(&fromList);
    cax_ClearEntityList(&copy);
    cax_ClearEntityList(&faces);

    cax_ENTITY f = CaxEntity(face_);
    cax_PersId id{-5, -5};
    EXPECT_EQ(cax_Entity_GetPersIdFromBoolMark(&f, 4, &id), 1);
    EXPECT_EQ(id.first, -5);
    EXPECT_EQ(cax_Entity_CreateBoolMark(&f, 11, 12, 4), 0);
    // A second pair under the same last argument does not replace the first: the read below still
    // gives 11 and 12. Deleting removes both, as the last read finds nothing.
    EXPECT_EQ(cax_Entity_CreateBoolMark(&f, 21, 22, 4), 0);
    EXPECT_EQ(cax_Entity_GetPersIdFromBoolMark(&f, 4, &id), 0);
    EXPECT_EQ(id.first, 11);
    EXPECT_EQ(id.second, 12);
    EXPECT_EQ(cax_Entity_DeleteBoolMarks(&f, 4), 0);
    EXPECT_EQ(cax_Entity_GetPersIdFromBoolMark(&f, 4, &id), 1);
}

TEST_F(EntityFlat, ClosestPointsAndCells) {
    cax_ENTITY h = CaxEntity(face_);
    cax_Point p{100, 100, 100}, out{7, 7, 7};
    EXPECT_EQ(cax_Entity_FindClosestPoint(&h, &p, &out), 0);
    EXPECT_NE(out.x, 7);

    BODY* block = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(block, nullptr);
    ENTITY_LIST in, cells;
    in.add(block);
    api_ct_get_all_cells(in, cells);
    ASSERT_GT(cells.count(), 0);
    cax_ENTITY cell = CaxEntity(cells[0]);
    // The failing call must bring the nesting depth back to this value; a bracket left open on the
    // error path would show as a difference.
    const int depth = cax_GetApiDepth();
    out = cax_Point{7, 7, 7};
    EXPECT_EQ(cax_Entity_FindClosestPoint(&cell, &p, &out), 1);
    EXPECT_EQ(cax_GetApiDepth(), depth);
    EXPECT_EQ(out.x, 7);
}

TEST_F(EntityFlat, CheckEntityWritesTheWholeReport) {
    namespace fs = std::filesystem;
    const fs::path home = fs::current_path();
    // The report goes to a fixed name in the working folder, so the test moves to a folder of its
    // own. The process id in its name keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("entity_check_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    cax_ENTITY h = CaxEntity(body_);
    cax_ENTITY_LIST list{nullptr, 0};
    char* name = nullptr;
    EXPECT_EQ(cax_Entity_Check_Entity(&h, &list, &name), 0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "./acis_tmp.dbg");
    EXPECT_TRUE(fs::exists(dir / "acis_tmp.dbg"));
    // The name is allocated for the caller, who frees it apart from the list.
    mem_Free(name);
    cax_ClearEntityList(&list);

    // The report file cannot be opened (a folder holds its name): 1, outputs untouched.
    fs::remove(dir / "acis_tmp.dbg");
    // A folder cannot be opened as a file whatever rights the user has, so the failure does not
    // depend on permissions.
    fs::create_directory(dir / "acis_tmp.dbg");
    name = nullptr;
    list = cax_ENTITY_LIST{nullptr, 0};
    EXPECT_EQ(cax_Entity_Check_Entity(&h, &list, &name), 1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(list.items, nullptr);
    // The working folder belongs to the whole process, so it is restored for later tests, and
    // before the temporary one is deleted.
    fs::current_path(home);
    fs::remove_all(dir);
}

TEST_F(EntityFlat, StampPersIdNames) {
    ENTITY_LIST edges;
    api_get_edges(body_, edges);
    EDGE* same = static_cast<EDGE*>(edges[0]);
    EDGE* moved = static_cast<EDGE*>(edges[1]);
    // The first edge gets the same pair twice and the second edge two different pairs. The second
    // name is written only where the pairs differ.
    aci_PersAttrib::Create(same, 5, 7, 5, 7);
    aci_PersAttrib::Create(moved, 5, 7, 5, 3);
    // Old names of both kinds go first.
    api_add_generic_named_attribute(same, "ATTRIB_XACIS_PID", "old");
    cax_ENTITY_LIST list = cax_CreateEntityList(2);
    list.items[0] = same;
    list.items[1] = moved;
    // A name is a pair and the last argument joined by underscores: 5, 7 and 2 give "5_7_2", and
    // the second pair of the moved edge gives "5_3_2".
    EXPECT_EQ(aci_StampPersIdNames(&list, "ATTRIB_XACIS_ID", "ATTRIB_XACIS_PID", 2), 0);
    auto text = [](const ENTITY* e, const char* n) {
        ATTRIB_GEN_NAME* a = find_named_attrib(e, n);
        return a && is_ATTRIB_GEN_STRING(a) ? std::string(static_cast<ATTRIB_GEN_STRING*>(a)->value()) : "";
    };
    EXPECT_EQ(Names(same, "ATTRIB_XACIS_ID"), 1);
    EXPECT_EQ(text(same, "ATTRIB_XACIS_ID"), "5_7_2");
    EXPECT_EQ(Names(same, "ATTRIB_XACIS_PID"), 0);
    EXPECT_EQ(text(moved, "ATTRIB_XACIS_ID"), "5_7_2");
    EXPECT_EQ(text(moved, "ATTRIB_XACIS_PID"), "5_3_2");
    ATTRIB_GEN_NAME* a = find_named_attrib(moved, "ATTRIB_XACIS_PID");
    EXPECT_EQ(a->split_owner_action(), SplitCopy);
    EXPECT_EQ(a->merge_owner_action(), MergeKeepAll);
    EXPECT_EQ(a->trans_owner_action(), TransIgnore);
    EXPECT_EQ(a->copy_owner_action(), CopyCopy);

    // Stamping again replaces the names; they survive a kernel-file round trip.
    EXPECT_EQ(aci_StampPersIdNames(&list, "ATTRIB_XACIS_ID", "ATTRIB_XACIS_PID", 2), 0);
    EXPECT_EQ(Names(same, "ATTRIB_XACIS_ID"), 1);
    for (bool textFile : {true, false}) {
        // Both the text and the binary form of the file have to keep the names.
        BODY* back = datum_test::RestoreBody(datum_test::SaveBody(body_, textFile), textFile);
        ASSERT_NE(back, nullptr);
        int ids = 0, pids = 0;
        ENTITY_LIST backEdges;
        api_get_edges(back, backEdges);
        // The order of edges after a restore is not relied on, so names are counted over all of
        // them: two edges carry "5_7_2", one carries "5_3_2".
        for (ENTITY* e : backEdges) {
            if (text(e, "ATTRIB_XACIS_ID") == "5_7_2") ++ids;
            if (text(e, "ATTRIB_XACIS_PID") == "5_3_2") ++pids;
        }
        EXPECT_EQ(ids, 2) << textFile;
        EXPECT_EQ(pids, 1) << textFile;
    }

    // A kernel error in the bracket (a null entry) rolls every name of the call back: 1.
    cax_ENTITY_LIST broken = cax_CreateEntityList(2);
    // The good entry stands before the null one, so anything written for it before the failure has
    // to be undone.
    broken.items[0] = face_;
    broken.items[1] = nullptr;
    EXPECT_EQ(aci_StampPersIdNames(&broken, "ATTRIB_XACIS_ID", "ATTRIB_XACIS_PID", 9), 1);
    EXPECT_EQ(Names(face_, "ATTRIB_XACIS_ID"), 0);
    cax_ClearEntityList(&broken);
    cax_ClearEntityList(&list);
}

}  // namespace

}  // namespace CAE_TEST_FILE
