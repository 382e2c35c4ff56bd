/*
 * Keeps one process-wide table of names by id; a lookup uses find, so asking for an unknown id
 * adds no entry.
 */
#include "app/ses/sesC_PostIdMap.h"

std::map<int, std::string>& sesC_PostIdMap::Table() {
    static std::map<int, std::string> table;
    return table;
}

std::string sesC_PostIdMap::GetPostName(int id) {
    const auto it = Table().find(id);
    return it == Table().end() ? std::string() : it->second;
}

void sesC_PostIdMap::SetPostName(int id, const std::string& name) { Table()[id] = name; }

void sesC_PostIdMap::Clear() { Table().clear(); }
