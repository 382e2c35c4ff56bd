// The edge density: construction, accessors, the seeds' states (fixed or finer by the system, the
// user's again), the free functions of the module and the helpers its files share. The seed arrays
// and their distributions are in dns_EdgeDensitySeeds.cpp.
#include "dns/impl/dns_EdgeDensity.h"

#include <cmath>
#include <cstring>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "dns/impl/dns_EdgeSizeSamples.h"
#include "dns/impl/dns_Internal.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SeedQueries.h"
#include "gml/impl/gml_VertexGI.h"

using dns_internal::Throw;

namespace dns_internal {

// The module path is the same for all callers, so the line passed in is what tells one throw from
// another.
[[noreturn]] void Throw(const char* reason, int line) {
    mut_ThrowMesException(reason, "module/dns/impl/dns_EdgeDensity", line);
}

// A count of zero or less still asks for one real, so the request is never for zero bytes. The
// caller owns the array and releases it with mem_Free.
double* NewReals(int count) {
    return static_cast<double*>(mem_Malloc(sizeof(double) * static_cast<std::size_t>(count > 0 ? count : 1)));
}

// Null stays null, so a missing array is not turned into an empty one.
double* CopyReals(const double* from, int count) {
    if (!from) return nullptr;
    double* out = NewReals(count);
    std::memcpy(out, from, sizeof(double) * static_cast<std::size_t>(count));
    return out;
}

void Range(const gml_CoedgeGI* c, double& first, double& second) {
    gsl_Point r;
    c->ParameterRange(r);
    first = r.X();
    second = r.Y();
}

void AppendToChain(att_Attrib* attrib, gml_GeometricComponent* owner) {
    att_Attrib* head = owner->GetAttrib();
    if (!head) {
        owner->SetAttribHook(attrib);
        return;
    }
    // The new attribute goes to the tail, so the owner's hook and the order of the existing
    // attributes stay as they are. It must not be in the chain already, or the links would form a
    // loop.
    att_Attrib* last = head;
    while (last->Next()) last = last->Next();
    last->SetNext(attrib);
    attrib->SetPrevious(last);
}

// Swaps single reals, so it suits parameters but not x, y, z triples, whose coordinates would be
// reversed as well.
void Reverse(double* a, int count) {
    for (int i = 0, j = count - 1; i < j; ++i, --j) std::swap(a[i], a[j]);
}

}  // namespace dns_internal

using dns_internal::CopyReals;

int dns_RoundCount(double quotient) {
    double whole = 0.0;
    const double fraction = std::modf(quotient, &whole);
    int n = static_cast<int>(std::fabs(whole));
    if (fraction >= 0.5) ++n;
    return n < 1 ? 1 : n;
}

cax_SeedControls dns_EdgeDensity::DefaultSeedControls() { return cax_SeedControls(4, SEED_FREE, SYSTEM_CREATOR); }

// --- construction -----------------------------------------------------------------------------

void dns_EdgeDensity::ResetData() {
    // Nothing is released here, so this may run only while the object owns no arrays, as at the
    // start of the constructors.
    m_refCoedge = nullptr;
    m_userControls = cax_SeedControls();
    m_userParams = m_userPosns = nullptr;
    m_userQ = 1.0;
    m_intproNumElem = 0;
    m_intproPosns = m_intproParams = nullptr;
    m_intproQ = 1.0;
    m_edgeLength = 1.0;
    m_adaptiveSizing = nullptr;
    m_inConflict = m_systemFixed = m_cacheSaved = false;
    m_cachedControls = m_userControls;
    m_transitionFaces = nullptr;
    m_transitionValues = nullptr;
    m_transitionCount = 0;
    m_transitionMode = 0;
    m_curvatureSize = -1.0;
}

double dns_EdgeDensity::Tolerance() const { return gsl_Util::GetTolerance(); }

bool dns_EdgeDensity::BelowTolerance() const { return m_edgeLength < Tolerance(); }

dns_EdgeDensity::dns_EdgeDensity(const gml_CoedgeGI* coedge)
    : att_Attrib(const_cast<gml_CoedgeGI*>(coedge), kAttribType) {
    ResetData();
    if (coedge) SetOwnerModel(coedge->Model());
    m_refCoedge = coedge;
    if (!coedge) return;
    m_edgeLength = coedge->EdgeLength();
    // The intpro count stays 0 here, which agrees with what NumElem reports for so short an edge.
    if (BelowTolerance()) return;
    if (gml_GcHasEdgeSeedProp(coedge) || dns_GcHasPartSeedProp(coedge)) {
        m_userControls = gml_GetSeedControlData(coedge);
        // NumElem works from the edge length and the controls, so both must be set before this
        // call.
        m_intproNumElem = NumElem();
        ComputeUserGrowth();
    } else {
        m_userControls = DefaultSeedControls();
        m_intproNumElem = NumElem();
    }
}

