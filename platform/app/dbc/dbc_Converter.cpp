/*
 * Holds the steps towards one target version, keyed by type id and starting version.
 */
#include "app/dbc/dbc_Converter.h"

#include "app/dbm/dbm_DatabaseException.h"

dbc_ClassConverter& dbc_Converter::Upgrade(const char* className, std::uint32_t typeId, std::uint32_t oldVersion) {
    // Since each step must raise the version, the loop in dbc_DatabaseConverter::UpgradeRecord
    // ends.
    if (oldVersion >= m_Target)
        DBM_FAIL(std::string("An upgrade of \"") + (className ? className : "") + "\" from version " +
                 std::to_string(oldVersion) + " to " + std::to_string(m_Target) + " does not go forward.");
    auto& slot = m_Classes[{typeId, oldVersion}];
    // Declaring the same key again replaces the earlier converter and ends the life of references
    // to it.
    slot = std::make_unique<dbc_ClassConverter>(className, typeId, oldVersion, m_Target);
    return *slot;
}

const dbc_ClassConverter* dbc_Converter::Find(std::uint32_t typeId, std::uint32_t oldVersion) const {
    auto it = m_Classes.find({typeId, oldVersion});
    return it == m_Classes.end() ? nullptr : it->second.get();
}
