#pragma once
// The side of a picked entity as a scripting enumeration, and the names that the viewer, the
// mesh scripting objects and the mesh regions give sides: FACE1 ... FACE8 for 100 + local face
// number 0 ... 7, and NO_SURFACE for 116 (no side). The first row of a value names it, so 106
// and 107 read as FACE7 and FACE8 (SIDE1 and SIDE2 are accepted by name).
#include "app/gdy/gdy_CompositeHit.h"
#include "omu_PrimEnum.h"

OMU_PRIMENUM_DECLARE_TABLE(gdy_SurfType, 1)
using gdy_SurfTypeEnum = omu_PrimEnum<gdy_SurfType, 1>;
extern template class omu_PrimEnum<gdy_SurfType, 1>;
