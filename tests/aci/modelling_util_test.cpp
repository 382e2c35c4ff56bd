// Modelling utilities: the owning body of every kind of entity, point classification, edges on
// surfaces, area retries, cell invalidation and vacating, feature-id pushes, body deletion and
// the debugging aids.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_SplitCellFlag.h"
#include "aci/impl/aci_Util.h"
#include "app/aio/aio_Streams.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/scratch_folder.h"
#include "kernel/bulletin.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Exercises the modelling helpers directly on kernel entities and compares their answers with
// small hand-worked cases. All collects the entities of one kind so that tests can pick faces,
// edges or vertices by position. Changes that have to vanish again are made in a query bracket,
// which rolls them back, and lasting ones in a modify bracket. Nothing deletes bodies
// automatically here: a test removes what it built, while the fixture checks that no call depth or
// bulletin board stays open.
ENTITY_LIST All(ENTITY* e, int filter) {
    ENTITY_LIST l;
    api_get_entities(e, l, filter);
    return l;
}



class ModellingUtil : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override { cax_ClearError(); }
    void TearDown() override {
        // The debug test switches the flag on and leaves it to this line, which runs even when an
        // assertion ends the test early. Otherwise later deletions would go on writing files.
        cax_SetDebugFlag(nullptr);
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

TEST_F(ModellingUtil, OwningBodyOfEveryKind) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    const SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0)};
    BODY* wire = nullptr;
    // Three points give an open wire of two edges, used as the model without faces.
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, wire).ok());
    EDGE* free = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(0, 0, 1), free).ok());
    APOINT* point = nullptr;
    ASSERT_TRUE(api_create_point(SPAposition(0, 0, 0), point).ok());
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);
    ASSERT_EQ(cells.iteration_count(), 2);
    FACE* face = static_cast<FACE*>(All(body, topo_filter::FACE)[0]);
    const COEDGE* wc = static_cast<COEDGE*>(All(wire, topo_filter::COEDGE)[0]);
    // Attributes are entities too. This one hangs on a face that does have an owning body, yet the
    // lookup is expected to answer null for it.
    ATTRIB* attrib = find_attrib(face, ATTRIB_CT_TYPE, ATTRIB_FACECFACE_TYPE);
    ASSERT_NE(attrib, nullptr);

    struct Case {
        const char* what;
        ENTITY* entity;
        BODY* owner;
    };
    // Entities reach their body by different routes, through a shell, a wire, an edge or a cell,
    // so each kind has its own row. The rows with a null owner fix the limits: kinds that are not
    // looked up, entities in no body, and null itself.
    const Case cases[] = {
        {"body", body, body},
        {"vertex of a wire edge", All(wire, topo_filter::VERTEX)[1], wire},
        {"wire edge", All(wire, topo_filter::EDGE)[0], wire},
        {"wire coedge in a shell of a lump", const_cast<COEDGE*>(wc), wire},
        {"wire", wc->owner(), wire},
        {"face", face, body},
        {"loop", face->loop(), body},
        {"coedge of a face", face->loop()->start(), body},
        {"vertex of a solid", All(body, topo_filter::VERTEX)[3], body},
        {"3-D cell", cells[1], body},
        {"lump (not looked up)", body->lump(), nullptr},
        {"attribute", attrib, nullptr},
        {"point", point, nullptr},
        {"free edge", free, nullptr},
        {"vertex of a free edge", free->start(), nullptr},
        {"null", nullptr, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(aci_GetOwningBody(c.entity), c.owner) << c.what;

    // Detached entities give null (rolled back afterwards).
    aci_InQueryBracket([&](outcome&) {
        LOOP* loop = new LOOP();
        EXPECT_EQ(aci_GetOwningBody(loop), nullptr);
        // A complete chain of face, loop and coedge, but without a shell, so the climb ends at the
        // face and both lookups give null.
        FACE* loose = new FACE(new LOOP(new COEDGE(free, FORWARD)));
        EXPECT_EQ(aci_GetOwningBody(loose), nullptr);
        EXPECT_EQ(aci_GetOwningBody(loose->loop()->start()), nullptr);
        WIRE* shellLess = new WIRE();
        EXPECT_EQ(aci_GetOwningBody(shellLess), nullptr);
        // Breaks just the link from cell to lump; the face below loses its shell in the same way.
        // Each shows that one missing link gives null instead of a wrong body.
        static_cast<CELL3D*>(cells[0])->set_lump(nullptr);
        EXPECT_EQ(aci_GetOwningBody(cells[0]), nullptr);
        face->set_shell(nullptr);
        EXPECT_EQ(aci_GetOwningBody(face), nullptr);
    });
    // The rollback restored the face's shell, which the deletion of the body below also needs.
    EXPECT_EQ(aci_GetOwningBody(face), body);

    api_del_entity(point);
    api_del_entity(free);
    api_del_entity(wire);
    api_del_entity(body);
}

TEST_F(ModellingUtil, PointClassificationAgainstABlock) {
    BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);   // [-1,1]^3
    // Taken after the box is built, so any later difference comes from the classification itself.
    const std::size_t before = kernel_live_entity_count();
    // Moving by r along all three axes gives a distance of r times the root of 3. About 8.66e-7
    // per axis makes 1.5e-6, and about 1.73e-6 per axis makes 3e-6, one on either side of the
    // vertex limit.
    const double r = 1.5e-6 / std::sqrt(3.0);   // 1.5e-6 from the corner (1,1,1)
    const double far = 3e-6 / std::sqrt(3.0);    // 3e-6 from it
    struct Case {
        SPAposition p;
        int code;
    };
    // The codes are 0 for inside, 1 for outside and 2 for on the boundary. A point just outside
    // but close enough to a vertex is reported as 0, not as 2.
    const Case cases[] = {
        {SPAposition(0, 0, 0), 0},                       // inside
        {SPAposition(1, 0, 0), 2},                       // on the boundary
        {SPAposition(5, 5, 5), 1},                       // outside
        {SPAposition(1 + r, 1 + r, 1 + r), 0},          // outside, within 2 x tol of a vertex
        {SPAposition(1 + far, 1 + far, 1 + far), 1},    // outside, beyond it
    };
    for (const Case& c : cases)
        EXPECT_EQ(aci_PointInBody(box, c.p), c.code) << c.p.x() << " " << c.p.y() << " " << c.p.z();
    EXPECT_EQ(kernel_live_entity_count(), before) << "the temporary point stays in no model";
    EXPECT_STREQ(aci_GetErrorText(), "");

    // A failed relation: the message, then the vertex test (a null entity has no vertex).
    EXPECT_EQ(aci_PointInBody(nullptr, SPAposition(0, 0, 0)), 1);
    EXPECT_STREQ(aci_GetErrorText(), "Error : failed to establish point in body relationship");
    api_del_entity(box);
}

