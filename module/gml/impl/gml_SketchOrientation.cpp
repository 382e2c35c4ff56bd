/*
 * Defines the name table and the omu_PrimEnum instantiation that the header only declares.
 */
#include "gml/impl/gml_SketchOrientation.h"

OMU_PRIMENUM_DEFINE_TABLE(gml_SketchOrientation, 1) = {
    {"ON_RIGHT", ON_RIGHT},
    {"ON_LEFT", ON_LEFT},
    {"ON_TOP", ON_TOP},
    {"ON_BOTTOM", ON_BOTTOM},
    {nullptr, 0},
};

template class omu_PrimEnum<gml_SketchOrientation, 1>;
