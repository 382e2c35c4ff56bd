/*
 * Translates interesting point rules between script names, script values and model values; the two
 * numberings differ, so convert, never cast.
 */
#include "ipe/impl/ipe_IPRuleEnm.h"

OMU_PRIMENUM_DEFINE_TABLE(ipe_IPRule, 1) = {{"MIDDLE", 0}, {"CENTER", 1}, {nullptr, 0}};

template class omu_PrimEnum<ipe_IPRule, 1>;

// On false, the caller's rule keeps its former value.
bool ipe_ToModelRule(int value, cax_IPRules& rule) {
    switch (value) {
        case ipe_IP_MIDDLE: rule = cax_IP_MIDDLE; return true;
        case ipe_IP_CENTER: rule = cax_IP_CENTER; return true;
        default: return false;
    }
}

const char* ipe_RuleName(int modelRule) {
    if (modelRule == cax_IP_MIDDLE) return "MIDDLE";
    if (modelRule == cax_IP_CENTER) return "CENTER";
    return nullptr;
}
