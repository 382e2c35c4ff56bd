// Distances from an edge to the edges of other parts (placed by a transform) and to points, on
// the polylines of the edges.
#include <limits>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/gsl/gsl_DirectionalDistance.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Util.h"
#include "gml/impl/gml_CoedgeGI.h"

namespace {

// The chord tolerance of an edge's polyline, in proportion to its length.
constexpr double kChordPerLength = 0.0006;

// The result is empty when the kernel gives no facets. The callers then have no segments to
// compare, because they loop while i + 1 is below the size.
std::vector<gsl_Point> Polyline(const gml_CoedgeGI& coedge, double tol) {
    cls_xo1DArrayList<gsl_Point> points;
    coedge.GetFacets(tol, points);
    return points.Items();
}

// The points are taken by value, so the transform changes this copy alone.
std::vector<gsl_Point> Mapped(std::vector<gsl_Point> points, const gsl_Matrix& m) {
    for (gsl_Point& p : points) p.Transform(m);
    return points;
}

}  // namespace

bool gml_CoedgeGI::GetDirectionalDistance(const gml_CoedgeGI& other, const gsl_Vector& dir, const gsl_Matrix& m,
                                          const bool* flags, double& dist, gsl_Point* point) const {
    // Each polyline gets a chord tolerance from its own edge's length: an edge of length 100 is
    // faceted to 0.06. Only the other edge is moved by m; this one stays in its own coordinates.
    const std::vector<gsl_Point> mine = Polyline(*this, kChordPerLength * EdgeLength());
    const std::vector<gsl_Point> theirs = Mapped(Polyline(other, kChordPerLength * other.EdgeLength()), m);
    bool any = false;
    // Every segment of one polyline meets every segment of the other. dist and point are handed to
    // each call in turn, and this loop compares nothing itself; the result tells whether at least
    // one pair gave a distance.
    for (std::size_t i = 0; i + 1 < mine.size(); ++i)
        for (std::size_t j = 0; j + 1 < theirs.size(); ++j)
            if (gsl_InPlaneSegSegMinDirectionalDist(dir, mine[i], mine[i + 1], theirs[j], theirs[j + 1], flags, 0, point,
                                                    dist))
                any = true;
    return any;
}

void gml_CoedgeGI::GetMinimumDistance(const gml_CoedgeGI& other, const gsl_Matrix& m, gsl_Segment& shortest) const {
    const double tol = kChordPerLength * EdgeLength();   // one tolerance for both polylines
    const std::vector<gsl_Point> mine = Polyline(*this, tol);
    const std::vector<gsl_Point> theirs = Mapped(Polyline(other, tol), m);
    const double pointTol = gsl_Util::GetTolerance(0);
    // The start value lets the first pair win. If either polyline has fewer than two points there
    // is no pair, and shortest keeps what the caller passed.
    double best = std::numeric_limits<double>::max();
    gsl_Segment found;
    for (std::size_t i = 0; i + 1 < mine.size(); ++i) {
        const gsl_Segment here(mine[i], mine[i + 1]);
        for (std::size_t j = 0; j + 1 < theirs.size(); ++j) {
            // found is overwritten for each pair, so it is copied to shortest only when the
            // distance improves.
            const double d = here.GetDistance(gsl_Segment(theirs[j], theirs[j + 1]), found);
            if (d < best) {
                best = d;
                shortest = found;
            }
            // Edges closer than the point tolerance count as touching, which ends the search
            // before all pairs are tried.
            if (best < pointTol) return;
        }
    }
}

void gml_CoedgeGI::GetMinimumDistance(const gsl_Point& p, const gsl_Matrix& m, gsl_Segment& shortest) const {
    const std::vector<gsl_Point> mine = Polyline(*this, kChordPerLength * EdgeLength());
    // The point is moved by m and this edge is not, so the segment found lies in the edge's
    // coordinates.
    const gsl_Point q = m.Transform(p);
    const double pointTol = gsl_Util::GetTolerance(0);
    double best = std::numeric_limits<double>::max();
    gsl_Point foot;
    for (std::size_t i = 0; i + 1 < mine.size(); ++i) {
        const double d = q.GetDistance(gsl_Segment(mine[i], mine[i + 1]), foot);
        if (d < best) {
            best = d;
            // The segment runs from the foot on this edge to the transformed point.
            shortest.Set(foot, q);
        }
        if (best < pointTol) return;
    }
}
