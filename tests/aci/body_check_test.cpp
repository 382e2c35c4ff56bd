// The kernel check of a body as the meshers see it: levels, the report file, bodies too broken to
// check, invalid cells, soft virtual topology, the meshing marks it leaves; and the failed copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "aci/impl/aci_VirtualTopoProp.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/scratch_folder.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class BodyCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    // The option outlives a test. Resetting it here also works when an ASSERT has ended the test
    // early, so the forced error cannot reach the next one.
    void TearDown() override { api_set_int_option("check_raise_error", 0); }
};

// Looks at faces, coedges and vertices; marks on edges or cells are not counted.
int CountValidMesh(BODY* body) {
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    int n = 0;
    for (const ENTITY_LIST* l : {&faces, &coedges, &vertices})
        for (ENTITY* e : *l)
            if (aci_ValidMesh::Find(e)) ++n;
    return n;
}

// A missing or empty file gives an empty string, which matches no expected line.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The push depth is kept beside the value: a push without its pop can leave the value right and
// still show up as a deeper stack.
struct OptionState {
    int level, output, levelDepth, outputDepth;
    static OptionState Now() {
        option_header* l = find_option("check_level");
        option_header* o = find_option("check_output");
        return {l->count(), o->count(), l->push_depth(), o->push_depth()};
    }
    bool operator==(const OptionState& x) const {
        return level == x.level && output == x.output && levelDepth == x.levelDepth && outputDepth == x.outputDepth;
    }
};

