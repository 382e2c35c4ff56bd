/*
 * Declares an exception whose message is fixed at construction and reaches the reports and what()
 * through AsString.
 */
#pragma once
// An exception carrying a user text (usually from a module label map).
#include "app/nex/nex_Exception.h"

class nex_TextException : public nex_Exception {
public:
    explicit nex_TextException(const atr_String& text) : m_Text(text) {}
    // Leaves a default-constructed text; the source position can still be recorded by Throw.
    nex_TextException() = default;
    nex_TextException(const nex_TextException&) = default;
    nex_TextException& operator=(const nex_TextException&) = default;
    ~nex_TextException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    static constexpr std::uint32_t TypeId() { return 0x001F0002u; }
    const atr_String& Text() const { return m_Text; }

private:
    // Copied by the defaulted copy constructor, which both Propagate and Copy rely on.
    atr_String m_Text;
};
