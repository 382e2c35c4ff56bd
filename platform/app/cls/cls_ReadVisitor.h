#pragma once
// Reads one class level of one stored object (one record) by attribute name.
//
// The pattern every persistent class follows in its read constructor:
//   C::C(const cls_ReadVisitor& visitor)
//       : Base(cls_ReadVisitor(visitor)),           // the copy reads the base-class level
//         m_Reason(visitor.Read(cls_FieldHandle(0, "m_Reason"), atr_String())),
//         m_Uid(visitor.GetUid()) {}
// The copy constructor gives the visitor of the base-class record of the same object (an empty
// level when the object has none): pass a copy, never the visitor itself, to the base's read
// constructor. A nested object is read through cls_ReadVisitor(visitor, field).
//
// A missing attribute reads as the default given; an attribute of the wrong kind, a reference to
// an object that is not stored, or a list that disagrees with its count throws
// dbm_DatabaseException.
#include <cstdint>
#include <memory>
#include <string>

#include "app/cls/cls_FieldHandle.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_Uid.h"

class atr_String;
class cls_AgentProxy;
class cow_String;

class cls_ReadVisitor {
public:
    cls_ReadVisitor(std::shared_ptr<cls_ReadSession> session, std::shared_ptr<const cls_Record> record);
    // The visitor of the base-class level of the same object.
    cls_ReadVisitor(const cls_ReadVisitor& other);
    // Moves the visitor (same level).
    cls_ReadVisitor(cls_ReadVisitor&& other) noexcept;
    // The visitor of the object, list, table or blob stored in one attribute.
    cls_ReadVisitor(const cls_ReadVisitor& parent, const cls_FieldHandle& field);
    cls_ReadVisitor& operator=(const cls_ReadVisitor&) = delete;
    ~cls_ReadVisitor();

    cls_ReadVisitor BaseVisitor() const { return cls_ReadVisitor(*this); }

    // False for an empty level (no base record, absent or null nested object).
    bool HasRecord() const { return m_Record != nullptr; }
    std::uint32_t TypeId() const { return m_Record ? m_Record->typeId : 0; }
    std::uint32_t Version() const { return m_Record ? m_Record->version : 0; }
    bool Has(const cls_FieldHandle& field) const;
    // True when the attribute is absent or a null reference.
    bool IsNull(const cls_FieldHandle& field) const;

    int Read(const cls_FieldHandle& field, int def) const;
    unsigned Read(const cls_FieldHandle& field, unsigned def) const;
    long Read(const cls_FieldHandle& field, long def) const;
    unsigned long Read(const cls_FieldHandle& field, unsigned long def) const;
    long long Read(const cls_FieldHandle& field, long long def) const;
    unsigned long long Read(const cls_FieldHandle& field, unsigned long long def) const;
    double Read(const cls_FieldHandle& field, double def) const;
    float Read(const cls_FieldHandle& field, float def) const;
    bool Read(const cls_FieldHandle& field, bool def) const;
    std::string Read(const cls_FieldHandle& field, const std::string& def) const;
    std::string Read(const cls_FieldHandle& field, const char* def) const;
    cow_String Read(const cls_FieldHandle& field, const cow_String& def) const;
    atr_String Read(const cls_FieldHandle& field, const atr_String& def) const;
    static void ReadCowString(const cls_ReadVisitor& reader, cow_String& result, const cls_FieldHandle& field,
                              const cow_String& def);

    // The uid of the record being read (a fresh uid for an empty level).
    cls_Uid GetUid() const;

    // The lazily loaded handle of the object stored in the attribute (not read here).
    cls_AgentProxy GetAgent(const cls_FieldHandle& field, std::uint32_t typeId) const;
    // Creates the object stored in the attribute (caller owns it); null for a null reference.
    void* ReadObject(const cls_FieldHandle& field, std::uint32_t expectedTypeId) const;
    template <class T>
    T* ReadObject(const cls_FieldHandle& field) const {
        return static_cast<T*>(ReadObject(field, T::TypeId()));
    }
    // The shared object stored in the attribute, in a counted holder H; every reference to one
    // stored object gives the same object. Empty holder for a null reference.
    template <class H>
    H ReadShared(const cls_FieldHandle& field, std::uint32_t typeId) const {
        return m_Session->LoadShared<H>(RefOf(field), typeId, m_Record ? m_Record->uid : 0, field.Name());
    }

    cls_ReadSession& Session() const { return *m_Session; }
    const std::shared_ptr<cls_ReadSession>& SessionPtr() const { return m_Session; }
    const cls_Record* RecordPtr() const { return m_Record.get(); }
    const std::shared_ptr<const cls_Record>& RecordShared() const { return m_Record; }
    // The reference held by an attribute (a null reference when absent); throws when the
    // attribute holds something else.
    cls_Ref RefOf(const cls_FieldHandle& field) const;

private:
    const cls_Value* Numeric(const cls_FieldHandle& field) const;
    const cls_Value* Textual(const cls_FieldHandle& field) const;
    [[noreturn]] void WrongKind(const cls_FieldHandle& field, const char* expected) const;

    std::shared_ptr<cls_ReadSession> m_Session;
    std::shared_ptr<const cls_Record> m_Record;
};
