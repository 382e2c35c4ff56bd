// The basic, point and coordinate-system pick steps driven as a GUI procedure drives them: the
// step executed in a part scene (the part itself, or an assembly whose instances show parts),
// buttons pressed, datums picked or chosen from the list form, and the step confirmed,
// cancelled, suspended and resumed, with what the procedure's receiver is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dtf/dtf_DatumEditor.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gdy/gdy_Scene.h"
#include "app/modC/modC_Step.h"
#include "psl/impl/psl_BasicPickStep.h"
#include "psl/impl/psl_CsysPickStep.h"
#include "psl/impl/psl_PointPickStep.h"
#include "fixtures/part_scene.h"

namespace CAE_TEST_FILE {

namespace {

constexpr int kColour = 5;
constexpr unsigned kPartCsys = 12;      // a datum csys feature of the part itself
constexpr unsigned kInstanceCsys = 7;   // a datum csys feature of the part that instance 3 shows

gdy_BitVecCompHit* DatumHit(unsigned instance, int index) {
    auto* hit = new gdy_BitVecCompHit(gdy_HITREC_DATUM, static_cast<gdy_CompHitType>(17), gdy_SURF_NONE, instance);
    hit->AddHit(index);
    return hit;
}

// What the procedure's receiver is told, in order.
struct Receiver : modC_StepReceiver {
    void StepDone(modC_Step*) override { log.emplace_back("done"); }
    void StepCancelled(modC_Step*) override { log.emplace_back("cancelled"); }
    void StepValueChanged(modC_Step*) override { log.emplace_back("changed"); }
    bool TakesOverDone(modC_Step*) override { return takesOver; }
    void HandleDone(modC_Step*) override { log.emplace_back("handled"); }
    bool takesOver = false;
    std::vector<std::string> log;
};

// A part scene made current. As an assembly, the list's features 3 and 4 are instances and
// instance 3 shows a part with the datum csys "Datum csys-1" (id 7); the part itself has
// "Datum csys-1" as id 12 and "Csys.with.dots" as id 13.
struct Procedure {
    explicit Procedure(bool assembly) : part(assembly ? std::vector<unsigned>{3, 4} : std::vector<unsigned>{1000}) {
        shown.AddFeature(kInstanceCsys)->SetName("Datum csys-1");
        if (assembly) {
            assemblyObject.SetInstancePart(3, &shown);
            part.scene.SetPrimary(&assemblyObject);
        } else {
            part.list.AddFeature(kPartCsys)->SetName("Datum csys-1");
            part.list.AddFeature(13)->SetName("Csys.with.dots");
        }
        gdy_Scene::SetCurrentScene(&part.scene);
    }
    ~Procedure() { gdy_Scene::SetCurrentScene(nullptr); }
    dtf_DatumEditor* Datums() const {
        return dynamic_cast<dtf_DatumEditor*>(const_cast<gdy_Editor&>(part.viewer).GetGeomEditorByType("dtf_DatumEditor"));
    }
    part_scene::ScenePart part;
    ftr_FeatureList shown;
    ftr_PrimaryObject assemblyObject{&part.list, ftr_PrimaryObject::kRootAssemblyKind};
    modC_MethodFactory factory;
    modC_Procedure procedure;
    Receiver receiver;
};

modC_ButtonMethod* ButtonOf(modC_Method* m) { return dynamic_cast<modC_ButtonMethod*>(m); }

TEST(PslCsysPickStep, GlobalButtonConfirmsWithoutAPickUntilTheNextExecution) {
    Procedure p(false);
    psl_CsysPickStep step(&p.procedure, "csys", &p.part.viewer, 2);
    step.Execute(&p.factory, &p.receiver);
    EXPECT_EQ(step.GetAppliedPickGC().GetPickDatumKinds(), 8);
    modC_ButtonMethod* button = ButtonOf(step.Button());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetState(), modC_Method::kStarted);
    EXPECT_EQ(button->Names()[0], "Use Global CSYS");
    EXPECT_EQ(button->Labels()[0], "Use Global CSYS");
    EXPECT_FALSE(step.ReadyToConfirm());

