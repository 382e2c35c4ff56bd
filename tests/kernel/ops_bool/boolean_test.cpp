// Booleans on the entity model: volumes, entity and attribute survival, every Boolean type the
// callers use, non-regularised and split results, imprints, slices, the staged Boolean, and
// failures that leave both bodies as they were, imprints that join two loops of a face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fixtures/body_measures.h"
#include "fixtures/event_probe.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/mut_face_bodies.h"
#include "kernel/api_bracket.h"
#include "kernel/attrib.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/kernel_attribs.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"

namespace CAE_TEST_FILE {

namespace {

using kernel_fixtures::checks_clean;
using kernel_fixtures::count;
using kernel_fixtures::faces_of;
using kernel_fixtures::planar_face_with_normal;
using kernel_fixtures::volume_of;

constexpr double kPi = 3.14159265358979323846;

using kernel_fixtures::event_probe;
using kernel_fixtures::owner_events;
using kernel_fixtures::probe_of;
owner_events& g_ev = kernel_fixtures::g_owner_events;

BODY* moved(BODY* b, double x, double y, double z) {
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector(x, y, z))).ok());
    return b;
}

class BooleanTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        g_ev = owner_events();
    }
};

TEST_F(BooleanTest, CubeMinusCylinderKeepsUntouchedFacesAndConsumesTheTool) {
    BODY* cube = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* cyl = moved(kernel_fixtures::make_cylinder(5, 30), 0, 0, -15);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cyl, nullptr);
    // Probes on every face of the cube: the four sides are untouched, top and bottom get the hole.
    std::vector<FACE*> before = faces_of(cube);
    ASSERT_EQ(before.size(), 6u);
    for (FACE* f : before) new event_probe(f);
    FACE* side = planar_face_with_normal(cube, SPAunit_vector(1, 0, 0));
    FACE* top = planar_face_with_normal(cube, SPAunit_vector(0, 0, 1));
    ASSERT_TRUE(side && top);

    ASSERT_TRUE(api_boolean(cyl, cube, SUBTRACTION).ok());
    EXPECT_NEAR(volume_of(cube), 8000.0 - 20.0 * kPi * 25.0, 1e-6 * 8000.0);
    EXPECT_TRUE(cyl->is_deleted());
    EXPECT_TRUE(checks_clean(cube));
    std::vector<FACE*> after = faces_of(cube);
    EXPECT_EQ(after.size(), 7u);   // six planes and the hole's wall (one or two faces)
    for (FACE* f : before) {
        EXPECT_FALSE(f->is_deleted());
        EXPECT_NE(probe_of(f), nullptr);
    }
    EXPECT_EQ(side, planar_face_with_normal(cube, SPAunit_vector(1, 0, 0)));
    EXPECT_EQ(top, planar_face_with_normal(cube, SPAunit_vector(0, 0, 1)));
    EXPECT_EQ(g_ev.lost, 0);
}

TEST_F(BooleanTest, FacesTheToolSplitsPassTheirAttributesOnBySplitEvents) {
    // A cylinder centred on the cube's +x face cuts that face (and the cube) into two parts.
    BODY* cube = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* cyl = moved(kernel_fixtures::make_cylinder(5, 30), 10, 0, -15);
    FACE* side = planar_face_with_normal(cube, SPAunit_vector(1, 0, 0));
    ASSERT_NE(side, nullptr);
    new event_probe(side);
    ASSERT_TRUE(api_boolean(cyl, cube, SUBTRACTION).ok());
    EXPECT_NEAR(volume_of(cube), 8000.0 - 0.5 * 20.0 * kPi * 25.0, 1e-6 * 8000.0);
    EXPECT_EQ(g_ev.split, 1);
    int probed = 0;
    for (FACE* f : faces_of(cube))
        if (probe_of(f)) ++probed;
    EXPECT_EQ(probed, 2);   // the original face and its new piece
    EXPECT_FALSE(side->is_deleted());
    EXPECT_TRUE(checks_clean(cube));
}

