/*
 * Builds a script path as text, one step at a time; each step appends to m_Text and returns the
 * object so that calls can be chained.
 */
#include "app/omu/omu_IndexString.h"

#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ScriptName.h"

omu_IndexString::omu_IndexString(const std::string& root) {
    // Checks each piece between dots: "session.viewports" passes "session", then "viewports". An
    // empty root or a trailing dot passes an empty piece.
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = root.find('.', start);
        omu_CheckIdentifier(std::string_view(root).substr(start, dot == std::string::npos ? std::string::npos : dot - start),
                            "omu_IndexString");
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    m_Text = root;
}

omu_IndexString& omu_IndexString::Index(const std::string& name) {
    m_Text.push_back('[');
    // Quoting keeps quotes or brackets inside a name from ending the subscript early.
    m_Text.append(omu_PrimString::Quote(name));
    m_Text.push_back(']');
    return *this;
}

omu_IndexString& omu_IndexString::Index(long number) {
    m_Text.push_back('[');
    m_Text.append(std::to_string(number));
    m_Text.push_back(']');
    return *this;
}

omu_IndexString& omu_IndexString::Attribute(const std::string& name) {
    omu_CheckIdentifier(name, "omu_IndexString");
    m_Text.push_back('.');
    m_Text.append(name);
    return *this;
}
