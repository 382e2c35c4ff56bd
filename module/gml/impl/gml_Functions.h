#pragma once
// Free functions over the interface objects of a geometric model: virtual-topology and Boolean
// mark predicates, material angles, bounding relations, neighbours, point matching and the
// conversions between the application's lists and the flat interface's. They live in
// gml_Functions.cpp (the marks and the conversions), gml_FunctionsGeometry.cpp (angles, smooth
// neighbours, curves and lines) and gml_FunctionsTopology.cpp (the rest).
//
// Arrays of interface objects are new arrays (mem_Malloc; the caller frees them with mem_Free)
// with their count through `n`; the objects belong to their model. Null arguments give false,
// 0 or an empty result.

#include "aci/impl/aci_EntityList.h"
#include "cax/impl/cax_Types.h"

template <class T>
class cow_List;
template <class T>
class omu_ObjVarray;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_VertexGI;
class gsl_Point;
class gsl_Vector;
class omi_BlkBitVect;

// --- virtual topology and Boolean marks on the component's entity (a coedge stands for its edge)
// Soft virtual topology (the entity disappears inside a virtual component); id: the feature id
// of its mark.
bool gml_IsSoftVirtTopo(const gml_GeometricComponent* component);
// The element geometric sense stored on the component's kernel entity; false when none is stored.
bool gml_GetElemGeomSense(const gml_GeometricComponent* component);
bool gml_IsSoftVirtTopo(const gml_GeometricComponent* component, int& id);
// A real component whose entity is a child of virtual topology; false for a virtual component.
bool gml_IsChildVirtTopo(const gml_GeometricComponent* component);
bool gml_IsChildVirtTopo(const gml_GeometricComponent* component, int& id);
// The two feature-list-owner flags of the soft virtual-topology mark of the component's entity
// (single: the mark lists one feature; two: it lists two). With boundary, the marks of the
// boundary are read instead (a coedge's end vertices, a face's loop coedges; one listing a single
// feature wins over one listing two). Both false for a null component or an entity without a
// soft mark.
void gml_VirtTopoFtrListOwner(const gml_GeometricComponent* component, bool boundary, bool& single, bool& two);
// The entity carries a virtual-topology mark of any kind (a disabled one too); id: its feature
// id (0 without mark).
bool gml_HasVirtTopoAttrib(const gml_GeometricComponent* component, int& id);
// Removes the virtual-topology mark of the component's entity (of every listed component's).
void gml_DeleteVirtualTopoAttrib(const gml_GeometricComponent* component);
void gml_DeleteVirtualTopoAttribs(const omu_ObjVarray<gml_GeometricComponent>& components);
// Switches off the virtual-topology mark of every listed component's entity: the mark stays but
// passes neither gml_IsSoftVirtTopo nor gml_IsChildVirtTopo.
void gml_DisableVirtualTopoAttribs(const omu_ObjVarray<gml_GeometricComponent>& components);
// Removes from every listed component's entity the set and sided-set (surface) memberships that
// not every listed entity shares. Nothing for fewer than two components.
void gml_RemoveSetSurfIfNotCommonToAll(const omu_ObjVarray<gml_GeometricComponent>& components);
bool gml_IsAttachmentPt(const gml_GeometricComponent* component);
bool gml_IsAttachmentLine(const gml_GeometricComponent* component);
bool gml_HasNonMeshableBoolMark(const gml_GeometricComponent* component);

// --- angles
// The angle of the face's material at the vertex, between the coedge before `coedge` in its loop
// and `coedge`, radians in [0, 2 pi): below pi at a convex corner, pi where the boundary runs
// straight on, above pi at a reflex corner. 0 when the coedge has no previous coedge; pi when
// the previous coedge is the coedge itself. Throws gml_NotFoundException when no face normal
// can be evaluated at or near the vertex.
double gml_GetMaterialAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face);
// The same with the previous coedge given (the coedge arriving at the vertex).
double gml_GetMaterialAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_CoedgeGI& previous,
                            const gml_FaceGI& face);
// The angle in radians in [0, 2 pi) at the vertex between the coedge that arrives there (the
// coedge itself when it ends at the vertex, else its predecessor in the loop) and the direction
// d, turning about the face normal so that a direction into the material gives an angle between
// 0 and the material angle; 0 for a degenerate direction. d is normalised in place.
double gml_GetAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face, gsl_Vector& d);
// The same at a point on the coedge, measured from the coedge's direction there (reversed).
double gml_GetAngle(const gsl_Point& point, const gml_CoedgeGI& coedge, const gml_FaceGI& face, gsl_Vector& d);

