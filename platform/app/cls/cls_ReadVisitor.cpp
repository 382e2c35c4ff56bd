/*
 * Turns the named values of one stored record into typed C++ values and steps from that record to
 * related ones through the session. A lookup finds nothing in an empty level or for an absent
 * attribute, and the caller's default then comes back, while a value of the wrong kind throws.
 * Numeric, Textual and RefOf do the lookup and the kind check, and the typed reads, proxies and
 * object creation build on them. Visitors derived from one another share the session and differ
 * only in the record they hold.
 */
#include "app/cls/cls_ReadVisitor.h"

#include "app/atr/atr_String.h"
#include "app/cls/cls_AgentProxy.h"
#include "app/cow/cow_String.h"
#include "app/dbm/dbm_DatabaseException.h"

cls_ReadVisitor::cls_ReadVisitor(std::shared_ptr<cls_ReadSession> session, std::shared_ptr<const cls_Record> record)
    : m_Session(std::move(session)), m_Record(std::move(record)) {}

// Each copy climbs one level. If record 7 links to record 8 and record 8 has no link, a copy of
// the visitor of 7 reads 8, and a copy of that copy is empty. Handing a named visitor over by
// value therefore changes the level; use a reference to stay on it.
cls_ReadVisitor::cls_ReadVisitor(const cls_ReadVisitor& other) : m_Session(other.m_Session) {
    if (!other.m_Record) return;
    const cls_Value* base = other.m_Record->Find(cls_BaseField);
    if (!base || base->GetKind() == cls_Value::Null) return;
    if (base->GetKind() != cls_Value::Ref)
        DBM_FAIL("The model database is damaged: the base-class link of record " + std::to_string(other.m_Record->uid) +
                 " is not a reference.");
    if (base->GetRef().IsNull()) return;
    m_Record = m_Session->Resolve(base->GetRef(), other.m_Record->uid, cls_BaseField);
}

// Keeps the level, unlike a copy. Without this constructor std::move would fall back to the copy
// constructor and climb to the base. The source is left without session and record.
cls_ReadVisitor::cls_ReadVisitor(cls_ReadVisitor&& other) noexcept
    : m_Session(std::move(other.m_Session)), m_Record(std::move(other.m_Record)) {}

cls_ReadVisitor::cls_ReadVisitor(const cls_ReadVisitor& parent, const cls_FieldHandle& field)
    : m_Session(parent.m_Session) {
    const cls_Ref ref = parent.RefOf(field);
    // A non-null reference can only have come from a record, so parent.m_Record may be
    // dereferenced here. The same reasoning holds in ReadObject.
    if (!ref.IsNull()) m_Record = m_Session->Resolve(ref, parent.m_Record->uid, field.Name());
}

cls_ReadVisitor::~cls_ReadVisitor() = default;

bool cls_ReadVisitor::Has(const cls_FieldHandle& field) const {
    return m_Record && m_Record->Find(field.Name()) != nullptr;
}

bool cls_ReadVisitor::IsNull(const cls_FieldHandle& field) const {
    const cls_Value* v = m_Record ? m_Record->Find(field.Name()) : nullptr;
    // A value of another kind, such as a number or an empty text, counts as not null.
    return !v || v->GetKind() == cls_Value::Null || (v->GetKind() == cls_Value::Ref && v->GetRef().IsNull());
}

// Reads m_Record unchecked, so call it only once a value has been found in the record.
void cls_ReadVisitor::WrongKind(const cls_FieldHandle& field, const char* expected) const {
    DBM_FAIL("The model database is damaged: the attribute \"" + field.Name() + "\" of record " +
             std::to_string(m_Record->uid) + " does not hold " + expected + ".");
}

// Null means "use the default", so the Read overloads need no checks of their own. A stored Null
// value is treated like a missing attribute.
const cls_Value* cls_ReadVisitor::Numeric(const cls_FieldHandle& field) const {
    const cls_Value* v = m_Record ? m_Record->Find(field.Name()) : nullptr;
    if (!v || v->GetKind() == cls_Value::Null) return nullptr;
    if (!v->IsNumeric()) WrongKind(field, "a number");
    return v;
}

const cls_Value* cls_ReadVisitor::Textual(const cls_FieldHandle& field) const {
    const cls_Value* v = m_Record ? m_Record->Find(field.Name()) : nullptr;
    if (!v || v->GetKind() == cls_Value::Null) return nullptr;
    if (v->GetKind() != cls_Value::Text) WrongKind(field, "a text");
    return v;
}

