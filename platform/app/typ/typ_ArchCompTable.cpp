/*
 * Holds the class rows of each component in one map, which starts with the built-in components
 * 0x1F, 0x20 and 0x21 and changes through InsertEntry and RemoveEntry. A type id splits into a
 * component (high 16 bits) and a row index (low 16 bits). FindRow does that split for the lookups
 * by id, and IsKindOf climbs from row to row through the base ids.
 */
#include "app/typ/typ_ArchCompTable.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
// Owns its name, so a registering module's strings need not outlive InsertEntry; hasName keeps a
// null class name distinct from an empty one.
struct Row {
    int kind;
    std::uint32_t base;
    std::string name;
    bool hasName;
};

// Built-in components of the application libraries: the exception family.
const typ_Entry kNexTable[] = {
    {0, 1, nullptr},
    {4, 1, "nex_Exception"},
    {4, 0x001F0001, "nex_TextException"},
    {4, 0x001F0001, "nex_AssertException"},
    {4, 0x001F0001, "nex_OutOfMemoryException"},
    {4, 0x001F0001, "nex_CommandException"},
};
// Row order fixes the type ids: row 1 here is 0x00200001, and its base 0x001F0005 is row 5 of
// kNexTable. Insert new rows at the end only.
const typ_Entry kOmuTable[] = {
    {0, 1, nullptr},
    {4, 0x001F0005, "omu_ValueErrorException"},
    {4, 1, "omu_Primitive"},
    {4, 0x00200002, "omu_PrimEnumBase"},
};
const typ_Entry kUtiTable[] = {
    {0, 1, nullptr},
    {4, 0x001F0001, "uti_InterruptedException"},
    {4, 0x001F0001, "uti_IOErrorException"},
};

std::map<int, std::vector<Row>> MakeRows(int component, const typ_Entry* t, int n) {
    std::map<int, std::vector<Row>> m;
    auto& rows = m[component];
    for (int i = 0; i < n; ++i) rows.push_back({t[i].kind, t[i].baseTypeId, t[i].className ? t[i].className : "", t[i].className != nullptr});
    return m;
}

std::map<int, std::vector<Row>>& Table() {
    static std::map<int, std::vector<Row>> table = [] {
        std::map<int, std::vector<Row>> t;
        t.merge(MakeRows(0x1F, kNexTable, 6));
        t.merge(MakeRows(0x20, kOmuTable, 4));
        t.merge(MakeRows(0x21, kUtiTable, 3));
        return t;
    }();
    return table;
}

// Row 0 is a placeholder, so index 0 counts as unknown: 0x00210002 gives component 0x21, row 2,
// but 0x00210000 gives null.
const Row* FindRow(std::uint32_t typeId) {
    const int component = static_cast<int>(typeId >> 16);
    const int index = static_cast<int>(typeId & 0xFFFFu);
    auto it = Table().find(component);
    if (it == Table().end() || index <= 0 || index >= static_cast<int>(it->second.size())) return nullptr;
    return &it->second[static_cast<std::size_t>(index)];
}
}  // namespace

void typ_ArchCompTable::InsertEntry(int component, const typ_ArchCompEntry& entry) {
    std::vector<Row> rows;
    for (int i = 0; i < entry.Count(); ++i) {
        const typ_Entry& e = entry.Table()[i];
        rows.push_back({e.kind, e.baseTypeId, e.className ? e.className : "", e.className != nullptr});
    }
    Table()[component] = std::move(rows);
}

void typ_ArchCompTable::RemoveEntry(int component) { Table().erase(component); }

bool typ_ArchCompTable::HasComponent(int component) { return Table().count(component) != 0; }

const typ_Entry* typ_ArchCompTable::FindEntry(std::uint32_t typeId) {
    const Row* r = FindRow(typeId);
    if (!r) return nullptr;
    // One entry per thread is reused, so the next successful FindEntry on the same thread
    // overwrites the result.
    thread_local typ_Entry e;
    e = {r->kind, r->base, r->hasName ? r->name.c_str() : nullptr};
    return &e;
}

const char* typ_ArchCompTable::ClassName(std::uint32_t typeId) {
    const Row* r = FindRow(typeId);
    return r && r->hasName ? r->name.c_str() : nullptr;
}

std::uint32_t typ_ArchCompTable::BaseTypeId(std::uint32_t typeId) {
    const Row* r = FindRow(typeId);
    return r ? r->base : 0;
}

// Components are searched in ascending order, so the lowest type id wins when a name is registered
// twice.
std::uint32_t typ_ArchCompTable::TypeIdOfName(const char* className) {
    if (!className) return 0;
    for (const auto& [component, rows] : Table())
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (rows[i].hasName && rows[i].name == className) return MakeTypeId(component, static_cast<int>(i));
    return 0;
}

// Example: 0x00200001 climbs to 0x001F0005, then 0x001F0001, so it is a kind of nex_Exception. The
// climb stops at 1 (no persistent base) or 0 (unknown id), and the 256-step limit ends a chain
// that loops.
bool typ_ArchCompTable::IsKindOf(std::uint32_t typeId, std::uint32_t baseTypeId) {
    if (typeId == 0 || baseTypeId == 0) return false;
    for (int guard = 0; guard < 256 && typeId > 1; ++guard) {
        if (typeId == baseTypeId) return true;
        typeId = BaseTypeId(typeId);
    }
    return false;
}