// --- bounding relations
// The coedge's face has the cell on its front or back side.
bool gml_CoedgeBoundsCell(const gml_CoedgeGI* coedge, const gml_CellGI* cell);
// Some coedge of the coedge's partner ring lies on the face.
bool gml_EdgeBoundFace(const gml_CoedgeGI* coedge, const gml_FaceGI* face);
bool gml_IsVertexInCell(const gml_VertexGI* vertex, const gml_CellGI* cell);
bool gml_IsVertexInFace(const gml_FaceGI* face, const gml_VertexGI* vertex);
// The first coedge of the face, in loop order, that starts or ends at the vertex; null when none
// does (and for null arguments).
const gml_CoedgeGI* gml_GetCoedgeAtVertex(const gml_FaceGI* face, const gml_VertexGI* vertex);
// A plane face lying in the xy plane: its first vertex at z = 0 within 1e-8 and the face normal
// there along z. Meshes of two-dimensional parts are smoothed in x and y on such faces.
bool gml_IsFaceIn2DSpace(const gml_FaceGI* face);
// The face's vertices in loop order (the vertex of a vertex loop included), and its coedges.
const gml_VertexGI** gml_GetFaceVertices(const gml_FaceGI* face, int& n);
const gml_CoedgeGI** gml_GetFaceCoedges(const gml_FaceGI* face, int& n);
// The face's coedges (loop by loop), then every further coedge of their partner rings (each once).
const gml_CoedgeGI** gml_GetFaceCoedgesAndPartners(const gml_FaceGI* face, int& n);
// The vertices of the face's vertex loops that no coedge of the face starts or ends at and that
// do not sit on a singular point of the surface (a cone's apex): a new array with its count.
const gml_VertexGI** gml_GetIsolatedVerticesInFace(const gml_FaceGI* face, int& n);
// A coedge that runs between the two vertices (either way round), or null.
const gml_CoedgeGI* gml_GetConnectedCoedge(const gml_VertexGI* a, const gml_VertexGI* b);
// The components (faces, or coedges of a split coedge's edge) that a split of the component
// produced, the component itself among them: a new array (mem_Free) in *array with its count;
// count 0 and a null array when there is none (also for a component that was never split).
void gml_GetSplitGCs(const gml_GeometricComponent* component, int* count, gml_GeometricComponent*** array);

// a and b stand for one component: one object, one the other's original (PtrOriginalGC), or both
// with the same non-null original. False when either is null.
bool gml_SameOriginalGC(const gml_GeometricComponent* a, const gml_GeometricComponent* b);

// --- neighbours
// Sets in `faces` (bit = face index) the face and, recursively across the edges of every face
// selected, each neighbour that shares the face's surface or whose normal at the edge's mid
// point is within 20 degrees of the face's and whose curvature there agrees within 25 per cent
// (the mean of the absolute principal curvatures and, with ZVR_CURV_SECONDARY set, the smaller
// of them as well). The two flags and the tolerance do not change the result. Nothing for a
// null face.
void gml_GetConnectedFaces(const gml_FaceGI* face, bool first, bool second, double tol, omi_BlkBitVect& faces);
// The distinct faces of the coedges of the coedge's partner ring, in ring order.
const gml_FaceGI** gml_GetFacesAroundEdge(const gml_CoedgeGI* coedge, int& n);
// The edge has a face around it and every face around it is solid inside (false for null).
bool gml_IsCoedgeInside(const gml_CoedgeGI* coedge);
const gml_FaceGI** gml_GetCellFaces(const gml_CellGI* cell, int& n);
// The face has both a front and a back cell.
bool gml_FaceDoubleSided(const gml_FaceGI* face);
// One coedge per edge of the face (as gml_FaceGI::UniqueCoedges); the number of its coedges.
const gml_CoedgeGI** gml_GetFaceEdges(const gml_FaceGI* face, int& n);
int gml_GetNumCoedgesInFace(const gml_FaceGI* face);
// One coedge per edge of the cell.
const gml_CoedgeGI** gml_GetCellEdges(const gml_CellGI* cell, int& n);
// The model's cells 1 to n, in index order.
const gml_CellGI** gml_GetSolidCells(const gml_GeometricModel* model, int& n);
// The cell is the face's front (back) cell; false for a null face or cell.
bool gml_FrontCell(const gml_FaceGI* face, const gml_CellGI* cell);
bool gml_BackCell(const gml_FaceGI* face, const gml_CellGI* cell);
// The n coedges in a new array ordered into a chain, starting with the first one given: each next
// one is the first coedge not yet taken that has the chain's free end vertex at either of its ends
// (at the first coedge either vertex is free). Coedges that continue no chain follow in their
// given order. Null with n <= 0.
const gml_CoedgeGI** gml_ReOrderCoedges(const gml_CoedgeGI* const* coedges, int n);