TEST_F(BooleanTest, EveryBooleanTypeOnTwoOverlappingBoxes) {
    // Two 10-cubes overlapping by half along x: union 1500, common 500, difference 500.
    struct row {
        const char* name;
        BOOL_TYPE type;
        double volume;
        int lumps;
        int internal_faces;
    };
    const row rows[] = {
        {"union", UNION, 1500, 1, 0},
        {"intersection", INTERSECTION, 500, 1, 0},
        {"subtraction", SUBTRACTION, 500, 1, 0},
        {"nonreg union", NONREG_UNION, 1500, 1, 2},
        {"nonreg intersection", NONREG_INTERSECTION, 500, 1, 0},
        {"nonreg subtraction", NONREG_SUBTRACTION, 500, 1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        BODY* blank = kernel_fixtures::make_cuboid(10, 10, 10);
        BODY* tool = moved(kernel_fixtures::make_cuboid(10, 10, 10), 5, 0, 0);
        BODY* res = nullptr;
        ASSERT_TRUE(api_boolean(tool, blank, r.type, NDBOOL_KEEP_NEITHER, res).ok());
        EXPECT_EQ(res, blank);
        EXPECT_TRUE(tool->is_deleted());
        EXPECT_EQ(count(blank, topo_filter::LUMP), r.lumps);
        std::vector<FACE*> internal;
        for (FACE* f : faces_of(blank))
            if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE) internal.push_back(f);
        EXPECT_EQ(static_cast<int>(internal.size()), r.internal_faces);
        // Without its internal faces the result is the regularised solid.
        for (FACE* f : internal) ASSERT_TRUE(api_remove_face(f).ok());
        EXPECT_NEAR(volume_of(blank), r.volume, 1e-6 * r.volume);
        EXPECT_TRUE(checks_clean(blank));
    }
}

TEST_F(BooleanTest, SheetSplitCutsABlockIntoTwoLumps) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* disk = nullptr;
    ASSERT_TRUE(api_make_planar_disk(SPAposition(0, 0, 1), SPAunit_vector(0, 0, 1), 20.0, disk).ok());
    FACE* faces[] = {disk};
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_mk_by_faces(nullptr, 1, faces, sheet).ok());
    ASSERT_TRUE(api_boolean(sheet, block, SPLIT).ok());
    EXPECT_EQ(count(block, topo_filter::LUMP), 2);
    EXPECT_NEAR(volume_of(block), 1000.0, 1e-6 * 1000.0);
    int n = 0;
    BODY** parts = nullptr;
    ASSERT_TRUE(api_separate_body(block, n, parts).ok());
    ASSERT_EQ(n, 2);
    EXPECT_EQ(parts[0], block);
    const double v0 = volume_of(parts[0]), v1 = volume_of(parts[1]);
    EXPECT_NEAR(std::min(v0, v1), 400.0, 1e-6 * 400);
    EXPECT_NEAR(std::max(v0, v1), 600.0, 1e-6 * 600);
    EXPECT_TRUE(checks_clean(parts[0]));
    EXPECT_TRUE(checks_clean(parts[1]));
    delete[] parts;
}

