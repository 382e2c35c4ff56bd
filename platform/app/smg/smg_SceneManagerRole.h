#pragma once
// The scene manager: the scene each viewport shows (getScenePtr; null for a viewport without a
// scene) and the graphics options every scene draws with. One per process
// (TheSceneManagerRole).
#include <map>
#include <string>

class smg_Scene;

struct smg_GraphicsOptions {
    bool displayLists = true;
    int drawingMode = 0;
};

class smg_SceneManagerRole {
public:
    static smg_SceneManagerRole& TheSceneManagerRole();
    smg_Scene* getScenePtr(int viewport) const;
    // Files a scene under a viewport (not owned; null removes the viewport's scene).
    void SetScene(int viewport, smg_Scene* scene);
    // The type of the object a viewport displays, as the session names it ("PART", "ASSEMBLY",
    // "SKETCH"; empty for a viewport without one).
    void SetDisplayedObjectType(int viewport, const std::string& type);
    std::string GetDisplayedObjectType(int viewport) const;
    // Asks for a viewport to be drawn again; the manager counts the requests per viewport.
    void ExposeVP(int viewport) { ++m_Exposed[viewport]; }
    int NumExposures(int viewport) const;
    const smg_GraphicsOptions& ConstGetCurrentGraphicsOptions() const { return m_Options; }
    smg_GraphicsOptions& GetCurrentGraphicsOptions() { return m_Options; }

private:
    std::map<int, smg_Scene*> m_Scenes;
    std::map<int, std::string> m_Types;
    std::map<int, int> m_Exposed;
    smg_GraphicsOptions m_Options;
};

// The base of a scene's selection control.
class smg_SelectionControl {
public:
    virtual ~smg_SelectionControl() = default;
};

// The pointer device's state when a context menu is asked for: window position and buttons.
struct mdmC_MouseInfo {
    float x = 0.0f;
    float y = 0.0f;
    int buttons = 0;
};

// The selection manager: where a selection control hands its context-menu reply (the last reply
// is kept for the client to read).
class omu_PrimTuple;
class oslK_SelectionManagerRole {
public:
    static oslK_SelectionManagerRole& TheRole();
    // Takes a copy of the reply.
    void SetReplyMessageData(const omu_PrimTuple& reply);
    const omu_PrimTuple* GetReplyMessageData() const;
    ~oslK_SelectionManagerRole();

private:
    omu_PrimTuple* m_Reply = nullptr;
};