dns_EdgeDensity::dns_EdgeDensity(const gml_CoedgeGI* coedge, int n)
    : att_Attrib(const_cast<gml_CoedgeGI*>(coedge), kAttribType) {
    ResetData();
    if (coedge) SetOwnerModel(coedge->Model());
    m_refCoedge = coedge;
    if (coedge) m_edgeLength = coedge->EdgeLength();
    m_userControls = cax_SeedControls(n, SEED_FREE, SYSTEM_CREATOR);
    m_intproNumElem = n;
}

dns_EdgeDensity::dns_EdgeDensity(const gml_CoedgeGI& coedge, const gml_CoedgeGI& a, const gml_CoedgeGI& b)
    : att_Attrib(const_cast<gml_CoedgeGI*>(&coedge), kAttribType) {
    ResetData();
    SetOwnerModel(coedge.Model());
    m_refCoedge = &coedge;
    m_edgeLength = coedge.EdgeLength();
    dns_EdgeDensity* da = dns_GetDensity(&a);
    dns_EdgeDensity* db = dns_GetDensity(&b);
    if (!da && !db) {
        m_userControls = DefaultSeedControls();
        m_intproNumElem = NumElem();
        return;
    }
    double s = 0.0;
    if (da && db)
        s = 0.5 * (da->UserDefinedSize() + db->UserDefinedSize());
    else
        s = (da ? da : db)->UserDefinedSize();
    auto bySize = [](const dns_EdgeDensity* d) {
        return d && (d->Type() == SEED_BY_SIZE || d->Type() == SEED_PART);
    };
    // If either neighbour is driven by size, the estimate stays a size and the count follows from
    // this edge's length; otherwise a count is stored.
    if (bySize(da) || bySize(db)) {
        m_userControls = cax_SeedControls(s, SEED_FREE, SYSTEM_CREATOR, SEED_BY_SIZE);
        m_intproNumElem = NumElem();
    } else {
        // The branch above leaves this check to NumElem; here the size is divided by directly.
        if (!(s > 0.0) || !std::isfinite(s)) Throw("dns_EdgeDensity*** - Seed size must be a positive number", __LINE__);
        // Example: neighbours of size 1 and 3 give s = 2, so an edge of length 10 gets 5 elements.
        const int n = dns_RoundCount(m_edgeLength / s);
        m_intproNumElem = n;
        m_userControls = cax_SeedControls(n, SEED_FREE, SYSTEM_CREATOR);
    }
}

// An array shared with the intpro side is not freed, only forgotten here; the intpro pointer then
// owns it alone.
void dns_EdgeDensity::ReleaseUserSeeds() {
    if (m_userParams != m_intproParams) mem_Free(m_userParams);
    if (m_userPosns != m_intproPosns) mem_Free(m_userPosns);
    m_userParams = m_userPosns = nullptr;
}

// Mirror of ReleaseUserSeeds. When both run, the first skips a shared array and nulls its own
// pointer, so the second sees a difference and frees the array once.
void dns_EdgeDensity::ClearIntProSeeds() {
    if (m_intproParams != m_userParams) mem_Free(m_intproParams);
    if (m_intproPosns != m_userPosns) mem_Free(m_intproPosns);
    m_intproParams = m_intproPosns = nullptr;
}

void dns_EdgeDensity::ReleaseSizeSamples() {
    if (!m_adaptiveSizing) return;
    m_adaptiveSizing->Clear();
    delete m_adaptiveSizing;
    m_adaptiveSizing = nullptr;
}

// The transition mode is left as it is; ResetUserDataFromCache sets it back itself.
void dns_EdgeDensity::ReleaseTransitions() {
    mem_Free(m_transitionFaces);
    mem_Free(m_transitionValues);
    m_transitionFaces = nullptr;
    m_transitionValues = nullptr;
    m_transitionCount = 0;
}

dns_EdgeDensity::~dns_EdgeDensity() {
    ClearIntProSeeds();
    ReleaseUserSeeds();
    ReleaseSizeSamples();
    ReleaseTransitions();
    // If this attribute heads the chain, the hook has to move on to the next one, or the owner
    // would keep a pointer to a destroyed object.
    if (gml_GeometricComponent* owner = Owner())
        if (owner->GetAttrib() == this) owner->SetAttribHook(Next());
}