TEST_F(BooleanTest, NonRegularisedUnionWithASheetEmbedsItsInnerPart) {
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* disk = nullptr;
    ASSERT_TRUE(api_make_planar_disk(SPAposition(0, 0, 1), SPAunit_vector(0, 0, 1), 20.0, disk).ok());
    FACE* faces[] = {disk};
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_mk_by_faces(nullptr, 1, faces, sheet).ok());
    ASSERT_TRUE(api_boolean(sheet, block, NONREG_UNION).ok());
    EXPECT_TRUE(sheet->is_deleted());
    // One lump: the square of the disk inside the block is an internal face, the rest of the
    // disk a sheet face (double-sided, outside) hanging from the block's sides.
    EXPECT_EQ(count(block, topo_filter::LUMP), 1);
    std::vector<FACE*> internal, outer;
    for (FACE* f : faces_of(block)) {
        if (f->sides() != DOUBLE_SIDED) continue;
        (f->cont() == BOTH_INSIDE ? internal : outer).push_back(f);
    }
    ASSERT_EQ(internal.size(), 1u);
    ASSERT_EQ(outer.size(), 1u);
    double area = 0.0, acc = 0.0;
    ASSERT_TRUE(api_ent_area(internal[0], 1e-6, area, acc).ok());
    EXPECT_NEAR(area, 100.0, 1e-6);
    ASSERT_TRUE(api_ent_area(outer[0], 1e-6, area, acc).ok());
    EXPECT_NEAR(area, kPi * 400.0 - 100.0, 1e-6 * kPi * 400.0);
    EXPECT_NEAR(volume_of(block), 1000.0, 1e-9 * 1000.0);
    EXPECT_TRUE(checks_clean(block));
    // The cells: the two halves of the block, and the sheet outside as a 2-D cell.
    ASSERT_TRUE(api_ct_attach(block).ok());
    ENTITY_LIST in, cells;
    in.add(block);
    ASSERT_TRUE(api_ct_get_all_cells(in, cells).ok());
    int cells3d = 0, cells2d = 0;
    for (ENTITY* c : cells) {
        cells3d += is_CELL3D(c) ? 1 : 0;
        cells2d += is_CELL2D(c) ? 1 : 0;
    }
    EXPECT_EQ(cells3d, 2);
    EXPECT_EQ(cells2d, 1);
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_ct(block, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    ASSERT_TRUE(api_ct_lose_cells(block).ok());
    ASSERT_TRUE(api_remove_face(internal[0]).ok());
    EXPECT_EQ(count(block, topo_filter::FACE), 6 + 4 + 1);   // split sides, and the outer sheet
}

TEST_F(BooleanTest, NonRegularisedUnionOfOpenPiecesSharingEdgesIsOneLump) {
    // An open box (top taken out) and one of its sides unhooked into a sheet of its own: united
    // again without regularising, the side meets the box along its three closed edges.
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_TRUE(api_remove_face(planar_face_with_normal(box, SPAunit_vector(0, 0, 1))).ok());
    BODY* side = nullptr;
    ASSERT_TRUE(api_unhook_face(planar_face_with_normal(box, SPAunit_vector(1, 0, 0)), side).ok());
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(api_boolean(side, box, NONREG_UNION).ok());
    EXPECT_EQ(count(box, topo_filter::LUMP), 1);
    EXPECT_EQ(count(box, topo_filter::FACE), 5);
    ENTITY_LIST coedges;
    api_get_coedges(box, coedges);
    int free = 0;
    for (ENTITY* c : coedges) free += static_cast<COEDGE*>(c)->partner() ? 0 : 1;
    EXPECT_EQ(free, 4);   // only the open top
    // Open pieces that share no edge stay lumps of their own.
    BODY* far = moved(kernel_fixtures::make_cuboid(2, 2, 2), 100, 0, 0);
    ASSERT_TRUE(api_remove_face(planar_face_with_normal(far, SPAunit_vector(0, 0, 1))).ok());
    ASSERT_TRUE(api_boolean(far, box, NONREG_UNION).ok());
    EXPECT_EQ(count(box, topo_filter::LUMP), 2);
}

TEST_F(BooleanTest, KeepFlagsLeaveTheNamedArgumentAlone) {
    BODY* blank = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* tool = moved(kernel_fixtures::make_cuboid(10, 10, 10), 5, 0, 0);
    BODY* res = nullptr;
    ASSERT_TRUE(api_boolean(tool, blank, UNION, NDBOOL_KEEP_BOTH, res).ok());
    ASSERT_NE(res, nullptr);
    EXPECT_NE(res, blank);
    EXPECT_FALSE(tool->is_deleted());
    EXPECT_NEAR(volume_of(res), 1500.0, 1e-6 * 1500);
    EXPECT_NEAR(volume_of(blank), 1000.0, 1e-6 * 1000);
    EXPECT_NEAR(volume_of(tool), 1000.0, 1e-6 * 1000);
}

