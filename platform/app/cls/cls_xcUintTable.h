#pragma once
// Persistent table of shared objects keyed by unsigned ints: entries are counted holders H of
// objects of class T (or of classes derived from it). The table is a record of its own (type
// cls_TableTypeId, collection 3) under the table's uid; each object is a record of its own
// class; an empty holder is stored as a null entry of class T and read back empty.
#include <map>

#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_TableWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"

template <class H, class T>
class cls_xcUintTable {
public:
    using Map = std::map<unsigned, H>;

    cls_xcUintTable() = default;
    // Reads the table from the visitor of its record; uidOut, when given, receives its uid.
    explicit cls_xcUintTable(const cls_ReadVisitor& visitor, cls_Uid* uidOut = nullptr) {
        cls_ListReader reader(visitor);
        m_Uid = reader.GetUid();
        if (uidOut) *uidOut = m_Uid;
        while (reader.More()) {
            const auto key = static_cast<unsigned>(reader.Key());
            m_Items[key] = reader.template NextShared<H>(T::TypeId());
        }
    }

    void DBWrite(const cls_WriteVisitor& visitor) const {
        if (!visitor.StartWrite(cls_TableTypeId, m_Uid)) return;
        visitor.CheckCollectionType(3);
        cls_TableWriter writer(visitor);
        for (const auto& [key, holder] : m_Items) {
            if (holder) {
                cls_WriteVisitor v = writer.WriteRequest(key);
                holder.Get()->DBWrite(v);
            } else {
                writer.WriteNull(key, T::TypeId());
            }
        }
    }

    Map& Items() { return m_Items; }
    const Map& Items() const { return m_Items; }
    H& operator[](unsigned key) { return m_Items[key]; }
    std::size_t Size() const { return m_Items.size(); }
    const cls_Uid& Uid() const { return m_Uid; }

private:
    Map m_Items;
    cls_Uid m_Uid;
};
