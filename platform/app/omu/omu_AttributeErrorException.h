#pragma once
// A script asked an object for an attribute it does not have (scripting AttributeError).
#include "app/nex/nex_CommandException.h"

class omu_AttributeErrorException : public nex_CommandException {
public:
    explicit omu_AttributeErrorException(const atr_String& message) : nex_CommandException(message) {}
    omu_AttributeErrorException(const omu_AttributeErrorException&) = default;
    omu_AttributeErrorException& operator=(const omu_AttributeErrorException&) = default;
    ~omu_AttributeErrorException() override;

    // "'<type>' object has no attribute '<name>'".
    static omu_AttributeErrorException NoAttribute(const cow_String& typeString, const cow_String& name);

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    static constexpr std::uint32_t TypeId() { return 0x00200004u; }
};
