#pragma once
// vtp_Face: a virtual face, standing for real faces of one geometric model that virtual topology
// merged by softening the edges between them. Callers see a gml_FaceGI: its geometry is the
// union of its children; queries that need one parameter space run on the children when they all
// lie on one surface and are refused (vtp_UnsupportedFunctionCalled) when they do not (surface
// type 6). The face's kernel entity is that of its first child; the back pointers of the child
// faces name the virtual face and each child face's virtual-child link names the child.
//
// With a single child every operation is the base's on the child's own entity. Loops are
// numbered from 1: coedge loops first, in the order of their first coedge in Coedges, then the
// vertex-only loops in the order of Vertices. Failures throw nex_TextException with the text of
// a vtp_ message key.

#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_FaceGI.h"

class vtp_Face : public gml_FaceGI {
public:
    // A candidate of the point searches: a child (its index in the children list), the distance
    // from the query point and a point (a projection or a closest point).
    struct vtp_DistMap {
        int child = 0;
        double distance = 0.0;
        gsl_Point point;
    };

    // Over the listed faces (at least one, all of one model), in the listed order. The children's
    // back pointers are redirected to the new face and their virtual-child links set; kernel
    // failures while doing so are caught and construction goes on. An empty list or a null child
    // throws vtp_FailedSanityCheck.
    explicit vtp_Face(const omu_ObjVarray<gml_FaceGI>& children);
    // Releases the children list; the back pointers stay as they are (the integrator restores
    // them first).
    ~vtp_Face() override;

    // --- life
    // Counts the loops; with more than one child sorts the children by component index and takes
    // the first child's entity and persistent ids.
    void OrderChildren();
    // Back-pointer maintenance for the integrator; children with a negative index are passed over.
    void ReleaseChildren(bool keepLink);
    void ClaimChildren();
    void ForgetChildren();
    // Rebuilds the face's display mesh from its children's (and the polylines of the virtual
    // edges on it); none when no child has one.
    void MergeDisplayMeshes();
    // Appends the smallest prefix of the children, by decreasing display-mesh area, whose areas
    // add up to more than `fraction` of the total (every child when all areas are 0).
    void GetAreaDominantChildren(double fraction, omu_ObjVarray<gml_FaceGI>& out) const;

    int ChildCount() const { return m_Children.length(); }
    gml_FaceGI* Child(int i) const { return m_Children.at(i); }
    const omu_ObjVarray<gml_FaceGI>& Children() const { return m_Children; }
    int CoedgeLoopCount() const { return m_CoedgeLoopCount; }

    // --- point location
    // The child whose surface projection of p is nearest (the search ends at the first within
    // tol; tol <= 0 means 0.001), with that projection.
    gml_FaceGI* GetChildSurfaceClosestToPoint(const gsl_Point& p, gsl_Point& projection, double tol) const;
    // The child holding the projection of p, with the projection.
    gml_FaceGI* GetChildFaceContainingProjectedPoint(const gsl_Point& p, gsl_Point& projection, double tol) const;
    // The search hint shared by all virtual faces: the index of the child found last.
    static int CachedFaceIndex();
    static void SetCachedFaceIndex(int index);

