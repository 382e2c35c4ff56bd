/*
 * Stores a mesh seed on an edge and keeps it meaningful while the topology changes. On a split,
 * CustomSplit measures both edges and hands the numbers to DivideSeed, which shares out the
 * elements; on a merge, CustomMerge folds this seed into the absorbing edge's seed through
 * CombineSeeds. Code that writes to an attribute calls backup first, so that a roll-back can bring
 * the old seed back. SavePart and RestorePart must handle the same values in the same order.
 */
#include "acm/impl/acm_EdgeSeedProp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cax/impl/cax_Util.h"
#include "kernel/geom/spa_values.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/topology.h"

ACI_ATTRIB_DEFINE(acm_EdgeSeedProp, aci_Property, aci_Property::Subtypes())

acm_EdgeSeedProp::acm_EdgeSeedProp() = default;

acm_EdgeSeedProp::acm_EdgeSeedProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule,
                                   int propertyKind, unsigned dominanceLevel, const cax_SeedControls& seed)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel) {
    m_seed = seed;   // the assignment leaves explicit positions out
}

// The roll-back copy keeps the seed exactly as it is (assignment, not the recomputing copy).
acm_EdgeSeedProp::acm_EdgeSeedProp(const acm_EdgeSeedProp& other) : aci_Property(other), m_version(other.m_version) {
    m_seed = other.m_seed;
}

acm_EdgeSeedProp* acm_EdgeSeedProp::Find(const ENTITY* edge) {
    return static_cast<acm_EdgeSeedProp*>(find_leaf_attrib(edge, TypeNumber()));
}

double acm_EdgeSeedProp::EdgeLength(const EDGE* edge) {
    if (!edge || !edge->geometry()) return 0.0;
    return std::fabs(edge->length());
}

// Repeats the search until no seed is left on the target, so the copy ends up as its only one. The
// constructor takes the first feature id (0 when there is none), and the others are appended
// afterwards.
AttribWPJ* acm_EdgeSeedProp::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    while (acm_EdgeSeedProp* old = Find(target)) old->lose();
    auto* c = new acm_EdgeSeedProp(target, GetFeatureIdCount() > 0 ? FeatureIds()[0] : 0, SplitRule(), MergeRule(),
                                   PropertyKind(), DominanceLevel(), m_seed);
    c->AppendIdsAfterFirst(this);
    return c;
}

// The caller gets a writable pointer into the attribute, so the backup has to come before it is
// handed out.
void* acm_EdgeSeedProp::GetData() {
    backup();
    return &m_seed;
}

namespace {

// Integer part of |x|, plus 1 when the fractional part is one half or more.
int NearestInt(double x) {
    // The sign is dropped: 2.5 and -2.5 both give 3, and 2.4 gives 2.
    const double a = std::fabs(x);
    const double whole = std::floor(a);
    int n = static_cast<int>(whole);
    if (a - whole >= 0.5) ++n;
    return n;
}

bool NearlyEqual(double a, double b) { return cax_RealEqual(a, b, SPAresabs); }

}  // namespace

// Both seeds are changed in place. The keep flags are only ever cleared here, so the caller must
// set them beforehand.
void acm_EdgeSeedProp::DivideSeed(cax_SeedControls& own, cax_SeedControls& copy, double ownerLength,
                                  double newLength, bool newAtStart, bool newAlongOwner, bool& keepOwn,
                                  bool& keepCopy) {
    const cax_SeedType type = own.m_seedType;
    const int n = own.m_numElems;
    const double ratio = own.m_lfRatio;
    // An element size does not depend on the edge length, so it holds for both pieces.
    if (type == SEED_BY_SIZE) return;
    // Other kinds, such as explicit positions, cannot be shared out by length, so both pieces lose
    // their seed.
    if (type != SEED_BY_NUMBER && type != SEED_BIASED) {
        keepOwn = false;
        keepCopy = false;
        return;
    }
    if (n == 1) return;
    // A seed without elements, or a biased seed whose ratio has no logarithm, cannot be divided:
    // both pieces keep it as it is.
    if (n < 1 || !std::isfinite(ratio) || (type == SEED_BIASED && ratio <= 0.0)) return;
    // The length left to the owner once the new piece is taken off.
    const double lr = ownerLength - newLength;
    const double ln = newLength;
    if (NearlyEqual(lr, 0.0) || NearlyEqual(ln, 0.0)) return;

    // A ratio of 1 has to go this way too: g would be 1 and the geometric formula below would
    // divide zero by zero.
    if (type == SEED_BY_NUMBER || std::fabs(std::fabs(ratio) - 1.0) <= 1e-8) {
        // The owner's share of the elements before rounding. With n = 5 and equal lengths m is
        // 2.5, giving 3 and 2; with n = 10 and lengths 0.5 and 9.5 it is 0.5, raised to 1, leaving
        // 9. Each piece gets at least one element and the total stays n.
        const double m = n * lr / (lr + ln);
        int ownN;
        int newN;
        if (m < 1.0 || NearlyEqual(m, 1.0)) {
            ownN = 1;
            newN = n - 1;
        } else if (n - m < 1.0 || NearlyEqual(n - m, 1.0)) {
            ownN = n - 1;
            newN = 1;
        } else {
            ownN = NearestInt(m);
            newN = std::max(n - ownN, 1);
        }
        own.m_numElems = ownN;
        copy.m_numElems = newN;
        copy.m_lfRatio = own.m_lfRatio;
        return;
    }

    // Geometric division: element lengths grow by g per element from the owner's start.
    const double g = std::pow(10.0, std::log10(ratio) / (n - 1));
    double gn = 1.0;
    for (int i = 0; i < n; ++i) gn *= g;
    const double h = ownerLength * (g - 1.0) / (gn - 1.0);
    double t;
    if (newAtStart) {
        // Solves the geometric sum for the number of elements that fill the new piece, then
        // subtracts it from n. In the example a new piece of length 3 gives u = 4, so two
        // elements, and t = 2 remain for the owner.
        const double u = 1.0 + (g - 1.0) * ln / h;
        t = n - std::log(u) / std::log(g);
    } else {
        const double u = 1.0 + (g - 1.0) * lr / h;
        t = std::log(u) / std::log(g);
    }
    // A u that is not positive has no finite logarithm; both seeds then stay undivided.
    if (!std::isfinite(t)) return;
    // Each piece needs at least one element, so the total can grow by one. If the owner keeps 14.9
    // of the 15, t is about 3.99, k is 4 and mNew is 1.
    const int k = std::max(NearestInt(t), 1);
    const int mNew = std::max(n - k, 1);
    const double a = std::pow(g, mNew - 1);
    own.m_numElems = k;
    own.m_lfRatio = std::pow(g, k - 1);
    copy.m_numElems = mNew;
    // A new piece running against the owner meets the same elements in the opposite order, so its
    // ratio is inverted: 2 becomes 0.5.
    copy.m_lfRatio = (newAtStart || newAlongOwner) ? a : 1.0 / a;
}

