#pragma once
// A scene's colour object: the colour modes that are active, in order (mode 0: by part).
#include <vector>

class smg_SceneColor {
public:
    const std::vector<int>& GetActiveColorModes() const { return m_Modes; }
    void SetActiveColorModes(std::vector<int> modes) { m_Modes = std::move(modes); }
    bool IsModeActive(int mode) const;

private:
    std::vector<int> m_Modes{0};
};