TEST_F(BodyCheck, LevelsReachTheKernelAndOptionsAreRestored) {
    InScratchFolder scratch("body_check");
    BODY* body = kernel_fixtures::make_cuboid();
    // 40 is none of the levels used below (20, 30, 70), so a level left behind by the check would
    // be noticed.
    api_set_int_option("check_level", 40);
    api_set_int_option("check_output", 1);
    const OptionState before = OptionState::Now();
    const struct {
        // A given level of 0 stands for 20; the other two go through as they are.
        int given, used;
    } cases[] = {{0, 20}, {30, 30}, {70, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ENTITY_LIST bad;
        EXPECT_TRUE(aci_CheckBody(body, bad, true, c.given, false));
        // Each round uses another level, so a report left over from the round before would not
        // match.
        EXPECT_EQ(FirstLine("./acis_tmp.dbg"), "check level " + std::to_string(c.used));
        EXPECT_TRUE(OptionState::Now() == before);
    }
    // The file is closed before the return: it can be removed and written again at once.
    std::filesystem::remove("./acis_tmp.dbg");
    ENTITY_LIST bad;
    EXPECT_TRUE(aci_CheckBody(body, bad, false, 0, false));
    EXPECT_FALSE(std::filesystem::exists("./acis_tmp.dbg")) << "no file without file output";

    // A file that cannot be opened: the check still runs.
    std::filesystem::create_directory("./acis_tmp.dbg");
    BODY* other = kernel_fixtures::make_cuboid();
    FACE* foreign = other->lump()->shell()->face();
    // The list goes in with a face of another body. The checked body is sound, so the false result
    // comes from what the list already held, and that face gets its mark like any other entry.
    // Callers who want a verdict on one body must start with an empty list.
    bad.add(foreign);
    EXPECT_FALSE(aci_CheckBody(body, bad, true, 0, false));
    EXPECT_NE(aci_ValidMesh::Find(foreign), nullptr);
    EXPECT_TRUE(OptionState::Now() == before);
    api_del_entity(other);
    api_del_entity(body);
    // Undoes the values 40 and 1 set at the start, so later tests find the options as they were by
    // default.
    find_option("check_level")->reset();
    find_option("check_output")->reset();
}

TEST_F(BodyCheck, BodiesTooBrokenToCheckAndOtherFailures) {
    InScratchFolder scratch("body_check_broken");
    BODY* body = kernel_fixtures::make_cuboid();
    const OptionState before = OptionState::Now();
    for (int error : {8008, 6015}) {
        SCOPED_TRACE(error);
        api_set_int_option("check_raise_error", error);
        // Cleared in each round, so that the number read below comes from this check.
        cax_ClearError();
        ENTITY_LIST bad;
        // With these two errors the check gives up on the whole body: it reports the error and
        // leaves no marks. File output is on, so that the closing of the report on this path is
        // tested too.
        EXPECT_FALSE(aci_CheckBody(body, bad, true, 0, false));
        EXPECT_EQ(aci_GetErrorNumber(), error);
        EXPECT_EQ(CountValidMesh(body), 0);
        EXPECT_TRUE(OptionState::Now() == before) << "options popped on the early return";
        // The report file was closed: removable, and re-created by the next check.
        EXPECT_TRUE(std::filesystem::remove("./acis_tmp.dbg"));
    }
    // Any other error: entity by entity, and a sound body passes.
    api_set_int_option("check_raise_error", 1000);
    ENTITY_LIST bad;
    EXPECT_TRUE(aci_CheckBody(body, bad, false, 0, false));
    EXPECT_TRUE(bad.empty());

    // A displaced vertex: the entity-by-entity check reports coedges, unless they are soft.
    VERTEX* v = body->lump()->shell()->face()->loop()->start()->start();
    const SPAposition p = v->position();
    // Only the point moves, by 0.05 in x. The curves of the edges that meet there stay, so the
    // ends of their coedges no longer fit.
    v->geometry()->set_coords(SPAposition(p.x() + 0.05, p.y(), p.z()));
    auto coedgesIn = [](const ENTITY_LIST& l) {
        int n = 0;
        for (ENTITY* e : l)
            if (e->identity(1) == COEDGE_TYPE) ++n;
        return n;
    };
    EXPECT_FALSE(aci_CheckBody(body, bad, false, 0, false));
    const int reported = coedgesIn(bad);
    // Without at least one reported coedge the two comparisons below would hold without showing
    // anything.
    ASSERT_GT(reported, 0);
    for (ENTITY* e : bad)
        if (e->identity(1) == COEDGE_TYPE && !aci_IsSoftVirtTopo(e)) {
            const int soft = 1;   // a coedge's virtual topology is held by its edge
            // Two coedges share an edge. Once the first has made it soft, the test in the
            // condition is true for the second, and the edge does not get another property.
            new aci_VirtualTopoProp(static_cast<COEDGE*>(e)->edge(), 11, 1, 6, 11, 1, &soft);
        }
    // A fresh list for each run, because a check adds to what the list holds.
    ENTITY_LIST skipped;
    aci_CheckBody(body, skipped, false, 0, true);
    EXPECT_EQ(coedgesIn(skipped), 0);
    ENTITY_LIST kept;
    aci_CheckBody(body, kept, false, 0, false);
    // The same number as before the edges were made soft: the property alone changes nothing, only
    // the last argument makes the check pass over them.
    EXPECT_EQ(coedgesIn(kept), reported);
    api_del_entity(body);
}

// The second cell of the partitioned block turned inside out (its cell faces reversed).
CELL3D* TurnSecondCellInsideOut(BODY* body) {
    // Gives null unless there are exactly two cells. The sense of every cell face in every shell
    // of the second is flipped, while the faces themselves and the other cell stay as they were.
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);
    if (cells.iteration_count() != 2) return nullptr;
    CELL3D* cell = static_cast<CELL3D*>(cells[1]);
    aci_InModifyBracket([&](outcome&) {
        for (CSHELL* s = cell->cshell(); s; s = s->next())
            for (CFACE* f = s->cface(); f; f = f->next()) f->set_sense(f->sense() == FORWARD ? REVERSED : FORWARD);
    });
    return cell;
}

TEST_F(BodyCheck, InvalidCellsAreReportedAndMarked) {
    // A sound block with one cell goes first, to show that having cells is not by itself reported.
    BODY* block = kernel_fixtures::make_block(0, 4);
    ASSERT_TRUE(api_ct_attach(block).ok());
    ENTITY_LIST bad;
    EXPECT_TRUE(aci_CheckBody(block, bad, false, 0, false));
    EXPECT_TRUE(bad.empty());

    BODY* parts = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(parts, nullptr);
    CELL3D* turned = TurnSecondCellInsideOut(parts);
    ASSERT_NE(turned, nullptr);
    ENTITY_LIST cellFaces;
    // The list holds the faces behind the cell faces. Each of them must be reported and marked,
    // though only the cell is wrong.
    ct_cell_faces(turned, cellFaces);
    ENTITY_LIST found;
    EXPECT_FALSE(aci_CheckBody(parts, found, false, 0, false));
    for (ENTITY* f : cellFaces) {
        EXPECT_TRUE(found.contains(f));
        aci_ValidMesh* mark = aci_ValidMesh::Find(f);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->FacetState(), aci_ValidMesh::kFailed);
        EXPECT_FALSE(mark->Attempted());
    }
    api_del_entity(block);
    api_del_entity(parts);
}

