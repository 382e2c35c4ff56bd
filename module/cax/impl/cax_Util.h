#pragma once
// Fixed tolerances of the flat interface and the small comparisons built on them.

#include "cax/impl/cax_Types.h"

// 1e-6, the kernel's default positional resolution; fixed: it does not follow a changed kernel
// resolution.
double cax_Util_Get_LinTol();
double cax_Util_Get_LinTolSq();  // its square, to compare squared distances without a root
double cax_Util_Get_AngTol();    // 1e-10, angular tolerance
double cax_Util_Get_CrvTol();    // 1e-4, curve tolerance
double cax_Util_Get_FitTol();    // 1e-3, fitting tolerance
double cax_Util_Get_MaxTol();    // 1.0, maximum tolerance

// True when |a - b| <= tol.
bool cax_RealEqual(double a, double b, double tol);

// True when x and y each differ by at most the linear tolerance and the squared distance
// (all three coordinates) is below 1e-12.
bool cax_Util_CoincidentPoints(cax_Point a, cax_Point b);
