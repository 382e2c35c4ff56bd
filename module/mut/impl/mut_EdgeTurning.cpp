#include "mut/impl/mut_EdgeTurning.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_Enums.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Coedge.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;
constexpr int kDebugFlag = 801;
constexpr int kWavyFacets = 199;

struct Turning {
    double angle = 0.0;
    bool concave = false;
    bool reliable = true;
};

bool Coincident(const gsl_Point& a, const gsl_Point& b) { return a.GetDistance(b) <= gsl_Util::GetTolerance(); }

gsl_Point PositionAt(const gml_CoedgeGI& c, double t) {
    gsl_Point p;
    c.EvaluatePosition(p, t);
    return p;
}

// Unsigned angle between two vectors in degrees (0 for a zero vector).
double Degrees(const gsl_Vector& a, const gsl_Vector& b) { return a.AngleWith(b) * kDegrees; }

// (N x T) . K at parameter t: the curve bends into the material where it is positive.
double BendTowardsMaterial(const gml_CoedgeGI& c, const gml_FaceGI& face, double t) {
    const gsl_Point p = PositionAt(c, t);
    gsl_Vector tangent, curvature, normal;
    c.EvaluateTangent(tangent, t);
    c.EvaluateCurvature(curvature, t);
    if (face.EvaluateNormal(normal, p) == 0) return 0.0;
    return normal.Cross(tangent).Dot(curvature);
}

void WarnWavy() {
    if (typ_DebugFlags::GetDebugFlags(kDebugFlag) < 2) return;
    pnt_PrettyPrint::StartDebug("mut/impl/mut_GeoServices", __LINE__);
    pnt_debugPrint << "*** Warning: Curve is too wavy." << '\n';
    pnt_debugPrint << "*** Cannot compute subtended angle" << '\n';
    pnt_debugPrint << "*** Mesh of low quality may be generated" << '\n';
    pnt_PrettyPrint::EndDebug();
}

// Facet points of the segment with their parameters.
void Facets(const gml_CoedgeGI& c, double t0, double t1, double tol, std::vector<gsl_Point>& points,
            std::vector<double>& params) {
    cls_xo1DArrayList<gsl_Point> found;
    cow_List<float> values;
    c.GetIntervalFacets(t0, t1, tol, found, values);
    points = found.Items();
    params.clear();
    const int n = static_cast<int>(points.size());
    const int offset = values.Size() - n;
    for (int i = 0; i < n; ++i) {
        const int k = offset + i;
        params.push_back(k >= 0 && k < values.Size() ? values[k] : t0 + (t1 - t0) * i / std::max(1, n - 1));
    }
}

// Rule 1: 4 x the angle between the chord and the chord to the mid-parameter point.
Turning ChordFormula(const gml_CoedgeGI& c, const gml_FaceGI& face, double t0, double t1) {
    Turning r;
    const double tm = 0.5 * (t0 + t1);
    r.concave = BendTowardsMaterial(c, face, tm) <= 0.0;
    const gsl_Point a = PositionAt(c, t0), m = PositionAt(c, tm), b = PositionAt(c, t1);
    if (Coincident(a, b)) {
        r.angle = 360.0;
        return r;
    }
    r.angle = 4.0 * Degrees(gsl_Vector(a, b), gsl_Vector(a, m));
    return r;
}

// Rule 2: a circle or ellipse on a plane, from its parameter span checked against its length.
Turning CircleFormula(const gml_CoedgeGI& c, const gml_FaceGI& face, double t0, double t1) {
    Turning r;
    r.concave = BendTowardsMaterial(c, face, 0.5 * (t0 + t1)) <= 0.0;
    const double span = t1 - t0;
    if (std::fabs(span - 2 * kPi) <= 0.001 || std::fabs(-span - 2 * kPi) <= 0.001) {
        r.angle = 360.0;
        return r;
    }
    const double f = std::fabs(span) / (2 * kPi) * 360.0;
    double ratio = 1.0;
    c.RadiusRatio(ratio);
    gsl_Vector axis;
    c.MajorAxis(axis);
    const double m = axis.Length();
    const double denominator = kPi * (m + m * ratio);
    const double g = denominator > 0 ? c.EdgeLength() / denominator * 360.0 + 30.0 : 360.0;
    r.angle = f > g ? 360.0 - f : f;
    return r;
}

