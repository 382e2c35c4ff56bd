// Cellular topology through Booleans: regular Booleans across the partition, boxes touching
// along an edge or at a corner, boxes united one after another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <algorithm>
#include <thread>
#include <vector>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/touching_boxes.h"
#include "kernel/cells/cells_fixture.h"
#include "kernel/api_bracket.h"
#include "kernel/bulletin.h"
#include "kernel/cells/ct_api.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/save_restore.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

namespace {

using namespace cells_fixture;

// Counts the losses of the cells it is put on.
int g_cell_losses = 0;
class cell_probe : public ATTRIB {
    ENTITY_FUNCTIONS(cell_probe, ATTRIB, 1, 6111, "cell_probe")
public:
    explicit cell_probe(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    void lose() override {
        ++g_cell_losses;
        ATTRIB::lose();
    }
};

// Regular Booleans on the block partitioned at x = 4 (cells attached): the result stays one lump
// with its internal face, each cell keeps its entity when material of it is left, a cell left
// without material goes from its lump's list (its attributes hear the loss), and the cells check
// clean.
TEST_F(CellsTest, RegularBooleansThroughThePartitionKeepOneLumpAndItsCells) {
    constexpr double kPi = 3.14159265358979323846;
    struct row {
        const char* name;
        BOOL_TYPE type;
        double x0, x1, y0, y1, z0, z1;   // a box tool; x1 < x0: a cylinder of radius 2 along x
        double left, right;              // cell volumes after; right < 0: one cell is left
    };
    const row rows[] = {
        {"groove", SUBTRACTION, 2, 6, -1, 11, 8, 12, 400 - 40, 600 - 40},
        {"hole", SUBTRACTION, -1, -2, 0, 0, 0, 0, 400 - 4 * 4 * kPi, 600 - 4 * 6 * kPi},
        {"bump", UNION, 6, 8, 3, 7, 9, 13, 400, 600 + 24},
        // The bump joins the material on both sides of the partition: one cell, the partition a
        // fin inside it.
        {"bridge", UNION, 2, 6, 3, 7, 9, 13, 1000 + 4 * 4 * 3, -1},
        {"common", INTERSECTION, 1, 7, 2, 8, 2, 8, 3 * 36, 3 * 36},
        {"right cell", SUBTRACTION, 4, 12, -1, 11, -1, 11, 400, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        g_cell_losses = 0;
        BODY* b = split_block({4.0});
        ASSERT_TRUE(api_ct_attach(b).ok());
        CELL3D* left = cell_at(b, 2, 5, 5);
        CELL3D* right = cell_at(b, 8, 5, 5);
        ASSERT_TRUE(left && right);
        new cell_probe(left);
        new cell_probe(right);
        BODY* tool = nullptr;
        if (r.x1 < r.x0) {
            tool = kernel_fixtures::make_cylinder(2, 12);   // along z from z = 0
            ASSERT_TRUE(api_apply_transf(tool, rotate_transf(kPi / 2, SPAvector(0, 1, 0)) *
                                                   translate_transf(SPAvector(-1, 5, 5)))
                            .ok());
        } else {
            tool = kernel_fixtures::make_cuboid(r.x1 - r.x0, r.y1 - r.y0, r.z1 - r.z0);
            ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2,
                                                                          (r.z0 + r.z1) / 2)))
                            .ok());
        }
        ASSERT_TRUE(api_boolean(tool, b, r.type).ok());
        EXPECT_EQ(lump_count(b), 1);
        EXPECT_EQ(check_faults(b), 0);
        EXPECT_TRUE(kernel_fixtures::checks_clean(b));
        ATTRIB_CELL* a = find_cell_attrib(b->lump());
        ASSERT_NE(a, nullptr);
        if (r.right > 0) {
            EXPECT_FALSE(left->is_deleted());
            EXPECT_NEAR(volume(left), r.left, 1e-6 * r.left);
            EXPECT_EQ(a->count_cells(), 2);
            EXPECT_FALSE(right->is_deleted());
            EXPECT_NEAR(volume(right), r.right, 1e-6 * r.right);
            EXPECT_EQ(g_cell_losses, 0);
            FACE* mid = internal_face(b);
            ASSERT_NE(mid, nullptr);
            EXPECT_EQ((std::set<CELL*>{back_cell(mid), front_cell(mid)}), (std::set<CELL*>{left, right}));
        } else {
            // The cell that bounded most of the region stays; the other is gone.
            ASSERT_EQ(a->count_cells(), 1);
            CELL* kept = a->cell();
            EXPECT_TRUE(kept == left || kept == right);
            EXPECT_TRUE((kept == left ? right : left)->is_deleted());
            EXPECT_EQ(g_cell_losses, 1);
            EXPECT_NEAR(volume(static_cast<CELL3D*>(kept)), r.left, 1e-6 * r.left);
        }
    }
}

