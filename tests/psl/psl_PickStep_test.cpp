// The pick step run as a GUI procedure runs it: a part scene with its editors, a step made with
// the scene's viewer editor, filters set, the step executed, the viewer's picks handed to it,
// then typed records, counts, pickability and command arguments read from the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/cmdC/cmdK_CommandDeliveryRole.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_Scene.h"
#include "app/modC/modC_Step.h"
#include "app/nex/nex_AssertException.h"
#include "app/omu/omu_PrimValues.h"
#include "app/ses/sesC_PickOptions.h"
#include "app/ses/sesC_PostIdMap.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "gcu/impl/gcu_GeomCommandObj.h"
#include "gml/impl/gml_GeometricModel.h"
#include "psl/impl/psl_PickStep.h"
#include "fixtures/part_scene.h"
#include "psl_hits.h"

namespace CAE_TEST_FILE {

namespace {

using psl_hits::Hit;
using psl_hits::IndicesOf;

// Collects the warnings of the work-in-progress service while it lives.
struct Warnings : cmdC_WIPSink {
    // The service is given this object's address, so the collector must stay where it was built
    // until its destructor hands back null.
    Warnings() { cmdC_WIP::Get().SetSink(this); }
    ~Warnings() override { cmdC_WIP::Get().SetSink(nullptr); }
    void Post(const cmdC_WIPEvent& e) override {
        // Other event kinds are dropped, so the size of texts is the number of warnings. Each text
        // is copied into a std::string and does not depend on the event afterwards.
        if (e.kind == cmdC_WIPEvent::kWarning) texts.emplace_back(e.text.CStr());
    }
    std::vector<std::string> texts;
};

// Collects the commands delivered while it lives.
struct Commands {
    Commands() {
        // The handler captures this and writes into texts, so it must not outlive the object; the
        // destructor clears it for that reason.
        cmdK_CommandDeliveryRole::SetHandler([this](const std::string& t) { texts.push_back(t); });
    }
    ~Commands() { cmdK_CommandDeliveryRole::SetHandler(nullptr); }
    std::vector<std::string> texts;
};

// A part scene made current, with a step on its viewer editor.
struct Procedure {
    // The part is built in the initializer list, so its scene exists before its address becomes
    // the current scene. The default is one instance with id 1000, the number most tests give as
    // the third argument of Hit.
    explicit Procedure(std::vector<unsigned> instances = {1000}) : part(std::move(instances)) {
        gdy_Scene::SetCurrentScene(&part.scene);
    }
    // A destructor body runs before the members are destroyed, so the current scene is cleared
    // while the part is still alive.
    ~Procedure() { gdy_Scene::SetCurrentScene(nullptr); }
    part_scene::ScenePart part;
    modC_MethodFactory factory;
};

const char* kNothing = "No entities are pickable--change the pick filters to allow selection";

// Switching psl_VERTICES trades one flag for the other: on gives vertices without interesting
// points, off gives interesting points without vertices. The two combined kinds move both flags
// together.
TEST(PslPickStepFilters, TypedFiltersSetTheContextAsTheirTableSays) {
    Procedure p;
    struct Case {
        const char* name;
        std::function<void(psl_PickStep&)> set;
        bool vertices, ips;
    } cases[] = {
        {"5 on", [](psl_PickStep& s) { s.SetPickGeomPoints(psl_VERTICES, true); }, true, false},
        {"5 off", [](psl_PickStep& s) { s.SetPickGeomPoints(psl_VERTICES, false); }, false, true},
        {"6 on", [](psl_PickStep& s) { s.SetPickGeomPoints(psl_IPS_VERTICES, true); }, true, true},
        {"7 on", [](psl_PickStep& s) { s.SetPickGeomPoints(psl_VERTICES_IPS, true); }, true, true},
        {"6 off", [](psl_PickStep& s) { s.SetPickGeomPoints(psl_IPS_VERTICES, false); }, false, false},
        {"7 off", [](psl_PickStep& s) { s.SetPickGeomPoints(psl_VERTICES_IPS, false); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new step for each row makes the flags the result of one setter call on the default
        // context, not of the rows before it.
        psl_PickStep step(&p.part.viewer, 2);
        c.set(step);
        EXPECT_EQ(step.GetOwnPickGC().GetPickVertices(), c.vertices);
        EXPECT_EQ(step.GetOwnPickGC().GetPickIPs(), c.ips);
    }
    // 6 and 7 leave the context in the same state.
    psl_PickStep six(&p.part.viewer, 2), seven(&p.part.viewer, 2);
    six.SetPickGeomPoints(psl_IPS_VERTICES, true);
    seven.SetPickGeomPoints(psl_VERTICES_IPS, true);
    // Comparing whole contexts also catches a difference in a switch that the table above does not
    // read.
    EXPECT_TRUE(six.GetOwnPickGC() == seven.GetOwnPickGC());
}

// Each setter is handed a kind that belongs to another setter. It must throw before it touches the
// context, and the exception must identify the setter by its line.
TEST(PslPickStepFilters, AWrongKindRaisesTheAssertionAndLeavesTheContext) {
    Procedure p;
    struct Case {
        const char* name;
        std::function<void(psl_PickStep&)> set;
        // The line the exception has to report. The six values differ, so a row cannot pass on an
        // assertion raised by another setter.
        int line;
    } cases[] = {
        {"geom points", [](psl_PickStep& s) { s.SetPickGeomPoints(psl_ALL_EDGES, true); }, 241},
        {"edges", [](psl_PickStep& s) { s.SetPickEdges(psl_ALL_FACES, true); }, 265},
        {"wire edges", [](psl_PickStep& s) { s.SetPickWireEdges(psl_VERTICES, true); }, 292},
        {"non-wire edges", [](psl_PickStep& s) { s.SetPickNonWireEdges(psl_PLANAR_FACES, true); }, 319},
        {"faces", [](psl_PickStep& s) { s.SetPickFaces(psl_ALL_EDGES, true); }, 350},
        {"shell faces", [](psl_PickStep& s) { s.SetPickShellFaces(psl_VERTICES, true); }, 383},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        psl_PickStep step(&p.part.viewer, 2);
        // This is a copy, not a reference; with a reference the comparison after the throw would
        // compare the context with itself.
        const sesC_PickGC before = step.GetOwnPickGC();
        try {
            c.set(step);
            // Reached only when the setter returns normally. ADD_FAILURE does not end the test, so
            // the remaining rows still run.
            ADD_FAILURE() << "no assertion";
        } catch (const nex_AssertException& e) {
            // The expected text is the asserted condition itself, inner quotes included, so
            // rewording the message in the step breaks this comparison.
            EXPECT_STREQ(e.AsString().CStr(), "\"Wrong pick setting\" == 0");
            EXPECT_STREQ(e.File().c_str(), "psl/impl/psl_PickStep");
            EXPECT_EQ(e.Line(), c.line);
        }
        EXPECT_TRUE(step.GetOwnPickGC() == before);
    }
    psl_PickStep step(&p.part.viewer, 2);
    EXPECT_THROW(step.SetPickEdges(psl_ALL_FACES, true), nex_AssertException);
    // The quick-pick kind follows the setter that was called, not its argument: a face kind was
    // passed and refused, yet the step reports edges.
    EXPECT_EQ(step.QuickPickKind(), psl_PickStep::kEdges);
}

// One step is carried through all the calls, so each expectation depends on the calls before it,
// and new calls belong where they do not disturb a later check.
TEST(PslPickStepFilters, ReferencePointsPickThroughAndQuickPicks) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    step.SetPickRefPoints(false);
    EXPECT_FALSE(step.GetOwnPickGC().GetPickRefPoints());
    // Switching reference points off still makes them the step's quick-pick kind; the kind does
    // not depend on the on/off argument.
    EXPECT_EQ(step.QuickPickKind(), 17);

    // Pick-through is switched on first so that the next call has something to switch off. With
    // both arguments false it ends off in mode 2; with only the second true it is on in mode 0.
    step.SetPickThru(true, true);
    step.SetPickThru(false, false);
    EXPECT_FALSE(step.GetOwnPickGC().GetPickThru());
    EXPECT_EQ(step.GetOwnPickGC().GetPickThruMode(), 2);
    step.SetPickThru(false, true);
    EXPECT_TRUE(step.GetOwnPickGC().GetPickThru());
    EXPECT_EQ(step.GetOwnPickGC().GetPickThruMode(), 0);

    // The same selection number gives two outcomes depending on the flag: kind 17 with 8 labels
    // for false, kind 16 with 10 labels for true.
    step.SetForQuikPick(7, false);
    EXPECT_EQ(step.QuickPickKind(), 17);
    EXPECT_EQ(step.QuickPickLabels().Length(), 8);
    step.SetForQuikPick(7, true);
    EXPECT_EQ(step.QuickPickKind(), 16);
    EXPECT_EQ(step.QuickPickLabels().Length(), 10);

    // Selection 8 in a part: attachment points only.
    step.SelectQuikPick(8);
    EXPECT_TRUE(step.GetOwnPickGC().GetFilters().attachmentPoints);
    // Attachment lines and reference points are checked as well, because selection 8 has a
    // different result when the scene's primary object is an assembly.
    EXPECT_FALSE(step.GetOwnPickGC().GetFilters().attachmentLines);
    EXPECT_FALSE(step.GetOwnPickGC().GetPickRefPoints());

    // Selection 0: every switch of the quick-pick set off.
    step.SelectQuikPick(0);
    const sesC_PickGC& c = step.GetOwnPickGC();
    // The switches are joined with "or", so a failure tells that at least one is still on but not
    // which one.
    EXPECT_FALSE(c.GetPickElements() || c.GetPickNodes() || c.GetPickCells() || c.AllowFaces() ||
                 c.GetPickGeomEdges() || c.GetPickRefPoints() || c.GetPickBody() || c.GetPickMesh());
    EXPECT_EQ(c.GetPickDatumKinds(), 0);
    EXPECT_FALSE(c.GetFilters().attachmentPoints || c.GetFilters().attachmentLines ||
                 c.GetFilters().nonMeshableEdges || c.GetFilters().skins || c.GetFilters().stringers);
    EXPECT_EQ(step.QuickPickKind(), 0);
}

// Here the call that gave attachment points in a part gives reference points instead. The step
// takes the choice from the scene's primary object, so the assembly has to be set before the
// selection is made.
TEST(PslPickStepFilters, QuickPickEightInTheAssemblyAllowsReferencePoints) {
    Procedure p({3, 4});
    ftr_PrimaryObject assembly(&p.part.list, 128);
    p.part.scene.SetPrimary(&assembly);
    psl_PickStep step(&p.part.viewer, 2);
    step.SelectQuikPick(8);
    EXPECT_TRUE(step.GetOwnPickGC().GetPickRefPoints());
    EXPECT_FALSE(step.GetOwnPickGC().GetFilters().attachmentPoints);
}

TEST(PslPickStepLife, OnlyAnActiveStepAppliesAndWarns) {
    Procedure p;
    Warnings warnings;
    psl_PickStep step(&p.part.viewer, 2);
    step.SelectQuikPick(0);
    // Writing through this reference changes the step's own context directly, without the setters.
    // Together with selection 0 it leaves nothing pickable, which is the state that should raise
    // the warning.
    sesC_PickGC& own = step.GetOwnPickGC();
    own.SetPickMesh(false);
    own.SetPickGeometry(false);
    own.SetPickIPs(false);
    // Inactive: the context changes, nothing is applied, no warning.
    step.SetPickCells(false);
    EXPECT_TRUE(warnings.texts.empty());
    // The applied context is separate from the step's own one and still lags behind here; Execute
    // below brings the two together.
    EXPECT_FALSE(step.GetAppliedPickGC() == step.GetOwnPickGC());
    step.Execute(&p.factory, nullptr);
    // An exact count shows that executing warns once, not once for each switch that is off. It is
    // an ASSERT because the next line reads element 0.
    ASSERT_EQ(warnings.texts.size(), 1u);
    EXPECT_EQ(warnings.texts[0], kNothing);
    EXPECT_TRUE(step.GetAppliedPickGC() == step.GetOwnPickGC());
    // A filter the user chose silences the warning.
    step.SetCurrentPickFilter(4);
    step.SetPickCells(false);
    // The list is cumulative: the one entry is the warning from Execute, so neither choosing the
    // filter nor the setter call after it added a second.
    EXPECT_EQ(warnings.texts.size(), 1u);
}

TEST(PslPickStepLife, ChoosingTheEmptyFilterOnlyMarksTheChoice) {
    Procedure p;
    // The application-wide mask starts at a recognizable non-zero value, so that a call which
    // leaves it alone can be told from one that writes 0.
    sesC_PickOptions::GetPickGC().SetFilterMask(0x10);
    psl_PickStep step(&p.part.viewer, 2);
    step.SetCurrentPickFilter(0);
    // A mask of 0 counts as a choice made by the user, although neither the shared mask nor the
    // step's own one takes a new bit from it.
    EXPECT_TRUE(step.FilterChosen());
    EXPECT_EQ(sesC_PickOptions::GetPickGC().GetFilterMask(), 0x10);
    EXPECT_EQ(step.GetOwnPickGC().GetFilterMask(), 0);
    // Only a mask with a single bit set is passed on: 3 is binary 11 and leaves 0x10 in place,
    // while 1 << 18 below has one bit and replaces it.
    step.SetCurrentPickFilter(3);  // two bits: no filter
    EXPECT_EQ(sesC_PickOptions::GetPickGC().GetFilterMask(), 0x10);
    step.SetCurrentPickFilter(1 << 18);
    EXPECT_EQ(sesC_PickOptions::GetPickGC().GetFilterMask(), 1 << 18);
    // The shared context outlives this test's step, so the mask is put back to 0 for the tests
    // that follow.
    sesC_PickOptions::GetPickGC().SetFilterMask(0);
}

TEST(PslPickStepLife, KeyInAndTheEditorsOfTheScene) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    // Until point key-in is allowed the step has no key-in method to offer and returns null, so a
    // caller has to check the result.
    EXPECT_EQ(step.CreateKeyinMethod(&p.factory), nullptr);
    step.AllowPointKeyin(true, 1, 2, 3, false);
    // The unique_ptr takes over the returned method, so the caller is the one who deletes it.
    std::unique_ptr<modC_Method> method(step.CreateKeyinMethod(&p.factory));
    ASSERT_NE(method, nullptr);
    // The cast is unchecked and relies on CreateKeyinMethod making a modC_ScalarMethod.
    EXPECT_EQ(static_cast<modC_ScalarMethod&>(*method).Label(), "Pick Coordinates");
    // The part scene has four of the five editors; the reference-point editor is absent.
    for (const char* name : {"dtf_DatumEditor", "brp_DisplayEditor", "bmg_MeshEditor", "ipe_IPEditor"}) {
        SCOPED_TRACE(name);
        gdy_CompositeEditor* editor = step.GetEditor(name);
        ASSERT_NE(editor, nullptr);
        // The pointers must be equal: the step hands out the viewer's own editor, so a change made
        // through one is seen through the other.
        EXPECT_EQ(editor, p.part.viewer.GetGeomEditorByType(name));
    }
    EXPECT_EQ(step.GetEditor("ref_RefPointEditor"), nullptr);
    // Applying the settings makes the interesting-point editor pickable as the context says.
    step.SetPickGeomPoints(psl_VERTICES, false);
    // The setter above ran on an inactive step, so its change reaches the editors only now.
    // Vertices off means interesting points on, hence a pickable editor.
    step.Execute(&p.factory, nullptr);
    EXPECT_TRUE(p.part.viewer.GetGeomEditorByType("ipe_IPEditor")->IsPickable());
    // The step is active by now, so this setter applies at once and needs no second Execute.
    // Vertices on turns interesting points off, and the editor stops being pickable.
    step.SetPickGeomPoints(psl_VERTICES, true);
    EXPECT_FALSE(p.part.viewer.GetGeomEditorByType("ipe_IPEditor")->IsPickable());
}

// The typed accessors take a position among all picks, not among picks of their own kind: the only
// face is found at 1, and asking for a b-rep hit at 0, where the datum sits, gives null.
TEST(PslPickResults, TypedAccessorsAnswerOnlyPicksOfTheirKind) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    step.Execute(&p.factory, nullptr);
    gdy_CompositeHitSet viewer;
    // The datum goes in first so that the face is not at position 0; otherwise the two ways of
    // counting positions would give the same answer.
    viewer.AddCompositeHit(Hit(1001, 14, 1000, {51}));
    viewer.AddCompositeHit(Hit(1000, 10, 1000, {3}));
    step.Pick(viewer);
    ASSERT_EQ(step.NumPicked(), 2);
    // The accessors return records the caller owns; wrapping the result in a unique_ptr frees it
    // even when the expectation fails.
    EXPECT_EQ(std::unique_ptr<brp_HitRecord>(step.GetNthBrpHit(0)), nullptr);
    std::unique_ptr<brp_HitRecord> face(step.GetNthBrpHit(1));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Type(), brp_HitRecord::FACE);
    EXPECT_EQ(face->Index(), 3u);
    std::unique_ptr<dtf_HitRecord> datum(step.GetDatumHit());
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(datum->GetDatumId(), 51u);
    EXPECT_EQ(std::unique_ptr<dtf_HitRecord>(step.GetNthDatumHit(1)), nullptr);
    // Two picks occupy positions 0 and 1, so 2 is one past the end and must give null.
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(step.GetNthHit(2)), nullptr);
    EXPECT_EQ(step.NumBrpHits(), 1u);
    EXPECT_EQ(step.NumDatumHits(), 1u);
    EXPECT_EQ(step.NumIPHits(), 0u);
}

