/*
 * Samples the band's surface on a grid of steps round the turn and steps across, sums the chords
 * between neighbouring samples into cumulative lengths, and interpolates linearly in those sums to
 * go from parameters to plane lengths and back. Build fills both tables and has to succeed before
 * any other method is called, since the lookups index the tables and divide by their differences.
 */
#include "tri/impl/tri_BandPlane.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The fraction of the way t lies from its step k, of steps over [0, 1] (t taken round into it).
double Share(double t, int steps, int& k) {
    const double f = (t - std::floor(t)) * steps;
    // A tiny negative t can round to a full 1.0 above; the clamp then keeps the last step with a
    // share of 1, so k + 1 stays inside the table.
    k = std::clamp(static_cast<int>(f), 0, steps - 1);
    return f - k;
}

// The distance between two points of the table, as gsl_Point::GetDistance gives it.
double Apart(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

bool tri_BandPlane::Build(const tri_FaceTurn& band, std::string& why) {
    m_Band = band;
    // The surface's points of the table as bare coordinates: a gsl_Point draws an id of its own,
    // and a table holds some sixteen thousand of them.
    std::vector<std::array<double, 3>> at(static_cast<std::size_t>(kRound + 1) * (kAcross + 1));
    // Row kRound is the first circle again, a full period on, so the last step interpolates like
    // the others without wrapping its index.
    for (int i = 0; i <= kRound; ++i)
        for (int j = 0; j <= kAcross; ++j) {
            const gsl_Point q =
                band.At(band.aRef + band.period * i / kRound, band.bLow + (band.bHigh - band.bLow) * j / kAcross);
            at[static_cast<std::size_t>(i) * (kAcross + 1) + static_cast<std::size_t>(j)] = {q.X(), q.Y(), q.Z()};
        }
    auto p = [&](int i, int j) -> const std::array<double, 3>& {
        return at[static_cast<std::size_t>(i) * (kAcross + 1) + static_cast<std::size_t>(j)];
    };
    m_X.assign(kRound + 1, 0.0);
    m_A.assign(at.size(), 0.0);
    for (int i = 0; i <= kRound; ++i) {
        if (i > 0) {
            double step = 0.0;
            for (int c = 0; c < kCircles; ++c) {
                // With 256 steps and 9 circles, j runs 0, 32, 64 up to 256, so both edges of the
                // band count in the mean.
                const int j = c * kAcross / (kCircles - 1);
                step += Apart(p(i, j), p(i - 1, j)) / kCircles;
            }
            m_X[static_cast<std::size_t>(i)] = m_X[static_cast<std::size_t>(i - 1)] + step;
        }
        for (int j = 1; j <= kAcross; ++j)
            m_A[static_cast<std::size_t>(i) * (kAcross + 1) + static_cast<std::size_t>(j)] = Column(i, j - 1) + Apart(p(i, j), p(i, j - 1));
    }
    // StepAt searches m_X as a sorted table and divides by its steps, so each must be strictly
    // positive; the negated test rejects NaN too.
    for (int i = 1; i <= kRound; ++i)
        if (!(m_X[static_cast<std::size_t>(i)] > m_X[static_cast<std::size_t>(i - 1)])) {
            why = "its circles round the turn stand still along it";
            return false;
        }
    // One positive length is enough: columns of no width, as at a pinch, are accepted.
    if (std::none_of(m_A.begin(), m_A.end(), [](double a) { return a > 0.0; })) {
        why = "its surface does not move across its turn";
        return false;
    }
    return true;
}

double tri_BandPlane::XAt(double t) const {
    int k = 0;
    const double f = Share(t, kRound, k);
    return m_X[static_cast<std::size_t>(k)] + f * (m_X[static_cast<std::size_t>(k + 1)] - m_X[static_cast<std::size_t>(k)]);
}

double tri_BandPlane::YAt(double t, double b) const {
    int i = 0;
    const double f = Share(t, kRound, i);
    const double s = std::clamp((m_Band.Across(b) - m_Band.bLow) / (m_Band.bHigh - m_Band.bLow), 0.0, 1.0) * kAcross;
    const int j = std::min(static_cast<int>(s), kAcross - 1);
    // Interpolates across within each of the two neighbouring columns first, then between them
    // round the turn.
    auto along = [&](int c) { return Column(c, j) + (s - j) * (Column(c, j + 1) - Column(c, j)); };
    return along(i) + f * (along(i + 1) - along(i));
}

int tri_BandPlane::StepAt(double x, double& f) const {
    const double turn = Turn();
    const double w = x - turn * std::floor(x / turn);
    const auto after = std::upper_bound(m_X.begin(), m_X.end(), w);
    // The entry before the first one greater than w starts the step; if w rounds up to the whole
    // turn, the clamp gives the last step.
    const int i = std::clamp(static_cast<int>(after - m_X.begin()) - 1, 0, kRound - 1);
    const double x0 = m_X[static_cast<std::size_t>(i)], x1 = m_X[static_cast<std::size_t>(i + 1)];
    f = std::clamp((w - x0) / (x1 - x0), 0.0, 1.0);
    return i;
}

double tri_BandPlane::WidthAt(double x) const {
    double f = 0.0;
    const int i = StepAt(x, f);
    return Column(i, kAcross) + f * (Column(i + 1, kAcross) - Column(i, kAcross));
}

gsl_Point tri_BandPlane::ToFace(double x, double y) const {
    double f = 0.0;
    const int i = StepAt(x, f);
    // The column across at that place, between the tables' two; y found along it.
    auto column = [&](int j) { return Column(i, j) + f * (Column(i + 1, j) - Column(i, j)); };
    double s = 0.0;
    const double width = column(kAcross);
    // At a pinch there is no length to divide, so s stays 0 and the point is taken at bLow.
    if (width > 0.0) {
        const double h = std::clamp(y, 0.0, width);
        int j = 0;
        while (j < kAcross - 1 && column(j + 1) < h) ++j;
        const double y0 = column(j), y1 = column(j + 1);
        s = j + (y1 > y0 ? std::clamp((h - y0) / (y1 - y0), 0.0, 1.0) : 0.0);
    }
    return m_Band.At(m_Band.aRef + m_Band.period * (i + f) / kRound, m_Band.bLow + (m_Band.bHigh - m_Band.bLow) * s / kAcross);
}
