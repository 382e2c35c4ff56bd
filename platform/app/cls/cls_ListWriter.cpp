#include "app/cls/cls_ListWriter.h"

#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/dbm/dbm_DatabaseException.h"

namespace {
cls_Value& Items(cls_Record& r) {
    cls_Value* items = r.Find(cls_ItemsField);
    if (!items) {
        r.Set(cls_CollectionField, cls_Value::MakeInt(1));
        items = &r.Set(cls_ItemsField, cls_Value::MakeList());
    }
    return *items;
}
void UpdateCount(cls_Record& r) { r.Set(cls_CountField, cls_Value::MakeUint(Items(r).ItemCount())); }
}  // namespace

cls_ListWriter::cls_ListWriter(const cls_WriteVisitor& v) : m_Session(&v.Session()), m_Record(v.CurrentRecord()) {
    if (m_Record) UpdateCount(*m_Record);
}

void cls_ListWriter::Reserve(std::size_t count) {
    // Taken when the first entry comes: room for values, or for stored bytes of entries like it.
    if (m_Record) m_Reserve += count;
}

std::size_t cls_ListWriter::Append(cls_Value v) {
    // A list of a large mesh takes millions of entries: the count is updated in place, without
    // building and moving a value for it and looking the field up again each time. Its scalar
    // entries are kept as stored bytes (cls_Value::AppendItem), a few bytes each.
    cls_Value& items = Items(*m_Record);
    if (m_Reserve) {
        const bool packable = v.GetKind() != cls_Value::Ref && v.GetKind() != cls_Value::List;
        if (items.ItemCount() == 0 && packable) {
            cls_Record one;
            one.fields.emplace_back(std::string(), v);
            // The first entry's stored size: the record's header and the field's name take 4 bytes.
            items.ReserveBytes(m_Reserve * (one.Encode().size() - 4));
        } else if (!items.IsPacked()) {
            items.Items().reserve(items.Items().size() + m_Reserve);
        }
        m_Reserve = 0;
    }
    items.AppendItem(std::move(v));
    const std::size_t count = items.ItemCount();
    if (cls_Value* c = m_Record->Find(cls_CountField); c && c->GetKind() == cls_Value::Uint)
        *c = cls_Value::MakeUint(count);
    else
        UpdateCount(*m_Record);
    return count - 1;
}

cls_WriteVisitor cls_ListWriter::WriteRequest() {
    cls_WriteVisitor::Slot slot;
    if (m_Record) {
        slot.kind = cls_WriteVisitor::Slot::Item;
        slot.record = m_Record;
        slot.index = Append(cls_Value::MakeRef(cls_NoTypeId, 0));
    }
    return cls_WriteVisitor(m_Session, std::move(slot));
}

void cls_ListWriter::WriteNull(std::uint32_t typeId) {
    if (m_Record) Append(cls_Value::MakeRef(typeId, 0));
}
void cls_ListWriter::Add(std::int64_t value) {
    if (m_Record) Append(cls_Value::MakeInt(value));
}
void cls_ListWriter::AddUnsigned(std::uint64_t value) {
    if (m_Record) Append(cls_Value::MakeUint(value));
}
void cls_ListWriter::Add(double value) {
    if (m_Record) Append(cls_Value::MakeReal(value));
}
void cls_ListWriter::Add(bool value) {
    if (m_Record) Append(cls_Value::MakeBool(value));
}
void cls_ListWriter::Add(const std::string& text) {
    if (m_Record) Append(cls_Value::MakeText(text));
}
