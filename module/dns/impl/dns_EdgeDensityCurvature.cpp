// The edge density: curvature-controlled part seeds (element lengths that follow the radius of
// curvature under a maximum relative sag and a minimum element size).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_Internal.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"

using dns_internal::NewReals;
using dns_internal::Range;
using dns_internal::Throw;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kHuge = 1.6179238213760842e308;   // 0.9 times the largest double
constexpr double kEq = 1e-8;

bool Equal(double a, double b) { return std::fabs(a - b) <= kEq; }


// A march that does not advance would never end: refuse it.
void CheckStep(double step) {
    if (!(step > 0.0) || !std::isfinite(step))
        Throw("dns_EdgeDensity*** - Curvature seeding cannot advance along the edge (element size not positive)",
              __LINE__);
}

double MinSize(const cax_SeedControls& c) {
    return c.m_minElemSz < 0.0 ? 0.1 * c.m_approxElemSz : c.m_minElemSz;
}

bool IsTolerantVertex(const gml_VertexGI*, double& tol) {
    tol = 0.0;
    return false;
}

// How far past the sag limit (and the user seeds' own sag) a chord of stretched seeds strays
// before a virtual edge's seeds are matched to another count round its bends instead.
constexpr double kCornerCut = 1.25;
// Points along an element at which its chord's sag is read.
constexpr int kSagSamples = 8;

// The farthest the coedge strays from the chord between parameters a and b, over the chord's
// length.
double ChordSag(const gml_CoedgeGI& c, double a, double b) {
    gsl_Point p, q;
    c.EvaluatePosition(p, a);
    c.EvaluatePosition(q, b);
    const gsl_Vector d(p, q);
    const double l2 = d.SquaredLength();
    if (!(l2 > 0.0)) return kMax;
    double worst = 0.0;
    for (int k = 1; k < kSagSamples; ++k) {
        gsl_Point m;
        c.EvaluatePosition(m, a + (b - a) * k / kSagSamples);
        const gsl_Vector w(p, m);
        const double along = std::clamp(w.Dot(d) / l2, 0.0, 1.0);
        worst = std::max(worst, (w - along * d).Length());
    }
    return worst / std::sqrt(l2);
}

// The farthest any of the n elements between the parameters strays from its chord (ChordSag).
double WorstChordSag(const gml_CoedgeGI& c, const double* params, int n) {
    double worst = 0.0;
    for (int i = 0; i < n; ++i) worst = std::max(worst, ChordSag(c, params[i], params[i + 1]));
    return worst;
}

