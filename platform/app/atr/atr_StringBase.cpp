/*
 * Formats numbers independently of the locale, handling non-finite reals before the digits are
 * produced.
 */
#include "app/atr/atr_StringBase.h"

#include <charconv>
#include <cmath>

atr_StringBase::atr_StringBase(double value) {
    if (std::isnan(value)) {
        m_Text = "nan";
        return;
    }
    if (std::isinf(value)) {
        m_Text = value > 0 ? "inf" : "-inf";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so result.ptr marks the end.
    m_Text.assign(buffer, result.ptr);
}

atr_StringBase::atr_StringBase(int value) : m_Text(std::to_string(value)) {}

atr_StringBase::atr_StringBase(long value) : m_Text(std::to_string(value)) {}
