// The virtual coedge's evaluation along the chain (positions, tangents, curvature, parameter range,
// pcurves, periodicity), its intersections and facets, and the angle between its faces.
#include "vtp/impl/vtp_Coedge.h"

#include <algorithm>
#include <vector>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Interval.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

// Answers geometric questions about the chain by handing them to its children. With one child the
// base class replies directly, in the real coedge's own parameter. With several, an evaluation
// turns t into the chain parameter through the sense, lets GetChildAndLocalParam choose the child
// and its local parameter, and asks that child. Questions about the underlying curve reach the
// base only while all children share one curve, and pcurves and intersections are refused for a
// longer chain. Facets, segment counts and face angles are gathered child by child.
constexpr const char* kSource = "module/vtp/impl/vtp_Coedge";
#define VTP_COEDGE_FAIL(key) vtp_ThrowFailure(key, kSource, __LINE__)

}  // namespace

// --- evaluation ------------------------------------------------------------------------------------

void vtp_Coedge::EvaluatePosition(gsl_Point& p, double t) const {
    if (Single()) return gml_CoedgeGI::EvaluatePosition(p, t);
    double local = 0.0;
    // With lengths 2, 3 and 5, t = 0.65 and the sense false, s is 0.35, which lies halfway along
    // the second child; that child then evaluates at its own parameter there.
    GetChildAndLocalParam(FlipBySense(t), local)->EvaluatePosition(p, local);
}

void vtp_Coedge::EvaluatePositionNormParam(gsl_Point& p, double& t, double s) const {
    if (Single()) return gml_CoedgeGI::EvaluatePositionNormParam(p, t, s);
    // For a longer chain the normalised parameter and the virtual one are the same number, so s is
    // passed on as t without scaling; EvaluateNormParam relies on the same identity.
    t = s;
    EvaluatePosition(p, s);
}

bool vtp_Coedge::EvaluateNormParam(const gsl_Point& p, double& s) const {
    if (Single()) return gml_CoedgeGI::EvaluateNormParam(p, s);
    s = EvaluateParameter(p);
    return true;
}

void vtp_Coedge::EvaluateMidPoint(gsl_Point& p) const {
    if (Single()) return gml_CoedgeGI::EvaluateMidPoint(p);
    // The parameter follows arc length, so 0.5 is the middle by length, and it is the same point
    // under either sense.
    EvaluatePosition(p, 0.5);
}

bool vtp_Coedge::FootParam(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot, double& t,
                           bool useGuess) const {
    if (Single()) return gml_CoedgeGI::FootParam(p, guess, foot, t, true);
    return FindFoot(p, guess, foot, t, useGuess, true) != nullptr;
}

void vtp_Coedge::EvaluateTangent(gsl_Vector& v, double t) const {
    if (Single()) return gml_CoedgeGI::EvaluateTangent(v, t);
    double local = 0.0;
    GetChildAndLocalParam(FlipBySense(t), local)->EvaluateTangent(v, local);
}

void vtp_Coedge::EvaluateCurvature(gsl_Vector& v, double t) const {
    if (Single()) return gml_CoedgeGI::EvaluateCurvature(v, t);
    double local = 0.0;
    GetChildAndLocalParam(FlipBySense(t), local)->EvaluateCurvature(v, local);
}

void vtp_Coedge::ParameterRange(gsl_Point& range) const {
    if (Single()) return gml_CoedgeGI::ParameterRange(range);
    // X holds the parameter at the chain's start and Y the one at its end, so a false sense gives
    // a descending range. Callers must not assume X is the smaller.
    if (m_Sense)
        range.Set(0.0, 1.0, 0.0);
    else
        range.Set(1.0, 0.0, 0.0);
}

bool vtp_Coedge::IncreasingParameter() const { return Single() ? gml_CoedgeGI::IncreasingParameter() : m_Sense; }

bool vtp_Coedge::HasPcurve() const { return Single() && gml_CoedgeGI::HasPcurve(); }

void vtp_Coedge::PcurveParamRange(gsl_Interval& range) const {
    // A chain of several children has no pcurve of its own, so callers should ask HasPcurve first;
    // going on would use the first child's alone.
    if (!Single()) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    gml_CoedgeGI::PcurveParamRange(range);
}

void vtp_Coedge::EvalPcurvePositionUV(gsl_Point& uv, double t) const {
    if (!Single()) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    gml_CoedgeGI::EvalPcurvePositionUV(uv, t);
}

bool vtp_Coedge::IsPeriodic() const {
    // Type 4 means the children lie on different curves, and the base would then answer for the
    // first child's curve only.
    if (!Single() && m_CurveType == 4) return false;
    if (!gml_CoedgeGI::IsCurvePeriodic()) return false;
    // A periodic curve is not enough: the chain must also come back to its starting vertex. Two
    // arcs covering half a circle have a periodic curve but are not periodic themselves.
    return StartVertex() == EndVertex();
}

