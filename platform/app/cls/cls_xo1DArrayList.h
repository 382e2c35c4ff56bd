#pragma once
// Persistent list of objects of class T held by value (points, reinforcements ...): the list is
// a record of its own (type cls_ListTypeId, collection 1) under the list's uid, and each element
// a record of its own class written by the element's DBWrite and read by T's read constructor.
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
};
