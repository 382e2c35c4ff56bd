// The main job of the library as far as it is built: start the library the way a host
// application does, report what came up, and stop it again.
#include <cstdio>

#include "app/lib/app_Libraries.h"
#include "cae/impl/CAE_Module.h"

int main() {
    int counter = 0;
    CAE_Module_initialize(counter);
    std::printf("library started: %d components up (1 library, application libraries, modules)\n",
                counter);
    const char* probes[] = {"UTI_CoreUtils", "DDB_Core", "Model_Database", "Viewer_ModKer"};
    for (const char* name : probes)
        std::printf("  %-16s %s\n", name, app_LibraryIsRunning(name) ? "running" : "stopped");

    CAE_Module_finalize(counter);
    std::printf("library stopped: %d components up\n", counter);
    return counter == 0 ? 0 : 1;
}
