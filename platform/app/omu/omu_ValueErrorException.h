/*
 * Declares a command exception whose overrides keep its own type when it is handled through the
 * base.
 */
#pragma once
// A value outside what an operation accepts (scripting ValueError).
#include "app/nex/nex_CommandException.h"

class omu_ValueErrorException : public nex_CommandException {
public:
    explicit omu_ValueErrorException(const atr_String& message) : nex_CommandException(message) {}
    omu_ValueErrorException(const omu_ValueErrorException&) = default;
    omu_ValueErrorException& operator=(const omu_ValueErrorException&) = default;
    ~omu_ValueErrorException() override;

    atr_String AsString() const override;
    // The thrown object has this class as its type, so a handler for it matches even when the call
    // came through a base reference.
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    static constexpr std::uint32_t TypeId() { return 0x00200001u; }

};