TEST_F(BodyCheck, MarkValidMeshResetsExistingMarks) {
    BODY* body = kernel_fixtures::make_cuboid();
    FACE* face = body->lump()->shell()->face();
    COEDGE* coedge = face->loop()->start();
    EDGE* edge = coedge->edge();
    // The mark starts as meshed, so the failed state found below can only come from the call.
    aci_ValidMesh* old = new aci_ValidMesh(face, nullptr, aci_ValidMesh::kMeshed, true, false);
    ENTITY_LIST list;
    list.add(face);
    list.add(coedge);
    list.add(edge);
    aci_MarkValidMesh(list, false);
    // The same object must still be there: an existing mark is changed in place, and only an
    // entity without one, like the coedge, gets a new one.
    EXPECT_EQ(aci_ValidMesh::Find(face), old);
    EXPECT_EQ(old->FacetState(), aci_ValidMesh::kFailed);
    EXPECT_FALSE(old->Attempted());
    EXPECT_TRUE(old->Valid());
    ASSERT_NE(aci_ValidMesh::Find(coedge), nullptr);
    EXPECT_EQ(aci_ValidMesh::Find(edge), nullptr) << "edges are skipped";
    api_del_entity(body);
}

TEST_F(BodyCheck, ReversedBodyLosesItsMeshMarksAndAFailedCopyGivesNoBody) {
    BODY* body = kernel_fixtures::make_cuboid();
    ENTITY_LIST bad;
    for (ENTITY* f = body->lump()->shell()->face(); f; f = static_cast<FACE*>(f)->next()) bad.add(f);
    aci_MarkValidMesh(bad, true);
    ASSERT_GT(CountValidMesh(body), 0);
    ASSERT_TRUE(api_reverse_body(body).ok());
    // With these arguments the body itself comes back and no copy is made, so the marks are
    // counted on the same body that lost them.
    EXPECT_EQ(aci_CopyBody(body, false, false, false, true), body);
    EXPECT_EQ(CountValidMesh(body), 0);

    // A copy the kernel refuses: no body handed back, the given one untouched.
    cax_ClearError();
    // A deleted body serves as a source that the kernel will not copy. The message is compared
    // with its closing blank.
    BODY* lost = kernel_fixtures::make_cuboid();
    ASSERT_TRUE(api_del_entity(lost).ok());
    EXPECT_EQ(aci_CopyBody(lost, true, true, true, true), nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "failed to copy solid ");
    api_del_entity(body);
}

TEST_F(BodyCheck, PlanarityIsThePlacementsVerdict) {
    // The third corner is 0.0005 above the plane of the other three. That is within 0.001
    // whichever plane is chosen. Even the plane that fits best leaves each corner 0.0005 / 4 =
    // 0.000125 away, more than 0.0001, so the second call must say no.
    const SPAposition pts[] = {SPAposition(0, 0, 2), SPAposition(10, 0, 2), SPAposition(10, 10, 2.0005),
                               SPAposition(0, 10, 2)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, TRUE, 4, pts, nullptr, wire).ok());
    EXPECT_TRUE(aci_IsBodyPlanar(wire, 0.001));
    EXPECT_FALSE(aci_IsBodyPlanar(wire, 0.0001)) << "one corner is off the plane by more";
    BODY* block = kernel_fixtures::make_cuboid();
    EXPECT_FALSE(aci_IsBodyPlanar(block, 0.001));
    // A null body is answered with false, the same as a body that is not flat.
    EXPECT_FALSE(aci_IsBodyPlanar(nullptr, 0.001));
    api_del_entity(wire);
    api_del_entity(block);
}

}  // namespace

}  // namespace CAE_TEST_FILE