// The seeds at `params` brought to `target` elements keeping the seeds the curvature placed
// round the bends: the longest element halved while too few; while too many, the seed taken out
// whose two elements joined stay within the sag limit and make the shortest element (the one
// joined chord straying least where none does). The coedge's parameter runs by arc length.
void MatchCountKeepingBends(const gml_CoedgeGI& c, std::vector<double>& params, int target, double sag) {
    while (static_cast<int>(params.size()) - 1 < target) {
        std::size_t longest = 0;
        for (std::size_t i = 1; i + 1 < params.size(); ++i)
            if (std::fabs(params[i + 1] - params[i]) > std::fabs(params[longest + 1] - params[longest])) longest = i;
        params.insert(params.begin() + static_cast<std::ptrdiff_t>(longest) + 1,
                      0.5 * (params[longest] + params[longest + 1]));
    }
    while (static_cast<int>(params.size()) - 1 > target) {
        std::size_t best = 1;
        double bestSag = kMax, bestLength = kMax;
        bool bestWithin = false;
        for (std::size_t i = 1; i + 1 < params.size(); ++i) {
            const double joined = ChordSag(c, params[i - 1], params[i + 1]);
            const double length = std::fabs(params[i + 1] - params[i - 1]);
            const bool within = joined <= sag;
            const bool better = within != bestWithin ? within
                                : within           ? length < bestLength
                                                   : joined < bestSag;
            if (better) best = i, bestSag = joined, bestLength = length, bestWithin = within;
        }
        params.erase(params.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

}  // namespace

double dns_EdgeDensity::LengthParamDirected(double t, double s, bool forward) const {
    return m_refCoedge->LengthParam(t, forward ? s : -s);
}

double dns_EdgeDensity::RadiusOfCurvatureAt(double t) const {
    gsl_Vector v;
    m_refCoedge->EvaluateCurvature(v, t);
    const double k = v.Length();
    if (k > gsl_Util::GetTolerance() && k < 1e9) return 1.0 / k;
    return kMax;
}

double* dns_EdgeDensity::PartSeedsWithCurvature() {
    const double S0 = m_userControls.m_approxElemSz;
    m_curvatureSize = -1.0;
    const double D = m_userControls.m_maxRelativeSag;
    if (m_refCoedge->Type() == 1 || D <= 0.0) return UniformUserPosns();
    const double K = 8.0 * D;
    double R = 0.0;
    double h = 0.0;
    double ratio = 0.0;
    gsl_Vector axis;
    bool done = false;
    if (m_refCoedge->Type() == 2 && m_refCoedge->RadiusRatio(ratio) && ratio > 0.9 && m_refCoedge->MajorAxis(axis)) {
        R = axis.Length();
    } else {
        if (!NearConstantRadius(R)) return CurvatureSeeds();
        if (R <= gsl_Util::GetTolerance()) return UniformUserPosns();
        if (R > kHuge) {
            h = kMax;
            done = true;
        }
    }
    if (!done) {
        h = std::max(K * R, MinSize(m_userControls));
        const double f = m_edgeLength / h;
        if (f > 1.25 && f < 2.0) h = m_edgeLength / 2.0;
    }
    m_curvatureSize = h;
    if (h < S0) m_userControls.m_approxElemSz = h;
    return UniformUserPosns();
}

bool dns_EdgeDensity::NearConstantRadius(double& R) const {
    if (m_refCoedge->Type() != 3 || m_refCoedge->NumSegments() >= 5) return false;
    const double K = 8.0 * m_userControls.m_maxRelativeSag;
    const double S = m_userControls.m_approxElemSz;
    double first = 0, second = 0;
    Range(m_refCoedge, first, second);
    double r[4];
    double rmin = kMax, sum = 0.0;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        r[i] = RadiusOfCurvatureAt(first + i * (second - first) / 4.0);
        rmin = std::min(rmin, r[i]);
        if (r[i] < kMax) {
            sum += r[i];
            ++count;
        }
    }
    if (count == 0) {
        R = kMax;
        return true;
    }
    if (rmin * K > S) {
        R = rmin;
        return true;
    }
    const double mean = sum / count;
    for (double x : r)
        if (x < kMax && std::fabs((mean - x) / mean) > 0.25) return false;
    R = mean;
    return true;
}

double* dns_EdgeDensity::CurvatureSeeds() {
    double first = 0, second = 0;
    Range(m_refCoedge, first, second);
    const double span = second - first;
    const double L = m_edgeLength;
    cow_List<double> list;
    bool shortcut = false;
    if (m_refCoedge->Type() == 2 && !m_refCoedge->IsVirtual()) {
        const bool closed = m_refCoedge->StartVertex() == m_refCoedge->EndVertex();
        const bool spanOk = closed ? Equal(std::fabs(span), 2 * M_PI) : Equal(std::fabs(span), M_PI);
        const bool at0 = Equal(first, 0.0) || Equal(first, M_PI);
        const bool atHalf = Equal(first, M_PI / 2) || Equal(first, -M_PI / 2);
        if (spanOk && (at0 || atHalf)) {
            shortcut = true;
            const double w = closed ? L / 4.0 : L / 2.0;
            cow_List<double> q;
            DecomposeCurve(q, 0.0, w, true, true);
            cow_List<double> rq;
            for (int i = q.Length() - 1; i >= 0; --i) rq.Append(q[i]);
            const int reps = closed ? 2 : 1;
            for (int r = 0; r < reps; ++r) {
                const cow_List<double>& a = at0 ? q : rq;
                const cow_List<double>& b = at0 ? rq : q;
                for (int i = 0; i < a.Length(); ++i) list.Append(a[i]);
                for (int i = 0; i < b.Length(); ++i) list.Append(b[i]);
            }
        }
    }
    if (!shortcut) {
        gsl_Vector v1, v2;
        m_refCoedge->EvaluateCurvature(v1, first);
        m_refCoedge->EvaluateCurvature(v2, second);
        if (v2.Length() > v1.Length()) {
            cow_List<double> back;
            DecomposeCurve(back, second, L, false, false);
            for (int i = back.Length() - 1; i >= 0; --i) list.Append(back[i]);
        } else {
            DecomposeCurve(list, first, L, false, true);
        }
    }
    if (list.Length() == 0) list.Append(L);
    m_userControls.m_approxElemSz = L / list.Length();
    if (m_userParams != m_intproParams) mem_Free(m_userParams);
    m_userParams = ParamsFromLengths(list);
    return UserPosnsFromParams();
}

bool dns_EdgeDensity::CurvatureGoverns(const cow_List<double>& radii, double size, double k) {
    for (int i = 0; i < radii.Length(); ++i)
        if (radii[i] < size / k) return true;
    return false;
}

void dns_EdgeDensity::DecomposeCurve(cow_List<double>& out, double start, double length, bool symmetric,
                                     bool forward) const {
    const double S = m_userControls.m_approxElemSz;
    const double D = m_userControls.m_maxRelativeSag;
    const double K = 8.0 * D;
    const double Smin = MinSize(m_userControls);
    const double L = m_edgeLength;
    double elemLen = 0.0, travelled = 0.0, endTol = gsl_Util::GetTolerance(), minR = kMax;
    double sample = start, seed = start;
    const bool scanned = m_refCoedge->Type() == 3 || m_refCoedge->IsVirtual();
    cow_List<double> points, radii, minParams;
    if (scanned) {
        ScanCurvature(points, radii, minParams, forward);
        if (std::getenv("ZELVAR_MESHSEEDS_CURVEDECOMPOSITION")) {
            double prev = 0.0;
            for (int i = 0; i < points.Length(); ++i) {
                out.Append(points[i] - prev);
                prev = points[i];
            }
            return;
        }
        if (!CurvatureGoverns(radii, S, K)) {
            const int n = NumElem();
            for (int i = 0; i < n; ++i) out.Append(L / n);
            return;
        }
    }
    const double Kp = 0.9 * K;
    const double Rs = S / Kp;
    int index = 0;
    double g = 0.0;
    for (;;) {
        minR = std::min(minR, RadiusOfCurvatureAt(sample));
        g = minR >= kHuge ? kMax : Kp * minR;
        g = std::max(g, Smin);
        g = std::min(g, S);
        g = std::min(g, length);
        double step = 0.0;
        if (scanned) {
            step = StepAlongDecomposition(travelled, elemLen, g, index, D, S, points, radii);
        } else {
            step = 0.3 * g;
            endTol = 0.6 * g;
        }
        CheckStep(step);
        elemLen += step;
        travelled += step;
        if (length - travelled < endTol) break;
        if (elemLen >= 0.999 * g) {
            out.Append(elemLen);
            seed = LengthParamDirected(seed, elemLen, forward);
            sample = seed;
            elemLen = 0.0;
            minR = kMax;
        } else {
            sample = LengthParamDirected(sample, step, forward);
        }
    }
    if (!scanned && travelled < length) elemLen += length - travelled;
    const double f = out.Length() == 1 ? 0.25 : 0.4;
    if (elemLen >= f * g)
        out.Append(g);
    else if (out.Length() == 0)
        out.Append(length);
    double tail = 0.0;
    if (scanned) {
        const int C = points.Length();
        if (C == 1) {
            tail = L;
        } else if (C >= 2) {
            tail = L - points[C - 2];
            if (radii[C - 1] < Rs && Rs < radii[C - 2]) tail = C == 2 ? L : L - points[C - 3];
        }
    }
    FitToLength(out, length, Smin, symmetric, tail);
}

void dns_EdgeDensity::ScanCurvature(cow_List<double>& points, cow_List<double>& radii, cow_List<double>& minParams,
                                    bool forward) const {
    const double S = m_userControls.m_approxElemSz;
    const double L = m_edgeLength;
    const double Smin = MinSize(m_userControls);
    const int m = std::max(1, std::min(m_refCoedge->NumSegments(), 10));
    const double maxStep = L / (2.0 * m);
    const double step0 = std::min(Smin, L);
    const double minStep = 0.001 * step0;
    CheckStep(maxStep);
    CheckStep(minStep);
    double endMargin = gsl_Util::GetTolerance();
    double s = 0.0;
    double first = 0, second = 0;
    Range(m_refCoedge, first, second);
    double v = first;
    double lastPos = 0.0, qmin = kMax, pmin = kMax, minParam = first;
    enum { Undecided, Curved, Flat } state = Undecided;
    double tau = 0.0;
    if (IsTolerantVertex(m_refCoedge->StartVertex(), tau)) {
        const double w = std::max(0.5 * step0, tau);
        v = m_refCoedge->LengthParam(v, w);
        s = w;
    }
    const bool endTolerant = IsTolerantVertex(m_refCoedge->EndVertex(), tau);
    if (endTolerant) endMargin = std::max(0.5 * step0, tau);
    gsl_Vector prevTangent;
    m_refCoedge->EvaluateTangent(prevTangent, v);
    prevTangent.Normalize();
    const double curvedLimit = 2.0 * S;
    cow_List<double> pts, rad, mins;
    // Backs off along the coedge while the radius stays on the stretch's side of the limit
    // (curved: at most the limit; flat: at least it); a back-off behind the last recorded point
    // is undone.
    auto backOff = [&](int times, bool curved) {
        const double s0 = s, v0 = v;
        for (int i = 0; i < times; ++i) {
            const double back = std::min(maxStep, 0.1 * qmin);
            const double nv = m_refCoedge->LengthParam(v, -back);
            const double rn = RadiusOfCurvatureAt(nv);
            if (curved ? rn > curvedLimit : rn < curvedLimit) break;
            v = nv;
            s -= back;
        }
        if (s < lastPos) {
            s = s0;
            v = v0;
        }
    };
    bool firstIter = true;
    for (int guard = 0;; ++guard) {
        if (guard > 1000000) Throw("dns_EdgeDensity*** - Curvature scan does not reach the end of the edge", __LINE__);
        const double r = RadiusOfCurvatureAt(v);
        if (state == Undecided) {
            qmin = r;
            state = r <= curvedLimit ? Curved : Flat;
        } else if (state == Flat && r <= curvedLimit) {
            qmin = r;
            backOff(20, true);
            pts.Append(s);
            rad.Append(qmin);
            state = Curved;
            lastPos = s;
            pmin = qmin;
        } else if (state == Curved && r > curvedLimit) {
            if (r < pmin) {
                pmin = r;
                minParam = v;
            }
            backOff(10, false);
            pts.Append(s);
            rad.Append(pmin);
            mins.Append(minParam);
            state = Flat;
            lastPos = s;
            pmin = qmin;
        } else {
            qmin = std::min(qmin, r);
            if (r < pmin) {
                pmin = r;
                minParam = v;
            }
        }
        double l = 0.4 * qmin;
        l = std::max(l, minStep);
        l = std::min(l, maxStep);
        l = std::min(l, L - s);
        gsl_Vector tangent;
        if (!firstIter) {
            m_refCoedge->EvaluateTangent(tangent, m_refCoedge->LengthParam(v, l));
            tangent.Normalize();
            for (int i = 0; i < 4 && tangent.Dot(prevTangent) < 0.8; ++i) {
                l *= 0.5;
                m_refCoedge->EvaluateTangent(tangent, m_refCoedge->LengthParam(v, l));
                tangent.Normalize();
            }
        }
        s += l;
        if (s + endMargin >= L) {
            if (!endTolerant) pmin = std::min(pmin, RadiusOfCurvatureAt(second));
            pts.Append(L);
            rad.Append(pmin);
            break;
        }
        if (l <= 0.0) CheckStep(l);
        if (!firstIter) prevTangent = tangent;
        v = m_refCoedge->LengthParam(v, l);
        firstIter = false;
    }
    const int C = pts.Length();
    if (forward) {
        for (int i = 0; i < C; ++i) points.Append(pts[i]);
        for (int i = 0; i < C; ++i) radii.Append(rad[i]);
        for (int i = 0; i < mins.Length(); ++i) minParams.Append(mins[i]);
    } else {
        for (int i = C - 2; i >= 0; --i) points.Append(L - pts[i]);
        points.Append(L);
        for (int i = C - 1; i >= 0; --i) radii.Append(rad[i]);
        for (int i = mins.Length() - 1; i >= 0; --i) minParams.Append(mins[i]);
    }
}

double dns_EdgeDensity::StepAlongDecomposition(double travelled, double elemLen, double g, int& index, double D,
                                               double S, const cow_List<double>& points,
                                               const cow_List<double>& radii) const {
    const double L = m_edgeLength;
    const double K = 8.0 * D;
    double m = std::min(0.14 * L, 0.25 * S);
    if (g > elemLen) m = std::min(m, g - elemLen);
    const int C = points.Length();
    if (index >= C) index = C - 1;
    // A march that ended its last step exactly on a stretch's end goes on in the next stretch:
    // a step of zero towards an end already reached would never advance.
    while (index < C - 1 && !(points[index] > travelled)) ++index;
    const double next = points[index];
    const double prev = index == 0 ? 0.0 : points[index - 1];
    const double stretch = next - prev;
    const double R = radii[index];
    if (R < S / K) {
        m = std::max(std::min(m, 2.0 * D * R), 0.01 * stretch);
        if (g > elemLen) m = std::min(m, g - elemLen);
    } else if (travelled - elemLen > prev) {
        m = S;
    }
    if (travelled + m <= next) return m;
    if (index == C - 1) return next - travelled;
    index += 1;
    return next - travelled;
}

void dns_EdgeDensity::FitToLength(cow_List<double>& list, double length, double minLength, bool symmetric,
                                  double tail) {
    const int n = list.Length();
    if (n == 0) return;
    if (n == 1) {
        list.Set(0, length);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += list[i];
    const double f = length - sum;
    if (std::fabs(f) <= gsl_Util::GetTolerance()) return;
    if (std::fabs(tail - f) < 0.1 * tail) {
        if (f > minLength)
            list.Append(f);
        else
            list.Set(n - 1, list[n - 1] + f);
        return;
    }
    int from = 0;
    if (!symmetric) {
        double total = 0.0;
        from = n - 1;
        total = list[n - 1];
        while (from > 0 && total + list[from - 1] <= tail) {
            total += list[from - 1];
            --from;
        }
        // The last element alone takes the difference, unless a deficit larger than it would
        // leave it at or below zero length (seeds then run back past the edge's end): the
        // elements then share it in proportion below.
        if (from == n - 1) {
            if (list[n - 1] + f > 0.0) {
                list.Set(n - 1, list[n - 1] + f);
                return;
            }
            from = 0;
        }
    }
    double chosen = 0.0;
    for (int i = from; i < n; ++i) chosen += list[i];
    const double ratio = f / chosen;
    std::vector<bool> use(static_cast<std::size_t>(n), true);
    double r = ratio;
    if (f < 0.0) {
        double kept = 0.0;
        for (int i = from; i < n; ++i) {
            const double l = list[i];
            if (l + l * ratio <= minLength)
                use[static_cast<std::size_t>(i)] = false;
            else
                kept += l;
        }
        if (kept > 0.0) {
            r = f / kept;
        } else {
            for (int i = from; i < n; ++i) use[static_cast<std::size_t>(i)] = true;
            r = ratio;
        }
        // A deficit the chosen elements cannot take (a list padded to many more elements than
        // the user seeds, the trailing ones no longer than the edge) would leave them at or below
        // zero length, and the seeds from them off the edge: then every element shrinks in
        // proportion, which keeps each one positive and the sum the length.
        if (r <= -1.0) {
            from = 0;
            std::fill(use.begin(), use.end(), true);
            r = f / sum;
        }
    }
    for (int i = from; i < n; ++i)
        if (use[static_cast<std::size_t>(i)]) list.Set(i, list[i] + list[i] * r);
}

void dns_EdgeDensity::CurvatureIntproSeeds() {
    if (m_intproPosns) return;
    const int n = NumElem();
    double ratio = 0.0;
    const bool round = m_refCoedge->Type() == 2 && m_refCoedge->RadiusRatio(ratio) && ratio > 0.9;
    if (n == 1 || round || m_refCoedge->Type() == 1 || m_userControls.m_maxRelativeSag <= 0.0) {
        EnsureUniformIntproSeeds();
        return;
    }
    const double* p = GetUserSeedPosns();
    if (!p) {
        EnsureUniformIntproSeeds();
        return;
    }
    cow_List<double> lengths;
    for (int i = 0; i < n; ++i) {
        const double dx = p[3 * (i + 1)] - p[3 * i], dy = p[3 * (i + 1) + 1] - p[3 * i + 1],
                     dz = p[3 * (i + 1) + 2] - p[3 * i + 2];
        lengths.Append(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    const int target = m_intproNumElem;
    if (target < 1) Throw("dns_EdgeDensity*** - Cannot create an edge density with zero elements", __LINE__);
    while (lengths.Length() < target) lengths.Append(lengths[lengths.Length() - 1]);
    while (lengths.Length() > target) lengths.Pop();
    FitToLength(lengths, m_edgeLength, 1e-5, false, m_edgeLength);
    if (m_intproParams != m_userParams) mem_Free(m_intproParams);
    m_intproParams = ParamsFromLengths(lengths);
    // A virtual edge over several pieces turns at the rounds between them far tighter than
    // along them, and its curvature seeds close in round each bend. Stretched over the edge, the
    // lengths move those seeds off a bend, and one chord comes to span a quarter turn and cut the
    // corner off the faces on either side: where a chord then strays well past the sag limit and
    // the user seeds' own, the count changes where the edge runs flattest instead.
    const double* userParams = m_refCoedge->IsVirtual() && m_refCoedge->IsComposite() ? GetUserSeedParams() : nullptr;
    const double sag = m_userControls.m_maxRelativeSag;
    if (userParams && WorstChordSag(*m_refCoedge, m_intproParams, target) >
                          kCornerCut * std::max(sag, WorstChordSag(*m_refCoedge, userParams, n))) {
        std::vector<double> params(userParams, userParams + n + 1);
        MatchCountKeepingBends(*m_refCoedge, params, target, sag);
        std::copy(params.begin(), params.end(), m_intproParams);
    }
    IntproPosnsFromParams();
}
