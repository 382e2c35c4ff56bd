#pragma once
// One entry of the sketch's interesting-point table: a point the interactive tools snap to and
// trimming and the profile checks work from. Never stored.

#include "app/gsl/gsl_Point.h"

class ske_Geom;

enum ske_IPKind : int {
    EXTENSION_POINT = 0,
    INTERSECTION_POINT = 1,
    MID_POINT = 2,
    END_POINT = 3,
    PROFILE_POINT = 5,
};

struct ske_InterestingPoint {
    gsl_Point point;
    int id = 0;  // negative while it exists; not stable across a recalculation
    int kind = END_POINT;
    gsl_Point secondPoint;  // EXTENSION_POINT: the end that would have to be extended
    ske_Geom* geomA = nullptr;
    ske_Geom* geomB = nullptr;
};
