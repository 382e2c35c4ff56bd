/*
 * Holds the name tables, each closed by a null name, that tie the sketch's enumeration values to
 * the strings stored for them.
 */
#include "ske/impl/ske_Enums.h"

OMU_PRIMENUM_DEFINE_TABLE(DrawType, 1) = {
    {"FOREGROUND", 0},      {"BACKGROUND", 1},
    {"CONSTRUCTION", 2},    {"DOOMED", 3},
    {"TEMP_CONSTRUCTION", 4}, {"CENTERLINE_CONSTRUCTION", 5},
    {"TWISTCENTER_SPOT", 6}, {"FOREGROUND_NEW", 7},
    {nullptr, 0}};

OMU_PRIMENUM_DEFINE_TABLE(SkVDrawType, 1) = {{"NORMAL_VERTEX", 0}, {"DOOMED_VERTEX", 1}, {nullptr, 0}};

OMU_PRIMENUM_DEFINE_TABLE(ske_AxisEndType, 1) = {{"UNDEFINED", 0}, {"END1", 1}, {"END2", 2}, {nullptr, 0}};
