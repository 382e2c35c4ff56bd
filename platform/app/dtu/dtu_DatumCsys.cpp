/*
 * Builds, stores and moves coordinate frames, and maps points into them. The two public
 * constructors pass through MakeFrame, which makes the axes orthonormal and right-handed or
 * throws. The three-point functions first derive axes with ThreePointAxes and return null for
 * unusable points, so such input does not reach the throwing checks. Reading takes the stored axes
 * as they are, without MakeFrame.
 */
#include "app/dtu/dtu_DatumCsys.h"

#include <string>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_Util.h"
#include "app/nex/nex_AssertException.h"

namespace {
// Index 12 follows the twelve coordinates, which take three indices for each stem, starting at 0,
// 3, 6 and 9.
const cls_FieldHandle kCsysType(12, "_csysType");
const char* const kStems[4] = {"_origin", "_x", "_y", "_z"};
}  // namespace

// Keeps the direction of x and removes from y its part along x. For x (2,0,0) and y (1,3,0), m_X
// is (1,0,0), the remainder (0,3,0) gives m_Y (0,1,0), and m_Z is (0,0,1). The x axis must be unit
// before the projection, or the wrong amount would be taken from y.
void dtu_DatumCsys::MakeFrame(const gsl_Vector& xAxis, const gsl_Vector& yAxis) {
    m_X = xAxis;
    if (!m_X.Normalize()) NEX_THROW(nex_AssertException(atr_String("datum x axis is degenerate")));
    gsl_Vector y = yAxis - m_X * yAxis.Dot(m_X);
    if (!y.Normalize()) NEX_THROW(nex_AssertException(atr_String("datum y axis is parallel to x or degenerate")));
    m_Y = y;
    m_Z = m_X.Cross(m_Y);
    m_Z.Normalize();
}

dtu_DatumCsys::dtu_DatumCsys(const gsl_Point& origin, const gsl_Vector& xAxis, const gsl_Vector& yAxis)
    : dtu_Datum(dtu_DATUM_CSYS, 0, 1000), m_Origin(origin) {
    MakeFrame(xAxis, yAxis);
}

dtu_DatumCsys::dtu_DatumCsys(unsigned datumId, unsigned instanceId, const gsl_Point& origin, const gsl_Vector& xAxis,
                             const gsl_Vector& yAxis, const gsl_Vector& zAxis, dtu_DatumCsysType type)
    : dtu_Datum(dtu_DATUM_CSYS, datumId, instanceId), m_Origin(origin), m_CsysType(type) {
    MakeFrame(xAxis, yAxis);
    // The given z is compared with the computed one and then dropped. Only an opposite sense is
    // refused: a z that is merely tilted, or even at a right angle to m_Z, passes and m_Z is kept.
    if (zAxis.Dot(m_Z) < 0.0) NEX_THROW(nex_AssertException(atr_String("datum axes are left-handed")));
}

dtu_DatumCsys::dtu_DatumCsys(const cls_ReadVisitor& visitor)
    : dtu_Datum(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    double c[4][3];
    for (int i = 0; i < 4; ++i) ReadTriple(visitor, 3 * i, kStems[i], c[i][0], c[i][1], c[i][2]);
    m_Origin = gsl_Point(c[0][0], c[0][1], c[0][2]);
    m_X = gsl_Vector(c[1][0], c[1][1], c[1][2]);
    m_Y = gsl_Vector(c[2][0], c[2][1], c[2][2]);
    m_Z = gsl_Vector(c[3][0], c[3][1], c[3][2]);
    const int t = visitor.Read(kCsysType, 0);
    // The range is checked before the cast, so an unknown stored number becomes cartesian instead
    // of an enum value without a name.
    m_CsysType = (t >= dtu_CSYS_CARTESIAN && t <= dtu_CSYS_SPHERICAL) ? static_cast<dtu_DatumCsysType>(t)
                                                                       : dtu_CSYS_CARTESIAN;
}

void dtu_DatumCsys::TransformData(const gsl_Matrix& transform) {
    m_Origin = transform.Transform(m_Origin);
    for (gsl_Vector* axis : {&m_X, &m_Y, &m_Z}) {
        *axis = transform.Transform(*axis);
        axis->Normalize();
    }
}

