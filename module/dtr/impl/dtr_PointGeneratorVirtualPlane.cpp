// The point generator's virtual plane: where a periodic or closed face is cut across its seams,
// the points shifted by a period past the cut, centred on their box and stretched by the lengths of
// dR/du and dR/dv; a face too distorted there is refused.
#include "dtr/impl/dtr_PointGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_PointGeneratorShared.h"
#include "dtr/impl/dtr_SegLink.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "mut/impl/mut_GeoServices.h"

using namespace dtr_pgen;

namespace {

// A missing derivative counts as length zero, so callers need no null test of their own.
double Len(const gsl_Vector* v) { return v ? std::sqrt(v->SquaredLength()) : 0.0; }

// The first derivatives' lengths at (u, v); false when the face cannot evaluate them.
bool DerivLengths(const gml_FaceGI* face, double u, double v, double& du, double& dv) {
    gsl_Vector** first = nullptr;
    gsl_Vector** second = nullptr;
    // On failure du and dv keep the caller's values. On success the two vectors and their array
    // belong to this function and are freed once their lengths are taken.
    if (!face->EvaluateDerivs(first, second, false, u, v) || !first) return false;
    du = Len(first[0]);
    dv = Len(first[1]);
    delete first[0];
    delete first[1];
    mem_Free(first);
    return true;
}

}  // namespace

// Follows the ring of coedges on the same edge and looks for another one in this coedge's loop,
// which is how a seam shows: the loop runs along it twice. The guard ends the walk after 1000
// steps if the ring never comes back.
bool dtr_PointGenerator::UsedTwiceInLoop(const gml_CoedgeGI* coedge) const {
    int guard = 0;
    for (const gml_CoedgeGI* p = coedge->NextOnEdge(); p && p != coedge && guard < 1000; p = p->NextOnEdge(), ++guard)
        if (p->InSameLoop(coedge)) return true;
    return false;
}

// Walks the outer loop once from its point of least coordinate, switching side at each jump across
// the seam. It records the highest coordinate of the low side and the lowest of the high side.
// With a range of 0 to 6.28 and points at 0.1, 1.0, 2.0, 5.5 and 6.0, the step from 2.0 to 5.5 is
// a jump, so the low side ends at 2.0 and the cut is 5.5.
bool dtr_PointGenerator::SingleSeamCuts(bool inU) {
    // Both directions start with an empty low side and the cut at the top, whichever one is asked
    // for, so a call for one direction also discards the cuts found for the other.
    m_LowMaxU = m_Umin;
    m_CutU = m_Umax;
    m_LowMaxV = m_Vmin;
    m_CutV = m_Vmax;
    if (m_Segments.size() == 1 && UsedTwiceInLoop(m_Segments[0]->GetCoedge())) {
        // Set before the throw, so that whoever catches the failure can still read the flag.
        m_NeedsSeamSplitting = true;
        Fail("dtr_PointGenerator: Seam needs splitting", __LINE__);
    }
    const gml_CoedgeGI* startCoedge = nullptr;
    // The walk has to start on the outer loop and off the seam; a face without such a coedge
    // cannot be cut here.
    for (const dtr_SegLink* s : m_Segments) {
        const gml_CoedgeGI* c = s->GetCoedge();
        if (!UsedTwiceInLoop(c) && c->ExternalLoop()) {
            startCoedge = c;
            break;
        }
    }
    if (!startCoedge) Fail("dtr_PointGenerator: FACE NOT AUTO MESHABLE", __LINE__);
    std::vector<dtr_SegLink*> chain;
    WalkLoop(startCoedge, [&](const gml_CoedgeGI* c) {
        if (UsedTwiceInLoop(c)) return;
        if (dtr_SegLink* s = EdgeSegment(c)) chain.push_back(s);
    });
    auto coord = [&](int position) {
        const dtr_DelPoint* p = m_Points[static_cast<std::size_t>(position)];
        return inU ? p->x(false) : p->y(false);
    };
    // Rotate to the segment holding the point of least coordinate.
    std::size_t best = 0;
    int startSlot = 0;
    double least = 0.0;
    bool any = false;
    for (std::size_t k = 0; k < chain.size(); ++k)
        for (int j = 0; j < chain[k]->NoPtsOnEdge(); ++j) {
            const double c = coord(chain[k]->DelPt(j));
            // The strict comparison keeps the first of several equal points as the start.
            if (!any || c < least) {
                least = c;
                best = k;
                startSlot = j;
                any = true;
            }
        }
    // With no point to walk from, the seam flags stay as they were; they are cleared further down,
    // after a walk that met no jump.
    if (!any) return false;
    std::rotate(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(best), chain.end());
    // The starting segment is visited twice: first from just after the start point, then at the
    // very end for the slots before it. With segments A, B, C and the start in B, the order is B,
    // C, A, B.
    chain.push_back(chain.front());

    const double range = inU ? (m_Umax - m_Umin) : (m_Vmax - m_Vmin);
    double& lowMax = inU ? m_LowMaxU : m_LowMaxV;
    double& cut = inU ? m_CutU : m_CutV;
    bool lowSide = true;
    bool jumped = false;
    double previous = least;
    lowMax = std::max(lowMax, least);
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const bool last = k + 1 == chain.size();
        const int from = k == 0 ? startSlot + 1 : 1;
        const int to = last ? startSlot : chain[k]->NoPtsOnEdge() - 1;
        for (int j = from; j <= to; ++j) {
            if (last && j == startSlot) break;
            const double c = coord(chain[k]->DelPt(j));
            // Neighbouring points more than half the range apart are taken to lie on opposite
            // sides of the seam, as the shorter way between them leads across it.
            if (std::fabs(c - previous) > 0.5 * range) {
                lowSide = !lowSide;
                jumped = true;
            }
            if (lowSide) lowMax = std::max(lowMax, c);
            else cut = std::min(cut, c);
            previous = c;
        }
    }
    // A loop that never crosses the seam needs no cut in this direction, and clearing the flag
    // keeps SeamGapOk and ShiftOne from using one.
    if (!jumped) {
        if (inU) m_HasUSeam = false;
        else m_HasVSeam = false;
    }
    return jumped;
}

