/*
 * Words the out-of-range exception behind bme_CheckIndex and compares element-control records.
 * Equality is exact, with no tolerance, so a record holding a NaN real differs even from itself.
 */
#include "app/bme/bme_Types.h"

#include <string>

#include "app/nex/nex_AssertException.h"

void bme_RaiseIndex(const char* what, std::uint64_t index, std::uint64_t limit) {
    NEX_THROW(nex_AssertException(atr_String(std::string(what) + " " + std::to_string(index) +
                                             " is out of range (limit " + std::to_string(limit) + ")")));
}

bool bme_ElemCtrlParams::operator==(const bme_ElemCtrlParams& o) const {
    for (int i = 0; i < kNumReals; ++i)
        if (m_Reals[i] != o.m_Reals[i]) return false;
    for (int i = 0; i < kNumInts; ++i)
        if (m_Ints[i] != o.m_Ints[i]) return false;
    return true;
}
