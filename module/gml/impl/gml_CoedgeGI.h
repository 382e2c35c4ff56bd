#pragma once
// gml_CoedgeGI: the interface object of one kernel coedge of a geometric model; it also answers
// for the coedge's edge and curve, so the rest of the system needs no edge object. Almost every
// operation forwards to one coedge or edge function of the flat interface. Flat-interface
// failures are never thrown: the answer is what the call left (the zero or default set first).
//
// Neighbours (next in loop, partners, vertices, face) are found through the back pointers of
// their kernel entities; an entity without an interface object gives null.

#include <cstdint>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "gml/impl/gml_GeometricComponent.h"

template <class T>
class cls_xo1DArrayList;
template <class T>
class cow_List;
class gml_CellGI;
class gml_FaceGI;
class gml_SameEdgeTest;
class gml_VertexGI;
class gsl_Interval;
class gsl_Matrix;
class gsl_Segment;
class gsl_Vector;

// Curve kinds of an edge (Type): 0 other, 1 straight line, 2 ellipse or circle, 3 interpolated.
// Class of an edge by the material angle of a cell across it (GetEdgeType): 0 below the window,
// 1 above it, 2 inside it or a seam, 3 samples on both sides.
class gml_CoedgeGI : public gml_GeometricComponent {
    friend class gml_SameEdgeTest;
public:
    gml_CoedgeGI(gml_GeometricModel& model, cax_ENTITY entity);
    ~gml_CoedgeGI() override;
    // Reads a stored record (the base part, then the class's own); the object belongs to no
    // model and stands for no entity until the model that reads it places it.
    explicit gml_CoedgeGI(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // --- the base's operations
    // A new coedge over `entity` in `model` with a copy of this coedge's display mesh (rewired),
    // this coedge as its original and its persistent ids.
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 11; }
    // The model's edge number of this coedge.
    int GetGdyGCId() const override;
    // For a wire edge with a display mesh: records the mesh as valid on the coedge and makes it
    // refer to this coedge alone.
    void RewireDisplayMesh() override;
    cax_BBox GetCaxBox() const override;   // the box of the coedge's edge
    unsigned TypeMask() const override { return 0x4000u; }
    gml_CompType CompType() const override { return COEDGE_TYPE; }
    // Base, then the start and end vertex persistent ids of the other coedge.
    void CopyPersIds(const gml_GeometricComponent* other) override;
    bool IsVirtual() const override { return false; }
    bool IsComposite() const override { return false; }
    bool IsBodyCandidate() const override { return IsWire(); }
    // The point at a quarter of the coedge (normalised parameter 0.25). Kept once read (see
    // ParameterRange).
    gsl_Point GetArbitraryPointIn() const override;
    int PointContainment(const gsl_Point* point) const override;
    // The mid point (normalised 0.5) and the edge's length; the tolerance is not used.
    bool GetMassProp(gsl_Point& centroid, double& length, double tol) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E0009u; }

    // --- own operations
    // True once both a one-sided and a two-sided face are met round the edge.
    virtual bool BetweenOneAndTwoSidedFaces() const;
    virtual const gml_CoedgeGI* Next() const;       // next coedge of the loop
    virtual const gml_CoedgeGI* Previous() const;   // previous coedge of the loop
    // The next coedge of the partner ring whose face bounds the cell.
    virtual const gml_CoedgeGI* NextOnCell(const gml_CellGI& cell) const;
    // The next partner on the same edge, or null.
    virtual gml_CoedgeGI* NextOnEdge() const;
    virtual const gml_VertexGI* StartVertex() const;
    virtual const gml_VertexGI* EndVertex() const;
    virtual bool SingleCoedge() const;   // the edge has no partner
    virtual bool ExternalLoop() const;   // on the external loop of its face
    virtual bool SameEdge(const gml_GeometricComponent* other) const;
    virtual bool CommonVertex(const gml_CoedgeGI* other, const gml_VertexGI*& vertex) const;
    virtual bool CommonCurve(const gml_CoedgeGI& other) const;
    // Walking the other coedge's loop with Next meets this coedge.
    virtual bool InSameLoop(const gml_CoedgeGI* other) const;
    // --- the edge's curve (gml_CoedgeEval.cpp): lengths, the material angle, curve data,
    // evaluation, intersections and facets
    virtual double EdgeLength(double a, double b) const;   // between two parameters
    virtual double EdgeLength() const;
    virtual void StartPoint(gsl_Point& p) const;
    virtual void EndPoint(gsl_Point& p) const;
    // The parameter at arc length `length` from parameter t0.
    virtual double LengthParam(double t0, double length) const;
    // The class of the edge (0 to 3, above) by the cell's material angle, against the window
    // [pi - a, pi + b] (a and b in degrees).
    virtual int GetEdgeType(const gml_CellGI& cell, double a, double b) const;
    cax_EDGE GetCaxEdge() const;
    // The material angle of the cell at the coedge at parameter t, radians in [0, 2 pi]; 2 pi
    // when the coedge or its next coedge on the cell has no face.
    virtual double MatAngleParam(const gml_CellGI& cell, double t) const;
    virtual bool IsEdgeRevolved(gsl_Vector& axis, gsl_Point& point) const;
    virtual bool IsEdgeQuasiStraight(double tol) const;
    virtual int Type() const;   // curve kind (above)
    virtual bool ArcCenter(gsl_Point& centre) const;
    virtual bool RadiusRatio(double& ratio) const;
    virtual bool ArcNormal(gsl_Vector& normal) const;
    virtual bool MajorAxis(gsl_Vector& axis) const;
    virtual void VirtualTopoFtrListOwner(bool& single, bool& two) const;   // both false
    virtual void EvaluatePosition(gsl_Point& p, double t) const;
    // The point at normalised parameter s and the parameter there.
    virtual void EvaluatePositionNormParam(gsl_Point& p, double& t, double s) const;
    virtual bool EvaluateNormParam(const gsl_Point& p, double& s) const;
    virtual void EvaluateMidPoint(gsl_Point& p) const;
    // The foot of p on the edge's curve and its parameter (seeded by the guess point's parameter
    // with useGuess); foot and t are always written; false on a kernel error.
    virtual bool FootParam(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot, double& t,
                           bool useGuess) const;
    virtual void EvaluateTangent(gsl_Vector& v, double t) const;   // along the coedge
    void EvaluateCurveTangent(gsl_Vector& v, double t) const;      // along the edge's curve
    virtual void EvaluateCurvature(gsl_Vector& v, double t) const;
    virtual double EvaluateParameter(const gsl_Point& p) const;
    // Start parameter in x, end parameter in y. The range and the quarter point are kept once
    // read, while the coedge stands for the same entity and neither the kernel's entities
    // (cax_Entity_GetChangeCount) nor the model (gml_GeometricModel::Generation) changed: a
    // sequence printed again reads them without walking the kernel's coedge, edge and curve. A
    // read the flat interface failed is not kept.
    virtual void ParameterRange(gsl_Point& range) const;
    virtual bool IncreasingParameter() const;
    virtual bool HasPcurve() const;
    virtual void PcurveParamRange(gsl_Interval& range) const;
    virtual void EvalPcurvePositionUV(gsl_Point& uv, double t) const;   // (u, v) as x and y
    virtual bool IsPeriodic() const;
    virtual bool IsCurvePeriodic() const;
    virtual bool IsCurveClosed() const;
    virtual bool IsSeam() const;
    // The points where the edge meets the full circle (or the sphere): with none, 0 and the
    // output untouched; otherwise a new array (mem_Free) of n new points (delete; an entry the
    // kernel left empty is null) and n.
    virtual int CircleIntersect(const gsl_Vector& normal, const gsl_Point& centre, const gsl_Vector& radius,
                                gsl_Point**& points) const;
    virtual int SphereIntersect(const gsl_Point& centre, double radius, gsl_Point**& points) const;
    // Both ends (and, for an interpolated curve, its half and quarter points) lie on the line
    // through p along dir.
    virtual bool IsAlongStrLine(const gsl_Vector& dir, const gsl_Point& p) const;
    // The facets between parameters a and b: the points replace the list's, their parameters
    // (as floats) are appended to `params`.
    virtual void GetIntervalFacets(double a, double b, double tol, cls_xo1DArrayList<gsl_Point>& points,
                                   cow_List<float>& params) const;
    // The display mesh of a wire edge (kept as this object's display mesh), faceted at the chord
    // tolerance of faceting level `index`; null when it cannot be made or the kernel's record
    // says not to try again.
    cax_DisplayMesh* GetFacets(bool recompute, int index);
    // The polyline of the coedge at the tolerance: the points replace the list's.
    virtual void GetFacets(double tol, cls_xo1DArrayList<gsl_Point>& points) const;
    virtual int NumSegments() const;
    virtual cax_PersId GetStartPersId() const { return m_StartPersId; }
    virtual cax_PersId GetEndPersId() const { return m_EndPersId; }
    virtual bool ApproxAngleBetweenFaces(const gml_CoedgeGI& other, double& angle) const;
    // --- distances to other parts' edges (gml_CoedgeDistances.cpp), on the polylines of the
    // edges at a chord tolerance of 0.0006 times the edge's length. m maps the other edge (or
    // the point) into this coedge's frame.
    // How far this edge moves along dir before it touches the other; true when some pair of
    // segments can touch. dist is lowered, never raised; point receives the contact point.
    virtual bool GetDirectionalDistance(const gml_CoedgeGI& other, const gsl_Vector& dir, const gsl_Matrix& m,
                                        const bool* flags, double& dist, gsl_Point* point) const;
    // The shortest segment from the point (mapped by m) to this edge's polyline, from the
    // polyline to the point. Untouched when the polyline has no segment.
    virtual void GetMinimumDistance(const gsl_Point& p, const gsl_Matrix& m, gsl_Segment& shortest) const;
    // The shortest segment between the two polylines (both at this edge's chord tolerance),
    // from this one to the other. Untouched when either polyline has no segment.
    virtual void GetMinimumDistance(const gml_CoedgeGI& other, const gsl_Matrix& m, gsl_Segment& shortest) const;

    // --- non-virtual
    // The face of the coedge; null (GetFacePtr) for a wire coedge. GetFace requires one.
    const gml_FaceGI& GetFace() const;
    const gml_FaceGI* GetFacePtr() const;
    // The ambiguity message when p lies at the middle of the edge (forward stays true); forward
    // becomes false when p lies beyond the middle. Empty text otherwise.
    atr_String HasForwardSense(const gsl_Point& p, bool& forward) const;
    bool IsPureSolid(bool allRound) const;
    virtual bool IsShell() const;
    bool IsPureShell() const;
    bool InternalLoopType() const;   // on an internal loop (a hole) of its face
    virtual bool IsSolid() const;
    virtual bool IsWire() const;
    // A tolerant edge: true with its tolerance, raised to the point tolerance; otherwise false
    // with 0.
    bool IsTolerant(double& tol) const;

    // Point-on caching: while on, the matching of points to components uses the cached point.
    static void SetPointOnCaching(bool on);
    static bool IsPointOnCaching();
    // GetArbitraryPointIn on first use, the stored copy from then on.
    void GetCachedPointOn(gsl_Point& p) const;

    const cls_Uid& Uid() const { return m_Uid; }

    void SetStartPersId(const cax_PersId& id) { m_StartPersId = id; }
    void SetEndPersId(const cax_PersId& id) { m_EndPersId = id; }

    bool operator==(const gml_CoedgeGI& other) const { return this == &other; }
    bool operator!=(const gml_CoedgeGI& other) const { return this != &other; }