int cls_ReadVisitor::Read(const cls_FieldHandle& f, int def) const {
    const cls_Value* v = Numeric(f);
    return v ? static_cast<int>(v->AsInt()) : def;
}
unsigned cls_ReadVisitor::Read(const cls_FieldHandle& f, unsigned def) const {
    const cls_Value* v = Numeric(f);
    return v ? static_cast<unsigned>(v->AsUint()) : def;
}
long cls_ReadVisitor::Read(const cls_FieldHandle& f, long def) const {
    const cls_Value* v = Numeric(f);
    return v ? static_cast<long>(v->AsInt()) : def;
}
unsigned long cls_ReadVisitor::Read(const cls_FieldHandle& f, unsigned long def) const {
    const cls_Value* v = Numeric(f);
    return v ? static_cast<unsigned long>(v->AsUint()) : def;
}
long long cls_ReadVisitor::Read(const cls_FieldHandle& f, long long def) const {
    const cls_Value* v = Numeric(f);
    return v ? static_cast<long long>(v->AsInt()) : def;
}
unsigned long long cls_ReadVisitor::Read(const cls_FieldHandle& f, unsigned long long def) const {
    const cls_Value* v = Numeric(f);
    return v ? static_cast<unsigned long long>(v->AsUint()) : def;
}
double cls_ReadVisitor::Read(const cls_FieldHandle& f, double def) const {
    const cls_Value* v = Numeric(f);
    return v ? v->AsReal() : def;
}
float cls_ReadVisitor::Read(const cls_FieldHandle& f, float def) const {
    const cls_Value* v = Numeric(f);
    return v ? static_cast<float>(v->AsReal()) : def;
}
bool cls_ReadVisitor::Read(const cls_FieldHandle& f, bool def) const {
    const cls_Value* v = Numeric(f);
    return v ? v->AsInt() != 0 : def;
}
std::string cls_ReadVisitor::Read(const cls_FieldHandle& f, const std::string& def) const {
    const cls_Value* v = Textual(f);
    return v ? v->Bytes() : def;
}
// Needed for string literals: without it a literal default would convert to bool and select that
// overload. A null default reads as an empty string.
std::string cls_ReadVisitor::Read(const cls_FieldHandle& f, const char* def) const {
    const cls_Value* v = Textual(f);
    return v ? v->Bytes() : std::string(def ? def : "");
}
cow_String cls_ReadVisitor::Read(const cls_FieldHandle& f, const cow_String& def) const {
    const cls_Value* v = Textual(f);
    return v ? cow_String(v->Bytes()) : def;
}
atr_String cls_ReadVisitor::Read(const cls_FieldHandle& f, const atr_String& def) const {
    const cls_Value* v = Textual(f);
    return v ? atr_String(v->Bytes()) : def;
}

void cls_ReadVisitor::ReadCowString(const cls_ReadVisitor& reader, cow_String& result, const cls_FieldHandle& field,
                                    const cow_String& def) {
    result = reader.Read(field, def);
}

cls_Uid cls_ReadVisitor::GetUid() const {
    if (!m_Record) return cls_Uid();
    // The uid passes through the session's mapping, so callers should not assume it equals the
    // number stored in the record.
    return cls_Uid::FromValue(m_Session->MapUid(m_Record->uid));
}

cls_Ref cls_ReadVisitor::RefOf(const cls_FieldHandle& field) const {
    const cls_Value* v = m_Record ? m_Record->Find(field.Name()) : nullptr;
    if (!v || v->GetKind() == cls_Value::Null) return cls_Ref{};
    if (v->GetKind() != cls_Value::Ref) WrongKind(field, "an object");
    return v->GetRef();
}

cls_AgentProxy cls_ReadVisitor::GetAgent(const cls_FieldHandle& field, std::uint32_t typeId) const {
    const cls_Ref ref = RefOf(field);
    // Built for a null reference too; only an attribute of the wrong kind throws at this point.
    return cls_AgentProxy(m_Session, ref, typeId);
}

void* cls_ReadVisitor::ReadObject(const cls_FieldHandle& field, std::uint32_t expectedTypeId) const {
    const cls_Ref ref = RefOf(field);
    if (ref.IsNull()) return nullptr;
    return m_Session->CreateObject(ref, expectedTypeId, m_Record->uid, field.Name());
}
