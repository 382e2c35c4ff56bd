/*
 * Carries a message that AsString returns unchanged, behind the same overrides for copying,
 * rethrowing and identifying that nex_AssertException has.
 */
#pragma once
// A command (scripting) error with its message.
#include "app/nex/nex_Exception.h"

class nex_CommandException : public nex_Exception {
public:
    explicit nex_CommandException(const atr_String& message) : m_Message(message) {}
    // Leaves a default-constructed message, which can later be replaced only by assigning a whole
    // exception.
    nex_CommandException() = default;
    nex_CommandException(const nex_CommandException&) = default;
    nex_CommandException& operator=(const nex_CommandException&) = default;
    ~nex_CommandException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    static constexpr std::uint32_t TypeId() { return 0x001F0005u; }
    const atr_String& Message() const { return m_Message; }

private:
    atr_String m_Message;
};