    ASSERT_TRUE(button->Press(0));
    EXPECT_TRUE(step.GlobalChosen());
    EXPECT_TRUE(step.ReadyToConfirm());
    EXPECT_EQ(step.NumPicks(), 0);

    // The next execution asks again.
    step.Execute(&p.factory, &p.receiver);
    EXPECT_FALSE(step.GlobalChosen());
    EXPECT_FALSE(step.ReadyToConfirm());

    // Confirmed by the button: the button ends and the receiver hears the step is done.
    ButtonOf(step.Button())->Press(0);
    step.Done(step.Button());
    EXPECT_EQ(step.Button(), nullptr);
    EXPECT_EQ(p.receiver.log, std::vector<std::string>{"done"});
}

TEST(PslCsysPickStep, UnconfirmedDoneKeepsTheButtonAndThePromptOption) {
    Procedure p(false);
    psl_CsysPickStep step(&p.procedure, &p.part.viewer, 2, true, false);
    const modC_Procedure::PromptForm* option = p.procedure.GetPromptOption(1);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->form, "dtmG_DatumListForm");
    EXPECT_EQ(option->label, "Datum CSYS List...");
    EXPECT_EQ(option->key, "Datum CSYS List");
    EXPECT_EQ(option->tip, "Select a datum CSYS from the list");
    ASSERT_EQ(option->targets, step.Targets());
    ASSERT_EQ(step.Targets()->no(), 2);
    EXPECT_EQ((*step.Targets())[0], step.NameTarget());
    EXPECT_EQ((*step.Targets())[1], step.PreviewTarget());

    step.Execute(&p.factory, &p.receiver);
    modC_Method* button = step.Button();
    step.Done(nullptr);
    EXPECT_EQ(step.Button(), button);
    EXPECT_EQ(button->GetState(), modC_Method::kStarted);
    EXPECT_NE(p.procedure.GetPromptOption(1), nullptr);

    // A picked datum confirms: the button and the prompt option go.
    step.Execute(&p.factory, &p.receiver);
    gdy_CompositeHitSet viewer;
    viewer.AddCompositeHit(DatumHit(1000, kPartCsys));
    step.Pick(viewer);
    step.Done(nullptr);
    EXPECT_EQ(step.Button(), nullptr);
    EXPECT_EQ(p.procedure.GetPromptOption(1), nullptr);

    // Without the prompt option at construction, it is registered on demand only.
    psl_CsysPickStep quiet(&p.procedure, &p.part.viewer, 3, true, true);
    EXPECT_EQ(p.procedure.GetPromptOption(1), nullptr);
    quiet.SetNamePromptOptions();
    EXPECT_NE(p.procedure.GetPromptOption(1), nullptr);
    // A step without the list registers nothing.
    psl_CsysPickStep plain(&p.procedure, "csys", &p.part.viewer, 4);
    EXPECT_EQ(plain.Targets(), nullptr);
}

TEST(PslCsysPickStep, ListTextsResolveDatumsOfThePartAndOfInstances) {
    struct Case {
        bool assembly;
        const char* text;
        unsigned instance, datum;
    } cases[] = {
        {false, "Datum csys-1", 1000, kPartCsys},
        {false, "Nothing", 1000, 0},                 // unknown name: GetId's 0, nothing reported
        {false, "Csys.with.dots", 0, 0},             // split at the first point: instance "Csys"
        {true, "Box-3.Datum csys-1", 3, kInstanceCsys},
        {true, "Box-3.Datum csys-1.x", 3, 0},        // datum name "Datum csys-1.x"
        {true, "Box-4.Datum csys-1", 4, 0},          // an instance without a known part
        {true, "Box-9.Datum csys-1", 0, 0},          // an unknown instance
        {true, "Datum csys-1", 1000, 0},             // the assembly itself has no such datum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Procedure p(c.assembly);
        psl_CsysPickStep step(&p.procedure, &p.part.viewer, 2, true, false);
        step.GetOwnPickGC().GetFilters().highlightColour = kColour;
        step.Execute(&p.factory, &p.receiver);
        step.NameTarget()->SetValue(c.text);
        step.OptionDataHook();
        const dtf_HitRecord& chosen = step.ChosenDatum();
        EXPECT_EQ(chosen.GetDatumType(), dtu_DATUM_CSYS);
        EXPECT_EQ(chosen.GetInstanceId(), c.instance);
        EXPECT_EQ(chosen.GetDatumId(), c.datum);
        EXPECT_EQ(psl_CsysPickStep::DatumKind(step.PreviewedDatum()), 0);
        EXPECT_EQ(p.Datums()->HitHighlight(c.datum, c.instance), kColour);
        // No pick: the chosen entry counts as the one pick.
        EXPECT_EQ(step.NumPicks(), 1);
        EXPECT_EQ(step.GetDatumCsysHit().GetDatumId(), c.datum);
        EXPECT_EQ(step.GetDatumCsysHit().GetInstanceId(), c.instance);
    }
}