// Rule 3: a spline on a plane, summed over its facets.
Turning PlanarSplineSum(const gml_CoedgeGI& c, const gml_FaceGI& face, double t0, double t1) {
    std::vector<gsl_Point> p;
    std::vector<double> t;
    Facets(c, t0, t1, 0.1 * c.EdgeLength(t0, t1), p, t);
    const int n = static_cast<int>(p.size());
    if (n <= 2) return ChordFormula(c, face, t0, t1);
    if (n > kWavyFacets) WarnWavy();
    Turning r;
    bool seenConcave = false, seenConvex = false;
    for (int i = 1; i <= n - 2; ++i) {
        if (!(seenConcave && seenConvex)) {
            if (BendTowardsMaterial(c, face, t[i]) < 0.0)
                seenConcave = true;
            else
                seenConvex = true;
        }
        r.angle += 2.0 * Degrees(gsl_Vector(p[i - 1], p[i + 1]), gsl_Vector(p[i - 1], p[i]));
        if (i == n - 2) r.angle += 2.0 * Degrees(gsl_Vector(p[i - 1], p[i + 1]), gsl_Vector(p[i], p[i + 1]));
    }
    r.concave = seenConcave;
    r.reliable = !(seenConcave && seenConvex);
    return r;
}

// The face's (u, v) at points of the coedge: from its pcurve on a precise body when that lies
// within the face's parameter ranges, else from the 3-D point.
class ParamSpace {
public:
    ParamSpace(const gml_CoedgeGI& c, const gml_FaceGI& face) : m_Coedge(c), m_Face(face) {
        face.SurfParamRange(m_ULow, m_UHigh, m_VLow, m_VHigh);
        double period = 0;
        m_PeriodicU = face.ParamPeriodU(period);
        m_PeriodicV = face.ParamPeriodV(period);
        int good = 0, originallyGood = 0;
        cax_BodyPrecision precision = BDYPRECISE_UNKNOWN;
        if (face.Model()) face.Model()->GetCaxBodyStatus(&good, &originallyGood, &precision);
        m_UsePcurve = precision == PRECISE && c.HasPcurve();
    }

    gsl_Point At(double t, const gsl_Point& p) const {
        if (m_UsePcurve) {
            gsl_Point uv;
            m_Coedge.EvalPcurvePositionUV(uv, t);
            constexpr double slack = 1e-6;
            if (uv.X() >= m_ULow - slack && uv.X() <= m_UHigh + slack && uv.Y() >= m_VLow - slack &&
                uv.Y() <= m_VHigh + slack)
                return uv;
        }
        gsl_Point uv;
        m_Face.EvaluateParameters(uv, p);
        return uv;
    }

    // b - a in (u, v), across the seam of a periodic direction when that is shorter.
    gsl_Vector Difference(const gsl_Point& a, const gsl_Point& b) const {
        return gsl_Vector(Across(a.X(), b.X(), m_PeriodicU, m_ULow, m_UHigh),
                          Across(a.Y(), b.Y(), m_PeriodicV, m_VLow, m_VHigh), 0.0);
    }

private:
    // Far apart values (a third of the range or more) are joined across the seam: the sum of
    // their distances to their nearer bounds, positive from the upper half of the range. The
    // way across is taken only when it is the shorter one: between a third and a half of the
    // period it is the longer way round, and an iso-line over half the period would otherwise
    // seem to turn back on itself.
    static double Across(double a, double b, bool periodic, double lo, double hi) {
        const double d = b - a;
        if (!periodic || 3 * std::fabs(d) < hi - lo) return d;
        const double da = std::min(a - lo, hi - a);
        const double db = std::min(b - lo, hi - b);
        const double across = a > 0.5 * (lo + hi) ? da + db : -(da + db);
        return std::fabs(across) < std::fabs(d) ? across : d;
    }

    const gml_CoedgeGI& m_Coedge;
    const gml_FaceGI& m_Face;
    double m_ULow = 0, m_UHigh = 0, m_VLow = 0, m_VHigh = 0;
    bool m_PeriodicU = false, m_PeriodicV = false, m_UsePcurve = false;
};

// The offset test in (u, v): the point moved into the face from `at` along N x T, projected back
// onto the surface, seen from `at`, against the direction to `toward`; returns their dot product.
double OffsetTest(const gml_CoedgeGI& c, const gml_FaceGI& face, const ParamSpace& space, const gsl_Point& at,
                  const gsl_Point& atUV, const gsl_Vector& tangent, const gsl_Vector& toward) {
    gsl_Vector normal;
    if (face.EvaluateNormal(normal, at) == 0) return 1.0;
    gsl_Vector inward = normal.Cross(tangent);
    if (!inward.Normalize()) return 1.0;
    const gml_CoedgeGI* next = c.Next();
    const double length = next ? next->EdgeLength() : 0.0;
    const double h = length > 0 ? std::max(length / 1000.0, 0.0001) : 0.0001;
    gsl_Point moved = at + inward * h, foot;
    face.ProjectOntoSurf(moved, foot);
    gsl_Point footUV;
    face.EvaluateParameters(footUV, foot);
    return space.Difference(atUV, footUV).Dot(toward);
}

