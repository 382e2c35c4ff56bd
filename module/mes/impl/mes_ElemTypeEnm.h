#pragma once
// Scripting enumerations of the mesh module. mes_ElemTypeEnm: the element type names that the
// scripting objects report for mesh elements, stored by name; each value is the name's place in
// the list (199 has no name).
#include "app/gdy/gdy_CompositeHit.h"
#include "omu_PrimEnum.h"

// Values 0 to 551; names are looked up in the table.
enum mes_ElemTypeEnm : int {};

OMU_PRIMENUM_DECLARE_TABLE(mes_ElemTypeEnm, 1)
using mes_ElemType = omu_PrimEnum<mes_ElemTypeEnm, 1>;
extern template class omu_PrimEnum<mes_ElemTypeEnm, 1>;

// The side of a picked entity as a scripting enumeration: FACE1 ... FACE8 for 100 + local face
// number 0 ... 7, and NO_SURFACE for 116 (no side). The first row of a value names it, so 106
// and 107 read as FACE7 and FACE8 (SIDE1 and SIDE2 are accepted by name).
OMU_PRIMENUM_DECLARE_TABLE(gdy_SurfType, 1)
using gdy_SurfTypeEnum = omu_PrimEnum<gdy_SurfType, 1>;
extern template class omu_PrimEnum<gdy_SurfType, 1>;