    // --- the base's virtual operations
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 10; }
    void SetOriginalGC(gml_GeometricComponent* original, bool alsoChildren) override;
    unsigned TypeMask() const override { return 0x8000u; }
    gml_CompType CompType() const override { return FACE_TYPE; }
    int GetModOpId(bool base = false) const override;
    int GetMaskedModOpId(bool base = false) const override;
    cax_PersId GetPersId() const override;
    cax_PersId GetParentPersId() const override;
    bool IsVirtual() const override { return true; }
    bool IsComposite() const override { return m_Children.length() > 1; }
    bool IsMultiFace() const override { return m_Children.length() > 1; }
    gsl_Point GetArbitraryPointIn() const override;
    int PointContainment(const gsl_Point* point) const override;
    bool GetMassProp(gsl_Point& centroid, double& area, double tol) const override;
    bool GetClosestPoint(const gsl_Point& point, gsl_Point& closest) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032A0003u; }

    bool HasLoopType(cax_LoopType type) const override;
    int LoopCount() const override { return m_LoopCount; }
    int LoopCoedgeCount(int n) const override;
    gml_CoedgeGI* LoopFirstCoedge(int n) const override;
    gml_VertexGI* LoopVertex(int n) const override;
    gml_CoedgeGI** Coedges(int& count) const override;
    gml_CoedgeGI** UniqueCoedges(int& count) const override;
    gml_VertexGI** Vertices(int& count) const override;
    int CoedgeCount() const override;
    int VertexCount() const override;
    gml_FaceGI** FindInternalLoopFaces(int& count, bool& flag) const override;

    int Type() const override { return m_SurfaceType; }
    int GetSplineSurfType() const override;
    bool ParamPeriodU(double& period) const override;
    bool ParamPeriodV(double& period) const override;
    bool ClosedInU() const override;
    bool ClosedInV() const override;
    bool HasUSeam() const override;
    bool HasVSeam() const override;
    bool HasSingularity() const override;
    bool HasSingularity(bool* uLow, bool* uHigh, bool* vLow, bool* vHigh) const override;
    bool IsSingularInU(double u) const override;
    bool IsSingularInV(double v) const override;
    gsl_Point GetInteriorPoint(bool report) const override;
    void VirtualTopoFtrListOwner(bool& owner, bool& other) const override;

    bool Clearance(const gml_FaceGI& other, gsl_Point& here, gsl_Point& there, double& distance) const override;
    bool Clash(const gml_FaceGI& other, int& clash) const override;
    void AppendComponents(omu_BaseVarray& list) const override;
    bool CommonEdge(const gml_CoedgeGI& coedge, const gml_CoedgeGI*& partner) const override;
    bool CommonEdge(const gml_FaceGI& other, const gml_CoedgeGI*& coedge) const override;
    bool CommonEdges(const gml_FaceGI& other, int& count, const gml_CoedgeGI**& coedges) const override;
    bool CommonSurface(const gml_FaceGI& other) const override;

    void GetCentroidAndNormal(gsl_Point& centroid, gsl_Vector& normal, double tol) const override;
    double GetArea(double tol) const override;
    void EvaluatePositionAtUV(gsl_Point& point, double u, double v) const override;
    void ProjectOntoSurf(const gsl_Point& point, gsl_Point& foot) const override;
    void ProjectOntoExtrapulatedSurf(const gsl_Point& point, gsl_Point& foot) const override;
    bool ProjectOntoFace(const gsl_Point& point, gsl_Point& foot) const override;
    void EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2, gsl_Vector& d1,
                                gsl_Vector& d2) const override;
    void EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2) const override;
    double MeanPrincipalCurvatures(double& k1, double& k2) const override;
    bool EvaluateDerivs(gsl_Vector**& first, gsl_Vector**& second, bool wantSecond, double u,
                        double v) const override;
    void EvaluateNormalAtUV(gsl_Vector& normal, double u, double v) const override;
    int EvaluateNormalChkAtUV(gsl_Vector& normal, double u, double v) const override;
    int EvaluateNormal(gsl_Vector& normal, const gsl_Point& point) const override;
    void EvaluateParameters(gsl_Point& uv, const gsl_Point& point) const override;
    void ParameterRangeUV(double& uLow, double& uHigh, double& vLow, double& vHigh) const override;
    void SurfParamRange(double& uLow, double& uHigh, double& vLow, double& vHigh) const override;
    bool Aligned() const override;

    bool GetConeSurfaceData(gsl_Point& centre, gsl_Vector& axis, gsl_Vector& major, double& ratio, double& sine,
                            double& cosine) const override;
    bool GetSphereSurfaceData(gsl_Point& centre, double& radius) const override;
    bool GetPlaneSurfaceData(gsl_Point& root, gsl_Vector& normal) const override;
    bool GetTorusSurfaceData(gsl_Point& centre, gsl_Vector& axis, double& major, double& minor) const override;

    cax_DisplayMesh* GetFacets(bool recompute, gsl_Point* point) override;
    double GetFacetsArea() const override;
    btr_Mesh* ComputeTriMesh(int type, double size) const override;
    bool GetDirectionalDistanceFromEdges(const gml_FaceGI& other, const gsl_Vector& dir, const gsl_Matrix& m,
                                         const bool* flags, double& dist) const override;
    bool GetDistanceFromPoint(const gsl_Point& p, const gsl_Matrix& m, double& dist) const override;
    void EvalIsolines(int n, cow_List<int>& counts, cls_xo1DArrayList<gsl_Point>& points) const override;
    int GetBestSeamSplits(gsl_Point**& first, gsl_Point**& second) const override;

private:
    // Throws vtp_UnsupportedFunctionCalled for surface type 6.
    void RefuseType6(int line) const;
    bool Single() const { return m_Children.length() == 1; }
    void MergeVirtualEdgePolylines();
    void UniteChildBoxes();
    int ComputeSurfaceType() const;
    // Loop counting (i = 0) or the first coedge (or vertex) of loop i.
    const gml_GeometricComponent* CountLoops(int& total, int& coedgeLoops, int i) const;
    // The boundary components of the children, each once, soft virtual topology left out.
    std::vector<gml_GeometricComponent*> BoundaryComponents(int which) const;
    // Clearance and clash child by child (a virtual other face splits in turn).
    bool ClearanceByChildren(const gml_FaceGI& other, gsl_Point& here, gsl_Point& there, double& distance) const;

    // Point location (vtp_FacePointLocation.cpp).
    int ValidCachedIndex() const;
    gml_FaceGI* ClosestApproachFallback(std::vector<vtp_DistMap>& candidates, const gsl_Point& p,
                                        gsl_Point& projection, double tol) const;
    bool ProjectOntoChildFaces(const gsl_Point& p, gsl_Point& out, bool& on, double& dist) const;
    bool ProjectOntoChildBoundaries(const gsl_Point& p, gsl_Point& out, bool& on, double& dist, gsl_Point& nearest,
                                    double& nearestDist, bool& hasNearest) const;
    bool ProjectOntoOwnBoundary(const gsl_Point& p, gsl_Point& out, double& dist) const;
    bool ExtrapolatedProjection(const gsl_Point& p, gsl_Point& out) const;

    int m_SurfaceType = 0;
    omu_ObjVarray<gml_FaceGI> m_Children;
    int m_LoopCount = -1;
    int m_CoedgeLoopCount = -1;
    // The coedge count of every child, taken at construction (the point searches skip in/out
    // tests on children of many coedges).
    std::vector<int> m_ChildCoedgeCounts;
};
