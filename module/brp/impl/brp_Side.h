#pragma once
// brp_Side: the sides of a face for the face object's element-face and node queries, exposed to
// scripts and stored by name: "SIDE1" 1000, "SIDE2" 1001, "BOTH_SIDES" 1002, "NONE" 1003 (the
// queries treat NONE as both sides). Names are compared exactly.
#include "omu_PrimEnum.h"

enum brp_Side : int {
    brp_SIDE1 = 1000,
    brp_SIDE2 = 1001,
    brp_BOTH_SIDES = 1002,
    brp_NO_SIDE = 1003,
};

OMU_PRIMENUM_DECLARE_TABLE(brp_Side, 1)
using brp_SideEnum = omu_PrimEnum<brp_Side, 1>;
extern template class omu_PrimEnum<brp_Side, 1>;
