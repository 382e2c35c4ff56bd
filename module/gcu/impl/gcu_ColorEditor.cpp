/*
 * Brings a scene's colour maps up to date by applying the colour mode again and then refreshing
 * the map of each active mode, after a series of early returns for scenes with nothing to refresh.
 */
#include "gcu/impl/gcu_ColorEditor.h"

#include "app/gdy/gdy_Scene.h"
#include "app/smg/smg_SceneColor.h"

gcu_ColorEditor::gcu_ColorEditor(gdy_BaseScene* scene)
    : gdy_NonPageGeomEditor("gcu_ColorEditor"), m_Scene(scene), m_Type(omu_Atom::CreateAtom("gcu_ColorEditor")) {
    SetPickable(false);
}

gcu_ColorEditor::gcu_ColorEditor(const gcu_ColorEditor& other)
    : gdy_NonPageGeomEditor("gcu_ColorEditor"), m_Scene(other.m_Scene), m_Type(other.m_Type) {
    SetPickable(false);
}

void gcu_ColorEditor::RefreshColors() {
    if (!m_Scene || !m_Scene->GetShowColors()) return;
    smg_SceneColor* color = m_Scene->GetSceneColor();
    if (!color || color->IsFrozen() || !m_Scene->GetDisplayRepresentation()) return;
    // The switch is used up only when the tests above pass; a frozen colour object keeps it for
    // later.
    if (color->GetSkipOnce()) {
        color->SetSkipOnce(false);
        return;
    }
    // This is a copy, so the loop keeps its list whatever SetColorMode does.
    const std::vector<int> modes = color->GetActiveColorModes();
    if (modes.size() == 1 && modes.front() == 0) return;
    color->SetColorMode(color->GetColorMode());
    for (int mode : modes) {
        const std::string keyword = color->GetModeKeyword(mode);
        if (!color->HasAttribColorMapCTX(keyword)) break;
        color->RefreshAttribColorMap(keyword);
    }
}
