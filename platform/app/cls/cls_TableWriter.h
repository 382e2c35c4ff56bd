#pragma once
#include <cstdint>

#include "app/cls/cls_Value.h"
#include "app/cls/cls_WriteVisitor.h"

// Writes the entries of a table record (collection 3): each entry is a key and an object or a
// null entry tagged with a class id.
class cls_TableWriter {
public:
    explicit cls_TableWriter(const cls_WriteVisitor& tableVisitor);
    cls_WriteVisitor WriteRequest(std::uint64_t key);
    void WriteNull(std::uint64_t key, std::uint32_t typeId);
    bool IsWriting() const { return m_Record != nullptr; }

private:
    std::size_t Append(std::uint64_t key, cls_Value v);
    cls_WriteSession* m_Session;
    cls_Record* m_Record;
};
