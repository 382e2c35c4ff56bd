// The current part scene, the refresh of the viewports that show the same part, and the colour
// editor's refresh of a scene's attribute colour maps.
#include <gtest/gtest.h>

#include "app/ses/sesK_SessionState.h"
#include "app/smg/smg_SceneColor.h"
#include "gcu/impl/gcu_ColorEditor.h"
#include "gcu/impl/gcu_Utils.h"
#include "fixtures/part_scene.h"

namespace CAE_TEST_FILE {

namespace {

using part_scene::ScenePart;
using part_scene::TestScene;

// A viewer scene of another kind.
class OtherScene : public gdy_Scene {};

TEST(GcuCurrentScene, TheCurrentSceneIsFoundOnlyAsAPartScene) {
    ScenePart part({1000});
    gdy_Scene::SetCurrentScene(nullptr);
    EXPECT_EQ(gcu_GetCurrentScene(), nullptr);
    gdy_Scene::SetCurrentScene(&part.scene);
    EXPECT_EQ(gcu_GetCurrentScene(), &part.scene);
    EXPECT_EQ(gcu_GetCurrentScene(true)->ConstGetFeatureList(), &part.list);
    OtherScene other;
    gdy_Scene::SetCurrentScene(&other);
    EXPECT_EQ(gcu_GetCurrentScene(), nullptr);
    gdy_Scene::SetCurrentScene(nullptr);
}

TEST(GcuCurrentScene, OnlyThePartViewportsOfTheSamePartAreRefreshed) {
    ScenePart part({1000});
    ScenePart assembly({3, 4});
    // Viewports 11 and 12 show the part (12 through a scene of its own over the same part), 13
    // the assembly, 14 another part.
    gdy_Editor second, third;
    TestScene same(12, &part.primary), onAssembly(13, &assembly.primary);
    same.SetUpEditor(&second);
    onAssembly.SetUpEditor(&third);
    smg_SceneManagerRole& manager = smg_SceneManagerRole::TheSceneManagerRole();
    manager.SetScene(11, &part.scene);
    manager.SetScene(12, &same);
    manager.SetScene(13, &onAssembly);
    manager.SetScene(14, &assembly.scene);
    manager.SetDisplayedObjectType(11, "PART");
    manager.SetDisplayedObjectType(12, "PART");
    manager.SetDisplayedObjectType(13, "ASSEMBLY");
    manager.SetDisplayedObjectType(14, "PART");
    sesK_SessionState::SetVpIDs(cow_List<int>().Append(11).Append(12).Append(13).Append(14));
    const int before[] = {manager.NumExposures(11), manager.NumExposures(12), manager.NumExposures(13),
                          manager.NumExposures(14)};

    gcu_Scene* given = &part.scene;
    gcu_UpdateSimilarPartScenes(given);
    EXPECT_EQ(manager.NumExposures(11) - before[0], 1);
    EXPECT_EQ(manager.NumExposures(12) - before[1], 1);
    EXPECT_EQ(manager.NumExposures(13) - before[2], 0);
    EXPECT_EQ(manager.NumExposures(14) - before[3], 0);
    EXPECT_EQ(part.viewer.NumDisplayOptionsProcessed(), 1);
    EXPECT_EQ(second.NumDisplayOptionsProcessed(), 1);
    EXPECT_EQ(third.NumDisplayOptionsProcessed(), 0);
    EXPECT_EQ(assembly.viewer.NumDisplayOptionsProcessed(), 0);

    // A scene without a primary object refreshes nothing; nor does a null scene.
    TestScene empty(15, nullptr);
    gcu_Scene* none = &empty;
    gcu_UpdateSimilarPartScenes(none);
    gcu_Scene* null = nullptr;
    gcu_UpdateSimilarPartScenes(null);
    EXPECT_EQ(manager.NumExposures(11) - before[0], 1);

    for (int vp : {11, 12, 13, 14}) {
        manager.SetScene(vp, nullptr);
        manager.SetDisplayedObjectType(vp, "");
    }
    sesK_SessionState::SetVpIDs(cow_List<int>());
}

// A scene of the application with a colour object.
class ColoredScene : public TestScene {
public:
    using TestScene::TestScene;
    smg_SceneColor* GetSceneColor() const override { return &color; }
    mutable smg_SceneColor color;
};

TEST(GcuColorEditor, RefreshesTheMapsOfTheActiveModesUpToOneWithoutAContext) {
    ScenePart part({1000});
    // The part scene has no colour object: loading does nothing (and does not fail).
    gcu_ColorEditor plain(&part.scene);
    plain.Load();
    EXPECT_EQ(plain.GetTypeAtom(), omu_Atom::Find("gcu_ColorEditor"));

    ColoredScene scene(2, &part.primary);
    scene.SetDisplayRepresentation(part.rep.get());
    smg_SceneColor& color = scene.color;
    color.SetActiveColorModes({3, 5, 7});
    color.SetModeKeyword(3, "section");
    color.SetModeKeyword(5, "material");
    color.SetModeKeyword(7, "set");
    color.SetAttribColorMapCTX("section");
    color.SetAttribColorMapCTX("set");
    gcu_ColorEditor editor(&scene);
    std::unique_ptr<gcu_ColorEditor> copy(editor.Copy());
    EXPECT_EQ(copy->GetScene(), &scene);

    editor.Load();
    EXPECT_EQ(color.NumModeApplications(), 1);
    EXPECT_EQ(color.NumRefreshes("section"), 1);
    EXPECT_EQ(color.NumRefreshes("set"), 0);   // after "material", which has no context

    color.SetSkipOnce(true);
    copy->Load();
    EXPECT_FALSE(color.GetSkipOnce());
    EXPECT_EQ(color.NumRefreshes("section"), 1);

    struct Off {
        const char* what;
        void (*set)(ColoredScene&, bool);
    };
    for (const Off& off : {Off{"frozen", [](ColoredScene& s, bool on) { s.color.SetFrozen(on); }},
                           Off{"colours hidden", [](ColoredScene& s, bool on) { s.SetShowColors(!on); }}}) {
        SCOPED_TRACE(off.what);
        off.set(scene, true);
        editor.Load();
        EXPECT_EQ(color.NumRefreshes("section"), 1);
        off.set(scene, false);
    }
    // Only mode 0 (colours by part): no map to refresh.
    color.SetActiveColorModes({0});
    editor.Load();
    EXPECT_EQ(color.NumModeApplications(), 1);
    // Without a representation nothing happens.
    color.SetActiveColorModes({3});
    scene.SetDisplayRepresentation(nullptr);
    editor.Load();
    EXPECT_EQ(color.NumRefreshes("section"), 1);
    scene.SetDisplayRepresentation(part.rep.get());
    editor.Load();
    EXPECT_EQ(color.NumRefreshes("section"), 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
