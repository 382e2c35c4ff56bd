#pragma once
// Reads the entries of a list (or table) record in order, never past its stored count. The
// visitor given is positioned at the list's record (cls_ReadVisitor(owner, field)); an absent
// list has no entries.
#include <cstdint>
#include <string>

#include "app/cls/cls_ReadVisitor.h"

class cls_ListReader {
public:
    explicit cls_ListReader(const cls_ReadVisitor& listVisitor);

    std::size_t Count() const { return m_Count; }
    bool More() const { return m_Pos < m_Count; }
    std::size_t Position() const { return m_Pos; }
    int Collection() const { return m_Collection; }
    // The uid of the list record (a fresh one for an absent list).
    cls_Uid GetUid() const;

    // Key of the next entry of a table.
    std::uint64_t Key() const;
    bool NextIsNull() const;
    // The stored record id of the next entry's object, without reading it (0 for a null entry):
    // what the references of other records to that object name.
    std::uint64_t NextStoredOid() const;
    // The record of the next entry's object (empty level for a null entry).
    cls_ReadVisitor NextVisitor();
    // Creates the next entry's object (caller owns it); null for a null entry.
    void* NextObject(std::uint32_t expectedTypeId);
    template <class T>
    T* NextObject() {
        return static_cast<T*>(NextObject(T::TypeId()));
    }
    template <class H>
    H NextShared(std::uint32_t typeId) {
        const cls_Ref ref = NextRef();
        return m_Session->template LoadShared<H>(ref, typeId, RecordUid(), "##Items");
    }
    std::int64_t NextInt();
    std::uint64_t NextUint();
    double NextDouble();
    bool NextBool();
    std::string NextString();
    void Skip();

private:
    const cls_Value& Peek() const;
    cls_Ref NextRef();
    std::uint64_t RecordUid() const;

    std::shared_ptr<cls_ReadSession> m_Session;
    std::shared_ptr<const cls_Record> m_Record;
    const cls_Value* m_Items = nullptr;
    const cls_Value* m_Keys = nullptr;
    std::size_t m_Count = 0;
    std::size_t m_Pos = 0;
    int m_Collection = 0;
};
