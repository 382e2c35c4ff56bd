#include "app/uti/uti_NumFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxDigits = 15;

// Drops trailing zeros of the fraction (never of an exponent) and a point left bare.
std::string TrimZeros(const std::string& text) {
    const std::size_t exponent = text.find_first_of("eE");
    std::string mantissa = text.substr(0, exponent);
    const std::string tail = exponent == std::string::npos ? std::string() : text.substr(exponent);
    if (mantissa.find('.') == std::string::npos) return text;
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    return mantissa + tail;
}

}  // namespace

uti_NumFormat::uti_NumFormat(int kind, int second, int third, bool trimZeros)
    : m_Kind(kind), m_Second(second), m_Third(third), m_Trim(trimZeros) {}

cow_String uti_NumFormat::Format(double value) const {
    if (!std::isfinite(value)) return cow_String();
    const int digits = std::clamp(m_Third, 0, kMaxDigits);
    const bool scientific = m_Second >= 0 && m_Second < 300 && std::fabs(value) >= std::pow(10.0, m_Second);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, scientific ? "%.*e" : "%.*f", digits, value);
    std::string text(buffer);
    // A value that rounds to zero at this precision must not keep its sign ("-0.00").
    if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
    return m_Trim ? TrimZeros(text) : text;
}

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
