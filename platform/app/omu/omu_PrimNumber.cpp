/*
 * Writes and compares a double that may stand for an integer or a float. IsInteger chooses the
 * written form, and omu_PrimFloat writes what is not an integer.
 */
#include "app/omu/omu_PrimNumber.h"

#include <cmath>
#include <string>

#include "app/omu/omu_PrimValues.h"

bool omu_PrimNumber::IsInteger() const {
    // Up to 2^53 a double holds whole numbers exactly and the cast to long long cannot overflow;
    // 1e300 is whole too, but is written as a float.
    return std::isfinite(m_Value) && std::trunc(m_Value) == m_Value && std::fabs(m_Value) <= 9007199254740992.0;
}

cow_String omu_PrimNumber::AsString() const {
    if (IsInteger()) return cow_String(std::to_string(static_cast<long long>(m_Value)).c_str());
    return omu_PrimFloat(m_Value).AsString();
}

bool omu_PrimNumber::operator==(const omu_Primitive& other) const {
    if (const auto* n = dynamic_cast<const omu_PrimNumber*>(&other)) return n->m_Value == m_Value;
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(&other)) return f->Value() == m_Value;
    if (const auto* i = dynamic_cast<const omu_PrimInt*>(&other)) return static_cast<double>(i->Value()) == m_Value;
    return false;
}
