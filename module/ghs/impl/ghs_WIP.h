#pragma once
// The program's side of the GHS3D kit: the registry of named arrays that serves all of the
// kit's memory, and the kit's verbosity, interrupt, phase and fatal-stop callbacks (declared
// with the kit in tetkit/GHS_Kit.h). One kit run at a time, on the application's thread.

#include "tetkit/GHS_Kit.h"

// The registry's memory-failure flag: an allocation failed since the last clean-up.
bool ghs_MemoryFailure();
// Arrays registered now (for tests and reports).
int ghs_ArrayCount();
