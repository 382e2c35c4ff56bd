#pragma once
// What the real-parts tests share: a body saved and restored through a file, and a body's
// figures (volume, counts, the check's faults). The engine's volume of a shape's solids is
// step_parts::solids_volume.

#include <TopoDS_Shape.hxx>

class BODY;

namespace part_measures {

// The body saved (text or binary) and restored; the restored body, or null (a failed save or
// restore is a test failure).
BODY* round_trip(BODY* b, bool text);

struct figures {
    double volume = 0.0;
    int faces = 0, edges = 0, vertices = 0, faults = 0;
};
figures figures_of(BODY* b);
// The same counts and faults, and the volume to rel of the wanted one.
void expect_same(const figures& got, const figures& want, double rel);

}  // namespace part_measures
