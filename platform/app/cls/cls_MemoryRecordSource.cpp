/*
 * Keeps shared pointers in a hash map, so a fetched record outlives its replacement.
 */
#include "app/cls/cls_MemoryRecordSource.h"

std::shared_ptr<const cls_Record> cls_MemoryRecordSource::Fetch(std::uint64_t uid) {
    auto it = m_Records.find(uid);
    return it == m_Records.end() ? nullptr : it->second;
}

// The record must not be null; a repeated uid replaces the earlier entry.
void cls_MemoryRecordSource::Put(std::shared_ptr<const cls_Record> record) {
    const std::uint64_t uid = record->uid;
    m_Records[uid] = std::move(record);
}
