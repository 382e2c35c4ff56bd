/*
 * Finds which surface parameter a face goes once round, and measures the face in terms of that
 * turn. One finder reads the surface's own parameter range, the other the winding of the boundary
 * loops in parameter space; both try u before v and write the turn only when they return true. The
 * turn's methods then evaluate through the face pointer it holds, so the face must outlive it.
 */
#include "tri/impl/tri_FaceTurn.h"

#include <algorithm>
#include <cmath>

#include "gml/impl/gml_FaceGI.h"

gsl_Point tri_FaceTurn::At(double a, double b) const {
    gsl_Point p;
    if (periodic == 0) face->EvaluatePositionAtUV(p, a, b);
    else face->EvaluatePositionAtUV(p, b, a);
    return p;
}

// Sums the chords of one whole period, so it comes out slightly under the true radius: six chords
// on a unit circle give 6 / (2 pi), about 0.955. At a pole it falls to zero.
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

double tri_FaceTurn::Across(double b) const {
    if (!(acrossPeriod > 0.0)) return b;
    // With bLow 5 and a period of 6, b = 1 gives 1 + 6 = 7.
    return bLow + (b - bLow) - acrossPeriod * std::floor((b - bLow) / acrossPeriod);
}

bool tri_FindTurn(const gml_FaceGI* face, tri_FaceTurn& turn) {
    double lo[2], hi[2];
    face->ParameterRangeUV(lo[0], hi[0], lo[1], hi[1]);
    for (int periodic = 0; periodic < 2; ++periodic) {
        double period = 0.0, other = 0.0;
        if (!(periodic == 0 ? face->ParamPeriodU(period) : face->ParamPeriodV(period)) || !(period > 0.0)) continue;
        // A range short of the period by up to a millionth of it still counts as whole.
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

namespace {

// How many times the loop goes round the parameter k of period p (rounded to a whole turn).
long Winding(const std::vector<gsl_Point>& uv, const std::vector<int>& loop, int k, double p) {
    double wind = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const gsl_Point &a = uv[static_cast<std::size_t>(loop[i])], &b = uv[static_cast<std::size_t>(loop[(i + 1) % loop.size()])];
        const double d = ((k == 0 ? b.X() : b.Y()) - (k == 0 ? a.X() : a.Y())) / p;
        // Each step is taken the short way round, within half a period: from 0.9 to 0.1 of a
        // period d is -0.8 and counts as +0.2. Neighbouring points must therefore lie less than
        // half a turn apart.
        wind += d - std::floor(d + 0.5);
    }
    return std::lround(wind);
}

}  // namespace

bool tri_FindBoundaryTurn(const gml_FaceGI* face, const std::vector<gsl_Point>& uv, const std::vector<std::vector<int>>& loops,
                          tri_FaceTurn& turn) {
    double lo[2], hi[2], period[2] = {0.0, 0.0};
    face->ParameterRangeUV(lo[0], hi[0], lo[1], hi[1]);
    const bool periodic[2] = {face->ParamPeriodU(period[0]) && period[0] > 0.0, face->ParamPeriodV(period[1]) && period[1] > 0.0};
    for (int k = 0; k < 2; ++k) {
        if (!periodic[k]) continue;
        const int across = 1 - k;
        bool once = false, other = false, more = false;
        for (const auto& loop : loops) {
            const long w = std::labs(Winding(uv, loop, k, period[k]));
            once = once || w == 1;
            more = more || w > 1;
            other = other || (periodic[across] && Winding(uv, loop, across, period[across]) != 0);
        }
        if (!once || more || other) continue;
        std::vector<double> b;
        for (const auto& loop : loops)
            for (int p : loop) b.push_back(across == 0 ? uv[static_cast<std::size_t>(p)].X() : uv[static_cast<std::size_t>(p)].Y());
        if (b.empty()) continue;
        double low = *std::min_element(b.begin(), b.end()), high = *std::max_element(b.begin(), b.end());
        if (periodic[across]) {
            // Round the period the values leave one widest gap: the range is the rest.
            const double q = period[across];
            for (double& x : b) x -= q * std::floor(x / q);
            std::sort(b.begin(), b.end());
            // The gap across the origin comes first: for 1, 2, 8, 9 with period 10 it is 2, the
            // inner gap of 6 beats it, and the range becomes 8 to 12.
            double gap = b.front() + q - b.back();
            low = b.front(), high = b.back();
            for (std::size_t i = 1; i < b.size(); ++i)
                if (b[i] - b[i - 1] > gap) gap = b[i] - b[i - 1], low = b[i], high = b[i - 1] + q;
        }
        // Points all at one value across span no band, so the other parameter is tried.
        if (!(high > low)) continue;
        turn = {face, k, period[k], lo[k], low, high, periodic[across] ? period[across] : 0.0};
        return true;
    }
    return false;
}
