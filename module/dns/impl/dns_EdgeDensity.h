#pragma once
// dns_EdgeDensity: the seeding of one model edge, an attribute (type 0) hung on one coedge of
// the edge and found from every partner coedge through dns_GetDensity.
//
// It holds the seed controls the user gave (the edge's seed property or the part seed), the
// seeds that follow from them (the user seeds) and the element count and seeds the system assigns
// when it makes neighbouring edges agree (the intpro seeds, which the meshers read). Seed arrays
// (curve parameters, and positions as x, y, z per seed; count + 1 entries) run from the end with
// the lowest curve parameter, whatever the direction of the coedge. The intpro arrays may be the
// user arrays themselves; every array is released exactly once.
//
// Failures are mut_MesException throws with the texts the meshing drivers show.

#include <cstdint>

#include "att/impl/att_Attrib.h"
#include "cax/impl/cax_SeedControls.h"

template <class T>
class cow_List;
class bgm_AdaptiveSize;
class dns_EdgeSizeSamples;
class gml_CoedgeGI;
class gml_CoedgeList;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_VertexGI;

class dns_EdgeDensity : public att_Attrib {
public:
    static constexpr int kAttribType = 0;

    // The controls of the edge's seed property or the part seed; without either, 4 free elements
    // by the system. An edge below the geometric tolerance keeps the default controls.
    explicit dns_EdgeDensity(const gml_CoedgeGI* coedge);
    // n free elements by the system.
    dns_EdgeDensity(const gml_CoedgeGI* coedge, int n);
    // Estimated from the densities of the neighbouring coedges a and b.
    dns_EdgeDensity(const gml_CoedgeGI& coedge, const gml_CoedgeGI& a, const gml_CoedgeGI& b);
    // Derived from the density of the coedge's original edge (user or intpro seeds).
    dns_EdgeDensity(const gml_CoedgeGI* coedge, const dns_EdgeDensity* original, bool fromUserSeeds);
    ~dns_EdgeDensity() override;

    // A coedge derived from the owner gets its own density (not system-fixed, default cache).
    void OfferToDerived(gml_GeometricComponent* derived) override;
    void PropagateToDerived(gml_GeometricComponent* derived);
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 803u * 65536u + 1u; }

    // --- accessors
    cax_SeedType Type() const { return m_userControls.m_seedType; }
    cax_SeedStatus EDStatus() const { return m_userControls.m_seedStatus; }
    cax_SeedCreator SeedCreator() const { return m_userControls.m_seedCreator; }
    double LFRatio() const { return m_userControls.m_lfRatio; }
    const cax_SeedControls& Controls() const { return m_userControls; }
    const cax_SeedControls& CachedControls() const { return m_cachedControls; }
    bool CacheSaved() const { return m_cacheSaved; }
    bool SystemFixed() const { return m_systemFixed; }
    const gml_CoedgeGI* RefCoedge() const { return m_refCoedge; }
    int IntproNumElem() const { return m_intproNumElem; }
    double IntproQ() const { return m_intproQ; }
    double EdgeLength() const { return m_edgeLength; }
    double CurvatureSize() const { return m_curvatureSize; }
    void SetCurvatureSize(double size) { m_curvatureSize = size; }
    int TransitionMode() const { return m_transitionMode; }
    void SetTransitionMode(int mode) { m_transitionMode = mode; }
    int TransitionCount() const { return m_transitionCount; }
    bool InConflict() const { return m_inConflict; }
    void SetInConflict(bool conflict) { m_inConflict = conflict; }
    const dns_EdgeSizeSamples* SizeSamples() const { return m_adaptiveSizing; }
    // The raw arrays, as they stand (no computing).
    const double* UserParamsRaw() const { return m_userParams; }
    const double* UserPosnsRaw() const { return m_userPosns; }
    const double* IntproParamsRaw() const { return m_intproParams; }
    const double* IntproPosnsRaw() const { return m_intproPosns; }
    double GetUserQd();
    int NumElem() const;
    double UserDefinedSize() const;
    const gml_VertexGI& FirstElemVertex() const;
    const gml_VertexGI& VertexAdjSmallestElem() const;
    bool HasCurvatureControl() const;

    // --- seeds
    const double* GetUserSeedPosns();
    const double* GetUserSeedParams();
    const double* GetIntproSeedPosns();
    const double* GetIntproSeedParams();
    // n + 1 points from the seed solver, in either direction along the edge.
    void SetIntproSeedPosns(double* coords, int n);
    void SetIntproNumElem(int n);
    void InitIntproSeeds();
    void ClearIntProSeeds();
    // params: n + 1 curve parameters; the density takes them (mem_Malloc'd).
    void SetFixedSystemData(int n, double* params);
    void SetFinerSystemData(int n);
    void SetUserNumElem(int n);
    void ConvertIntproToUser();
    void CopyIntproToUser();
    void ResetUserDataFromCache();
    // Elements from the low-parameter end to parameter t (real).
    double NumElemsParam(double t) const;
    bool SetAdaptiveSeeds(bgm_AdaptiveSize& field);
    double GetTransitionScaleFactor(const gml_FaceGI* face) const;
    void ApplyToEdge();
    void Debug() const;
    void ComputeUserSeeds();

    // --- distributions (new mem_Malloc'd arrays)
    void ComputeUserGrowth();
    void ComputeIntproGrowth();
    double* UniformParams(int n) const;
    double* BiasedParams(int n, double q) const;
    double* ParamsFromLengths(const cow_List<double>& lengths) const;
    double* UniformUserPosns();
    double* BiasedUserPosns();
    double* UserPosnsFromParams() const;
    void EnsureUniformIntproSeeds();
    void EnsureBiasedIntproSeeds();
    void IntproPosnsFromParams();

    // --- curvature-controlled part seeds
    double* PartSeedsWithCurvature();
    bool NearConstantRadius(double& radius) const;
    double RadiusOfCurvatureAt(double t) const;
    double* CurvatureSeeds();
    void DecomposeCurve(cow_List<double>& out, double start, double length, bool symmetric, bool forward) const;
    void ScanCurvature(cow_List<double>& points, cow_List<double>& radii, cow_List<double>& minParams,
                       bool forward) const;
    double StepAlongDecomposition(double travelled, double elemLen, double target, int& index, double sag,
                                  double size, const cow_List<double>& points, const cow_List<double>& radii) const;
    static bool CurvatureGoverns(const cow_List<double>& radii, double size, double k);
    static void FitToLength(cow_List<double>& lengths, double length, double minLength, bool symmetric, double tail);
    void CurvatureIntproSeeds();
    double LengthParamDirected(double t, double s, bool forward) const;

    // --- face transition grading
    bool FaceTransitionData(const gml_FaceGI& face, double& p, double& q);
    void AppendFaceTransition(const gml_FaceGI& face, double p, double q);
    void EqualizeFaceTransition(const gml_FaceGI& face);
    void RefineForFace(const gml_FaceGI& face);
    double CurvatureLimitedSize(double radius) const;

    // --- adaptive seeds
    bool BuildAdaptiveSizing(bgm_AdaptiveSize& field);
    void FixCuspSeeds();
    void IntproSeedsFromAdaptive();

    // --- derivation from an original edge
    void DeriveFromOriginal(const gml_CoedgeGI* coedge, bool fromUserSeeds);
    bool EndsMatchSeeds(const dns_EdgeDensity* original, bool useUser) const;
    void CopyUserSeedsOfParent(const dns_EdgeDensity* original);
    void CopyIntproSeedsOfParent(const dns_EdgeDensity* original);
    void DeriveFromDensity(const gml_CoedgeGI* reference, const dns_EdgeDensity* original);
    static double MaxEndVertexTolerance(const gml_CoedgeGI* coedge);

    static cax_SeedControls DefaultSeedControls();