TEST(PslCsysPickStep, EmptyTextClearsAndAPickWinsOverTheChosenEntry) {
    Procedure p(true);
    psl_CsysPickStep step(&p.procedure, &p.part.viewer, 2, true, false);
    step.GetOwnPickGC().GetFilters().highlightColour = kColour;
    step.Execute(&p.factory, &p.receiver);
    step.NameTarget()->SetValue("Box-3.Datum csys-1");
    step.OptionDataHook();

    // A pick of another coordinate system is what the step answers.
    gdy_CompositeHitSet viewer;
    viewer.AddCompositeHit(DatumHit(4, 31));
    step.Pick(viewer);
    EXPECT_EQ(step.NumPicks(), 1);
    EXPECT_EQ(step.GetDatumCsysHit().GetInstanceId(), 4u);
    EXPECT_EQ(step.GetDatumCsysHit().GetDatumId(), 31u);
    step.ClearPickList(false);
    EXPECT_EQ(step.GetDatumCsysHit().GetDatumId(), kInstanceCsys);

    // The chosen entry survives another execution.
    step.Execute(&p.factory, &p.receiver);
    EXPECT_EQ(step.NumPicks(), 1);

    // A preview goes to the previewed datum; the next execution un-highlights it.
    step.PreviewTarget()->SetValue(1);
    step.NameTarget()->SetValue("Box-3.Other");
    step.OptionDataHook();
    EXPECT_EQ(step.ChosenDatum().GetDatumId(), kInstanceCsys);
    EXPECT_EQ(step.PreviewedDatum().GetInstanceId(), 3u);
    EXPECT_EQ(p.Datums()->HitHighlight(0, 3), kColour);
    step.Execute(&p.factory, &p.receiver);
    EXPECT_EQ(p.Datums()->HitHighlight(0, 3), 0);

    // An empty text empties both records and every highlight.
    step.PreviewTarget()->SetValue(0);
    step.NameTarget()->SetValue("Box-3.Datum csys-1");
    step.OptionDataHook();
    ASSERT_GT(p.Datums()->NumHighlightedHits(), 0);
    step.NameTarget()->SetValue("");
    step.OptionDataHook();
    EXPECT_EQ(p.Datums()->NumHighlightedHits(), 0);
    EXPECT_EQ(psl_CsysPickStep::DatumKind(step.ChosenDatum()), 0);
    EXPECT_EQ(psl_CsysPickStep::DatumKind(step.PreviewedDatum()), 0);
    EXPECT_EQ(step.NumPicks(), 0);
}