void acm_EdgeSeedProp::CustomSplit(ENTITY* owner, ENTITY* newPiece, void* ownData, void* copyData, bool& keepOwn,
                                   bool& keepCopy) {
    backup();
    auto* own = static_cast<cax_SeedControls*>(ownData);
    auto* copy = static_cast<cax_SeedControls*>(copyData);
    if (!own || !copy || !is_EDGE(owner) || !is_EDGE(newPiece)) return;
    const EDGE* ownerEdge = static_cast<const EDGE*>(owner);
    const EDGE* newEdge = static_cast<const EDGE*>(newPiece);
    // Vertices are compared by identity, not by position. A new piece sharing neither end in this
    // way is taken as running against the owner.
    const bool atStart = newEdge->start() == ownerEdge->start();
    const bool alongOwner = newEdge->end() == ownerEdge->end();
    DivideSeed(*own, *copy, EdgeLength(ownerEdge), EdgeLength(newEdge), atStart, alongOwner, keepOwn, keepCopy);
}

// The result is written to t. With equal types, counts add up, sizes are averaged (1 and 3 give 2)
// and bias ratios are multiplied; any other type leaves t as it is.
void acm_EdgeSeedProp::CombineSeeds(const cax_SeedControls& s, cax_SeedControls& t) {
    if (s.m_seedType == t.m_seedType) {
        switch (s.m_seedType) {
            case SEED_BY_NUMBER:
                t.m_numElems += s.m_numElems;
                break;
            case SEED_BY_SIZE:
                if (s.m_approxElemSz + t.m_approxElemSz > 0.0)
                    t.m_approxElemSz = (s.m_approxElemSz + t.m_approxElemSz) / 2.0;
                break;
            case SEED_BIASED:
                t.m_numElems += s.m_numElems;
                t.m_lfRatio *= s.m_lfRatio;
                break;
            default:
                break;
        }
        return;
    }
    // With different types, a seed by size wins, whichever edge it comes from.
    if (s.m_seedType == SEED_BY_SIZE) {
        t = s;
        return;
    }
    if (t.m_seedType == SEED_BY_SIZE) return;
    // The remaining mixtures keep only the combined number of elements; the seed type no longer
    // asks for a bias.
    t.m_numElems += s.m_numElems;
    t.m_seedType = SEED_BY_NUMBER;
}

void acm_EdgeSeedProp::CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) {
    backup();
    acm_EdgeSeedProp* other = Find(absorbing);
    // Without a seed on the absorbing edge there is nothing to combine, and keep stays as the
    // caller set it.
    if (!other || other == this) return;
    keep = false;
    cax_SeedControls t = other->SeedControls();
    CombineSeeds(SeedControls(), t);
    // The other attribute needs its own backup, since the one above covers only this one.
    other->backup();
    other->m_seed = t;
}

// Record part: version, status, type, creator, number of elements, size, bias ratio; for an
// explicit seed 3 x (n + 1) position reals (the attribute holds no positions: zeros).
void acm_EdgeSeedProp::SavePart() const {
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    write_int(m_version);
    write_int(m_seed.m_seedStatus);
    write_int(m_seed.m_seedType);
    write_int(m_seed.m_seedCreator);
    write_int(m_seed.m_numElems);
    write_real(m_seed.m_approxElemSz);
    write_real(m_seed.m_lfRatio);
    if (m_seed.m_seedType == SEED_EXPLICIT) {
        // Computed in 64 bits, because tripling a large element count could overflow an int. Four
        // elements give 15 reals.
        const long long reals = 3LL * (static_cast<long long>(m_seed.m_numElems) + 1);
        for (long long i = 0; i < reals; ++i) write_real(0.0);
    }
}

void acm_EdgeSeedProp::RestorePart() {
    aci_Property::RestorePart();
    m_version = read_int();
    const int status = read_int();
    const int type = read_int();
    const int creator = read_int();
    const int n = read_int();
    const double size = read_real();
    const double ratio = read_real();
    if (type == SEED_EXPLICIT) {
        // The positions are discarded but must still be read, or the next values would be taken
        // from the wrong place in the record.
        const long long reals = 3LL * (static_cast<long long>(n) + 1);
        for (long long i = 0; i < reals; ++i) (void)read_real();
    }
    m_seed = cax_SeedControls(n, size, ratio, static_cast<cax_SeedType>(type), static_cast<cax_SeedStatus>(status),
                              static_cast<cax_SeedCreator>(creator));
}
