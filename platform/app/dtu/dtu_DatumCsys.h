#pragma once
// A datum coordinate system record (790:5): an origin and three orthonormal, right-handed axes
// in global coordinates, and the kind of coordinates it defines (dtu_DatumCsysType). The mesh
// editor also builds plain frames (no datum feature: datum id 0, the part itself) to map points
// into a local frame.
#include "app/dtu/dtu_Datum.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

enum dtu_DatumCsysType : int {
    dtu_CSYS_CARTESIAN = 0,
    dtu_CSYS_CYLINDRICAL = 1,
    dtu_CSYS_SPHERICAL = 2,
};

class dtu_DatumCsys : public dtu_Datum {
public:
    // A cartesian frame: the axes are normalised; x and the part of y normal to x span the x-y
    // plane, z = x cross y. Parallel or zero axes throw nex_AssertException.
    dtu_DatumCsys(const gsl_Point& origin, const gsl_Vector& xAxis, const gsl_Vector& yAxis);
    // The record of a datum feature. The axes are made orthonormal and right-handed as above
    // from x and y; z is kept only for its sense: a z against x cross y throws
    // nex_AssertException, since the three axes would then be left-handed.
    dtu_DatumCsys(unsigned datumId, unsigned instanceId, const gsl_Point& origin, const gsl_Vector& xAxis,
                  const gsl_Vector& yAxis, const gsl_Vector& zAxis, dtu_DatumCsysType type);
    dtu_DatumCsys(const dtu_DatumCsys&) = default;
    explicit dtu_DatumCsys(const cls_ReadVisitor& visitor);

    dtu_Datum* Copy() const override { return new dtu_DatumCsys(*this); }
    void TransformData(const gsl_Matrix& transform) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    gsl_BBox GetBBox() const override;
    virtual const gsl_Point& GetOrigin() const { return m_Origin; }

    void Geometry(gsl_Point& origin, gsl_Vector& x, gsl_Vector& y, gsl_Vector& z) const {
        origin = m_Origin;
        x = m_X;
        y = m_Y;
        z = m_Z;
    }
    const gsl_Point& Origin() const { return m_Origin; }
    const gsl_Vector& XAxis() const { return m_X; }
    const gsl_Vector& YAxis() const { return m_Y; }
    const gsl_Vector& ZAxis() const { return m_Z; }
    dtu_DatumCsysType CsysType() const { return m_CsysType; }

    static constexpr std::uint32_t TypeId() { return 790u * 65536u + 5u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void MakeFrame(const gsl_Vector& xAxis, const gsl_Vector& yAxis);

    gsl_Point m_Origin;
    gsl_Vector m_X, m_Y, m_Z;
    dtu_DatumCsysType m_CsysType = dtu_CSYS_CARTESIAN;
    cls_Uid m_OwnUid;
};

// The coordinates of a global point in the system's frame (cartesian; the flag asks for the
// cartesian form and is kept for callers that pass it).
gsl_Point dtu_MapGlobalIntoLocal(const gsl_Point& point, const dtu_DatumCsys& csys, bool cartesian);

// Three-point constructions of a datum coordinate system: the origin, a point on the first
// axis, and a point in the plane of the first and second axes, on the side the second axis
// points to. Every variant gives an orthonormal right-handed frame:
//   dtu_CreateCsys:  the second point fixes X, the third the X-Y plane (Y towards it); Z = X x Y.
//   dtu_CreateCsysY: the second point fixes Y, the third the Y-Z plane (Z towards it); X = Y x Z.
//   dtu_CreateCsysZ: the second point fixes Z, the third the Z-X plane (X towards it); Y = Z x X.
// Null when the points are collinear or coincide (within the geometric tolerance).
dtu_DatumCsys* dtu_CreateCsys(unsigned datumId, unsigned instanceId, const gsl_Point& origin, const gsl_Point& onAxis,
                              const gsl_Point& inPlane, dtu_DatumCsysType type);
dtu_DatumCsys* dtu_CreateCsysY(unsigned datumId, unsigned instanceId, const gsl_Point& origin, const gsl_Point& onAxis,
                               const gsl_Point& inPlane, dtu_DatumCsysType type);
dtu_DatumCsys* dtu_CreateCsysZ(unsigned datumId, unsigned instanceId, const gsl_Point& origin, const gsl_Point& onAxis,
                               const gsl_Point& inPlane, dtu_DatumCsysType type);
