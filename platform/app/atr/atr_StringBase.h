#pragma once
// The string class's conversion of numbers to text, as messages show lengths, volumes and
// coordinates. A real is written in the shortest form that reads back as the same double
// ("10", "0.1", "2.5e-07", "-0"), and "nan", "inf" or "-inf" when it is not finite; an integer in
// decimal. The same value always gives the same text.
#include <string>

#include "app/atr/atr_String.h"

class atr_StringBase {
public:
    explicit atr_StringBase(double value);
    explicit atr_StringBase(int value);
    explicit atr_StringBase(long value);

    const std::string& Text() const { return m_Text; }
    atr_String AsString() const { return atr_String(m_Text); }
    operator atr_String() const { return AsString(); }   // NOLINT: as the messages take it

private:
    std::string m_Text;
};
