#include "app/dtu/dtu_DatumCsys.h"

#include "app/nex/nex_AssertException.h"

dtu_DatumCsys::dtu_DatumCsys(const gsl_Point& origin, const gsl_Vector& xAxis, const gsl_Vector& yAxis)
    : m_Origin(origin), m_X(xAxis) {
    if (!m_X.Normalize()) NEX_THROW(nex_AssertException(atr_String("datum x axis is degenerate")));
    gsl_Vector y = yAxis - m_X * yAxis.Dot(m_X);
    if (!y.Normalize()) NEX_THROW(nex_AssertException(atr_String("datum y axis is parallel to x or degenerate")));
    m_Y = y;
    m_Z = m_X.Cross(m_Y);
    m_Z.Normalize();
}

gsl_Point dtu_MapGlobalIntoLocal(const gsl_Point& point, const dtu_DatumCsys& csys, bool) {
    const gsl_Vector d(point.X() - csys.Origin().X(), point.Y() - csys.Origin().Y(), point.Z() - csys.Origin().Z());
    return gsl_Point(d.Dot(csys.XAxis()), d.Dot(csys.YAxis()), d.Dot(csys.ZAxis()));
}
