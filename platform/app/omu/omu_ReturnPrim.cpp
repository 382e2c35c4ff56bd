/*
 * Wraps C++ results as script values that the caller takes over. The argument's type picks the
 * overload, and nested vectors become nested tuples.
 */
#include "app/omu/omu_ReturnPrim.h"

omu_Primitive* omu_ReturnPrim(long value) { return new omu_PrimInt(value); }
omu_Primitive* omu_ReturnPrim(int value) { return new omu_PrimInt(value); }
omu_Primitive* omu_ReturnPrim(double value) { return new omu_PrimFloat(value); }
// Without this overload a bool would be promoted to int and written as 1, not True.
omu_Primitive* omu_ReturnPrim(bool value) { return new omu_PrimBool(value); }
omu_Primitive* omu_ReturnPrim(const std::string& text) { return new omu_PrimString(text); }

omu_Primitive* omu_ReturnPrim(const char* text) {
    // Null becomes None, while empty text stays a string.
    return text ? omu_ReturnPrim(std::string(text)) : new omu_PrimNone();
}

omu_Primitive* omu_ReturnPrim(const std::vector<std::string>& texts) {
    auto* tuple = new omu_PrimTuple();
    for (const std::string& t : texts) tuple->Append(new omu_PrimString(t));
    return tuple;
}

omu_Primitive* omu_ReturnPrim(const std::vector<std::vector<std::string>>& rows) {
    auto* tuple = new omu_PrimTuple();
    // Append takes over each row's tuple; the rows {a, b} and {c} are written as (('a', 'b'),
    // ('c',)).
    for (const std::vector<std::string>& row : rows) tuple->Append(omu_ReturnPrim(row));
    return tuple;
}

// A value that is not null comes back as the same object, not a copy.
omu_Primitive* omu_ReturnPrim(omu_Primitive* value) { return value ? value : new omu_PrimNone(); }
