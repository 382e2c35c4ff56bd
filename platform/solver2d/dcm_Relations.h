#pragma once
// Residuals of the relation kinds over the parameters of the geometry they tie. Every residual
// is written once, over a scalar type: plain doubles give the value, forward-mode dual numbers
// give exact derivatives column by column (the parameters of one relation are few).

#include <cmath>
#include <vector>

namespace dcm {

struct Geom;

struct Dual {
    double v = 0, d = 0;
    Dual() = default;
    Dual(double value) : v(value) {} // NOLINT: a constant is a dual with no derivative
    Dual(double value, double derivative) : v(value), d(derivative) {}
};
inline Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
inline Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
inline Dual operator-(Dual a) { return {-a.v, -a.d}; }
inline Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
inline Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
inline Dual sin(Dual a) { return {std::sin(a.v), a.d * std::cos(a.v)}; }
inline Dual cos(Dual a) { return {std::cos(a.v), -a.d * std::sin(a.v)}; }
// The derivative of the root at 0 is taken as 0: a zero distance has no direction, and the
// solver must not see an infinite slope there.
inline Dual sqrt(Dual a) {
    const double r = std::sqrt(a.v);
    return {r, r > 0 ? a.d / (2 * r) : 0.0};
}
inline double Val(double a) { return a; }
inline double Val(Dual a) { return a.v; }

// A relation as the residuals see it: the kinds of its geometry and where each one's
// parameters start in the local vector, then the help parameters and the value.
struct RelView {
    int kind = 0;
    int ng = 0;
    int gk[4] = {0, 0, 0, 0};
    int at[4] = {0, 0, 0, 0};
    double anchor[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}}; // lines: offsets are from here
    const Geom* geom[4] = {nullptr, nullptr, nullptr, nullptr}; // splines read knots here
    int help[2] = {-1, -1};   // local index of the help parameter of geometry 0 and 1, or -1
    int valueAt = -1;         // local index of the value when a variable carries it
    double value = 0;
    bool directed = false;
    double dir[2] = {1, 0};
    double sense = 1;
};

// Rows a relation of this kind over these geometry kinds gives, 0 when the solver cannot solve
// the pairing; help0 and help1 say whether a help parameter rides on geometry 0 or 1.
int RowCount(int kind, int ng, const int* gk, bool help0, bool help1);
int RowCount(const RelView& r);
// Whether the pairing needs a help parameter on geometry `which` (a point on an ellipse or a
// spline), and whether it takes one the caller makes (a point on a circle too).
bool NeedsHelp(int kind, int ng, const int* gk, int which);
bool AcceptsHelp(int kind, int ng, const int* gk, int which);
// Whether the residual depends on a side or sense fixed when first solved.
bool HasSense(int kind, int ng, const int* gk);
// The side or sense of the current configuration.
double CaptureSense(const RelView& r, const double* x);
// A starting help value: the parameter of the point of the curve nearest the point.
double PlaceHelp(const RelView& r, const double* x, int which);

template <class T> void Residual(const RelView& r, const T* x, T* out);

} // namespace dcm
