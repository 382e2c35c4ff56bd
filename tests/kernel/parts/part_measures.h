#pragma once
// What the real-parts tests share: the engine's volume of a shape's solids, a body saved and
// restored through a file, and a body's figures (volume, counts, the check's faults).

#include <TopoDS_Shape.hxx>

class BODY;

namespace part_measures {

// The engine's figure for the shape's solids, added up.
double solid_volume(const TopoDS_Shape& s);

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
