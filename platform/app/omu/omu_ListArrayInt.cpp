/*
 * Compares, counts and merges lists of ids grouped by key. Keys are found by linear search and
 * entries are compared position by position, so two lists holding the same entries in a different
 * order are unequal.
 */
#include "app/omu/omu_ListArrayInt.h"

bool omu_IntAndArrayInt::operator==(const omu_IntAndArrayInt& o) const {
    if (m_Key != o.m_Key || m_Ids.Size() != o.m_Ids.Size()) return false;
    for (int i = 0; i < m_Ids.Size(); ++i)
        if (m_Ids[i] != o.m_Ids[i]) return false;
    return true;
}

int omu_ListArrayInt::TotalSize() const {
    int n = 0;
    for (int i = 0; i < m_Entries.Size(); ++i) n += m_Entries[i].Size();
    return n;
}

void omu_ListArrayInt::GetKeys(cow_List<int>& keys) const {
    keys = cow_List<int>();
    for (int i = 0; i < m_Entries.Size(); ++i) keys.Append(m_Entries[i].Key());
}

// The search covers entries added earlier in the same call, so a key that other repeats ends up in
// one entry: {5: [1]} merged with {7: [2]}, {7: [3]} becomes {5: [1]}, {7: [2, 3]}.
void omu_ListArrayInt::AppendOrMerge(const omu_ListArrayInt& other) {
    const omu_ListArrayInt keep(other);  // other may be *this
    for (int i = 0; i < keep.NumEntries(); ++i) {
        const omu_IntAndArrayInt& e = keep.Entry(i);
        int at = -1;
        for (int j = 0; j < m_Entries.Size() && at < 0; ++j)
            if (m_Entries[j].Key() == e.Key()) at = j;
        if (at < 0) m_Entries.Append(e);
        else m_Entries.Get(at).Ids().Concatenate(e.Ids());
    }
}

bool omu_ListArrayInt::operator==(const omu_ListArrayInt& o) const {
    if (m_Entries.Size() != o.m_Entries.Size()) return false;
    for (int i = 0; i < m_Entries.Size(); ++i)
        if (!(m_Entries[i] == o.m_Entries[i])) return false;
    return true;
}
