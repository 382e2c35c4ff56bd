/*
 * Maps the scripting names of element shapes to enum values, and those values to node counts and
 * shape primitives through one table.
 */
#include "gme/impl/gme_ElementTypeValues.h"

OMU_PRIMENUM_DEFINE_TABLE(gme_ElementTypeValues, 1) = {
    {"LINE2", 0},  {"LINE3", 1},   {"TRI3", 2}, {"TRI6", 3},     {"QUAD4", 4}, {"QUAD8", 5}, {"TET4", 6},
    {"TET10", 7},  {"WEDGE6", 8},  {"WEDGE15", 9}, {"HEX8", 10}, {"HEX20", 11}, {nullptr, 0}};

namespace {
struct ShapeRow {
    int nodes;
    int primitive;
};
// Rows are indexed by enum value and must keep its order: HEX8 is 10, giving 8 nodes and primitive
// 8.
constexpr ShapeRow kRows[12] = {{2, 1},  {3, 2},  {3, 3},  {6, 4},  {4, 5},  {8, 6},
                                {4, 12}, {10, 13}, {6, 10}, {15, 11}, {8, 8}, {20, 9}};
}  // namespace

int gme_ElementTypeNumNodes(gme_ElementTypeValues shape) {
    const int v = static_cast<int>(shape);
    return v >= 0 && v < 12 ? kRows[v].nodes : 0;
}

int gme_ElementTypePrimitive(gme_ElementTypeValues shape) {
    const int v = static_cast<int>(shape);
    return v >= 0 && v < 12 ? kRows[v].primitive : 0;
}
