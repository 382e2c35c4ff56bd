#pragma once
// gml_FaceGI: the interface object of one kernel face of a geometric model. Meshers, display,
// picking and scripting reach faces only through it. Almost every operation forwards to one
// function of the flat interface on the face's handle and converts the values to the gsl_
// types. Virtual-topology faces derive from it.
//
// Queries throw nothing on kernel errors: they answer what the call left (the values set before
// it); with debug flag 814 above 0 the failure of some of them is printed as
// "gml_FaceGI::<operation> - API Failed". Arrays returned are new arrays of pointers
// (gml_ComponentArray.h) that the caller releases with mem_Free; interface objects belong to the
// model, new points and vectors to the caller (delete). Loops are numbered from 1.

#include <iosfwd>
#include <vector>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_GeometricComponent.h"


class bme_FEMFaceList;
struct cax_ENTITY_LIST;
class bme_Mesh;
class btr_Mesh;
class bmg_FacetStrips;
class gml_CellGI;
class gml_CoedgeGI;
class gsl_Matrix;
class gml_VertexGI;
class omu_BaseVarray;
template <class T>
class cow_List;
template <class T>
class cls_xo1DArrayList;

// The kernel's loop kinds: 0 unknown, 1 periphery, 2 hole, 3 separation, 4 u separation,
// 5 v separation, 6 u-v separation.
typedef int cax_LoopType;

