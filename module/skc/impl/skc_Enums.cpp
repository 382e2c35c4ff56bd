#include "skc/impl/skc_Enums.h"

namespace {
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

const char* skc_ConstraintTypeName(skc_ConstraintType value) {
    static const char* const names[] = {"COINCIDENT", "CONCENTRIC",     "TANGENT",    "PARALLEL", "PERPENDICULAR",
                                        "FIXED",      "EQUAL_DISTANCE", "HORIZONTAL", "VERTICAL", "NORMAL",
                                        "SYMMETRY",   "MIDPOINT",       "EQUAL_RADIUS"};
    return Lookup(names, static_cast<int>(value));
}
