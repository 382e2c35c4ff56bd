#pragma once
// A scene's colour object: the colour modes that are active, in order (mode 0: by part), the
// mode value it holds, the attribute keyword of each mode that colours by an attribute map and
// the colour-map contexts of those keywords. Two switches: frozen (no refresh at all) and
// skip-once (the next refresh is skipped, and the switch clears).
#include <map>
#include <string>
#include <vector>

class smg_SceneColor {
public:
    const std::vector<int>& GetActiveColorModes() const { return m_Modes; }
    void SetActiveColorModes(std::vector<int> modes) { m_Modes = std::move(modes); }
    bool IsModeActive(int mode) const;

    bool IsFrozen() const { return m_Frozen; }
    void SetFrozen(bool on) { m_Frozen = on; }
    bool GetSkipOnce() const { return m_SkipOnce; }
    void SetSkipOnce(bool on) { m_SkipOnce = on; }

    // The mode value; setting it (even to the value held) re-applies the mode: counted.
    int GetColorMode() const { return m_Mode; }
    void SetColorMode(int mode) {
        m_Mode = mode;
        ++m_ModeApplied;
    }
    int NumModeApplications() const { return m_ModeApplied; }

    // The attribute keyword of a mode (empty for a mode without an attribute map).
    void SetModeKeyword(int mode, const std::string& keyword) { m_Keywords[mode] = keyword; }
    std::string GetModeKeyword(int mode) const;
    // Whether a colour-map context exists for the keyword (made by SetAttribColorMapCTX).
    void SetAttribColorMapCTX(const std::string& keyword) { m_Contexts[keyword] = 0; }
    bool HasAttribColorMapCTX(const std::string& keyword) const { return m_Contexts.count(keyword) != 0; }
    // Refreshes the keyword's colour map (it must have a context); counted per keyword.
    void RefreshAttribColorMap(const std::string& keyword);
    int NumRefreshes(const std::string& keyword) const;

private:
    std::vector<int> m_Modes{0};
    bool m_Frozen = false;
    bool m_SkipOnce = false;
    int m_Mode = 0;
    int m_ModeApplied = 0;
    std::map<int, std::string> m_Keywords;
    std::map<std::string, int> m_Contexts;
};
