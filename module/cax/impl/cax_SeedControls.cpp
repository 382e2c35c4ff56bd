/*
 * Builds, copies and compares seed records and manages the one buffer they own, the explicit
 * positions. Three short constructors delegate to the six-argument one, which fills in whatever
 * the caller cannot pass. The buffer is filled only by SetExplPosns and freed there or in the
 * destructor; copying and assignment never hand the pointer on, so no two records free the same
 * memory.
 */
#include "cax/impl/cax_SeedControls.h"

#include <cstring>

#include "app/mem/mem_Alloc.h"

// The ratio starts at the neutral 1.0, for which GetBiasSense is false, while -1.0 marks sag,
// factor and minimum size as not set.
cax_SeedControls::cax_SeedControls()
    : m_seedStatus(SDSTATUS_UNKNOWN),
      m_seedType(SDTYPE_UNKNOWN),
      m_seedCreator(SDCREATOR_UNKNOWN),
      m_numElems(0),
      m_approxElemSz(0.0),
      m_lfRatio(1.0),
      m_maxRelativeSag(-1.0),
      m_minElemSzFactor(-1.0),
      m_minElemSz(-1.0),
      m_numExplPosns(0),
      m_explPosns(nullptr) {}

cax_SeedControls::cax_SeedControls(int numElems, cax_SeedStatus status, cax_SeedCreator creator)
    : cax_SeedControls(numElems, 0.0, 1.0, SEED_BY_NUMBER, status, creator) {}

// A seed given by size stores 0 as its element number; the constructors that take a number but no
// size store 0.0 as the size.
cax_SeedControls::cax_SeedControls(double approxElemSz, cax_SeedStatus status, cax_SeedCreator creator,
                                   cax_SeedType type)
    : cax_SeedControls(0, approxElemSz, 1.0, type, status, creator) {}

cax_SeedControls::cax_SeedControls(int numElems, double lfRatio, cax_SeedStatus status, cax_SeedCreator creator)
    : cax_SeedControls(numElems, 0.0, lfRatio, SEED_BIASED, status, creator) {}

cax_SeedControls::cax_SeedControls(int numElems, double approxElemSz, double lfRatio, cax_SeedType type,
                                   cax_SeedStatus status, cax_SeedCreator creator)
    : m_seedStatus(status),
      m_seedType(type),
      m_seedCreator(creator),
      m_numElems(numElems),
      m_approxElemSz(approxElemSz),
      m_lfRatio(lfRatio),
      m_maxRelativeSag(-1.0),
      m_minElemSzFactor(-1.0),
      m_minElemSz(-1.0),
      m_numExplPosns(0),
      m_explPosns(nullptr) {}

cax_SeedControls::cax_SeedControls(const cax_SeedControls& other)
    : m_seedStatus(other.m_seedStatus),
      m_seedType(other.m_seedType),
      m_seedCreator(other.m_seedCreator),
      m_numElems(other.m_numElems),
      m_approxElemSz(other.m_approxElemSz),
      m_lfRatio(other.m_lfRatio),
      m_maxRelativeSag(other.m_maxRelativeSag),
      m_minElemSzFactor(other.m_minElemSzFactor),
      m_minElemSz(other.m_minElemSzFactor * other.m_approxElemSz),
      m_numExplPosns(0),
      m_explPosns(nullptr) {}

// Nothing is allocated or freed, so self-assignment needs no check.
cax_SeedControls& cax_SeedControls::operator=(const cax_SeedControls& other) {
    m_seedStatus = other.m_seedStatus;
    m_seedType = other.m_seedType;
    m_seedCreator = other.m_seedCreator;
    m_numElems = other.m_numElems;
    m_approxElemSz = other.m_approxElemSz;
    m_lfRatio = other.m_lfRatio;
    m_maxRelativeSag = other.m_maxRelativeSag;
    m_minElemSzFactor = other.m_minElemSzFactor;
    m_minElemSz = other.m_minElemSz;
    return *this;
}

cax_SeedControls::~cax_SeedControls() {
    mem_Free(m_explPosns);
    m_explPosns = nullptr;
    m_numExplPosns = 0;
}

bool cax_SeedControls::operator==(const cax_SeedControls& other) const {
    // A record equals itself even if one of its reals is NaN, which the field comparison below
    // would report as different.
    if (this == &other) return true;
    return m_seedStatus == other.m_seedStatus && m_seedType == other.m_seedType &&
           m_seedCreator == other.m_seedCreator && m_numElems == other.m_numElems &&
           m_approxElemSz == other.m_approxElemSz && m_lfRatio == other.m_lfRatio &&
           m_maxRelativeSag == other.m_maxRelativeSag && m_minElemSzFactor == other.m_minElemSzFactor;
}

// The product uses the size held at this moment, so the size must be in place before the call.
void cax_SeedControls::SetMinElemSzFactor(double factor) {
    m_minElemSzFactor = factor;
    m_minElemSz = factor * m_approxElemSz;
}

void cax_SeedControls::SetExplPosns(const cax_DoubleArray& positions) {
    double* copy = nullptr;
    // An array without values (or with a count of 0 or less) leaves no positions.
    const int count = (positions.count > 0 && positions.values) ? positions.count : 0;
    if (count > 0) {
        const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(count);
        copy = static_cast<double*>(mem_OperatorNewThrowBuiltin(bytes));
        std::memcpy(copy, positions.values, bytes);
    }
    // The old buffer goes only after the new copy is complete. The argument may therefore point at
    // this record's own positions, and an allocation that throws leaves the record as it was.
    mem_Free(m_explPosns);
    m_explPosns = copy;
    m_numExplPosns = count;
}

void cax_SeedControls::SetExplPosns(const cax_DoubleArray* positions) {
    // A null pointer becomes an empty array, so positions already held are released in the same
    // way as for a count of 0.
    SetExplPosns(positions ? *positions : cax_DoubleArray{0, nullptr});
}
