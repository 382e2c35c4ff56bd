#pragma once
// Body-level handling of the system's attributes: removal of one type and subtype from an entity
// and its sub-entities, removal of face-point names and edge seeds, the Boolean-mark finders and
// the collection of faces marked for collection, and the moving of an entity's attributes onto
// another entity or onto a free-standing holder mark.

class ENTITY;
class BODY;
class ENTITY_LIST;
class WIRE;
class aci_BoolMark;
class outcome;

// The first Boolean mark of the entity whose value 2 (its kind) equals kind.
aci_BoolMark* aci_FindBoolMark(const ENTITY* entity, int kind);
bool aci_HasBoolMark(const ENTITY* entity, int kind);
// Every face of every shell's own face list carrying a kind-10 mark loses its first such mark
// and is appended to the list (each once). Runs in the caller's bracket.
void aci_TakeBoolMarkedFaces(BODY* body, ENTITY_LIST& faces);

// Loses every attribute of (type at level 2, subtype at level 3; -1 any) of the entity in a
// modifying bracket without update, opened only when there is one.
void aci_DeleteEntityAttribs(ENTITY* entity, int type, int subtype);
// The same on the entity and, with recurse, on its sub-entities: a body's topology and cells, a
// shell's subshells, faces, wires, loops, coedges, edges and vertices, a 3-D cell's faces with
// theirs, a face's loops, coedges, edges and vertices, an edge's coedges and vertices, a
// coedge's vertices. One bracket; false when a kernel error was raised in it (all undone).
bool aci_DeleteAttribs(ENTITY* entity, int type, int subtype, bool recurse);
// Loses the first named attribute "wpj_face_point" of every face of the entity.
void aci_DeleteFacePointAttribs(ENTITY* entity);
// Loses the system attributes named exactly "EdgeSeedAttrib" of the edges of the coedges.
void aci_DeleteEdgeSeedAttribs(const ENTITY_LIST& coedges);
// Nothing to clean up: answers true.
bool aci_DeleteGSSLAttribs();

// Moves every system attribute of from onto to (no bracket of its own).
void aci_MoveWPJAttribs(ENTITY* from, ENTITY* to);
// Tells every system attribute of the entity that it merges with the other entity.
void aci_NotifyMergeWPJAttribs(ENTITY* entity, ENTITY* other, bool deleteOwner);
// A new unowned Boolean mark (0, number, 3) holding every system attribute of the entity.
aci_BoolMark* aci_ParkWPJAttribs(ENTITY* entity, int number);
// from's system attributes parked on a holder (number 0) that is then moved onto to.
const outcome& aci_TransferWPJAttribs(outcome& result, ENTITY* from, ENTITY* to);

// Numbers the wire's free coedges: from its first coedge, every connected coedge without a
// wire number joins the wire and gets number n; links to loop coedges and to coedges of another
// number are cut. A wire whose first coedge lies in a loop or carries another number loses its
// first coedge (true); true without a first coedge; false otherwise.
bool aci_NumberWireCoedges(WIRE* wire, int n);
// On the closed edges of periodic faces: a vertex alone on a separation loop is moved to where
// the iso-parameter line through the opposite separation loop's vertex crosses its edge (the edge
// is split there and the old vertex merged away). Vertices with an interface object stay.
void aci_MergeRemovableVertices(ENTITY* body);
