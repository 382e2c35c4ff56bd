#pragma once
// The main job's old-sketch section step: the plate outline with its round hole drawn as an old
// sketch, taken as a section and covered as a sheet, then stored in a model database file.

#include <utility>
#include <vector>

// Draws the outline through the corners and the hole, takes the section (the outline enclosure
// 0, the hole 1) and its shell, prints the sheet's area beside the outline's minus the hole's and
// partitions the sheet as the hand-built plates are. Then writes the sketch to a model database
// file, reads it back and prints both sketches' counts and time stamps. True when the section,
// the areas, the partition and the read-back all hold.
bool RunPlateSection(const std::vector<std::pair<double, double>>& corners, const std::pair<double, double>& hole,
                     double holeRadius);
