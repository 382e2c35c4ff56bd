#pragma once
// Settings of the solver's element checks: the improved-checks flag (the Jacobian-ratio
// warning on solids), refreshed from the preference before a run of checks.
class eqc_ElementQualityChecks {
public:
    static eqc_ElementQualityChecks& Instance();
    // Takes the preference into the flag the checks read.
    void UpdateImprovedChecksFlag() {
        m_Improved = m_Preference;
        ++m_Refreshes;
    }
    bool ImprovedChecks() const { return m_Improved; }
    // The preference (on by default); it acts from the next refresh on.
    void SetImprovedChecksPreference(bool on) { m_Preference = on; }
    unsigned RefreshCount() const { return m_Refreshes; }

private:
    eqc_ElementQualityChecks() = default;
    bool m_Preference = true;
    bool m_Improved = true;
    unsigned m_Refreshes = 0;
};
