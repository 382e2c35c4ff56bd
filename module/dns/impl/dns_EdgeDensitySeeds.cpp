// The edge density's seeds: the user and intpro seed arrays, computed when first asked for from the
// controls, and the uniform, biased and given distributions along the edge they are made of.
#include "dns/impl/dns_EdgeDensity.h"

#include <cmath>

#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_Internal.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"

using dns_internal::NewReals;
using dns_internal::Range;
using dns_internal::Throw;

namespace {

constexpr double kEq = 1e-8;

bool Equal(double a, double b) { return std::fabs(a - b) <= kEq; }

}  // namespace

// --- seeds -------------------------------------------------------------------------------------

void dns_EdgeDensity::ComputeUserSeeds() {
    if (BelowTolerance() || m_userPosns) return;
    switch (Type()) {
        case SEED_BY_NUMBER:
        case SEED_BY_SIZE: m_userPosns = UniformUserPosns(); break;
        // A growth factor of 1 has to take the uniform path, because BiasedParams divides by q -
        // 1.
        case SEED_BIASED: m_userPosns = Equal(m_userQ, 1.0) ? UniformUserPosns() : BiasedUserPosns(); break;
        case SEED_PART: m_userPosns = HasCurvatureControl() ? PartSeedsWithCurvature() : UniformUserPosns(); break;
        default: break;
    }
}

// The array stays the property of the density and is computed at most once while it is kept;
// callers must not free it.
const double* dns_EdgeDensity::GetUserSeedPosns() {
    if (!m_userPosns) ComputeUserSeeds();
    return m_userPosns;
}

// Returns null for an edge below tolerance. Otherwise the parameters are kept after the first
// call, like the positions.
const double* dns_EdgeDensity::GetUserSeedParams() {
    if (BelowTolerance()) return nullptr;
    if (m_userParams) return m_userParams;
    switch (Type()) {
        case SEED_BIASED:
            m_userParams = Equal(m_userQ, 1.0) ? UniformParams(NumElem()) : BiasedParams(NumElem(), m_userQ);
            break;
        case SEED_BY_NUMBER:
        case SEED_BY_SIZE: m_userParams = UniformParams(NumElem()); break;
        case SEED_PART:
            if (HasCurvatureControl()) {
                double* posns = PartSeedsWithCurvature();
                if (m_userPosns != posns) {
                    // The intpro side may share this array (see GetIntproSeedPosns), so it is
                    // freed only when the user side alone holds it.
                    if (m_userPosns != m_intproPosns) mem_Free(m_userPosns);
                    m_userPosns = posns;
                }
            } else {
                m_userParams = UniformParams(NumElem());
            }
            break;
        default: break;
    }
    return m_userParams;
}

// Tries the cheapest source first: the stored array, then adaptive sizing, then the user seeds if
// the counts agree. Only after that are separate intpro seeds computed for the intpro count.
const double* dns_EdgeDensity::GetIntproSeedPosns() {
    if (m_intproPosns) return m_intproPosns;
    if (m_adaptiveSizing) {
        IntproSeedsFromAdaptive();
        return m_intproPosns;
    }
    if (m_intproNumElem == NumElem()) {
        GetUserSeedPosns();
        // Curvature-controlled seeds may change the user count while they are computed: the
        // arrays are shared only when they still hold the intpro count's seeds.
        if (m_intproNumElem == NumElem()) {
            // The parameters are fetched before sharing, so that both intpro arrays describe the
            // same seeds.
            if (!m_userParams && m_userPosns) GetUserSeedParams();
            ClearIntProSeeds();
            // From here on the user and intpro pointers name the same arrays; code that frees one
            // must first compare it with the other.
            m_intproParams = m_userParams;
            m_intproPosns = m_userPosns;
            return m_intproPosns;
        }
    }
    // The growth factor must fit the intpro count before the switch below tests it against 1.
    ComputeIntproGrowth();
    switch (Type()) {
        case SEED_BIASED:
            if (!Equal(m_intproQ, 1.0))
                EnsureBiasedIntproSeeds();
            else
                EnsureUniformIntproSeeds();
            break;
        case SEED_BY_NUMBER:
        case SEED_BY_SIZE: EnsureUniformIntproSeeds(); break;
        case SEED_PART:
            // For part seeds the transition mode set by RefineForFace picks the distribution: 1
            // uniform, 2 graded. Other modes use curvature, provided a sag limit is set.
            if (m_userControls.m_maxRelativeSag <= 0.0 || m_transitionMode == 1)
                EnsureUniformIntproSeeds();
            else if (m_transitionMode == 2)
                EnsureBiasedIntproSeeds();
            else
                CurvatureIntproSeeds();
            break;
        default: break;
    }
    return m_intproPosns;
}

