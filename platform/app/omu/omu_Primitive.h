/*
 * Defines what script values have in common: each names its type, writes itself as text, compares
 * itself with another value and clones itself.
 */
#pragma once
// Base of the scripting layer's values.

#include <cstdint>

#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"

class omu_Primitive : public mem_AllocationOperators {
public:
    omu_Primitive() = default;
    omu_Primitive(const omu_Primitive&) = default;
    omu_Primitive& operator=(const omu_Primitive&) = default;
    virtual ~omu_Primitive();

    virtual cow_String TypeString() const = 0;
    virtual cow_String AsString() const = 0;
    // Containers write their items through this; it gives the AsString text unless a subclass
    // overrides it.
    virtual cow_String AsRepr() const { return AsString(); }
    virtual bool operator==(const omu_Primitive& other) const = 0;
    // Returns a new object that the caller owns.
    virtual omu_Primitive* Copy() const = 0;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x00200002u; }
};
