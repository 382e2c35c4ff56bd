#pragma once
// The mesh-geometry association functions: whether a component carries mesh, which elements lie
// on a set of components, whether a face is fully associated, the manual association of a coedge
// or a vertex with nodes and elements, the removal of associations and the refresh of a part's
// mesh after its geometry was regenerated. They keep no state.
//
// Queries answer false, null or 0 for missing meshes, lists and entities and never throw.
// Returned arrays come from mem_Malloc and are freed by the caller with mem_Free.

class bme_FEMEdgeList;
class bme_FEMFaceList;
class ftr_PrimaryObject;
class gdy_CompositeHitSet;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_InstanceGC;
class gml_VertexGI;
class msh_DiscreteFace;
class msh_Mesh;
class omi_BlkBitVect;
template <class T>
class omu_ObjVarray;

// --- queries
// By the component's kind: a coedge when a discrete coedge lies on its edge (any coedge of it);
// a face when it has a discrete face (isPreview then tells that face's preview flag); a cell
// when a discrete cell holds it or a discrete face names it. Vertices and other kinds: false.
bool msh_TheGCHasAMesh(const msh_Mesh* mesh, const gml_GeometricComponent* gc, bool& isPreview);
// The same on the object's mesh for the instance (false for a null object, a missing mesh or a
// mesh without discrete entities).
bool msh_TheGCHasAMesh(const ftr_PrimaryObject* object, const gml_InstanceGC& instanceGc);
// Some element class holding a listed face has the gasket flag of its shape.
bool msh_FaceListHasGaskets(const bme_FEMFaceList& faces);
// The face has a discrete face, each of its coedges (or a partner on the same edge) a discrete
// coedge and each of its vertices a discrete vertex.
bool msh_IsFaceFullyAssociated(const gml_FaceGI* face, const msh_Mesh* mesh);
// Sets in `elements` the elements that lie on the components of the given dimension (1 coedges,
// 2 faces, 3 cells) whose indices are set in `gcs`: domain entities (and preview faces) and the
// reinforcements hosted on such components. The model is not consulted.
void msh_SetMeshFromGC(const omi_BlkBitVect& gcs, const gml_GeometricModel* model, const msh_Mesh* mesh,
                       int dimension, omi_BlkBitVect& elements);
// For each face in order its discrete face towards the cell, else any of its discrete faces;
// faces without one are skipped. A new array of the `found` discrete faces (owned by the mesh),
// or null with found 0.
msh_DiscreteFace** msh_GetDiscreteFacesOfFaces(msh_Mesh* mesh, const gml_CellGI* cell, const gml_FaceGI* const* faces,
                                               unsigned count, unsigned& found);
// The faces among the geometry picks of the set, as components of the object's evaluated
// representation: a new array (mem_Malloc, room for every picked component) and their number in
// `count` (0 when none; the array is returned all the same). Null with 0 for a null object or an
// object without a feature list.
const gml_FaceGI** msh_GetPickedFaces(const ftr_PrimaryObject* object, const gdy_CompositeHitSet* hits, int& count);

// --- edits
// The coedge takes the nodes and elements of the edge list (ascending) as a domain coedge,
// manually created; a new discrete coedge is appended when it has none. Nothing without a coedge
// array.
void msh_EditDiscreteEntity(const gml_CoedgeGI* coedge, msh_Mesh* mesh, const bme_FEMEdgeList& edges);
// The vertex takes the node (a new discrete vertex when it has none), manually created; the
// manual discrete coedges around it (and on the partners of its coedges) are ordered anew.
// Nothing without a vertex array.
void msh_EditDiscreteEntity(const gml_VertexGI* vertex, msh_Mesh* mesh, unsigned node);
// Clears the discrete entities of the components (vertices, then coedges, faces and cells),
// marking their nodes NOT_KNOWN, and drops the emptied entities; changed tells whether anything
// was cleared.
void msh_DeleteDiscreteEntities(msh_Mesh* mesh, const omu_ObjVarray<gml_GeometricComponent>& gcs, bool& changed);
// The same; when anything changed the mesh is stamped and stored again for the state of the
// object's feature list.
void msh_DeleteDiscreteEntities(msh_Mesh* mesh, const omu_ObjVarray<gml_GeometricComponent>& gcs,
                                ftr_PrimaryObject* object, unsigned state);

// --- regeneration
// Re-associates the state's mesh with the regenerated part: stored again on success, deleted
// when the rewire fails. Nothing without a mesh with discrete entities.
void msh_RewireMesh(ftr_PrimaryObject* object, unsigned state);
// Refreshes the components of the state's mesh from the kernel's back pointers and stores the
// mesh again whatever the result.
void msh_UpdateBackPointers(ftr_PrimaryObject* object, unsigned state);
