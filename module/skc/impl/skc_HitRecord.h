#pragma once
// skc_HitRecord: what a pick or pre-selection of the sketch display found: its kind (the pick mask
// bits: 1 vertex, 2 curve, 4 dimension, 8 point, 16 constraint), the id, the position in sketch
// coordinates, the owning curve and the flavour of a temporary line that was snapped to.
#include <climits>

#include "app/gsl/gsl_Point.h"

struct skc_HitRecord {
    static constexpr int kFreePoint = INT_MAX;  // the index of the free cursor point
    unsigned type = 1;
    int index = -1;
    gsl_Point point;
    int owner = -1;
    int flavor = 0;
};
