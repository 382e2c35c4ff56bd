#pragma once
// uti_NumFormat: how the application writes a number for the user (dimension labels, coordinate
// read-outs). A format has a kind and two settings:
//   kind 0, general:  up to `second` significant digits (at least 1), the shorter of fixed and
//                     scientific notation ("%.*g"); `first` is not used.
//   kind 1, decimal:  fixed notation with `second` digits after the point (0 to 15);
//                     a magnitude of 10^`first` or more is written in scientific notation with
//                     the same digits ("1.25e+12"), so that huge values stay readable.
// With the flag set, trailing zeros after the point (and a point left bare) are removed.
// Negative zero is written as zero. A value that is not finite gives the empty text, which the
// callers show as an empty label. Any other kind is written as kind 0.
#include "app/cow/cow_String.h"

class uti_NumFormat {
public:
    uti_NumFormat(int kind, int first, int second, bool trimZeros);

    cow_String Format(double value) const;

    int Kind() const { return m_Kind; }
    int First() const { return m_First; }
    int Second() const { return m_Second; }
    bool TrimsZeros() const { return m_Trim; }

private:
    int m_Kind;
    int m_First;
    int m_Second;
    bool m_Trim;
};
