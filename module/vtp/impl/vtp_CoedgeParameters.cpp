// The virtual coedge's chain parameter: lengths and points along the chain, the mapping between the
// chain's parameter and its children's, and the search for the foot of a point on the chain.
#include "vtp/impl/vtp_Coedge.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

// Converts between the chain parameter and the children's own parameters, using the normalised
// ends and cumulative lengths as tables. GetChildAndLocalParam goes from chain to child;
// UnitOnChild followed by VirtualFromChildUnit goes back, applying the sense last. A point is
// turned into a parameter by trying the chain's ends, then the children that contain it, and
// finally the foot search. That search starts at a child index shared across the process and
// updates it when another child gives a better foot, so its starting point depends on earlier
// calls.
constexpr const char* kSource = "module/vtp/impl/vtp_Coedge";
#define VTP_COEDGE_FAIL(key) vtp_ThrowFailure(key, kSource, __LINE__)

// The child that gave the last accepted foot point, shared by every virtual coedge.
int s_CachedChild = 0;

// The three tolerances apply to different quantities here: T0 to distances between points, T1 to
// the chain parameter, and T3 to the 0 to 1 position on a child.
double T0() { return gsl_Util::GetTolerance(0); }
double T1() { return gsl_Util::GetTolerance(1); }
double T3() { return gsl_Util::GetTolerance(3); }

// The tolerance of a tolerant vertex, else 0.
double VertexTolerance(const gml_VertexGI* v) {
    double tol = 0.0;
    return v && v->IsTolerant(tol) ? tol : 0.0;
}

// The foot tolerance of a child: its edge tolerance when that is above the point tolerance.
double EdgeTolerance(const gml_CoedgeGI* child) {
    double tol = 0.0;
    return child->IsTolerant(tol) && tol > T0() ? tol : T0();
}

}  // namespace

int vtp_Coedge::CachedChildIndex() { return s_CachedChild; }

// Any value may be set, because FindFoot resets an index outside its own chain to 0 before using
// it.
void vtp_Coedge::SetCachedChildIndex(int index) { s_CachedChild = index; }

// --- lengths, points and parameters -----------------------------------------------------------

double vtp_Coedge::EdgeLength(double a, double b) const {
    if (Single()) return gml_CoedgeGI::EdgeLength(a, b);
    // The virtual parameter is proportional to arc length, so a total of 10 between 0.2 and 0.7
    // gives 5. The absolute value makes the result independent of the sense and of the order of a
    // and b.
    return EdgeLength() * std::fabs(a - b);
}

double vtp_Coedge::EdgeLength() const { return m_CumLengths.Last(); }

void vtp_Coedge::StartPoint(gsl_Point& p) const { First()->StartPoint(p); }

void vtp_Coedge::EndPoint(gsl_Point& p) const { Last()->EndPoint(p); }

double vtp_Coedge::LengthParam(double t0, double length) const {
    if (Single()) return gml_CoedgeGI::LengthParam(t0, length);
    const double total = EdgeLength();
    // The length is measured towards the chain's end, where t falls when the sense is false. With
    // a total of 10, t0 = 0.8 and length 3, the result is 1.1 for a true sense and 0.5 for a false
    // one; it is not clamped to 0 to 1.
    return m_Sense ? (t0 * total + length) / total : (t0 * total - length) / total;
}

int vtp_Coedge::GetEdgeType(const gml_CellGI& cell, double a, double b) const {
    const int first = First()->GetEdgeType(cell, a, b);
    for (int i = 1; i < m_Children.length(); ++i)
        if (m_Children.at(i)->GetEdgeType(cell, a, b) != first) return 3;
    return first;
}

double vtp_Coedge::MatAngleParam(const gml_CellGI& cell, double t) const {
    if (Single()) return gml_CoedgeGI::MatAngleParam(cell, t);
    double local = 0.0;
    const gml_CoedgeGI* child = GetChildAndLocalParam(FlipBySense(t), local);
    return child->MatAngleParam(cell, local);
}

