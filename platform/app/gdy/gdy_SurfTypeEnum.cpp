/*
 * Defines the side name table and instantiates the enumeration template here, the one definition
 * that the header's extern template declaration relies on.
 */
#include "app/gdy/gdy_SurfTypeEnum.h"

OMU_PRIMENUM_DEFINE_TABLE(gdy_SurfType, 1) = {
    {"FACE1", 100}, {"FACE2", 101}, {"FACE3", 102}, {"FACE4", 103}, {"FACE5", 104}, {"FACE6", 105},
    {"FACE7", 106}, {"FACE8", 107}, {"SIDE1", 106}, {"SIDE2", 107}, {"START", 108}, {"END", 109},
    {"SIDE3", 110}, {"SIDE4", 111}, {"EDGE1", 112}, {"EDGE2", 113}, {"EDGE3", 114}, {"EDGE4", 115},
    {"NO_SURFACE", 116}, {nullptr, 0}};

template class omu_PrimEnum<gdy_SurfType, 1>;
