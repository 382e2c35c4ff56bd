#pragma once
// The descriptors' debug notes: written to the shared debug printer only while debug flag 813 is
// 2 or more, each in a debug block naming the source that wrote it.
#include <string>

class gsl_Point;

// True while debug flag 813 is 2 or more.
bool geu_DebugOn();
// One note in a debug block of the source file and line: the prefix, the text, an end of line.
void geu_Note(const char* file, int line, const char* prefix, const std::string& text);
// The three coordinates, each as the application string writes a real, separated by blanks.
std::string geu_PointText(const gsl_Point& p);

// The point note of a descriptor class: "Error: <class>: Cannot find entity at point: x y z".
void geu_PointNote(const char* className, int line, const gsl_Point& p);

// The notes of one descriptor class (prefix "Error: <class> ", its own source file).
#define GEU_NOTE(cls, text)                                                                  \
    do {                                                                                     \
        if (geu_DebugOn()) geu_Note("module/geu/impl/" #cls, __LINE__, "Error: " #cls " ", text); \
    } while (0)
