#pragma once
// Seed record of an edge or part seed.

#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_Types.h"

class cax_SeedControls {
public:
    cax_SeedControls();
    cax_SeedControls(int numElems, cax_SeedStatus status, cax_SeedCreator creator);  // SEED_BY_NUMBER
    cax_SeedControls(double approxElemSz, cax_SeedStatus status, cax_SeedCreator creator, cax_SeedType type);
    cax_SeedControls(int numElems, double lfRatio, cax_SeedStatus status, cax_SeedCreator creator);  // SEED_BIASED
    cax_SeedControls(int numElems, double approxElemSz, double lfRatio, cax_SeedType type, cax_SeedStatus status,
                     cax_SeedCreator creator);
    // Copies status .. factor and sets the minimum size to factor times size; no explicit positions.
    cax_SeedControls(const cax_SeedControls& other);
    // Copies the nine leading fields as they are; the target keeps its own explicit positions.
    cax_SeedControls& operator=(const cax_SeedControls& other);
    // Releases the record's own explicit positions.
    ~cax_SeedControls();

    // Status, type, creator, number, size, bias ratio, sag and factor (reals exactly); the
    // minimum size and the explicit positions are not compared.
    bool operator==(const cax_SeedControls& other) const;
    bool operator!=(const cax_SeedControls& other) const { return !(*this == other); }

    bool GetBiasSense() const { return m_lfRatio > 1.0; }
    void SetMinElemSzFactor(double factor);
    // The positions become a new copy of the array's values (none for a count of 0 or less).
    void SetExplPosns(const cax_DoubleArray& positions);
    void SetExplPosns(const cax_DoubleArray* positions);  // null: no positions

    cax_SeedStatus GetSeedStatus() const { return m_seedStatus; }
    cax_SeedType GetSeedType() const { return m_seedType; }
    cax_SeedCreator GetSeedCreator() const { return m_seedCreator; }
    int GetNumElems() const { return m_numElems; }
    double GetApproxElemSz() const { return m_approxElemSz; }
    double GetLFRatio() const { return m_lfRatio; }
    double GetMaxRelativeSag() const { return m_maxRelativeSag; }
    double GetMinElemSzFactor() const { return m_minElemSzFactor; }
    double GetMinElemSz() const { return m_minElemSz; }
    int GetNumExplPosns() const { return m_numExplPosns; }
    const double* GetExplPosns() const { return m_explPosns; }

    // Fields in stored order. The explicit positions are owned by the record: change them only
    // through SetExplPosns.
    cax_SeedStatus m_seedStatus;
    cax_SeedType m_seedType;
    cax_SeedCreator m_seedCreator;
    int m_numElems;
    double m_approxElemSz;
    double m_lfRatio;
    double m_maxRelativeSag;   // -1.0: not set
    double m_minElemSzFactor;  // -1.0: not set
    double m_minElemSz;        // factor times size whenever the factor is set
    int m_numExplPosns;
    double* m_explPosns;
};
