/*
 * Carries the source position and text of an exception from the throw site to its handler. Throw
 * stores the position through SetSource and hands over to the virtual Propagate; the reports and
 * what() build their text on demand from AsString and that position. Position and text buffer are
 * mutable, so the whole path works on a const exception.
 */
#include "app/nex/nex_Exception.h"

#include <cstring>
#include <exception>

#include "app/nex/nex_OutOfMemoryException.h"

namespace {
// Shortens a path to the part below module/ or platform/ and drops the extension.
cow_String SourceReference(const char* file) {
    if (!file) return cow_String();
    std::string s(file);
    for (const char* root : {"/module/", "/platform/"}) {
        // The last match counts: /a/platform/app/nex/nex_Exception.cpp becomes
        // app/nex/nex_Exception.cpp.
        const auto pos = s.rfind(root);
        if (pos != std::string::npos) {
            s = s.substr(pos + std::strlen(root));
            break;
        }
    }
    // Relative paths have no slash before the root, so the search above misses them; here the root
    // must be at the very start.
    for (const char* root : {"module/", "platform/"}) {
        if (s.rfind(root, 0) == 0) {
            s = s.substr(std::strlen(root));
            break;
        }
    }
    const auto slash = s.rfind('/');
    const auto dot = s.rfind('.');
    // A dot before the last slash belongs to a directory name and is kept.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
    return cow_String(s);
}
}  // namespace

nex_Exception::nex_Exception(const nex_Exception& other)
    : std::exception(other), mem_AllocationOperators(other), m_File(other.m_File), m_Line(other.m_Line) {}

nex_Exception& nex_Exception::operator=(const nex_Exception& other) {
    m_File = other.m_File;
    m_Line = other.m_Line;
    m_What.clear();
    return *this;
}

nex_Exception::~nex_Exception() = default;

atr_String nex_Exception::DeveloperReport() const {
    std::string s = AsString().AsStdString();
    if (!m_File.IsEmpty()) {
        s += " [";
        s += m_File.AsStdString();
        s += ':';
        s += std::to_string(m_Line);
        s += ']';
    }
    return atr_String(s);
}

atr_String nex_Exception::UserReport() const { return AsString(); }

atr_String nex_Exception::AsString() const { return atr_String("nex_Exception"); }

// A throw expression copies the static type, so each subclass needs its own override; otherwise
// handlers would receive a sliced base object.
void nex_Exception::Propagate() const { throw *this; }

nex_Exception* nex_Exception::Copy() const { return new nex_Exception(*this); }

std::uint32_t nex_Exception::DynTypeId() const { return TypeId(); }

void nex_Exception::DBWrite(const cls_WriteVisitor&) const {}

void nex_Exception::Throw(const char* file, int line) const {
    SetSource(file, line);
    Propagate();
    std::terminate();  // an override of Propagate that returns is a programming error
}

void nex_Exception::SetSource(const char* file, int line) const {
    m_File = SourceReference(file);
    m_Line = line;
    m_What.clear();
}

const char* nex_Exception::what() const noexcept {
    try {
        // The member buffer keeps the returned pointer valid after the call, until the next what()
        // or SetSource replaces the text.
        m_What = DeveloperReport().AsStdString();
        return m_What.c_str();
    } catch (...) {
        // An exception leaving a noexcept function would end the program, so a failure while
        // building the text falls back to a literal.
        return "nex_Exception";
    }
}

void nex_ThrowOutOfMemory(const char* file, int line) { nex_OutOfMemoryException().Throw(file, line); }
