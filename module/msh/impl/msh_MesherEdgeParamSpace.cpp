/*
 * Turns the world nodes of an edge into (u, v, 0) points of a face and keeps them continuous where
 * the face is periodic. Construction fills the nodes, converts each one through the face, then
 * reads the ranges and seam flags on which the bound tests, snapping and shifting rely. After that
 * a caller can snap an end node to one side of a seam and shift the other nodes to follow a fixed
 * end; these steps change coordinates and leave the node parameters alone. Positions and lengths
 * come from the converted nodes, while the curve is used here to sample the interior.
 */
#include "msh/impl/msh_MesherEdgeParamSpace.h"

#include <cmath>

#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_PolyCurve.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

constexpr const char* kSource = "msh/impl/msh_MesherEdgeParamSpace";
constexpr double kParamTol = 1e-8;
// An absolute distance in the units of u and v, not scaled by the size of the range.
constexpr double kSeamTol = 1e-6;
constexpr int kNoSingleSpace = 6;

bool Flat(const gml_FaceGI* face) { return !face || face->Type() == kNoSingleSpace; }

// The two comparisons admit rounding just outside the interval: 1.000000005 passes, 1.001 does
// not.
bool InUnitRange(double x) {
    return (x >= 0.0 && x <= 1.0) || gsl_RealEqual(x, 0.0, kParamTol) || gsl_RealEqual(x, 1.0, kParamTol);
}

}  // namespace

msh_MesherEdgeParamSpace::msh_MesherEdgeParamSpace(const gml_FaceGI* face, const msh_PolyCurve* curve,
                                                   msh_MesherVertex* start, msh_MesherVertex* end, bool mergeFlag)
    : msh_MesherEdge(curve, start, end, mergeFlag), m_Face(face) {
    // The base has already built world nodes from the curve, and on such a face they stay as they
    // are.
    if (Flat(face)) return;
    SetParamSpace(true);
    ConvertToParamSpace();
    ReadFace();
}

msh_MesherEdgeParamSpace::msh_MesherEdgeParamSpace(const gml_FaceGI* face, const msh_PolyCurve* curve,
                                                   const double* points, const double* params, int n,
                                                   msh_MesherVertex* start, msh_MesherVertex* end, bool mergeFlag)
    : m_Face(face) {
    if (Flat(face)) return;
    SetParamSpace(true);
    // The base part starts empty here, so vertices, flag and curve are set one by one.
    // KeepCurveCopy leaves the nodes alone; they come from the given points, and SetNodes must run
    // before the conversion that reads them.
    SetStartVertex(start);
    SetEndVertex(end);
    SetMergeFlag(mergeFlag);
    KeepCurveCopy(curve);
    SetConsistent(true);
    SetNodes(points, params, n);
    ConvertToParamSpace();
    ReadFace();
}

msh_MesherEdgeParamSpace::~msh_MesherEdgeParamSpace() = default;

void msh_MesherEdgeParamSpace::ReadFace() {
    m_Face->SurfParamRange(m_Lo[0], m_Hi[0], m_Lo[1], m_Hi[1]);
    m_USeam = m_Face->HasUSeam();
    m_VSeam = m_Face->HasVSeam();
}

void msh_MesherEdgeParamSpace::Ranges(double& uStart, double& uEnd, double& vStart, double& vEnd) const {
    uStart = m_Lo[0];
    uEnd = m_Hi[0];
    vStart = m_Lo[1];
    vEnd = m_Hi[1];
}

double* msh_MesherEdgeParamSpace::PositionAtParam(double x) const {
    if (!InUnitRange(x)) mut_ThrowMesException("msh_MesherEdge: parameter is out of range", kSource, __LINE__);
    return PositionAtParamUsingEdgePoints(x);
}

double msh_MesherEdgeParamSpace::Length(double a, double b) const { return GetLengthUsingEdgePoints(a, b); }

// Reads the nodes as world points and overwrites them, so it must run once per set of nodes: a
// second run would take (u, v, 0) for a world position. Each parameter t is written back
// unchanged, not rescaled to lengths in the (u, v) plane.
void msh_MesherEdgeParamSpace::ConvertToParamSpace() {
    if (!m_Face) return;
    for (int i = 0; i < NumNodes(); ++i) {
        double x, y, z, t;
        GetNode(i, x, y, z, t);
        gsl_Point uv;
        m_Face->EvaluateParameters(uv, gsl_Point(x, y, z));
        SetNode(uv.X(), uv.Y(), 0.0, t, i);
    }
}

