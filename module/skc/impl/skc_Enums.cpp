/*
 * Turns enumerators into their stored names by using the value as an index into a table of
 * strings. Each table must keep the order of its enum, whose values here run from 0 without gaps.
 * An enumerator added without its name at the same position would read as null, or shift the names
 * after it.
 */
#include "skc/impl/skc_Enums.h"

namespace {
// N is deduced from the table, so the bound follows its length: with the three status names, 2
// gives WD, while 3 and -1 give null.
template <int N>
const char* Lookup(const char* const (&names)[N], int value) {
    return value >= 0 && value < N ? names[value] : nullptr;
}
}  // namespace

const char* skc_StatusName(skc_Status value) {
    static const char* const names[] = {"UD", "OD", "WD"};
    return Lookup(names, static_cast<int>(value));
}

const char* skc_DrawTypeName(skc_DrawType value) {
    static const char* const names[] = {"FG", "BG", "CONS", "TEMP_CONS", "PREVIEW", "USER_CONS"};
    return Lookup(names, static_cast<int>(value));
}

const char* skc_RelationStatusName(skc_RelationStatus value) {
    static const char* const names[] = {"VALID", "INVALID"};
    return Lookup(names, static_cast<int>(value));
}

// Thirteen names cover the values 0 to 12, so EQUAL_RADIUS is the last index that yields a name.
const char* skc_ConstraintTypeName(skc_ConstraintType value) {
    static const char* const names[] = {"COINCIDENT", "CONCENTRIC",     "TANGENT",    "PARALLEL", "PERPENDICULAR",
                                        "FIXED",      "EQUAL_DISTANCE", "HORIZONTAL", "VERTICAL", "NORMAL",
                                        "SYMMETRY",   "MIDPOINT",       "EQUAL_RADIUS"};
    return Lookup(names, static_cast<int>(value));
}

const char* skc_DimHorShapeTypeName(skc_DimHorShapeType value) {
    static const char* const names[] = {"HORABOVE", "HORBELOW", "HORBETWEEN"};
    return Lookup(names, static_cast<int>(value));
}

const char* skc_DimVerShapeTypeName(skc_DimVerShapeType value) {
    static const char* const names[] = {"VERRIGHT", "VERLEFT", "VERBETWEEN"};
    return Lookup(names, static_cast<int>(value));
}

const char* skc_DimAngShapeTypeName(skc_DimAngShapeType value) {
    static const char* const names[] = {"FIRSTQUAD", "SECONDQUAD", "THIRDQUAD", "FOURTHQUAD"};
    return Lookup(names, static_cast<int>(value));
}

const char* skc_DimRadDimTypeName(skc_DimRadDimType value) {
    static const char* const names[] = {"RADIUS", "DIAMETER", "MAJOR_RADIUS", "MINOR_RADIUS"};
    return Lookup(names, static_cast<int>(value));
}

const char* skc_ArcTypeName(skc_ArcType value) {
    static const char* const names[] = {"CENTERSTARTEND", "THREEPOINTSARC"};
    return Lookup(names, static_cast<int>(value));
}
