#pragma once
// vtp_Coedge: a virtual coedge, standing for a chain of real coedges of one geometric model that
// virtual topology joined into one edge side (the vertices between them were made soft). To its
// callers it is a gml_CoedgeGI; its geometry is the concatenation of its children.
//
// It owns no kernel entity: its entity is the first child's coedge, and while it is integrated the
// back pointer of every child entity names it (a kernel lookup of any child yields the virtual
// coedge), while each child entity's virtual-child link names its own child component. The
// children belong to the model, not to the virtual coedge.
//
// Parameters (more than one child): the chain parameter s runs from 0 to 1 by arc length, s =
// N(i-1) at the start of child i and N(i) at its end (N, the normalised ends, N(-1) = 0). Callers
// see the virtual parameter t = s with the sense true and t = 1 - s with it false. With one child
// nearly every operation is the real coedge's own.
//
// Failures are nex_TextException with the module's message texts ("vtp_FailedSanityCheck",
// "vtp_UnsupportedFunctionCalled"), thrown from the class's files (vtp_Coedge*.cpp) with their
// line.

#include "app/cow/cow_List.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CoedgeGI.h"

class vtp_Coedge : public gml_CoedgeGI {
public:
    using ChildList = omu_ObjVarray<gml_CoedgeGI>;

    // A virtual coedge over the listed children (at least one, all of one model; an empty list
    // throws "vtp_FailedSanityCheck"). A list whose first child does not end where the second
    // starts is taken to run backwards and is stored reversed. Redirects the children's back
    // pointers to the new object and links each child entity to its child; merges the children's
    // display meshes; builds the length tables and the curve type; takes the first child's
    // persistent ids. Kernel failures while the pointers are changed are caught and construction
    // goes on.
    explicit vtp_Coedge(const ChildList& children);
    // Leaves the kernel back pointers alone (the integrator restores them first).
    ~vtp_Coedge() override;