bool vtp_Coedge::IsEdgeRevolved(gsl_Vector& axis, gsl_Point& point) const {
    return m_CurveType == 2 && gml_CoedgeGI::IsEdgeRevolved(axis, point);
}

bool vtp_Coedge::ArcCenter(gsl_Point& centre) const {
    // With several children the base's answer, taken from the first child's entity, holds for the
    // whole chain only because a type other than 4 means one shared curve.
    return (Single() || m_CurveType == 2) && gml_CoedgeGI::ArcCenter(centre);
}

bool vtp_Coedge::RadiusRatio(double& ratio) const {
    return (Single() || m_CurveType == 2) && gml_CoedgeGI::RadiusRatio(ratio);
}

bool vtp_Coedge::ArcNormal(gsl_Vector& normal) const {
    return (Single() || m_CurveType == 2) && gml_CoedgeGI::ArcNormal(normal);
}

bool vtp_Coedge::MajorAxis(gsl_Vector& axis) const {
    return (Single() || m_CurveType == 2) && gml_CoedgeGI::MajorAxis(axis);
}

void vtp_Coedge::VirtualTopoFtrListOwner(bool& single, bool& two) const {
    single = false;
    two = false;
    if (Single()) return;
    // The flags are combined over the children, so each may come from a different child; the loop
    // ends once both are set. A one-child coedge has already returned with both false.
    for (int i = 0; i < m_Children.length() && !(single && two); ++i) {
        bool a = false, b = false;
        gml_VirtTopoFtrListOwner(m_Children.at(i), true, a, b);
        single = single || a;
        two = two || b;
    }
}

// --- mapping parameters to children ---------------------------------------------------------------

const gml_CoedgeGI* vtp_Coedge::GetChildAndLocalParam(double s, double& local) const {
    const double t1 = T1();
    double prev = 0.0, prevLength = 0.0;
    for (int i = 0; i < m_Children.length(); ++i) {
        const double end = m_NormEnds[i];
        // The slack of T1 on both sides lets s fall slightly outside 0 to 1. At a junction both
        // neighbours qualify and the earlier one wins: with ends 0.2, 0.5 and 1, s = 0.2 gives the
        // end of the first child.
        if (prev < s + t1 && s < end + t1) {
            const gml_CoedgeGI* child = m_Children.at(i);
            gsl_Point range;
            child->ParameterRange(range);
            const double share = end - prev;
            // The clamp keeps an s accepted through the slack from reaching past the child, and
            // the test on share avoids dividing by zero for a child of no length.
            const double d = share > 0.0 ? std::clamp((s - prev) / share, 0.0, 1.0) : 0.0;
            // For lengths 2, 3 and 5, s = 0.35 falls on the second child: d = 0.15 / 0.3 = 0.5, so
            // the child is asked for the parameter 1.5 along from its start. Going by length is
            // needed because a child's parameter need not be proportional to it.
            local = child->LengthParam(range.X(), d * (m_CumLengths[i] - prevLength));
            return child;
        }
        prev = end;
        prevLength = m_CumLengths[i];
    }
    // Reached when s lies beyond either end by T1 or more, or is not a number, since every
    // comparison then fails.
    VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
}

int vtp_Coedge::ChildPosition(const gml_CoedgeGI* coedge) const {
    // Identity is tried before the edge, so a coedge that is itself a child gets its own index;
    // findFirst reports a miss as the list length.
    const int found = m_Children.findFirst(coedge);
    if (found < m_Children.length()) return found;
    for (int i = 0; i < m_Children.length(); ++i)
        if (m_Children.at(i)->SameEdge(coedge)) return i;
    return -1;
}