// Accepts the cuts when the empty band between the low and the high side is at least `factor` base
// segments wide. For a range of 0 to 6 with 12 base segments, a low side ending at 2 and a cut at
// 5.5 leave a band of 3.5, against 0.55 needed, or 2.0 on a torus.
bool dtr_PointGenerator::SeamGapOk() const {
    const double factor = m_Face->Type() == kTorus ? 4.0 : 1.1;
    auto gapOk = [&](double lo, double hi, double lowMax, double cut) {
        const double range = hi - lo;
        // Overlapping sides are refused first, because the absolute value below would turn a
        // negative band into a positive one.
        if (lowMax > cut) return false;
        const double band = std::fabs(range - ((hi - cut) + (lowMax - lo)));
        return !(range / m_BaseSegments * factor > band);
    };
    if (m_HasUSeam && !gapOk(m_Umin, m_Umax, m_LowMaxU, m_CutU)) return false;
    if (m_HasVSeam && !gapOk(m_Vmin, m_Vmax, m_LowMaxV, m_CutV)) return false;
    return true;
}

// Puts each cut a twelfth of the range past the middle, on the side away from the first point that
// decides. For 0 to 12, a point at 2 gives a cut at 7 and a point at 9 gives 5; without a deciding
// point it is 5.
void dtr_PointGenerator::DoubleSeamCuts() {
    auto place = [&](bool inU) {
        const double lo = inU ? m_Umin : m_Vmin, hi = inU ? m_Umax : m_Vmax;
        const double mid = 0.5 * (lo + hi);
        double cut = mid - (hi - lo) / 12.0;
        for (std::size_t i = 3; i < m_Points.size(); ++i) {
            const double c = inU ? m_Points[i]->x(false) : m_Points[i]->y(false);
            // Points on either limit or on the middle do not tell which side the face lies on, so
            // the search goes on to the next.
            if (Near(c, lo, kParamTol) || Near(c, hi, kParamTol) || Near(c, mid, kParamTol)) continue;
            cut = c < mid ? mid + (hi - lo) / 12.0 : mid - (hi - lo) / 12.0;
            break;
        }
        (inU ? m_CutU : m_CutV) = cut;
    };
    place(true);
    place(false);
}