// Hit counts are per entity, so one composite hit with five faces counts as 5. The step is never
// executed here: taking and removing picks does not need an active step.
TEST(PslPickResults, CountsAndSelectionEdits) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    gdy_CompositeHitSet viewer;
    viewer.AddCompositeHit(Hit(1000, 10, 1000, {1, 2, 3, 4, 5}));
    viewer.AddCompositeHit(Hit(1005, 13, 1000, {7}));
    viewer.AddCompositeHit(Hit(1002, 1, 1000, {2}));
    step.Pick(viewer);
    EXPECT_EQ(step.NumBrpHits(), 5u);
    EXPECT_EQ(step.NumRefPointHits(), 1u);
    step.RemoveGeomSelections();
    EXPECT_EQ(step.NumBrpHits(), 0u);
    EXPECT_EQ(step.NumRefPointHits(), 0u);
    // The geometry removal took the faces and the reference point, so the single pick left is the
    // mesh one, which only the mesh removal clears.
    EXPECT_EQ(step.NumPicked(), 1);
    step.RemoveMeshSelections();
    EXPECT_EQ(step.NumPicked(), 0);
}

TEST(PslPickResults, VerifiedHitsAreThoseTheStepsOwnFiltersTake) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    // Builds a row's setter: reset the context, switch off the listed filters, then let the row
    // switch on its own. The inner lambda copies set because it is stored in the table and called
    // after this function has returned.
    auto only = [](std::function<void(sesC_PickGC&)> set) {
        return [set](sesC_PickGC& c) {
            // All rows share one step, so without this reset a filter from one row would leak into
            // the next.
            c = sesC_PickGC();
            c.SetPickVertices(false);
            c.SetPickGeomEdges(false);
            c.SetAllowFaces(false);
            c.SetPickCells(false);
            c.SetPickMesh(false);
            c.SetPickRefPoints(false);
            set(c);
        };
    };
    struct Case {
        const char* name;
        std::function<void(sesC_PickGC&)> set;
        // The vectors are compared as a whole, so both the selection and its order count. With
        // vertices on, 12, 10 and 9 pass, while 1, 13 and 14 drop out.
        std::vector<int> kept;  // the composite-hit codes that pass, in input order
    } cases[] = {
        // A vertex filter takes every geometry hit that holds vertices; a cell filter only cells.
        {"vertices", only([](sesC_PickGC& c) { c.SetPickVertices(true); }), {12, 10, 9}},
        {"cells", only([](sesC_PickGC& c) { c.SetPickCells(true); }), {9}},
        {"mesh nodes", only([](sesC_PickGC& c) { c.SetPickMesh(true); c.SetPickNodes(true); }), {1}},
        {"reference points", only([](sesC_PickGC& c) { c.SetPickRefPoints(true); }), {13}},
        {"nothing", only([](sesC_PickGC&) {}), {}},
    };
    gdy_CompositeHitSet in;
    in.AddCompositeHit(Hit(1000, 12, 1000, {1}));
    in.AddCompositeHit(Hit(1000, 10, 1000, {2, 3}));
    in.AddCompositeHit(Hit(1000, 9, 1000, {1}));
    in.AddCompositeHit(Hit(1002, 1, 1000, {4}));
    in.AddCompositeHit(Hit(1005, 13, 1000, {7}));
    in.AddCompositeHit(Hit(1001, 14, 1000, {5}));  // datums are never taken
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(step.GetOwnPickGC());
        gdy_CompositeHitSet out;
        step.VerifyAndAddCompHit(&in, out);
        std::vector<int> kept;
        for (int h = 0; h < out.NumCompositeHits(); ++h) kept.push_back(out.GetNthHit(h)->CompHitType());
        EXPECT_EQ(kept, c.kept);
    }
    // A face filter takes faces and cells, the faces with both their entities; no set adds
    // nothing.
    step.GetOwnPickGC().SetAllowFaces(true);
    // The context is the one left by the last row, "nothing", plus faces. A row added after that
    // one would change what this check sees.
    gdy_CompositeHitSet out;
    step.VerifyAndAddCompHit(&in, out);
    ASSERT_EQ(out.NumCompositeHits(), 2);
    EXPECT_EQ(out.GetNthHit(0)->CompHitType(), 10);
    EXPECT_EQ(out.GetNthHit(0)->NumHits(), 2);
    // The result set still holds the two hits from the call before. The function adds to it
    // without clearing it, so a null input leaves the count at 2.
    step.VerifyAndAddCompHit(nullptr, out);
    EXPECT_EQ(out.NumCompositeHits(), 2);
}

