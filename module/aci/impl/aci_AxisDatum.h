/*
 * Adds a point and a unit direction to the datum feature base, with read access by component or
 * through GetAxis. The data has no setters: it comes from a constructor or from RestorePart.
 */
#pragma once
// aci_AxisDatum: a datum axis: a point and a unit direction.

#include "aci/impl/aci_DatumFeature.h"
#include "cax/impl/cax_Types.h"
#include "kernel/geom/spa_values.h"

class aci_AxisDatum : public aci_DatumFeature {
    ACI_ATTRIB_FUNCTIONS(aci_AxisDatum, aci_DatumFeature, 5, "aci_AxisDatum")
public:
    aci_AxisDatum();   // point (0, 0, 0), direction (0, 0, 1)
    // The direction is normalised.
    aci_AxisDatum(ENTITY* owner, int id, double px, double py, double pz, double dx, double dy, double dz);

    int Type() const override { return TypeAxis; }
    // Either pointer may be null; that half is then skipped.
    void GetAxis(cax_Point* point, cax_Vector* direction) const;

    double PointX() const { return m_point.x(); }
    double PointY() const { return m_point.y(); }
    double PointZ() const { return m_point.z(); }
    double DirectionX() const { return m_direction.x(); }
    double DirectionY() const { return m_direction.y(); }
    double DirectionZ() const { return m_direction.z(); }
    int AxisReserved() const { return m_reserved; }

private:
    // Carried unchanged through save and restore, and 0 on a newly built axis.
    int m_reserved = 0;
    SPAposition m_point;
    SPAunit_vector m_direction{0.0, 0.0, 1.0};
};
ENTITY_IS_FUNCTION(aci_AxisDatum)
