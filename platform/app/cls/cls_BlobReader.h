#pragma once
// Reads the bytes of a blob record referred to by one attribute; an absent blob has no bytes.
#include <cstddef>
#include <memory>
#include <string>

#include "app/cls/cls_ReadVisitor.h"

class cls_BlobReader {
public:
    // blobUid, when given, receives the uid of the blob record.
    cls_BlobReader(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, cls_Uid* blobUid = nullptr);

    bool HasValue() const { return m_Record != nullptr; }
    std::size_t Size() const { return m_Data ? m_Data->size() : 0; }
    std::size_t Remaining() const { return Size() - m_Pos; }
    // Copies up to size bytes; returns the number copied (0 at the end).
    std::size_t Read(void* out, std::size_t size);
    const std::string& Data() const;

private:
    std::shared_ptr<const cls_Record> m_Record;
    const std::string* m_Data = nullptr;
    std::size_t m_Pos = 0;
};
