/*
 * Turns the DBWrite calls of an object tree into records held by the session. A nested visitor
 * only remembers a slot in its parent's record; StartWrite puts the reference into that slot and
 * makes the new record current, and the Write calls then set named values on it. Nested visitors
 * take the parent's current record at construction, so the parent's StartWrite has to come first.
 * After an answer of 0 there is no current record, and visitors built from that one skip their
 * objects too.
 */
#include "app/cls/cls_WriteVisitor.h"

#include "app/atr/atr_String.h"
#include "app/cls/cls_AgentProxy.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cow/cow_String.h"
#include "app/dbm/dbm_DatabaseException.h"

cls_WriteVisitor::cls_WriteVisitor(cls_WriteSession* session, Slot slot) : m_Session(session), m_Slot(std::move(slot)) {}

// The base type id is not used here; the type comes from the base level's own StartWrite. If the
// parent has no current record, the slot stays None and that StartWrite answers 0.
cls_WriteVisitor::cls_WriteVisitor(const cls_WriteVisitor& parent, std::uint32_t) : m_Session(parent.m_Session) {
    if (parent.m_Current) {
        m_Slot.kind = Slot::Field;
        m_Slot.record = parent.m_Current;
        m_Slot.name = cls_BaseField;
    }
}

cls_WriteVisitor::cls_WriteVisitor(const cls_WriteVisitor& parent, const cls_FieldHandle& field, const void* sharedCount,
                                   const void*)
    : m_Session(parent.m_Session), m_SharedCount(sharedCount) {
    if (parent.m_Current) {
        m_Slot.kind = Slot::Field;
        m_Slot.record = parent.m_Current;
        m_Slot.name = field.Name();
    }
}

// The moved-from visitor loses both slot and record, so only the new one can fill the slot.
cls_WriteVisitor::cls_WriteVisitor(cls_WriteVisitor&& other) noexcept
    : m_Session(other.m_Session), m_Slot(std::move(other.m_Slot)), m_Current(other.m_Current),
      m_Started(other.m_Started), m_SharedCount(other.m_SharedCount) {
    other.m_Current = nullptr;
    other.m_Slot.kind = Slot::None;
}

cls_WriteVisitor::~cls_WriteVisitor() = default;

int cls_WriteVisitor::StartWrite(std::uint32_t typeId, const cls_Uid& uid) const {
    if (m_Started) DBM_FAIL("A write visitor was asked to start a second record.");
    // Set before the early return, so a second call fails even when the first answered 0.
    m_Started = true;
    if (m_Slot.kind == Slot::None || !m_Session) return 0;
    if (uid.IsNil()) DBM_FAIL("An object without an id cannot be written (type id " + std::to_string(typeId) + ").");
    // The reference is stored before Begin decides whether to write: an object reached again gets
    // 0, yet its second owner still refers to the existing record.
    m_Session->Fill(m_Slot, cls_Ref{typeId, uid.Value()});
    m_Current = m_Session->Begin(typeId, uid.Value());
    return m_Current ? 1 : 0;
}

cls_Record& cls_WriteVisitor::Target(const cls_FieldHandle& field) const {
    if (!m_Current)
        DBM_FAIL("The attribute \"" + field.Name() + "\" was written outside a record being written.");
    // Only a leading "##" is refused: "##x" fails, "a##" passes.
    if (field.Name().empty() || field.Name().rfind("##", 0) == 0)
        DBM_FAIL("\"" + field.Name() + "\" is not a valid attribute name.");
    return *m_Current;
}

void cls_WriteVisitor::CheckCollectionType(int collection) const {
    if (!m_Current) return;
    m_Current->Set(cls_CollectionField, cls_Value::MakeInt(collection));
    // A repeated call updates the collection number but keeps the items already collected and
    // their count.
    if (!m_Current->Find(cls_ItemsField)) {
        m_Current->Set(cls_ItemsField, cls_Value::MakeList());
        m_Current->Set(cls_CountField, cls_Value::MakeUint(0));
        if (collection == 3) m_Current->Set(cls_KeysField, cls_Value::MakeList());
    }
}

void cls_WriteVisitor::SetEmbedded() const {}

void cls_WriteVisitor::Write(const cls_FieldHandle& f, int v) const { Target(f).Set(f.Name(), cls_Value::MakeInt(v)); }
void cls_WriteVisitor::Write(const cls_FieldHandle& f, unsigned v) const { Target(f).Set(f.Name(), cls_Value::MakeUint(v)); }
void cls_WriteVisitor::Write(const cls_FieldHandle& f, long v) const { Target(f).Set(f.Name(), cls_Value::MakeInt(v)); }
void cls_WriteVisitor::Write(const cls_FieldHandle& f, unsigned long v) const {
    Target(f).Set(f.Name(), cls_Value::MakeUint(v));
}
void cls_WriteVisitor::Write(const cls_FieldHandle& f, long long v) const { Target(f).Set(f.Name(), cls_Value::MakeInt(v)); }
void cls_WriteVisitor::Write(const cls_FieldHandle& f, unsigned long long v) const {
    Target(f).Set(f.Name(), cls_Value::MakeUint(v));
}
void cls_WriteVisitor::Write(const cls_FieldHandle& f, double v) const { Target(f).Set(f.Name(), cls_Value::MakeReal(v)); }
void cls_WriteVisitor::Write(const cls_FieldHandle& f, float v) const { Target(f).Set(f.Name(), cls_Value::MakeFloat(v)); }
void cls_WriteVisitor::Write(const cls_FieldHandle& f, bool v) const { Target(f).Set(f.Name(), cls_Value::MakeBool(v)); }
// A null pointer is stored as empty text, so the record does not tell it from "".
void cls_WriteVisitor::Write(const cls_FieldHandle& f, const char* v) const {
    Target(f).Set(f.Name(), cls_Value::MakeText(v ? v : ""));
}
void cls_WriteVisitor::Write(const cls_FieldHandle& f, const std::string& v) const {
    Target(f).Set(f.Name(), cls_Value::MakeText(v));
}
void cls_WriteVisitor::Write(const cls_FieldHandle& f, const cow_String& v) const {
    Target(f).Set(f.Name(), cls_Value::MakeText(v.AsStdString()));
}
void cls_WriteVisitor::Write(const cls_FieldHandle& f, const atr_String& v) const {
    Target(f).Set(f.Name(), cls_Value::MakeText(v.AsStdString()));
}

void cls_WriteVisitor::WriteNull(const cls_FieldHandle& f, std::uint32_t typeId) const {
    Target(f).Set(f.Name(), cls_Value::MakeRef(typeId, 0));
}

bool cls_WriteVisitor::WriteAgent(const cls_FieldHandle& f, const cls_AgentProxy& agent) const {
    // This reference survives records being added by PassThrough, because the session keeps them
    // in a deque, where appending does not move existing elements.
    cls_Record& r = Target(f);
    if (!agent.HasValue()) {
        r.Set(f.Name(), cls_Value::MakeRef(agent.ExpectedTypeId(), 0));
        return true;
    }
    // On false the field has not been set yet, so the caller can write the loaded object under it.
    if (!m_Session->PassThrough(agent)) return false;
    r.Set(f.Name(), cls_Value::MakeRef(agent.Ref().typeId, agent.Ref().oid));
    return true;
}
