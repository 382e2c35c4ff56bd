#pragma once
// A number format for script and journal text: a number of significant digits. FormatDigits
// rounds a value to them and writes the shortest text that reads back as the rounded value, in
// the same way on every machine and in every locale (no thousands separators, '.' as the decimal
// point, an exponent only where the plain form would be long, "-0" written "0"); infinities and
// NaN, which script text cannot hold, are written "0" with the format's error flag set.
#include <string>

class uti_NumFormat {
public:
    // Digits below 1 read as 1, above 17 as 17.
    explicit uti_NumFormat(int digits = 9);
    int Digits() const { return m_Digits; }
    void SetDigits(int digits);

    std::string FormatDigits(double value) const;
    // Whether the last value written was not finite.
    bool LastWasBad() const { return m_Bad; }

private:
    int m_Digits;
    mutable bool m_Bad = false;
};
