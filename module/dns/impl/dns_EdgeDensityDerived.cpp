// The edge density: densities of edges of a derived model from the density of their original
// edge (the same edge, or a piece of it between new vertices).
#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_Internal.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_SeedQueries.h"
#include "gml/impl/gml_VertexGI.h"

using dns_internal::CopyReals;
using dns_internal::NewReals;
using dns_internal::Throw;

namespace {

// An absolute tolerance, under which Reciprocal treats a ratio as zero.
constexpr double kEq = 1e-8;

// Works on a copy, so the original density keeps its fixed status while the derived one starts
// free. Free and finer pass through unchanged.
cax_SeedControls Unfixed(const cax_SeedControls& c) {
    cax_SeedControls out;
    out = c;
    if (out.m_seedStatus == SEED_FIXED) out.m_seedStatus = SEED_FREE;
    return out;
}

// An exponent of 0 gives 1, so a piece of one element gets the ratio 1 whatever its growth factor.
double PowInt(double q, int k) { return std::pow(q, k); }

// A value within 1e-8 of zero comes back as it is, which avoids an infinite ratio: 4 gives 0.25,
// but 1e-9 stays 1e-9.
double Reciprocal(double q) { return std::fabs(q) <= kEq ? q : 1.0 / q; }

// A null vertex gives the default point instead of a crash, so callers need no check of their own.
gsl_Point Coords(const gml_VertexGI* v) {
    gsl_Point p;
    if (v) v->GetCoords(p);
    return p;
}

double Dist(const double* a, const gsl_Point& p) {
    const double dx = a[0] - p.X(), dy = a[1] - p.Y(), dz = a[2] - p.Z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Dist(const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Among the coedge and its partners, the first whose original is the original density's
// reference coedge; the coedge itself when none is.
const gml_CoedgeGI* DerivedOwner(const gml_CoedgeGI* coedge, const dns_EdgeDensity* original) {
    if (!coedge || !original) return coedge;
    const gml_CoedgeGI* c = coedge;
    // The ring of partners may be open or closed: the walk ends on a null link as well as on
    // coming back to the start.
    do {
        if (c->PtrOriginalGC() == original->RefCoedge()) return c;
        c = c->NextOnEdge();
    } while (c && c != coedge);
    return coedge;
}

}  // namespace

dns_EdgeDensity::dns_EdgeDensity(const gml_CoedgeGI* coedge, const dns_EdgeDensity* original, bool fromUserSeeds)
    : att_Attrib(const_cast<gml_CoedgeGI*>(DerivedOwner(coedge, original)), kAttribType) {
    ResetData();
    if (coedge) SetOwnerModel(coedge->Model());
    if (!coedge || !original) return;
    const auto* originalCoedge = static_cast<const gml_CoedgeGI*>(coedge->PtrOriginalGC());
    // Derivation goes on only if the coedge's original really carries the given density. Otherwise
    // the object stays as ResetData left it, apart from its owner model.
    if (!originalCoedge || dns_GetDensity(originalCoedge) != original) return;
    const gml_CoedgeGI* chosen = DerivedOwner(coedge, original);
    m_refCoedge = chosen;
    DeriveFromOriginal(chosen, fromUserSeeds);
    // Covers the paths that set the user controls but leave the intpro count at zero.
    if (m_intproNumElem == 0) m_intproNumElem = NumElem();
}

// The model's vertices carry no tolerance of their own here: the geometric tolerance.
double dns_EdgeDensity::MaxEndVertexTolerance(const gml_CoedgeGI*) { return gsl_Util::GetTolerance(); }

// Chooses among four sources. An edge whose two vertices both have originals copies the parent's
// data whole. A new piece is seeded again if it has curvature control, takes over a run of the
// parent's elements if its ends lie on parent seeds, or else gets a count worked out from the
// parent's density. m_refCoedge must be set before the call, since the helpers read the piece from
// it.
void dns_EdgeDensity::DeriveFromOriginal(const gml_CoedgeGI* c, bool fromUserSeeds) {
    const dns_EdgeDensity* O = dns_GetDensity(static_cast<const gml_CoedgeGI*>(c->PtrOriginalGC()));
    if (!O) return;
    const gml_CoedgeGI* R = O->RefCoedge();
    m_edgeLength = c->EdgeLength();
    const gml_VertexGI* sv = c->StartVertex();
    const gml_VertexGI* ev = c->EndVertex();
    const bool inherited = sv && ev && sv->PtrOriginalGC() && ev->PtrOriginalGC();
    if (inherited) {
        m_userControls = O->m_userControls;
        if (O->HasCurvatureControl() && O->m_userPosns && O->m_userParams) {
            // There is one more seed than there are elements: 4 elements mean 5 parameters and 15
            // coordinates.
            const int n = O->NumElem() + 1;
            m_userParams = CopyReals(O->m_userParams, n);
            m_userPosns = CopyReals(O->m_userPosns, 3 * n);
        }
        if (m_userControls.m_seedStatus == SEED_FIXED) m_userControls.m_seedStatus = SEED_FREE;
        m_userQ = O->m_userQ;
        m_intproNumElem = O->m_intproNumElem;
        m_intproQ = O->m_intproQ;
        if (!fromUserSeeds) ConvertIntproToUser();
        return;
    }
    if (fromUserSeeds && O->HasCurvatureControl()) {
        // The controls are read afresh from the original's reference coedge here, not copied from
        // its density.
        m_userControls = gml_GetSeedControlData(R);
        m_userPosns = PartSeedsWithCurvature();
    } else if (EndsMatchSeeds(O, fromUserSeeds)) {
        if (fromUserSeeds)
            CopyUserSeedsOfParent(O);
        else
            CopyIntproSeedsOfParent(O);
        // Returns before the common assignment at the end, because CopySeedsOfParent has already
        // set the intpro count.
        return;
    } else if (!fromUserSeeds) {
        // Intpro seeds have no fallback: a piece whose ends miss them cannot take over a whole
        // number of elements.
        Throw("ERROR - inconsistent seed data.\nMay be due tolerant model", __LINE__);
    } else {
        DeriveFromDensity(R, O);
    }
    m_intproNumElem = NumElem();
}

// Tells whether both ends of the piece lie on seeds of the parent, the condition CopySeedsOfParent
// depends on. It must use the same reach as that method, or a match found here could fail there.
bool dns_EdgeDensity::EndsMatchSeeds(const dns_EdgeDensity* O, bool useUser) const {
    const gsl_Point ps = Coords(m_refCoedge->StartVertex());
    const gsl_Point pe = Coords(m_refCoedge->EndVertex());
    // The getters compute the seed arrays on first use and so are not const.
    auto* o = const_cast<dns_EdgeDensity*>(O);
    const double* seeds = useUser ? o->GetUserSeedPosns() : o->GetIntproSeedPosns();
    const int count = (useUser ? O->NumElem() : O->m_intproNumElem) + 1;
    if (!seeds) return false;
    const double tol = MaxEndVertexTolerance(m_refCoedge);
    bool hitStart = false, hitEnd = false;
    double d = -1.0;
    for (int i = 0; i < count; ++i) {
        // The reach is a fifth of the distance to the next seed, but at least the tolerance: seeds
        // 10 apart accept an end within 2. The last seed has no successor and reuses the spacing
        // before it.
        if (i + 1 < count) d = 0.2 * Dist(seeds + 3 * i, seeds + 3 * (i + 1));
        const double reach = d > 0.0 ? std::max(tol, d) : tol;
        if (Dist(seeds + 3 * i, ps) < reach) hitStart = true;
        if (Dist(seeds + 3 * i, pe) < reach) hitEnd = true;
    }
    return hitStart && hitEnd;
}

void dns_EdgeDensity::CopyUserSeedsOfParent(const dns_EdgeDensity* O) { CopySeedsOfParent(O, true); }

void dns_EdgeDensity::CopyIntproSeedsOfParent(const dns_EdgeDensity* O) { CopySeedsOfParent(O, false); }

// Finds the two parent seeds at the piece's ends, counts the elements between them, decides which
// side of a closed edge the piece covers, and then sets the controls. Only curvature-controlled
// intpro seeds are copied as arrays; in the other cases the getters compute them when asked.
void dns_EdgeDensity::CopySeedsOfParent(const dns_EdgeDensity* O, bool useUser) {
    auto* o = const_cast<dns_EdgeDensity*>(O);
    const gml_CoedgeGI* R = O->RefCoedge();
    const gml_CoedgeGI* c = m_refCoedge;
    const double* seeds = useUser ? o->GetUserSeedPosns() : o->GetIntproSeedPosns();
    const double* params = useUser ? o->GetUserSeedParams() : o->GetIntproSeedParams();
    const int total = useUser ? O->NumElem() : O->m_intproNumElem;
    const gsl_Point ps = Coords(c->StartVertex());
    const gsl_Point pe = Coords(c->EndVertex());
    const double tol = MaxEndVertexTolerance(c);
    int iStart = -1, iEnd = -1, count = 0;
    double d = -1.0;
    for (int i = 0; i <= total && (iStart < 0 || iEnd < 0); ++i) {
        if (i < total) d = 0.2 * Dist(seeds + 3 * i, seeds + 3 * (i + 1));
        const double reach = d > 0.0 ? std::max(tol, d) : tol;
        if (iStart < 0 && Dist(seeds + 3 * i, ps) < reach) iStart = i;
        if (iEnd < 0 && Dist(seeds + 3 * i, pe) < reach) iEnd = i;
        // Counts the steps during which just one end has been found. Ends at seeds 2 and 5 count
        // at 2, 3 and 4, giving 3 elements. Both ends on one seed give 0, which the complement
        // below turns into the full count.
        if ((iStart >= 0) != (iEnd >= 0)) ++count;
    }
    if (iStart < 0 || iEnd < 0) Throw("ERROR - inconsistent seed data.\nMay be due tolerant model", __LINE__);
    gsl_Point range;
    c->ParameterRange(range);
    gsl_Point mid;
    c->EvaluatePosition(mid, 0.5 * (range.X() + range.Y()));
    // On a closed edge two end seeds bound two different pieces. The middle of the piece,
    // projected on the parent, tells them apart; the test relies on parameters in ascending order.
    const double tm = R->EvaluateParameter(mid);
    const int lo = std::min(iStart, iEnd), hi = std::max(iStart, iEnd);
    const bool complement = !(tm > params[lo] && tm < params[hi]);
    // With 8 elements in all and end seeds 2 and 5, the piece outside that range has 8 - 3 = 5.
    if (complement) count = total - count;
    m_intproNumElem = count;
    m_userControls = Unfixed(O->m_userControls);
    m_userControls.m_numElems = count;
    const bool sameSense = R->IncreasingParameter() == c->IncreasingParameter();
    if (useUser) {
        m_userQ = O->m_userQ;
        const double qp = PowInt(m_userQ, count - 1);
        // The ratio spans count - 1 growth steps: a factor of 1.2 over 3 elements gives 1.44, or
        // about 0.694 when the two coedges run in opposite senses.
        m_userControls.m_lfRatio = sameSense ? qp : Reciprocal(qp);
        return;
    }
    m_userQ = m_intproQ = O->m_intproQ;
    if (HasCurvatureControl()) {
        ClearIntProSeeds();
        // The piece carries the original's parameters between its two end seeds: lo .. hi for a
        // piece inside that range; from hi round the closed edge back to lo for the complement
        // (the parameters beyond the period's end shifted by the period), never more than were
        // copied.
        double* t = NewReals(count + 1);
        if (!complement) {
            for (int i = 0; i <= count; ++i) t[i] = params[lo + i];
        } else {
            const double period = params[total] - params[0];
            // With 8 elements, lo 2 and hi 5, this takes parameters 5 to 8, then 1 and 2 plus the
            // period: 6 values for 5 elements. The second loop starts at 1 because parameter 0
            // plus the period is the last one already taken.
            int k = 0;
            for (int i = hi; i <= total && k <= count; ++i) t[k++] = params[i];
            for (int i = 1; i <= lo && k <= count; ++i) t[k++] = params[i] + period;
            while (k <= count) {
                t[k] = t[k - 1];
                ++k;
            }
        }
        m_intproParams = t;
        double* p = NewReals(3 * (count + 1));
        for (int i = 0; i <= count; ++i) {
            gsl_Point pt;
            // Evaluated on the parent's reference coedge, since the parameters belong to it and
            // not to the piece.
            R->EvaluatePosition(pt, t[i]);
            p[3 * i] = pt.X();
            p[3 * i + 1] = pt.Y();
            p[3 * i + 2] = pt.Z();
        }
        m_intproPosns = p;
        return;
    }
    const double qp = PowInt(m_userQ, count - 1);
    // With opposite senses the ratio is still kept when both the start and the end vertices
    // differ; sharing either one inverts it.
    const bool endsDiffer = R->StartVertex() != c->StartVertex() && R->EndVertex() != c->EndVertex();
    const bool keep = sameSense || endsDiffer;
    m_userControls.m_lfRatio = keep ? qp : Reciprocal(qp);
}

// Gives a piece its own count when its ends miss the parent's seeds. For a biased parent it is the
// number of parent elements the piece spans; for others it is the piece's length divided by the
// parent's size.
void dns_EdgeDensity::DeriveFromDensity(const gml_CoedgeGI* R, const dns_EdgeDensity* O) {
    const gml_CoedgeGI* c = m_refCoedge;
    m_edgeLength = c->EdgeLength();
    if (O->Type() == SEED_BIASED) {
        gsl_Point range;
        c->ParameterRange(range);
        double a = range.X(), b = range.Y();
        // On a closed parent both ends are the same point, which could project to either end of
        // the range. Moving the limits slightly inwards keeps them apart; the signs swap for a
        // decreasing coedge, where a is the larger value.
        if (R->StartVertex() == R->EndVertex()) {
            if (c->IncreasingParameter()) {
                a += 0.0002;
                b -= 0.0002;
            } else {
                a -= 0.0002;
                b += 0.0002;
            }
        }
        gsl_Point pa, pb;
        c->EvaluatePosition(pa, a);
        c->EvaluatePosition(pb, b);
        const double ta = R->EvaluateParameter(pa), tb = R->EvaluateParameter(pb);
        // Element positions 2.25 and 6.25 on the parent give 4 elements. The absolute value is
        // needed because the piece may run against the parent.
        const int n = dns_RoundCount(std::fabs(O->NumElemsParam(ta) - O->NumElemsParam(tb)));
        m_userQ = O->m_userQ;
        m_userControls = Unfixed(O->m_userControls);
        m_userControls.m_numElems = n;
        const double qp = PowInt(m_userQ, n - 1);
        m_userControls.m_lfRatio = R->IncreasingParameter() == c->IncreasingParameter() ? qp : Reciprocal(qp);
        return;
    }
    const double size = O->UserDefinedSize();
    // Written as a negation so that NaN is refused too, not only zero and negative sizes.
    if (!(size > 0.0)) Throw("dns_EdgeDensity*** - Seed size must be a positive number", __LINE__);
    const int n = dns_RoundCount(m_edgeLength / size);
    m_userControls = Unfixed(O->m_userControls);
    m_userControls.m_numElems = n;
    // A count taken from a size means equal elements, hence growth factor 1.
    m_userQ = 1.0;
}
