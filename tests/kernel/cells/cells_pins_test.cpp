// Cells of a lump whose internal faces are curved: a plate with round pins standing in its holes,
// joined without regularising, the pins' walls and the holes' one internal face each.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

namespace {

// The plate [-10, 10] x [-5, 5] x [-2.5, 2.5] with a hole of radius 2 through it at each x of
// the list (y = 0) and a pin of that radius, as high as the plate, in each; null when the kernel
// refused.
BODY* pinned_plate(const std::vector<double>& xs) {
    BODY* plate = kernel_fixtures::make_cuboid(20, 10, 5);
    for (double x : xs) {
        BODY* drill = kernel_fixtures::make_cylinder(2.0, 20.0);
        if (!plate || !drill || !api_apply_transf(drill, translate_transf(SPAvector(x, 0, -10))).ok() ||
            !api_subtract(drill, plate).ok())
            return nullptr;
    }
    for (double x : xs) {
        BODY* pin = kernel_fixtures::make_cylinder(2.0, 5.0);
        if (!pin || !api_apply_transf(pin, translate_transf(SPAvector(x, 0, -2.5))).ok() ||
            !api_boolean(pin, plate, NONREG_UNION).ok())
            return nullptr;
    }
    return plate;
}

point_containment classify(CELL3D* c, double x, double y, double z) {
    point_containment pc = point_unknown;
    EXPECT_TRUE(api_ct_point_in_cell(SPAposition(x, y, z), c, pc).ok());
    return pc;
}

// Each pin is a cell of its own and the plate round them another; every single-sided face bounds
// one cell on its back, every internal face (a hole's wall) one cell on each side, and the
// volumes are the plate's less its holes and each pin's.
TEST(CellsPinsTest, EachPinIsACellAndThePlateRoundThemAnother) {
    kernel_fixtures::start_modeller();
    api_set_int_option("ct_validity_check", 1);
    const double pin = M_PI * 4.0 * 5.0;
    const std::vector<std::vector<double>> cases = {{0.0}, {-5.0, 5.0}, {-6.0, 0.0, 6.0}};
    for (const std::vector<double>& xs : cases) {
        SCOPED_TRACE(xs.size());
        BODY* b = pinned_plate(xs);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(api_ct_attach(b).ok());
        const std::vector<CELL3D*> cells = kernel_fixtures::cells3d_of(b);
        ASSERT_EQ(cells.size(), xs.size() + 1);
        std::map<std::pair<FACE*, REVBIT>, int> sides;
        for (CELL3D* c : cells)
            for (CSHELL* s = c->cshell(); s; s = s->next())
                for (CFACE* f = s->cface(); f; f = f->next()) ++sides[{f->face(), f->sense()}];
        int internal = 0;
        for (FACE* f : kernel_fixtures::faces_of(b)) {
            const bool inside = f->sides() == DOUBLE_SIDED;
            internal += inside;
            EXPECT_EQ((sides[{f, FORWARD}]), 1);
            EXPECT_EQ((sides[{f, REVERSED}]), inside ? 1 : 0);
        }
        EXPECT_EQ(internal, static_cast<int>(xs.size()));
        const std::vector<double> volumes = kernel_fixtures::sorted_cell_volumes(b);
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(volumes[i], pin, 1e-3 * pin);
        EXPECT_NEAR(volumes.back(), 1000.0 - pin * xs.size(), 1e-3 * 1000.0);
        // Each pin's centre lies in one cell alone.
        for (double x : xs) {
            int holding = 0;
            for (CELL3D* c : cells) holding += classify(c, x, 0, 0) == point_inside;
            EXPECT_EQ(holding, 1);
        }
        ENTITY_LIST bad;
        EXPECT_TRUE(api_check_ct(b, &bad).ok());
        EXPECT_EQ(bad.iteration_count(), 0);
        api_del_entity(b);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
