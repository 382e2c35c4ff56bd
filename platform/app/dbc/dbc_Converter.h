#pragma once
// The converter towards one target version: it collects the class converters of the classes
// whose records are upgraded to that version.
#include <cstdint>
#include <map>
#include <memory>

#include "app/dbc/dbc_ClassConverter.h"

class dbc_Converter {
public:
    explicit dbc_Converter(std::uint32_t targetVersion) : m_Target(targetVersion) {}

    // Declares that records of the class at oldVersion are upgraded to the target version and
    // returns the class converter to bind the conversion function to.
    dbc_ClassConverter& Upgrade(const char* className, std::uint32_t typeId, std::uint32_t oldVersion);

    std::uint32_t TargetVersion() const { return m_Target; }
    const dbc_ClassConverter* Find(std::uint32_t typeId, std::uint32_t oldVersion) const;

private:
    std::uint32_t m_Target;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::unique_ptr<dbc_ClassConverter>> m_Classes;
};