TEST_F(BooleanTest, DisjointAndEmptyOperands) {
    // Disjoint boxes: the union keeps both as lumps, the intersection is empty.
    BODY* a = kernel_fixtures::make_cuboid(1, 1, 1);
    BODY* b = moved(kernel_fixtures::make_cuboid(1, 1, 1), 5, 0, 0);
    ASSERT_TRUE(api_unite(b, a).ok());
    EXPECT_EQ(count(a, topo_filter::LUMP), 2);
    EXPECT_NEAR(volume_of(a), 2.0, 1e-9);
    BODY* c = moved(kernel_fixtures::make_cuboid(1, 1, 1), 0, 5, 0);
    ASSERT_TRUE(api_intersect(c, a).ok());
    EXPECT_EQ(count(a, topo_filter::FACE), 0);
    // An empty body: a union takes the other's contents, a subtraction of it changes nothing.
    BODY* empty = nullptr;
    ASSERT_TRUE(api_body(empty).ok());
    BODY* d = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_TRUE(api_unite(d, empty).ok());
    EXPECT_NEAR(volume_of(empty), 8.0, 1e-9);
    EXPECT_TRUE(d->is_deleted());
    BODY* none = nullptr;
    ASSERT_TRUE(api_body(none).ok());
    ASSERT_TRUE(api_subtract(none, empty).ok());
    EXPECT_NEAR(volume_of(empty), 8.0, 1e-9);
}

void interrupt_at_boolean(const char* where) {
    if (std::strcmp(where, "boolean") == 0) interrupt_acis("stop");
}

TEST_F(BooleanTest, AFailedBooleanLeavesBothBodiesAsTheyWere) {
    BODY* blank = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* tool = moved(kernel_fixtures::make_cylinder(5, 30), 0, 0, -15);
    new event_probe(blank->lump()->shell()->face());
    const std::vector<FACE*> blank_faces = faces_of(blank);
    const std::vector<FACE*> tool_faces = faces_of(tool);
    const int blank_edges = count(blank, topo_filter::EDGE);

    // Interrupted after the result was applied to the blank: everything rolls back.
    acis_interrupt_checker old = set_acis_interrupt_checker(interrupt_at_boolean);
    EXPECT_THROW(api_boolean(tool, blank, SUBTRACTION), acis_exception);
    set_acis_interrupt_checker(old);
    clear_acis_interrupted();
    // Bad arguments fail before any change.
    EXPECT_FALSE(api_boolean(blank, blank, UNION).ok());
    EXPECT_FALSE(api_boolean(tool, blank, static_cast<BOOL_TYPE>(42)).ok());
    BODY* wire = nullptr;
    SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0)};
    ASSERT_TRUE(api_make_wire(nullptr, 2, pts, wire).ok());
    EXPECT_FALSE(api_boolean(wire, blank, SUBTRACTION).ok());

    for (BODY* b : {blank, tool, wire}) EXPECT_FALSE(b->is_deleted());
    EXPECT_EQ(faces_of(blank), blank_faces);
    EXPECT_EQ(faces_of(tool), tool_faces);
    EXPECT_EQ(count(blank, topo_filter::EDGE), blank_edges);
    EXPECT_NEAR(volume_of(blank), 8000.0, 1e-6 * 8000);
    EXPECT_NEAR(volume_of(tool), kPi * 25.0 * 30.0, 1e-6 * 3000);
    EXPECT_NE(probe_of(blank_faces.front()), nullptr);
    EXPECT_TRUE(checks_clean(blank));
    // The same Boolean then works.
    ASSERT_TRUE(api_boolean(tool, blank, SUBTRACTION).ok());
    EXPECT_NEAR(volume_of(blank), 8000.0 - 20.0 * kPi * 25.0, 1e-6 * 8000.0);
}

