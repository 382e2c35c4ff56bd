#pragma once
// Persistent list of objects of class T held by value (points, reinforcements ...): the list is
// a record of its own (type cls_ListTypeId, collection 1) under the list's uid, and each element
// a record of its own class written by the element's DBWrite and read by T's read constructor.
#include <concepts>
#include <utility>
#include <vector>

#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"

template <class T>
class cls_xo1DArrayList {
public:
    cls_xo1DArrayList() = default;
    explicit cls_xo1DArrayList(std::vector<T> items) : m_Items(std::move(items)) {}
    cls_xo1DArrayList(std::vector<T> items, const cls_Uid& uid) : m_Items(std::move(items)), m_Uid(uid) {}
    // Bound to an owner's id slot: the slot's id, written back into the slot when the list goes.
    template <class Slot>
        requires std::same_as<Slot, cls_Uid*>
    explicit cls_xo1DArrayList(Slot slot) : m_Uid(slot ? *slot : cls_Uid()), m_Slot(slot) {}
    // A copy is never bound to the source's slot.
    cls_xo1DArrayList(const cls_xo1DArrayList& other) : m_Items(other.m_Items), m_Uid(other.m_Uid) {}
    cls_xo1DArrayList(cls_xo1DArrayList&& other) noexcept : m_Items(std::move(other.m_Items)), m_Uid(other.m_Uid) {}
    cls_xo1DArrayList& operator=(const cls_xo1DArrayList& other) {
        m_Items = other.m_Items;
        m_Uid = other.m_Uid;
        return *this;
    }
    cls_xo1DArrayList& operator=(cls_xo1DArrayList&& other) noexcept {
        m_Items = std::move(other.m_Items);
        m_Uid = other.m_Uid;
        return *this;
    }
    ~cls_xo1DArrayList() {
        if (m_Slot) *m_Slot = m_Uid;
    }
    // Reads the list from the visitor of its record; uidOut, when given, receives the list uid.
    explicit cls_xo1DArrayList(const cls_ReadVisitor& visitor, cls_Uid* uidOut = nullptr) {
        cls_ListReader reader(visitor);
        m_Uid = reader.GetUid();
        if (uidOut) *uidOut = m_Uid;
        m_Items.reserve(reader.Count());
        while (reader.More()) {
            cls_ReadVisitor element = reader.NextVisitor();
            m_Items.emplace_back(element);
        }
    }

    void DBWrite(const cls_WriteVisitor& visitor) const {
        if (!visitor.StartWrite(cls_ListTypeId, m_Uid)) return;
        visitor.CheckCollectionType(1);
        cls_ListWriter writer(visitor);
        for (const T& item : m_Items) {
            cls_WriteVisitor v = writer.WriteRequest();
            item.DBWrite(v);
        }
    }

    std::vector<T>& Items() { return m_Items; }
    const std::vector<T>& Items() const { return m_Items; }
    std::size_t Count() const { return m_Items.size(); }
    const cls_Uid& Uid() const { return m_Uid; }
    void SetUid(const cls_Uid& uid) { m_Uid = uid; }

private:
    std::vector<T> m_Items;
    cls_Uid m_Uid;
    cls_Uid* m_Slot = nullptr;
};
