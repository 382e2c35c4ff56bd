#pragma once
// An object that can no longer be reached, or an operation the object refuses (scripting access error).
#include "app/nex/nex_CommandException.h"

class omu_AccessErrorException : public nex_CommandException {
public:
    explicit omu_AccessErrorException(const atr_String& message) : nex_CommandException(message) {}
    omu_AccessErrorException(const omu_AccessErrorException&) = default;
    omu_AccessErrorException& operator=(const omu_AccessErrorException&) = default;
    ~omu_AccessErrorException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    static constexpr std::uint32_t TypeId() { return 0x00200006u; }
};
