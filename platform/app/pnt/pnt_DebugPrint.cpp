/*
 * Frames debug notes with marker lines on one shared stream and counts the open blocks.
 */
#include "app/pnt/pnt_DebugPrint.h"

#include <iostream>

aio_ostream pnt_debugPrint(std::cerr.rdbuf());

namespace {
int g_depth = 0;
}

void pnt_PrettyPrint::StartDebug(const char* file, int line) {
    ++g_depth;
    pnt_debugPrint << "--- debug " << (file ? file : "?") << ':' << line << " ---\n";
}

void pnt_PrettyPrint::EndDebug() {
    // An EndDebug with no open block leaves the depth at 0 instead of making it negative.
    if (g_depth > 0) --g_depth;
    pnt_debugPrint << "--- end debug ---" << std::endl;
}

int pnt_PrettyPrint::Depth() { return g_depth; }
