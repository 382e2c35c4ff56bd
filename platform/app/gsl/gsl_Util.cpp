/*
 * Holds the tolerances in one singleton table, filled from kDefaults and read, changed or restored
 * through static functions. A changed value affects every later reader until it is set again or
 * reset.
 */
#include "app/gsl/gsl_Util.h"

namespace {
// Must list all 15 values in index order; a shorter list would compile and leave zeros at the end.
constexpr double kDefaults[gsl_Util::kCount] = {1e-6, 1e-8, 1e-10, 1e-8, 1e-6, 0.01, 0.005, 0.001, 0.0005, 0.0001,
                                                 // normal angles of the levels; 15 is the kernel's
                                                 // standard display refinement
                                                 30, 20, 15, 10, 5};
}

gsl_Util::gsl_Util() {
    for (int i = 0; i < kCount; ++i) m_Tol[i] = kDefaults[i];
}

double gsl_Util::GetTolerance() { return omi_Singleton<gsl_Util>::Instance().m_Tol[0]; }

double gsl_Util::GetTolerance(int i) { return omi_Singleton<gsl_Util>::Instance().Value(i); }

void gsl_Util::SetTolerance(int i, double value) {
    if (i >= 0 && i < kCount) omi_Singleton<gsl_Util>::Instance().m_Tol[i] = value;
}

void gsl_Util::ResetTolerances() {
    gsl_Util& u = omi_Singleton<gsl_Util>::Instance();
    for (int i = 0; i < kCount; ++i) u.m_Tol[i] = kDefaults[i];
}