class gml_FaceGI : public gml_GeometricComponent {
public:
    gml_FaceGI(gml_GeometricModel& model, cax_ENTITY entity);
    ~gml_FaceGI() override;
    // Reads a stored record (the base part, then the class's own); the object belongs to no
    // model and stands for no entity until the model that reads it places it.
    explicit gml_FaceGI(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // --- the base operations
    // A new face over `entity` in `model` with a copy of this face's display mesh (rewired),
    // this face as its original, its persistent ids and its box.
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 10; }
    // Records the display mesh as the face's valid faceting and points its coedge references at
    // the face's current coedges; nothing without a display mesh.
    void RewireDisplayMesh() override;
    cax_BBox GetCaxBox() const override;
    gsl_BBox GetBBox() const override { return m_BBox; }
    void CopyBBox(const gml_GeometricComponent* other) override;
    unsigned TypeMask() const override { return 0x8000u; }
    gml_CompType CompType() const override { return FACE_TYPE; }
    bool IsBodyCandidate() const override { return IsShell(); }
    gsl_Point GetArbitraryPointIn() const override { return GetInteriorPoint(false); }
    // 1 (outside) for a null point; else the kernel's classification (0 in, 1 out, 2 boundary).
    int PointContainment(const gsl_Point* point) const override;
    // Area at the tolerance and the centroid of the face.
    bool GetMassProp(gsl_Point& centroid, double& area, double tol) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E000Au; }

    // --- loops and topology
    virtual bool HasLoopType(cax_LoopType type) const;
    virtual int LoopCount() const;
    // Coedges of loop n; 0 for a vertex loop or a loop that does not exist.
    virtual int LoopCoedgeCount(int n) const;
    int LoopCoedges(int n) const { return LoopCoedgeCount(n); }
    // First coedge of loop n; null for n < 1, past the last loop, or for a vertex loop.
    virtual gml_CoedgeGI* LoopFirstCoedge(int n) const;
    // The vertex of loop n when it is a vertex loop (the apex of a cone), else null.
    virtual gml_VertexGI* LoopVertex(int n) const;
    virtual gml_CoedgeGI** Coedges(int& count) const;
    virtual gml_CoedgeGI** UniqueCoedges(int& count) const;   // one per edge
    virtual gml_VertexGI** Vertices(int& count) const;
    virtual int CoedgeCount() const;
    virtual int VertexCount() const;
    // The faces filling the hole (internal loop) next to this face: the faces round the hole's
    // loop first, then their other neighbours, each once. Null and count 0 when there is none.
    virtual gml_FaceGI** FindInternalLoopFaces(int& count, bool& flag) const;
    // True for a face made of more than one face (a virtual face with several children).
    virtual bool IsMultiFace() const { return false; }

    // --- surface kind and parameter space (gml_FaceEval.cpp)
    virtual int Type() const;   // 0 other, 1 plane, 2 cone, 3 sphere, 4 torus, 5 spline
    virtual int GetSplineSurfType() const;
    virtual bool ParamPeriodU(double& period) const;
    virtual bool ParamPeriodV(double& period) const;
    virtual bool ClosedInU() const;
    virtual bool ClosedInV() const;
    virtual bool HasUSeam() const;
    virtual bool HasVSeam() const;
    virtual bool HasSingularity() const;
    // The singular borders of the parameter range lying on the face, in the flat interface's
    // order (u low, u high, v low, v high); null pointers are skipped.
    virtual bool HasSingularity(bool* uLow, bool* uHigh, bool* vLow, bool* vHigh) const;
    virtual bool IsSingularInU(double u) const;
    virtual bool IsSingularInV(double v) const;
    // A point of the face: the interior point the faceter recorded, else its centroid. With
    // report, a face that has no such point is reported to the user as not faceted (the first
    // ten times in the session; every time with debug flag 814 above 0).
    virtual gsl_Point GetInteriorPoint(bool report) const;
    // A point on the face from its faceting data, else the kernel centroid (what the mesh
    // association objects store); `warnings` reports a face without faceting data.
    virtual gsl_Point GetRepresentativePoint(bool warnings) const { return GetInteriorPoint(warnings); }
    virtual void VirtualTopoFtrListOwner(bool& owner, bool& other) const;

    // --- pairs of faces
    // Closest points and distance to the other face (the distance given is taken as the
    // clearance of the kernel's check); false on error, outputs untouched.
    virtual bool Clearance(const gml_FaceGI& other, gsl_Point& here, gsl_Point& there, double& distance) const;
    // The kernel's clash class (0 none, 1 touching, 2 interpenetrating); false on error.
    static constexpr int kClashInterpenetrating = 2;
    virtual bool Clash(const gml_FaceGI& other, int& clash) const;
    virtual void AppendComponents(omu_BaseVarray& list) const;
    // The partner of the coedge that lies on this face.
    virtual bool CommonEdge(const gml_CoedgeGI& coedge, const gml_CoedgeGI*& partner) const;
    // The first coedge of this face between it and the other face. A real face hands the call
    // to a virtual other face, as CommonEdges and CommonSurface do.
    virtual bool CommonEdge(const gml_FaceGI& other, const gml_CoedgeGI*& coedge) const;
    // Every such coedge: count and a new array; false for none.
    virtual bool CommonEdges(const gml_FaceGI& other, int& count, const gml_CoedgeGI**& coedges) const;
    virtual bool CommonSurface(const gml_FaceGI& other) const;

    // --- measures and evaluation (gml_FaceEval.cpp)
    virtual void GetCentroidAndNormal(gsl_Point& centroid, gsl_Vector& normal, double tol) const;
    // The face's area integrated to the relative accuracy `tol` (a share of the area, not a length).
    virtual double GetArea(double tol) const;
    // Each face's GetArea(tol), the same figures: the kernel faces' integrations taken
    // together on the kernel's facet threads (a virtual face sums its own).
    static std::vector<double> GetAreas(const std::vector<const gml_FaceGI*>& faces, double tol);
    virtual void EvaluatePositionAtUV(gsl_Point& point, double u, double v) const;
    virtual void ProjectOntoSurf(const gsl_Point& point, gsl_Point& foot) const;
    // The foot on the surface, moved onto the tangent plane there unless the point lies along
    // the normal of its foot.
    virtual void ProjectOntoExtrapulatedSurf(const gsl_Point& point, gsl_Point& foot) const;
    // The foot on the surface; false when it lies outside the face.
    virtual bool ProjectOntoFace(const gsl_Point& point, gsl_Point& foot) const;
    virtual void EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2, gsl_Vector& d1,
                                        gsl_Vector& d2) const;
    virtual void EvalPrincipalCurvature(const gsl_Point& point, double& k1, double& k2) const;
    // The same at known parameters.
    virtual void EvalPrincipalCurvatureAtUV(double u, double v, double& k1, double& k2) const;
    // Means of the principal curvatures over the isoline points; returns their product.
    virtual double MeanPrincipalCurvatures(double& k1, double& k2) const;
    // first: a new array of two new vectors (by u, by v); with wantSecond second: a new array of
    // three (uu, uv, vv). False (nothing made) on error.
    virtual bool EvaluateDerivs(gsl_Vector**& first, gsl_Vector**& second, bool wantSecond, double u,
                                double v) const;
    // Throws gml_NotFoundException where the surface has no normal (a singular point).
    virtual void EvaluateNormalAtUV(gsl_Vector& normal, double u, double v) const;
    // 1 with the normal, 0 where there is none.
    virtual int EvaluateNormalChkAtUV(gsl_Vector& normal, double u, double v) const;
    virtual int EvaluateNormal(gsl_Vector& normal, const gsl_Point& point) const;
    // (u, v, 0) of the point.
    virtual void EvaluateParameters(gsl_Point& uv, const gsl_Point& point) const;
    // The same for a point near a foot whose parameters (near) are known: the foot reached from
    // there, kept within range (u low, u high, v low, v high; null: the surface's own), the
    // general inversion only where that fails. True when the foot reached from near served. A
    // face of several (no one parameter plane) gives EvaluateParameters' and false.
    virtual bool EvaluateParametersNear(gsl_Point& uv, const gsl_Point& point, const gsl_Point& near,
                                        const double* range = nullptr) const;
    // The surface's parameter ranges within the face's box.
    virtual void ParameterRangeUV(double& uLow, double& uHigh, double& vLow, double& vHigh) const;
    virtual void SurfParamRange(double& uLow, double& uHigh, double& vLow, double& vHigh) const;
    virtual bool Aligned() const;   // the face runs with its surface

    // --- surface data (in the flat interface's order; gml_FaceEval.cpp)
    virtual bool GetConeSurfaceData(gsl_Point& centre, gsl_Vector& axis, gsl_Vector& major, double& ratio,
                                    double& sine, double& cosine) const;
    virtual bool GetSphereSurfaceData(gsl_Point& centre, double& radius) const;
    virtual bool GetPlaneSurfaceData(gsl_Point& root, gsl_Vector& normal) const;
    virtual bool GetTorusSurfaceData(gsl_Point& centre, gsl_Vector& axis, double& major, double& minor) const;
    bool GetRevolutionAxis(gsl_Point& point, gsl_Vector& direction, bool& anyDirection) const;

    // --- display mesh (gml_FaceFacets.cpp)
    // The display mesh, faceted when the face has none (or, with recompute, always); null when
    // the kernel's faceting record says the face cannot be faceted. A mesh that disagrees with
    // the kernel's record is dropped first. A new faceting recomputes the box and drops the
    // strips. The mesh stays the face's.
    virtual cax_DisplayMesh* GetFacets(bool recompute, gsl_Point* point);
    // Area of the display mesh; without one, the kernel area at a tolerance from the box.
    virtual double GetFacetsArea() const;
    // A new triangle mesh (the caller's) from a fresh faceting of the face; the faceting type and
    // size go to the kernel's faceter as they are. Null when the faceter gives no mesh.
    virtual btr_Mesh* ComputeTriMesh(int type, double size) const;
    // A new triangle mesh (the caller's) from one faceting of the listed faces together; null
    // when the faceter gives no mesh.
    static btr_Mesh* TriMeshOfFaces(cax_ENTITY_LIST& faces, int type, double size);

    // --- distances to other parts' faces (gml_FaceDistances.cpp). The other face's
    // coordinates are mapped by m into this face's frame; dist is lowered, never raised.
    // How far this face moves along dir before it touches the other face, from the two display
    // meshes (neither is faceted here); true when some pair of triangles can touch. flags are
    // those of gsl_TriTriMinDirectionalDist; point receives the contact point.
    virtual bool GetDirectionalDistance(const gml_FaceGI& other, const gsl_Vector& dir, const gsl_Matrix& m,
                                        const bool* flags, double& dist, gsl_Point* point) const;
    // The same by the kernel, this face taken as planar: its boundary swept along dir (as far
    // as dir is long) up to the other face; flags are not used. True when the kernel lowered
    // the distance.
    virtual bool GetDirectionalDistanceFromEdges(const gml_FaceGI& other, const gsl_Vector& dir, const gsl_Matrix& m,
                                                 const bool* flags, double& dist) const;
    // Distance from the point (given in the frame m maps into this one) to the face; true on
    // success.
    virtual bool GetDistanceFromPoint(const gsl_Point& p, const gsl_Matrix& m, double& dist) const;

    // --- isolines and seam splits (gml_FaceEval.cpp)
    virtual void EvalIsolines(int n, cow_List<int>& counts, cls_xo1DArrayList<gsl_Point>& points) const;
    // Seam split lines: the number (0, 1 or 2); first (and, with two, second) a new array of two
    // new points (null where the kernel gave none); outputs null where there is no line.
    virtual int GetBestSeamSplits(gsl_Point**& first, gsl_Point**& second) const;

    // --- non-virtual
    gml_CellGI* PtrFrontCell() const;
    gml_CellGI* PtrBackCell() const;
    // The cell on the other side of the face from `cell`; null unless the face has two cells.
    gml_CellGI* OppositeCellPtr(const gml_CellGI& cell) const;
    bool HasBackCell() const;
    bool HasBothCells() const;
    bool HasNoCells() const;
    bool IsSolidInside() const;
    bool IsSolidOutside() const;
    bool IsShell() const;   // a sheet face (neither side bounds solid material)
    bool HasShellOwner() const { return IsShell(); }
    bool TwoSided() const { return IsShell(); }
    // Recomputes the box: the display-mesh nodes, else the kernel box of the face (dropping an
    // empty mesh); true when it is not empty.
    bool ComputeBBox();
    bool FaceHasDisplayMesh() const;
    // True without a display mesh; else whether the mesh's area exceeds the given one.
    bool AreaGreaterThan(double area) const;
    // The viewer's strip mesh and triangle strips of the display mesh, built on first request
    // and kept (owned by the face) until the face is faceted again; null without a mesh.
    bme_Mesh* GetBmeMesh();
    bmg_FacetStrips* GetFacetStrips();
    // A new mesh record of the whole display mesh (the caller's); null without nodes.
    bme_Mesh* GetFullBmeMesh() const;
    // Starts the session's count of "could not be faceted" reports again.
    static void ResetFacetingReports();
    void SetBBox(const gsl_BBox& box) { m_BBox = box; }
    const cls_Uid& Uid() const { return m_Uid; }
    void Print(std::ostream&) const {}   // writes nothing

    bool operator==(const gml_FaceGI& o) const { return this == &o; }
    bool operator!=(const gml_FaceGI& o) const { return this != &o; }

protected:
    cax_FACE Face() const;
    // The box the parameter ranges are taken within: the face's box, or the exact kernel box of
    // the face while the face has none (before its first faceting).
    cax_BBox RangeBox() const;
    // Builds the strip mesh, the strip face list and the strips from the display mesh (after
    // dropping the old ones); nothing more without a mesh or without nodes.
    void CreateTriStrips();

private:
    void ClearFacetStrips();
    // With debug flag 814 above 1: the box and the mesh written out after a faceting.
    void DebugDumpFaceting() const;

    gsl_BBox m_BBox;
    bmg_FacetStrips* m_Strips = nullptr;
    bme_Mesh* m_StripMesh = nullptr;
    bme_FEMFaceList* m_StripFaces = nullptr;

    cls_Uid m_Uid;
};
