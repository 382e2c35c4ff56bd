#pragma once
// uti_NumFormat: how the application writes a number, in two uses.
// - Script and journal text (FormatDigits): a number of significant digits. The value is rounded
//   to them and written as the shortest text that reads back as the rounded value, the same way
//   on every machine and in every locale (no thousands separators, '.' as the decimal point, an
//   exponent only where the plain form would be long, "-0" written "0"); infinities and NaN,
//   which script text cannot hold, are written "0" with the format's error flag set.
// - Text for the user (Format: dimension labels, coordinate read-outs). A format has a kind (its
//   first setting), a second and a third setting and a flag.
//     kind 1, decimal:  fixed notation with `third` digits after the point (0 to 15); a magnitude
//                       of 10^`second` or more is written in scientific notation with the same
//                       digits ("1.25e+12"), so that huge values stay readable.
//   Other kinds are written as kind 1 for now (the coordinate read-outs' kind 0 comes with the
//   sketch display). With the flag set, trailing zeros after the point (and a point left bare)
//   are removed. Negative zero, and a negative value that rounds to zero, are written without a
//   sign. A value that is not finite gives the empty text, which callers show as an empty label.
#include <string>

#include "app/cow/cow_String.h"

class uti_NumFormat {
public:
    // A format of significant digits for script text: digits below 1 read as 1, above 17 as 17.
    explicit uti_NumFormat(int digits = 9);
    // A format for the user's text (the digits of script text stay 9).
    uti_NumFormat(int kind, int second, int third, bool trimZeros);

    int Digits() const { return m_Digits; }
    void SetDigits(int digits);
    std::string FormatDigits(double value) const;
    // Whether the last value FormatDigits wrote was not finite.
    bool LastWasBad() const { return m_Bad; }

    cow_String Format(double value) const;
    int Kind() const { return m_Kind; }
    int Second() const { return m_Second; }
    int Third() const { return m_Third; }
    void SetSecond(int value) { m_Second = value; }
    void SetThird(int value) { m_Third = value; }
    bool TrimsZeros() const { return m_Trim; }

private:
    int m_Digits = 9;
    mutable bool m_Bad = false;
    int m_Kind = 1;
    int m_Second = 10;
    int m_Third = 6;
    bool m_Trim = false;
};
