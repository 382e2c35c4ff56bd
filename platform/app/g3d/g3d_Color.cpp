/*
 * Computes brightness, picks a colour that stands out from a background, and looks up presets.
 */
#include "app/g3d/g3d_Color.h"

#include <cmath>

float g3d_Color::Luminance() const { return 0.2126f * m_R + 0.7152f * m_G + 0.0722f * m_B; }

g3d_Color g3d_Color::GetContrastingColor(const g3d_Color& background) const {
    const float back = background.Luminance();
    if (std::fabs(Luminance() - back) >= kMinContrast) return *this;
    const g3d_Color complement(1.0f - m_R, 1.0f - m_G, 1.0f - m_B, m_A);
    // Red on black differs by only 0.2126, so its complement cyan, at 0.7874, is returned.
    if (std::fabs(complement.Luminance() - back) >= kMinContrast) return complement;
    // Mid grey on mid grey gets here, since its complement is itself; the background's 0.5 then
    // selects white.
    return back <= 0.5f ? g3d_Color(1.0f, 1.0f, 1.0f, m_A) : g3d_Color(0.0f, 0.0f, 0.0f, m_A);
}

g3d_Color g3d_PresetColor(g3d_PresetColorEnum preset) {
    static const float kRgb[g3d_PRESET_COUNT][3] = {{0, 0, 0},       {1, 1, 1},    {1, 0, 0}, {0, 1, 0},
                                                    {0, 0, 1},       {1, 1, 0},    {0, 1, 1}, {1, 0, 1},
                                                    {1, 0.5f, 0},    {0.5f, 0.5f, 0.5f}};
    // The enum can carry any int, so the range is checked before it indexes the table.
    if (preset < 0 || preset >= g3d_PRESET_COUNT) return g3d_Color(0, 0, 0, 1);
    const float* c = kRgb[preset];
    return g3d_Color(c[0], c[1], c[2], 1.0f);
}
