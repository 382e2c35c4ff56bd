#pragma once
// Preparation and finishing steps shared by the lofts and sweeps: the check of a loft path
// through its sections and the making of the loft sections, the loft kernel version, the
// placement of a sweep profile at the start of its path, marked sheets made from faces and the
// Boolean marks of swept faces (kinds 7, 8, 9), the removal of spur edges, the tagging of seam
// edges from kind-12 marks, and the collection of the edges that carry a seam tag.
//
// A spur coedge is one whose partner is its own next or its own previous coedge, not both. An
// edge is unmarked when it carries neither a seam tag nor a kind-12 Boolean mark.

class BODY;
class COEDGE;
class ENTITY;
class ENTITY_LIST;
class FACE;
class SPAtransf;
class outcome;
struct cax_Point;
struct cax_Transform;
struct cax_Vector;

// Builds one wire body per section (appended to bodies; they stay in the model) and checks
// that no two sections touch. False with the current error text set on failure.
bool aci_BuildLoftSections(int n, ENTITY_LIST* sections, ENTITY_LIST& bodies);
// Whether the path coedges make one smooth, non-self-intersecting path that runs from the first
// section to the last (or from the last to the first) through every section between. The model
// is left unchanged either way.
bool aci_CheckValidLoftPath(int n, ENTITY_LIST* sections, ENTITY_LIST& path);

// The loft kernel version (6 and 3 at load).
void aci_SetLoftApiVersion(int major, int minor);
void aci_GetLoftApiVersion(int* major, int* minor);

// Applies the transform to the body, then the frame with x axis along direction and y axis
// unit(D x U) (D the sweep direction at the path's start: -T when the path edge's and coedge's
// senses are equal, else T), then, with a point, the translation that takes the placed point to
// the path's start.
const outcome& aci_PlaceSweepProfile(outcome& result, const cax_Transform* transform, const cax_Point* point,
                                     BODY*& body, COEDGE* path, const cax_Vector& direction,
                                     const SPAtransf& pathTransf);

// A double-sided sheet copy of the face whose face carries the mark (0, 0, 9); with dropHoles
// only its external loops are kept. Null on failure.
BODY* aci_MakeMarkedSheetFromFace(FACE* face, bool dropHoles);
bool aci_RemoveSheetFaceMark(ENTITY* entity);
bool aci_RemoveFaceBoolMark(FACE* face, int kind);
bool aci_IsOpenMarkedSheetFace(FACE* face, bool* marked);
// Marks each coedge's partner (0, 0, 8) and the coedge two further along the partner's loop
// (0, 0, 7); coedges without partner are passed over.
void aci_MarkSweptFaceCoedges(FACE* face);

const outcome& aci_RemoveSpurEdges(outcome& result, BODY* body);
const outcome& aci_TagSeamEdges(outcome& result, BODY* body, int id);
void aci_CollectSeamTaggedEdges(BODY* body, ENTITY_LIST& edges, int id, bool lose);

// Flat interface.
int cax_Modeling_SetLoftApiVersion(int major, int minor);
struct cax_ENTITY_LIST;
// *valid receives the check's answer (1 or 0); the path list is given a new copy of its items
// (the earlier array is not released, as callers expect). Returns 0.
int cax_Modeling_CheckValidLoftPath(int n, cax_ENTITY_LIST* sections, cax_ENTITY_LIST* path, int* valid);