// Rule 4: the chord formula in the face's parameter space.
Turning ParamChordFormula(const gml_CoedgeGI& c, const gml_FaceGI& face, double t0, double t1) {
    Turning r;
    const ParamSpace space(c, face);
    const double tm = 0.5 * (t0 + t1);
    const gsl_Point a = PositionAt(c, t0), m = PositionAt(c, tm), b = PositionAt(c, t1);
    const gsl_Point ua = space.At(t0, a), um = space.At(tm, m), ub = space.At(t1, b);
    gsl_Vector tangent;
    c.EvaluateTangent(tangent, tm);
    r.concave = OffsetTest(c, face, space, m, um, tangent, space.Difference(um, ua)) <= 0.0;
    if (t0 != t1 && Coincident(a, b)) {
        r.angle = 360.0;
        return r;
    }
    double angle = 4.0 * Degrees(space.Difference(ub, ua), space.Difference(um, ua));
    if (angle > 60.0) {
        const double chord = 4.0 * Degrees(gsl_Vector(a, b), gsl_Vector(a, m));
        if (10.0 * chord < angle) angle = chord;
    }
    r.angle = angle;
    return r;
}

// Rule 5: a curve on a curved face, summed over runs of facets whose tangent turns one way.
Turning ParamSplineSum(const gml_CoedgeGI& c, const gml_FaceGI& face, double t0, double t1, bool splineMode) {
    std::vector<gsl_Point> p;
    std::vector<double> t;
    Facets(c, t0, t1, 0.2 * c.EdgeLength(t0, t1), p, t);
    const int n = static_cast<int>(p.size());
    if (n <= 2) return ParamChordFormula(c, face, t0, t1);
    if (n > kWavyFacets) WarnWavy();
    const ParamSpace space(c, face);
    std::vector<gsl_Point> uv(n);
    std::vector<gsl_Vector> tangent(n);
    for (int i = 0; i < n; ++i) {
        uv[i] = space.At(t[i], p[i]);
        c.EvaluateTangent(tangent[i], t[i]);
        if (!tangent[i].Normalize()) tangent[i] = gsl_Vector(0, 0, 0);
    }
    const double threshold = 0.0025 * space.Difference(uv[0], uv[n - 1]).Dot(space.Difference(uv[0], uv[n - 1]));
    auto component = [](const gsl_Vector& v, int k) { return k == 0 ? v.GetX() : k == 1 ? v.GetY() : v.GetZ(); };
    auto senseChanges = [&](int i) {
        for (int k = 0; k < 3; ++k) {
            const bool before = component(tangent[i - 1], k) < component(tangent[i], k);
            const bool after = component(tangent[i], k) < component(tangent[i + 1], k);
            if (before != after) return true;
        }
        return false;
    };
    auto turning = [&](int j, int e) {
        double total = 0.0, acc = 0.0;
        for (int k = j - 1; k <= e - 1 && k <= n - 3; ++k) {
            if (k < 0) continue;
            const gsl_Vector step = space.Difference(uv[k], uv[k + 1]);
            acc += step.Dot(step);
            if (acc <= threshold) continue;
            acc = 0.0;
            const double factor = k == n - 3 ? 4.0 : 2.0;
            double a = factor * Degrees(space.Difference(uv[k], uv[k + 2]), step);
            if (a > 60.0) {
                const double chord = factor * Degrees(gsl_Vector(p[k], p[k + 2]), gsl_Vector(p[k], p[k + 1]));
                if (10.0 * chord < a) a = chord;
            }
            total += a;
        }
        return total;
    };
    double concaveSum = 0.0, convexSum = 0.0, largestConvex = 0.0;
    auto measure = [&](int j, int e, bool last) {
        const int m = e - j + 1;
        const int half = last ? (m + 1) / 2 : m / 2;
        const int at = std::clamp(half == 0 ? j : j + half - 1, 1, n - 1);
        const double a = turning(j, e);
        const bool concaveRun =
            OffsetTest(c, face, space, p[at], uv[at], tangent[e], space.Difference(uv[at], uv[at - 1])) < 0.0;
        if (concaveRun) {
            concaveSum += a;
        } else {
            convexSum += a;
            largestConvex = std::max(largestConvex, a);
        }
    };
    int start = 1;
    for (int i = 1; i <= n - 2; ++i)
        if (senseChanges(i)) {
            measure(start, i, false);
            start = i + 1;
        }
    if (start < n - 1) measure(start, n - 1, true);

    Turning r;
    if (splineMode) {
        r.angle = concaveSum;
        if (concaveSum > 0) {
            r.concave = true;
            if (largestConvex > 20.0) r.reliable = false;
        }
    } else {
        r.angle = concaveSum + convexSum;
        if (concaveSum > 30.0) {
            r.concave = true;
            if (convexSum > 30.0) r.reliable = false;
        }
    }
    return r;
}