void dns_EdgeDensity::OfferToDerived(gml_GeometricComponent* derived) { PropagateToDerived(derived); }

void dns_EdgeDensity::PropagateToDerived(gml_GeometricComponent* derived) {
    if (!derived || derived->CompType() != COEDGE_TYPE) return;
    auto* coedge = static_cast<gml_CoedgeGI*>(derived);
    // The lookup covers partner coedges too, so an edge that already has a density through a
    // partner is left alone, and ApplyToEdge below does not throw.
    if (dns_GetDensity(coedge)) return;
    auto* d = new dns_EdgeDensity(coedge);
    d->ApplyToEdge();
    d->m_systemFixed = false;
    // Replaces the blank controls that ResetData put in the cache. As m_cacheSaved is false, the
    // first change by the system overwrites them with the controls then in force.
    d->m_cachedControls = DefaultSeedControls();
    d->m_cacheSaved = false;
}

// The constructors only name the owner; dns_GetDensity can find the density once this has linked
// it into the chain. An edge holds one density at most, counted over its partner coedges, hence
// the throw.
void dns_EdgeDensity::ApplyToEdge() {
    auto* owner = static_cast<gml_CoedgeGI*>(Owner());
    if (!owner) return;
    if (dns_GetDensity(owner)) Throw("ERROR: Edge Seed data is corrupted. ", __LINE__);
    dns_internal::AppendToChain(this, owner);
}

// --- accessors ---------------------------------------------------------------------------------

int dns_EdgeDensity::NumElem() const {
    // Comes before the size check, so a very short edge reports 0 elements even if its size could
    // not be divided by.
    if (BelowTolerance()) return 0;
    const cax_SeedType type = Type();
    if (type == SEED_BY_SIZE || type == SEED_PART) {
        const double size = m_userControls.m_approxElemSz;
        if (!(size > 0.0) || !std::isfinite(size))
            Throw("dns_EdgeDensity*** - Seed size must be a positive number", __LINE__);
        // The count is derived anew on each call: length 10 and size 4 give 2.5, which rounds to
        // 3.
        return dns_RoundCount(m_edgeLength / size);
    }
    return m_userControls.m_numElems;
}

double dns_EdgeDensity::UserDefinedSize() const {
    const cax_SeedType type = Type();
    // Returns the size asked for, not the one achieved: length 10 with size 4 returns 4, though
    // its 3 elements are about 3.33 long.
    if (type == SEED_BY_SIZE || type == SEED_PART) return m_userControls.m_approxElemSz;
    const int n = NumElem();
    return n > 0 ? m_edgeLength / n : m_edgeLength;
}

double dns_EdgeDensity::GetUserQd() {
    ComputeUserGrowth();
    return m_userQ;
}

const gml_VertexGI& dns_EdgeDensity::FirstElemVertex() const {
    // Seeds run from the low-parameter end, so a coedge running against the parameter has its
    // first element at its end vertex.
    return m_refCoedge->IncreasingParameter() ? *m_refCoedge->StartVertex() : *m_refCoedge->EndVertex();
}

const gml_VertexGI& dns_EdgeDensity::VertexAdjSmallestElem() const {
    const gml_VertexGI& first = FirstElemVertex();
    // Uses the ratio as last computed, whereas GetUserQd refreshes it first. A ratio of exactly 1
    // falls through to the far end.
    if (m_userQ > 1.0) return first;
    // Vertices are compared by address; on a closed edge whose ends are the same vertex, either
    // branch returns that vertex.
    return &first == m_refCoedge->StartVertex() ? *m_refCoedge->EndVertex() : *m_refCoedge->StartVertex();
}

bool dns_EdgeDensity::HasCurvatureControl() const {
    return Type() == SEED_PART && (m_userControls.m_maxRelativeSag > 0.0 || m_userControls.m_minElemSz > 0.0);
}
// --- states ------------------------------------------------------------------------------------

namespace {

// Once the system sets a count, by-size and part seeding must become by-number, or NumElem would
// go on deriving the count from the size. Biased seeding already reads the stored count and keeps
// its type.
cax_SeedType NumberOrBiased(cax_SeedType type) { return type == SEED_BIASED ? SEED_BIASED : SEED_BY_NUMBER; }

}  // namespace

