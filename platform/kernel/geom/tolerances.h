#pragma once
// The kernel layer's named tolerances (the policy is written down in TOLERANCES.md beside the
// kernel code). The modelling resolutions the callers set (SPAresabs, SPAresnor, SPAresfit) are
// variables in spa_values.h; the constants here are the fixed ones the algorithms compare with.

namespace kernel_tol {

// Parameters and angles in radians, absolute: whether a range makes a whole turn, whether a
// parameter lies on a range end, whether two directions are parallel. Set well below SPAresnor
// times any length the kernel models, and well above the rounding of a few operations on values
// of about 1.
constexpr double angle = 1e-9;

// Exact-equality tests that only have to absorb rounding: a scale factor of 1, an identity
// matrix, a vector of no length before it is normalised.
constexpr double rounding = 1e-12;

// Open CASCADE's confusion (Precision::Confusion()), for code that does not include the
// engine's headers: the least tolerance a converted vertex or edge gets.
constexpr double occ_confusion = 1e-7;

// A fixed linear tolerance, the default of SPAresabs, for engine calls and checks that must not
// follow the caller's resolution: curve and surface fits, classifications of points the engine
// made, coincidence of the engine's own vertices. Raising SPAresabs must not loosen them.
constexpr double linear = 1e-6;

// The relative accuracy of numerical integration (mass properties, areas) when the caller asks
// for none.
constexpr double integration = 1e-6;

// Guards against dividing by a value that is zero in all but rounding. Far below any quantity
// the kernel models, so they only catch an exact or an underflowed zero: division_guard for a
// value itself (a determinant, a squared length of a unit-sized vector), squared_guard for the
// square or product of two lengths.
constexpr double division_guard = 1e-300;
constexpr double squared_guard = 1e-30;

// The relative step below which an iteration (Newton, bisection) has converged: a few units in
// the last place of a double; a smaller step only repeats the rounding.
constexpr double converged = 1e-15;

}  // namespace kernel_tol