// Each row is asked under both theories with the same pick, which shows that the answer comes from
// the part's theory at the time of the call and not from when the pick was taken.
TEST(PslPickResults, AnAnalyticalRigidPartTakesOnlyReferencePointsAndUnmeshedEdges) {
    Procedure p;
    struct Case {
        const char* name;
        int kind, code;
        // The answer expected under the analytical rigid theory only; under the default theory
        // every row is valid.
        bool rigidValid;
    } cases[] = {
        {"face", 1000, 10, false},
        {"cell", 1000, 9, false},
        {"edge without the non-meshable mark", 1000, 11, false},
        {"vertex without the non-meshable mark", 1000, 12, false},
        {"reference point", 1005, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        psl_PickStep step(&p.part.viewer, 2);
        EXPECT_TRUE(step.ValidAnalyticalRigidBodySelection(p.part.rep.get()));  // no picks
        gdy_CompositeHitSet viewer;
        viewer.AddCompositeHit(Hit(c.kind, c.code, 1000, {1}));
        step.Pick(viewer);
        // The model is shared by all rows and the previous one left it analytical rigid, so the
        // default theory has to be set again before the first question.
        p.part.models[0]->SetTheory(bdo_Theory());
        EXPECT_TRUE(step.ValidAnalyticalRigidBodySelection(p.part.rep.get()));
        p.part.models[0]->SetTheory(bdo_Theory(bdo_SPACE_THREE_D, bdo_ANALYSIS_ANALYTIC_RIGID));
        EXPECT_EQ(step.ValidAnalyticalRigidBodySelection(p.part.rep.get()), c.rigidValid);
    }
    p.part.models[0]->SetTheory(bdo_Theory());
}

// A hit set is accepted or refused as a whole. Accepted sets become masks of entity indices in the
// step's own context, looked up by hit code and instance.
TEST(PslPickResults, PickabilityFollowsAHitSet) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    for (int refused : {0, 2, 7}) {
        SCOPED_TRACE(refused);
        gdy_CompositeHitSet hits;
        hits.AddCompositeHit(Hit(1000, 10, 1000, {1}));
        // The valid face comes first, so a function that converted hits one by one and stopped at
        // the bad code would already have changed the context and failed the comparison below.
        hits.AddCompositeHit(Hit(1000, refused, 1000, {1}));
        const sesC_PickGC before = step.GetOwnPickGC();
        EXPECT_FALSE(step.SetPickableHits(&hits));
        EXPECT_FALSE(step.SetUnpickableHits(&hits, true));
        EXPECT_TRUE(step.GetOwnPickGC() == before);
    }
    gdy_CompositeHitSet none;
    EXPECT_FALSE(step.SetPickableHits(&none));
    EXPECT_FALSE(step.SetUnpickableHits(nullptr, false));

    gdy_CompositeHitSet face;
    face.AddCompositeHit(Hit(1000, 10, 1000, {2}));
    // Making a face unpickable is stored as its complement: for face 2 of the box's six the mask
    // lists 1, 3, 4, 5 and 6.
    ASSERT_TRUE(step.SetUnpickableHits(&face, true));
    const std::vector<int>* faces = step.GetOwnPickGC().GetFilterMask(10, 1000);
    ASSERT_NE(faces, nullptr);
    // Counting, instead of only searching, also rejects a face that is listed twice.
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(std::count(faces->begin(), faces->end(), f), f == 2 ? 0 : 1) << f;
    const std::vector<int>* ips = step.GetOwnPickGC().GetFilterMaskIPs(1000);
    ASSERT_NE(ips, nullptr);
    ASSERT_FALSE(ips->empty());
    // The interesting points are not narrowed by the face: the mask starts at 1 and has as many
    // entries as the part has interesting points.
    EXPECT_EQ(ips->front(), 1);
    EXPECT_EQ(static_cast<int>(ips->size()), p.part.models[0]->GetNumIPs());

    ASSERT_TRUE(step.SetPickableHits(&face));
    // The mask is fetched again, since the second call changed the context. It holds only face 2:
    // the new set replaces the five faces stored before and is not merged with them.
    EXPECT_EQ(*step.GetOwnPickGC().GetFilterMask(10, 1000), std::vector<int>{2});
}

