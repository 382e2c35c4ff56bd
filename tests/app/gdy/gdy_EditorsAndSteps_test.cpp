// Editors found by type, the composite editor's page table, display representations by type,
// the current scene and the composite pick step's editors, contexts, picks and call order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_CompositePickStep.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdy/gdy_Scene.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/omu/omu_PrimValues.h"
#include "app/smg/smg_SceneColor.h"

namespace CAE_TEST_FILE {

namespace {

class PageEditor : public gdy_CompositeEditor {
public:
    using gdy_CompositeEditor::gdy_CompositeEditor;
    int made = 0;

protected:
    // The base calls this while loading a page. Null for page 99 stands for an editor that has
    // nothing to show there; the page must then stay out of the table.
    gdy_PDO* CreatePDO(int page) override {
        ++made;
        return page == 99 ? nullptr : new gdy_PDO(this, page);
    }
};

TEST(GdyEditors, PageTableAndEditorsByType) {
    PageEditor editor("brp_DisplayEditor");
    for (int page : {3, -2, 0}) editor.LoadPage(page);
    editor.LoadPage(99);  // the derived editor makes nothing for it
    std::vector<int> pages;
    editor.GetPageNums(pages);
    EXPECT_EQ(pages, (std::vector<int>{-2, 0, 3}));
    ASSERT_NE(editor.GetPDO(-2), nullptr) << "negative pages too";
    EXPECT_EQ(editor.GetPDO(-2)->GetPage(), -2);
    EXPECT_EQ(editor.GetPDO(-2)->GetEditor(), &editor);
    EXPECT_EQ(editor.GetPDO(7), nullptr);
    editor.UnloadPage(3);
    EXPECT_EQ(editor.GetPDO(3), nullptr);
    // Preview objects are kept apart from the loaded ones, so both can exist under one page
    // number.
    editor.SetPreviewPDO(-2, new gdy_PDO(&editor, -2));
    EXPECT_NE(editor.GetPreviewPDO(-2), nullptr);
    EXPECT_NE(editor.GetPreviewPDO(-2), editor.GetPDO(-2));

    gdy_Editor viewer;
    PageEditor mesh("bmg_MeshEditor");
    viewer.AddGeomEditor(&editor);
    viewer.AddGeomEditor(&mesh);
    EXPECT_EQ(viewer.GetGeomEditorByType("brp_DisplayEditor"), &editor);
    EXPECT_EQ(viewer.GetGeomEditorByType("bmg_MeshEditor"), &mesh);
    EXPECT_EQ(viewer.GetGeomEditorByType("no_SuchEditor"), nullptr);
    EXPECT_EQ(viewer.GetGeomEditorByType(""), nullptr);
    EXPECT_TRUE(viewer.SetPickGeomEditor("bmg_MeshEditor", false));
    EXPECT_FALSE(mesh.IsPickable());
    EXPECT_FALSE(viewer.SetPickGeomEditor("no_SuchEditor", true));
    EXPECT_FALSE(gdy_TransientEditor("preview").IsPickable());

    gdy_DisplayGroup group;
    group.faces = {1, 4};
    editor.SetDisplayGroup(-2, group);
    EXPECT_EQ(editor.ConstGetDisplayGroup(-2).faces, (std::vector<int>{1, 4}));
    // A page without a group reads as an empty group, not as an error.
    EXPECT_TRUE(editor.ConstGetDisplayGroup(5).faces.empty());

    gdy_CompositeHitSet picked;
    gdy_CompositeHitCTX faces;
    faces.hitRecKind = gdy_HITREC_GEOMETRY;
    faces.compHitCode = gdy_COMPHIT_FACES;
    for (int i : {1, 2}) picked.AddCompositeHit(new gdy_SingleCompHit(faces, i, 0.0, gsl_Point()));
    editor.HighlightHits(picked, true);
    EXPECT_EQ(editor.NumHighlightedHits(), 2);
    gdy_CompositeHitSet one;
    // A new object with the same context and index as the second hit: highlights are matched by
    // what they refer to, not by address, so 2 - 1 = 1 is left.
    one.AddCompositeHit(new gdy_SingleCompHit(faces, 2, 0.0, gsl_Point()));
    editor.HighlightHits(one, false);
    EXPECT_EQ(editor.NumHighlightedHits(), 1) << "switched off entity by entity";
    editor.ClearHighlights();
    EXPECT_EQ(editor.NumHighlightedHits(), 0);
    // The editor works on the caller's set through this pointer, so ClearSelections empties picked
    // itself; the set must live as long as the editor may use it.
    editor.SetCurrentHitSet(&picked);
    editor.ClearSelections();
    EXPECT_EQ(picked.NumCompositeHits(), 0);
}

struct Geom : gdy_DisplayData {
    std::string TypeName() const override { return "brp_DisplayGeom"; }
    bool IsGeom() const override { return true; }
};
struct Other : gdy_DisplayData {
    std::string TypeName() const override { return "dtf_DatumDisplay"; }
};

TEST(GdyEditors, TransientSpheresAreDrawnThroughTheEditor) {
    gdy_TransientEditor transient("gdy_TransientEditor");
    gdy_Editor viewer;
    viewer.AddGeomEditor(&transient);
    transient.AddGeomEditor(&transient);  // filed in itself: skipped, not drawn forever
    transient.AddSphere(gru_Sphere(g3d_Point(0, 0, 0), 0.2, 6, 4));
    transient.AddSphere(gru_Sphere(g3d_Point(5, 0, 0), 0.2, 6, 4));
    EXPECT_EQ(transient.NumSpheres(), 2);
    // Batches add up in a renderer, so each pass gets its own; drafting and painting into one
    // would give 40.
    gdr_Renderer drafted, painted;
    viewer.Draft(drafted, 1);
    viewer.Paint(painted, 1);
    EXPECT_EQ(drafted.Batches().size(), 20u);  // ten strips per sphere
    EXPECT_EQ(painted.Batches().size(), 20u);
    transient.ClearSpheres();
    gdr_Renderer cleared;
    viewer.Draft(cleared, 1);
    EXPECT_TRUE(cleared.Batches().empty());
}

TEST(GdyEditors, DisplayDataByTypeAndScenes) {
    gdy_DisplayRep rep;
    auto* geom = new Geom;
    // Entries are filed under the number together with the type name, so both objects fit under
    // 1000 and a second Geom displaces just the first Geom.
    rep.AddDisplayData(1000, new Other);
    rep.AddDisplayData(1000, geom);
    EXPECT_EQ(rep.GetDisplayDataByType(1000, "brp_DisplayGeom"), geom);
    EXPECT_EQ(rep.GetGeom(1000), geom);
    EXPECT_EQ(rep.GetMesh(1000), nullptr);
    EXPECT_EQ(rep.GetDisplayDataByType(1000, "unknown"), nullptr);
    EXPECT_EQ(rep.GetDisplayDataByType(5, "brp_DisplayGeom"), nullptr);
    auto* again = new Geom;
    rep.AddDisplayData(1000, again);  // replaces the one of its type
    EXPECT_EQ(rep.GetGeom(1000), again);
    EXPECT_NE(rep.GetDisplayDataByType(1000, "dtf_DatumDisplay"), nullptr);

    EXPECT_EQ(gdy_Scene::GetCurrentScene(), nullptr) << "none until the host sets one";
    {
        // The inner scope ends the scene while it is current. Its end must reset the static
        // pointer, or GetCurrentScene would hand out a dangling one.
        gdy_Scene scene;
        scene.SetDisplayRepresentation(&rep);
        gdy_Scene::SetCurrentScene(&scene);
        EXPECT_EQ(gdy_Scene::GetCurrentScene(), &scene);
        EXPECT_EQ(gdy_Scene::GetCurrentScene()->GetDisplayRepresentation(), &rep);
    }
    EXPECT_EQ(gdy_Scene::GetCurrentScene(), nullptr) << "a scene that goes away is current no more";

    gdy_Scene shown;
    smg_SceneManagerRole& manager = smg_SceneManagerRole::TheSceneManagerRole();
    // The manager is shared by the whole process and shown is a local, so slot 2 is emptied again
    // before shown goes out of scope.
    manager.SetScene(2, &shown);
    EXPECT_EQ(manager.getScenePtr(2), &shown);
    EXPECT_EQ(manager.getScenePtr(3), nullptr);
    manager.SetScene(2, nullptr);
    EXPECT_EQ(manager.getScenePtr(2), nullptr);
    EXPECT_EQ(shown.GetSceneColor(), nullptr);
    smg_SceneColor colour;
    EXPECT_TRUE(colour.IsModeActive(0));
    // The list replaces the starting state, in which mode 0 is active, so 0 has to be named to
    // remain active.
    colour.SetActiveColorModes({17, 3});
    EXPECT_TRUE(colour.IsModeActive(17));
    EXPECT_FALSE(colour.IsModeActive(0));
    // The two slots are filled in the order of the Put calls, and the text quotes the string but
    // not the number.
    omu_PrimTuple reply(2, '(');
    reply.Put(1);
    reply.Put("Delete");
    oslK_SelectionManagerRole::TheRole().SetReplyMessageData(reply);
    ASSERT_NE(oslK_SelectionManagerRole::TheRole().GetReplyMessageData(), nullptr);
    EXPECT_EQ(std::string(oslK_SelectionManagerRole::TheRole().GetReplyMessageData()->AsString().CStr()), "(1, 'Delete')");
}

// A derived step that logs the operations the base calls, and turns down hits of instance 13.
class LoggingStep : public gdy_CompositePickStep {
public:
    using gdy_CompositePickStep::gdy_CompositePickStep;
    std::vector<std::string> log;
    // Logs and then runs the base, because the contexts and hit sets checked after Activate come
    // from the base's work. PrepareDisplay, FilterAndHighlight and ValueChanged log without
    // calling the base.
    void ApplySettings() override {
        log.push_back("ApplySettings");
        gdy_CompositePickStep::ApplySettings();
    }
    void UpdateEditorHitLists() override {
        log.push_back("UpdateEditorHitLists");
        gdy_CompositePickStep::UpdateEditorHitLists();
    }
    void PrepareDisplay() override { log.push_back("PrepareDisplay"); }
    bool VerifyAndAddCompHit(gdy_CompositeHit* hit) override {
        log.push_back("Verify " + std::to_string(hit->InstanceId()));
        // The receiver owns the hit: it deletes one it turns down and returns false, or passes it
        // on to the base. The instance is logged before, while the hit still exists.
        if (hit->InstanceId() == 13) {
            delete hit;
            return false;
        }
        return gdy_CompositePickStep::VerifyAndAddCompHit(hit);
    }
    void FilterAndHighlight(gdy_CompositeHitSet* hits, bool on) override {
        log.push_back("FilterAndHighlight " + std::to_string(hits->NumHits()) + (on ? " on" : " off"));
    }
    void ValueChanged(modC_Method* method) override { log.push_back(method ? "ValueChanged by method" : "ValueChanged"); }
};

gdy_SingleCompHit* Hit(unsigned instance, int index) {
    gdy_CompositeHitCTX c;
    c.hitRecKind = gdy_HITREC_GEOMETRY;
    c.compHitCode = gdy_COMPHIT_FACES;
    // Hits made here with the same instance differ just in index, so they share one target and the
    // step can unite them.
    c.instanceId = instance;
    return new gdy_SingleCompHit(c, index, 0.0, gsl_Point());
}

TEST(GdyPickStep, EditorsContextsPicksAndTheOrderOfCalls) {
    gdy_Editor viewer;
    PageEditor display("brp_DisplayEditor"), mesh("bmg_MeshEditor");
    LoggingStep step(&viewer, 1, true);
    EXPECT_EQ(step.GetStepNumber(), 1);
    EXPECT_EQ(step.GdyEditor(), &viewer);
    step.AddEditor("brp_DisplayEditor", &display);
    step.AddEditor("bmg_MeshEditor", &mesh);
    step.AddEditor("ignored", nullptr);
    EXPECT_EQ(step.NumEditors(), 2);
    EXPECT_EQ(step.GetEditor("bmg_MeshEditor"), &mesh);
    EXPECT_EQ(step.GetEditor("ref_RefPointEditor"), nullptr);

    // Set before Activate, whose ApplySettings hands this context to the editors; the loop below
    // finds it in both.
    step.GetOwnPickGC().SetPickFaces(true);
    step.GetOwnPickGC().SetTolerance(9);
    step.Activate();
    EXPECT_EQ(step.log, (std::vector<std::string>{"ApplySettings", "UpdateEditorHitLists", "PrepareDisplay"}));
    for (const gdy_CompositeEditor* e : {&display, &mesh}) {
        EXPECT_EQ(e->GetPickGC(), step.GetOwnPickGC()) << e->TypeName() << " picks with the step's context";
        EXPECT_EQ(e->GetCurrentHitSet(), &step.GetPicks());
    }

    step.log.clear();
    gdy_CompositeHitSet viewerHits;
    // AppendCompositeHit keeps the two hits of instance 1000 as separate entries, which gives the
    // viewer's count of 3.
    viewerHits.AppendCompositeHit(Hit(1000, 4));
    viewerHits.AppendCompositeHit(Hit(13, 1));
    viewerHits.AppendCompositeHit(Hit(1000, 2));
    // Each hit is verified in the set's order; then highlighting and ValueChanged come once for
    // the whole pick. Of three hits 13 is refused, and indices 4 and 2 unite in one composite hit
    // that counts 2. The step must verify copies, since the refused hit is deleted while the
    // viewer's set stays whole.
    step.Pick(viewerHits);
    EXPECT_EQ(step.log, (std::vector<std::string>{"Verify 1000", "Verify 13", "Verify 1000", "FilterAndHighlight 2 on",
                                                  "ValueChanged"}));
    EXPECT_EQ(step.GetPicks().NumCompositeHits(), 1) << "hits of one target united";
    EXPECT_EQ(step.NumPicked(), 2);
    EXPECT_EQ(viewerHits.NumCompositeHits(), 3) << "the viewer's set is left as it was";
    EXPECT_TRUE(step.ReadyToConfirm());
    // The cleared picks move to the previous selections, so both hits can still be found there.
    step.ClearPickList(true);
    EXPECT_EQ(step.NumPicked(), 0);
    EXPECT_EQ(step.GetPreviousSelections().NumHits(), 2);
    step.Cancel();
    EXPECT_FALSE(step.IsActive());

    // A typed point: the factory's point method tells the step when its value changes.
    step.log.clear();
    const modC_MethodFactory factory;
    // The factory links the method to the step as the one to notify; the unique_ptr owns it.
    std::unique_ptr<modC_Method> keyin(factory.CreatePointMethod(&step, 0, 0, 0, -1000000.0, 1000000.0, "Pick Coordinates"));
    auto* point = dynamic_cast<modC_ScalarMethod*>(keyin.get());
    ASSERT_NE(point, nullptr);
    // One coordinate beyond 1000000 refuses the whole point and notifies nobody, so the log ends
    // up with the single entry of the next call.
    EXPECT_FALSE(point->SetPointValue(1, 2e6, 3)) << "out of bounds";
    EXPECT_TRUE(point->SetPointValue(1, 2, 3));
    double x, y, z;
    point->GetPointValue(x, y, z);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(step.log, std::vector<std::string>{"ValueChanged by method"});
    modC_BasicStep basic;
    modC_Method* owned = new modC_Method(&basic);
    // From here basic owns the method, so the test must not delete it; the factory's method was
    // never adopted by basic and isn't owned by it.
    basic.AdoptMethod(owned);
    EXPECT_TRUE(basic.OwnsMethod(owned));
    EXPECT_FALSE(basic.OwnsMethod(keyin.get()));
}

}  // namespace

}  // namespace CAE_TEST_FILE
