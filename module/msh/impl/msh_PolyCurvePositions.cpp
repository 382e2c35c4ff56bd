// msh_PolyCurve's positions and lengths: a chain parameter located on its coedge, positions at
// chain and normalised parameters, the conversions between the two, and arc lengths.

#include "msh/impl/msh_PolyCurve.h"

#include <cmath>
#include <vector>

#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_PolyCurveInternal.h"

using namespace msh_polycurve;

namespace {

constexpr double kRangeTol = 1e-4;    // beyond the range: out of range
constexpr double kLocateTol = 1e-6;   // a coedge holds x up to this beyond its end

}  // namespace

// --- positions and lengths ------------------------------------------------------------------

bool msh_PolyCurve::LocateParam(double x, Located& where) const {
    CheckNotEmpty();
    const int L = Size();
    const double lo = m_Params[0], hi = m_Params[L];
    if ((x < lo && !gsl_RealEqual(x, lo, kRangeTol)) || (x > hi && !gsl_RealEqual(x, hi, kRangeTol)) ||
        std::isnan(x))
        Fail("msh_PolyCurve: gsl_Point is aci_OUT the parametric range of msh_PolyCurve", __LINE__);
    int i = 0;
    while (i < L && !(x <= m_Params[i + 1] + kLocateTol)) ++i;
    if (i == L) return false;
    gsl_Point r;
    const gml_CoedgeGI& c = (*this)[i];
    c.ParameterRange(r);
    const double s = r.X(), t = r.Y(), d = x - m_Params[i];
    const bool o = m_Orientation[i];
    where.index = i;
    if (s < t)
        where.param = o ? s + d : t - d;
    else
        where.param = o ? s - d : t + d;
    return true;
}

msh_PolyCurve::Located msh_PolyCurve::LocateOrThrow(double x) const {
    Located where;
    if (!LocateParam(x, where)) Fail("msh_PolyCurve: parameter is out of range", __LINE__);
    return where;
}

void msh_PolyCurve::WorldPositionAtParam(double x, gsl_Point& p) const {
    const Located where = LocateOrThrow(x);
    (*this)[where.index].EvaluatePosition(p, where.param);
}

double* msh_PolyCurve::PositionAtParam(double x) const {
    gsl_Point p;
    WorldPositionAtParam(x, p);
    return NewPoint(p);
}

double* msh_PolyCurve::NodesPosFromParamPos(const double* values, int n) const {
    if (n <= 0 || !values) return nullptr;
    double* out = NewArray<double>(3 * n);
    try {
        for (int i = 0; i < n; ++i) {
            gsl_Point p;
            WorldPositionAtParam(values[i], p);
            out[3 * i] = p.X();
            out[3 * i + 1] = p.Y();
            out[3 * i + 2] = p.Z();
        }
    } catch (...) {
        mem_Free(out);
        throw;
    }
    return out;
}

double* msh_PolyCurve::NodesPosFromParamPos(const float* values, int n) const {
    if (n <= 0 || !values) return nullptr;
    std::vector<double> d(values, values + n);
    return NodesPosFromParamPos(d.data(), n);
}

double msh_PolyCurve::NormToParam(double x) const {
    const int c = m_NumNodes;
    if (x < m_NormNodes[0] + kNormTol) return m_Params[0];
    if (x > m_NormNodes[c - 1] - kNormTol) return m_Params[Size()];
    int i = 1;
    while (i < c && !(x <= m_NormNodes[i] + kNormTol)) ++i;
    if (i >= c) i = 1;
    const double t = (x - m_NormNodes[i - 1]) / (m_NormNodes[i] - m_NormNodes[i - 1]);
    return m_Nodes[i - 1] + (m_Nodes[i] - m_Nodes[i - 1]) * t;
}

double msh_PolyCurve::ParamPosFromNormalizedPos(double x) {
    CheckNotEmpty();
    ComputeNormalizedNodes();
    return NormToParam(x);
}

double* msh_PolyCurve::ParamPosFromNormalizedPos(const double* values, int n) {
    CheckNotEmpty();
    ComputeNormalizedNodes();
    if (n <= 0 || !values) return nullptr;
    double* out = NewArray<double>(n);
    for (int i = 0; i < n; ++i) out[i] = NormToParam(values[i]);
    return out;
}

float* msh_PolyCurve::ParamPosFromNormalizedPos(const float* values, int n) {
    CheckNotEmpty();
    ComputeNormalizedNodes();
    if (n <= 0 || !values) return nullptr;
    float* out = NewArray<float>(n);
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(NormToParam(values[i]));
    return out;
}

double* msh_PolyCurve::PositionAtNormalizedParam(double x) {
    ComputeNormalizedNodes();
    return PositionAtParam(NormToParam(x));
}

void msh_PolyCurve::WorldPositionAtNormalizedParam(double x, gsl_Point& p) {
    ComputeNormalizedNodes();
    WorldPositionAtParam(NormToParam(x), p);
}

double* msh_PolyCurve::NormalizedPosFromParamPos(const double* values, int n) const {
    if (n <= 0 || !values) return nullptr;
    CheckNotEmpty();
    const double L = Length();
    if (std::fabs(L) <= 1e-8) Fail("msh_PolyCurve: Zero length polycurve", __LINE__);
    double* out = NewArray<double>(n);
    try {
        for (int i = 0; i < n; ++i)
            out[i] = gsl_RealEqual(values[i], m_Params[0], kPointTol) ? 0.0 : ArcLength(m_Params[0], values[i]) / L;
    } catch (...) {
        mem_Free(out);
        throw;
    }
    return out;
}

double* msh_PolyCurve::NodePositions() const {
    const int c = m_NumNodes;
    if (c < 2 || IsEmpty()) return nullptr;
    gsl_Point start, end;
    EndPoints(start, end);
    const bool atStart = std::fabs(m_Params[Size()] - m_Nodes[0]) > std::fabs(m_Params[0] - m_Nodes[0]);
    double* out = NewArray<double>(3 * c);
    auto put = [&](int i, const gsl_Point& p) {
        out[3 * i] = p.X();
        out[3 * i + 1] = p.Y();
        out[3 * i + 2] = p.Z();
    };
    put(0, atStart ? start : end);
    try {
        for (int i = 1; i <= c - 2; ++i) {
            gsl_Point p;
            WorldPositionAtParam(m_Nodes[i], p);
            put(i, p);
        }
    } catch (...) {
        mem_Free(out);
        throw;
    }
    put(c - 1, atStart ? end : start);
    return out;
}

double msh_PolyCurve::ArcLength(double a, double b) const {
    if (!(a < b)) Fail("msh_PolyCurve: Arguments are not consistent", __LINE__);
    const Located A = LocateOrThrow(a);
    const Located B = LocateOrThrow(b);
    const gml_CoedgeGI& ci = (*this)[A.index];
    if (A.index == B.index) return std::fabs(ci.EdgeLength(A.param, B.param));
    gsl_Point r;
    ci.ParameterRange(r);
    double sum = std::fabs(ci.EdgeLength(A.param, m_Orientation[A.index] ? r.Y() : r.X()));
    for (int k = A.index + 1; k < B.index; ++k) {
        const gml_CoedgeGI& c = (*this)[k];
        c.ParameterRange(r);
        sum += std::fabs(c.EdgeLength(r.X(), r.Y()));
    }
    const gml_CoedgeGI& cj = (*this)[B.index];
    cj.ParameterRange(r);
    sum += std::fabs(cj.EdgeLength(m_Orientation[B.index] ? r.X() : r.Y(), B.param));
    return sum;
}
