#pragma once
// All upgrade steps known to the program, by target version. Reading a record of an older class
// version applies the steps one after another (800 -> 819 -> 1018 ...) until no step starts at
// the record's version.
#include <cstdint>
#include <map>
#include <memory>

#include "app/dbc/dbc_Converter.h"

class cls_Record;

class dbc_DatabaseConverter {
public:
    dbc_Converter& GetConverter(std::uint32_t targetVersion);

    // The step that upgrades records of (typeId, version), null when there is none.
    const dbc_ClassConverter* FindStep(std::uint32_t typeId, std::uint32_t version) const;

    // Upgrades a record in place through every applicable step; returns the number of steps.
    int UpgradeRecord(cls_Record& record) const;

private:
    std::map<std::uint32_t, std::unique_ptr<dbc_Converter>> m_Converters;
};