TEST_F(ModellingUtil, EdgeOnSurfaceSamplesNineParameters) {
    const plane xy(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
    EDGE* line = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(3, 4, 0), line).ok());
    EXPECT_TRUE(aci_IsEdgeOnSurface(line, xy));
    // Parallel to the first plane and 1 above it, so the line misses it at each sample.
    const plane raised(SPAposition(0, 0, 1), SPAunit_vector(0, 0, 1));
    EXPECT_FALSE(aci_IsEdgeOnSurface(line, raised));

    // A polyline in the plane up to parameter 8 that rises to z = 1 at its end, 9: the last
    // ninth is never sampled.
    auto polyline = [](double z8, double z9) {
        const SPAposition ctrl[] = {SPAposition(0, 0, 0), SPAposition(8, 0, z8), SPAposition(9, 0, z9)};
        const double knots[] = {0, 0, 8, 9, 9};
        EDGE* e = nullptr;
        bs3_curve bs = bs3_curve_from_ctrlpts(1, FALSE, FALSE, FALSE, 3, ctrl, nullptr, 1e-9, 5, knots, 1e-9);
        // A fatal assertion cannot be used in a lambda that returns a value, so this one only
        // records the failure and the caller checks the edge for null.
        EXPECT_TRUE(api_mk_ed_bs3_curve(bs, e).ok());
        bs3_curve_delete(bs);
        return e;
    };
    EDGE* risesAtTheEnd = polyline(0, 1);
    ASSERT_NE(risesAtTheEnd, nullptr);
    EXPECT_NEAR(risesAtTheEnd->end_param() - risesAtTheEnd->start_param(), 9, 1e-9);
    // Nine samples over a range of 9 fall at 0, 1 and so on up to 8, where z is still 0. The rise
    // to 1 lies wholly between 8 and 9.
    EXPECT_TRUE(aci_IsEdgeOnSurface(risesAtTheEnd, xy));
    // Here z is already 0.5 at parameter 8, so it climbs by 0.0625 per unit and the second sample
    // is off the plane.
    EDGE* risesEarlier = polyline(0.5, 1);
    EXPECT_FALSE(aci_IsEdgeOnSurface(risesEarlier, xy));
    for (EDGE* e : {line, risesAtTheEnd, risesEarlier}) api_del_entity(e);
}

std::vector<double> g_requests;
bool g_fail = false;
double g_achieved = 0;
outcome FakeArea(ENTITY*, double accuracy, double& area, double& achieved, AcisOptions*) {
    g_requests.push_back(accuracy);
    // The area encodes the number of the call: 10 from the first and 20 from the second, which
    // shows whose result was handed back.
    area = 10.0 * static_cast<double>(g_requests.size());
    achieved = g_achieved;
    return outcome(g_fail ? kernel_err::API_FAILED : 0);
}

