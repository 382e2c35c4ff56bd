#pragma once
// The shared debug printer. Debug notes are written to pnt_debugPrint (standard error by
// default; a host or test may redirect it with rdbuf()). A block of notes is framed by
// pnt_PrettyPrint::StartDebug(file, line) and EndDebug().

#include "app/aio/aio_Streams.h"

extern aio_ostream pnt_debugPrint;

class pnt_PrettyPrint {
public:
    static void StartDebug(const char* file, int line);
    static void EndDebug();
    static int Depth();  // open blocks
};
