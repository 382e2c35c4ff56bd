/*
 * Keeps one counter per application library in a fixed table and generates a start and a stop
 * function for each. A generated function looks up its table row by name, then hands that row's
 * counter and the caller's to uti_ModuleFrame. app_LibraryIsRunning reads the same table and
 * reports a library as started while its counter is above zero.
 */
#include "app/lib/app_Libraries.h"

#include <cstring>

#include "app/uti/uti_ModuleFrame.h"

namespace {

// The name is the lookup key, so it must match the token given to APP_LIBRARY_FRAME letter for
// letter.
struct LibraryState {
    const char* name;
    int counter;
};

LibraryState g_libraries[] = {
    {"UTI_CoreUtils", 0},
    {"Zad_API", 0},
    {"UTI_BasicUtils", 0},
    {"UTI_CaeUtils", 0},
    {"UTI_XmlParser", 0},
    {"DDB_Communications", 0},
    {"UTI_RfmInterface", 0},
    {"DDB_ROM", 0},
    {"DDB_AnalysisSupport", 0},
    {"DDB_CoreGeometry", 0},
    {"DDB_NonGeometricAttributes", 0},
    {"DDB_GeometricAttributes", 0},
    {"DDB_Core", 0},
    {"DDB_ODB_API", 0},
    {"Viewer_PyUtils", 0},
    {"ZadForZelvarCom", 0},
    {"Viewer_SessionCom", 0},
    {"Viewer_Com", 0},
    {"Viewer_Command", 0},
    {"Graphics_and_Printing", 0},
    {"Viewer_Scene", 0},
    {"Model_Database", 0},
    {"Viewer_Ker", 0},
    {"Viewer_ModKer", 0},
};

// Returns a reference so that the frame receives the table's own counter and not that of a copy.
LibraryState& Library(const char* name) {
    for (auto& lib : g_libraries)
        if (std::strcmp(lib.name, name) == 0) return lib;
    return g_libraries[0];  // unreachable for the names defined below
}

}  // namespace

// The libraries are our own stand-ins; their services start lazily on first use, so the
// frame itself is all their start and stop needs.
#define APP_LIBRARY_FRAME(lib)                                                        \
    void lib##_initialize(int& counter) {                                           \
        uti_ModuleFrame::Enter(Library(#lib).counter, counter);                     \
    }                                                                               \
    void lib##_finalize(int& counter) { uti_ModuleFrame::Leave(Library(#lib).counter, counter); }

// Each of these lines needs its row in g_libraries: a token without one would fall back to the
// first row and count on UTI_CoreUtils.
APP_LIBRARY_FRAME(UTI_CoreUtils)
APP_LIBRARY_FRAME(Zad_API)
APP_LIBRARY_FRAME(UTI_BasicUtils)
APP_LIBRARY_FRAME(UTI_CaeUtils)
APP_LIBRARY_FRAME(UTI_XmlParser)
APP_LIBRARY_FRAME(DDB_Communications)
APP_LIBRARY_FRAME(UTI_RfmInterface)
APP_LIBRARY_FRAME(DDB_ROM)
APP_LIBRARY_FRAME(DDB_AnalysisSupport)
APP_LIBRARY_FRAME(DDB_CoreGeometry)
APP_LIBRARY_FRAME(DDB_NonGeometricAttributes)
APP_LIBRARY_FRAME(DDB_GeometricAttributes)
APP_LIBRARY_FRAME(DDB_Core)
APP_LIBRARY_FRAME(DDB_ODB_API)
APP_LIBRARY_FRAME(Viewer_PyUtils)
APP_LIBRARY_FRAME(ZadForZelvarCom)
APP_LIBRARY_FRAME(Viewer_SessionCom)
APP_LIBRARY_FRAME(Viewer_Com)
APP_LIBRARY_FRAME(Viewer_Command)
APP_LIBRARY_FRAME(Graphics_and_Printing)
APP_LIBRARY_FRAME(Viewer_Scene)
APP_LIBRARY_FRAME(Model_Database)
APP_LIBRARY_FRAME(Viewer_Ker)
APP_LIBRARY_FRAME(Viewer_ModKer)

bool app_LibraryIsRunning(const char* name) {
    // Searches by itself because Library would answer an unknown name with the first row.
    for (const auto& lib : g_libraries)
        if (std::strcmp(lib.name, name) == 0) return lib.counter > 0;
    return false;
}
