#pragma once
// Captures what the shared debug printer writes while it lives.

#include <sstream>
#include <string>

#include "app/pnt/pnt_DebugPrint.h"

class DebugCapture {
public:
    DebugCapture() : m_Old(pnt_debugPrint.rdbuf(m_Text.rdbuf())) {}
    ~DebugCapture() { pnt_debugPrint.rdbuf(m_Old); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    std::string Text() const { return m_Text.str(); }

private:
    std::ostringstream m_Text;
    std::streambuf* m_Old;
};
