/*
 * Maps positions in one flat sequence onto ids stored per instance, by walking the entries and
 * subtracting or adding up their sizes.
 */
#include "app/omu/omu_IdSeqIntObj.h"

#include <algorithm>
#include <unordered_set>

#include "app/nex/nex_CommandException.h"

omu_IdSeqIntObj::~omu_IdSeqIntObj() = default;

void omu_IdSeqIntObj::ConvertSubscrIndex(int position, int length, int& instanceId, int& id) const {
    if (position < 0) position += length;
    // The caller's length resolves negative positions; the check against Length() guarantees that
    // the walk below finds an entry.
    if (position < 0 || position >= length || position >= Length())
        throw nex_CommandException(atr_String("Sequence index out of range"));
    for (int e = 0; e < m_Ids.NumEntries(); ++e) {
        const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
        if (position < entry.Size()) {
            instanceId = entry.Key();
            id = entry.Ids()[position];
            return;
        }
        // With entries of 3 and 2 ids, position -1 of length 5 becomes 4, then 1: the second
        // entry's last id.
        position -= entry.Size();
    }
}

omu_ListArrayInt omu_IdSeqIntObj::Subscripts(int i, int j) const {
    const int n = Length();
    if (i < 0) i = std::max(0, i + n);
    if (j < 0) j = std::max(0, j + n);
    i = std::min(i, n);
    j = std::min(j, n);
    omu_ListArrayInt out;
    int base = 0;
    for (int e = 0; e < m_Ids.NumEntries() && base < j; ++e) {
        const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
        // With sizes 3 and 2, slice 2 to 4 takes 2..3 of the first entry and 0..1 of the second.
        const int from = std::max(i - base, 0), to = std::min(j - base, entry.Size());
        if (from < to) out.Append(omu_IntAndArrayInt(entry.Key(), entry.Ids().Slice(from, to)));
        base += entry.Size();
    }
    return out;
}

void omu_IdSeqIntObj::RemoveDuplicates() {
    for (int e = 0; e < m_Ids.NumEntries(); ++e) {
        omu_IntAndArrayInt& entry = m_Ids.Entry(e);
        // A fresh set per entry, so an id may remain under two instances.
        std::unordered_set<int> seen;
        cow_List<int> kept;
        for (int k = 0; k < entry.Size(); ++k)
            if (seen.insert(entry.Ids()[k]).second) kept.Append(entry.Ids()[k]);
        entry.Ids() = kept;
    }
}
