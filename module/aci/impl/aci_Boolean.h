#pragma once
// Booleans between part instances that keep persistent identifiers, at the kernel level.
//
// Each operand body is marked: every face, coedge, vertex and 3-D cell gets a Boolean mark
// (entity number, feature code, operand tag) holding the persistent id it has now, so that the
// ids travel with the entities through the Boolean. Before the Boolean every other attribute of
// the system's family is stripped from the operand (the coedges keep theirs). After it the caller
// reads the marks of the result and deletes them.
//
// Each operation opens its own kernel bracket (the per-entity strip runs in its caller's).

class BODY;
class ENTITY;

// Marks the body's faces, coedges and vertices (kernel order), then its 3-D cells, with
// (persistent id, tag); an entity without a persistent id gets (0, 0, tag). Marks already there
// are not looked at: marking twice gives two marks. Always true.
bool aci_CreateBoolMarksWithPersId(BODY* body, int tag);

// Removes every Boolean mark, of whatever kind or tag, from the body's faces, coedges, vertices
// and 3-D cells. Always true.
bool aci_DeleteBoolMarks(BODY* body);

// Strips the body itself, its lumps, shells, subshells, faces, loops, wires, edges and vertices,
// then its 3-D cells, of every attribute of the system's family except the Boolean marks whose
// value 2 is the tag. Coedges are left alone. Always true.
bool aci_DeleteWPJAttribsExceptBoolMarkType(BODY* body, int tag);

// The strip of one entity, in the caller's bracket. Always true.
bool aci_DeleteEntityAttribsExceptBoolMarkType(ENTITY* entity, int tag);
