/*
 * Puts typed faces on one untyped array of void* slots, so the storage code is shared between
 * element types. Plain values are copied into and out of a slot as bytes, while object pointers
 * are cast. The typed methods hide the base methods of the same name and forward to them, so
 * growth and index handling stay in the base.
 */
#pragma once
// Typed forms of omu_BaseVarray.
//   omu_Varray<T>:    values that fit a pointer slot (int, unsigned, pointers, small enums).
//   omu_ObjVarray<T>: pointers to T; the array does not own them unless the owner calls
//                     deleteAll().

#include <cstring>
#include <type_traits>

#include "app/omu/omu_BaseVarray.h"

template <class T>
class omu_Varray : public omu_BaseVarray {
    // The memcpy calls in ToSlot and FromSlot need both conditions: a wider T would overrun the
    // slot, and a type that is not trivially copyable may not be copied as bytes.
    static_assert(sizeof(T) <= sizeof(void*) && std::is_trivially_copyable_v<T>,
                  "omu_Varray holds pointer-sized plain values");

public:
    using omu_BaseVarray::omu_BaseVarray;

    void append(T v) { omu_BaseVarray::append(ToSlot(v)); }
    void insert(int index, T v) { omu_BaseVarray::insert(index, ToSlot(v)); }
    T remove(int index) { return FromSlot(omu_BaseVarray::remove(index)); }
    bool removeFirst(T v) { return omu_BaseVarray::removeFirst(ToSlot(v)); }
    int findFirst(T v) const { return omu_BaseVarray::findFirst(ToSlot(v)); }
    T at(int index) const { return FromSlot(omu_BaseVarray::at(index)); }
    T operator[](int index) const { return at(index); }
    void set(int index, T v) { omu_BaseVarray::set(index, ToSlot(v)); }
    T last() const { return FromSlot(omu_BaseVarray::last()); }

    // Holds an index rather than an address, so it does not rely on where the slots are stored.
    // Elements come back by value, so a loop cannot assign through it.
    class const_iterator {
    public:
        const_iterator(const omu_Varray* a, int i) : m_A(a), m_I(i) {}
        T operator*() const { return m_A->at(m_I); }
        const_iterator& operator++() {
            ++m_I;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return m_I != o.m_I; }

    private:
        const omu_Varray* m_A;
        int m_I;
    };
    const_iterator begin() const { return {this, 0}; }
    // The length is taken at this call, so a range-for does not visit elements appended during the
    // loop.
    const_iterator end() const { return {this, length()}; }

private:
    static void* ToSlot(T v) {
        // Starting from null gives the bytes beyond a smaller T a fixed value. Equal ints thus
        // make equal slots, which a search comparing whole slots depends on.
        void* slot = nullptr;
        std::memcpy(&slot, &v, sizeof(T));
        return slot;
    }
    static T FromSlot(void* slot) {
        T v;
        std::memcpy(&v, &slot, sizeof(T));
        return v;
    }
};

template <class T>
class omu_ObjVarray : public omu_BaseVarray {
public:
    using omu_BaseVarray::omu_BaseVarray;

    // The step through const void* lets T itself be const; the constness dropped for storage
    // returns with the T* that at() gives.
    void append(T* p) { omu_BaseVarray::append(const_cast<void*>(static_cast<const void*>(p))); }
    void appendGrowing(T* p, double factor) {
        omu_BaseVarray::appendGrowing(const_cast<void*>(static_cast<const void*>(p)), factor);
    }
    void insert(int index, T* p) { omu_BaseVarray::insert(index, const_cast<void*>(static_cast<const void*>(p))); }
    T* remove(int index) { return static_cast<T*>(omu_BaseVarray::remove(index)); }
    bool removeFirst(const T* p) { return omu_BaseVarray::removeFirst(const_cast<void*>(static_cast<const void*>(p))); }
    int findFirst(const T* p) const { return omu_BaseVarray::findFirst(const_cast<void*>(static_cast<const void*>(p))); }
    T* at(int index) const { return static_cast<T*>(omu_BaseVarray::at(index)); }
    T* operator[](int index) const { return at(index); }
    void set(int index, T* p) { omu_BaseVarray::set(index, const_cast<void*>(static_cast<const void*>(p))); }
    T* last() const { return static_cast<T*>(omu_BaseVarray::last()); }
    // Deletes every element and empties the array (for owning users).
    void deleteAll() {
        // Deleting a null element does nothing, but an object held twice would be deleted twice,
        // so an owning array must hold each object once.
        for (int i = 0; i < length(); ++i) delete at(i);
        clear();
    }

    // Views the slots in place as T*, so an append that reallocates during a loop leaves these
    // pointers dangling.
    T* const* begin() const { return reinterpret_cast<T* const*>(data()); }
    T* const* end() const { return begin() + length(); }
};
