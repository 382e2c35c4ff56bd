#pragma once
// skc_Patterning: repeats a selection of a sketch in a grid (one or two directions) or around a
// centre, entirely by copying transforms of the selection, so every copy carries what a copy
// carries (the constraints and dimensions that lie wholly on the selection). The sketch is
// evaluated once at the end; a preview marks the new and the selected curves PREVIEW.
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_BlkBitVect.h"

class skc_Sketch;

class skc_Patterning {
public:
    explicit skc_Patterning(skc_Sketch* sketch) : m_Sketch(sketch) {}

    // Angles in degrees; flip runs the direction the other way. A count of 1 or less makes no
    // copies in that direction.
    void CreateLinearPattern(const omi_BlkBitVect& geoms, int count1, double spacing1, double angle1, bool flip1,
                             int count2, double spacing2, double angle2, bool flip2, const omi_BlkBitVect& vertices,
                             bool preview);
    // A total of exactly +-360 degrees spreads the count over the full turn; any other total puts
    // the last copy at the total angle.
    void CreateRadialPattern(const omi_BlkBitVect& geoms, int count, double totalAngle, const gsl_Point& centre,
                             const omi_BlkBitVect& vertices, bool preview);

private:
    void Finish(const omi_BlkBitVect& before, const omi_BlkBitVect& geoms, bool preview);

    skc_Sketch* m_Sketch;
};