TEST_F(BooleanTest, ImprintSplitsFacesOfBothBodiesAndSliceGivesTheGraph) {
    BODY* blank = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* tool = moved(kernel_fixtures::make_cuboid(4, 4, 4), 0, 0, 5);   // pokes through the top
    BODY* graph = nullptr;
    ASSERT_TRUE(api_slice(tool, blank, graph).ok());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(count(graph, topo_filter::EDGE), 4);   // the square where the tool crosses the top
    EXPECT_EQ(count(graph, topo_filter::WIRE), 1);
    logical closed = FALSE;
    ASSERT_TRUE(api_closed_wire(graph, closed).ok());
    EXPECT_TRUE(closed);

    const int faces_before = count(blank, topo_filter::FACE);
    ASSERT_TRUE(api_imprint(tool, blank).ok());
    EXPECT_EQ(count(blank, topo_filter::FACE), faces_before + 1);   // the top holds the square
    EXPECT_NEAR(volume_of(blank), 1000.0, 1e-6 * 1000);
    EXPECT_NEAR(volume_of(tool), 64.0, 1e-6 * 64);
    EXPECT_GT(count(tool, topo_filter::FACE), 6);
    EXPECT_TRUE(checks_clean(blank));
    EXPECT_TRUE(checks_clean(tool));
}

