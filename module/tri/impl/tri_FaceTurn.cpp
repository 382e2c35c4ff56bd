#include "tri/impl/tri_FaceTurn.h"

#include <cmath>

#include "gml/impl/gml_FaceGI.h"

gsl_Point tri_FaceTurn::At(double a, double b) const {
    gsl_Point p;
    if (periodic == 0) face->EvaluatePositionAtUV(p, a, b);
    else face->EvaluatePositionAtUV(p, b, a);
    return p;
}

double tri_FaceTurn::CircleRadius(double b, int chords) const {
    double around = 0.0;
    gsl_Point last = At(aRef, b);
    for (int k = 1; k <= chords; ++k) {
        const gsl_Point p = At(aRef + period * k / chords, b);
        around += p.GetDistance(last);
        last = p;
    }
    return around / (2.0 * M_PI);
}

bool tri_FindTurn(const gml_FaceGI* face, tri_FaceTurn& turn) {
    double lo[2], hi[2];
    face->ParameterRangeUV(lo[0], hi[0], lo[1], hi[1]);
    for (int periodic = 0; periodic < 2; ++periodic) {
        double period = 0.0, other = 0.0;
        if (!(periodic == 0 ? face->ParamPeriodU(period) : face->ParamPeriodV(period)) || !(period > 0.0)) continue;
        if (hi[periodic] - lo[periodic] < (1.0 - 1e-6) * period) continue;
        const int across = 1 - periodic;
        // Across the turn the face must not close as well (a whole torus).
        if ((across == 0 ? face->ParamPeriodU(other) : face->ParamPeriodV(other)) && other > 0.0 &&
            hi[across] - lo[across] >= (1.0 - 1e-6) * other)
            continue;
        turn = {face, periodic, period, lo[periodic], lo[across], hi[across]};
        return true;
    }
    return false;
}
