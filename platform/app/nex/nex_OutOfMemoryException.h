/*
 * Declares the exception that bad_alloc is translated into; it adds no data to the base, only its
 * own text and identity.
 */
#pragma once
// Memory exhaustion (std::bad_alloc is rethrown as this).
#include "app/nex/nex_Exception.h"

class nex_OutOfMemoryException : public nex_Exception {
public:
    nex_OutOfMemoryException() = default;
    nex_OutOfMemoryException(const nex_OutOfMemoryException&) = default;
    nex_OutOfMemoryException& operator=(const nex_OutOfMemoryException&) = default;
    ~nex_OutOfMemoryException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    // Hides the base's id for static calls; DynTypeId returns the same value through a base
    // reference.
    static constexpr std::uint32_t TypeId() { return 0x001F0004u; }

};
