/*
 * Answers type questions by id through the component table; the reference form reuses the pointer
 * form's test and throws where that one would return false.
 */
#include "app/nex/nex_DynamicCast.h"

#include "app/nex/nex_AssertException.h"
#include "app/typ/typ_ArchCompTable.h"

bool nex_canDynamicCastPtr(std::uint32_t targetTypeId, std::uint32_t dynTypeId) {
    if (dynTypeId == 0 || targetTypeId == 0) return false;
    return typ_ArchCompTable::IsKindOf(dynTypeId, targetTypeId);
}

bool nex_canDynamicCastRef(std::uint32_t targetTypeId, std::uint32_t dynTypeId, const char* file, int line) {
    if (!nex_canDynamicCastPtr(targetTypeId, dynTypeId))
        nex_AssertException(atr_String("nex_canDynamicCast")).Throw(file, line);
    return true;
}
