/*
 * Looks up a scene's colour data and keeps two process-wide objects: one files scenes, object
 * types and redraw counts by viewport, the other holds the last context-menu reply. The lookups
 * use find rather than operator[], so asking about an unknown key answers null, empty or 0 and
 * adds no entry. Scenes are held as plain pointers that are not deleted here, so a scene must be
 * taken out with SetScene(viewport, nullptr) before it is destroyed.
 */
#include "app/smg/smg_SceneManagerRole.h"

#include <algorithm>

#include "app/omu/omu_PrimValues.h"
#include "app/smg/smg_SceneColor.h"

bool smg_SceneColor::IsModeActive(int mode) const { return std::find(m_Modes.begin(), m_Modes.end(), mode) != m_Modes.end(); }

std::string smg_SceneColor::GetModeKeyword(int mode) const {
    const auto it = m_Keywords.find(mode);
    return it == m_Keywords.end() ? std::string() : it->second;
}

// The count is the context's map value, so a keyword without a context is ignored, and
// SetAttribColorMapCTX on a known keyword puts its count back to 0.
void smg_SceneColor::RefreshAttribColorMap(const std::string& keyword) {
    auto it = m_Contexts.find(keyword);
    if (it != m_Contexts.end()) ++it->second;
}

int smg_SceneColor::NumRefreshes(const std::string& keyword) const {
    const auto it = m_Contexts.find(keyword);
    return it == m_Contexts.end() ? 0 : it->second;
}

smg_SceneManagerRole& smg_SceneManagerRole::TheSceneManagerRole() {
    static smg_SceneManagerRole role;
    return role;
}

smg_Scene* smg_SceneManagerRole::getScenePtr(int viewport) const {
    const auto it = m_Scenes.find(viewport);
    return it == m_Scenes.end() ? nullptr : it->second;
}

void smg_SceneManagerRole::SetScene(int viewport, smg_Scene* scene) {
    if (scene)
        m_Scenes[viewport] = scene;
    else
        m_Scenes.erase(viewport);
}

void smg_SceneManagerRole::SetDisplayedObjectType(int viewport, const std::string& type) {
    if (type.empty())
        m_Types.erase(viewport);
    else
        m_Types[viewport] = type;
}

std::string smg_SceneManagerRole::GetDisplayedObjectType(int viewport) const {
    const auto it = m_Types.find(viewport);
    return it == m_Types.end() ? std::string() : it->second;
}

int smg_SceneManagerRole::NumExposures(int viewport) const {
    const auto it = m_Exposed.find(viewport);
    return it == m_Exposed.end() ? 0 : it->second;
}

oslK_SelectionManagerRole& oslK_SelectionManagerRole::TheRole() {
    static oslK_SelectionManagerRole role;
    return role;
}

oslK_SelectionManagerRole::~oslK_SelectionManagerRole() { delete m_Reply; }

void oslK_SelectionManagerRole::SetReplyMessageData(const omu_PrimTuple& reply) {
    delete m_Reply;
    m_Reply = new omu_PrimTuple(reply);
}

// The pointer is null before the first reply and dies at the next SetReplyMessageData, which
// deletes the copy.
const omu_PrimTuple* oslK_SelectionManagerRole::GetReplyMessageData() const { return m_Reply; }
