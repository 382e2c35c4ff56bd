#pragma once
// Queries and removals over the sets (aci_Set, aci_SidedSet, aci_Property and their leaves) of
// entities and bodies, as the flat interface of sets uses them.
//
// "The sets of an entity" are all attributes of the set family (aci_Set::FirstSet/NextSet);
// "plain sets" those whose leaf class is aci_Set, "sided sets" those whose leaf class is
// aci_SidedSet. For a coedge, the feature-set tests look at the coedge and every coedge of its
// partner ring.

#include "aci/impl/aci_DynArray.h"

class ENTITY;
class BODY;

struct aci_SetQueries {
    // The entity is not null and one of its sets has the ids (and, with originalOnly, is original).
    static bool HasSet(const ENTITY* entity, const aci_DynArray<int>& ids, bool originalOnly);
    // Loses every set of the entity that has the ids.
    static void RemoveSets(ENTITY* entity, const aci_DynArray<int>& ids);
    // RemoveSets on the coedge, on its owner (loop or wire) and on its start vertex.
    static void RemoveSetsAtCoedge(ENTITY* coedge, const aci_DynArray<int>& ids);

    // Plain sets (sided = false) or sided sets (sided = true) whose first feature id is the id and
    // whose id count is 2 (twoIds) or 1.
    static bool HasFeatureSet(const ENTITY* entity, int featureId, bool twoIds, bool sided);
    static bool RemoveFeatureSets(ENTITY* entity, int featureId, bool twoIds, bool sided);
    // First feature ids of the plain (sided) sets: single-id sets into singleIds, the others into
    // multiIds; with unique, an id already in the target is not appended again.
    static void CollectFeatureIds(const ENTITY* entity, aci_DynArray<int>& multiIds, aci_DynArray<int>& singleIds,
                                  bool unique, bool sided);

    // Faces, then coedges, vertices and 3-D cells of the body carrying a set with the ids.
    static void CollectCarriers(BODY* body, const aci_DynArray<int>& ids, aci_DynArray<void*>& carriers,
                                bool originalOnly);
    static bool IsFromBody(BODY* body, const aci_DynArray<int>& ids, bool originalOnly);
    // Side of the first sided set of the entity with the ids; 0 when none.
    static int GetSide(const ENTITY* entity, const aci_DynArray<int>& ids);

    // Removes the sets with the ids from 3-D cells, wire coedges, faces and face-loop coedges
    // (with their owners and start vertices) of the body; edges are not visited.
    static void DeleteFromBody(BODY* body, const aci_DynArray<int>& ids);
    // Removes from every entity of the list the plain and sided sets that not all of them carry.
    static void RemoveUncommonDenominators(const aci_DynArray<ENTITY*>& entities);
};

// For each attribute of the set family (aci_Set at level 4, its subclasses included) on the
// entity, in attachment order: its first feature id (0 when it holds none). Appends to ids.
aci_DynArray<int>& aci_GetSetIds(aci_DynArray<int>& ids, const ENTITY* entity);
