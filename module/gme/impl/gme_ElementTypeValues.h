#pragma once
// Element shapes as the scripting interface names them, with their order, node count and the
// shape primitive of the element classes they match.
#include "omu_PrimEnum.h"

enum gme_ElementTypeValues : int {
    LINE2 = 0,
    LINE3 = 1,
    TRI3 = 2,
    TRI6 = 3,
    QUAD4 = 4,
    QUAD8 = 5,
    TET4 = 6,
    TET10 = 7,
    WEDGE6 = 8,
    WEDGE15 = 9,
    HEX8 = 10,
    HEX20 = 11,
};

OMU_PRIMENUM_DECLARE_TABLE(gme_ElementTypeValues, 1)
using gme_ElementType = omu_PrimEnum<gme_ElementTypeValues, 1>;

// Node count of a shape (0 for a value outside the table).
int gme_ElementTypeNumNodes(gme_ElementTypeValues shape);
// The shape primitive (shp_PrimitiveEnum) of the classes of a shape (0 outside the table).
int gme_ElementTypePrimitive(gme_ElementTypeValues shape);
// 1 for the even (first-order) values, 2 for the odd ones.
inline int gme_ElementTypeOrder(gme_ElementTypeValues shape) { return (static_cast<int>(shape) & 1) ? 2 : 1; }
