#pragma once
// Helpers of the kernel-attribute tests: start-up with the attribute classes registered, entity
// walks and a failing bracket. Saves and restores are the shared fixtures' (save_fixtures.h).

#include <functional>
#include <string>
#include <vector>

#include "fixtures/save_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

namespace attrib_test {

// Starts the modeller and registers the attribute restore definitions (once).
void Start();

// Runs the work inside a modifying bracket that then fails (error number 1): everything it did
// must be rolled back.
void InFailingBracket(const std::function<void()>& work);

// Entities of a body, in the kernel's walk order.
ENTITY_LIST Faces(ENTITY* body);
ENTITY_LIST Edges(ENTITY* body);
ENTITY_LIST Vertices(ENTITY* body);

// Whether the entity is still one of the body's faces, edges, coedges or vertices, told by its
// address alone. An operation that keeps its change deletes its delta state, and with it frees
// the entities it deleted: a pointer taken before must not be dereferenced afterwards
// (is_deleted() would read freed memory), only compared. The operation frees them when it keeps
// its change, after it made its new entities, so none of those can have taken the address: ask
// right after the operation, before the test makes anything new.
bool InBody(ENTITY* body, const ENTITY* entity);

// The curve-bearing coedges of a face, loop by loop (aci_Face::GetCoedges).
std::vector<COEDGE*> FaceCoedges(FACE* face);

// Two faces of the body that share an edge (the first face and a neighbour).
void AdjacentFaces(BODY* body, FACE*& a, FACE*& b);

}  // namespace attrib_test
