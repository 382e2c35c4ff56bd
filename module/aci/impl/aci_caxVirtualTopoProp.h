#pragma once
// Flat interface of virtual-topology marks and user properties. Every function runs the call
// frame, throws nothing and records no error of its own. Flags are ints 1 / 0; a coedge stands
// for its edge. The creators return 0 when the attribute was attached and 1 when it was lost,
// the bracket failed or no feature id was given.
//
// Note the argument orders: IsSoftVirtTopoId and HasVirtTopoAttrib give the id before the flag,
// IsChildVirtTopo the flag before the id.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_VirtualTopoProp_FirstCreation(cax_ENTITY* entity, const cax_IntArray* featureIds, int splitRule,
                                      int mergeRule, int propertyKind, int dominanceLevel, int kind);
int cax_VirtualTopoProp_IsSoftVirtTopo(cax_ENTITY* entity, int* soft);
int cax_VirtualTopoProp_IsSoftVirtTopoId(cax_ENTITY* entity, int* id, int* soft);
int cax_VirtualTopoProp_IsChildVirtTopo(cax_ENTITY* entity, int* child, int* id);
int cax_VirtualTopoProp_IsChildVirtTopoSingle(cax_ENTITY* entity, int* child);
int cax_VirtualTopoProp_HasVirtTopoAttrib(cax_ENTITY* entity, int* id, int* has);
int cax_VirtualTopoProp_FtrListOwner(cax_ENTITY* entity, int boundary, int* single, int* two);
// found: a new list (release with cax_ClearEntityList).
int cax_VirtualTopoProp_RecoverSoftVirtComps(cax_BODY* body, int featureId, cax_ENTITY_LIST* found);
int cax_VirtualTopoProp_DeleteVirtualTopoAttrib(cax_ENTITY* entity);
int cax_VirtualTopoProp_DisableVirtualTopoAttrib(cax_ENTITY* entity);
int cax_VirtualTopoProp_DeleteVirtualTopoAttribs(cax_ENTITY_LIST* entities);
int cax_VirtualTopoProp_DisableVirtualTopoAttribs(cax_ENTITY_LIST* entities);

int cax_MyProperty_MyPropertyFirstCreation(cax_ENTITY* entity, const cax_IntArray* featureIds, int splitRule,
                                           int mergeRule, int propertyKind, int dominanceLevel, const int* first,
                                           const int* second);