// Judges the coedge by its start point alone. When the face is closed in u only the u limits
// count, even if it is closed in v too; otherwise the v limits are tested.
bool dtr_PointGenerator::IsBoundaryCoedge(const gml_CoedgeGI* coedge) const {
    if (coedge->Type() != 1) return false;
    gsl_Point start;
    coedge->StartPoint(start);
    gsl_Point uv;
    m_Face->EvaluateParameters(uv, start);
    if (m_ClosedInU) return Near(uv.X(), m_Umin, kParamTol) || Near(uv.X(), m_Umax, kParamTol);
    return Near(uv.Y(), m_Vmin, kParamTol) || Near(uv.Y(), m_Vmax, kParamTol);
}

bool dtr_PointGenerator::ClosedFaceTest() const {
    if (m_Face->Type() != kSpline) return false;
    int count = 0;
    gml_CoedgeGI** coedges = m_Face->Coedges(count);
    bool holds = false;
    for (int i = 0; i < count && !holds; ++i)
        holds = UsedTwiceInLoop(coedges[i]) && IsBoundaryCoedge(coedges[i]);
    mem_Free(coedges);
    return holds;
}

void dtr_PointGenerator::CheckClosedDirections() {
    int count = 0;
    gml_CoedgeGI** coedges = m_Face->Coedges(count);
    bool any = false;
    for (int i = 0; i < count && !any; ++i) any = IsBoundaryCoedge(coedges[i]);
    mem_Free(coedges);
    // Cleared after the search, not during it, since IsBoundaryCoedge chooses its direction by
    // m_ClosedInU. With both flags off, ShiftOne has no closed direction left to shift in.
    if (!any) m_ClosedInU = m_ClosedInV = false;
}

void dtr_PointGenerator::ClosedCut() {
    int count = 0;
    gml_CoedgeGI** coedges = m_Face->Coedges(count);
    const gml_CoedgeGI* boundary = nullptr;
    for (int i = 0; i < count && !boundary; ++i)
        if (IsBoundaryCoedge(coedges[i])) boundary = coedges[i];
    mem_Free(coedges);
    const double midU = 0.5 * (m_Umin + m_Umax), midV = 0.5 * (m_Vmin + m_Vmax);
    // Without a boundary coedge (or a point to evaluate) the cuts lie just past the middle.
    m_CutU = midU - (m_Umax - m_Umin) / 12.0;
    m_CutV = midV - (m_Vmax - m_Vmin) / 12.0;
    if (!boundary) return;
    // Step back to the first coedge that is not a boundary coedge, at most once round the loop;
    // when every coedge of the loop is one, the boundary coedge itself is evaluated.
    const gml_CoedgeGI* c = boundary->Previous();
    int steps = 0;
    const int limit = std::max(1, m_Face->LoopCoedgeCount(1)) + static_cast<int>(m_Segments.size()) + 1;
    while (c && c != boundary && IsBoundaryCoedge(c) && steps < limit) {
        c = c->Previous();
        ++steps;
    }
    // Covers a walk that ran off the loop, came full circle or used up its steps.
    if (!c || c == boundary || IsBoundaryCoedge(c)) c = boundary;
    gsl_Point range, position, uv;
    c->ParameterRange(range);
    // Nine tenths of the way through the parameter range: 0 to 10 gives 9.
    c->EvaluatePosition(position, 0.9 * range.Y() + 0.1 * range.X());
    m_Face->EvaluateParameters(uv, position);
    if (m_ClosedInU)
        m_CutU = (m_Umax - uv.X()) > (uv.X() - m_Umin) ? midU + (m_Umax - m_Umin) / 12.0
                                                          : midU - (m_Umax - m_Umin) / 12.0;
    // Closed in v too (or only): the v cut is placed by the same rule.
    if (m_ClosedInV)
        m_CutV = (m_Vmax - uv.Y()) > (uv.Y() - m_Vmin) ? midV + (m_Vmax - m_Vmin) / 12.0
                                                          : midV - (m_Vmax - m_Vmin) / 12.0;
}

