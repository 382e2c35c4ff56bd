#pragma once
// Scripting sequence of integer ids grouped by instance: the ids of a list of entries (instance
// id, ordered ids) read as one sequence, and the script path of the sequence when it has one.
// Positions follow the scripting rules: negative ones count from the end; slices clamp.
#include "app/omu/omu_ListArrayInt.h"
#include "app/omu/omu_SeqIntObj.h"
#include "app/omu/omu_Shortcut.h"

class omu_IdSeqIntObj : public omu_SeqIntObj {
public:
    omu_IdSeqIntObj() = default;
    omu_IdSeqIntObj(const omu_IdSeqIntObj&) = default;
    ~omu_IdSeqIntObj() override;
    explicit omu_IdSeqIntObj(omu_ListArrayInt ids, omu_Shortcut shortcut = omu_Shortcut())
        : m_Ids(std::move(ids)), m_Shortcut(std::move(shortcut)) {}

    const omu_ListArrayInt& Ids() const { return m_Ids; }
    const omu_Shortcut& Shortcut() const { return m_Shortcut; }

    // The number of ids over all entries.
    int Length() const override { return m_Ids.TotalSize(); }
    cow_String FullRepr() const override { return m_Shortcut.HasValue() ? m_Shortcut.Path() : TypeString(); }
    // Maps a position of a sequence of the given length to its entry's instance id and id;
    // a position outside -length .. length-1 throws nex_CommandException "Sequence index out of
    // range".
    void ConvertSubscrIndex(int position, int length, int& instanceId, int& id) const;
    // The entries cut to positions i .. j-1 (clamped as a slice is; negative positions count from
    // the end); entries left without ids are dropped.
    omu_ListArrayInt Subscripts(int i, int j) const;
    // Keeps the first occurrence of each id within each entry.
    void RemoveDuplicates();
    // The instance id of the first entry; -1 without entries.
    int GetSingleInstanceId() const { return m_Ids.NumEntries() ? m_Ids.Entry(0).Key() : -1; }

protected:
    omu_ListArrayInt m_Ids;
    omu_Shortcut m_Shortcut;
};
