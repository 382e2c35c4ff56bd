#pragma once
// Tolerances of the core-geometry library, held by a singleton (omi_Singleton<gsl_Util>).
// Index 0 is the geometric tolerance (gsl_Util::GetTolerance()); 1 and 3 are parameter
// tolerances; 2 a fine numeric tolerance; 4 the angular tolerance; 5 + i the chord tolerance of
// faceting level i (i = 0..kFacetLevels-1); 5 + kFacetLevels + i the normal angle (degrees) of the
// faceting refinement of level i. The refinement takes an angle, not a length: a chord length
// handed over as degrees (0.001 at level 2) would facet a part's display some fifteen times
// finer than the level means.

#include "app/omi/omi_Singleton.h"

class gsl_Util : public omi_SingletonBase<gsl_Util> {
public:
    static constexpr int kFacetLevels = 5;
    static constexpr int kCount = 5 + 2 * kFacetLevels;
    // Position of the normal angle of faceting level 0.
    static constexpr int kFacetAngles = 5 + kFacetLevels;

    gsl_Util();

    // The geometric tolerance of the singleton.
    static double GetTolerance();
    // Tolerance number i (0 when out of range).
    static double GetTolerance(int i);
    static void SetTolerance(int i, double value);
    // Restores the defaults.
    static void ResetTolerances();

    double Value(int i) const { return (i >= 0 && i < kCount) ? m_Tol[i] : 0.0; }

private:
    double m_Tol[kCount];
};
