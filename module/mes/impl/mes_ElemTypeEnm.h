#pragma once
// Scripting enumerations of the mesh module. mes_ElemTypeEnm: the element type names that the
// scripting objects report for mesh elements, stored by name; each value is the name's place in
// the list (199 has no name).
#include "app/gdy/gdy_SurfTypeEnum.h"
#include "omu_PrimEnum.h"

// Values 0 to 551; names are looked up in the table.
enum mes_ElemTypeEnm : int {};

OMU_PRIMENUM_DECLARE_TABLE(mes_ElemTypeEnm, 1)
using mes_ElemType = omu_PrimEnum<mes_ElemTypeEnm, 1>;
extern template class omu_PrimEnum<mes_ElemTypeEnm, 1>;
