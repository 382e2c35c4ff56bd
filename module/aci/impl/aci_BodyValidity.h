#pragma once
// Body validity and integrity: the integrity test of a body (only at the detailed debug level),
// the kernel's entity and face checks as the body operations use them, the mapping of checked
// entities to entities the flat interface shows, the check of cells after a split, and the
// assignment of persistent ids.

class ENTITY;
class ENTITY_LIST;
class BODY;
class FACE;

// False for a null entity or a non-body. At any debug level but 2: true. At level 2 the body's
// box is computed in a bracket of its own (the model is left as it was), then the cell structure
// and the faces' cell faces must be sound, the persistent ids of faces, coedges and vertices
// unique when the environment variable WPJ_PERSID_INTEGRITY is set; strict also requires back
// pointers on faces, coedges and vertices and no Boolean mark on them or on the edges.
bool aci_CheckBodyIntegrity(ENTITY* entity, bool strict);
// Every 3-D cell's cell shells have a cell face, every 2-D cell has one, no cell of another kind.
bool aci_CheckCellStructure(BODY* body);
// A face whose back cell face is null must be a sheet face.
bool aci_CheckFaceCellFaces(ENTITY_LIST& faces);
// No two entities of the list carry equal persistent ids (entities without one are skipped).
bool aci_HasUniquePersIds(ENTITY_LIST& list);
// The same, and every entity reached carries a back pointer.
bool aci_HasBackPointersAndUniquePersIds(ENTITY_LIST& list);
// True at the first entity that carries a Boolean mark.
bool aci_AnyBoolMarked(ENTITY_LIST& list);

// The kernel's check of the entity, its report to the kernel's debug file; the entity is
// appended (once) when the check found anything.
void aci_CollectIfInvalid(ENTITY* entity, ENTITY_LIST& list);
// A checked entity as the flat interface shows it: a coedge, face, vertex or cell itself, an
// edge as its coedge, a loop as its face; anything else and vertices near an attachment vertex
// are passed over. Appended once.
void aci_CollectCheckedEntity(ENTITY* entity, ENTITY_LIST& list);
// A vertex that carries an attachment mark, or whose cube of half-width d overlaps (on all
// three axes) the cube of a vertex with an attachment mark on the wires of its body.
bool aci_IsNearAttachmentVertex(ENTITY* entity, double d);
// The kernel's face check reports a self-intersection (status 3).
bool aci_FaceCheckHasStatus3(FACE* face);
// Each cell of the list: a marked cell passes and loses its first Boolean mark; any other must
// be a valid 3-D cell of volume 0 or more.
bool aci_CheckCellsAfterSplit(ENTITY_LIST& cells);
// Gives the entity a modification mark with the current feature word when it has none and a
// persistent id from its kind's counter unless it has one with a non-zero entity number. With
// renew only the modification mark takes the current feature word (one is attached when there
// is none). Runs inside the caller's bracket.
void aci_AssignPersId(ENTITY* entity, bool renew);

struct cax_BODY;
// Status 0; *ok 1 when aci_CheckBodyIntegrity (strict when full is non-zero) holds, else 0.
int cax_Modeling_Integrity(cax_BODY* body, int full, int* ok);