double msh_MesherEdgeParamSpace::Coord(int i, int c) const { return Nodes()[3 * i + c]; }

// SetNode replaces a whole node, so the other coordinates and the parameter are read first and
// written back.
void msh_MesherEdgeParamSpace::SetCoord(int i, int c, double value) {
    double p[3], x, y, z, t;
    GetNode(i, x, y, z, t);
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[c] = value;
    SetNode(p[0], p[1], p[2], t, i);
}

bool msh_MesherEdgeParamSpace::AtBound(int i, int c, bool high) const {
    // Covers the end tests on an edge without nodes, where the index is NumNodes() - 1 = -1.
    if (i < 0 || i >= NumNodes()) return false;
    return std::fabs(Coord(i, c) - (high ? m_Hi[c] : m_Lo[c])) <= kSeamTol;
}

// Tests the range bounds alone, whether or not the face has a seam there; code that needs a real
// seam checks m_USeam or m_VSeam as well.
bool msh_MesherEdgeParamSpace::OnSeam(int i, int c) const { return AtBound(i, c, false) || AtBound(i, c, true); }

bool msh_MesherEdgeParamSpace::IsOnUSeam(int i) const { return OnSeam(i, 0); }
bool msh_MesherEdgeParamSpace::IsOnVSeam(int i) const { return OnSeam(i, 1); }
bool msh_MesherEdgeParamSpace::StartOnUMin() const { return AtBound(0, 0, false); }
bool msh_MesherEdgeParamSpace::StartOnUMax() const { return AtBound(0, 0, true); }
bool msh_MesherEdgeParamSpace::EndOnUMin() const { return AtBound(NumNodes() - 1, 0, false); }
bool msh_MesherEdgeParamSpace::EndOnUMax() const { return AtBound(NumNodes() - 1, 0, true); }
bool msh_MesherEdgeParamSpace::StartOnVMin() const { return AtBound(0, 1, false); }
bool msh_MesherEdgeParamSpace::StartOnVMax() const { return AtBound(0, 1, true); }
bool msh_MesherEdgeParamSpace::EndOnVMin() const { return AtBound(NumNodes() - 1, 1, false); }
bool msh_MesherEdgeParamSpace::EndOnVMax() const { return AtBound(NumNodes() - 1, 1, true); }

void msh_MesherEdgeParamSpace::SetAll(int c, bool high) {
    for (int i = 0; i < NumNodes(); ++i) SetCoord(i, c, high ? m_Hi[c] : m_Lo[c]);
}

void msh_MesherEdgeParamSpace::SetAllUToMin() { SetAll(0, false); }
void msh_MesherEdgeParamSpace::SetAllUToMax() { SetAll(0, true); }
void msh_MesherEdgeParamSpace::SetAllVToMin() { SetAll(1, false); }
void msh_MesherEdgeParamSpace::SetAllVToMax() { SetAll(1, true); }

void msh_MesherEdgeParamSpace::SnapToSeam(int node, int neighbour) {
    if (NumNodes() < 2) return;
    const bool seam[2] = {m_USeam, m_VSeam};
    for (int c = 0; c < 2; ++c) {
        if (!seam[c] || !OnSeam(node, c)) continue;
        const double n = Coord(neighbour, c);
        // Both bounds of a seam are the same place on the surface, so the node may take either. In
        // the range [0, 1] a node at 0 with its neighbour at 0.9 moves to 1, since 0.9 > 0.1. A
        // neighbour exactly in the middle gives the lower bound.
        SetCoord(node, c, (n - m_Lo[c]) > (m_Hi[c] - n) ? m_Hi[c] : m_Lo[c]);
    }
}

void msh_MesherEdgeParamSpace::SetStartPosAtSeam() { SnapToSeam(0, 1); }
// With fewer than two nodes these indices can be negative; SnapToSeam returns before it uses them.
void msh_MesherEdgeParamSpace::SetEndPosAtSeam() { SnapToSeam(NumNodes() - 1, NumNodes() - 2); }