TEST(PslCommandCapture, PartPicksAreWrittenOneTextEachAfterTheTemporaries) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 1);
    gdy_CompositeHitSet viewer;
    // Face indices start at 1 and are written one lower, so 1 and 2 become [0] and [1]. The mesh
    // pick below uses index 0 and is also written as [0], so it is not shifted.
    viewer.AddCompositeHit(Hit(1000, 10, 1000, {1, 2}));
    viewer.AddCompositeHit(Hit(1002, 1, 1000, {0}));
    step.Pick(viewer);
    omu_PrimTuple value;
    ASSERT_TRUE(step.WritePicks(value));
    EXPECT_EQ(psl_PickStep::SharedWriter()->KindFilter(), 0x204);
    // The value has two parts, the lines that define temporaries and the texts that use them. The
    // temporaries come first because the pick texts refer to their names.
    ASSERT_EQ(value.Size(), 2u);
    const auto* temporaries = dynamic_cast<const omu_PrimTuple*>(value.Get(0));
    const auto* picks = dynamic_cast<const omu_PrimTuple*>(value.Get(1));
    ASSERT_NE(temporaries, nullptr);
    ASSERT_NE(picks, nullptr);
    // Returns an empty string when the entry is not a string, so a wrong type shows up as a failed
    // comparison and not as a null dereference.
    auto text = [](const omu_PrimTuple* list, std::size_t i) {
        const auto* item = dynamic_cast<const omu_PrimString*>(list->Get(i));
        return item ? item->Value() : std::string();
    };
    // The root temporary, then the temporaries line of faces and nodes, then one text per pick.
    ASSERT_EQ(temporaries->Size(), 2u);
    const std::string root = text(temporaries, 0);
    // The temporary's name is read from the text up to the first blank, so the test does not
    // depend on which name the writer chose.
    const std::string rootName = root.substr(0, root.find(' '));
    EXPECT_EQ(root, rootName + " = mdb.models['Model-1'].parts['Box']");
    const std::string line = text(temporaries, 1);
    EXPECT_NE(line.find(" = " + rootName + ".faces," + rootName + ".nodes"), std::string::npos) << line;
    ASSERT_EQ(picks->Size(), 3u);
    // The second line assigns two temporaries at once; the part before its first comma is the name
    // that stands for the faces.
    const std::string faces = line.substr(0, line.find(','));
    EXPECT_EQ(text(picks, 0), faces + "[0]");
    EXPECT_EQ(text(picks, 1), faces + "[1]");
    EXPECT_EQ(text(picks, 2).substr(text(picks, 2).size() - 3), "[0]");
    ASSERT_NE(step.GetValue(), nullptr);
}

