#pragma once
// uti_NumFormat: how the application writes a number for the user (dimension labels, coordinate
// read-outs). A format has a kind (its first setting), a second and a third setting and a flag.
//   kind 1, decimal:  fixed notation with `third` digits after the point (0 to 15); a magnitude
//                     of 10^`second` or more is written in scientific notation with the same
//                     digits ("1.25e+12"), so that huge values stay readable.
// Other kinds are written as kind 1 for now (the coordinate read-outs' kind 0 comes with the
// sketch display). With the flag set, trailing zeros after the point (and a point left bare)
// are removed. Negative zero, and a negative value that rounds to zero, are written without a
// sign. A value that is not finite gives the empty text, which callers show as an empty label.
#include "app/cow/cow_String.h"

class uti_NumFormat {
public:
    uti_NumFormat(int kind, int second, int third, bool trimZeros);

    cow_String Format(double value) const;

    int Kind() const { return m_Kind; }
    int Second() const { return m_Second; }
    int Third() const { return m_Third; }
    void SetSecond(int value) { m_Second = value; }
    void SetThird(int value) { m_Third = value; }
    bool TrimsZeros() const { return m_Trim; }

private:
    int m_Kind;
    int m_Second;
    int m_Third;
    bool m_Trim;
};
