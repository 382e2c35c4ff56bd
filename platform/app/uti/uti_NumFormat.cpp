#include "app/uti/uti_NumFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

uti_NumFormat::uti_NumFormat(int digits) : m_Digits(std::clamp(digits, 1, 17)) {}

void uti_NumFormat::SetDigits(int digits) { m_Digits = std::clamp(digits, 1, 17); }

std::string uti_NumFormat::FormatDigits(double value) const {
    m_Bad = !std::isfinite(value);
    if (m_Bad) return "0";
    // Round to the digits first, then write the shortest text of the rounded value: to_chars is
    // exact and independent of the locale.
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, m_Digits - 1);
    const double rounded = std::strtod(std::string(buffer, r.ptr).c_str(), nullptr);
    if (rounded == 0.0) return "0";
    r = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return std::string(buffer, r.ptr);
}
