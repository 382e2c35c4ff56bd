/*
 * Checks the text after the subscript once, at construction, and joins base path, subscript and
 * text anew at each Path call.
 */
#include "app/omu/omu_SimpleSeqShortcutImpl.h"

#include <cctype>

#include "app/omu/omu_ValueErrorException.h"

namespace {

// Empty, or one or more ".identifier".
bool IsAttributePath(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '.') return false;
        ++i;
        const std::size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        // i == start means no name followed the dot. So ".a.b" passes, ".a..b" fails at its second
        // dot and ".1a" fails on its digit.
        if (i == start || std::isdigit(static_cast<unsigned char>(text[start]))) return false;
    }
    return true;
}

}  // namespace

omu_SimpleSeqShortcutImpl::omu_SimpleSeqShortcutImpl(const omu_Shortcut& base, long subscript, const std::string& text)
    : m_Base(base), m_Subscript(subscript), m_Text(text) {
    if (!IsAttributePath(text)) throw omu_ValueErrorException("not an attribute path after a subscript: " + text);
}

cow_String omu_SimpleSeqShortcutImpl::Path() const {
    // Without a base path a bare "[3]" would name nothing, so the result stays empty.
    if (!m_Base.HasValue()) return cow_String();
    const std::string path =
        std::string(m_Base.Path().CStr()) + "[" + std::to_string(m_Subscript) + "]" + m_Text;
    return cow_String(path.c_str());
}
