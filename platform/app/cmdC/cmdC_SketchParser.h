#pragma once
// cmdC_SketchParser: turns the text of a sketch parameter's expression into a template. Every
// name of a known parameter becomes one "%f" slot; the names found are listed in slot order (a
// name used twice is listed twice). Numbers (with a fraction or an exponent), operators, blanks
// and names that are not parameters are copied as they are.
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"

class cmdC_SketchParser {
public:
    // `names`: the parameter names to look for. With `listNames` false only the template is
    // made and `found` is left as it is.
    static void ParseExpression(const cow_String& text, const cow_List<cow_String>& names, bool listNames,
                                cow_String& templ, cow_List<cow_String>& found);
};
