/*
 * Walks a stored list through one cursor, m_Pos, which the reading methods share. The constructor
 * checks the record's shape once and keeps pointers to its item and key lists, so later reads only
 * need the bounds check in Peek. Plain values are decoded on the spot, while object entries go
 * through NextRef and then to the session, which resolves or creates them. Key and the NextIs and
 * NextStored queries leave the cursor alone, so they must be called before the read that consumes
 * the entry.
 */
#include "app/cls/cls_ListReader.h"

#include "app/dbm/dbm_DatabaseException.h"

cls_ListReader::cls_ListReader(const cls_ReadVisitor& listVisitor)
    : m_Session(listVisitor.SessionPtr()), m_Record(listVisitor.RecordShared()) {
    // Without a record m_Count stays 0, so More() is false and a read attempt ends in Peek's
    // exception before m_Items is touched.
    if (!m_Record) return;
    const cls_Record& rec = *m_Record;
    // This pointer and m_Keys point into the record itself and stay valid because m_Record shares
    // its ownership.
    m_Items = rec.Find(cls_ItemsField);
    if (!m_Items || m_Items->GetKind() != cls_Value::List)
        DBM_FAIL("The model database is damaged: record " + std::to_string(rec.uid) + " is not a list.");
    m_Count = m_Items->Items().size();
    // The count is optional, but a stored one must match: three items with a count of 2 are
    // refused.
    if (const cls_Value* c = rec.Find(cls_CountField)) {
        if (!c->IsNumeric() || c->AsUint() != m_Count)
            DBM_FAIL("The model database is damaged: the list " + std::to_string(rec.uid) +
                     " holds fewer or more entries than its count.");
    }
    // Keys run parallel to the items, so equal sizes let one position index both lists.
    m_Keys = rec.Find(cls_KeysField);
    if (m_Keys && (m_Keys->GetKind() != cls_Value::List || m_Keys->Items().size() != m_Count))
        DBM_FAIL("The model database is damaged: the table " + std::to_string(rec.uid) +
                 " has keys that disagree with its entries.");
    if (const cls_Value* coll = rec.Find(cls_CollectionField))
        if (coll->IsNumeric()) m_Collection = static_cast<int>(coll->AsInt());
}

cls_Uid cls_ListReader::GetUid() const {
    if (!m_Record) return cls_Uid();
    return cls_Uid::FromValue(m_Session->MapUid(m_Record->uid));
}

std::uint64_t cls_ListReader::RecordUid() const { return m_Record ? m_Record->uid : 0; }

const cls_Value& cls_ListReader::Peek() const {
    if (m_Pos >= m_Count)
        DBM_FAIL("A list entry was read past the end of list " + std::to_string(RecordUid()) + " (" +
                 std::to_string(m_Count) + " entries).");
    return m_Items->Items()[m_Pos];
}

std::uint64_t cls_ListReader::Key() const {
    // Called only for its bounds check, which also covers m_Keys because the constructor made both
    // lists equally long.
    Peek();
    if (!m_Keys) DBM_FAIL("The list " + std::to_string(RecordUid()) + " is not a table.");
    const cls_Value& k = m_Keys->Items()[m_Pos];
    if (!k.IsNumeric()) DBM_FAIL("The model database is damaged: a key of table " + std::to_string(RecordUid()) + " is not a number.");
    return k.AsUint();
}

bool cls_ListReader::NextIsNull() const {
    const cls_Value& v = Peek();
    // A null entry has two stored forms: a plain null value, or a null reference that still
    // carries a type id, as the list writer's WriteNull produces.
    return v.GetKind() == cls_Value::Null || (v.GetKind() == cls_Value::Ref && v.GetRef().IsNull());
}

std::uint64_t cls_ListReader::NextStoredOid() const {
    const cls_Value& v = Peek();
    return v.GetKind() == cls_Value::Ref ? v.GetRef().oid : 0;
}

cls_Ref cls_ListReader::NextRef() {
    const cls_Value& v = Peek();
    // The records of the next entries are brought into the caches a batch at a time.
    constexpr std::size_t kAhead = 32;
    // A batch starts at positions 0, 32, 64 and so on. With 40 entries, position 0 gathers entries
    // 0 to 31 and position 32 the last 8; with 33, the single entry left at 32 is not worth a
    // batch. Null entries take no slot, so the scan may reach beyond 32 positions.
    if (m_Pos % kAhead == 0 && m_Count - m_Pos > 1) {
        std::uint64_t uids[kAhead];
        std::size_t n = 0;
        for (std::size_t i = m_Pos; i < m_Count && n < kAhead; ++i) {
            const cls_Value& e = m_Items->Items()[i];
            if (e.GetKind() == cls_Value::Ref && !e.GetRef().IsNull()) uids[n++] = e.GetRef().oid;
        }
        m_Session->Prefetch(uids, n);
    }
    // The cursor moves before the kind check and before any object is created, so an entry that
    // fails here or later in the session is already consumed.
    ++m_Pos;
    if (v.GetKind() == cls_Value::Null) return cls_Ref{};
    if (v.GetKind() != cls_Value::Ref)
        DBM_FAIL("The model database is damaged: an entry of list " + std::to_string(RecordUid()) + " is not an object.");
    return v.GetRef();
}

cls_ReadVisitor cls_ListReader::NextVisitor() {
    const cls_Ref ref = NextRef();
    if (ref.IsNull()) return cls_ReadVisitor(m_Session, nullptr);
    return cls_ReadVisitor(m_Session, m_Session->Resolve(ref, RecordUid(), "##Items"));
}

void* cls_ListReader::NextObject(std::uint32_t expectedTypeId) {
    // A list of owned objects is read whole: make room for its entries at once.
    if (m_Pos == 0) m_Session->ExpectOwnedObjects(m_Count);
    const cls_Ref ref = NextRef();
    if (ref.IsNull()) return nullptr;
    return m_Session->CreateObject(ref, expectedTypeId, RecordUid(), "##Items");
}

std::int64_t cls_ListReader::NextInt() {
    const cls_Value& v = Peek();
    if (!v.IsNumeric()) DBM_FAIL("The model database is damaged: an entry of list " + std::to_string(RecordUid()) + " is not a number.");
    // Advancing only after the check leaves the cursor on an entry of the wrong kind, unlike
    // NextRef.
    ++m_Pos;
    return v.AsInt();
}
// The signed value is converted modulo 2^64, so an entry read as -1 comes back as
// 18446744073709551615.
std::uint64_t cls_ListReader::NextUint() { return static_cast<std::uint64_t>(NextInt()); }
double cls_ListReader::NextDouble() {
    const cls_Value& v = Peek();
    if (!v.IsNumeric()) DBM_FAIL("The model database is damaged: an entry of list " + std::to_string(RecordUid()) + " is not a number.");
    ++m_Pos;
    return v.AsReal();
}
bool cls_ListReader::NextBool() { return NextInt() != 0; }
std::string cls_ListReader::NextString() {
    const cls_Value& v = Peek();
    if (v.GetKind() != cls_Value::Text) DBM_FAIL("The model database is damaged: an entry of list " + std::to_string(RecordUid()) + " is not a text.");
    ++m_Pos;
    return v.Bytes();
}
void cls_ListReader::Skip() {
    // The bounds check makes skipping at the end throw, which keeps m_Pos from passing m_Count.
    Peek();
    ++m_Pos;
}
