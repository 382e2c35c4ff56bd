#pragma once
// The main job's display step of the old sketch: the plate drawn and picked through the sketch's
// display object.

#include <utility>
#include <vector>

// Builds the plate's old sketch (the outline through the corners, the round hole, the length of
// its upper side and the height of its right side dimensioned), drafts it into the recording
// renderer under a camera that frames its display box, writes the recording as an SVG picture
// in the temporary folder (its path printed) and prints the recorded primitives by kind. Then,
// with the cursor over the first corner, pre-selects and picks a vertex and prints the kind and
// id of the hit. True when the picture was written and the pick found the corner's vertex.
bool RunPlateDisplay(const std::vector<std::pair<double, double>>& corners, const std::pair<double, double>& hole,
                     double holeRadius);
