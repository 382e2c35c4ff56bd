#pragma once
// Persistent lists of plain values (int, unsigned, double, text): a record of its own (type
// cls_ListTypeId, collection 54, 57, 52 or 55) under the list's uid, so that a list referred to
// twice is stored once.
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"

template <class V, int Collection>
class cls_xp1DArrayList {
public:
    cls_xp1DArrayList() = default;
    explicit cls_xp1DArrayList(std::vector<V> items) : m_Items(std::move(items)) {}
    cls_xp1DArrayList(std::vector<V> items, const cls_Uid& uid) : m_Items(std::move(items)), m_Uid(uid) {}
    cls_xp1DArrayList(const V* items, std::size_t count, const cls_Uid& uid)
        : m_Items(items, items + (items ? count : 0)), m_Uid(uid) {}
    // Write side bound to an owner's id slot: room for n entries and the slot's id; the list
    // writes its id back into the slot when it goes, so an id the list took on the way (a save)
    // stays with the owner.
    // (Exactly a slot pointer and an int: brace-initialised value lists such as {0u, 7u} must
    // not take this constructor.)
    template <class Slot, std::same_as<int> N>
        requires std::same_as<Slot, cls_Uid*>
    cls_xp1DArrayList(Slot slot, N n) : m_Uid(slot ? *slot : cls_Uid()), m_Slot(slot) {
        if (n > 0) m_Items.reserve(static_cast<std::size_t>(n));
    }
    // A copy is never bound to the source's slot.
    cls_xp1DArrayList(const cls_xp1DArrayList& other) : m_Items(other.m_Items), m_Uid(other.m_Uid) {}
    cls_xp1DArrayList& operator=(const cls_xp1DArrayList& other) {
        m_Items = other.m_Items;
        m_Uid = other.m_Uid;
        return *this;
    }
    cls_xp1DArrayList(cls_xp1DArrayList&& other) noexcept : m_Items(std::move(other.m_Items)), m_Uid(other.m_Uid) {}
    cls_xp1DArrayList& operator=(cls_xp1DArrayList&& other) noexcept {
        m_Items = std::move(other.m_Items);
        m_Uid = other.m_Uid;
        return *this;
    }
    ~cls_xp1DArrayList() {
        if (m_Slot) *m_Slot = m_Uid;
    }
    // Reads the list from the visitor of its record; uidOut, when given, receives the list uid.
    explicit cls_xp1DArrayList(const cls_ReadVisitor& visitor, cls_Uid* uidOut = nullptr) {
        cls_ListReader reader(visitor);
        m_Uid = reader.GetUid();
        if (uidOut) *uidOut = m_Uid;
        m_Items.reserve(reader.Count());
        while (reader.More()) {
            if constexpr (std::is_same_v<V, std::string>) {
                m_Items.push_back(reader.NextString());
            } else if constexpr (std::is_floating_point_v<V>) {
                m_Items.push_back(static_cast<V>(reader.NextDouble()));
            } else {
                m_Items.push_back(static_cast<V>(reader.NextInt()));
            }
        }
    }

    void DBWrite(const cls_WriteVisitor& visitor) const {
        if (!visitor.StartWrite(cls_ListTypeId, m_Uid)) return;
        visitor.CheckCollectionType(Collection);
        cls_ListWriter writer(visitor);
        writer.Reserve(m_Items.size());
        for (const V& v : m_Items) {
            if constexpr (std::is_same_v<V, std::string>) {
                writer.Add(v);
            } else if constexpr (std::is_floating_point_v<V>) {
                writer.Add(static_cast<double>(v));
            } else if constexpr (std::is_signed_v<V>) {
                writer.Add(static_cast<std::int64_t>(v));
            } else {
                writer.AddUnsigned(static_cast<std::uint64_t>(v));
            }
        }
    }
    // Writes the list under the given uid (the owner keeps the list uid).
    void DBWrite(const cls_WriteVisitor& visitor, const cls_Uid& uid) {
        m_Uid = uid;
        DBWrite(visitor);
    }

    void Append(const V& value) { m_Items.push_back(value); }
    std::vector<V>& Items() { return m_Items; }
    const std::vector<V>& Items() const { return m_Items; }
    std::size_t Count() const { return m_Items.size(); }
    const V& operator[](std::size_t i) const { return m_Items.at(i); }
    const cls_Uid& Uid() const { return m_Uid; }
    void SetUid(const cls_Uid& uid) { m_Uid = uid; }

private:
    std::vector<V> m_Items;
    cls_Uid m_Uid;
    cls_Uid* m_Slot = nullptr;
};

// The named lists (cls_xp1DArrayListInt, cls_xp1DArrayListUint, cls_xp1DArrayListDouble).
#include "app/cls/cls_xp1DArrayListDouble.h"
#include "app/cls/cls_xp1DArrayListInt.h"
#include "app/cls/cls_xp1DArrayListString.h"
#include "app/cls/cls_xp1DArrayListUint.h"
