#pragma once
// What the source files of gml_Functions.h share (not for use outside the module).

namespace gml_functions {

// The most steps a walk round a partner ring or a loop takes: a broken ring ends the walk.
constexpr int kMaxWalk = 1000000;

}  // namespace gml_functions
