// Precompiled for every benchmark program: Google Benchmark, the standard headers and the Open
// CASCADE headers of the benchmarks that run the engine beside our layers. Each benchmark is a
// program of one source, so without it every program parses these headers again.
#include <benchmark/benchmark.h>

#include "kernel.h"
