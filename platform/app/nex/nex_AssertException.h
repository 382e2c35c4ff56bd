/*
 * Carries a failed condition as text and lets code holding only a nex_Exception read, copy,
 * rethrow or identify it.
 */
#pragma once
// A failed internal assertion.
#include "app/nex/nex_Exception.h"

class nex_AssertException : public nex_Exception {
public:
    // The failed condition as text, e.g. "color_num < brp_MAX_REG_COLOR_NUM".
    explicit nex_AssertException(const atr_String& condition) : m_Condition(condition) {}
    nex_AssertException(const nex_AssertException&) = default;
    nex_AssertException& operator=(const nex_AssertException&) = default;
    ~nex_AssertException() override;

    atr_String AsString() const override;
    [[noreturn]] void Propagate() const override;
    nex_Exception* Copy() const override;
    std::uint32_t DynTypeId() const override;
    // Static and constexpr, so the id can be compared with DynTypeId without an object; it must
    // differ from the ids of other exception classes.
    static constexpr std::uint32_t TypeId() { return 0x001F0003u; }
    const atr_String& Condition() const { return m_Condition; }

private:
    atr_String m_Condition;
};
