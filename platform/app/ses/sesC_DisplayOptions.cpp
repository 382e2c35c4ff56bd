/*
 * Fills the highlight colours with presets and guards access to them by level.
 */
#include "app/ses/sesC_DisplayOptions.h"

// A colour's position in the list is its level, so the order matters: orange, sixth, is level 5.
sesC_DisplayOptions::sesC_DisplayOptions()
    : m_Highlight{g3d_PresetColor(g3d_PRESET_RED),   g3d_PresetColor(g3d_PRESET_YELLOW),
                  g3d_PresetColor(g3d_PRESET_CYAN),  g3d_PresetColor(g3d_PRESET_MAGENTA),
                  g3d_PresetColor(g3d_PRESET_GREEN), g3d_PresetColor(g3d_PRESET_ORANGE),
                  g3d_PresetColor(g3d_PRESET_WHITE)} {}

const g3d_Color& sesC_DisplayOptions::GetHighlightColor(int level) const {
    return m_Highlight[level >= 0 && level < kLevels ? level : 0];
}

void sesC_DisplayOptions::SetHighlightColor(int level, const g3d_Color& color) {
    // A level out of range is ignored rather than mapped to 0 as in reading, so setting level 7
    // cannot overwrite level 0's colour.
    if (level >= 0 && level < kLevels) m_Highlight[level] = color;
}
