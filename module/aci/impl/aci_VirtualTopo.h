#pragma once
// Queries and edits of the virtual-topology marks (aci_VirtualTopoProp) of entities. Every
// operation accepts a coedge for its edge; an entity's mark is the first of the class on it.
// The queries read under the direct-access mark; the deletions and disablings run in a
// modifying kernel bracket. An entity without mark answers false with id 0.

#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_EntityList.h"

class ENTITY;
class BODY;

// id: the mark's feature id (0 without mark). True when the mark's kind is 1 (soft).
bool aci_IsSoftVirtTopoId(ENTITY* entity, int* id);
bool aci_IsSoftVirtTopo(ENTITY* entity);
// The same for kind 2 (child).
bool aci_IsChildVirtTopo(ENTITY* entity, int* id);
bool aci_IsChildVirtTopoSingle(ENTITY* entity);
// True when the entity has a mark of any kind (0 included); id as above.
bool aci_HasVirtTopoAttrib(ENTITY* entity, int* id);
// For a soft mark: single when its feature list holds exactly 1 id, two when exactly 2.
void aci_ClassifySoftVirtTopoFtrList(ENTITY* entity, bool* single, bool* two);
// With boundary: a coedge is judged by the end vertices of its edge, a face by the edges of its
// loops (stopping once both flags are set); otherwise, and for other entities, the entity itself.
void aci_FtrListOwner(ENTITY* entity, bool boundary, bool* single, bool* two);
// The coedges and then the vertices of the body (in the order of aci_TraverseBody) whose mark is
// soft and reports the feature id; coedges are returned themselves, never their edges.
void aci_RecoverSoftVirtComps(BODY* body, int featureId, aci_DynArray<void*>& out);
// After a Boolean: the face coedges that the intersection records on the coedges of the body's
// wires (the body's own and its shells'; every record of a coedge) point to as plain crossings
// (flag 0) lose their soft mark, in one modifying bracket. Nothing for a null body or one without such records.
void aci_RemoveVirtTopoAtIntersections(BODY* body);

// Lose the mark (of every item of the list, in order).
void aci_DeleteVirtualTopoAttrib(ENTITY* entity);
void aci_DeleteVirtualTopoAttribs(const cax_ENTITY_LIST* entities);
// Switch the mark off (kind 0; the mark stays).
void aci_DisableVirtualTopoAttrib(ENTITY* entity);
void aci_DisableVirtualTopoAttribs(const cax_ENTITY_LIST* entities);
