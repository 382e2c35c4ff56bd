/*
 * Pairs the gml_CompType values with their names; the null entry closes the table.
 */
#include "gml/impl/gml_CompTypeEnum.h"

OMU_PRIMENUM_DEFINE_TABLE(gml_CompType, 1) = {
    {"INVALID_COMP_TYPE", INVALID_COMP_TYPE},
    {"CELL_TYPE", CELL_TYPE},
    {"FACE_TYPE", FACE_TYPE},
    {"COEDGE_TYPE", COEDGE_TYPE},
    {"VERTEX_TYPE", VERTEX_TYPE},
    {nullptr, 0},
};
