#pragma once
// User texts of the gme module's progress reports and errors, by key.
#include "app/atr/atr_String.h"

class gme_LabelMap {
public:
    // The text of a key (exact, case-sensitive match); an empty text for an unknown key.
    static atr_String LabelString(const char* key);
};