double vtp_Coedge::UnitOnChild(const gml_CoedgeGI* child, double x) {
    gsl_Point range;
    child->ParameterRange(range);
    const double start = range.X(), end = range.Y();
    // Snapping to the ends gives exact 0 and 1 there, and answers for a range of no extent at its
    // own parameter before the division below. For a range from 5 to 3, x = 4.5 gives -0.5 / -2 =
    // 0.25.
    if (gsl_RealEqual(x, start, 1e-8)) return 0.0;
    if (gsl_RealEqual(x, end, 1e-8)) return 1.0;
    // Signed: a parameter before the child's start lies outside it (below 0), not inside.
    return (x - start) / (end - start);
}

double vtp_Coedge::VirtualFromChildUnit(int i, double u) const {
    const double t3 = T3();
    // A position up to T3 outside the child is accepted but not clamped, so the result may lie a
    // little past the child's end. The test for not-a-number is separate because the comparisons
    // would let it through.
    if (u + t3 < 0.0 || u - t3 > 1.0 || std::isnan(u)) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    const double prev = i > 0 ? m_NormEnds[i - 1] : 0.0;
    // With ends 0.2, 0.5 and 1, u = 0.5 on the second child gives 0.2 + 0.3 * 0.5 = 0.35, or 0.65
    // when the sense is false.
    return FlipBySense(prev + (m_NormEnds[i] - prev) * u);
}

double vtp_Coedge::EvaluateParameter(const gml_CoedgeGI* child, double childParam) const {
    if (Single()) return childParam;
    const int i = child ? ChildPosition(child) : -1;
    if (i < 0) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    return VirtualFromChildUnit(i, UnitOnChild(m_Children.at(i), childParam));
}

double vtp_Coedge::EvaluateParameter(const gml_VertexGI* v) const {
    if (Single() || !v) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    // The last child is left out because its end vertex is the chain's end, not an interior
    // junction.
    for (int i = 0; i + 1 < m_Children.length(); ++i)
        if (m_Children.at(i)->EndVertex() == v) return FlipBySense(m_NormEnds[i]);
    VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
}

double vtp_Coedge::EvaluateParameter(const gsl_Point& p) const {
    if (Single()) return gml_CoedgeGI::EvaluateParameter(p);
    double r = T0();
    const double startTol = VertexTolerance(StartVertex());
    if (startTol > T0()) r = startTol;
    gsl_Point end;
    StartPoint(end);
    if (p.GetDistance(end) < r) return FlipBySense(0.0);
    const double endTol = VertexTolerance(EndVertex());
    if (endTol > T0()) r = endTol;
    EndPoint(end);
    if (p.GetDistance(end) < r) return FlipBySense(1.0);

    for (int i = 0; i < m_Children.length(); ++i) {
        const gml_CoedgeGI* child = m_Children.at(i);
        const int code = child->PointContainment(&p);
        // Codes 0 and 2 both count as on the child. A point at a junction may match two children,
        // but the end of one and the start of the next map to the same chain parameter, so the
        // first match suffices.
        if (code == 0 || code == 2) return VirtualFromChildUnit(i, UnitOnChild(child, child->EvaluateParameter(p)));
    }
    gsl_Point guess, foot;
    double param = 0.0;
    // The parameter that comes back is already the virtual one, so it must not be mapped again.
    if (!FootParam(p, guess, foot, param, false)) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    return param;
}

// --- the foot search -------------------------------------------------------------------------------

bool vtp_Coedge::IsParamOnChild(const gml_CoedgeGI* child, double x) const {
    if (!child || ChildPosition(child) < 0) VTP_COEDGE_FAIL(vtp_kFailedSanityCheck);
    const double u = UnitOnChild(child, x), t3 = T3();
    return u >= -t3 && u <= 1.0 + t3;
}

