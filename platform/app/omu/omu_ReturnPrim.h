#pragma once
// What a scripting method hands back to the script: its result as a new value of the scripting
// layer (the caller, the scripting layer, owns it). A two-dimensional array of strings becomes a
// tuple of row tuples of strings, each string a quoted literal when written; a null value None.
#include <string>
#include <vector>

#include "app/omu/omu_PrimValues.h"

omu_Primitive* omu_ReturnPrim(long value);
omu_Primitive* omu_ReturnPrim(int value);
omu_Primitive* omu_ReturnPrim(double value);
omu_Primitive* omu_ReturnPrim(bool value);
omu_Primitive* omu_ReturnPrim(const std::string& text);
omu_Primitive* omu_ReturnPrim(const char* text);   // null: None
omu_Primitive* omu_ReturnPrim(const std::vector<std::string>& texts);
omu_Primitive* omu_ReturnPrim(const std::vector<std::vector<std::string>>& rows);
// Takes the value over; null: None.
omu_Primitive* omu_ReturnPrim(omu_Primitive* value);