bool vtp_Coedge::IsCurvePeriodic() const {
    return (Single() || m_CurveType != 4) && gml_CoedgeGI::IsCurvePeriodic();
}

bool vtp_Coedge::IsCurveClosed() const {
    for (int i = 0; i < m_Children.length(); ++i)
        if (m_Children.at(i)->IsCurveClosed()) return true;
    return false;
}

bool vtp_Coedge::IsSeam() const {
    for (int i = 0; i < m_Children.length(); ++i)
        if (!m_Children.at(i)->IsSeam()) return false;
    return true;
}

// --- intersections and facets ----------------------------------------------------------------

int vtp_Coedge::CircleIntersect(const gsl_Vector& normal, const gsl_Point& centre, const gsl_Vector& radius,
                                gsl_Point**& points) const {
    if (!Single()) VTP_COEDGE_FAIL(vtp_kUnsupportedFunctionCalled);
    return gml_CoedgeGI::CircleIntersect(normal, centre, radius, points);
}

int vtp_Coedge::SphereIntersect(const gsl_Point& centre, double radius, gsl_Point**& points) const {
    if (!Single()) VTP_COEDGE_FAIL(vtp_kUnsupportedFunctionCalled);
    return gml_CoedgeGI::SphereIntersect(centre, radius, points);
}

void vtp_Coedge::GetIntervalFacets(double a, double b, double tol, cls_xo1DArrayList<gsl_Point>& points,
                                   cow_List<float>& params) const {
    if (Single()) return gml_CoedgeGI::GetIntervalFacets(a, b, tol, points, params);
    // The ends are compared within 1e-8, and both directions count as the whole chain. The points
    // come out in chain order either way.
    const bool whole = (gsl_RealEqual(a, 0.0, 1e-8) && gsl_RealEqual(b, 1.0, 1e-8)) ||
                       (gsl_RealEqual(a, 1.0, 1e-8) && gsl_RealEqual(b, 0.0, 1e-8));
    if (!whole) VTP_COEDGE_FAIL(vtp_kUnsupportedFunctionCalled);
    GetFacets(tol, points);
    // GetFacets replaces the contents of points, while the parameters are appended; the two lists
    // match index by index only when params arrives empty.
    for (const gsl_Point& q : points.Items()) params.Append(static_cast<float>(EvaluateParameter(q)));
}

void vtp_Coedge::GetFacets(double tol, cls_xo1DArrayList<gsl_Point>& points) const {
    std::vector<gsl_Point> all;
    for (int i = 0; i < m_Children.length(); ++i) {
        cls_xo1DArrayList<gsl_Point> piece;
        m_Children.at(i)->GetFacets(tol, piece);
        const auto& items = piece.Items();
        // Neighbouring children share their junction point, so it is kept from the earlier child
        // only: pieces of 4 and 3 points give 6. An empty piece skips nothing, as stepping past
        // its end would be invalid.
        const std::size_t skip = i > 0 && !items.empty() ? 1 : 0;
        all.insert(all.end(), items.begin() + static_cast<std::ptrdiff_t>(skip), items.end());
    }
    points.Items() = std::move(all);
}

int vtp_Coedge::NumSegments() const {
    if (Single()) return gml_CoedgeGI::NumSegments();
    int total = 0;
    for (int i = 0; i < m_Children.length(); ++i) total += m_Children.at(i)->NumSegments();
    return total;
}

cax_PersId vtp_Coedge::GetStartPersId() const {
    const gml_VertexGI* v = First()->StartVertex();
    return v ? v->GetPersId() : cax_PersId{0, 0};
}

cax_PersId vtp_Coedge::GetEndPersId() const {
    const gml_VertexGI* v = Last()->EndVertex();
    return v ? v->GetPersId() : cax_PersId{0, 0};
}

bool vtp_Coedge::ApproxAngleBetweenFaces(const gml_CoedgeGI& other, double& angle) const {
    // A coedge that is its own next on the edge has no second face to measure against. This return
    // leaves angle untouched, whereas the later false returns have already overwritten it.
    if (other.NextOnEdge() == &other) return false;
    angle = 0.0;
    const auto* o = dynamic_cast<const vtp_Coedge*>(&other);
    if (!o) return false;
    for (int i = 0; i < m_Children.length(); ++i) {
        const gml_CoedgeGI* mine = m_Children.at(i);
        const gml_CoedgeGI* partner = nullptr;
        // Partners are matched by edge and not by index, so the other chain may list its children
        // in a different order.
        for (int j = 0; j < o->ChildCount() && !partner; ++j)
            if (mine->SameEdge(o->Child(j))) partner = o->Child(j);
        double a = 0.0;
        if (!partner || !mine->ApproxAngleBetweenFaces(*partner, a)) return false;
        // The result is the largest angle along the chain: children at 0.1, 0.3 and 0.2 give 0.3.
        // One child without a partner or an angle fails the whole query.
        angle = std::max(angle, a);
    }
    return true;
}
