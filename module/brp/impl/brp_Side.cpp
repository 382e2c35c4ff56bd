/*
 * Pairs each side's script name with its number, ending at a null name.
 */
#include "brp/impl/brp_Side.h"

OMU_PRIMENUM_DEFINE_TABLE(brp_Side, 1) = {
    {"SIDE1", 1000}, {"SIDE2", 1001}, {"BOTH_SIDES", 1002}, {"NONE", 1003}, {nullptr, 0}};

template class omu_PrimEnum<brp_Side, 1>;