bool vtp_Coedge::IsFootOnChild(const gml_CoedgeGI* child, const gsl_Point& foot, double param,
                               bool containment) const {
    if (!containment) return IsParamOnChild(child, param);
    // The foot lies on the child's curve, so where the curve does not wrap round its parameter
    // tells the kernel's point classification (far dearer than the foot itself) beforehand:
    // inside the child's range the foot is on the child; outside it, it is off the child unless
    // it lies at one of the child's ends.
    gsl_Point range;
    child->ParameterRange(range);
    const double span = range.Y() - range.X();
    const double v = span != 0.0 ? (param - range.X()) / span : -1.0;
    // The span is signed, so this also works for a descending range: from 5 to 3, a parameter of 4
    // gives 0.5.
    if (v >= 0.0 && v <= 1.0) return true;
    if (!child->IsCurvePeriodic()) {
        gsl_Point a, b;
        child->StartPoint(a);
        child->EndPoint(b);
        return foot.GetDistance(a) < T0() || foot.GetDistance(b) < T0();
    }
    // On a periodic curve the same point may be reported a whole period away, for instance 1.5 + 2
    // pi for a child ranging from 1 to 2, so a parameter out of range proves nothing and the point
    // itself is classified.
    return child->PointContainment(&foot) != 1;
}

const gml_CoedgeGI* vtp_Coedge::FindFoot(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot,
                                         double& param, bool useGuess, bool containment) const {
    const int n = m_Children.length();
    double best = std::numeric_limits<double>::max();
    double bestRejected = std::numeric_limits<double>::max();
    // The index may have been left by a chain with more children than this one.
    if (s_CachedChild < 0 || s_CachedChild >= n) s_CachedChild = 0;
    // A copy is kept because the loop below may change the shared index, while the child to skip
    // stays the one tried first.
    const int k = s_CachedChild;
    const gml_CoedgeGI* result = m_Children.at(k);

    bool accepted = false;
    if (result->FootParam(p, guess, foot, param, useGuess)) {
        const double d = p.GetDistance(foot);
        if (IsFootOnChild(result, foot, param, containment)) {
            best = d;
            // Only a foot within the child's tolerance of p ends the search here; a farther one is
            // kept as the best so far while the other children are tried.
            accepted = d <= EdgeTolerance(result);
        } else {
            bestRejected = d;
        }
    }
    for (int j = 0; j < n && !accepted; ++j) {
        if (j == k) continue;
        const gml_CoedgeGI* child = m_Children.at(j);
        gsl_Point scratch;
        double scratchParam = 0.0;
        if (!child->FootParam(p, guess, scratch, scratchParam, useGuess)) continue;
        const double d = p.GetDistance(scratch);
        if (IsFootOnChild(child, scratch, scratchParam, containment)) {
            if (d < best) {
                best = d;
                foot = scratch;
                param = scratchParam;
                s_CachedChild = j;
                result = child;
            }
            if (best <= EdgeTolerance(child)) break;
        } else {
            bestRejected = std::min(bestRejected, d);
        }
    }
    // A nearer foot was rejected. If the foot held so far has a parameter on its child, it stands;
    // otherwise the search is repeated once, judging feet by parameter alone. That second pass
    // cannot recurse again, since containment is false.
    if (!accepted && containment && bestRejected < best) {
        if (!IsParamOnChild(result, param)) return FindFoot(p, guess, foot, param, true, false);
    } else if (!accepted && best > 1e10) {
        // The best distance is still at its starting maximum, or beyond 1e10, so no usable foot
        // exists.
        return nullptr;
    }
    // A foot at one end of a child (IsFootOnChild takes it there) may have its parameter a
    // rounding past that end, which the virtual parameter would refuse: it is the end's.
    const double u = UnitOnChild(result, param);
    if (u < 0.0 || u > 1.0) {
        gsl_Point range, a, b;
        result->ParameterRange(range);
        result->StartPoint(a);
        result->EndPoint(b);
        if (foot.GetDistance(a) < T0())
            param = range.X();
        else if (foot.GetDistance(b) < T0())
            param = range.Y();
    }
    // Up to here param is the child's own; callers receive the virtual one. This throws if the
    // parameter is still off the child by more than T3.
    param = EvaluateParameter(result, param);
    return result;
}