// Boxes that touch along an edge or at a corner: the union leaves a lump of each box, the edge or
// corner shared, and each lump gets one cell of its own box (its walk across the shared edge once
// reached the other lump's faces: two cells of all twelve faces, 2000 each); one shell running
// round both boxes, as a file of such a part brings it, closes round the edge the four faces
// meet along and is one cell of both.
TEST_F(CellsTest, BoxesTouchingAlongAnEdgeOrAtACornerGetACellOfEachClosedPiece) {
    struct Case {
        const char* what;
        BODY* body;
        int lumps;
        std::vector<double> volumes;   // of the cells, smallest first
        SPAposition in_a, in_b;        // inside the first box, inside the second
    };
    const Case cases[] = {
        {"united along an edge", touching_boxes::along_an_edge(true), 2, {1000, 1000}, {5, 5, 5}, {15, 15, 5}},
        {"one shell round both", touching_boxes::along_an_edge(false), 1, {2000}, {5, 5, 5}, {15, 15, 5}},
        {"united at a corner", touching_boxes::at_a_corner(), 2, {1000, 1000}, {5, 5, 5}, {15, 15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body, nullptr);
        EXPECT_EQ(lump_count(c.body), c.lumps);
        ASSERT_TRUE(api_ct_attach(c.body).ok());
        std::vector<CELL3D*> cells = cells_of(c.body);
        std::vector<double> volumes;
        for (CELL3D* cell : cells) {
            volumes.push_back(volume(cell));
            // A cell bounds faces of its own lump only, each once.
            std::set<FACE*> seen;
            for (CSHELL* sh = cell->cshell(); sh; sh = sh->next())
                for (CFACE* f = sh->cface(); f; f = f->next()) {
                    EXPECT_EQ(f->face()->shell()->lump(), cell->lump());
                    EXPECT_TRUE(seen.insert(f->face()).second);
                }
        }
        std::sort(volumes.begin(), volumes.end());
        ASSERT_EQ(volumes.size(), c.volumes.size());
        for (std::size_t i = 0; i < volumes.size(); ++i) EXPECT_NEAR(volumes[i], c.volumes[i], 1e-6 * c.volumes[i]);
        EXPECT_EQ(check_faults(c.body), 0);
        if (c.lumps > 1) {
            EXPECT_TRUE(kernel_fixtures::checks_clean(c.body));
        }
        CELL3D* a = cell_at(c.body, c.in_a.x(), c.in_a.y(), c.in_a.z());
        CELL3D* b = cell_at(c.body, c.in_b.x(), c.in_b.y(), c.in_b.z());
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a == b, cells.size() == 1);
    }
}

// One shell round two boxes whose second is turned inside out: round the edge the four faces
// meet along, the coedges no longer alternate, the shell does not close there (taken whole it
// would be a cell of no volume), and of the two boxes only the first is material.
TEST_F(CellsTest, AShellThatDoesNotCloseRoundItsPinchedEdgeIsNotOneCell) {
    BODY* b = touching_boxes::along_an_edge(false, true);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(api_ct_attach(b).ok());
    const std::vector<CELL3D*> cells = cells_of(b);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(volume(cells[0]), 1000.0, 1e-6 * 1000.0);
    EXPECT_EQ(classify(cells[0], 5, 5, 5), point_inside);
    EXPECT_EQ(classify(cells[0], 15, 15, 5), point_outside);
    EXPECT_EQ(check_faults(b), 0);
}

