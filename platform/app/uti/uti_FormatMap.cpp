/*
 * Keeps the formats in one process-wide map; an unknown name answers a shared default without
 * being added. A reference from Get to a stored format is valid until Remove erases that name.
 */
#include "app/uti/uti_FormatMap.h"

std::map<std::string, uti_NumFormat>& uti_FormatMap::Table() {
    static std::map<std::string, uti_NumFormat> table;
    return table;
}

const uti_NumFormat& uti_FormatMap::Get(const std::string& name) {
    static const uti_NumFormat fallback;
    const auto it = Table().find(name);
    return it == Table().end() ? fallback : it->second;
}

void uti_FormatMap::Set(const std::string& name, const uti_NumFormat& format) { Table().insert_or_assign(name, format); }

void uti_FormatMap::Remove(const std::string& name) { Table().erase(name); }