TEST(PslCsysPickStep, CancelSuspendAndResumeCarryTheButton) {
    Procedure p(false);
    auto* step = new psl_CsysPickStep(&p.procedure, &p.part.viewer, 2, true, false);
    step->Execute(&p.factory, &p.receiver);
    modC_Method* button = step->Button();
    step->Suspend();
    EXPECT_EQ(button->GetState(), modC_Method::kSuspended);
    EXPECT_FALSE(ButtonOf(button)->Press(0));  // a suspended button cannot be pressed
    step->Resume();
    EXPECT_EQ(button->GetState(), modC_Method::kStarted);
    EXPECT_TRUE(step->IsActive());
    step->Cancel();
    EXPECT_EQ(step->Button(), nullptr);
    EXPECT_EQ(p.receiver.log, std::vector<std::string>{"cancelled"});
    // Destroyed, the step leaves the procedure no prompt option pointing at its targets.
    delete step;
    EXPECT_EQ(p.procedure.GetPromptOption(1), nullptr);
}

TEST(PslPointPickStep, GroundButtonGivesTheValueAndTheValueStaysGiven) {
    Procedure p(false);
    psl_PointPickStep step(&p.procedure, "point", &p.part.viewer, 2);
    const sesC_PickGC& own = step.GetOwnPickGC();
    EXPECT_TRUE(own.GetPickVertices());
    EXPECT_FALSE(own.GetPickIPs());
    EXPECT_TRUE(own.GetPickRefPoints());
    EXPECT_TRUE(own.GetPickNodes());
    EXPECT_EQ(step.ButtonLabels()[0], "Connect to Ground");

    step.Execute(&p.factory, &p.receiver);
    modC_ButtonMethod* button = ButtonOf(step.Button());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Names()[0], "Connect To Ground");
    EXPECT_FALSE(step.ReadyToConfirm());
    button->Press(0);
    EXPECT_TRUE(step.GroundChosen());
    EXPECT_TRUE(step.ReadyToConfirm());

    // Execute clears the ground choice only: the value stays given.
    step.Execute(&p.factory, &p.receiver);
    EXPECT_FALSE(step.GroundChosen());
    EXPECT_TRUE(step.ReadyToConfirm());

    step.Suspend();
    EXPECT_EQ(step.Button()->GetState(), modC_Method::kSuspended);
    EXPECT_FALSE(step.IsActive());
    step.Resume();
    EXPECT_EQ(step.Button()->GetState(), modC_Method::kStarted);
    step.Done(nullptr);
    EXPECT_EQ(step.Button(), nullptr);
    EXPECT_EQ(p.receiver.log, std::vector<std::string>{"done"});

    // A label set before the execution is the button's.
    step.SetButtonLabel("Ground");
    step.Execute(&p.factory, &p.receiver);
    EXPECT_EQ(ButtonOf(step.Button())->Labels()[0], "Ground");
    step.Cancel();
    EXPECT_EQ(step.Button(), nullptr);
}

// The order of the two steps' operations: the basic step's trace notes whether the pick step is
// active at that moment. By default the pick step executes and resumes first (active) and is
// suspended, cancelled and confirmed last (still active); with the basic step first, the reverse.
TEST(PslBasicPickStep, TheSwitchOrdersEveryPairOfOperations) {
    for (bool basicFirst : {false, true}) {
        SCOPED_TRACE(basicFirst);
        Procedure p(true);
        psl_BasicPickStep step(&p.procedure, &p.part.viewer, 2, false);
        step.SetBasicStepFirst(basicFirst);
        std::vector<std::string> trace;
        step.GetBasicStep().SetTrace([&](const char* what) {
            trace.push_back(std::string(what) + (step.IsActive() ? " active" : " inactive"));
        });
        step.Execute(&p.factory, &p.receiver);
        EXPECT_EQ(step.GetBasicStep().GetHolder(), &step);
        step.Suspend();
        step.Resume();
        step.Cancel();
        step.Execute(&p.factory, &p.receiver);
        gdy_CompositeHitSet viewer;
        viewer.AddCompositeHit(DatumHit(3, kInstanceCsys));
        step.Pick(viewer);
        step.Done(nullptr);
        const char* state = basicFirst ? " inactive" : " active";
        std::vector<std::string> expected;
        for (const char* what : {"Execute", "Suspend", "Resume", "Cancel", "Execute", "Done"})
            expected.push_back(what + std::string(state));
        EXPECT_EQ(trace, expected);
        // Only this step reports to the procedure, once per end.
        EXPECT_EQ(p.receiver.log, std::vector<std::string>{"done"});
    }
}

