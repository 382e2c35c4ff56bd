#pragma once
// A face's turn round its surface, for the roads that mesh it off its parameter plane: the
// parameter that goes once round (0 u, 1 v) with its period and the angle's origin, the other's
// range across, and the face's points and circles in those terms.
#include "app/gsl/gsl_Point.h"

class gml_FaceGI;

struct tri_FaceTurn {
    const gml_FaceGI* face = nullptr;
    int periodic = 0;
    double period = 0.0, aRef = 0.0, bLow = 0.0, bHigh = 0.0;

    // The face's point at the parameter a round the turn and b across it.
    gsl_Point At(double a, double b) const;
    // The length round the turn at b over 2 pi (from chords): the circle's radius there.
    double CircleRadius(double b, int chords) const;
};

// The parameter that spans its whole period while the other does not close, with the other's
// range across; false for a face that does not go once round its surface so.
bool tri_FindTurn(const gml_FaceGI* face, tri_FaceTurn& turn);
