// Sanitizer settings of the kernel and reader suites: allocation stacks are unwound the slow way,
// through Open CASCADE's frames, so that the suppressions (Open CASCADE functions by name, in
// scripts/lsan-suppressions.txt) see the engine's own frames and a leak of an engine object made
// by our code is still reported.
#define CAE_FAST_UNWIND 0
#define CAE_MALLOC_CONTEXT 10
#include "sanitizer_options.cc"
