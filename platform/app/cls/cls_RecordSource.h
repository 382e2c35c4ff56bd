#pragma once
// Where stored records are read from: the model database file (dbm_RecordStore) or records held
// in memory (cls_MemoryRecordSource, used for deep copies).
#include <cstdint>
#include <memory>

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
    // A number that changes whenever the stored records change (0 for a source that never does).
    virtual std::uint64_t ChangeMark() { return 0; }
};