// Rule 6: a virtual coedge is measured through its member coedges, each on its own face (a face
// over several surfaces by the chord formula, any other through the whole measure in spline
// mode). The turnings add up whatever side they turn to; concave stays false, and the result is
// unreliable when a member is, or when it turns more than 20 degrees both ways.
Turning CompositeRule(const gml_CoedgeGI& c) {
    Turning r;
    const auto* chain = c.IsVirtual() ? dynamic_cast<const vtp_Coedge*>(&c) : nullptr;
    if (!chain) return r;
    double concaveSum = 0.0, convexSum = 0.0;
    bool membersReliable = true;
    for (int i = 0; i < chain->ChildCount(); ++i) {
        const gml_CoedgeGI* member = chain->Child(i);
        const gml_FaceGI* face = member ? member->GetFacePtr() : nullptr;
        if (!face) continue;
        gsl_Point range;
        member->ParameterRange(range);
        Turning m;
        if (face->Type() == 6) {
            m = ChordFormula(*member, *face, range.X(), range.Y());
        } else {
            m.angle = mut_GetEdgeSgmSubtendAng(*member, *face, range.X(), range.Y(), true, m.concave, m.reliable);
        }
        (m.concave ? concaveSum : convexSum) += std::fabs(m.angle);
        membersReliable = membersReliable && m.reliable;
    }
    r.angle = concaveSum + convexSum;
    r.reliable = membersReliable && !(concaveSum > 20.0 && convexSum > 20.0);
    return r;
}

}  // namespace

double mut_GetEdgeSgmSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, double t0, double t1,
                                bool splineMode, bool& concave, bool& reliable) {
    reliable = true;
    concave = false;
    const int curve = coedge.Type();
    if (curve == 1) return 0.0;
    const int surface = face.Type();
    Turning r;
    if (surface == 1) {
        r = curve == 2 ? CircleFormula(coedge, face, t0, t1)
            : curve == 3 ? PlanarSplineSum(coedge, face, t0, t1)
                         : ChordFormula(coedge, face, t0, t1);
    } else if (curve == 2 && (surface == 2 || surface == 3)) {
        return 0.0;
    } else if (coedge.IsComposite() || surface == 6) {
        // In place of the spline sum (a chain on one spline) the rule's reliable flag holds; in
        // place of the other measures it is not passed on.
        r = CompositeRule(coedge);
        if (curve != 3) r.reliable = true;
    } else if (curve == 2) {
        r = ParamSplineSum(coedge, face, t0, t1, splineMode);
        r.reliable = true;
    } else if (curve == 3) {
        r = ParamSplineSum(coedge, face, t0, t1, splineMode);
    } else {
        r = ParamChordFormula(coedge, face, t0, t1);
    }
    concave = r.concave;
    reliable = r.reliable;
    return std::fabs(r.angle);
}

double mut_GetEdgeSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, bool splineMode, bool& concave,
                             bool& reliable) {
    concave = false;
    reliable = true;
    if (coedge.Type() == 1) return 0.0;
    gsl_Point range;
    coedge.ParameterRange(range);
    return mut_GetEdgeSgmSubtendAng(coedge, face, range.X(), range.Y(), splineMode, concave, reliable);
}

double mut_GetEdgeSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, bool splineMode) {
    bool concave = false, reliable = true;
    return mut_GetEdgeSubtendAng(coedge, face, splineMode, concave, reliable);
}

double mut_GetEdgeSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, bool splineMode, bool& concave) {
    bool reliable = true;
    return mut_GetEdgeSubtendAng(coedge, face, splineMode, concave, reliable);
}

double mut_GetEdgeSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, double t0, double t1,
                             bool splineMode) {
    if (coedge.Type() == 1) return 0.0;
    bool concave = false, reliable = true;
    return mut_GetEdgeSgmSubtendAng(coedge, face, t0, t1, splineMode, concave, reliable);
}
