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

#include "aci/impl/aci_DynArray.h"

class BODY;
class ENTITY;
struct cax_Transform;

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

// Unites the bodies one by one into the first, each first moved by its own transform (entry i
// of the transforms belongs to body i; a null entry moves nothing but the body's own transform,
// which is folded into its geometry). The operation owns every body: each ends in the result,
// consumed by a union, or deleted. A union that fails lists its index in failures (ascending)
// and its body is deleted afterwards. True when fewer than two bodies were given or at least one
// union succeeded; false otherwise, with the first body as the result. An interrupt reported by
// the application between unions gives true, a null result and the interrupted state set.
// Body and transform counts that differ are refused (false, null result, a message) before any
// body is touched.
bool aci_NewMergeBodies(const aci_DynArray<BODY*>& bodies, const aci_DynArray<cax_Transform*>& transforms,
                        bool regularised, BODY*& result, aci_DynArray<int>& failures);

// Subtracts the union of the tools (aci_NewMergeBodies, regularised) from the blank, each moved
// by its transform. A failed tool union returns false at once, the blank untouched and unmoved.
// A failed subtraction deletes the blank and the tool union and returns false with no result.
// On an interrupt both are deleted, the result is null and the answer true.
bool aci_NewSubtractBodies(BODY* blank, const cax_Transform* blankTransform, const aci_DynArray<BODY*>& tools,
                           const aci_DynArray<cax_Transform*>& toolTransforms, bool prepare, BODY*& result,
                           aci_DynArray<int>& failures);
