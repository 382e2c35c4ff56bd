// Sanitizer settings of the test and fuzz programs of the sanitizer build (CAE_SANITIZE=ON; added
// to those programs by the build, never to the library). The environment's ASAN_OPTIONS,
// LSAN_OPTIONS and UBSAN_OPTIONS still override them.
//
// Leak detection is on. Allocation stacks are unwound by frame pointers: our code keeps them, so
// our own leaks show with their stacks. Open CASCADE is built without frame pointers, so a stack
// that enters it ends at its allocator; such allocations are suppressed here and left to the
// kernel suites, which unwind through the engine (sanitizer_options_precise.cc).
#ifndef CAE_FAST_UNWIND
#define CAE_FAST_UNWIND 1
#endif
// Frames kept per allocation. Unwinding through the engine costs time in proportion to the depth,
// and the engine frames the suppressions name lie within the first few; ten frames still show
// where in our code a leaked block was made.
#ifndef CAE_MALLOC_CONTEXT
#define CAE_MALLOC_CONTEXT 24
#endif

#define CAE_STR2(x) #x
#define CAE_STR(x) CAE_STR2(x)

extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:fast_unwind_on_malloc=" CAE_STR(CAE_FAST_UNWIND)
           ":malloc_context_size=" CAE_STR(CAE_MALLOC_CONTEXT) ":strict_string_checks=1";
}

extern "C" const char* __lsan_default_options() { return "suppressions=" CAE_LSAN_SUPPRESSIONS; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