// An unconfirmed Done: the receiver's own handling when it takes over and decides, an edit when
// it takes over without deciding, the pick step's Done otherwise. Basic-step methods are the
// basic step's values.
TEST(PslBasicPickStep, UnconfirmedDoneAndValuesGoWhereTheReceiverSays) {
    struct Case {
        const char* name;
        bool takesOver, decides, basicMethod;
        std::vector<std::string> log;
        int status;
        bool activeAfter;
    } cases[] = {
        {"not taken over", false, true, false, {}, 0, false},
        {"receiver decides", true, true, false, {"handled"}, 0, true},
        {"edit by a basic method", true, false, true, {"changed"}, 0, true},
        {"edit by another method", true, false, false, {"changed"}, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Procedure p(false);
        psl_BasicPickStep step(&p.procedure, &p.part.viewer, 2, false);
        EXPECT_TRUE(step.ReceiverDecides());
        step.SetReceiverDecides(c.decides);
        p.receiver.takesOver = c.takesOver;
        auto* field = new modC_Method(&step);
        step.GetBasicStep().AdoptMethod(field);
        modC_Method other(&step);
        std::vector<std::string> trace;
        step.GetBasicStep().SetTrace([&](const char* what) { trace.emplace_back(what); });
        step.Execute(&p.factory, &p.receiver);
        trace.clear();
        step.Done(c.basicMethod ? field : &other);
        EXPECT_EQ(p.receiver.log, c.log);
        EXPECT_EQ(step.GetBasicStep().GetStatus(), c.status);
        EXPECT_EQ(step.IsActive(), c.activeAfter);
        EXPECT_EQ(trace, c.basicMethod ? std::vector<std::string>{"ValueChanged"} : std::vector<std::string>{});
    }

    // A value of a basic-step field goes to the basic step and the receiver hears of it; a pick
    // goes to the pick step.
    Procedure p(false);
    psl_BasicPickStep step(&p.procedure, &p.part.viewer, 2, false);
    auto* field = new modC_Method(&step);
    step.GetBasicStep().AdoptMethod(field);
    std::vector<std::string> trace;
    step.GetBasicStep().SetTrace([&](const char* what) { trace.emplace_back(what); });
    step.Execute(&p.factory, &p.receiver);
    field->Notify();
    EXPECT_EQ(trace, (std::vector<std::string>{"Execute", "ValueChanged"}));
    EXPECT_EQ(p.receiver.log, std::vector<std::string>{"changed"});
    gdy_CompositeHitSet viewer;
    viewer.AddCompositeHit(DatumHit(1000, kPartCsys));
    step.Pick(viewer);
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_EQ(step.NumPicks(), 1);
}

// With both immediate-confirmation flags set a step confirms itself when executed; the third
// flag is cleared by every execution.
TEST(PslSpecialPickSteps, ImmediateConfirmationDoneRunsAtExecute) {
    Procedure p(false);
    psl_PointPickStep point(&p.procedure, "point", &p.part.viewer, 2);
    point.SetImmediateConfirm(0, true);
    point.SetImmediateConfirm(1, true);
    point.SetImmediateConfirm(2, true);
    point.Execute(&p.factory, &p.receiver);
    EXPECT_FALSE(point.GetImmediateConfirm(2));
    EXPECT_EQ(point.Button(), nullptr);
    EXPECT_FALSE(point.IsActive());
    EXPECT_EQ(p.receiver.log, std::vector<std::string>{"done"});

    // The coordinate-system step has no value yet: its Done is unconfirmed and keeps the button.
    psl_CsysPickStep csys(&p.procedure, &p.part.viewer, 3, true, false);
    csys.SetImmediateConfirm(0, true);
    csys.SetImmediateConfirm(1, true);
    csys.Execute(&p.factory, &p.receiver);
    EXPECT_NE(csys.Button(), nullptr);
    EXPECT_NE(p.procedure.GetPromptOption(1), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
