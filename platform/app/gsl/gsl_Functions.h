#pragma once
// Free functions of the core-geometry library: real comparisons and small constructions.
// A tolerance argument below 0 stands for the geometric tolerance (gsl_Util::GetTolerance()).

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

// |a - b| <= tol.
bool gsl_RealEqual(double a, double b, double tol = -1.0);
// |a - b| <= tol * max(|a|, |b|), and absolute within tol when both are below 1.
bool gsl_RealRelEqual(double a, double b, double tol = -1.0);
// Equal after rounding both to `digits` significant digits.
bool gsl_RealEqualDig(double a, double b, int digits);
// `value` rounded to `digits` significant digits.
double gsl_RoundFloat(double value, int digits);
// Element-wise gsl_RealEqual of two arrays of n reals.
bool gsl_RealArrEqual(const double* a, const double* b, int n, double tol = -1.0);

bool gsl_PointsAreCoincident(const gsl_Point& a, const gsl_Point& b, double tol = -1.0);
// True when c lies on the line through a and b (or two of the points coincide).
bool gsl_ThreePointsColinear(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c, double tol = -1.0);
// The unit normal (b - a) x (c - a); false (normal zero) for collinear points.
bool gsl_NormalToThreePoints(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c, gsl_Vector& normal);
// The circle through three points: centre, radius and the unit normal of its plane; false for
// collinear points.
bool gsl_ComputeCircumCircle(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c, gsl_Point& center,
                             double& radius, gsl_Vector& normal);
