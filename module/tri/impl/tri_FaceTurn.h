#pragma once
// A face's turn round its surface, for the roads that mesh it off its parameter plane: the
// parameter that goes once round (0 u, 1 v) with its period and the angle's origin, the other's
// range across, and the face's points and circles in those terms.
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_FaceGI;

struct tri_FaceTurn {
    const gml_FaceGI* face = nullptr;
    int periodic = 0;
    double period = 0.0, aRef = 0.0, bLow = 0.0, bHigh = 0.0;
    // The period across when that parameter is periodic too (0: not): b is then taken into
    // [bLow, bLow + acrossPeriod).
    double acrossPeriod = 0.0;

    // The face's point at the parameter a round the turn and b across it.
    gsl_Point At(double a, double b) const;
    // The length round the turn at b over 2 pi (from chords): the circle's radius there.
    double CircleRadius(double b, int chords) const;
    // The parameter across brought into the face's range when it is periodic.
    double Across(double b) const;
};

// The parameter that spans its whole period while the other does not close, with the other's
// range across; false for a face that does not go once round its surface so.
bool tri_FindTurn(const gml_FaceGI* face, tri_FaceTurn& turn);

// The turn as the face's boundary shows it, for a surface whose own parameter range says
// nothing of the face's (a surface of revolution or a spline closed both ways, trimmed to a
// band): the periodic parameter some loop winds once round while none winds round the other,
// the range across that the boundary points span (past the period's origin where they do).
// uv: the points' parameters. False for a face no loop of which goes round so.
bool tri_FindBoundaryTurn(const gml_FaceGI* face, const std::vector<gsl_Point>& uv, const std::vector<std::vector<int>>& loops,
                          tri_FaceTurn& turn);
