#pragma once
// A datum coordinate system: an origin and three orthonormal axes in global coordinates.
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

class dtu_DatumCsys {
public:
    // The axes are normalised; x and the part of y normal to x span the x-y plane, z = x cross y.
    // Parallel or zero axes throw nex_AssertException.
    dtu_DatumCsys(const gsl_Point& origin, const gsl_Vector& xAxis, const gsl_Vector& yAxis);
    const gsl_Point& Origin() const { return m_Origin; }
    const gsl_Vector& XAxis() const { return m_X; }
    const gsl_Vector& YAxis() const { return m_Y; }
    const gsl_Vector& ZAxis() const { return m_Z; }

private:
    gsl_Point m_Origin;
    gsl_Vector m_X, m_Y, m_Z;
};

// The coordinates of a global point in the system's frame (cartesian; the flag asks for the
// cartesian form and is kept for callers that pass it).
gsl_Point dtu_MapGlobalIntoLocal(const gsl_Point& point, const dtu_DatumCsys& csys, bool cartesian);
