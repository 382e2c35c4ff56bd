#pragma once
// The side of a picked entity as a scripting enumeration, and the names that the viewer, the
// mesh scripting objects and the mesh regions give sides: FACE1 ... FACE8 for 100 + local face
// number 0 ... 7; START and END for the two ends of an edge (108, 109), SIDE3 and SIDE4 for 110
// and 111; EDGE1 ... EDGE4 for 112 + local edge number of an element edge; NO_SURFACE for 116
// (no side). The first row of a value names it, so 106 and 107 read as FACE7 and FACE8 (SIDE1
// and SIDE2 are accepted by name). Every code a mesh set or a hit can carry has a name, so that
// none of them fails when it is written out by name.
#include "app/gdy/gdy_CompositeHit.h"
#include "omu_PrimEnum.h"

OMU_PRIMENUM_DECLARE_TABLE(gdy_SurfType, 1)
using gdy_SurfTypeEnum = omu_PrimEnum<gdy_SurfType, 1>;
extern template class omu_PrimEnum<gdy_SurfType, 1>;
