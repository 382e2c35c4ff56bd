/*
 * Checks a name in a fixed order, emptiness, first character, then the whole text, and reports the
 * first rule broken.
 */
#include "app/omu/omu_ZelvarName.h"

#include <cctype>

#include "app/omu/omu_ValueErrorException.h"

omu_ZelvarName::omu_ZelvarName(const cow_String& name, int flags) : m_Name(name) {
    (void)flags;
    const std::string_view s = name.View();
    if (s.empty()) throw omu_ValueErrorException(atr_String("A name cannot be empty."));
    // Reading s[0] relies on the empty check above. A leading "_" is refused, unlike in
    // omu_IsIdentifier: "_a" fails, "a_1" passes.
    if (!std::isalpha(static_cast<unsigned char>(s[0])))
        throw omu_ValueErrorException(atr_String("The name \"" + std::string(s) + "\" must start with a letter."));
    for (const char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw omu_ValueErrorException(
                atr_String("The name \"" + std::string(s) + "\" may hold only letters, digits and \"_\"."));
}
