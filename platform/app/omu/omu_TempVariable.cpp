/*
 * Gives each temporary a numbered name at construction and writes the command that binds that name
 * to its value.
 */
#include "app/omu/omu_TempVariable.h"

#include "app/omu/omu_ScriptName.h"

namespace {
long& Count() {
    static long count = 0;
    return count;
}
}  // namespace

omu_TempVariable::omu_TempVariable(omu_Primitive* value, const std::string& prefix) : m_Value(value) {
    omu_CheckIdentifier(prefix, "omu_TempVariable");
    // The count rises before use, so the first number is 1; a refused prefix has already thrown
    // and uses up none.
    m_Name = prefix + std::to_string(++Count());
}

// A copy keeps the name and takes no new number, but owns its own copy of the value.
omu_TempVariable::omu_TempVariable(const omu_TempVariable& other)
    : omu_Primitive(other), m_Name(other.m_Name), m_Value(other.m_Value ? other.m_Value->Copy() : nullptr) {}

std::string omu_TempVariable::Definition() const {
    return m_Name + " = " + (m_Value ? std::string(m_Value->AsRepr().CStr()) : std::string("None"));
}
