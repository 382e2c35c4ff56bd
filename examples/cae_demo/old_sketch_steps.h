#pragma once
// The main job's old-sketch step: the outline of a planar plate drawn as an old sketch.

#include <utility>
#include <vector>

// Builds an old sketch of the closed outline through the corners (one line per side, the lines
// sharing their corner vertices), prints its grid size, counts and ids, moves the first corner
// and prints the ends of its two lines before and after. Then adds the circle of the round hole
// and an arc, turns every geometry into a kernel edge and prints each edge's length beside the
// curve's own. True when both lines followed the corner and every length agrees.
bool RunPlateSketch(const std::vector<std::pair<double, double>>& corners, const std::pair<double, double>& hole,
                    double holeRadius);
