/*
 * Declares the plane kind of datum feature, which keeps its point and normal in kernel types and
 * gives them out as plain doubles or cax values.
 */
#pragma once
// aci_PlaneDatum: a datum plane: a point and a unit normal.

#include "aci/impl/aci_DatumFeature.h"
#include "cax/impl/cax_Types.h"
#include "kernel/geom/spa_values.h"

class aci_PlaneDatum : public aci_DatumFeature {
    // The level 5 is also what SavePart passes to write_id_level, so the two must change together.
    ACI_ATTRIB_FUNCTIONS(aci_PlaneDatum, aci_DatumFeature, 5, "aci_PlaneDatum")
public:
    aci_PlaneDatum();   // point (0, 0, 0), normal (0, 0, 1)
    // The normal is normalised.
    aci_PlaneDatum(ENTITY* owner, int id, double px, double py, double pz, double nx, double ny, double nz);

    int Type() const override { return TypePlane; }
    void GetPlane(cax_Point* point, cax_Vector* normal) const;

    double PointX() const { return m_point.x(); }
    double PointY() const { return m_point.y(); }
    double PointZ() const { return m_point.z(); }
    double NormalX() const { return m_normal.x(); }
    double NormalY() const { return m_normal.y(); }
    double NormalZ() const { return m_normal.z(); }
    int PlaneReserved() const { return m_reserved; }

private:
    // Takes no part in the geometry; it is kept so that a restored value is written back
    // unchanged.
    int m_reserved = 0;
    SPAposition m_point;
    SPAunit_vector m_normal{0.0, 0.0, 1.0};
};
ENTITY_IS_FUNCTION(aci_PlaneDatum)
