#pragma once
// Where stored records are read from: the model database file (dbm_RecordStore) or records held
// in memory (cls_MemoryRecordSource, used for deep copies).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/cls/cls_Record.h"

class cls_RecordSource {
public:
    virtual ~cls_RecordSource() = default;
    // The record stored under uid, null when there is none. Throws dbm_DatabaseException when
    // the stored record is damaged.
    virtual std::shared_ptr<const cls_Record> Fetch(std::uint64_t uid) = 0;
    // Bracket a load of many records (one read transaction for a database file).
    virtual void BeginRead() {}
    virtual void EndRead() {}
    // A hint: the records of these ids are fetched soon, in this order (a source may start
    // bringing them into the processor's caches).
    virtual void Prefetch(const std::uint64_t* uids, std::size_t count) {}
    // A number that changes whenever the stored records change (0 for a source that never does).
    virtual std::uint64_t ChangeMark() { return 0; }
    // The uids of the stored records of a type id, ascending (none for a source that cannot
    // list them). The upgrades of older records that consult other stored rows use it.
    virtual std::vector<std::uint64_t> UidsOfType(std::uint32_t typeId) {
        (void)typeId;
        return {};
    }
};
