// The module's start and stop (counted, with the undo store made and freed), its type table,
// the readers of older versions it registers, and sketches stored in those older forms read back
// with what their versions lacked filled in.
#include <gtest/gtest.h>

#include "app/cls/cls_MetadataRegistrar.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "persist_fixture.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_UndoRedoStack.h"

namespace CAE_TEST_FILE {

using namespace skc_persist;

// Starts and stops the module through a counter owned by the caller, then checks what a start
// registers: the type table, the stored forms of older versions and their readers. The tests of
// older versions share one path: a sketch is stored in today's form, its records are edited in the
// file to carry an old version number and lose the attributes that version lacked, and the file is
// loaded again. What the loaded sketch holds then shows what the reader filled in. The readers are
// registered by the start, so it has to come before any such load.
TEST(SkcModule, StartsOnceStopsOnTheBalancingCallAndStartsAgain) {
    // Beginning at 3 instead of 0 shows that the module adds one to the caller's counter and takes
    // one away, rather than setting it to fixed values.
    int counter = 3;
    auto& old = omi_Singleton<dbc_OldClassRegistrar>::Instance();
    const std::size_t readers = old.Count();
    skc_initialize(counter);
    // The second start is only counted. The counter stays at 4 and the six readers are registered
    // once, but two stops are now needed to end the module.
    skc_initialize(counter);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(old.Count(), readers + 6);
    ASSERT_NE(omi_SingletonBase<skc_UndoRedoStack>::Instance(), nullptr);
    skc_finalize(counter);
    // One start is still open after the first stop, so neither the counter nor the undo store
    // changes yet.
    EXPECT_EQ(counter, 4);
    EXPECT_NE(omi_SingletonBase<skc_UndoRedoStack>::Instance(), nullptr);
    skc_finalize(counter);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(omi_SingletonBase<skc_UndoRedoStack>::Instance(), nullptr);

    // A start after a complete stop does it all again, with a new empty store.
    typ_ArchCompTable::RemoveEntry(850);
    // The component's entry was taken out by hand just above, so the check for 850 below can pass
    // only if this start puts it back.
    skc_initialize(counter);
    EXPECT_EQ(counter, 4);
    // Readers stay registered through a stop. The second full start adds its six to the six
    // already there, which makes 12 above the count at the beginning.
    EXPECT_EQ(old.Count(), readers + 12);
    EXPECT_TRUE(typ_ArchCompTable::HasComponent(850));
    ASSERT_NE(omi_SingletonBase<skc_UndoRedoStack>::Instance(), nullptr);
    EXPECT_FALSE(omi_SingletonBase<skc_UndoRedoStack>::Instance()->HasUndoState());
    skc_finalize(counter);
    EXPECT_EQ(counter, 3);
}

TEST(SkcModule, TypeTableRows) {
    int counter = 0;
    skc_initialize(counter);
    // The base is a full type id of the same make as the one computed in the loop. 0x3520009
    // splits into component 0x352, which is 850, and number 9. The base of skc_Sketch, 0x32E000D,
    // lies in component 814 under number 13, so it comes from another component's table.
    struct Row {
        int number;
        const char* name;
        std::uint32_t base;
    } rows[] = {{1, "skc_Sketch", 0x32E000Du},   {2, "skc_DisplayOptions", 1u}, {3, "skc_Vertex", 0x3520009u},
                {5, "skc_Line", 0x3520004u},      {11, "skc_Constraint", 0x352000Au},
                {20, "skc_NewPlacement", 0x32E0012u}, {22, "skc_Nurb", 0x3520015u},  {24, "skc_Parameter", 1u}};
    for (const Row& r : rows) {
        // A type id holds the component in its upper 16 bits and the number of the type in the
        // lower 16. With 850 and 5 this gives 0x3520005 for skc_Line.
        const std::uint32_t id = (850u << 16) | static_cast<std::uint32_t>(r.number);
        EXPECT_STREQ(typ_ArchCompTable::ClassName(id), r.name);
        EXPECT_EQ(typ_ArchCompTable::BaseTypeId(id), r.base) << r.name;
    }
    // No type is registered under number 25, and a lookup without a hit gives null.
    EXPECT_EQ(typ_ArchCompTable::FindEntry((850u << 16) | 25u), nullptr);
    EXPECT_TRUE(typ_ArchCompTable::IsKindOf(skc_Line::TypeId(), skc_Geom::TypeId()));
    // The older versions' stored forms are known: 822 of the constraint has no persistent base.
    const cls_ClassRegistrar& schemas = omi_Singleton<dbc_OldClassRegistrar>::Instance().OldSchemas();
    // Each old form is found by type and version together, so one type can have several. The
    // constraint is kept with 12 attributes for 822 and with 15 for 828.
    for (auto [type, version, attributes] : {std::tuple{skc_Constraint::TypeId(), 822u, 12u},
                                             std::tuple{skc_Constraint::TypeId(), 828u, 15u},
                                             std::tuple{skc_Sketch::TypeId(), 822u, 18u},
                                             std::tuple{skc_Sketch::TypeId(), 889u, 19u},
                                             std::tuple{skc_Line::TypeId(), 822u, 3u},
                                             std::tuple{skc_DisplayOptions::TypeId(), 822u, 8u}}) {
        const cls_ClassMetadata* md = schemas.Find(type, version);
        ASSERT_NE(md, nullptr) << type << " " << version;
        EXPECT_EQ(md->Attributes().size(), attributes) << type << " " << version;
    }
    EXPECT_EQ(schemas.Find(skc_Constraint::TypeId(), 822u)->BaseTypeId(), cls_NoTypeId);
    skc_finalize(counter);
}

// Keeps the module started for the length of each test, so that the readers of old versions are
// there when a file is loaded. gtest makes a new fixture object for each test, so the counter
// begins at 0 every time.
class SkcOldVersions : public SkcPersist {
protected:
    void SetUp() override { skc_initialize(m_Counter); }
    void TearDown() override {
        // Balances the one start in SetUp. The base's own TearDown comes after it, in the reverse
        // order of the construction.
        skc_finalize(m_Counter);
        SkcPersist::TearDown();
    }
    int m_Counter = 0;
};

TEST_F(SkcOldVersions, DisplayOptionsOf822GetTheMinorGrid) {
    skc_Sketch s;
    // The values differ from the defaults of 1 and 4 lines with the grid shown, and the line
    // counts also differ from zero. A stored value that slipped through could not pass for either
    // outcome expected below.
    s.DisplayOptions()._showMinorGrid = false;
    s.DisplayOptions()._minNumMinorGridLines = 7;
    s.DisplayOptions()._maxNumMinorGridLines = 9;
    // Version 1137 is the counterpart: the same attributes are missing, but nothing fills them in,
    // and they read as false and 0. This shows that the values for 822 come from its conversion
    // and not from the constructor.
    for (std::uint32_t version : {822u, 1137u}) {
        const std::string path = TempPath("options" + std::to_string(version));
        Store(path, s);
        // The returned count has to be 1. An edit that met no record would leave today's form in
        // the file, and the load would no longer try the conversion.
        ASSERT_EQ(EditRecords(path, skc_DisplayOptions::TypeId(),
                              [&](cls_Record& r) {
                                  r.version = version;
                                  for (const char* n : {"_showMinorGrid", "_minNumMinorGridLines",
                                                        "_maxNumMinorGridLines"})
                                      r.Erase(n);
                                  return true;
                              }),
                  1);
        std::unique_ptr<skc_Sketch> back = Load<skc_Sketch>(path);
        ASSERT_NE(back, nullptr);
        const skc_DisplayOptions& o = back->DisplayOptions();
        // With 822 the minor grid comes back shown, with 1 to 4 lines, whatever the sketch had
        // when it was stored.
        EXPECT_EQ(o._showMinorGrid, version == 822) << version;
        EXPECT_EQ(o._minNumMinorGridLines, version == 822 ? 1 : 0) << version;
        EXPECT_EQ(o._maxNumMinorGridLines, version == 822 ? 4 : 0) << version;
    }
}

// The internal coincidences on splines that read marks automatic: what a sketch to be checked for
// automatic constraints shows once read (the check runs with the first update from the solver).
int AutoMarked(const skc_Sketch& s) {
    int n = 0;
    // The coincidences looked for are internal, so the ids have to be asked for with true.
    for (int id : s.GetConstraintIds(true)) n += s.ConstGetConstraint(id)->IsAutoConstrained() ? 1 : 0;
    return n;
}

TEST_F(SkcOldVersions, SketchOf822And889AreCheckedForAutomaticConstraints) {
    skc_Sketch s;
    const gsl_Point pts[] = {gsl_Point(0, 0, 0), gsl_Point(5, 3, 0), gsl_Point(10, 0, 0)};
    // A spline through three points is enough to give the sketch the internal coincidences that
    // the check may mark.
    ASSERT_GE(skc_GeomFactory(&s, skc_NotBackground).CreateSpline(pts, 3, skc_DrawType::FG, false), 0);
    ASSERT_FALSE(s.GetCheckAutoConstraint());
    // All marks are cleared before storing. A mark found after the load must then have been made
    // while reading.
    for (int id : s.GetConstraintIds(true)) s.GetConstraint(id)->SetAutoConstrain(false);
    // The first two versions have a reader that asks for the check. Version 1043 lacks the same
    // attribute but has no such reader, so it has to come back without marks.
    for (std::uint32_t version : {822u, 889u, 1043u}) {
        const std::string path = TempPath("sketch" + std::to_string(version));
        Store(path, s);
        ASSERT_EQ(EditRecords(path, skc_Sketch::TypeId(),
                              [&](cls_Record& r) {
                                  r.version = version;
                                  r.Erase("_check_autoconstraint");
                                  // Version 889 already stored this attribute, 822 did not.
                                  if (version == 822) r.Erase("_is_consistent");
                                  return true;
                              }),
                  1);
        std::unique_ptr<skc_Sketch> back = Load<skc_Sketch>(path);
        ASSERT_NE(back, nullptr) << version;
        EXPECT_EQ(AutoMarked(*back) > 0, version != 1043) << version;
        // The request is off again once the load is done, for all three versions. The marks are
        // the only trace that it was ever on.
        EXPECT_FALSE(back->GetCheckAutoConstraint()) << version;
        // Reading cleans the sketch and marks it consistent, whatever the conversion said.
        EXPECT_TRUE(back->IsConsistent()) << version;
        EXPECT_EQ(back->NmrGeoms(true), 1);
    }
}

TEST_F(SkcOldVersions, LinesAndConstraintsOf822) {
    skc_Sketch s;
    skc_GeomFactory g(&s, skc_NotBackground);
    const int line = g.CreateLine(gsl_Point(0, 0, 0), gsl_Point(5, 0, 0), skc_DrawType::FG, false);
    // Set to the opposite of what is expected after the load, as is the automatic flag of the
    // constraints below. A false read back then comes from the conversion and not from the sketch
    // that was stored.
    static_cast<skc_Line*>(s.GetGeom(line))->SetCenterLine(true);
    skc_Vertex* v = s.GetGeom(line)->GetVertex(0);
    ASSERT_GE(skc_DimFactory(s).CreateConstraint(v, skc_ConstraintType::FIXED, false), 0);
    for (int id : s.GetConstraintIds(true)) s.GetConstraint(id)->SetAutoConstrain(true);
    const std::string path = TempPath("line822");
    Store(path, s);
    ASSERT_EQ(EditRecords(path, skc_Line::TypeId(),
                          [](cls_Record& r) {
                              r.version = 822;
                              r.Erase("_is_center_line");
                              return true;
                          }),
              1);
    // A second pass over the same file, which now holds the line in its old form too. The one
    // sketch therefore tries both conversions in a single load.
    const int constraints = EditRecords(path, skc_Constraint::TypeId(), [](cls_Record& r) {
        r.version = 822;
        for (const char* n : {"_entityId4", "_entityType3", "_entityType4", "_autoConstrain"}) r.Erase(n);
        return true;
    });
    // Every constraint has a record of its own, the internal ones included, so the number of
    // records edited must equal the full count.
    ASSERT_EQ(constraints, s.NmrConstraints(true));
    std::unique_ptr<skc_Sketch> back = Load<skc_Sketch>(path);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(static_cast<skc_Line*>(back->GetGeom(line))->IsCenterLine());
    ASSERT_EQ(back->NmrConstraints(true), constraints);
    for (int id : back->GetConstraintIds(true)) {
        const skc_Constraint* c = back->ConstGetConstraint(id);
        // The accessors count from 0 and the stored names from 1: index 3 is "_entityId4" and
        // index 2 of the types is "_entityType3".
        EXPECT_EQ(c->GetEntityId(3), -1);
        // The types are unsigned, so the filler -1 is held as 4294967295 and the expected value
        // needs the same conversion.
        EXPECT_EQ(c->GetEntityType(2), static_cast<std::uint32_t>(-1));
        EXPECT_EQ(c->GetEntityType(3), static_cast<std::uint32_t>(-1));
        EXPECT_FALSE(c->IsAutoConstrained());
    }
}

}  // namespace CAE_TEST_FILE
