#pragma once
// Helpers shared by the source files of msh_PolyCurve (not for use outside the module).

#include <cstddef>

#include "app/mem/mem_Alloc.h"

class gsl_Point;

namespace msh_polycurve {

constexpr double kPointTol = 1e-8;    // coincident end points join
constexpr double kNormTol = 1e-4;     // single precision of the normalised lookups

[[noreturn]] void Fail(const char* reason, int line);

template <class T>
T* NewArray(int n) {
    return n > 0 ? static_cast<T*>(mem_Malloc(sizeof(T) * static_cast<std::size_t>(n))) : nullptr;
}

double* NewPoint(const gsl_Point& p);

}  // namespace msh_polycurve
