#pragma once
// Writes a block of bytes (such as kernel save data) as a blob record of its own under the given
// uid, referred to by one attribute of the record being written. The bytes are stored when the
// writer is closed or destroyed. A blob already written in this save is not written again.
#include <cstddef>
#include <string>

#include "app/cls/cls_WriteVisitor.h"

class cls_BlobWriter {
public:
    cls_BlobWriter(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const cls_Uid& blobUid);
    ~cls_BlobWriter();
    cls_BlobWriter(const cls_BlobWriter&) = delete;
    cls_BlobWriter& operator=(const cls_BlobWriter&) = delete;

    bool IsOpen() const { return m_Open; }
    // Appends bytes; returns the number taken (0 when the blob is not being written).
    std::size_t Write(const void* data, std::size_t size);
    std::size_t Size() const { return m_Data.size(); }
    void Close();

private:
    cls_WriteVisitor m_Visitor;
    std::string m_Data;
    bool m_Open = false;
};