const double* dns_EdgeDensity::GetIntproSeedParams() {
    // Called for its side effect: the parameters are filled in together with the positions.
    GetIntproSeedPosns();
    return m_intproParams;
}

void dns_EdgeDensity::InitIntproSeeds() { SetIntproNumElem(NumElem()); }

// A changed count drops the seeds and the conflict mark, and the next getter call computes new
// seeds. An unchanged count returns early and leaves both in place.
void dns_EdgeDensity::SetIntproNumElem(int n) {
    if (n == m_intproNumElem) return;
    m_intproNumElem = n;
    ClearIntProSeeds();
    m_inConflict = false;
    ComputeIntproGrowth();
}

// --- growth factors and distributions -----------------------------------------------------------

namespace {

// Gives the factor between neighbouring elements from the ratio of the last to the first. Only
// biased seeds derive it; other types keep the current value. The single-element case comes first,
// as it would otherwise divide by zero.
double Growth(cax_SeedType type, double ratio, int n, double current) {
    const int k = n - 1;
    if (k == 0) return 1.0;
    if (type != SEED_BIASED) return current;
    if (Equal(ratio, 0.0)) Throw("dns_EdgeDensity*** - Cannot create a geometric distribution with zero ratio", __LINE__);
    // The (n - 1)th root of the ratio: 8 over 4 elements gives 2, so the sizes run 1, 2, 4, 8.
    return std::pow(10.0, std::log10(ratio) / k);
}

}  // namespace

void dns_EdgeDensity::ComputeUserGrowth() { m_userQ = Growth(Type(), LFRatio(), NumElem(), m_userQ); }

// Uses the same ratio as the user growth but its own count: ratio 8 gives 2 for 4 elements and
// about 1.414 for 7.
void dns_EdgeDensity::ComputeIntproGrowth() { m_intproQ = Growth(Type(), LFRatio(), m_intproNumElem, m_intproQ); }


// Returns n + 1 parameters spaced equally by arc length, in ascending order, in a new array that
// passes to the caller. m_edgeLength must already be set.
double* dns_EdgeDensity::UniformParams(int n) const {
    if (!m_refCoedge) Throw("dns_EdgeDensity - connot generate nodes NULL coedge", __LINE__);
    if (n < 1) Throw("dns_EdgeDensity*** - Cannot create an edge density with zero elements", __LINE__);
    const double step = m_edgeLength / n;
    double first = 0, second = 0;
    Range(m_refCoedge, first, second);
    double* t = NewReals(n + 1);
    t[0] = first;
    t[n] = second;
    for (int i = 1; i < n; ++i) t[i] = m_refCoedge->LengthParam(t[i - 1], step);
    if (n > 1) {
        // One more step from the last interior seed should arrive at the end of the range. A miss
        // of more than half the last interval means the stepping has drifted, so each seed is
        // measured again from the start, where errors cannot add up.
        const double c = m_refCoedge->LengthParam(t[n - 1], step);
        const double last = n > 1 ? std::fabs(t[n - 1] - (n > 2 ? t[n - 2] : first)) : 0.0;
        if (std::fabs(c - second) > 0.5 * last)
            for (int i = 1; i < n; ++i) t[i] = m_refCoedge->LengthParam(first, i * step);
    }
    // Callers compare seeds by ascending parameter, so a walk that ran downwards is turned round.
    if (n >= 1 && t[1] < t[0]) dns_internal::Reverse(t, n + 1);
    return t;
}

// Places seeds so that each element is q times the one before. q must differ from 1 when there are
// interior seeds, since the arc lengths are divided by q - 1.
double* dns_EdgeDensity::BiasedParams(int n, double q) const {
    if (!m_refCoedge) Throw("dns_EdgeDensity - connot generate nodes NULL coedge", __LINE__);
    if (n < 1) Throw("dns_EdgeDensity*** - Cannot create an edge density with zero elements", __LINE__);
    double first = 0, second = 0;
    Range(m_refCoedge, first, second);
    const double L = m_edgeLength;
    // The first element of a geometric series that sums to L: with q = 2, n = 3 and L = 7 it is 1,
    // and the elements are 1, 2 and 4.
    double h = (q - 1.0) * L / (std::pow(q, n) - 1.0);
    const bool reversed = !m_refCoedge->IncreasingParameter();
    if (reversed) {
        // A decreasing coedge is walked from its other end, beginning with the last element and
        // shrinking by 1/q. In the example h becomes 4 and q 0.5, giving 4, 2, 1. h must be scaled
        // before q is inverted.
        h = h * std::pow(q, n - 1);
        if (q < 1e-10) Throw("dns_EdgeDensity: division by zero", __LINE__);
        q = 1.0 / q;
    }
    double* t = NewReals(n + 1);
    t[0] = first;
    t[n] = second;
    auto arc = [&](int i) { return h * (std::pow(q, i) - 1.0) / (q - 1.0); };
    for (int i = 1; i < n; ++i) {
        const double v = m_refCoedge->LengthParam(first, arc(i));
        const double a = v - t[i - 1], b = second - v;
        // The new parameter must lie strictly between the previous seed and the end, whichever way
        // the range runs.
        if ((a > 0 && b > 0) || (a < 0 && b < 0)) {
            t[i] = v;
        } else {
            // If one seed falls out of order, all interior seeds are set again by their share of
            // the length, applied straight to the parameter range: 1/7 and 3/7 in the example.
            // This keeps them in order but no longer exact in arc length.
            for (int j = 1; j < n; ++j) t[j] = first + (second - first) * arc(j) / L;
            break;
        }
    }
    if (reversed) dns_internal::Reverse(t, n + 1);
    return t;
}

