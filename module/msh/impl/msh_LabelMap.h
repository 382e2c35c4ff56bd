#pragma once
// msh_LabelMap: the user texts of the mesh module (progress milestones and units, messages), by
// key.
#include "app/atr/atr_String.h"

class msh_LabelMap {
public:
    // The text of the key, compared whole and case-sensitively; an empty text for any other key
    // (null included).
    static atr_String LabelString(const char* key);
};
