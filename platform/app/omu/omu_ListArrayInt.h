#pragma once
// Integer ids grouped by key: an entry is a key (an instance id) and an ordered list of ids; a
// list of entries keeps them in order. The ids of a list are the concatenation of its entries'.
#include "app/cow/cow_List.h"

class omu_IntAndArrayInt {
public:
    omu_IntAndArrayInt() = default;
    omu_IntAndArrayInt(int key, cow_List<int> ids) : m_Key(key), m_Ids(std::move(ids)) {}

    int Key() const { return m_Key; }
    const cow_List<int>& Ids() const { return m_Ids; }
    cow_List<int>& Ids() { return m_Ids; }
    int Size() const { return m_Ids.Size(); }

    bool operator==(const omu_IntAndArrayInt& o) const;

private:
    int m_Key = 0;
    cow_List<int> m_Ids;
};

class omu_ListArrayInt {
public:
    omu_ListArrayInt() = default;

    int NumEntries() const { return m_Entries.Size(); }
    const omu_IntAndArrayInt& Entry(int i) const { return m_Entries[i]; }
    omu_IntAndArrayInt& Entry(int i) { return m_Entries.Get(i); }
    void Append(const omu_IntAndArrayInt& entry) { m_Entries.Append(entry); }
    // The number of ids over all entries.
    int TotalSize() const;
    // The keys of the entries, in entry order (replaces the list's content).
    void GetKeys(cow_List<int>& keys) const;
    // Appends the other list's entries; the ids of an entry whose key this list already has are
    // appended to that entry instead.
    void AppendOrMerge(const omu_ListArrayInt& other);

    bool operator==(const omu_ListArrayInt& o) const;

private:
    cow_List<omu_IntAndArrayInt> m_Entries;
};