// --- components of a model
// Appends the components of the highest dimension that make up the model's body: its solid
// cells, the faces on neither side of a cell, one coedge of each wire edge and the vertices on
// no edge. Returns the number appended (0 for a null model).
int gml_GetHighestDimGCs(const gml_GeometricModel* model, omu_ObjVarray<gml_GeometricComponent>& out);
// The component of the list found at the point, or null (also for an empty list). The hint is
// tried first, then the others in list order: a component the point lies in (containment 0; a
// vertex within the point tolerance) is taken at once; otherwise the first one the point lies
// on the boundary of (containment 2; a vertex within ten times the tolerance). While point-on
// caching is on, a coedge whose cached point is the point counts as a hit without evaluation.
// hint: a component index (0: no hint) or a component of the list (null: the first element).
gml_GeometricComponent* gml_GetMatchingComponent(const omu_ObjVarray<gml_GeometricComponent>& components,
                                                 const gsl_Point& point, int hintIndex = 0);
gml_GeometricComponent* gml_GetMatchingComponent(const omu_ObjVarray<gml_GeometricComponent>& components,
                                                 const gsl_Point& point, const gml_GeometricComponent* hint);
// The interface object that the component's kernel entity now names in its back pointer (the
// component that stands for it after its model was rebuilt), or null: for a null component, a
// component without an entity and an entity without a back pointer.
gml_GeometricComponent* gml_GetChildsBackPointer(const gml_GeometricComponent* component);

// --- coedges on one curve
// The second coedge is the first, or is reached from the first by walking its loop forwards or
// backwards through coedges that lie on the first coedge's curve (a common curve, or the same
// ancestor as the first coedge).
bool gml_AreCoedgesConnectedOnComCurve(const gml_CoedgeGI* first, const gml_CoedgeGI* second);
// The summed edge length of the run of coedges on the first coedge's curve that holds it (the
// run gml_AreCoedgesConnectedOnComCurve walks; the second coedge lies on it when the two are
// connected); 0 when either coedge is null.
double gml_GetLengthConnectedComCurve(const gml_CoedgeGI* first, const gml_CoedgeGI* second);
// The vertex is an end vertex of the coedge or of a coedge of the run of its loop that lies on
// the coedge's curve (as gml_AreCoedgesConnectedOnComCurve walks it).
bool gml_IsVertexOnCurve(const gml_VertexGI* vertex, const gml_CoedgeGI* coedge);
// The face has exactly one loop and every coedge of it lies on a common curve with the coedge
// before it in the loop; a virtual coedge made of pieces of different curves (curve kind 4)
// breaks the run.
bool gml_FaceCoedgesOnSameCurve(const gml_FaceGI* face);

// --- curves and lines
// The curve parameter at normalised parameter s (0 at the coedge's start, 1 at its end).
double gml_CurveParameterFromNorm(const gml_CoedgeGI* coedge, double s);
// The distance of p from the straight line through `onLine` along `direction` (the distance to
// `onLine` when the direction has no length).
double gml_GetDistanceToStrLine(const gsl_Vector& direction, const gsl_Point& onLine, const gsl_Point& p);
// Every coedge of the face, over all its loops, is a straight line (true for a face without
// coedges); false for a null face.
bool gml_AllEdgesStraight(const gml_FaceGI* face);

// --- conversions
// A new flat int array holding the list's values (release with cax_ClearIntArray).
cax_IntArray gml_CowToCax(const cow_List<int>& list);
cow_List<int> gml_CaxToCow(const cax_IntArray& array);
// A new flat entity list of the components' entities, in order (release with cax_ClearEntityList).
cax_ENTITY_LIST gml_OmuToCax(const omu_ObjVarray<gml_GeometricComponent>& components);
