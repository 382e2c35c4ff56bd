/*
 * Resolves one attribute to its blob record on construction, checks it, and then serves the bytes
 * by sequential reads or as a whole. Damage is reported at construction, so the read methods have
 * no failure case.
 */
#include "app/cls/cls_BlobReader.h"

#include <cstring>

#include "app/dbm/dbm_DatabaseException.h"

cls_BlobReader::cls_BlobReader(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, cls_Uid* blobUid) {
    cls_ReadVisitor sub(visitor, field);
    m_Record = sub.RecordShared();
    if (blobUid) *blobUid = sub.GetUid();
    if (!m_Record) return;
    if (m_Record->typeId != cls_BlobTypeId)
        DBM_FAIL("The model database is damaged: record " + std::to_string(m_Record->uid) + " is not a blob.");
    const cls_Value* v = m_Record->Find("##Data");
    if (v) {
        if (v->GetKind() != cls_Value::Blob)
            DBM_FAIL("The model database is damaged: blob " + std::to_string(m_Record->uid) + " holds no bytes.");
        // Points into the record without copying; m_Record keeps those bytes alive as long as the
        // reader.
        m_Data = &v->Bytes();
    }
}

std::size_t cls_BlobReader::Read(void* out, std::size_t size) {
    // With 10 bytes left, a request for 16 copies 10 and the next one returns 0.
    const std::size_t n = std::min(size, Remaining());
    if (n == 0 || !out) return 0;
    std::memcpy(out, m_Data->data() + m_Pos, n);
    m_Pos += n;
    return n;
}

const std::string& cls_BlobReader::Data() const {
    static const std::string empty;
    return m_Data ? *m_Data : empty;
}
