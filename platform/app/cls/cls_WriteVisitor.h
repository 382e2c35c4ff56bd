#pragma once
// Writes persistent objects into the records of one save (cls_WriteSession).
//
// The pattern every persistent class follows in its DBWrite:
//   1. if (!visitor.StartWrite(TypeId(), m_Uid)) return;   // 0: this level was already written
//   2. { cls_WriteVisitor base(visitor, Base::TypeId()); Base::DBWrite(base); }
//   3. visitor.Write(cls_FieldHandle(0, "m_Reason"), m_Reason); ...
// A nested object is written through a visitor on its field:
//   { cls_WriteVisitor sub(visitor, cls_FieldHandle(4, "_rigid_transform")); m_Matrix.DBWrite(sub); }
// Each class level is one record under its own uid; the level's record refers to the record of
// its base level, a field refers to the record of the object written through it. An object
// reached twice in one save is written once (StartWrite answers 0 the second time) and both
// references name the same record.
#include <cstdint>
#include <string>

#include "app/cls/cls_FieldHandle.h"
#include "app/cls/cls_Uid.h"

class atr_String;
class cls_AgentProxy;
class cls_Record;
class cls_WriteSession;
class cow_String;

class cls_WriteVisitor {
public:
    // Visitor for the base-class part of the object being written by parent.
    cls_WriteVisitor(const cls_WriteVisitor& parent, std::uint32_t baseTypeId);
    // Visitor for the object (or list, table, blob) stored in one attribute of the parent's
    // record. sharedCount identifies a counted holder shared by several owners (may be null).
    cls_WriteVisitor(const cls_WriteVisitor& parent, const cls_FieldHandle& field, const void* sharedCount = nullptr,
                     const void* reserved = nullptr);
    cls_WriteVisitor(cls_WriteVisitor&& other) noexcept;
    cls_WriteVisitor(const cls_WriteVisitor&) = delete;
    cls_WriteVisitor& operator=(const cls_WriteVisitor&) = delete;
    ~cls_WriteVisitor();

    // Starts the record of one class level of an object: non-zero when the record is to be
    // written now, 0 when this level of this object was already written in this save (or the
    // enclosing record is not being written); after 0 nothing more is written.
    int StartWrite(std::uint32_t typeId, const cls_Uid& uid) const;
    bool IsWriting() const { return m_Current != nullptr; }

    // Declares the record being written a list (collection 1, 52, 54, 55, 57) or a table (3).
    void CheckCollectionType(int collection) const;
    // Marks the record as an object embedded in its owner (informational).
    void SetEmbedded() const;

    void Write(const cls_FieldHandle& field, int value) const;
    void Write(const cls_FieldHandle& field, unsigned value) const;
    void Write(const cls_FieldHandle& field, long value) const;
    void Write(const cls_FieldHandle& field, unsigned long value) const;
    void Write(const cls_FieldHandle& field, long long value) const;
    void Write(const cls_FieldHandle& field, unsigned long long value) const;
    void Write(const cls_FieldHandle& field, double value) const;
    void Write(const cls_FieldHandle& field, float value) const;
    void Write(const cls_FieldHandle& field, bool value) const;
    void Write(const cls_FieldHandle& field, const char* text) const;
    void Write(const cls_FieldHandle& field, const std::string& text) const;
    void Write(const cls_FieldHandle& field, const cow_String& text) const;
    void Write(const cls_FieldHandle& field, const atr_String& text) const;
    // An explicit null reference to an object of the given class.
    void WriteNull(const cls_FieldHandle& field, std::uint32_t typeId) const;
    // Passes a stored record that was never read (a lazily loaded handle) through to this save
    // under the field, without creating its object; false when it cannot (the object has been
    // loaded meanwhile), and the caller then writes the loaded object.
    bool WriteAgent(const cls_FieldHandle& field, const cls_AgentProxy& agent) const;

    // Writes an object through a nested visitor on the field, or a null reference.
    template <class T>
    void WriteObject(const cls_FieldHandle& field, const T* object, std::uint32_t typeId = T::TypeId()) const {
        if (!object) {
            WriteNull(field, typeId);
            return;
        }
        cls_WriteVisitor sub(*this, field);
        object->DBWrite(sub);
    }

    cls_WriteSession& Session() const { return *m_Session; }
    // The record being written (null before StartWrite or after it answered 0).
    cls_Record* CurrentRecord() const { return m_Current; }

    // Where the reference to the record that StartWrite starts is stored.
    struct Slot {
        enum Kind : std::uint8_t { None, Root, Field, Item } kind = None;
        cls_Record* record = nullptr;
        std::string name;
        std::size_t index = 0;
    };

private:
    friend class cls_WriteSession;
    friend class cls_ListWriter;
    friend class cls_TableWriter;
    cls_WriteVisitor(cls_WriteSession* session, Slot slot);
    cls_Record& Target(const cls_FieldHandle& field) const;

    cls_WriteSession* m_Session = nullptr;
    Slot m_Slot;
    mutable cls_Record* m_Current = nullptr;
    mutable bool m_Started = false;
    const void* m_SharedCount = nullptr;
};