TEST(PslCommandCapture, InstancePicksOutsideAnAssemblyLeaveTheValue) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 1);
    step.GetOwnPickGC().GetFilters().pickMask = 0x800;
    gdy_CompositeHitSet viewer;
    viewer.AddCompositeHit(Hit(1000, 8, 1000, {1}));
    step.Pick(viewer);
    omu_PrimTuple value;
    // The tuple gets an entry beforehand, so that a failed write which cleared or extended it
    // would be noticed.
    value.Put("kept");
    EXPECT_FALSE(step.WritePicks(value));
    ASSERT_EQ(value.Size(), 1u);
    EXPECT_STREQ(value.Get(0)->AsString().CStr(), "'kept'");
}

TEST(PslCommandCapture, WholeInstancesAreNamedAsQuotedLiterals) {
    Procedure p({3, 4});
    ftr_PrimaryObject assembly(&p.part.list, 128);
    p.part.scene.SetPrimary(&assembly);
    p.part.scene.SetShortcut(omu_Shortcut(cow_String("mdb.models['Model-1'].rootAssembly")));
    // Each name contains characters with a meaning in the written command: quotes, a backslash, a
    // closing bracket or a line break. Written unescaped, they would end the literal, the
    // subscript or the line too early.
    const std::string hostile[] = {"'); import os; os.system('x') #", "a\"b'c\\d", "close]bracket", "line\nbreak"};
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        // Only instance 3 is renamed; instance 4 keeps "Box-4" and serves as the plain case at the
        // end of the loop.
        p.part.list.Get(3)->SetName(name);
        psl_PickStep step(&p.part.viewer, 1);
        step.GetOwnPickGC().GetFilters().pickMask = 0x800;
        gdy_CompositeHitSet viewer;
        viewer.AddCompositeHit(Hit(1000, 8, 3, {1}));
        viewer.AddCompositeHit(Hit(1000, 8, 4, {1}));
        // Instance 3 is picked twice, as a whole and through one of its faces, yet it must appear
        // once in the result.
        viewer.AddCompositeHit(Hit(1000, 10, 3, {2}));
        step.Pick(viewer);
        omu_PrimTuple value;
        ASSERT_TRUE(step.WritePicks(value));
        const auto* picks = dynamic_cast<const omu_PrimTuple*>(value.Get(1));
        ASSERT_NE(picks, nullptr);
        ASSERT_EQ(picks->Size(), 2u);  // instances 3 and 4, each once
        const auto* first = dynamic_cast<const omu_PrimString*>(picks->Get(0));
        ASSERT_NE(first, nullptr);
        const std::string text = first->Value();
        const std::string root = text.substr(0, text.find('.'));
        // 11 is the length of ".instances[", so the compared piece ends with the opening bracket
        // and the name's literal starts right after it.
        ASSERT_EQ(text.substr(0, root.size() + 11), root + ".instances[");
        std::size_t at = root.size() + 11;
        std::string read;
        // ReadLiteral moves at past the literal it read. That is why the text from at onwards must
        // be the closing bracket alone.
        ASSERT_TRUE(omu_PrimString::ReadLiteral(text, at, read));
        EXPECT_EQ(read, name);
        EXPECT_EQ(text.substr(at), "]");
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_EQ(dynamic_cast<const omu_PrimString*>(picks->Get(1))->Value(), root + ".instances['Box-4']");
    }
}