    // --- the base component's operations
    // The virtual coedge over the same children (same component indices) of the target model's
    // integrator (its child coedges by component index); `entity` is not used. Throws
    // "vtp_FailedSanityCheck" when the target has no integrator or lacks a child.
    gml_GeometricComponent* Clone(gml_GeometricModel& target, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 11; }
    // Sets the original component of every child, then its own.
    void SetOriginalGC(gml_GeometricComponent* original, bool alsoChildren) override;
    cax_BBox GetCaxBox() const override;   // the union of the children's boxes
    void CopyBBox(const gml_GeometricComponent*) override {}
    unsigned TypeMask() const override { return 0x4000u; }
    gml_CompType CompType() const override { return COEDGE_TYPE; }
    int GetModOpId(bool base = false) const override;
    int GetMaskedModOpId(bool base = false) const override;
    bool IsVirtual() const override { return true; }
    bool IsComposite() const override { return m_Children.length() > 1; }
    gsl_Point GetArbitraryPointIn() const override;
    // 0 inside (also at an interior junction), 1 outside, 2 within the point tolerance of the
    // chain's start or end point.
    int PointContainment(const gsl_Point* point) const override;
    // The nearest of the children's closest points, at any distance.
    bool GetClosestPoint(const gsl_Point& point, gsl_Point& closest) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032A0002u; }

    // --- the coedge's operations (BetweenOneAndTwoSidedFaces and InSameLoop are the base's walks,
    // which reach this coedge's neighbours through the operations below)
    const gml_CoedgeGI* Next() const override;
    const gml_CoedgeGI* Previous() const override;
    const gml_CoedgeGI* NextOnCell(const gml_CellGI& cell) const override;
    gml_CoedgeGI* NextOnEdge() const override;
    const gml_VertexGI* StartVertex() const override;   // of the first child, whatever the sense
    const gml_VertexGI* EndVertex() const override;     // of the last child, whatever the sense
    bool SameEdge(const gml_GeometricComponent* other) const override;
    bool CommonVertex(const gml_CoedgeGI* other, const gml_VertexGI*& vertex) const override;
    bool CommonCurve(const gml_CoedgeGI& other) const override;
    double EdgeLength(double a, double b) const override;
    double EdgeLength() const override;
    void StartPoint(gsl_Point& p) const override;
    void EndPoint(gsl_Point& p) const override;
    double LengthParam(double t0, double length) const override;
    // The common class of all children; 3 when any child's differs from the first one's.
    int GetEdgeType(const gml_CellGI& cell, double a, double b) const override;
    double MatAngleParam(const gml_CellGI& cell, double t) const override;
    bool IsEdgeRevolved(gsl_Vector& axis, gsl_Point& point) const override;
    // The curve type of the chain: the kernel's (0 to 3) when every child lies on the first one's
    // curve, 4 otherwise.
    int Type() const override { return m_CurveType; }
    bool ArcCenter(gsl_Point& centre) const override;
    bool RadiusRatio(double& ratio) const override;
    bool ArcNormal(gsl_Vector& normal) const override;
    bool MajorAxis(gsl_Vector& axis) const override;
    void VirtualTopoFtrListOwner(bool& single, bool& two) const override;
    void EvaluatePosition(gsl_Point& p, double t) const override;
    void EvaluatePositionNormParam(gsl_Point& p, double& t, double s) const override;
    bool EvaluateNormParam(const gsl_Point& p, double& s) const override;
    void EvaluateMidPoint(gsl_Point& p) const override;
    bool FootParam(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot, double& t,
                   bool useGuess) const override;
    void EvaluateTangent(gsl_Vector& v, double t) const override;
    void EvaluateCurvature(gsl_Vector& v, double t) const override;
    // The virtual parameter of a point; 0 or 1 without asking any child when the point lies at
    // the chain's start or end.
    double EvaluateParameter(const gsl_Point& p) const override;
    void ParameterRange(gsl_Point& range) const override;
    bool IncreasingParameter() const override;
    bool HasPcurve() const override;
    void PcurveParamRange(gsl_Interval& range) const override;
    void EvalPcurvePositionUV(gsl_Point& uv, double t) const override;
    bool IsPeriodic() const override;
    bool IsCurvePeriodic() const override;
    bool IsCurveClosed() const override;   // any child's curve is closed
    bool IsSeam() const override;          // every child is a seam
    int CircleIntersect(const gsl_Vector& normal, const gsl_Point& centre, const gsl_Vector& radius,
                        gsl_Point**& points) const override;
    int SphereIntersect(const gsl_Point& centre, double radius, gsl_Point**& points) const override;
    // Only the whole chain, (0, 1) or (1, 0): any other interval throws
    // "vtp_UnsupportedFunctionCalled".
    void GetIntervalFacets(double a, double b, double tol, cls_xo1DArrayList<gsl_Point>& points,
                           cow_List<float>& params) const override;
    using gml_CoedgeGI::GetFacets;
    // The children's polylines in chain order, each child after the first without its first point.
    void GetFacets(double tol, cls_xo1DArrayList<gsl_Point>& points) const override;
    int NumSegments() const override;
    cax_PersId GetStartPersId() const override;
    cax_PersId GetEndPersId() const override;
    bool ApproxAngleBetweenFaces(const gml_CoedgeGI& other, double& angle) const override;

    // --- own operations
    // Length-weighted centroid of the children's centroids and the total length.
    bool GetChainMassProp(gsl_Point& centroid, double& length) const;
    // The first child when v is the chain's start vertex, the last when it is its end vertex,
    // null otherwise (interior vertices too).
    const gml_CoedgeGI* GetChildAtVertex(const gml_VertexGI* v) const;
    // The child holding chain parameter s (not the virtual parameter) and that child's own
    // parameter there, by arc length. Throws "vtp_FailedSanityCheck" when no child holds s.
    const gml_CoedgeGI* GetChildAndLocalParam(double s, double& local) const;
    using gml_CoedgeGI::EvaluateParameter;
    // The virtual parameter of a parameter given on one child (or on a coedge of the same edge as
    // a child); throws "vtp_FailedSanityCheck" for a coedge that is no child or a parameter
    // outside the child's range.
    double EvaluateParameter(const gml_CoedgeGI* child, double childParam) const;
    // The virtual parameter of an interior vertex of the chain; throws "vtp_FailedSanityCheck"
    // for any other vertex, and for every vertex of a one-child virtual coedge.
    double EvaluateParameter(const gml_VertexGI* v) const;

    // --- back-pointer maintenance for the integrator; children with a negative index are passed
    // over.
    // Each child entity's back pointer names the child again (with this coedge's original as the
    // recorded original); its virtual-child link then names this coedge (keepLink) or is deleted.
    void ReleaseChildren(bool keepLink);
    // Each child entity's back pointer names this coedge again and its link names the child.
    void ClaimChildren();
    // Deletes the virtual-child link of each child entity.
    void ForgetChildren();

    // --- state
    int ChildCount() const { return m_Children.length(); }
    gml_CoedgeGI* Child(int i) const { return m_Children.at(i); }
    const ChildList& Children() const { return m_Children; }
    // N0 ... N(n-1) and C0 ... C(n-1) (above).
    const cow_List<double>& NormalisedEnds() const { return m_NormEnds; }
    const cow_List<double>& CumulativeLengths() const { return m_CumLengths; }
    bool Sense() const { return m_Sense; }
    void SetSense(bool sense) { m_Sense = sense; }

    // The child index the foot search starts from, shared by every virtual coedge of the process
    // (the child that gave the last accepted foot).
    static int CachedChildIndex();
    static void SetCachedChildIndex(int index);

private:
    static bool AreChildrenHeadToTail(const ChildList& children);
    int ComputeCurveType() const;
    // The virtual-topology id every child carries as a child mark; false when some child has none
    // or the ids differ.
    bool CommonChildVirtTopoId(int& id) const;
    void BuildLengthTables();
    void MergeDisplayMeshes();
    bool IsParamOnChild(const gml_CoedgeGI* child, double x) const;
    bool IsFootOnChild(const gml_CoedgeGI* child, const gsl_Point& foot, double param, bool containment) const;
    const gml_CoedgeGI* FindFoot(const gsl_Point& p, const gsl_Point& guess, gsl_Point& foot, double& param,
                                 bool useGuess, bool containment) const;
    // Index of the child, or of the first child on the same edge; -1 when none.
    int ChildPosition(const gml_CoedgeGI* coedge) const;
    // Where x lies in the child's own range, 0 at its start and 1 at its end (below 0 before the
    // start, above 1 after the end, whichever way the range runs).
    static double UnitOnChild(const gml_CoedgeGI* child, double x);
    // The virtual parameter of unit position u on child i; throws when u is out of range.
    double VirtualFromChildUnit(int i, double u) const;
    // Chain parameter s as the virtual parameter (or back: the map is its own inverse).
    double FlipBySense(double s) const { return m_Sense ? s : 1.0 - s; }
    bool Single() const { return m_Children.length() == 1; }
    gml_CoedgeGI* First() const { return m_Children.at(0); }
    gml_CoedgeGI* Last() const { return m_Children.last(); }

    ChildList m_Children;
    cow_List<double> m_NormEnds;
    cow_List<double> m_CumLengths;
    bool m_Sense = true;
    int m_CurveType = 0;
};
