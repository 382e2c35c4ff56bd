#pragma once
// aci_CoordSysDatum: a datum coordinate system: a type passed through from the caller, an
// origin and two perpendicular unit axes; the third axis is first x second, computed on demand.

#include "aci/impl/aci_DatumFeature.h"
#include "cax/impl/cax_Types.h"
#include "kernel/geom/spa_values.h"

class aci_CoordSysDatum : public aci_DatumFeature {
    ACI_ATTRIB_FUNCTIONS(aci_CoordSysDatum, aci_DatumFeature, 5, "aci_CoordSysDatum")
public:
    aci_CoordSysDatum();   // type 1, origin (0, 0, 0), first axis (0, 0, 1), second (1, 0, 0)
    // Note the order: the type comes before the id. The first axis is normalised; the second is
    // made perpendicular to the first, then normalised.
    aci_CoordSysDatum(ENTITY* owner, int type, int id, double ox, double oy, double oz, double ax, double ay,
                      double az, double bx, double by, double bz);

    int Type() const override { return TypeCoordSys; }
    void GetFrame(cax_Point* origin, cax_Vector* first, cax_Vector* second, cax_Vector* third, int* type) const;

    int CsysType() const { return m_csysType; }
    double OriginX() const { return m_origin.x(); }
    double OriginY() const { return m_origin.y(); }
    double OriginZ() const { return m_origin.z(); }
    double FirstX() const { return m_first.x(); }
    double FirstY() const { return m_first.y(); }
    double FirstZ() const { return m_first.z(); }
    double SecondX() const { return m_second.x(); }
    double SecondY() const { return m_second.y(); }
    double SecondZ() const { return m_second.z(); }
    int CsysReserved() const { return m_reserved; }

private:
    int m_reserved = 0;
    int m_csysType = 1;
    SPAposition m_origin;
    SPAunit_vector m_first{0.0, 0.0, 1.0};
    SPAunit_vector m_second{1.0, 0.0, 0.0};
};
ENTITY_IS_FUNCTION(aci_CoordSysDatum)
