// Sanitizer settings of the test and fuzz programs of the sanitizer build (CAE_SANITIZE=ON; added
// to those programs by the build, never to the library). The environment's ASAN_OPTIONS,
// LSAN_OPTIONS and UBSAN_OPTIONS still override them.
//
// Leak detection is on. Open CASCADE is built without frame pointers: allocation stacks are
// unwound the slow way, so that the suppressions (Open CASCADE functions by name, in
// scripts/lsan-suppressions.txt) see the Open CASCADE frames.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=24:strict_string_checks=1";
}

extern "C" const char* __lsan_default_options() { return "suppressions=" CAE_LSAN_SUPPRESSIONS; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