private:
    void ResetData();
    void ReleaseUserSeeds();
    void ReleaseSizeSamples();
    void ReleaseTransitions();
    void SetControls(const cax_SeedControls& controls) { m_userControls = controls; }
    // Walks the original's seeds for the ends of this edge (CopyUser/IntproSeedsOfParent).
    void CopySeedsOfParent(const dns_EdgeDensity* original, bool useUser);
    double Tolerance() const;
    bool BelowTolerance() const;

    const gml_CoedgeGI* m_refCoedge = nullptr;
    cax_SeedControls m_userControls;
    double* m_userParams = nullptr;
    double* m_userPosns = nullptr;
    double m_userQ = 1.0;
    int m_intproNumElem = 0;
    double* m_intproPosns = nullptr;
    double* m_intproParams = nullptr;
    double m_intproQ = 1.0;
    double m_edgeLength = 1.0;
    dns_EdgeSizeSamples* m_adaptiveSizing = nullptr;
    bool m_inConflict = false;
    bool m_systemFixed = false;
    bool m_cacheSaved = false;
    cax_SeedControls m_cachedControls;
    int* m_transitionFaces = nullptr;
    double* m_transitionValues = nullptr;
    int m_transitionCount = 0;
    int m_transitionMode = 0;
    double m_curvatureSize = -1.0;
};

// --- free functions of the module
dns_EdgeDensity* dns_GetDensity(const gml_CoedgeGI* coedge);
bool dns_GcHasPartSeedProp(const gml_GeometricComponent* component);
cax_SeedControls dns_GetPartSeeds(const gml_GeometricModel* model);
bool dns_GcHasSeedControls(const gml_GeometricComponent* component);
int dns_NumIntproElemsInSide(gml_CoedgeList* side);
int dns_NumUserElemsInSide(gml_CoedgeList* side);
void dns_SynchronizeSeeds(const gml_GeometricModel* model);
// Rounds halves up (|integer part|, plus one for a fraction of at least 0.5), at least 1.
int dns_RoundCount(double quotient);
// The fewest elements the edge of the coedge takes: enough that none turns through more than a
// quarter turn (a circle four, a half circle two), and three on a closed edge.
int dns_EdgeFloor(const gml_CoedgeGI& coedge);
// The fewest elements whose chords along the coedge's curve sag no more than `sag` (a length):
// the integral of sqrt(k / (8 sag)) over the arc, k the curvature, read at evenly spaced
// parameters; 1 on a line, or when the sag is not positive. A chord l of a bend of radius r
// sags l^2 / (8 r).
int dns_EdgeSagFloor(const gml_CoedgeGI& coedge, double sag);
