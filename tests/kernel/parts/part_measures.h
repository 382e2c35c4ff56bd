#pragma once
// What the real-parts tests share: the engine's volume of a shape's solids, and a body saved
// and restored through a file.

#include <TopoDS_Shape.hxx>

class BODY;

namespace part_measures {

// The engine's figure for the shape's solids, added up.
double solid_volume(const TopoDS_Shape& s);

// The body saved (text or binary) and restored; the restored body, or null (a failed save or
// restore is a test failure).
BODY* round_trip(BODY* b, bool text);

}  // namespace part_measures
