#pragma once
// Copy-on-write list. Copies and assignments share the storage in constant time; the first
// write through a list whose storage is shared gives that list its own copy, so a write never
// shows in a copy. Indexes are int, counted from 0. An index outside the list is a caller error
// and raises nex_AssertException (RaiseOutOfRange).
//
//     cow_List<int> a;  a.Append(1).Append(2);
//     cow_List<int> b = a;      // shares
//     b.Get(0) = 7;             // b gets its own storage; a still holds 1, 2

#include <algorithm>
#include <concepts>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "app/cow/cow_Shared.h"
#include "app/mem/mem_Alloc.h"

struct cow_ListConstruct {};

[[noreturn]] void cow_RaiseListOutOfRange(int index, int size);

template <class T>
class cow_List {
public:
    using value_type = T;
    using const_iterator = typename std::deque<T>::const_iterator;

    cow_List() = default;
    cow_List(cow_ListConstruct, int capacityHint) {}
    cow_List(std::initializer_list<T> items) {
        for (const T& t : items) Append(t);
    }

    int Size() const { return m_S ? static_cast<int>(m_S->items.size()) : 0; }
    int Length() const { return Size(); }
    bool IsEmpty() const { return Size() == 0; }

    T& Get(int i) {
        CheckIndex(i);
        return Own().items[static_cast<std::size_t>(i)];
    }
    const T& ConstGet(int i) const {
        CheckIndex(i);
        return m_S->items[static_cast<std::size_t>(i)];
    }
    const T& operator[](int i) const { return ConstGet(i); }
    const T& First() const { return ConstGet(0); }
    const T& Last() const { return ConstGet(Size() - 1); }
    void Set(int i, const T& value) { Get(i) = value; }

    cow_List& Append(const T& item) {
        Own().items.push_back(item);
        return *this;
    }
    cow_List& Prepend(const T& item) {
        Own().items.push_front(item);
        return *this;
    }
    cow_List& InsertIndex(int i, const T& item) {
        if (i == Size()) return Append(item);
        if (i == 0) return Prepend(item);
        CheckIndex(i);
        auto& v = Own().items;
        v.insert(v.begin() + i, item);
        return *this;
    }
    cow_List& RemoveIndex(int i) {
        CheckIndex(i);
        auto& v = Own().items;
        v.erase(v.begin() + i);
        return *this;
    }
    T Pop() {
        CheckIndex(Size() - 1);
        auto& v = Own().items;
        T last = std::move(v.back());
        v.pop_back();
        return last;
    }
    cow_List Slice(int start, int end) const {
        if (start < 0) start = 0;
        if (end < start) end = start;
        if (end > Size()) end = Size();
        if (start > end) start = end;
        cow_List out;
        for (int i = start; i < end; ++i) out.Append(m_S->items[static_cast<std::size_t>(i)]);
        return out;
    }
    cow_List& Concatenate(const cow_List& other) {
        const cow_List keep(other);  // other may be *this
        for (int i = 0; i < keep.Size(); ++i) Append(keep.ConstGet(i));
        return *this;
    }
    cow_List& Fill(int count, const T& item) {
        while (Size() < count) Append(item);
        return *this;
    }
    cow_List& SetFromArray(const T* items, int count) {
        cow_List out;
        for (int i = 0; i < count; ++i) out.Append(items[i]);
        return *this = std::move(out);
    }
    // A new plain array with copies of the elements; trivially copyable elements come from
    // mem_Malloc (free with mem_Free), others from new[] (free with delete[]).
    T* GetCArray(int& size) const {
        size = Size();
        if constexpr (std::is_trivially_copyable_v<T>) {
            T* out = static_cast<T*>(mem_OperatorNewThrowBuiltin(sizeof(T) * static_cast<std::size_t>(size > 0 ? size : 1)));
            for (int i = 0; i < size; ++i) out[i] = m_S->items[static_cast<std::size_t>(i)];
            return out;
        } else {
            T* out = new T[static_cast<std::size_t>(size > 0 ? size : 1)];
            for (int i = 0; i < size; ++i) out[i] = m_S->items[static_cast<std::size_t>(i)];
            return out;
        }
    }
    // A smaller count cuts the list; a larger one only reserves room (the size stays).
    cow_List& Resize(int count) {
        if (count < Size()) {
            if (count <= 0) {
                Drop();
            } else {
                Own().items.resize(static_cast<std::size_t>(count));
            }
        }
        return *this;
    }
    cow_List& Clear() {
        Drop();
        return *this;
    }

    // Membership by operator== of the elements.
    int FindMember(const T& item) const
        requires std::equality_comparable<T>
    {
        for (int i = 0; i < Size(); ++i)
            if (m_S->items[static_cast<std::size_t>(i)] == item) return i;
        return -1;
    }
    bool IsMember(const T& item) const
        requires std::equality_comparable<T>
    {
        return FindMember(item) >= 0;
    }
    cow_List& RemoveMember(const T& item)
        requires std::equality_comparable<T>
    {
        const int i = FindMember(item);
        if (i >= 0) RemoveIndex(i);
        return *this;
    }
    cow_List& AppendUnlessMember(const T& item)
        requires std::equality_comparable<T>
    {
        if (!IsMember(item)) Append(item);
        return *this;
    }
    cow_List Difference(const cow_List& other) const
        requires std::equality_comparable<T>
    {
        cow_List out;
        for (int i = 0; i < Size(); ++i)
            if (!other.IsMember(m_S->items[static_cast<std::size_t>(i)])) out.Append(m_S->items[static_cast<std::size_t>(i)]);
        return out;
    }
    bool IsEqual(const cow_List& other) const
        requires std::equality_comparable<T>
    {
        if (Size() != other.Size()) return false;
        if (m_S == other.m_S) return true;
        for (int i = 0; i < Size(); ++i)
            if (!(m_S->items[static_cast<std::size_t>(i)] == other.m_S->items[static_cast<std::size_t>(i)])) return false;
        return true;
    }
    bool operator==(const cow_List& other) const
        requires std::equality_comparable<T>
    {
        return IsEqual(other);
    }

    const_iterator begin() const { return m_S ? m_S->items.cbegin() : Empty().cbegin(); }
    const_iterator end() const { return m_S ? m_S->items.cend() : Empty().cend(); }

    // True when both lists share one storage (for tests of sharing).
    bool SharesStorageWith(const cow_List& other) const { return m_S && m_S == other.m_S; }
    static void RaiseOutOfRange(int index, int size) { cow_RaiseListOutOfRange(index, size); }

private:
    static const std::deque<T>& Empty() {
        static const std::deque<T> e;
        return e;
    }
    void CheckIndex(int i) const {
        if (i < 0 || i >= Size()) RaiseOutOfRange(i, Size());
    }
    typename cow_Shared<std::deque<T>>::Storage& Own() { return m_S.Own(); }
    void Drop() { m_S.Reset(); }
    cow_Shared<std::deque<T>> m_S;
};

// Iterator over a copy of a list: changes to the list during the walk do not disturb it.
template <class T>
class cow_ListIter {
public:
    explicit cow_ListIter(const cow_List<T>& list) : m_List(list) {}
    bool More() const { return m_Index < m_List.Size(); }
    explicit operator bool() const { return More(); }
    const T& Current() const { return m_List.ConstGet(m_Index); }
    const T& operator*() const { return Current(); }
    int Index() const { return m_Index; }
    void Next() { ++m_Index; }
    cow_ListIter& operator++() {
        Next();
        return *this;
    }

private:
    cow_List<T> m_List;
    int m_Index = 0;
};
