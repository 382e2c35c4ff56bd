#pragma once
// How two straight lines (point and direction references) lie to each other, within the
// geometric tolerance: parallel (same or opposite direction), or skew (neither parallel nor
// meeting). A degenerate direction is parallel to nothing and skew to nothing.
class gsl_StLine;

bool gsl_LinesAreParallel(const gsl_StLine& a, const gsl_StLine& b);
bool gsl_LinesAreSkew(const gsl_StLine& a, const gsl_StLine& b);
// The shortest distance between the two lines (between a point of b and the line a when they
// are parallel); 0 for a degenerate direction.
double gsl_LinesDistance(const gsl_StLine& a, const gsl_StLine& b);
