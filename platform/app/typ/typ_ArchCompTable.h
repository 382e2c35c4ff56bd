#pragma once
// The component table: each module (component number) registers the table of its classes.
// Row k of a component's table describes the class whose type id is component * 65536 + k:
// a kind, the base class's type id (1 when the class has no persistent base) and the class name.

#include <cstdint>

struct typ_Entry {
    int kind;
    std::uint32_t baseTypeId;
    const char* className;
};

class typ_ArchCompEntry {
public:
    typ_ArchCompEntry() = default;
    typ_ArchCompEntry(const typ_Entry* table, int count) : m_Table(table), m_Count(count < 0 ? 0 : count) {}
    const typ_Entry* Table() const { return m_Table; }
    int Count() const { return m_Count; }

private:
    const typ_Entry* m_Table = nullptr;
    int m_Count = 0;
};

class typ_ArchCompTable {
public:
    // Registers (or replaces) the table of a component; the rows are copied.
    static void InsertEntry(int component, const typ_ArchCompEntry& entry);
    static void RemoveEntry(int component);
    static bool HasComponent(int component);

    // The row of a type id, null when the component or the row is unknown.
    static const typ_Entry* FindEntry(std::uint32_t typeId);
    // Class name of a type id, null when unknown.
    static const char* ClassName(std::uint32_t typeId);
    // Base type id, 0 when unknown, 1 when the class has no persistent base.
    static std::uint32_t BaseTypeId(std::uint32_t typeId);
    // Type id of a registered class name, 0 when unknown.
    static std::uint32_t TypeIdOfName(const char* className);
    // True when typeId is baseTypeId or derives from it through the registered base chains.
    static bool IsKindOf(std::uint32_t typeId, std::uint32_t baseTypeId);

    static constexpr std::uint32_t MakeTypeId(int component, int classNumber) {
        return static_cast<std::uint32_t>(component) * 65536u + static_cast<std::uint32_t>(classNumber);
    }
};
