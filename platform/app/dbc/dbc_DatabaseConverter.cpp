/*
 * Finds upgrade steps across the converters of all target versions and chains them over a record.
 * Each pass looks up the record's current version, builds the next version in a copy and then
 * replaces the record.
 */
#include "app/dbc/dbc_DatabaseConverter.h"

#include "app/cls/cls_Record.h"
#include "app/dbc/dbc_Row.h"

dbc_Converter& dbc_DatabaseConverter::GetConverter(std::uint32_t targetVersion) {
    auto& slot = m_Converters[targetVersion];
    if (!slot) slot = std::make_unique<dbc_Converter>(targetVersion);
    return *slot;
}

const dbc_ClassConverter* dbc_DatabaseConverter::FindStep(std::uint32_t typeId, std::uint32_t version) const {
    // The nearest target version wins when several steps start at the same version.
    for (const auto& kv : m_Converters)
        if (const dbc_ClassConverter* c = kv.second->Find(typeId, version)) return c;
    return nullptr;
}

int dbc_DatabaseConverter::UpgradeRecord(cls_Record& record) const {
    int steps = 0;
    while (const dbc_ClassConverter* step = FindStep(record.typeId, record.version)) {
        cls_Record next = record;  // unchanged attributes are carried over
        next.version = step->ToVersion();
        // A step without a function changes just the version.
        if (auto f = step->Function()) {
            dbc_Row oldRow(record);
            dbc_Row newRow(next);
            f(oldRow, newRow, 0);
        }
        // The conversion function can reach the whole record through newRow, so identity and
        // version are set again after it; the next lookup depends on them.
        next.uid = record.uid;
        next.typeId = record.typeId;
        next.version = step->ToVersion();
        record = std::move(next);
        ++steps;
    }
    return steps;
}
