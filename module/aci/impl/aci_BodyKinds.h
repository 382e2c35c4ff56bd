#pragma once
// Body kinds, tolerances, gaps and transforms: small body-level operations shared by the flat
// interface and the body operations.
//
// Dimension mask (three bits): 1 the body has a solid face, 2 a sheet face (double-sided,
// containment outside), 4 one of its shells holds a wire (wires the body holds itself, outside
// shells, do not count). Faces are read from each shell's own face list. Body type from a mask:
// 4 when more than one of the three bits is set, else 1 (solid), 2 (sheet) or 3 (wire, also no
// bit). Higher bits are ignored.

#include "kernel/kernel_base.h"

class ENTITY;
class ENTITY_LIST;
class BODY;
class LUMP;
class COEDGE;
class SPAtransf;
struct cax_Transform;
struct cax_Point;
struct cax_Vector;

// --- body kinds
int aci_BodyDimensionMask(BODY* body);
// The mask of a body; -1 for a null entity or any other entity.
int aci_GetDimensionMask(ENTITY* entity);
int aci_DimensionTypeFromMask(int mask);
// Only the first shell of each lump is looked at. A sheet body: every lump's first shell holds
// no wire, has faces, and all of them (complete walk) are sheet faces. A wire body: every lump's
// first shell has no face and holds a wire that is not a point wire; a lump whose first shell
// has neither face nor wire is not a wire lump. Both false without lumps.
bool aci_IsSheetBody(BODY* body);
bool aci_IsWireBody(BODY* body);
// A wire whose first coedge's edge has no curve and whose links lead nowhere else.
bool aci_IsPointWire(COEDGE* firstCoedge);
// Some face of some shell of the lump (own list) is a solid face; false for a null lump.
bool aci_LumpHasSolidFace(LUMP* lump);
// Some face (own lists) is an internal face.
bool aci_HasInternalFace(BODY* body);
// Whether every face is a planar (or thin spline) sheet face in one plane; the plane is the
// first face's root point and normal. A body without faces: true, (0, 0, 0), (0, 0, 1) and
// noFaces set.
bool aci_GetSheetPlane(BODY* body, cax_Point* point, cax_Vector* direction, bool* noFaces);
// 0 for a null entity or a non-body, else 4, 3 (wire), 2 (sheet) or 1 by the body's kinds.
int aci_GetBodyType(ENTITY* entity);

// --- tolerances and gaps
// Appends the coedges of the tolerant edges whose tolerance is strictly above tol (without
// those whose edge is soft virtual topology when skipSoft), then the tolerant vertices above
// tol; true when the list is not empty afterwards.
bool aci_GetEntitiesAboveTolerance(ENTITY* entity, double tol, ENTITY_LIST& list, bool skipSoft);
// The largest computed tolerance of every edge and vertex of the listed entities; true when one
// exceeds the threshold. announce hands message 15 to the registered milestone function first.
bool aci_GetMaxEntityTolerance(ENTITY_LIST& list, double threshold, double* maximum, bool announce);
// The largest tolerance of the entity's tolerant edges and vertices, at least the linear
// tolerance.
double aci_GetMaxGap(ENTITY* entity);

// --- transforms
// Columns 0..2 are the linear part (read down the rows), column 3 the translation; scale 1, no
// reflection, no shear.
void aci_MakeAcisTransf(const cax_Transform& transform, SPAtransf& out);
// API bracket: the converted transform applied to the entity; a null transform succeeds and
// changes nothing.
outcome aci_ApplyTransform(ENTITY* entity, const cax_Transform* transform);
// api_remove_transf on every body of the list; a failure does not stop the loop; the answer is
// whether the last removal succeeded (true for an empty list).
bool aci_RemoveTransforms(ENTITY_LIST& bodies);
// Folds the body's transform into its geometry, then applies and folds in each of the two
// transforms that is not the identity. Kernel failures are not reported.
void aci_PositionBody(BODY* body, const cax_Transform& first, const cax_Transform& second);
