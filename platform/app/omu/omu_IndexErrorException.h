/*
 * Declares the error type for a bad sequence index. It adds no data to nex_CommandException; its
 * overrides keep the concrete type through copying and rethrowing, and its type id differs from
 * that of omu_AttributeErrorException.
 */
#pragma once
// An index outside a sequence (scripting IndexError).
#include "app/nex/nex_CommandException.h"

class omu_IndexErrorException : public nex_CommandException {
public:
    explicit omu_IndexErrorException(const atr_String& message) : nex_CommandException(message) {}
    omu_IndexErrorException(const omu_IndexErrorException&) = default;
    omu_IndexErrorException& operator=(const omu_IndexErrorException&) = default;
    ~omu_IndexErrorException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    static constexpr std::uint32_t TypeId() { return 0x00200005u; }
};