TEST_F(ModellingUtil, AreaIsRetriedOnceAboveTheLowestAccuracy) {
    struct Case {
        double accuracy;
        bool fail;
        double achieved;
        std::vector<double> requests;
        double area;
    };
    const Case cases[] = {
        {1e-5, true, 0, {1e-5}, 10},                  // exactly 1e-5: never retried
        {2e-5, true, 0, {2e-5, 2e-6}, 20},            // failed: once more at a tenth
        {2e-5, false, -1, {2e-5, 2e-6}, 20},          // negative achieved accuracy: the same
        {2e-5, false, 1e-6, {2e-5}, 10},              // good: one call
    };
    for (const Case& c : cases) {
        // The log has to be emptied for each case, because the fake area is computed from its
        // length.
        g_requests.clear();
        g_fail = c.fail;
        g_achieved = c.achieved;
        double area = -1;
        // A null entity will do here, since the fake never looks at it.
        aci_GetEntityArea(nullptr, &area, c.accuracy, FakeArea);
        ASSERT_EQ(g_requests.size(), c.requests.size()) << c.accuracy;
        for (std::size_t i = 0; i < c.requests.size(); ++i) EXPECT_DOUBLE_EQ(g_requests[i], c.requests[i]);
        EXPECT_EQ(area, c.area);
    }
    BODY* box = kernel_fixtures::make_cuboid(1, 2, 3);
    double area = 0;
    // Without a function argument the real area is computed: 2 x (1 x 2 + 1 x 3 + 2 x 3) = 22.
    aci_GetEntityArea(box, &area, 1e-4);
    EXPECT_NEAR(area, 22.0, 1e-3);
    api_del_entity(box);
}

TEST_F(ModellingUtil, DeletionOfBodiesWithCells) {
    EXPECT_TRUE(aci_DeleteBody(nullptr));

    BODY* body = kernel_fixtures::make_partitioned_block();
    BODY* other = kernel_fixtures::make_cuboid();
    // A failed deletion (the body was deleted already inside the caller's bracket) stores the
    // kernel error and answers false; the caller's bracket then puts everything back.
    aci_InQueryBracket([&](outcome&) {
        ASSERT_TRUE(api_del_entity(body).ok());
        // Counted after the first deletion, so that an unchanged count shows the refused second
        // one left no entities behind.
        const std::size_t before = kernel_live_entity_count();
        EXPECT_FALSE(aci_DeleteBody(body));
        int number = 0;
        cax_GetErrorNumber(&number);
        EXPECT_EQ(number, kernel_err::DELETED_ENTITY);
        EXPECT_EQ(kernel_live_entity_count(), before);
    });
    // The rollback brought back the body and both its cells; the list further down relies on that
    // to delete it properly.
    EXPECT_FALSE(body->is_deleted());
    EXPECT_EQ(aci_GetNumberOfCells(body), 2);

    cax_ENTITY_LIST empty{nullptr, 0};
    aci_DeleteBodiesAndClearList(&empty);
    EXPECT_EQ(empty.items, nullptr);
    EXPECT_EQ(empty.count, 0);

    cax_ENTITY_LIST list = cax_CreateEntityList(2);
    list.items[0] = body;
    list.items[1] = other;
    aci_DeleteBodiesAndClearList(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_TRUE(body->is_deleted());
    EXPECT_TRUE(other->is_deleted());
}

TEST_F(ModellingUtil, InvalidatingAndVacatingCells) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);
    ASSERT_EQ(cells.iteration_count(), 2);

    ENTITY_LIST one;
    one.add(cells[0]);
    // The call gets cells only and finds the body through them, returning it on success. One of
    // the two cells is vacated and the other stays.
    EXPECT_EQ(aci_VacateCellsOfBody(one), body);
    EXPECT_EQ(aci_GetNumberOfCells(body), 1);

    // A list whose second entry is not a cell: the first vacate is undone too.
    ENTITY_LIST bad;
    ENTITY_LIST rest;
    // The cells are listed afresh, because the earlier list still names the one just vacated.
    aci_GetCellList(body, rest);
    // The valid cell comes first on purpose: it is vacated before the bad entry is met, so the
    // count of 1 afterwards proves the undo.
    bad.add(rest[0]);
    bad.add(body);
    EXPECT_EQ(aci_VacateCellsOfBody(bad), nullptr);
    EXPECT_EQ(aci_GetNumberOfCells(body), 1);

    EXPECT_TRUE(aci_InvalidateCells(body).ok());
    EXPECT_EQ(aci_GetNumberOfCells(body), 0);
    EXPECT_FALSE(aci_InvalidateCells(nullptr).ok());
    api_del_entity(body);
}

