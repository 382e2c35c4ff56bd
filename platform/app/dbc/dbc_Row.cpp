/*
 * Gives conversion functions typed access to the fields of one record. Parse turns a field name
 * into an attribute and a part, so that the class id and the object id of a single stored
 * reference can be read and written as two integer fields. The row holds the record by reference:
 * writes take effect at once, and the record must outlive the row.
 */
#include "app/dbc/dbc_Row.h"

#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_DatabaseException.h"

namespace {

// Splits "X#ClassID" / "X#OID" / "##BaseClassID" / "##BaseClassOID" into the reference
// attribute and the part; part 0 is a plain attribute.
struct FieldName {
    std::string attribute;
    int part = 0;  // 1 class id, 2 object id
};

FieldName Parse(const std::string& name) {
    if (name == "##BaseClassOID") return {cls_BaseField, 2};
    if (name == "##BaseClassID") return {cls_BaseField, 1};
    // The name must be longer than the suffix, so "#OID" alone stays a plain attribute.
    auto ends = [&](const char* suffix, std::size_t n) {
        return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
    };
    // "Owner#ClassID" loses its last 8 characters and gives {"Owner", 1}; "Owner#OID" loses 4 and
    // gives {"Owner", 2}.
    if (ends("#ClassID", 8)) return {name.substr(0, name.size() - 8), 1};
    if (ends("#OID", 4)) return {name.substr(0, name.size() - 4), 2};
    return {name, 0};
}

[[noreturn]] void NotANumber(const cls_Record& r, const std::string& name) {
    DBM_FAIL("The stored field \"" + name + "\" of record " + std::to_string(r.uid) + " holds no number.");
}

}  // namespace

dbc_Row::dbc_Row(cls_Record& record) : m_Record(record) {}

std::uint32_t dbc_Row::TypeId() const { return m_Record.typeId; }
std::uint32_t dbc_Row::Version() const { return m_Record.version; }
std::uint64_t dbc_Row::Oid() const { return m_Record.uid; }

// A plain field counts as present even when its value is null, although the getters then return
// the default. A part exists only if the attribute is a reference.
bool dbc_Row::Has(const rfm_FieldHandle& field) const {
    const FieldName f = Parse(field.Name());
    const cls_Value* v = m_Record.Find(f.attribute);
    if (!v) return false;
    return f.part == 0 || v->GetKind() == cls_Value::Ref;
}

std::int64_t dbc_Row::GetInt(const rfm_FieldHandle& field, std::int64_t def) const {
    const FieldName f = Parse(field.Name());
    const cls_Value* v = m_Record.Find(f.attribute);
    // Parts ignore the caller's default: an absent or null reference reads as object id -1 and
    // class id 1, the row form of a null reference.
    if (!v || v->GetKind() == cls_Value::Null) return f.part == 2 ? -1 : (f.part == 1 ? 1 : def);
    if (f.part != 0) {
        // A part can be read only from a reference; a plain number stored under the attribute
        // fails too.
        if (v->GetKind() != cls_Value::Ref) NotANumber(m_Record, field.Name());
        if (f.part == 1) return v->GetRef().typeId;
        return v->GetRef().IsNull() ? -1 : static_cast<std::int64_t>(v->GetRef().oid);
    }
    if (!v->IsNumeric()) NotANumber(m_Record, field.Name());
    return v->AsInt();
}

double dbc_Row::GetDouble(const rfm_FieldHandle& field, double def) const {
    const cls_Value* v = m_Record.Find(field.Name());
    if (!v || v->GetKind() == cls_Value::Null) return def;
    if (!v->IsNumeric()) NotANumber(m_Record, field.Name());
    return v->AsReal();
}

bool dbc_Row::GetBool(const rfm_FieldHandle& field, bool def) const { return GetInt(field, def ? 1 : 0) != 0; }

std::string dbc_Row::GetString(const rfm_FieldHandle& field, const std::string& def) const {
    const cls_Value* v = m_Record.Find(field.Name());
    if (!v || v->GetKind() == cls_Value::Null) return def;
    if (v->GetKind() != cls_Value::Text)
        DBM_FAIL("The stored field \"" + field.Name() + "\" of record " + std::to_string(m_Record.uid) +
                 " holds no text.");
    return v->Bytes();
}

void dbc_Row::SetInt(const rfm_FieldHandle& field, std::int64_t value) {
    const FieldName f = Parse(field.Name());
    if (f.part == 0) {
        m_Record.Set(f.attribute, cls_Value::MakeInt(value));
        return;
    }
    cls_Value* v = m_Record.Find(f.attribute);
    // Writing a part to an absent attribute, or one of another kind, first replaces it with an
    // empty reference.
    if (!v || v->GetKind() != cls_Value::Ref) v = &m_Record.Set(f.attribute, cls_Value::MakeRef(cls_NoTypeId, 0));
    // Only one half changes: setting "X#OID" to 7 keeps the class id already in X.
    cls_Ref ref = v->GetRef();
    if (f.part == 1) {
        ref.typeId = static_cast<std::uint32_t>(value);
    } else {
        // Both -1 and 0 are stored as object id 0, which GetInt reads back as -1 if the reference
        // is null.
        ref.oid = value <= 0 ? 0 : static_cast<std::uint64_t>(value);
    }
    v->SetRef(ref);
}

// Parts go through SetInt so that the reference is updated; a plain field keeps its unsigned kind.
void dbc_Row::SetUint(const rfm_FieldHandle& field, std::uint64_t value) {
    if (Parse(field.Name()).part != 0) {
        SetInt(field, static_cast<std::int64_t>(value));
        return;
    }
    m_Record.Set(field.Name(), cls_Value::MakeUint(value));
}

void dbc_Row::SetDouble(const rfm_FieldHandle& field, double value) {
    m_Record.Set(field.Name(), cls_Value::MakeReal(value));
}

void dbc_Row::SetBool(const rfm_FieldHandle& field, bool value) { m_Record.Set(field.Name(), cls_Value::MakeBool(value)); }

void dbc_Row::SetString(const rfm_FieldHandle& field, const std::string& value) {
    m_Record.Set(field.Name(), cls_Value::MakeText(value));
}

void dbc_Row::Copy(const rfm_FieldHandle& field, const dbc_Row& from, const rfm_FieldHandle& fromField) {
    const FieldName to = Parse(field.Name());
    const FieldName src = Parse(fromField.Name());
    // If either name is a part, a single integer is copied. Copying a whole reference takes the
    // plain attribute name on both sides.
    if (to.part != 0 || src.part != 0) {
        SetInt(field, from.GetInt(fromField));
        return;
    }
    const cls_Value* v = from.m_Record.Find(src.attribute);
    // An absent source removes the target, so a value carried over from the old record does not
    // survive the copy.
    if (!v) {
        m_Record.Erase(to.attribute);
        return;
    }
    m_Record.Set(to.attribute, *v);
}

// Naming either part removes the whole reference, not one half.
void dbc_Row::Remove(const rfm_FieldHandle& field) { m_Record.Erase(Parse(field.Name()).attribute); }