// Moves a point below the cut up by one period, so that the face becomes one piece starting at the
// cut. With a period of 12 and a cut at 7, a point at 3 goes to 15 and one at 9 stays. The cuts
// must be placed beforehand; zero shifts are written too, replacing earlier ones.
void dtr_PointGenerator::ShiftOne(dtr_DelPoint* p) const {
    const double u = p->x(false), v = p->y(false);
    const double ru = m_Umax - m_Umin, rv = m_Vmax - m_Vmin;
    double tu = 0.0, tv = 0.0;
    if (m_HasUSeam && m_HasVSeam) {
        if (u < m_CutU) tu = ru;
        if (v < m_CutV) tv = rv;
    } else if (m_HasUSeam || m_HasVSeam) {
        // With a single seam the cut can be the coordinate of a boundary point itself, so the
        // threshold sits a twentieth of the period lower and rounding cannot send that point
        // across.
        if (m_HasUSeam && u < m_CutU - ru / 20.0) tu = ru;
        if (m_HasVSeam && v < m_CutV - rv / 20.0) tv = rv;
    } else {
        if (m_ClosedInU && u < m_CutU) tu = ru;
        if (m_ClosedInV && v < m_CutV) tv = rv;
    }
    p->SetVirtualTranslate(tu, tv);
}

void dtr_PointGenerator::ShiftAcrossSeams() {
    // The first three points are the super points, which take no part in the shift.
    for (std::size_t i = 3; i < m_Points.size(); ++i) ShiftOne(m_Points[i]);
}

// Boxes the shifted points, so it has to follow ShiftAcrossSeams, then makes the middle of the box
// the origin. A box from 7 to 19 gets origin 13 and becomes -6 to 6.
void dtr_PointGenerator::CentreVirtualSpace() {
    dtr_pgen::BoxOf(
        m_Points,
        [](const dtr_DelPoint* p) {
            return std::pair(p->x(false) + p->GetVirtualTranslateU(), p->y(false) + p->GetVirtualTranslateV());
        },
        m_MinX, m_MinY, m_MaxX, m_MaxY);
    // A middle this close to zero is rounding noise, and the origin is then exactly zero.
    m_Ou = std::fabs(m_MinX + m_MaxX) <= 1e-8 ? 0.0 : 0.5 * (m_MinX + m_MaxX);
    m_Ov = std::fabs(m_MinY + m_MaxY) <= 1e-8 ? 0.0 : 0.5 * (m_MinY + m_MaxY);
    for (std::size_t i = 3; i < m_Points.size(); ++i) m_Points[i]->SetOriginTranslate(m_Ou, m_Ov);
    m_MinX -= m_Ou;
    m_MaxX -= m_Ou;
    m_MinY -= m_Ov;
    m_MaxY -= m_Ov;
}

