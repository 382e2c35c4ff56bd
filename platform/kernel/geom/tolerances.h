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

}  // namespace kernel_tol
