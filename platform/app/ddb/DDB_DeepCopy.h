#pragma once
// Deep copy of a persistent object through its stored form: the object is written with its
// class's type adapter and read back as a complete, independent copy (every object new, every
// record id new). The caller owns the copy.
#include <cstdint>

// Throws dbm_DatabaseException when no class of that type id is registered.
void* DDB_DeepCopyPtr(const void* object, std::uint32_t typeId);

template <class T>
T* DDB_DeepCopy(const T& object) {
    return static_cast<T*>(DDB_DeepCopyPtr(&object, object.DynTypeId()));
}
