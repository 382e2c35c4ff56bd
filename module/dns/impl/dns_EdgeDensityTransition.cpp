// The edge density: grading towards curved neighbouring faces (transition entries per face,
// the raised intpro count and the transition scale factor).
#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"

namespace {

constexpr double kEq = 1e-8;

// Only the first principal curvature is used; the second is dropped.
double FirstCurvatureAt(const gml_FaceGI& face, const gml_CoedgeGI* c, double t) {
    gsl_Point p;
    c->EvaluatePosition(p, t);
    double k1 = 0.0, k2 = 0.0;
    face.EvalPrincipalCurvature(p, k1, k2);
    return k1;
}

}  // namespace

// Gives the face's curvature p along the edge and the size ratio q wanted between its ends. Type 1
// yields false and the neutral values. Other faces are evaluated once and then served from the
// stored entries, so a value changed by EqualizeFaceTransition is what later calls see.
bool dns_EdgeDensity::FaceTransitionData(const gml_FaceGI& face, double& p, double& q) {
    p = 0.0;
    q = 1.0;
    const int type = face.Type();
    if (type == 1) return false;
    const int index = face.GetGCIndex();
    for (int i = 0; i < m_transitionCount; ++i)
        if (m_transitionFaces[i] == index) {
            p = m_transitionValues[2 * i];
            q = m_transitionValues[2 * i + 1];
            return true;
        }
    gsl_Point range;
    m_refCoedge->ParameterRange(range);
    const double first = range.X(), second = range.Y();
    if (type == 2) {
        gsl_Point centre;
        gsl_Vector axis, major;
        double ratio = 0.0, c5 = 0.0, c6 = 0.0;
        face.GetConeSurfaceData(centre, axis, major, ratio, c5, c6);
        // Sampled 5% inside each end, so the two points span 90% of the parameter range.
        const double k1 = FirstCurvatureAt(face, m_refCoedge, 0.95 * first + 0.05 * second);
        const double k2 = FirstCurvatureAt(face, m_refCoedge, 0.05 * first + 0.95 * second);
        p = 0.5 * (k1 + k2);
        const double tol = gsl_Util::GetTolerance();
        if (std::fabs(c5) > gsl_Util::GetTolerance(3) && k1 > tol && k2 > tol) {
            const double A = std::fabs(c6 / k1), B = std::fabs(c6 / k2);
            // The change in radius over those 90% of the length. With radii 2 and 4 on an edge of
            // length 10, G is 2/9, K is 0.5 and q about 0.611, then inverted to about 1.636
            // because A is smaller. The floor of 0.01 keeps the inversions finite.
            const double G = std::min(1.0, std::fabs(A - B) / (0.9 * m_edgeLength));
            const double K = std::min(A, B) / std::max(A, B);
            q = std::max(1.0 - (1.0 - K) * (1.0 - G), 0.01);
            if (A < B) q = 1.0 / q;
            if (!m_refCoedge->IncreasingParameter()) q = 1.0 / q;
        }
    } else {
        double sum = 0.0;
        // Eight samples at the ninths of the range, leaving out both ends.
        for (int i = 1; i <= 8; ++i) sum += FirstCurvatureAt(face, m_refCoedge, first + i * (second - first) / 9.0);
        p = sum / 8.0;
        q = 1.0;
    }
    AppendFaceTransition(face, p, q);
    return true;
}

// Entry i has its face index at i and its two values at 2i and 2i + 1, so both arrays must grow
// together.
void dns_EdgeDensity::AppendFaceTransition(const gml_FaceGI& face, double p, double q) {
    const int n = m_transitionCount + 1;
    const std::size_t slots = static_cast<std::size_t>(std::max(n, 2));
    m_transitionFaces = static_cast<int*>(mem_Realloc(m_transitionFaces, sizeof(int) * slots));
    m_transitionValues = static_cast<double*>(mem_Realloc(m_transitionValues, sizeof(double) * 2 * slots));
    m_transitionFaces[n - 1] = face.GetGCIndex();
    m_transitionValues[2 * (n - 1)] = p;
    m_transitionValues[2 * (n - 1) + 1] = q;
    m_transitionCount = n;
}

