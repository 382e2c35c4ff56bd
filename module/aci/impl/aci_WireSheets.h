#pragma once
// Wire edges of a body (edges whose first coedge belongs to a WIRE) taken out of it, and sheet
// bodies made from wires. Lists may hold coedges or edges; a coedge stands for its edge.

class BODY;
class ENTITY;
class ENTITY_LIST;
class FACE;
class aci_BodyWrapper;
struct cax_BODY;
struct cax_ENTITY;
struct cax_ENTITY_LIST;
struct cax_FACE;
struct cax_Transform;

bool aci_IsWireEdge(const ENTITY* coedgeOrEdge);

// Unhooks every listed wire edge from its wire and deletes it, removing it from the list; the
// other entries stay and, when any entry was removed, the list is compacted and reversed. A
// failure ("Removing edge failed", "Deleting edge failed") undoes everything: false.
bool aci_RemoveWireEdges(BODY* body, ENTITY_LIST& list);
// Unhooks every listed wire edge and combines it into the in/out body (made when null). The
// system's attributes of its first coedge move to the new coedge, valid-mesh marks excepted;
// the in/out body's back pointers are removed. A failure ("Removing edge failed", "Combine edge
// failed") undoes everything: false.
bool aci_RemoveWiresReturnBody(BODY* body, ENTITY_LIST& list, BODY*& collected);
// Unites each wire edge of the body into the in/out body (made when null); a body made only of
// wire edges is left as it is (true).
bool aci_SeparateWireEdges(BODY* body, BODY*& collected);
// A new sheet body covering the holder's planar wires (nested wires become holes); null when
// the covering failed.
BODY* aci_PlanarWireSheetBody(aci_BodyWrapper* holder);
// Turns the body owning the wire into a double-sided sheet: cleaned of cells and back pointers,
// transformed, its transformation folded in, its wires covered on the face's surface (or on one
// the kernel chooses). Runs in the caller's bracket: on failure the current error text is set
// and the kernel's generic API error is raised, so that the bracket undoes everything.
BODY* aci_SheetFromWire(ENTITY* wire, FACE* face, const cax_Transform* transform);
// aci_SheetFromWire in its own API bracket; null after a failure (the body then as it was).
BODY* aci_MakeSheetFromWire(ENTITY* wire, FACE* face, const cax_Transform* transform);

// Flat interface: 0 on success, 1 otherwise. The list functions rebuild the caller's list from
// the kernel list on success.
int cax_Wire_RemoveWireEdges(cax_BODY* body, cax_ENTITY_LIST* coedges);
// *collected receives the body holding the removed edges (a new one when it held null).
int cax_Wire_RemoveWiresReturnBody(cax_BODY* body, cax_ENTITY_LIST* coedges, cax_BODY* collected);
int cax_Modeling_MakeSheetFromWire(cax_ENTITY* wire, cax_FACE* face, cax_Transform* transform, cax_BODY* out);
int cax_Modeling_PlanarWireSheetBody(cax_BODY* wireBody, cax_BODY* out);
