/*
 * Lets a read session work on records without a database file: Put fills the map, and Fetch
 * answers null for an unknown uid.
 */
#pragma once
// Records held in memory, by uid.
#include <unordered_map>

#include "app/cls/cls_RecordSource.h"

class cls_MemoryRecordSource : public cls_RecordSource {
public:
    std::shared_ptr<const cls_Record> Fetch(std::uint64_t uid) override;
    void Put(std::shared_ptr<const cls_Record> record);
    std::size_t Size() const { return m_Records.size(); }

private:
    std::unordered_map<std::uint64_t, std::shared_ptr<const cls_Record>> m_Records;
};
