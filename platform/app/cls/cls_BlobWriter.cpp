/*
 * Collects bytes in memory and puts them into the blob's record in one step on closing.
 */
#include "app/cls/cls_BlobWriter.h"

#include "app/cls/cls_Record.h"

cls_BlobWriter::cls_BlobWriter(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const cls_Uid& blobUid)
    : m_Visitor(visitor, field) {
    m_Open = m_Visitor.StartWrite(cls_BlobTypeId, blobUid) != 0;
}

cls_BlobWriter::~cls_BlobWriter() {
    if (m_Open) Close();
}

std::size_t cls_BlobWriter::Write(const void* data, std::size_t size) {
    if (!m_Open || !data) return 0;
    m_Data.append(static_cast<const char*>(data), size);
    return size;
}

void cls_BlobWriter::Close() {
    if (!m_Open) return;
    // Cleared first, so a second Close or the destructor cannot store the data again.
    m_Open = false;
    if (cls_Record* r = m_Visitor.CurrentRecord()) r->Set("##Data", cls_Value::MakeBlob(std::move(m_Data)));
    // A moved-from string has unspecified content; clearing it makes Size() return 0.
    m_Data.clear();
}
