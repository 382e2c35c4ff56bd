#pragma once
// A managed scene: what the scene manager files by viewport, with its colour object (none unless
// the scene has one).
#include "app/smg/med_Scene.h"

class smg_SceneColor;

class smg_Scene : public med_Scene {
public:
    virtual smg_SceneColor* GetSceneColor() const { return nullptr; }
    // Whether the scene shows attribute colours at all (on unless switched off).
    bool GetShowColors() const { return m_ShowColors; }
    void SetShowColors(bool on) { m_ShowColors = on; }

private:
    bool m_ShowColors = true;
};
