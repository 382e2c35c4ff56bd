#pragma once
// Formatted text output over an output stream: integers right-aligned in a width, reals in fixed
// notation with a width and a number of decimals, and plain text. The stream is not owned.
#include <iosfwd>

class utl_Stream {
public:
    // lineWidth: the longest line the caller means to write (kept for callers that wrap);
    // width and precision: the defaults of Print for a real without them.
    utl_Stream(std::ostream& out, int lineWidth, int width, int precision);

    utl_Stream& Print(int value, int width);
    utl_Stream& Print(double value, int width, int precision);
    utl_Stream& Print(double value);
    utl_Stream& Print(const char* text);

    int LineWidth() const { return m_LineWidth; }
    // False once a write to the stream has failed.
    bool Good() const;

private:
    std::ostream& m_Out;
    int m_LineWidth;
    int m_Width;
    int m_Precision;
};
