#pragma once
// The main job's old-sketch step: the outline of a planar plate drawn as an old sketch.

#include <utility>
#include <vector>

// Builds an old sketch of the closed outline through the corners with the sketch's creations (one
// line per side, the lines sharing their corner vertices), prints its grid size, counts and ids, moves the first corner
// and prints the ends of its two lines before and after. Then adds the circle of the round hole
// and an arc, turns every geometry into a kernel edge and prints each edge's length beside the
// curve's own. Last it dimensions the plate (the length of its upper side, the height of its
// right side, the radius of the hole, the angle at its lower right corner), prints each label and
// text point, and counts the interesting points of each kind in mode 1. Then it rounds the corner
// at (92, 20) with a blend of radius 2, prints the blend's centre and the trimmed lines' ends, sets
// the undo mark, deletes the hole and undoes that, printing the visible counts at each step. Then
// it dimensions the hole's centre horizontally from the first corner and moves the hole to a new
// value of that dimension, and in a second sketch breaks two crossing lines and trims one piece.
// True when both lines followed the corner, every length agrees, every dimension gave its label,
// the blend sits where it should, the hole came back, moved to the new value, and the break and
// trim left the expected counts.
bool RunPlateSketch(const std::vector<std::pair<double, double>>& corners, const std::pair<double, double>& hole,
                    double holeRadius);
