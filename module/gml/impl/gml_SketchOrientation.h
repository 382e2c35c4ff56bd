#pragma once
// The orientation of a sketch's up direction against its placing plane, as a scripting and
// stored-name enumeration. Fields of this kind are stored by name ("ON_TOP" ...), never by value.

#include "omu_PrimEnum.h"

enum gml_SketchOrientation : int {
    ON_RIGHT = 0,
    ON_LEFT = 1,
    ON_TOP = 2,
    ON_BOTTOM = 3,
};

OMU_PRIMENUM_DECLARE_TABLE(gml_SketchOrientation, 1)
extern template class omu_PrimEnum<gml_SketchOrientation, 1>;

using gml_SketchOrientation_Enum = omu_PrimEnum<gml_SketchOrientation, 1>;
