#pragma once
// The viewer's scenes. A scene shows a display representation through the viewer editor; the
// host makes one scene current (SetCurrentScene) and the picking code finds it through
// GetCurrentScene (none until the host sets one, and none again once it clears it or the scene
// goes away). The scene manager (smg_SceneManagerRole) files scenes by viewport.
#include "app/smg/smg_Scene.h"
#include "app/smg/smg_SceneManagerRole.h"

class gdy_DisplayRep;
class gdy_Editor;

class gdy_BaseScene : public smg_Scene {
public:
    gdy_BaseScene() = default;

    // The scene's display representation and viewer editor (not owned; null when not set).
    gdy_DisplayRep* GetDisplayRepresentation() const { return m_Rep; }
    void SetDisplayRepresentation(gdy_DisplayRep* rep) { m_Rep = rep; }
    gdy_Editor* GetGdyEditor() const { return m_Editor; }
    void SetGdyEditor(gdy_Editor* editor) { m_Editor = editor; }

private:
    gdy_DisplayRep* m_Rep = nullptr;
    gdy_Editor* m_Editor = nullptr;
};

class gdy_Scene : public gdy_BaseScene {
public:
    gdy_Scene() = default;
    ~gdy_Scene() override;

    static gdy_Scene* GetCurrentScene();
    // Set by the host; null clears it.
    static void SetCurrentScene(gdy_Scene* scene);
};

// The base of a scene's selection control (the context menu of a selection).
class gdy_SelectionControl : public smg_SelectionControl {
public:
    explicit gdy_SelectionControl(gdy_Scene* scene = nullptr) : m_Scene(scene) {}
    gdy_Scene* GetScene() const { return m_Scene; }

private:
    gdy_Scene* m_Scene;
};
