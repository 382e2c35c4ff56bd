/*
 * Classifies two infinite lines by their directions and measures the gap between them. Each
 * function first turns away directions shorter than the geometric tolerance, since they define no
 * line; the skew test then builds on the other two functions.
 */
#include "app/gsl/gsl_LineRelations.h"

#include <cmath>

#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"

namespace {
bool Degenerate(const gsl_Vector& d) { return d.Length() < gsl_Util::GetTolerance(); }
}  // namespace

bool gsl_LinesAreParallel(const gsl_StLine& a, const gsl_StLine& b) {
    if (Degenerate(a.Direction()) || Degenerate(b.Direction())) return false;
    return a.Direction().IsOn(b.Direction());
}

double gsl_LinesDistance(const gsl_StLine& a, const gsl_StLine& b) {
    const gsl_Vector& da = a.Direction();
    const gsl_Vector& db = b.Direction();
    if (Degenerate(da) || Degenerate(db)) return 0.0;
    const gsl_Vector between(a.PointOn(), b.PointOn());
    if (da.IsOn(db)) {
        const gsl_Vector u = da.NormalizedCopy();
        // Removes the part of the offset that runs along the line; the remainder is the
        // perpendicular gap.
        const gsl_Vector across = between - u * between.Dot(u);
        return std::sqrt(across.SquaredLength());
    }
    const gsl_Vector n = da.Cross(db);
    // Projects the offset on the common normal. The parallel case has already returned, so n is
    // not expected to vanish here.
    return std::fabs(between.Dot(n)) / std::sqrt(n.SquaredLength());
}

bool gsl_LinesAreSkew(const gsl_StLine& a, const gsl_StLine& b) {
    if (Degenerate(a.Direction()) || Degenerate(b.Direction()) || gsl_LinesAreParallel(a, b)) return false;
    return gsl_LinesDistance(a, b) > gsl_Util::GetTolerance();
}
