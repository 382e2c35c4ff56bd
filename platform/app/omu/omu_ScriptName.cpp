/*
 * Tests text character by character against plain ASCII ranges, so the answer does not depend on
 * the locale, and turns a failed test into an exception.
 */
#include "app/omu/omu_ScriptName.h"

#include <string>

#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"

bool omu_IsIdentifier(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        // A digit passes only after the first position: "a1" is accepted, "1a" is refused at i =
        // 0.
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

void omu_CheckIdentifier(std::string_view text, const char* what) {
    if (omu_IsIdentifier(text)) return;
    omu_ValueErrorException(atr_String(std::string(what ? what : "name") + ": not a name: " + omu_PrimString::Quote(text)))
        .Throw(__FILE__, __LINE__);
}