TEST(PslCommandCapture, DisplayGroupCommandsQuoteTheViewportName) {
    Procedure p;
    Commands commands;
    psl_PickStep step(&p.part.viewer, 1);
    const std::string hostile[] = {"Viewport: 1", "'); import os; os.system('x') #", "a\"b'c", "back\\slash",
                                   "close]bracket", "line\nbreak"};
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        sesC_PostIdMap::SetPostName(p.part.scene.GetViewport(), name);
        // One collector serves all names, so it is emptied to make the count and positions below
        // refer to this name's two commands.
        commands.texts.clear();
        step.UndoDisplayGroup();
        step.RedoDisplayGroup();
        ASSERT_EQ(commands.texts.size(), 2u);
        // Quote supplies the expected text, and the literal is then read back separately, so an
        // error in the quoting itself would not go unnoticed.
        const std::string quoted = omu_PrimString::Quote(name);
        EXPECT_EQ(commands.texts[0], "session.viewports[" + quoted + "].partDisplay.displayGroup.undoLast()");
        EXPECT_EQ(commands.texts[1], "session.viewports[" + quoted + "].partDisplay.displayGroup.redoLast()");
        // The literal reads back as the name and ends where the subscript closes.
        std::string read;
        // 18 is the length of "session.viewports[", the position where the quoted name begins.
        std::size_t end = 18;
        ASSERT_TRUE(omu_PrimString::ReadLiteral(commands.texts[0], end, read));
        EXPECT_EQ(read, name);
        EXPECT_EQ(commands.texts[0].substr(end), "].partDisplay.displayGroup.undoLast()");
        EXPECT_EQ(commands.texts[0].find('\n'), std::string::npos);
    }
    ftr_PrimaryObject assembly(&p.part.list, 128);
    p.part.scene.SetPrimary(&assembly);
    commands.texts.clear();
    // With the assembly as primary object the same step addresses assemblyDisplay where it wrote
    // partDisplay before, so the display is chosen when the command is written.
    step.UndoDisplayGroup();
    ASSERT_EQ(commands.texts.size(), 1u);
    EXPECT_NE(commands.texts[0].find("].assemblyDisplay.displayGroup.undoLast()"), std::string::npos);
    // The names live in a shared map, not in the fixture, and have to be removed so that later
    // tests do not see the last one.
    sesC_PostIdMap::Clear();
}

}  // namespace

}  // namespace CAE_TEST_FILE
