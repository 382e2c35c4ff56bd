#pragma once
// The kinds of object a viewport displays, as the scripting layer names them: a symbolic value
// written as its name and read back from it. ConverStringToType reads the name exactly (case
// matters, no blanks) and gives kNone for any text it does not know.
#include <string>

class omu_PrimType {
public:
    enum Type : int { kNone = 0, kPart = 1, kAssembly = 2, kSketch = 3 };

    static int ConverStringToType(const std::string& text);
    // The name of a type ("PART" ...); "NONE" for a value it does not know.
    static const char* TypeName(int type);
};
