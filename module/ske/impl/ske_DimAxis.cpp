// The geometry of a distance measured along one axis of the sketch (ske_dim::AxisDim): the
// horizontal and the vertical dimension are the same construction with the axes exchanged.
#include <algorithm>
#include <cmath>

#include "ske/impl/ske_Dim.h"

using ske_dim::AxisDim;

// Returns 1 when the text's C value exceeds that of both vertices, -1 when it is below both, and 0
// when it lies between them or equals either, because the tests are strict.
int AxisDim::TextSide(const gsl_Point& s, const gsl_Point& e, const gsl_Point& t) const {
    const double cs = C(s), ce = C(e), ct = C(t);
    if (ct > cs && ct > ce) return 1;
    if (ct < cs && ct < ce) return -1;
    return 0;
}

// Distance from the text to the nearer vertex, in the form Place adds back. With C values 2 and 6
// and the text at 10 it is min(8, 4) = 4, and Place returns to 6 + 4 = 10.
double AxisDim::SideOffset(int side, const gsl_Point& s, const gsl_Point& e, const gsl_Point& t) const {
    const double cs = C(s), ce = C(e), ct = C(t);
    if (side > 0) return std::min(ct - cs, ct - ce);
    if (side < 0) return std::min(cs - ct, ce - ct);
    return 0.0;
}

// Side 0 leaves the text's C value alone and ignores the offset; only the A value is centred.
double AxisDim::Place(int side, double offset, const gsl_Point& s, const gsl_Point& e, gsl_Point& t) const {
    SetA(t, (A(s) + A(e)) / 2.0);
    if (side > 0) SetC(t, std::max(C(s), C(e)) + offset);
    if (side < 0) SetC(t, std::min(C(s), C(e)) - offset);
    return std::fabs(A(e) - A(s));
}

void AxisDim::DimensionLine(double size, const gsl_Point& s, const gsl_Point& e, const gsl_Point& t,
                            gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                            gsl_Point& alignmentRef) const {
    const double s3 = size / 3.0;
    const double ct = C(t);
    lineStart = At(A(s), ct);
    lineEnd = At(A(e), ct);
    textAnchor = At(A(t), ct - C(s) > 0.0 ? ct + s3 : ct - s3);
    alignmentRef = At(A(t), C(s));
}

void AxisDim::WitnessLines(double size, const gsl_Point& s, const gsl_Point& e, const gsl_Point& t, gsl_Point& a1,
                           gsl_Point& a2, gsl_Point& b1, gsl_Point& b2) const {
    const double s3 = size / 3.0;
    const double ct = C(t);
    // Each vertex gets its own sign, so text between the two sends their witness lines opposite
    // ways.
    const double c = ct - C(s) > 0.0 ? s3 : -s3;
    const double f = ct - C(e) > 0.0 ? s3 : -s3;
    a1 = At(A(s), C(s) + c);
    a2 = At(A(s), ct + c);
    b1 = At(A(e), ct + f);
    b2 = At(A(e), C(e) + f);
}

gsl_Vector ske_dim::ArrowAlong(const gsl_Point& s, const gsl_Point& e, const gsl_Point& end,
                               const gsl_Vector& direction) {
    const double ds = (end.X() - s.X()) * (end.X() - s.X()) + (end.Y() - s.Y()) * (end.Y() - s.Y());
    const double de = (end.X() - e.X()) * (end.X() - e.X()) + (end.Y() - e.Y()) * (end.Y() - e.Y());
    // A point equally far from both vertices keeps the direction unreversed.
    return ds < de ? gsl_Vector(-direction.GetX(), -direction.GetY(), -direction.GetZ()) : direction;
}
