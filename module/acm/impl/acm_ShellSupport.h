#pragma once
// Steps shared by the tool-shell operations of acm_Shell (for its source files only): abandoning
// an operation with a stored message, the debug level tests, and the last steps of every cutting
// tool (cover the wire, make it a sheet).

#include "kernel/kernel_base.h"
#include "kernel/geom/spa_values.h"

class BODY;
class FACE;

namespace acm_shell {

inline constexpr double kPi = 3.141592653589793;

inline double Radians(double degrees) { return degrees * kPi / 180.0; }

// Stores the message and abandons the operation running in the innermost bracket.
[[noreturn]] void Abandon(const char* message);
// Stores the message, then the kernel error of the outcome, and abandons.
[[noreturn]] void Abandon(const char* message, const outcome& result);
// Abandons with the message (and the kernel error) when the outcome failed.
inline void Require(const outcome& result, const char* message) {
    if (!result.ok()) Abandon(message, result);
}
// Abandons with the message alone when the outcome failed.
inline void RequireMessageOnly(const outcome& result, const char* message) {
    if (!result.ok()) Abandon(message);
}

bool DebugLevelIs(int level);

// The length of the diagonal of the face's box; abandons without a message when the box
// cannot be had.
double FaceSize(FACE* face);

// Covers the closed wire of the body with the kernel's own surface into exactly one face and
// turns the body into a sheet; coverMessage is stored (with the kernel error) when the cover
// fails.
void CoverIntoSheet(BODY* wire, const char* coverMessage);

// The unit vector of v, zero when v is (nearly) zero.
SPAvector UnitOrZero(const SPAvector& v);

}  // namespace acm_shell
