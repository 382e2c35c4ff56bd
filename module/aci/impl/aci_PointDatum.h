/*
 * Declares the point kind of datum feature, a single kernel position that callers can read whole
 * or by coordinate.
 */
#pragma once
// aci_PointDatum: a datum point.

#include "aci/impl/aci_DatumFeature.h"
#include "cax/impl/cax_Types.h"
#include "kernel/geom/spa_values.h"

class aci_PointDatum : public aci_DatumFeature {
    ACI_ATTRIB_FUNCTIONS(aci_PointDatum, aci_DatumFeature, 5, "aci_PointDatum")
public:
    aci_PointDatum();   // point (0, 0, 0)
    aci_PointDatum(ENTITY* owner, int id, double x, double y, double z);

    // Lets code holding an aci_DatumFeature tell a point from a plane without a cast.
    int Type() const override { return TypePoint; }
    cax_Point GetPoint() const;

    double X() const { return m_point.x(); }
    double Y() const { return m_point.y(); }
    double Z() const { return m_point.z(); }
    int PointReserved() const { return m_reserved; }

private:
    // Not used for the position, just carried from record to record.
    int m_reserved = 0;
    SPAposition m_point;
};
ENTITY_IS_FUNCTION(aci_PointDatum)
