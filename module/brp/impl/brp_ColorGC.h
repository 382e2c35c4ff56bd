#pragma once
// brp_ColorGC: the colour context of the b-rep display. A fixed table of 256 colours indexed by
// a small colour number: 0 is the body colour, 1 to 254 are the regular colours the application
// gives components, and 255 is one further colour (red by default) kept for colour number 255.
// Each number 0 to 254 remembers whether SetRegularColor wrote it, so that ColorIndex can hand out
// the first unused number for a colour not in the table yet.
#include "app/g3d/g3d_Color.h"

// Bound of the writable colour numbers (0 to 254).
inline constexpr unsigned brp_MAX_REG_COLOR_NUM = 255;

class brp_ColorGC {
public:
    static constexpr int kColors = 256;

    // Every colour black, then the display defaults.
    brp_ColorGC();
    // The display defaults with the given body colour.
    explicit brp_ColorGC(const g3d_Color& body);
    // Copies colours 0 to 254 and their set flags; colour 255 is not carried (black in a copy,
    // the target's own after an assignment).
    brp_ColorGC(const brp_ColorGC& other);
    brp_ColorGC& operator=(const brp_ColorGC& other);
    ~brp_ColorGC() = default;

    // Colours 0 to 254 yellow and unset, then the body colour white and colour 255 red.
    void SetDisplayDefaults();
    // Stores a colour under a number below brp_MAX_REG_COLOR_NUM and marks the number set (0
    // overwrites the body colour). A larger number throws nex_AssertException and changes nothing.
    void SetRegularColor(unsigned number, const g3d_Color& color);
    void SetBodyColor(const g3d_Color& color) { m_Colors[0] = color; }
    const g3d_Color& BodyColor() const { return m_Colors[0]; }
    // Colour n (0 to 255); colour 255 for a larger n.
    const g3d_Color& Color(unsigned n) const { return m_Colors[n < kColors ? n : kColors - 1]; }
    bool IsSet(unsigned n) const { return n < brp_MAX_REG_COLOR_NUM && m_Set[n] != 0; }
    // The first number 0 to 254 holding the colour; else the first unset number 1 to 254; else -1.
    int ColorIndex(const g3d_Color& color) const;

private:
    g3d_Color m_Colors[kColors];
    int m_Set[brp_MAX_REG_COLOR_NUM];
};