// Takes one length per element. The last length does not place a seed, because the end is fixed;
// it only serves to check the walk.
double* dns_EdgeDensity::ParamsFromLengths(const cow_List<double>& lengths) const {
    if (!m_refCoedge) Throw("dns_EdgeDensity - connot generate nodes NULL coedge", __LINE__);
    const int n = lengths.Length();
    if (n < 1) Throw("dns_EdgeDensity*** - Cannot create an edge density with zero elements", __LINE__);
    double first = 0, second = 0;
    Range(m_refCoedge, first, second);
    double* t = NewReals(n + 1);
    t[0] = first;
    t[n] = second;
    if (n > 1) {
        for (int i = 0; i <= n - 2; ++i) t[i + 1] = m_refCoedge->LengthParam(t[i], lengths[i]);
        const double c = m_refCoedge->LengthParam(t[n - 1], lengths[n - 1]);
        // The same drift test as in UniformParams, with a running sum of lengths measured from the
        // start as the fallback.
        if (std::fabs(c - second) > 0.5 * std::fabs(t[n - 1] - t[n - 2])) {
            double sum = 0.0;
            for (int j = 0; j <= n - 2; ++j) {
                sum += lengths[j];
                t[j + 1] = m_refCoedge->LengthParam(first, sum);
            }
        }
    }
    if (t[1] < t[0]) dns_internal::Reverse(t, n + 1);
    return t;
}

namespace {

// Count is the number of seeds, not elements. The result is packed as x, y, z for each seed and
// belongs to the caller.
double* PosnsAt(const gml_CoedgeGI* c, const double* params, int count) {
    double* p = NewReals(3 * count);
    gsl_Point pt;
    for (int i = 0; i < count; ++i) {
        c->EvaluatePosition(pt, params[i]);
        p[3 * i] = pt.X();
        p[3 * i + 1] = pt.Y();
        p[3 * i + 2] = pt.Z();
    }
    return p;
}

}  // namespace

// Stores the parameters as a side effect but only returns the positions; ComputeUserSeeds stores
// those.
double* dns_EdgeDensity::UniformUserPosns() {
    if (!m_refCoedge) Throw("dns_EdgeDensity - connot generate nodes NULL coedge", __LINE__);
    const int n = NumElem();
    if (!m_userParams) m_userParams = UniformParams(n);
    return PosnsAt(m_refCoedge, m_userParams, n + 1);
}

double* dns_EdgeDensity::BiasedUserPosns() {
    if (!m_refCoedge) Throw("dns_EdgeDensity*** - Geometric seeding needs reference coedge", __LINE__);
    const int n = NumElem();
    if (!m_userParams) m_userParams = BiasedParams(n, m_userQ);
    return PosnsAt(m_refCoedge, m_userParams, n + 1);
}

// Returns null when no parameters exist yet, and does not compute them.
double* dns_EdgeDensity::UserPosnsFromParams() const {
    if (!m_refCoedge) Throw("dns_EdgeDensity*** - Geometric seeding needs reference coedge", __LINE__);
    if (!m_userParams) return nullptr;
    return PosnsAt(m_refCoedge, m_userParams, NumElem() + 1);
}

void dns_EdgeDensity::EnsureUniformIntproSeeds() {
    if (!m_refCoedge) Throw("dns_EdgeDensity - connot generate nodes NULL coedge", __LINE__);
    if (m_intproPosns) return;
    // Parameters already present are reused, so positions and parameters stay in step.
    if (!m_intproParams) m_intproParams = UniformParams(m_intproNumElem);
    IntproPosnsFromParams();
}