// Gives the lengths of dR/du and dR/dv at a point, reusing stored values where the surface type
// allows. One flag guards the stored values of all types, so they hold for one surface only. On
// false, fu and fv are unchanged.
bool dtr_PointGenerator::StretchFactors(double u, double v, double& fu, double& fv) {
    double du = 0.0, dv = 0.0;
    switch (m_Face->Type()) {
    case kCone: {
        const mut_ExplicitSurfType kind = mut_GetExplicitSurfType(m_Face);
        if (kind == MUT_CIRCULAR_CYLINDER) {
            if (!m_FactorsCached) {
                if (!DerivLengths(m_Face, u, v, du, dv)) return false;
                m_CachedFu = du;
                m_CachedFv = dv;
                m_FactorsCached = true;
            }
            fu = m_CachedFu;
            fv = m_CachedFv;
            return true;
        }
        if (kind == MUT_ELLIPTIC_CYLINDER || kind == MUT_ELLIPTIC_CONE) {
            if (!DerivLengths(m_Face, u, v, du, dv)) return false;
            fu = du;
            fv = dv;
            return true;
        }
        if (kind == MUT_CIRCULAR_CONE) {
            if (!m_FactorsCached) {
                // On a circular cone the v length grows linearly with u, so two opposite corners
                // fix it for all points. Lengths 2 and 7 over u from 0 to 10 give a slope of 0.5,
                // hence 4 at u = 4.
                double du1 = 0.0, dv1 = 0.0;
                if (!DerivLengths(m_Face, m_Umin, m_Vmin, du, dv)) return false;
                if (!DerivLengths(m_Face, m_Umax, m_Vmax, du1, dv1)) return false;
                m_CachedFu = du;
                m_ConeBaseV = dv;
                const double span = m_Umax - m_Umin;
                m_ConeSlope = span != 0.0 ? (dv1 - dv) / span : 0.0;
                m_FactorsCached = true;
            }
            fu = m_CachedFu;
            fv = m_ConeBaseV + (u - m_Umin) * m_ConeSlope;
            return true;
        }
        return false;
    }
    case kSphere: {
        gsl_Point centre;
        double radius = 0.0;
        if (!m_Face->GetSphereSurfaceData(centre, radius)) return false;
        if (!m_FactorsCached) {
            if (!DerivLengths(m_Face, u, v, du, dv)) return false;
            m_CachedFu = du;
            m_FactorsCached = true;
        }
        fu = m_CachedFu;
        // The circles of constant u shrink towards the poles: radius 2 gives 2 at u = 0 and 1 at u
        // = 60 degrees.
        fv = std::cos(u) * radius;
        return true;
    }
    case kTorus: {
        gsl_Point centre;
        gsl_Vector axis;
        double major = 0.0, minor = 0.0;
        if (!m_Face->GetTorusSurfaceData(centre, axis, major, minor)) return false;
        // A torus whose tube is wider than its ring radius meets itself, and the signed formula
        // below can go negative there: major 1 and minor 2 give -1 at u = 180 degrees, which
        // ApplyStretch refuses. The evaluated lengths used for other tori cannot show that sign.
        if (major < minor || major < 0.0) {
            if (!m_FactorsCached) {
                if (!DerivLengths(m_Face, u, v, du, dv)) return false;
                m_CachedFu = du;
                m_FactorsCached = true;
            }
            fu = m_CachedFu;
            fv = std::cos(u) * minor + major;
            return true;
        }
        if (!DerivLengths(m_Face, u, v, du, dv)) return false;
        fu = du;
        fv = dv;
        return true;
    }
    case kSpline: {
        if (!m_FactorsCached) {
            double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
            m_Face->ParameterRangeUV(u0, u1, v0, v1);
            // A spline face takes the lengths at the middle of its parameter range for all its
            // points, whatever u and v were passed.
            if (!DerivLengths(m_Face, 0.5 * (u0 + u1), 0.5 * (v0 + v1), du, dv)) return false;
            m_CachedFu = du;
            m_CachedFv = dv;
            m_FactorsCached = true;
        }
        fu = m_CachedFu;
        fv = m_CachedFv;
        return true;
    }
    default: return false;
    }
}

// A plane needs no stretch and is left alone. When the factors fail at a point, the points before
// it have already been scaled.
bool dtr_PointGenerator::ApplyStretch() {
    if (m_Face->Type() == kPlane) return true;
    for (std::size_t i = 3; i < m_Points.size(); ++i) {
        dtr_DelPoint* p = m_Points[i];
        double fu = 1.0, fv = 1.0;
        if (!StretchFactors(p->x(false), p->y(false), fu, fv)) return false;
        if (fu < 0.0 || fv < 0.0) Fail("dtr_PointGenerator Error*** distortion stretch factors are negative", __LINE__);
        p->ScaleStretch(fu, fv);
    }
    return true;
}

// Refuses a sphere, or a torus that meets itself, with a point in the outer part of the u range,
// where the v stretch may shrink towards zero. With limits of -1.5 and 1.5, u must stay within
// -1.425 and 1.425. Other surfaces pass untested, as does a torus whose data cannot be read.
bool dtr_PointGenerator::DistortionOk() const {
    const int type = m_Face->Type();
    bool check = type == kSphere;
    if (type == kTorus) {
        gsl_Point centre;
        gsl_Vector axis;
        double major = 0.0, minor = 0.0;
        if (m_Face->GetTorusSurfaceData(centre, axis, major, minor)) check = major < minor || major < 0.0;
    }
    if (!check) return true;
    for (std::size_t i = 3; i < m_Points.size(); ++i) {
        const double u = m_Points[i]->x(false);
        if (u < 0.95 * m_Umin || u > 0.95 * m_Umax) return false;
    }
    return true;
}
