/*
 * Keeps a small palette with a flag per regular slot that tells whether a colour was assigned.
 * Callers ask ColorIndex for a slot and then claim it with SetRegularColor; until claimed, the
 * same free slot is offered again.
 */
#include "brp/impl/brp_ColorGC.h"

#include "app/atr/atr_String.h"
#include "app/nex/nex_AssertException.h"

namespace {
const char* const kSource = "brp/impl/brp_ColorGC";
// The line the colour-number assertion reports; callers and logs identify the check by it.
constexpr int kColorNumAssertLine = 68;
const g3d_Color kYellow(1, 1, 0, 1);
}  // namespace

brp_ColorGC::brp_ColorGC() {
    for (g3d_Color& c : m_Colors) c = g3d_Color(0, 0, 0, 1);
    SetDisplayDefaults();
}

brp_ColorGC::brp_ColorGC(const g3d_Color& body) : brp_ColorGC() { m_Colors[0] = body; }

brp_ColorGC::brp_ColorGC(const brp_ColorGC& other) {
    for (unsigned n = 0; n < brp_MAX_REG_COLOR_NUM; ++n) {
        m_Colors[n] = other.m_Colors[n];
        m_Set[n] = other.m_Set[n];
    }
    // The last slot does not come from the source: a copy starts with opaque black there.
    m_Colors[kColors - 1] = g3d_Color(0, 0, 0, 1);
}

brp_ColorGC& brp_ColorGC::operator=(const brp_ColorGC& other) {
    if (this == &other) return *this;
    for (unsigned n = 0; n < brp_MAX_REG_COLOR_NUM; ++n) {
        m_Colors[n] = other.m_Colors[n];
        m_Set[n] = other.m_Set[n];
    }
    return *this;
}

void brp_ColorGC::SetDisplayDefaults() {
    for (unsigned n = 0; n < brp_MAX_REG_COLOR_NUM; ++n) {
        m_Colors[n] = kYellow;
        m_Set[n] = 0;
    }
    m_Colors[0] = g3d_Color(1, 1, 1, 1);
    m_Colors[kColors - 1] = g3d_Color(1, 0, 0, 1);
}

void brp_ColorGC::SetRegularColor(unsigned number, const g3d_Color& color) {
    // The -1 that ColorIndex gives for a full palette converts to the largest unsigned value and
    // is stopped here too.
    if (!(number < brp_MAX_REG_COLOR_NUM))
        nex_AssertException(atr_String("color_num < brp_MAX_REG_COLOR_NUM")).Throw(kSource, kColorNumAssertLine);
    m_Colors[number] = color;
    m_Set[number] = 1;
}

// An exact match wins, even in a slot never assigned: with the defaults, yellow gives 1. Otherwise
// the first unassigned slot is offered, starting at 1 because slot 0 holds the body colour.
int brp_ColorGC::ColorIndex(const g3d_Color& color) const {
    for (unsigned n = 0; n < brp_MAX_REG_COLOR_NUM; ++n)
        if (m_Colors[n] == color) return static_cast<int>(n);
    for (unsigned n = 1; n < brp_MAX_REG_COLOR_NUM; ++n)
        if (!m_Set[n]) return static_cast<int>(n);
    return -1;
}
