// The cells of a body after a regular Boolean that touches some of them: the cells it leaves
// alone stay as they were (entity and cell faces), and every cell is the one a fresh attachment
// to the result's faces finds.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fixtures/body_measures.h"
#include "fixtures/cell_grid_fixtures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/options.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

BODY* box_at(double x0, double x1, double y0, double y1, double z0, double z1) {
    BODY* b = kernel_fixtures::make_cuboid(x1 - x0, y1 - y0, z1 - z0);
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))).ok());
    return b;
}

// The 3-D cell of the body that holds the point.
CELL3D* cell_holding(BODY* b, double x, double y, double z) {
    for (CELL3D* c : kernel_fixtures::cells3d_of(b)) {
        point_containment pc = point_unknown;
        if (api_ct_point_in_cell(SPAposition(x, y, z), c, pc).ok() && pc == point_inside) return c;
    }
    return nullptr;
}

// The cell volumes a fresh attachment finds on a copy of the body's faces.
std::vector<double> fresh_cell_volumes(BODY* b) {
    ENTITY* copy = nullptr;
    EXPECT_TRUE(api_copy_entity(b, copy).ok());
    BODY* c = static_cast<BODY*>(copy);
    EXPECT_TRUE(api_ct_lose_cells(c).ok());
    EXPECT_TRUE(api_ct_attach(c).ok());
    std::vector<double> v = kernel_fixtures::sorted_cell_volumes(c);
    api_del_entity(c);
    return v;
}

std::vector<CFACE*> cell_faces_of(CELL3D* c) {
    std::vector<CFACE*> out;
    for (CSHELL* s = c->cshell(); s; s = s->next())
        for (CFACE* f = s->cface(); f; f = f->next()) out.push_back(f);
    return out;
}

class CellsRefitTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        api_set_int_option("ct_validity_check", 1);
    }
};

}  // namespace

// On a 3 x 3 grid of unit cubes, each a cell: the cubes the tool does not reach keep their cell
// and its cell faces; the cells after are those of a fresh attachment, with the cubes' volumes;
// the body checks clean before and after.
TEST_F(CellsRefitTest, CellsTheBooleanLeavesAloneStayAsTheyWere) {
    struct row {
        const char* name;
        BOOL_TYPE type;
        BODY* (*tool)();
        std::vector<std::pair<int, int>> alone;   // cubes (i, j) the tool does not reach
        std::map<std::pair<int, int>, double> volume;   // cubes whose volume changes (else 1; 0: gone)
    };
    const row rows[] = {
        {"notch in a corner cube", SUBTRACTION, [] { return box_at(-0.5, 0.5, -0.5, 0.5, 0.5, 1.5); },
         {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         {{{0, 0}, 1 - 0.125}}},
        {"slot across the middle row", SUBTRACTION, [] { return box_at(-1, 4, 1.25, 1.75, 0.5, 2); },
         {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}},
         {{{0, 1}, 0.75}, {{1, 1}, 0.75}, {{2, 1}, 0.75}}},
        {"bump on the middle cube", UNION, [] { return box_at(1.25, 1.75, 1.25, 1.75, 0.5, 2); },
         {},
         {{{1, 1}, 1 + 0.25}}},
        // The void's faces meet no face of the body: the lump's cells are all found again.
        {"void inside the middle cube", SUBTRACTION, [] { return box_at(1.3, 1.7, 1.3, 1.7, 0.4, 0.8); },
         {},
         {{{1, 1}, 1 - 0.4 * 0.4 * 0.4}}},
        // A ball's void: one face without edges.
        {"ball void inside the middle cube", SUBTRACTION, [] {
             BODY* ball = nullptr;
             EXPECT_TRUE(api_make_sphere(0.25, ball).ok());
             EXPECT_TRUE(api_apply_transf(ball, translate_transf(SPAvector(1.5, 1.5, 0.5))).ok());
             return ball;
         },
         {},
         {{{1, 1}, 1 - 4.0 / 3.0 * 3.14159265358979323846 * 0.25 * 0.25 * 0.25}}},
        // The void crosses the partition between two cubes: a shell of its own all the same.
        {"void across two cubes", SUBTRACTION, [] { return box_at(0.7, 1.3, 1.3, 1.7, 0.4, 0.8); },
         {},
         {{{0, 1}, 1 - 0.3 * 0.4 * 0.4}, {{1, 1}, 1 - 0.3 * 0.4 * 0.4}}},
        // The tool's walls lie on the partitions between columns: the middle column goes down by
        // half, and the new faces run along edges of the cubes beside it.
        {"slot flush with the middle column", SUBTRACTION, [] { return box_at(1, 2, -1, 4, 0.5, 2); },
         {},
         {{{1, 0}, 0.5}, {{1, 1}, 0.5}, {{1, 2}, 0.5}}},
        // The middle column goes whole: the grid falls in two lumps.
        {"middle column cut away", SUBTRACTION, [] { return box_at(1, 2, -1, 4, -1, 2); },
         {},
         {{{1, 0}, 0}, {{1, 1}, 0}, {{1, 2}, 0}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        BODY* grid = kernel_fixtures::make_cell_grid(3);
        ASSERT_NE(grid, nullptr);
        std::map<std::pair<int, int>, CELL3D*> before;
        std::map<std::pair<int, int>, std::vector<CFACE*>> faces_before;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                CELL3D* c = cell_holding(grid, i + 0.5, j + 0.5, 0.25);
                ASSERT_NE(c, nullptr);
                before[{i, j}] = c;
                faces_before[{i, j}] = cell_faces_of(c);
            }
        ASSERT_TRUE(kernel_fixtures::checks_clean(grid));
        ASSERT_TRUE(api_boolean(r.tool(), grid, r.type).ok());
        // The body is sound as well as its cells (a void left in the shell of the cubes' faces
        // passed the cells' check).
        EXPECT_TRUE(kernel_fixtures::checks_clean(grid));
        ENTITY_LIST bad;
        ASSERT_TRUE(api_check_ct(grid, &bad).ok());
        EXPECT_EQ(bad.iteration_count(), 0);
        for (const auto& cube : r.alone) {
            SCOPED_TRACE(::testing::Message() << "cube " << cube.first << " " << cube.second);
            CELL3D* c = before[cube];
            ASSERT_FALSE(c->is_deleted());
            EXPECT_EQ(cell_holding(grid, cube.first + 0.5, cube.second + 0.5, 0.25), c);
            EXPECT_EQ(cell_faces_of(c), faces_before[cube]);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                SCOPED_TRACE(::testing::Message() << "cube " << i << " " << j);
                CELL3D* c = cell_holding(grid, i + 0.5, j + 0.5, 0.1);
                const auto v = r.volume.find({i, j});
                const double want = v == r.volume.end() ? 1.0 : v->second;
                if (want == 0) {
                    EXPECT_EQ(c, nullptr);
                    continue;
                }
                ASSERT_NE(c, nullptr);
                EXPECT_NEAR(kernel_fixtures::cell_volume(c), want, 1e-6);
            }
        const std::vector<double> now = kernel_fixtures::sorted_cell_volumes(grid);
        const std::vector<double> fresh = fresh_cell_volumes(grid);
        ASSERT_EQ(now.size(), fresh.size());
        for (std::size_t k = 0; k < now.size(); ++k) EXPECT_NEAR(now[k], fresh[k], 1e-6);
        api_del_entity(grid);
    }
}

}  // namespace CAE_TEST_FILE
