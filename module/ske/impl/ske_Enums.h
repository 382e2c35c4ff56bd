#pragma once
// The enumerations of the old sketch's vertices and geometry, and their scripting instances
// (stored by name). Values and names are fixed: stored sketches carry the names.

#include "omu_PrimEnum.h"

// Role of a geometry in the sketch (colours and meanings: ske_Geom).
enum DrawType : int {
    FOREGROUND = 0,
    BACKGROUND = 1,
    CONSTRUCTION = 2,
    DOOMED = 3,
    TEMP_CONSTRUCTION = 4,
    CENTERLINE_CONSTRUCTION = 5,
    TWISTCENTER_SPOT = 6,
    FOREGROUND_NEW = 7,
};

// A vertex about to be removed is DOOMED_VERTEX: neither drawn nor counted as visible.
enum SkVDrawType : int {
    NORMAL_VERTEX = 0,
    DOOMED_VERTEX = 1,
};

// Which end of a datum axis a vertex is tied to.
enum ske_AxisEndType : int {
    UNDEFINED = 0,
    END1 = 1,
    END2 = 2,
};

OMU_PRIMENUM_DECLARE_TABLE(DrawType, 1)
OMU_PRIMENUM_DECLARE_TABLE(SkVDrawType, 1)
OMU_PRIMENUM_DECLARE_TABLE(ske_AxisEndType, 1)

using ske_DrawTypeEnum = omu_PrimEnum<DrawType, 1>;
using ske_SkVDrawTypeEnum = omu_PrimEnum<SkVDrawType, 1>;
using ske_AxisEndTypeEnum = omu_PrimEnum<ske_AxisEndType, 1>;