void dns_EdgeDensity::SetFixedSystemData(int n, double* params) {
    // An edge already fixed keeps its seeds. params belongs to this method on all paths, so it is
    // freed here too.
    if (EDStatus() == SEED_FIXED) {
        mem_Free(params);
        return;
    }
    // Saved on the first change only, so a finer setting followed by a fixed one still leaves the
    // controls from before both in the cache.
    if (!m_cacheSaved) m_cachedControls = m_userControls;
    m_cacheSaved = true;
    m_systemFixed = true;
    m_userControls.m_numElems = n;
    m_userControls.m_seedStatus = SEED_FIXED;
    m_userControls.m_seedType = NumberOrBiased(Type());
    m_userControls.m_seedCreator = USER_CREATOR;
    // Existing intpro seeds with the same count are kept, and the parameters passed in are
    // dropped.
    if (m_intproPosns && m_intproParams && n == m_intproNumElem) {
        mem_Free(params);
    } else {
        ClearIntProSeeds();
        m_intproNumElem = n;
        m_intproParams = params;
        IntproPosnsFromParams();
    }
    // Must follow the intpro update: an old array that both sides shared was spared by
    // ClearIntProSeeds and is freed here, now that the intpro pointer differs. After this both
    // sides point to the same arrays.
    ReleaseUserSeeds();
    m_userParams = m_intproParams;
    m_userPosns = m_intproPosns;
}

void dns_EdgeDensity::SetFinerSystemData(int n) {
    if (EDStatus() == SEED_FIXED || m_systemFixed) return;
    // Has to be compared before the controls change, since NumElem reads them. With length 10 and
    // size 3 it gives 3, so n = 5 discards the seeds while n = 3 keeps them.
    if (n != NumElem()) {
        ReleaseUserSeeds();
        ClearIntProSeeds();
    }
    m_intproNumElem = n;
    if (!m_cacheSaved) m_cachedControls = m_userControls;
    m_cacheSaved = true;
    m_userControls.m_numElems = n;
    m_userControls.m_seedStatus = SEED_FINER;
    m_userControls.m_seedCreator = USER_CREATOR;
    m_userControls.m_seedType = NumberOrBiased(Type());
}

void dns_EdgeDensity::SetUserNumElem(int n) {
    // An equal count returns at once, leaving the seeds and the conflict flag untouched.
    if (n == NumElem()) return;
    // The controls are built afresh, carrying over the status and, for biased seeds, the ratio.
    // Other types keep their controls, yet their user seeds are still released below.
    switch (Type()) {
        case SEED_BY_NUMBER:
        case SEED_BY_SIZE:
        case SEED_PART: m_userControls = cax_SeedControls(n, EDStatus(), SYSTEM_CREATOR); break;
        case SEED_BIASED: m_userControls = cax_SeedControls(n, LFRatio(), EDStatus(), SYSTEM_CREATOR); break;
        default: break;
    }
    ReleaseUserSeeds();
    ComputeUserGrowth();
    m_inConflict = false;
}

// Takes over the count alone; CopyIntproToUser also brings the seeds across and records the user
// as creator.
void dns_EdgeDensity::ConvertIntproToUser() {
    if (m_intproNumElem != NumElem()) SetUserNumElem(m_intproNumElem);
}

void dns_EdgeDensity::CopyIntproToUser() {
    if (m_intproNumElem == NumElem()) return;
    switch (Type()) {
        case SEED_BY_NUMBER:
        case SEED_BY_SIZE:
        case SEED_PART: m_userControls = cax_SeedControls(m_intproNumElem, EDStatus(), USER_CREATOR); break;
        case SEED_BIASED:
            m_userControls = cax_SeedControls(m_intproNumElem, LFRatio(), EDStatus(), USER_CREATOR);
            break;
        default: break;
    }
    ReleaseUserSeeds();
    ComputeUserGrowth();
    m_inConflict = false;
    if (m_intproPosns && m_intproParams) {
        // Copied rather than shared, so later changes to the intpro arrays leave the user seeds
        // alone. For 4 elements this is 5 parameters and 15 coordinates.
        m_userParams = CopyReals(m_intproParams, m_intproNumElem + 1);
        m_userPosns = CopyReals(m_intproPosns, 3 * (m_intproNumElem + 1));
    } else {
        GetUserSeedPosns();
    }
}

void dns_EdgeDensity::ResetUserDataFromCache() {
    // Runs before the cache test, so the size samples go even if the system never changed the
    // controls.
    ReleaseSizeSamples();
    if (!m_cacheSaved) return;
    m_cacheSaved = false;
    m_systemFixed = false;
    ClearIntProSeeds();
    ReleaseUserSeeds();
    ReleaseTransitions();
    m_transitionMode = 0;
    // The controls are fetched again through gml_GetSeedControlData, as in the constructor;
    // m_cachedControls is not copied back but returns to the default.
    m_userControls = gml_GetSeedControlData(m_refCoedge);
    m_cachedControls = DefaultSeedControls();
    ComputeUserSeeds();
    // Comes after the controls are restored, so the intpro count matches the user's again.
    m_intproNumElem = NumElem();
}