// A third box overlapping the second of two that touch along an edge, joined without
// regularising: the first box, the second less the third, their common part and the third less
// the second, cells whose volumes add up to the union's.
TEST_F(CellsTest, AThirdBoxOverlappingOneOfTwoTouchingAlongAnEdgeGivesCellsThatAddUp) {
    for (bool united : {true, false}) {
        SCOPED_TRACE(united ? "united along an edge" : "one shell round both");
        BODY* b = touching_boxes::along_an_edge(united);
        ASSERT_NE(b, nullptr);
        BODY* third = touching_boxes::box(15, 25, 15, 25, 0, 10);
        ASSERT_NE(third, nullptr);
        ASSERT_TRUE(api_boolean(third, b, NONREG_UNION).ok());
        ASSERT_TRUE(api_ct_attach(b).ok());
        EXPECT_EQ(check_faults(b), 0);
        struct Where {
            double x, y, z, volume;
        };
        const Where where[] = {{5, 5, 5, 1000}, {12, 12, 5, 750}, {17, 17, 5, 250}, {22, 22, 5, 750}};
        double total = 0.0;
        for (CELL3D* c : cells_of(b)) total += volume(c);
        EXPECT_NEAR(total, 2750.0, 1e-6 * 2750.0);
        std::set<CELL3D*> found;
        for (const Where& w : where) {
            CELL3D* c = cell_at(b, w.x, w.y, w.z);
            ASSERT_NE(c, nullptr) << w.x << " " << w.y;
            EXPECT_NEAR(volume(c), w.volume, 1e-6 * w.volume);
            found.insert(c);
        }
        EXPECT_EQ(found.size(), 4u);
        EXPECT_EQ(cells_of(b).size(), 4u);
    }
}

// Boxes that touch along a face, along an edge and overlap, united in one general fuse: the same
// cells as one union after another with the cells attached after, each piece its own cell with
// its volume and every face side accounted for; the same body twice is refused and leaves every
// body as it was.
TEST_F(CellsTest, BoxesUnitedInOneFuseGetTheCellsOfOneUnionAfterAnother) {
    struct Box {
        double x0, x1, y0, y1, z0, z1;
    };
    const std::vector<Box> boxes = {
        {0, 10, 0, 10, 0, 10}, {10, 20, 0, 10, 0, 10}, {10, 20, 10, 20, 0, 10}, {15, 25, 5, 15, 5, 15}, {-5, 5, -5, 5, 10, 12}};
    auto make = [&] {
        std::vector<BODY*> out;
        for (const Box& b : boxes) out.push_back(touching_boxes::box(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1));
        return out;
    };
    auto volumes = [&](BODY* b) {
        std::vector<double> v;
        for (CELL3D* c : cells_of(b)) v.push_back(volume(c));
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<BODY*> one = make();
    ASSERT_TRUE(api_nonreg_unite_all(one).ok());
    std::vector<BODY*> seq = make();
    for (std::size_t i = 1; i < seq.size(); ++i) ASSERT_TRUE(api_boolean(seq[i], seq[0], NONREG_UNION).ok());
    ASSERT_TRUE(api_ct_attach(seq[0]).ok());
    const std::vector<double> got = volumes(one[0]), want = volumes(seq[0]);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.size(), 7u);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6 * want[i]);
    EXPECT_EQ(lump_count(one[0]), lump_count(seq[0]));
    EXPECT_EQ(check_faults(one[0]), 0);
    // The second box less the fourth, and the fourth's common part with it: two cells.
    CELL3D* rest = cell_at(one[0], 12, 7, 7);
    CELL3D* common = cell_at(one[0], 17, 7, 7);
    ASSERT_TRUE(rest && common);
    EXPECT_NE(rest, common);
    EXPECT_NEAR(volume(rest), 875.0, 1e-6 * 875.0);
    EXPECT_NEAR(volume(common), 125.0, 1e-6 * 125.0);

    std::vector<BODY*> twice = make();
    const double before = kernel_fixtures::volume_of(twice[0]);
    EXPECT_EQ(api_nonreg_unite_all({twice[0], twice[1], twice[0]}).error_number(), kernel_err::BAD_ARGUMENT);
    EXPECT_FALSE(twice[1]->is_deleted());
    EXPECT_FALSE(ct_body_has_cells(twice[0]));
    EXPECT_NEAR(kernel_fixtures::volume_of(twice[0]), before, 1e-9 * before);
    EXPECT_EQ(api_nonreg_unite_all({}).error_number(), kernel_err::BAD_ARGUMENT);
}

}  // namespace

}  // namespace CAE_TEST_FILE
