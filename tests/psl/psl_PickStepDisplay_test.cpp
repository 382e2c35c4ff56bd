// The pick step and the display it drives: a filter set in the step changes what the b-rep pick
// takes; the step's highlight, its scene refreshes (after preparing the display, resuming and a
// quick pick), the applied pick sample, "apply" against "apply with options", the single-
// precision picked point and the viewer hooks that forward to the hit utilities.
#include <gtest/gtest.h>

#include <memory>

#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Camera.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_Scene.h"
#include "app/modC/modC_Step.h"
#include "app/gsl/gsl_References.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_PickOptions.h"
#include "app/smg/smg_SceneManagerRole.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "fixtures/part_scene.h"
#include "psl/impl/psl_PickStep.h"
#include "psl_hits.h"

namespace CAE_TEST_FILE {

namespace {

using psl_hits::Hit;

struct Procedure {
    Procedure() : part({1000}) {
        gdy_Scene::SetCurrentScene(&part.scene);
        g3d_Sphere extent;
        Display()->LoadPage(1000, *part.rep, extent);
    }
    ~Procedure() { gdy_Scene::SetCurrentScene(nullptr); }
    brp_DisplayEditor* Display() const {
        return dynamic_cast<brp_DisplayEditor*>(part.viewer.GetGeomEditorByType("brp_DisplayEditor"));
    }
    int Exposures() const { return smg_SceneManagerRole::TheSceneManagerRole().NumExposures(part.scene.GetViewport()); }
    // The display editor's pick at the window point over (x, y, 10), looking down from +z.
    void PickTop(double x, double y) {
        gdr_ASelector s;
        gdr_Camera camera;
        camera.SetView(g3d_Point(5, 5, 5), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
        camera.SetPixelSize(0.05);
        s.SetCamera(camera);
        s.SetCursor(s.ProjectToWindow(g3d_Point(float(x), float(y), 10.0f)));
        Display()->PickPage(1000, s);
    }
    part_scene::ScenePart part;
    modC_MethodFactory factory;
};

int FaceHits(const gdy_CompositeHitSet& set) {
    int n = 0;
    for (int h = 0; h < set.NumCompositeHits(); ++h) n += set.GetNthHit(h)->CompHitType() == gdy_COMPHIT_FACES;
    return n;
}

TEST(PslPickStepDisplay, AFilterSetInTheStepChangesWhatTheBrepPickTakes) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    step.SelectQuikPick(2);  // faces
    step.Execute(&p.factory, nullptr);
    p.PickTop(5, 5);
    EXPECT_EQ(FaceHits(step.GetPicks()), 1);
    step.ClearPickList(false);
    // The box has no conical face: the same pick now takes none.
    step.SetPickFaces(psl_CONICAL_FACES, true);
    p.PickTop(5, 5);
    EXPECT_EQ(FaceHits(step.GetPicks()), 0);
    step.SetPickFaces(psl_PLANAR_FACES, true);
    step.GetOwnPickGC().GetFilters().conicalFaces = false;
    step.ApplySettings();
    p.PickTop(5, 5);
    EXPECT_EQ(FaceHits(step.GetPicks()), 1);
}

TEST(PslPickStepDisplay, ApplyWithOptionsUpdatesTheOptionMethodPlainApplyOnlyTheFilterMethod) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    step.Execute(&p.factory, nullptr);
    const sesC_PickGC shown = step.ShownOptions();
    step.SetPickCells(true);  // apply
    EXPECT_TRUE(step.ShownOptions() == shown);
    EXPECT_TRUE(step.GetAppliedPickGC().GetPickCells());
    step.SetPickFaces(psl_PLANAR_FACES, true);  // apply with options
    EXPECT_TRUE(step.ShownOptions() == step.GetAppliedPickGC());
    EXPECT_TRUE(step.ShownOptions().GetFilters().planarFaces);
    // The filter method shows the application-wide choice once it is reset.
    sesC_PickOptions::GetPickGC().SetFilterMask(0);
    step.SetCurrentPickFilter(1 << 4);
    EXPECT_EQ(step.ShownFilterMask(), step.GetAppliedPickGC().GetFilterMask());
    sesC_PickOptions::GetPickGC().SetFilterMask(0);
    // An inactive step resets nothing.
    step.Suspend();
    step.SetPickEdges(psl_STRAIGHT_EDGES, true);
    EXPECT_FALSE(step.ShownOptions().GetFilters().straightEdges);
}

TEST(PslPickStepDisplay, SceneRefreshesAndTheAppliedPickSample) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    step.SetPickSample(true);
    // Preparing the display with vertices marked refreshes the scene and gives level 0 the
    // step's highlight colour.
    sesC_DisplayOptions options = p.part.scene.GetDisplayOptions();
    options.SetHighlightColor(3, g3d_Color(0.2f, 0.4f, 0.6f, 1.0f));
    p.part.scene.SetDisplayOptions(options);
    step.GetOwnPickGC().GetFilters().highlightColour = 3;
    int before = p.Exposures();
    step.Execute(&p.factory, nullptr);
    EXPECT_GT(p.Exposures(), before);
    EXPECT_EQ(p.part.scene.GetDisplayOptions().GetHighlightColor(0), g3d_Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_TRUE(step.GetAppliedPickGC().GetPickSample());
    EXPECT_TRUE(p.Display()->GetPickGC().GetPickSample());

    // Nothing marked, nothing picked: preparing the display leaves the scene alone.
    step.SelectQuikPick(2);
    step.GetOwnPickGC().SetPickVertices(false);
    step.GetOwnPickGC().SetPickIPs(false);
    before = p.Exposures();
    step.PrepareDisplay();
    EXPECT_EQ(p.Exposures(), before);
    // A quick pick and a resume with vertices pickable draw the scene again.
    step.SelectQuikPick(3);
    EXPECT_EQ(p.Exposures(), before + 1);
    step.Suspend();
    step.GetOwnPickGC().SetPickVertices(true);
    step.Resume();
    EXPECT_EQ(p.Exposures(), before + 2);
    step.GetOwnPickGC().SetPickVertices(false);
    step.Resume();
    EXPECT_EQ(p.Exposures(), before + 2);
}

TEST(PslPickStepDisplay, HighlightInternalEntitiesPickedPointAndHooks) {
    Procedure p;
    psl_PickStep step(&p.part.viewer, 2);
    step.Execute(&p.factory, nullptr);
    gdy_CompositeHitSet viewer;
    viewer.AddCompositeHit(Hit(1000, 10, 1000, {2}));
    step.Pick(viewer);
    const int before = p.Exposures();
    step.GetOwnPickGC().GetFilters().highlightColour = 4;
    step.Highlight(true, false);
    EXPECT_EQ(p.Exposures(), before);
    EXPECT_EQ(p.Display()->NumHighlightedHits(), 1);
    EXPECT_EQ(p.Display()->HighlightColourOf(0), 4);  // in the step's highlight colour
    step.Highlight(true, true);
    EXPECT_EQ(p.Exposures(), before + 1);
    step.Highlight(false, true);
    EXPECT_EQ(p.Exposures(), before + 2);
    EXPECT_EQ(p.Display()->NumHighlightedHits(), 0);

    for (const bool interior : {true, false}) {
        step.SetPickThru(true, interior);
        step.GetOwnPickGC().SetPickThruFlags(true, interior);
        step.ApplySettings();
        EXPECT_EQ(step.areInternalEntitiesSelectable(), interior);
    }

    // A typed point comes back in single precision with weight 1.
    step.AllowPointKeyin(true, 1.25, -2.5, 3.75, false);
    step.SetValueGiven(true);
    std::unique_ptr<gsl_Dot> dot(step.GetPoint());
    ASSERT_NE(dot, nullptr);
    const g3d_Point picked = step.GetPickedPoint();
    EXPECT_EQ(picked, g3d_Point(float(dot->GetPoint().X()), float(dot->GetPoint().Y()), float(dot->GetPoint().Z()), 1.0f));

    // Bounding hits are searched only while the step holds geometry picks.
    gdy_CompositeHitSet first, second, out;
    first.AddCompositeHit(Hit(1000, 11, 1000, {1}));
    second.AddCompositeHit(Hit(1000, 10, 1000, {1, 2, 3, 4, 5, 6}));
    EXPECT_GT(step.FindBoundingHits(first, second, out), 0);
    step.RemoveAllSelections();
    gdy_CompositeHitSet none;
    EXPECT_EQ(step.FindBoundingHits(first, second, none), 0);
    EXPECT_EQ(none.NumCompositeHits(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
