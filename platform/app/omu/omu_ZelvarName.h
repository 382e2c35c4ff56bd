#pragma once
// omu_ZelvarName: a name the scripting layer accepts for a variable. Construction checks it and
// throws omu_ValueErrorException, whose message is the report for the user, for a name that is
// empty, does not start with a letter, or holds other than letters, digits and "_".
#include "app/cow/cow_String.h"

class omu_ZelvarName {
public:
    // `flags` is reserved for stricter checks; 0 asks for the plain rules above.
    omu_ZelvarName(const cow_String& name, int flags);
    const cow_String& Name() const { return m_Name; }

private:
    cow_String m_Name;
};
