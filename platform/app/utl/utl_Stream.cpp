/*
 * Formats numbers with snprintf into a local buffer and sends the finished text to the stream, so
 * the stream's own precision plays no part.
 */
#include "app/utl/utl_Stream.h"

#include <cstdio>
#include <ostream>

utl_Stream::utl_Stream(std::ostream& out, int lineWidth, int width, int precision)
    : m_Out(out), m_LineWidth(lineWidth), m_Width(width), m_Precision(precision) {}

utl_Stream& utl_Stream::Print(int value, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*d", width, value);
    m_Out << buf;
    return *this;
}

utl_Stream& utl_Stream::Print(double value, int width, int precision) {
    // The largest double has 309 digits before the point; text beyond 511 characters is cut off by
    // snprintf.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", width, precision, value);
    m_Out << buf;
    return *this;
}

utl_Stream& utl_Stream::Print(double value) { return Print(value, m_Width, m_Precision); }

utl_Stream& utl_Stream::Print(const char* text) {
    m_Out << text;
    return *this;
}

bool utl_Stream::Good() const { return m_Out.good(); }
