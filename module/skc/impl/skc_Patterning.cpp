/*
 * Builds linear and radial patterns by asking the sketch for transformed copies of a selection.
 * Both kinds record the curve ids that exist beforehand, make their copies, then pass that record
 * to a shared last step that evaluates the sketch and, for a preview, marks the curves. Without a
 * sketch they do nothing.
 */
#include "skc/impl/skc_Patterning.h"

#include <cmath>

#include "app/gsl/gsl_Vector.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Sketch.h"

namespace {

gsl_Vector Direction(double degrees, bool flip) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    const gsl_Vector d(std::cos(a), std::sin(a), 0.0);
    return flip ? -d : d;
}

}  // namespace

void skc_Patterning::CreateLinearPattern(const omi_BlkBitVect& geoms, int count1, double spacing1, double angle1,
                                         bool flip1, int count2, double spacing2, double angle2, bool flip2,
                                         const omi_BlkBitVect& vertices, bool preview) {
    if (!m_Sketch) return;
    const gsl_Vector d1 = Direction(angle1, flip1);
    const gsl_Vector d2 = Direction(angle2, flip2);
    omi_BlkBitVect geomsBefore, verticesBefore;
    m_Sketch->GetGeomIds(geomsBefore, true);
    m_Sketch->GetVertexIds(verticesBefore);

    // Starts at 1 because the selection itself is the first instance: count 3 with spacing 10 adds
    // copies at 10 and 20.
    for (int i = 1; i < count1; ++i) m_Sketch->Translate(geoms, d1 * (spacing1 * i), true, vertices);

    // The second direction repeats the whole first row.
    omi_BlkBitVect row = geoms, rowVertices = vertices;
    // Ids missing from the earlier record are the copies just made. With counts 3 and 2, the row
    // holds three instances and is moved once, giving six.
    for (int id : m_Sketch->GetGeomIds(true))
        if (!geomsBefore.Test(id)) row.Set(id);
    for (int id : m_Sketch->GetVertexIds())
        if (!verticesBefore.Test(id)) rowVertices.Set(id);
    for (int i = 1; i < count2; ++i) m_Sketch->Translate(row, d2 * (spacing2 * i), true, rowVertices);

    Finish(geomsBefore, geoms, preview);
}

void skc_Patterning::CreateRadialPattern(const omi_BlkBitVect& geoms, int count, double totalAngle,
                                         const gsl_Point& centre, const omi_BlkBitVect& vertices, bool preview) {
    if (!m_Sketch) return;
    // A full turn would put the last copy back on the selection.
    const bool fullTurn = totalAngle == 360.0 || totalAngle == -360.0;
    // Four instances over 360 degrees step by 90 and stop at 270; over 90 degrees they step by 30
    // and end at 90. The count test also avoids dividing by zero.
    const double step = count > 1 ? totalAngle / (fullTurn ? count : count - 1) : 0.0;
    omi_BlkBitVect before;
    m_Sketch->GetGeomIds(before, true);
    for (int i = 1; i < count; ++i) m_Sketch->Rotate(geoms, centre, step * i, true, vertices);
    Finish(before, geoms, preview);
}

void skc_Patterning::Finish(const omi_BlkBitVect& before, const omi_BlkBitVect& geoms, bool preview) {
    m_Sketch->Evaluate(skc_FullEvaluation);
    if (!preview) return;
    for (int id : m_Sketch->GetGeomIds(true))
        if (!before.Test(id) || geoms.Test(id))
            if (skc_Geom* g = m_Sketch->GetGeom(id)) g->SetDrawType(skc_DrawType::PREVIEW);
}