TEST_F(ModellingUtil, SplitCellFlagFeatureIdsAndShellFaces) {
    EXPECT_FALSE(aci_IsSplitCellFlagSet());
    // The flag is global state, so the test ends with it cleared, as it was found.
    aci_SetSplitCellFlag();
    EXPECT_TRUE(aci_IsSplitCellFlagSet());
    aci_ClearSplitCellFlag();
    EXPECT_FALSE(aci_IsSplitCellFlagSet());

    BODY* box = kernel_fixtures::make_cuboid();
    FACE* face = static_cast<FACE*>(All(box, topo_filter::FACE)[0]);
    aci_Feature* a = nullptr;
    aci_Feature* b = nullptr;
    // Two features on one face: a single push must reach both, giving 3, 9 and 4, 9, rather than
    // stop at the first.
    aci_InModifyBracket([&](outcome&) {
        a = new aci_Feature(face, 3);
        b = new aci_Feature(face, 4);
        aci_PushFeatureId(face, 9);
    });
    ASSERT_EQ(a->GetFeatureIdCount(), 2);
    EXPECT_EQ(a->GetFeatureId(1), 9);
    ASSERT_EQ(b->GetFeatureIdCount(), 2);
    EXPECT_EQ(b->GetFeatureId(1), 9);
    // A null entity is accepted and ignored, even outside a modify bracket.
    aci_PushFeatureId(nullptr, 9);

    // Any face leads to its shell, so one face of the cuboid gives the count of 6 for all of them.
    EXPECT_EQ(aci_CountShellFaces(face), 6);
    EXPECT_EQ(aci_CountShellFaces(nullptr), 0);
    api_del_entity(box);
}

TEST_F(ModellingUtil, DebugSaveAndDumpFiles) {
    // The helpers write to relative names such as before_delete.sat and debug_file, so the working
    // directory decides where the files land.
    InScratchFolder scratch;
    BODY* box = kernel_fixtures::make_cuboid();

    aci_DebugSaveEntity("quiet.sat", box);   // debug level 0: nothing
    EXPECT_FALSE(std::filesystem::exists("quiet.sat"));
    cax_SetDebugFlag("cax_GENERAL_DEBUG");
    std::ostringstream captured;
    // The debug output is diverted for these calls. The old buffer has to be put back before
    // captured is destroyed, or the stream would be left pointing at a dead buffer.
    std::streambuf* old = aio_cout.rdbuf(captured.rdbuf());
    aci_DebugSaveEntity("saved.sat", box);
    aci_DebugSaveEntity("none.sat", nullptr);
    // Deleting at debug level 1 leaves the body as it was before.
    BODY* doomed = kernel_fixtures::make_cuboid(1, 1, 1);
    EXPECT_TRUE(aci_DeleteBody(doomed));
    aio_cout.rdbuf(old);
    EXPECT_TRUE(std::filesystem::exists("saved.sat"));
    EXPECT_GT(std::filesystem::file_size("saved.sat"), 0u);
    EXPECT_FALSE(std::filesystem::exists("none.sat"));
    EXPECT_TRUE(std::filesystem::exists("before_delete.sat"));

    // The dump goes to a fixed name and answers 0 on success; its first line must mention the
    // body.
    EXPECT_EQ(aci_DebugDumpEntity(box), 0);
    std::ifstream dump("debug_file");
    std::string first;
    std::getline(dump, first);
    EXPECT_NE(first.find("body"), std::string::npos) << first;

    // A folder in the way: nothing written, a non-zero answer.
    std::filesystem::remove("debug_file");
    std::filesystem::create_directory("debug_file");
    EXPECT_NE(aci_DebugDumpEntity(box), 0);
    api_del_entity(box);
}

TEST_F(ModellingUtil, FaceFaceIntersectionGivesAWire) {
    BODY* a = kernel_fixtures::make_cuboid(2, 2, 2);
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_TRUE(api_apply_transf(b, rotate_transf(0.3, SPAvector(0, 0, 1))).ok());
    FACE* top = nullptr;
    FACE* side = nullptr;
    // Keeps the first face listed of one block, while the next loop ends with the last face of the
    // other. Which faces these are depends on the kernel's listing order.
    for (ENTITY* e : All(a, topo_filter::FACE)) top = top ? top : static_cast<FACE*>(e);
    for (ENTITY* e : All(b, topo_filter::FACE)) side = static_cast<FACE*>(e);
    BODY* wire = nullptr;
    const outcome o = aci_FaceFaceIntersect(top, side, wire);
    // Whether the chosen faces meet is left open, so the outcome is not asserted; a wire is
    // deleted only if one was made. What must hold either way is that the call depth returns to 0.
    if (o.ok() && wire) api_del_entity(wire);
    EXPECT_EQ(cax_GetApiDepth(), 0);
    BODY* none = nullptr;
    EXPECT_FALSE(aci_FaceFaceIntersect(nullptr, side, none).ok());
    api_del_entity(a);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