// Raises this face's curvature to the largest one stored. GetTransitionScaleFactor then gives 1
// for it, except for type 6. Does nothing before a refinement has set a mode.
void dns_EdgeDensity::EqualizeFaceTransition(const gml_FaceGI& face) {
    if (m_transitionMode == 0) return;
    double f = -1.0;
    for (int i = 0; i < m_transitionCount; ++i) f = std::max(f, m_transitionValues[2 * i]);
    for (int i = 0; i < m_transitionCount; ++i)
        if (m_transitionFaces[i] == face.GetGCIndex()) m_transitionValues[2 * i] = f;
}

double dns_EdgeDensity::CurvatureLimitedSize(double R) const {
    const double a = m_adaptiveSizing ? m_userControls.m_approxElemSz : dns_GetPartSeeds(m_refCoedge ? m_refCoedge->Model() : OwnerModel()).m_approxElemSz;
    // A chord a on radius R has a sag of about a / (8R) relative to its length, so b is the radius
    // at which the limit is just met. With a = 1 and a limit of 0.1, b is 1.25; a radius of 0.625
    // then gives the size 0.65.
    const double b = a / (8.0 * m_userControls.m_maxRelativeSag);
    if (R >= b) return a;
    return a * (0.7 * R / b + 0.3);
}

void dns_EdgeDensity::RefineForFace(const gml_FaceGI& face) {
    double smin = m_userControls.m_minElemSz;
    // A negative minimum means none was set: 1% of the approximate size is used.
    if (smin < 0.0) smin = 0.01 * m_userControls.m_approxElemSz;
    double p = 0.0, q = 1.0;
    if (!FaceTransitionData(face, p, q) || p <= gsl_Util::GetTolerance()) return;
    const double c = CurvatureLimitedSize(1.0 / p);
    const double size = std::max(c, smin);
    if (!(size > 0.0) || !std::isfinite(size)) return;
    const int n = dns_RoundCount(m_edgeLength / size);
    // Refinement only raises the count, so with several faces the finest demand wins.
    if (m_intproNumElem >= n) return;
    m_intproNumElem = n;
    ClearIntProSeeds();
    m_transitionMode = 1;
    const int type = face.Type();
    if (type == 2) {
        if (std::fabs(q - 1.0) <= kEq) return;
        m_transitionMode = 2;
        // Spreads the ratio over n - 1 steps: 8 over 4 elements gives 2. If the factor comes out
        // as 1, the mode falls back to uniform, as the biased formula cannot take it.
        m_intproQ = n > 1 ? std::pow(10.0, std::log10(q) / (n - 1)) : 1.0;
        if (std::fabs(m_intproQ - 1.0) <= kEq) m_transitionMode = 1;
    } else if (type == 6) {
        m_transitionMode = 3;
    }
}

// Tells how much larger than the edge's refined elements those on the face side may be, from 1 to
// 2 for a refined edge.
double dns_EdgeDensity::GetTransitionScaleFactor(const gml_FaceGI* face) const {
    if (m_transitionMode == 0) return 1.0;
    const int user = NumElem();
    double e = 2.0;
    // Equals the intpro count over the user count, capped at 2: 6 against 4 gives 1.5.
    if (user > 0 && m_intproNumElem > 0) e = std::min((m_edgeLength / user) / (m_edgeLength / m_intproNumElem), 2.0);
    double f = 0.0;
    for (int i = 0; i < m_transitionCount; ++i) f = std::max(f, m_transitionValues[2 * i]);
    double g = -1.0;
    const int index = face ? face->GetGCIndex() : -1;
    for (int i = 0; i < m_transitionCount; ++i)
        if (m_transitionFaces[i] == index) g = m_transitionValues[2 * i];
    if (face && face->Type() == 6) return e;
    if (g == f) return 1.0;
    // Blends from e on a flat face to 1 at the largest curvature: e = 1.5 and half that curvature
    // give 1.25.
    if (g >= 0.0) return e + (g / f) * (1.0 - e);
    return face && face->Type() == 1 ? 2.0 : 1.0;
}