void dns_EdgeDensity::EnsureBiasedIntproSeeds() {
    if (!m_refCoedge) Throw("dns_EdgeDensity*** - Geometric seeding needs reference coedge", __LINE__);
    if (m_intproPosns) return;
    if (!m_intproParams) {
        // The factor depends on the intpro count, so it is brought up to date before use.
        ComputeIntproGrowth();
        m_intproParams = BiasedParams(m_intproNumElem, m_intproQ);
    }
    IntproPosnsFromParams();
}

void dns_EdgeDensity::IntproPosnsFromParams() {
    if (m_intproPosns || !m_intproParams) return;
    m_intproPosns = PosnsAt(m_refCoedge, m_intproParams, m_intproNumElem + 1);
}

// Takes n + 1 points but reads only the interior ones; both ends come from the vertices, so the
// seeds meet them exactly. The results are stored by ascending parameter whichever way the points
// were given.
void dns_EdgeDensity::SetIntproSeedPosns(double* coords, int n) {
    // A count below 1 is refused before anything is cleared (a negative one would size arrays
    // negatively).
    if (n < 1) Throw("dns_EdgeDensity*** - Cannot create an edge density with zero elements", __LINE__);
    ClearIntProSeeds();
    m_intproNumElem = n;
    double* posns = NewReals(3 * (n + 1));
    double* params = NewReals(n + 1);
    double first = 0, second = 0;
    Range(m_refCoedge, first, second);
    gsl_Point start, end;
    m_refCoedge->StartVertex()->GetCoords(start);
    m_refCoedge->EndVertex()->GetCoords(end);
    const bool increasing = m_refCoedge->IncreasingParameter();
    auto put = [&](int i, const gsl_Point& p, double t) {
        posns[3 * i] = p.X();
        posns[3 * i + 1] = p.Y();
        posns[3 * i + 2] = p.Z();
        params[i] = t;
    };
    if (increasing) {
        put(0, start, first);
        put(n, end, second);
    } else {
        // On a decreasing coedge the end vertex has the smaller parameter and goes into slot 0.
        put(0, end, second);
        put(n, start, first);
    }
    auto point = [&](int i) { return gsl_Point(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]); };
    if (n == 2) {
        const gsl_Point p = point(1);
        put(1, p, m_refCoedge->EvaluateParameter(p));
    } else if (n > 2) {
        // The first two interior points show the direction. If it is downwards, n = 4 reads the
        // points as 3, 2, 1.
        const bool inOrder = m_refCoedge->EvaluateParameter(point(2)) > m_refCoedge->EvaluateParameter(point(1));
        for (int i = 1; i < n; ++i) {
            const gsl_Point p = point(inOrder ? i : n - i);
            put(i, p, m_refCoedge->EvaluateParameter(p));
        }
    }
    m_intproPosns = posns;
    m_intproParams = params;
    if (n > 1) ComputeIntproGrowth();
}

// Tells how many elements lie between the start of the edge and parameter t, as a fractional
// number. It is the inverse of the seed distributions, and DeriveFromDensity uses it to count the
// elements of a piece.
double dns_EdgeDensity::NumElemsParam(double t) const {
    const int n = NumElem();
    if (n == 0) Throw("dns_EdgeDensity: Cannot find element length param on edge with no elements", __LINE__);
    if (!m_refCoedge) Throw("dns_EdgeDensity*** reference coedge is NULL", __LINE__);
    double first = 0, second = 0;
    Range(m_refCoedge, first, second);
    const double L = m_edgeLength;
    double s = m_refCoedge->EdgeLength(first, t);
    if (!m_refCoedge->IncreasingParameter()) s = L - s;
    // Comes before the sign test, so that a length a rounding error below zero counts as zero and
    // does not throw.
    if (Equal(s, 0.0)) return 0.0;
    if (s < 0.0) Throw("dns_EdgeDensity*** - data corruption detected", __LINE__);
    const double q = m_userQ;
    const double qn = std::pow(q, n);
    if (Type() == SEED_BIASED && !Equal(qn, 1.0)) {
        const double d = 1.0 + s * (qn - 1.0) / L;
        if (Equal(d, 0.0) || d < 0.0 || Equal(q, 0.0) || q < 0.0)
            Throw("dns_EdgeDensity*** Data corruption detected cannot compute log of negative number", __LINE__);
        // Solves the geometric sum for the element number: q = 2, n = 3, L = 7 and s = 3 give d =
        // 4 and so 2 elements.
        double k = std::log(d) / std::log(q);
        // A point inside the first element counts as 1: s = 0.5 in the example gives about 0.585
        // and is raised.
        if (k < 1.0) k = 1.0;
        return k;
    }
    return s / L * n;
}