// Curve points are world positions and need converting, whereas the nodes are read as they stand.
// With neither a curve nor two nodes the outputs keep their old values.
void msh_MesherEdgeParamSpace::SampleInteriorUV(double& u1, double& v1, double& u2, double& v2) const {
    if (msh_PolyCurve* curve = Curve(); curve && m_Face) {
        double* a = curve->PositionAtNormalizedParam(0.33);
        double* b = curve->PositionAtNormalizedParam(0.67);
        gsl_Point uvA, uvB;
        m_Face->EvaluateParameters(uvA, gsl_Point(a[0], a[1], a[2]));
        m_Face->EvaluateParameters(uvB, gsl_Point(b[0], b[1], b[2]));
        mem_Free(a);
        mem_Free(b);
        u1 = uvA.X();
        v1 = uvA.Y();
        u2 = uvB.X();
        v2 = uvB.Y();
        return;
    }
    if (NumNodes() < 2) return;
    const double* p = Nodes();
    u1 = p[0] + 0.33 * (p[3] - p[0]);
    v1 = p[1] + 0.33 * (p[4] - p[1]);
    u2 = p[0] + 0.67 * (p[3] - p[0]);
    v2 = p[1] + 0.67 * (p[4] - p[1]);
}

// Two nodes alone cannot tell a long edge from one that crosses the seam, so an interior sample
// decides; with more nodes each is compared with the one before it. Shifted values may lie outside
// the face's range.
void msh_MesherEdgeParamSpace::MakeConsistent(int c, bool fromStart) {
    const int n = NumNodes();
    const double period = m_Hi[c] - m_Lo[c];
    // Nearer the range end; ties count as nearer the start.
    const auto nearEnd = [&](double x) { return std::fabs(m_Lo[c] - x) > std::fabs(m_Hi[c] - x); };
    if (n == 2) {
        const int fixed = fromStart ? 0 : 1, moved = 1 - fixed;
        double s[4];
        SampleInteriorUV(s[0], s[1], s[2], s[3]);
        double sample = s[c];
        // Both ends and the sample lie on a bound, so the edge runs along the seam and its ends
        // must share one side.
        if (OnSeam(0, c) && OnSeam(1, c) &&
            (std::fabs(sample - m_Lo[c]) <= kSeamTol || std::fabs(sample - m_Hi[c]) <= kSeamTol)) {
            SetCoord(moved, c, Coord(fixed, c));
            return;
        }
        const double cf = Coord(fixed, c);
        // The sample is first brought within half a period of the fixed node, then the moved node
        // within half a period of the sample. In the range [0, 1] with fixed 0.9, sample 0.97 and
        // moved 0.1, the sample stays, 0.87 exceeds 0.5 and the moved node becomes 1.1.
        if (std::fabs(sample - cf) > period / 2) sample += nearEnd(cf) ? period : -period;
        const double cm = Coord(moved, c);
        if (std::fabs(cm - sample) > period / 2) SetCoord(moved, c, cm + (nearEnd(sample) ? period : -period));
        return;
    }
    if (n < 3) return;
    double shift = 0.0;
    const int step = fromStart ? 1 : -1;
    for (int i = fromStart ? 1 : n - 2; i >= 0 && i < n; i += step) {
        // The previous node may already be shifted, so a shift carries on along the edge: in [0,
        // 1] the values 0.8, 0.95, 0.1, 0.2 become 0.8, 0.95, 1.1, 1.2.
        const double prev = Coord(i - step, c);
        if (std::fabs(Coord(i, c) - prev) <= 0.33 * period) continue;
        if (shift == 0.0) shift = nearEnd(prev) ? period : -period;
        SetCoord(i, c, Coord(i, c) + shift);
    }
}

// A direction without a seam is left out, because a large step there is a real distance and not a
// jump.
void msh_MesherEdgeParamSpace::MakePosConsistentWithStart() {
    if (m_USeam) MakeConsistent(0, true);
    if (m_VSeam) MakeConsistent(1, true);
}

void msh_MesherEdgeParamSpace::MakePosConsistentWithEnd() {
    if (m_USeam) MakeConsistent(0, false);
    if (m_VSeam) MakeConsistent(1, false);
}