// --- debug -------------------------------------------------------------------------------------

void dns_EdgeDensity::Debug() const {
    pnt_debugPrint << "DEBUGGING EDGE DENSITY*******" << std::endl;
    pnt_debugPrint << "Edge length is: " << m_edgeLength << std::endl;
    if (m_refCoedge) {
        gsl_Point s, e;
        m_refCoedge->StartPoint(s);
        m_refCoedge->EndPoint(e);
        pnt_debugPrint << "Coedge Start: " << s << "Coedge End: " << e << "\n";
    }
    pnt_debugPrint << "Number of user elements is: " << NumElem();
    pnt_debugPrint << "Number of IntPro elements is: " << m_intproNumElem << std::endl;
    pnt_debugPrint << "Intpro positions are: " << std::endl;
    // Prints the arrays as they stand and computes no seeds. n elements have n + 1 seeds, hence
    // the inclusive bound.
    if (m_intproPosns)
        for (int i = 0; i <= m_intproNumElem; ++i)
            pnt_debugPrint << m_intproPosns[3 * i] << " " << m_intproPosns[3 * i + 1] << " " << m_intproPosns[3 * i + 2]
                           << std::endl;
    pnt_debugPrint << "User positions are: " << std::endl;
    if (m_userPosns)
        for (int i = 0; i <= NumElem(); ++i)
            pnt_debugPrint << m_userPosns[3 * i] << " " << m_userPosns[3 * i + 1] << " " << m_userPosns[3 * i + 2]
                           << std::endl;
}

// --- free functions ----------------------------------------------------------------------------

dns_EdgeDensity* dns_GetDensity(const gml_CoedgeGI* coedge) {
    if (!coedge) return nullptr;
    const gml_CoedgeGI* c = coedge;
    // Starts at the coedge itself and stops at a null link or on coming back to the start, so both
    // an open list and a closed ring end.
    do {
        if (att_Attrib* a = gml_FindAttrib(c, dns_EdgeDensity::kAttribType)) return static_cast<dns_EdgeDensity*>(a);
        c = c->NextOnEdge();
    } while (c && c != coedge);
    return nullptr;
}

bool dns_GcHasPartSeedProp(const gml_GeometricComponent* component) {
    return component && gml_GcHasPartSeedProp(component->Model());
}

cax_SeedControls dns_GetPartSeeds(const gml_GeometricModel* model) { return gml_GetPartSeedControls(model); }

bool dns_GcHasSeedControls(const gml_GeometricComponent* component) {
    return gml_GcHasEdgeSeedProp(component) || (component && gml_GcHasPartSeedProp(component->Model()));
}

namespace {

// One edge without a density makes the whole side 0 instead of a partial sum: counts of 4, none
// and 6 give 0, not 10. A null or empty side gives 0 as well.
template <class F>
int SumSide(gml_CoedgeList* side, F count) {
    if (!side) return 0;
    int sum = 0;
    for (const gml_CoedgeListNode* node = side->First(); node; node = node->Next()) {
        dns_EdgeDensity* d = dns_GetDensity(node->Data());
        if (!d) return 0;
        sum += count(*d);
    }
    return sum;
}

}  // namespace

int dns_NumIntproElemsInSide(gml_CoedgeList* side) {
    return SumSide(side, [](dns_EdgeDensity& d) { return d.IntproNumElem(); });
}

int dns_NumUserElemsInSide(gml_CoedgeList* side) {
    return SumSide(side, [](dns_EdgeDensity& d) { return d.NumElem(); });
}

void dns_SynchronizeSeeds(const gml_GeometricModel* model) {
    int n = 0;
    gml_CoedgeGI** coedges = gml_GetGMCoedges(model, n);
    for (int i = 0; i < n; ++i) {
        gml_CoedgeGI* c = coedges[i];
        // Partner coedges share a density, so once one of them has it the others are passed over.
        // This also lets the function run again without adding duplicates.
        if (dns_GetDensity(c) || !dns_GcHasSeedControls(c)) continue;
        auto* d = new dns_EdgeDensity(c);
        d->ApplyToEdge();
        d->ComputeUserSeeds();
    }
    // Frees the array of pointers, not the coedges they point to.
    mem_Free(coedges);
}
