// Display options of a sketch (defaults, the automatic grid size, copies and assignment) and the
// session options singleton.
#include <gtest/gtest.h>

#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_SessionOptions.h"

namespace CAE_TEST_FILE {

// Checks the display options as plain values: their defaults, the grid size worked out from the
// sheet size, and which parts a copy or an assignment carries over. The session options are one
// shared object, reached through omi_Singleton, and their test reads the defaults before it
// changes anything. The last part covers the placement origin, which is absent at first and
// afterwards kept in a single point.
TEST(SkcDisplayOptions, DefaultsAndAutomaticGridSize) {
    skc_DisplayOptions o;
    EXPECT_TRUE(o._showGrid);
    EXPECT_TRUE(o._showMinorGrid);
    EXPECT_EQ(o._gridSize, 5.0);
    EXPECT_EQ(o._sheetSize, 200.0);
    EXPECT_TRUE(o._sheetAuto);
    EXPECT_TRUE(o._gridAuto);
    EXPECT_EQ(o._gridFrequency, 1);
    EXPECT_EQ(o._minNumMinorGridLines, 1);
    EXPECT_EQ(o._maxNumMinorGridLines, 4);
    EXPECT_EQ(o._dimensionTextHeight, 12.0);
    EXPECT_EQ(o._dimensionPrecision, 2);
    EXPECT_TRUE(o._backgroundImage.IsEmpty());

    // The expected sizes fit one rule: the smallest step of the form 1, 2 or 5 times a power of
    // ten that covers the sheet in at most 60 spacings, but never under 0.00001. A sheet of 200
    // would need 100 spacings of 2, so it gets 5 with 40. A sheet of 61 just misses 1 and gets 2.
    const struct {
        double sheet, expected;
    } cases[] = {{200, 5}, {100, 2}, {1000, 20}, {30, 0.5}, {0.0, 0.00001}, {0.0001, 0.00001},
                 {60, 1},  // exactly 60 spacings of 1: taken
                 {61, 2}};
    for (const auto& c : cases) {
        o._sheetSize = c.sheet;
        // A negative size asks for the automatic one, which is taken from the sheet size, so that
        // has to be set first.
        o.SetGridSize(-1.0);
        // The tolerance grows with the expected value, because the sizes run from 0.00001 to 20
        // and one fixed tolerance would not suit both.
        EXPECT_NEAR(o._gridSize, c.expected, c.expected * 1e-9) << "sheet " << c.sheet;
    }
    o.SetGridSize(0.0);
    EXPECT_EQ(o._gridSize, 0.0);  // only a negative request is replaced
    o.SetGridSize(7.5);
    EXPECT_EQ(o._gridSize, 7.5);
}

TEST(SkcDisplayOptions, CopyHasItsOwnIdAssignmentKeepsTheTargets) {
    skc_DisplayOptions source;
    // Each value set here differs from its default, so a field left out of the copy or the
    // assignment would show up in the loop below.
    source._showGrid = false;
    source._gridSize = 0.25;
    source._sheetSize = 50;
    source._gridFrequency = 3;
    source._maxNumMinorGridLines = 8;
    source._dimensionTextHeight = 9.5;
    source._dimensionPrecision = 4;
    source._backgroundImage = gdr_Image("plan.png", 4, false);

    const skc_DisplayOptions copy(source);
    EXPECT_NE(copy.Uid(), source.Uid());
    skc_DisplayOptions target;
    // Kept as a value before the assignment, since the point is that the target's id does not
    // change.
    const cls_Uid targetId = target.Uid();
    target = source;
    EXPECT_EQ(target.Uid(), targetId);
    // The list needs one element type. The address of the const copy is already a pointer to
    // const, the target's has to be cast to match.
    for (const skc_DisplayOptions* o : {&copy, static_cast<const skc_DisplayOptions*>(&target)}) {
        EXPECT_FALSE(o->_showGrid);
        EXPECT_EQ(o->_gridSize, 0.25);
        EXPECT_EQ(o->_sheetSize, 50);
        EXPECT_EQ(o->_gridFrequency, 3);
        EXPECT_EQ(o->_maxNumMinorGridLines, 8);
        EXPECT_EQ(o->_dimensionTextHeight, 9.5);
        EXPECT_EQ(o->_dimensionPrecision, 4);
        EXPECT_EQ(o->_backgroundImage.Source(), "plan.png");
    }
}

TEST(SkcSessionOptions, OneInstanceWithTheDefaults) {
    skc_SessionOptions& o = omi_Singleton<skc_SessionOptions>::Instance();
    EXPECT_EQ(&o, &omi_Singleton<skc_SessionOptions>::Instance());
    EXPECT_EQ(omi_SingletonBase<skc_SessionOptions>::Instance(), &o);
    EXPECT_TRUE(o.m_PreSelection);
    EXPECT_TRUE(o.m_SnapToGrid);
    EXPECT_EQ(o.m_RealOption, 2.0);
    EXPECT_TRUE(o.m_RecordUndo);
    ASSERT_EQ(o.m_AutoConstraintKinds.Length(), 6);
    ASSERT_EQ(o.m_AutoDimensionKinds.Length(), 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.m_AutoConstraintKinds[i], i);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(o.m_AutoDimensionKinds[i], i);
    EXPECT_EQ(o.m_LinearTolerance, 0.000001);
    EXPECT_EQ(o.m_AngularTolerance, 0.01);
    EXPECT_TRUE(o.m_ShowDimensions);
    EXPECT_TRUE(o.m_ShowConstraints);
    EXPECT_FALSE(o.m_ShowParameterNames);
    EXPECT_TRUE(o.m_FlagOption);
    EXPECT_EQ(o.m_DragSolutionType, skc_Solution2);
    EXPECT_EQ(o.m_EvaluationSolutionType, skc_Solution0);
    EXPECT_TRUE(o.m_ShowConstructionGeometry);
    EXPECT_EQ(o.m_IntegerOption, 300);
    EXPECT_EQ(o.m_MinorGridDivisions, 4);
    EXPECT_EQ(o.m_SecondIntegerOption, 1);
    // Null stands for no origin chosen. This is read before the setters below, because the shared
    // instance keeps what they write.
    EXPECT_EQ(o.SketchPlacementOrigin(), nullptr);

    gsl_Point first(1, 2, 3), second(4, 5, 6);
    o.SetSketchPlacementOrigin(first);
    const gsl_Point* held = o.SketchPlacementOrigin();
    ASSERT_NE(held, nullptr);
    o.SetSketchPlacementOrigin(second);
    // A pointer handed out earlier stays good across a second set and then shows the new point.
    EXPECT_EQ(o.SketchPlacementOrigin(), held);  // one point, overwritten
    EXPECT_EQ(held->Z(), 6.0);
    // The point's persistent id is taken over along with its coordinates, unlike the id of the
    // display options, which an assignment leaves alone.
    EXPECT_EQ(held->PersistentId(), second.PersistentId());
}

}  // namespace CAE_TEST_FILE
