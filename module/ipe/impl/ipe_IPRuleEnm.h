#pragma once
// ipe_IPRuleEnm: the rule of an interesting point as scripts name it, stored and printed by
// name: "MIDDLE" 0 (the middle of an edge, model rule 2) and "CENTER" 1 (the centre of a
// circular edge, model rule 1). Names are compared exactly, so "middle" is refused.
#include "cax/impl/cax_IPRules.h"
#include "omu_PrimEnum.h"

enum ipe_IPRule : int {
    ipe_IP_MIDDLE = 0,
    ipe_IP_CENTER = 1,
};

OMU_PRIMENUM_DECLARE_TABLE(ipe_IPRule, 1)
using ipe_IPRuleEnm = omu_PrimEnum<ipe_IPRule, 1>;
extern template class omu_PrimEnum<ipe_IPRule, 1>;

// The model's rule of a scripting rule; false for a value outside the table.
bool ipe_ToModelRule(int value, cax_IPRules& rule);
// The scripting name of a model rule ("MIDDLE", "CENTER"); null for any other rule.
const char* ipe_RuleName(int modelRule);