protected:
    cax_COEDGE CaxCoedge() const;
    bool VertexCoords(gsl_Point& start, gsl_Point& end) const;

private:
    // What is kept of the kernel's coedge, and the stamps it was read under.
    struct KeptGeometry {
        std::uint64_t kernelChanges = 0;
        std::uint64_t modelGeneration = 0;
        const void* entity = nullptr;
        bool hasRange = false;
        bool hasPoint = false;
        double start = 0.0, end = 0.0;
        double point[3] = {0.0, 0.0, 0.0};
    };
    // The kept geometry, emptied first when a stamp moved since it was read.
    KeptGeometry& Kept() const;
    // The range read from the kernel; false when the flat interface failed.
    bool ReadParameterRange(double& start, double& end) const;

    cax_PersId m_StartPersId{0, 0};
    cax_PersId m_EndPersId{0, 0};
    mutable bool m_HasCachedPoint = false;
    mutable gsl_Point m_CachedPoint;
    mutable KeptGeometry m_Kept;
    cls_Uid m_Uid;

    static bool s_PointOnCaching;
};

// SameEdge of one coedge against many: each call of SameEdge walks the partner ring again, so a
// scan of a mesh's coedges for the one on an edge grows with their square. Between coedges that
// are not virtual the ring is walked once here and each other coedge is a pointer comparison;
// a virtual one on either side is asked SameEdge itself.
class gml_SameEdgeTest {
public:
    explicit gml_SameEdgeTest(const gml_CoedgeGI* coedge);
    // other->SameEdge(coedge), without its walk for non-virtual coedges.
    bool operator()(const gml_CoedgeGI* other) const;

private:
    const gml_CoedgeGI* m_Coedge;
    bool m_Walked = false;
    std::vector<const void*> m_Ring;   // the kernel coedges round the edge, the coedge first
};