TEST_F(BooleanTest, StagedBooleanImprintsTheSelectedFacePairs) {
    BODY* blank = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* tool = moved(kernel_fixtures::make_cuboid(4, 4, 4), 0, 0, 5);
    FACE* top = planar_face_with_normal(blank, SPAunit_vector(0, 0, 1));
    std::vector<FACE*> tf = faces_of(tool);
    std::vector<FACE*> bf(tf.size(), top);
    outcome result;
    {
        // The caller's bracket, as the imprint code runs it.
        BODY* graph = nullptr;
        int ok = 0;
        ASSERT_TRUE(api_boolean_start(tool, blank).ok());
        ASSERT_TRUE(api_selectively_intersect(static_cast<int>(tf.size()), tf.data(), bf.data()).ok());
        outcome o = api_boolean_start(tool, blank);   // restart, then the same pairs again
        ASSERT_TRUE(o.ok());
        ASSERT_TRUE(api_selectively_intersect(static_cast<int>(tf.size()), tf.data(), bf.data()).ok());
        ENTITY_LIST dummy;
        (void)dummy;
        struct run {
            static outcome go(BODY* tool, BODY* blank, BODY*& graph, int& ok) {
                API_BEGIN
                    graph = sg_bool1_end(tool, blank);
                    if (!graph) sys_error(kernel_err::API_FAILED);
                    ok = imprint_cleanup(tool, blank, graph);
                API_END
                return result;
            }
        };
        result = run::go(tool, blank, graph, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_TRUE(graph->is_deleted());
    }
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(count(blank, topo_filter::FACE), 7);
    EXPECT_EQ(count(tool, topo_filter::FACE), 6);   // the tool is not imprinted
    EXPECT_TRUE(checks_clean(blank));
}

TEST_F(BooleanTest, ImprintJoiningTwoLoopsLeavesOneFaceWithASlit) {
    // A square frame sheet: a wall from its outer boundary into the hole joins the two loops
    // (one face, one loop running along the new edge both ways); a second one divides it.
    BODY* frame = mut_test::LoopsBody({mut_test::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                       mut_test::Polygon({{3, 3}, {7, 3}, {7, 7}, {3, 7}})});
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(api_body_to_2d(frame).ok());
    FACE* face = faces_of(frame)[0];
    double area = 0.0, accy = 0.0;
    ASSERT_TRUE(api_ent_area(face, 1e-9, area, accy).ok());
    auto wall = [](double x0, double x1) {
        FACE* f = kernel_fixtures::polygon_face({{x0, 5, -1}, {x1, 5, -1}, {x1, 5, 1}, {x0, 5, 1}});
        return f ? get_owning_body(f) : nullptr;
    };
    BODY* first = wall(-1, 5);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(api_imprint(first, frame).ok());
    ASSERT_EQ(faces_of(frame).size(), 1u);
    EXPECT_EQ(faces_of(frame)[0], face);
    ASSERT_NE(face->loop(), nullptr);
    EXPECT_EQ(face->loop()->next(), nullptr);
    int slits = 0;
    for (COEDGE* c : coedge_chain(face->loop()->start())) {
        COEDGE* p = c->partner();
        if (!p || p->loop() != face->loop()) continue;
        ++slits;
        EXPECT_EQ(p->edge(), c->edge());
        EXPECT_NE(p->sense(), c->sense());
        EXPECT_EQ(p->partner(), c);
        EXPECT_NEAR(c->edge()->length(), 3.0, 1e-9);
    }
    EXPECT_EQ(slits, 2);   // both coedges of the one new edge
    double slit_area = 0.0;
    ASSERT_TRUE(api_ent_area(face, 1e-9, slit_area, accy).ok());
    EXPECT_NEAR(slit_area, area, 1e-9 * area);
    EXPECT_TRUE(checks_clean(frame));

    BODY* second = wall(5, 11);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(api_imprint(second, frame).ok());
    std::vector<FACE*> halves = faces_of(frame);
    ASSERT_EQ(halves.size(), 2u);
    double total = 0.0;
    for (FACE* f : halves) {
        EXPECT_EQ(f->loop()->next(), nullptr);
        double a = 0.0;
        ASSERT_TRUE(api_ent_area(f, 1e-9, a, accy).ok());
        EXPECT_NEAR(a, area / 2.0, 1e-9 * area);
        total += a;
    }
    EXPECT_NEAR(total, area, 1e-9 * area);
    EXPECT_TRUE(checks_clean(frame));
}

TEST_F(BooleanTest, StagedGraphRecordsWhereItMeetsTheBlankFaceBoundary) {
    // A wall through the middle of the cube's top: its graph edge runs across the top from one
    // side edge to the opposite one.
    BODY* blank = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* tool = moved(kernel_fixtures::make_cuboid(2, 20, 4), 0, 0, 5);
    FACE* top = planar_face_with_normal(blank, SPAunit_vector(0, 0, 1));
    std::vector<FACE*> tf = faces_of(tool);
    std::vector<FACE*> bf(tf.size(), top);
    std::vector<ATTRIB_INTCOED*> records;
    BODY* graph = nullptr;
    ASSERT_TRUE(api_boolean_start(tool, blank).ok());
    ASSERT_TRUE(api_selectively_intersect(static_cast<int>(tf.size()), tf.data(), bf.data()).ok());
    api_bb_begin();
    graph = sg_bool1_end(tool, blank);
    ASSERT_NE(graph, nullptr);
    ENTITY_LIST coedges;
    api_get_coedges(graph, coedges);
    for (ENTITY* c : coedges)
        for (ATTRIB* a = find_attrib(c, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE); a;
             a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE))
            records.push_back(static_cast<ATTRIB_INTCOED*>(a));
    // Two graph edges (x = -1 and x = 1), each ending on the top's edges y = -5 and y = 5.
    EXPECT_EQ(coedges.iteration_count(), 2);
    ASSERT_EQ(records.size(), 4u);
    for (ATTRIB_INTCOED* r : records) {
        EXPECT_EQ(r->face(), top);
        ASSERT_NE(r->meets(), nullptr);
        EXPECT_EQ(static_cast<COEDGE*>(r->meets())->loop()->face(), top);
        EXPECT_EQ(r->flag(), 0);
        const SPAposition mid = static_cast<COEDGE*>(r->meets())->edge()->mid_pos();
        EXPECT_NEAR(std::fabs(mid.y()), 5.0, 1e-9);
    }
    api_bb_end(outcome(), FALSE);
}

}  // namespace

}  // namespace CAE_TEST_FILE
