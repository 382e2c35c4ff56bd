/*
 * Builds a table record as two parallel lists, where the key at position i belongs to the item at
 * position i, and a count that follows the items. The constructor prepares the lists, keeping
 * entries already there. WriteRequest then adds a null item under the key and returns a visitor
 * aimed at its position, while WriteNull leaves the null in place.
 */
#include "app/cls/cls_TableWriter.h"

#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"

namespace {
cls_Value& Items(cls_Record& r) {
    cls_Value* items = r.Find(cls_ItemsField);
    if (!items) items = &r.Set(cls_ItemsField, cls_Value::MakeList());
    return *items;
}
void UpdateCount(cls_Record& r) { r.Set(cls_CountField, cls_Value::MakeUint(Items(r).Items().size())); }
}  // namespace

cls_TableWriter::cls_TableWriter(const cls_WriteVisitor& v) : m_Session(&v.Session()), m_Record(v.CurrentRecord()) {
    if (m_Record) {
        m_Record->Set(cls_CollectionField, cls_Value::MakeInt(3));
        if (!m_Record->Find(cls_KeysField)) m_Record->Set(cls_KeysField, cls_Value::MakeList());
        UpdateCount(*m_Record);
    }
}

std::size_t cls_TableWriter::Append(std::uint64_t key, cls_Value v) {
    m_Record->Find(cls_KeysField)->Items().push_back(cls_Value::MakeUint(key));
    cls_Value& items = Items(*m_Record);
    items.Items().push_back(std::move(v));
    const std::size_t index = items.Items().size() - 1;
    UpdateCount(*m_Record);
    return index;
}

cls_WriteVisitor cls_TableWriter::WriteRequest(std::uint64_t key) {
    cls_WriteVisitor::Slot slot;
    if (m_Record) {
        slot.kind = cls_WriteVisitor::Slot::Item;
        slot.record = m_Record;
        // The null reference holds the place until the visitor's object is written, so keys and
        // items stay the same length.
        slot.index = Append(key, cls_Value::MakeRef(cls_NoTypeId, 0));
    }
    return cls_WriteVisitor(m_Session, std::move(slot));
}

void cls_TableWriter::WriteNull(std::uint64_t key, std::uint32_t typeId) {
    if (m_Record) Append(key, cls_Value::MakeRef(typeId, 0));
}
