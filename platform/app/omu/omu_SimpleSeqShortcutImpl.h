#pragma once
// The shortcut of an element of a sequence: the sequence's own shortcut, the element's subscript
// in square brackets and a text after it (an attribute path such as ".pointOn", or empty):
// mdb.models['M'].parts['P'].ips[3]. The base path is taken as the scripting layer wrote it (its
// names already quoted); the subscript is written as a number and the text must be attributes
// (a '.' and an identifier, repeated), so nothing from a script can end the path's expression.
#include <string>

#include "app/omu/omu_Shortcut.h"

class omu_SimpleSeqShortcutImpl {
public:
    // Throws omu_ValueErrorException for a text that is not empty and not attributes.
    omu_SimpleSeqShortcutImpl(const omu_Shortcut& base, long subscript, const std::string& text);

    const omu_Shortcut& Base() const { return m_Base; }
    long Subscript() const { return m_Subscript; }
    const std::string& Text() const { return m_Text; }
    // The element's path; empty when the base has none (an element of a sequence made on the
    // fly has no path either).
    cow_String Path() const;
    omu_Shortcut AsShortcut() const { return omu_Shortcut(Path()); }

private:
    omu_Shortcut m_Base;
    long m_Subscript;
    std::string m_Text;
};
