#pragma once
// The steps of trimming, extending and breaking old-sketch geometry on kernel edges (the sketch's
// TrimCurve, ExtendCurve and BreakCurve call them; the display previews two of them).

class gsl_Point;
class ske_Geom;
class ske_Sketch;

// The piece of the geometry that a trim at the pick removes: a temporary copy without handles,
// owned by the caller, with the geometries whose crossings bound it toward the geometry's start
// and end (none where it reaches that end).
bool ske_findTrimSegment(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick, ske_Geom*& segment,
                         ske_Geom*& startSide, ske_Geom*& endSide);
bool ske_trimAtPick(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick);
// Cuts (trim) or lengthens the geometry at its crossing with the boundary nearest the boundary
// pick, keeping the pick's side; detached: the handles are not touched.
bool ske_trimOrExtend(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick, ske_Geom* boundary,
                      const gsl_Point& boundaryPick, bool trim, bool detached);
// Whether a and b cross at a point that is an end of neither.
bool ske_crossInterior(const ske_Geom* a, const ske_Geom* b);
bool ske_breakAtIntersection(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick, ske_Geom* other,
                             const gsl_Point& otherPick);
// A temporary copy of the geometry extended to the boundary, owned by the caller.
bool ske_previewExtend(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick, ske_Geom* boundary,
                       const gsl_Point& boundaryPick, ske_Geom*& result);
