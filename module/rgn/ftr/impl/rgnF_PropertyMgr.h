#pragma once
// A short look at a feature list's mesh controls as a whole: sorts the list's features once, when
// built, into its part instances (the part itself, 1000, when the list has none), its suppressed
// features, its geometric controls (rgnF_Property) and its part-level controls
// (rgnF_PartProperty); prints a summary of the controls; and deletes the controls that no longer
// have any effect ("clean-up"): geometric controls whose kernel attributes no instance carries any
// more, and part-level controls that a later control of the same kind on the same instance
// replaced or cancelled. A control that refers to an instance whose geometry is not loaded is
// never taken for one without effect. Not a feature, not stored.
#include <cstdint>
#include <string>

#include "app/omi/omi_BlkBitVect.h"

class ftr_FeatureList;

class rgnF_PropertyMgr {
public:
    explicit rgnF_PropertyMgr(ftr_FeatureList* list);
    ~rgnF_PropertyMgr();
    rgnF_PropertyMgr(const rgnF_PropertyMgr&) = delete;
    rgnF_PropertyMgr& operator=(const rgnF_PropertyMgr&) = delete;

    // The summary text (empty without a list).
    std::string Summary() const;
    // Hands the summary to the progress service: Verbose when verbose, else Display.
    void PrintSummary(bool verbose) const;
    // Both clean-ups over every class; true when a feature was deleted.
    bool CleanUp();
    // The clean-ups limited to the controls of one class (0: every class); a type id that is no
    // control class deletes nothing.
    bool CleanUp(std::uint32_t typeId);

    const omi_BlkBitVect& Instances() const { return m_Instances; }
    const omi_BlkBitVect& Suppressed() const { return m_Suppressed; }
    const omi_BlkBitVect& Properties() const { return m_Properties; }
    const omi_BlkBitVect& PartProperties() const { return m_PartProperties; }

    // The ten-character label of a control class in the summary ("Unknown type" for another).
    static const char* ClassLabel(std::uint32_t typeId);

private:
    bool PropertyCleanUp(std::uint32_t typeFilter);
    bool PartPropertyCleanUp(std::uint32_t typeFilter);

    ftr_FeatureList* m_List;
    omi_BlkBitVect m_Instances;
    omi_BlkBitVect m_Suppressed;
    omi_BlkBitVect m_Properties;
    omi_BlkBitVect m_PartProperties;
};
