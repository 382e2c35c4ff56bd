#pragma once
// Persistent list of shared objects: entries are counted holders H of objects of class T (or of
// classes derived from it), in order. The list is a record of its own (type cls_ListTypeId,
// collection 1); an empty holder is stored as a null entry of class T and read back empty.
#include <vector>

#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"

template <class H, class T>
class cls_xc1DArrayList {
public:
    cls_xc1DArrayList() = default;
    explicit cls_xc1DArrayList(const cls_ReadVisitor& visitor, cls_Uid* uidOut = nullptr) {
        cls_ListReader reader(visitor);
        m_Uid = reader.GetUid();
        if (uidOut) *uidOut = m_Uid;
        m_Items.reserve(reader.Count());
        while (reader.More()) m_Items.push_back(reader.template NextShared<H>(T::TypeId()));
    }

    void DBWrite(const cls_WriteVisitor& visitor) const {
        if (!visitor.StartWrite(cls_ListTypeId, m_Uid)) return;
        visitor.CheckCollectionType(1);
        cls_ListWriter writer(visitor);
        for (const H& holder : m_Items) {
            if (holder) {
                cls_WriteVisitor v = writer.WriteRequest();
                holder.Get()->DBWrite(v);
            } else {
                writer.WriteNull(T::TypeId());
            }
        }
    }

    std::vector<H>& Items() { return m_Items; }
    const std::vector<H>& Items() const { return m_Items; }
    std::size_t Count() const { return m_Items.size(); }
    const cls_Uid& Uid() const { return m_Uid; }

private:
    std::vector<H> m_Items;
    cls_Uid m_Uid;
};
