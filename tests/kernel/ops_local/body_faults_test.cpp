// Solids whose faces the check finds faulty although their shape is sound (parameter curves a
// period back, or running past their vertices): the healing makes those the engine's fixing
// mends valid and leaves the others as they were, and the sorting of the faults finds all of
// them sound, unlike those of a solid that does not close.
#include <gtest/gtest.h>

#include <cmath>

#include <BRepCheck_Analyzer.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/faulty_solids.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_local/body_faults.h"

namespace CAE_TEST_FILE {

namespace {

class BodyFaults : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_F(BodyFaults, SoundSolidsAreHealedWhereTheEnginesFixingMendsThem) {
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        int facesAfter;   // faces the check still finds faulty after healing (of one before)
        double volume;    // after healing; 0: not measured (the kernel's mass properties take no
                          // face of revolution)
    };
    const Case cases[] = {
        // Its faulty side made it hold 10.47 before.
        {"a cylinder with parameter curves a period back", faulty_solids::cylinder_with_curves_a_period_back(), 0,
         2.0 * std::acos(-1.0)},
        {"a bent bar with its seam's parameter curves too long", faulty_solids::bent_bar_with_seam_curves_long(), 0, 0.0},
        {"a bent bar with its seam's parameter curves shifted", faulty_solids::bent_bar_with_seam_curves_shifted(), 1,
         0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_FALSE(BRepCheck_Analyzer(k.shape).IsValid());
        BODY* body = occ_body_from_shape(k.shape);
        ASSERT_NE(body, nullptr);
        ASSERT_FALSE(kernel_fixtures::checks_clean(body));
        ENTITY_LIST sound, unsound;
        ASSERT_TRUE(api_sort_body_faults(body, sound, unsound).ok());
        EXPECT_GT(sound.iteration_count(), 0);
        EXPECT_EQ(unsound.iteration_count(), 0);

        body_fault_heal healed;
        ASSERT_TRUE(api_heal_body_faults(body, healed).ok());
        EXPECT_EQ(healed.faces_before, 1);
        EXPECT_EQ(healed.faces_fixed, 1 - k.facesAfter);
        EXPECT_EQ(healed.faces_after, k.facesAfter);
        EXPECT_EQ(kernel_fixtures::checks_clean(body), k.facesAfter == 0);
        EXPECT_EQ(kernel_fixtures::count(body, topo_filter::LUMP), 1);
        if (k.volume > 0.0) {
            EXPECT_NEAR(kernel_fixtures::volume_of(body), k.volume, 1e-6 * k.volume);
        }
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

// An open shell's faults are not sound, whatever its faces: the free edges leave no volume.
TEST_F(BodyFaults, ASolidThatDoesNotCloseIsUnsound) {
    BODY* body = occ_body_from_shape(faulty_solids::open_cylinder());
    ASSERT_NE(body, nullptr);
    ENTITY_LIST sound, unsound;
    ASSERT_TRUE(api_sort_body_faults(body, sound, unsound).ok());
    EXPECT_GT(unsound.iteration_count(), 0);
    EXPECT_TRUE(api_del_entity(body).ok());
}

}  // namespace

}  // namespace CAE_TEST_FILE
