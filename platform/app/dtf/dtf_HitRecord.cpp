/*
 * Turns a picked datum into a direction arrow. The datum is looked up in the display, and its
 * concrete class, found by dynamic cast, supplies a point and a direction. The direction is then
 * brought to unit length and given its sign.
 */
#include "app/dtf/dtf_HitRecord.h"

#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_GetDatum.h"
#include "app/gru/gru_DirectionArrow.h"

gsl_Vector dtf_GetCsysAxis(const dtu_DatumCsys& csys, gdy_CsysAxisType axis) {
    switch (axis) {
        case gdy_CSYS_X_AXIS: return csys.XAxis();
        case gdy_CSYS_Y_AXIS: return csys.YAxis();
        case gdy_CSYS_Z_AXIS: return csys.ZAxis();
        default: return gsl_Vector();
    }
}

gru_DirectionArrow dtf_HitRecord::CreateArrow(const ftr_EvaluatedRep* /*rep*/, const gdy_DisplayRep& display, bool reverse,
                                              bool /*flag*/) const {
    const dtu_Datum* datum = dtu_GetDatum(*this, display);
    if (!datum) return gru_DirectionArrow();
    gsl_Point at;
    gsl_Vector along;
    if (const auto* axis = dynamic_cast<const dtu_DatumAxis*>(datum)) {
        at = axis->Point();
        along = axis->Direction();
    } else if (const auto* plane = dynamic_cast<const dtu_DatumPlane*>(datum)) {
        at = plane->Point();
        along = plane->Normal();
    } else if (const auto* csys = dynamic_cast<const dtu_DatumCsys*>(datum)) {
        at = csys->Origin();
        // With no single axis picked this gives a zero vector, which the check below turns into
        // the default arrow.
        along = dtf_GetCsysAxis(*csys, m_Axis);
    } else {
        return gru_DirectionArrow();
    }
    if (along.IsZero()) return gru_DirectionArrow();
    const gsl_Vector unit = along.NormalizedCopy();
    // The sign turns only the direction, the start point stays: (0, 0, 5) reversed gives (0, 0,
    // -1).
    const double s = reverse ? -1.0 : 1.0;
    return gru_DirectionArrow(g3d_Point(at.X(), at.Y(), at.Z()),
                              g3d_Vector(s * unit.StoredX(), s * unit.StoredY(), s * unit.StoredZ()));
}
