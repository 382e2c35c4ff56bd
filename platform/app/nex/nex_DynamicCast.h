#pragma once
// Type tests by type id. An object of dynamic type id `dynTypeId` can be cast to the class
// `targetTypeId` when the ids are equal or the target is an ancestor in the component table
// (typ_ArchCompTable, which every module fills at start-up).

#include <cstdint>

// True when dynTypeId is targetTypeId or derives from it. 0 (no object) gives false.
bool nex_canDynamicCastPtr(std::uint32_t targetTypeId, std::uint32_t dynTypeId);

// Pointer form: false for null.
template <class Target, class Source>
bool nex_canDynamicCastPtr(const Source* object) {
    return object && nex_canDynamicCastPtr(Target::TypeId(), object->DynTypeId());
}

// Asserting form for references: throws nex_AssertException (with the given source
// reference) when the cast is not possible; returns true otherwise.
bool nex_canDynamicCastRef(std::uint32_t targetTypeId, std::uint32_t dynTypeId, const char* file, int line);

template <class Target, class Source>
Target& nex_dynamicCastRef(Source& object, const char* file, int line) {
    nex_canDynamicCastRef(Target::TypeId(), object.DynTypeId(), file, line);
    return static_cast<Target&>(object);
}
