#pragma once
// Writes the entries of a list record: the visitor given has started the list's record (its own
// uid, type cls_ListTypeId) and declared its collection kind. Entries are objects (each written
// as a record of its own class through WriteRequest), null entries tagged with a class id, or
// plain values. A writer over a list that was already written in this save writes nothing.
#include <cstdint>
#include <string>

#include "app/cls/cls_Value.h"
#include "app/cls/cls_WriteVisitor.h"

class cls_ListWriter {
public:
    explicit cls_ListWriter(const cls_WriteVisitor& listVisitor);

    // Visitor for the next entry's object.
    cls_WriteVisitor WriteRequest();
    void WriteNull(std::uint32_t typeId);
    template <class T>
    void WriteObject(const T* object, std::uint32_t typeId = T::TypeId()) {
        if (!object) {
            WriteNull(typeId);
            return;
        }
        cls_WriteVisitor v = WriteRequest();
        object->DBWrite(v);
    }

    // Room for `count` more entries: a list written value by value otherwise grows in steps and,
    // at each, holds the old and the new storage at once.
    void Reserve(std::size_t count);
    void Add(std::int64_t value);
    void AddUnsigned(std::uint64_t value);
    void Add(double value);
    void Add(bool value);
    void Add(const std::string& text);

    bool IsWriting() const { return m_Record != nullptr; }

private:
    std::size_t Append(cls_Value v);
    cls_WriteSession* m_Session;
    cls_Record* m_Record;
    std::size_t m_Reserve = 0;  // entries announced by Reserve, taken at the next entry
};