gsl_BBox dtu_DatumCsys::GetBBox() const { return gsl_BBox(m_Origin, m_Origin); }

void dtu_DatumCsys::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    WriteBase(visitor);
    WriteTriple(visitor, 0, kStems[0], m_Origin.X(), m_Origin.Y(), m_Origin.Z());
    const gsl_Vector* axes[3] = {&m_X, &m_Y, &m_Z};
    for (int i = 0; i < 3; ++i)
        WriteTriple(visitor, 3 * (i + 1), kStems[i + 1], axes[i]->StoredX(), axes[i]->StoredY(), axes[i]->StoredZ());
    visitor.Write(kCsysType, static_cast<int>(m_CsysType));
}

void dtu_DatumCsys::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    cls_ClassMetadata& md =
        registrar.AddClassMD(new cls_TypeAdapter<dtu_DatumCsys>("dtu_DatumCsys", 800u, dtu_Datum::TypeId()));
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            md.AddAttribute(cls_FieldHandle(3 * i + k, std::string(kStems[i]) + "XYZ"[k]), cls_AttrDouble, 1, 0);
    md.AddAttribute(kCsysType, cls_AttrInt, 1, 0);
}

// Projects the offset from the origin onto each axis, which gives coordinates only because the
// axes are unit and perpendicular. With origin (1,2,3) and axes along the global ones, point
// (4,6,3) maps to (3,4,0). The result is cartesian whatever CsysType says.
gsl_Point dtu_MapGlobalIntoLocal(const gsl_Point& point, const dtu_DatumCsys& csys, bool) {
    const gsl_Vector d(point.X() - csys.Origin().X(), point.Y() - csys.Origin().Y(), point.Z() - csys.Origin().Z());
    return gsl_Point(d.Dot(csys.XAxis()), d.Dot(csys.YAxis()), d.Dot(csys.ZAxis()));
}

namespace {
// The first axis along origin -> onAxis, the second towards inPlane normal to it, the third
// their cross product; false when the points give no plane.
bool ThreePointAxes(const gsl_Point& origin, const gsl_Point& onAxis, const gsl_Point& inPlane, gsl_Vector& first,
                    gsl_Vector& second, gsl_Vector& third) {
    const double tol = gsl_Util::GetTolerance();
    first = gsl_Vector(origin, onAxis);
    if (first.Length() < tol || !first.Normalize()) return false;
    const gsl_Vector toPlane(origin, inPlane);
    second = toPlane - first * toPlane.Dot(first);
    // Since first is unit, this length is the distance of inPlane from the axis line, so collinear
    // points stop here.
    if (second.Length() < tol || !second.Normalize()) return false;
    third = first.Cross(second);
    return third.Normalize();
}
}  // namespace

// The caller owns the returned record.
dtu_DatumCsys* dtu_CreateCsys(unsigned datumId, unsigned instanceId, const gsl_Point& origin, const gsl_Point& onAxis,
                              const gsl_Point& inPlane, dtu_DatumCsysType type) {
    gsl_Vector x, y, z;
    if (!ThreePointAxes(origin, onAxis, inPlane, x, y, z)) return nullptr;
    return new dtu_DatumCsys(datumId, instanceId, origin, x, y, z, type);
}

dtu_DatumCsys* dtu_CreateCsysY(unsigned datumId, unsigned instanceId, const gsl_Point& origin, const gsl_Point& onAxis,
                               const gsl_Point& inPlane, dtu_DatumCsysType type) {
    gsl_Vector y, z, x;
    if (!ThreePointAxes(origin, onAxis, inPlane, y, z, x)) return nullptr;
    // The axes are found in the order y, z, x. This cyclic shift keeps the frame right-handed, so
    // x cross y gives back z and the constructor's sense check passes; swapping just two of them
    // would make it throw.
    return new dtu_DatumCsys(datumId, instanceId, origin, x, y, z, type);
}

dtu_DatumCsys* dtu_CreateCsysZ(unsigned datumId, unsigned instanceId, const gsl_Point& origin, const gsl_Point& onAxis,
                               const gsl_Point& inPlane, dtu_DatumCsysType type) {
    gsl_Vector z, x, y;
    if (!ThreePointAxes(origin, onAxis, inPlane, z, x, y)) return nullptr;
    return new dtu_DatumCsys(datumId, instanceId, origin, x, y, z, type);
}
