#pragma once
// The viewer's colour: four floats, red, green, blue and alpha, each 0 to 1.

class g3d_Color {
public:
    g3d_Color() = default;
    g3d_Color(float r, float g, float b, float a = 1.0f) : m_R(r), m_G(g), m_B(b), m_A(a) {}

    float R() const { return m_R; }
    float G() const { return m_G; }
    float B() const { return m_B; }
    float A() const { return m_A; }
    void Set(float r, float g, float b, float a = 1.0f) {
        m_R = r;
        m_G = g;
        m_B = b;
        m_A = a;
    }
    bool operator==(const g3d_Color& o) const = default;

    // Perceived brightness, 0 (black) to 1 (white): 0.2126 r + 0.7152 g + 0.0722 b.
    float Luminance() const;
    // This colour when it stands out against the background (brightness differing by at least
    // kMinContrast); else its complement (1 - r, 1 - g, 1 - b) when that does; else black or
    // white, whichever differs more from the background (white on a tie). Alpha is kept.
    g3d_Color GetContrastingColor(const g3d_Color& background) const;

    static constexpr float kMinContrast = 0.25f;

private:
    float m_R = 0.0f, m_G = 0.0f, m_B = 0.0f, m_A = 1.0f;
};

// The viewer's preset colours.
enum g3d_PresetColorEnum : int {
    g3d_PRESET_BLACK = 0,
    g3d_PRESET_WHITE = 1,
    g3d_PRESET_RED = 2,
    g3d_PRESET_GREEN = 3,
    g3d_PRESET_BLUE = 4,
    g3d_PRESET_YELLOW = 5,
    g3d_PRESET_CYAN = 6,
    g3d_PRESET_MAGENTA = 7,
    g3d_PRESET_ORANGE = 8,
    g3d_PRESET_GREY = 9,
    g3d_PRESET_COUNT = 10,
};

// The preset colour (alpha 1); black for a value outside the presets.
g3d_Color g3d_PresetColor(g3d_PresetColorEnum preset);
