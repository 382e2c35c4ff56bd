#pragma once
// The set marks of regions on the kernel entities of a model's components: installing a region's
// marks (with one value per entity: an exclusion code or a side, and the reinforcement names),
// finding the components that carry a region's marks, testing one component, reading the set ids
// of a component and removing a region's marks from a body. Coedges stand for their kernel
// coedge entity; the kernel keeps the marks through splits and merges by the two rules.

#include <string>

#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/cow/cow_String.h"
#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_Types.h"

class gml_GeometricComponent;
class gml_GeometricModel;

// Reinforcement names by component position.
using gml_ReinfNames = cow_Map<int, cow_List<cow_String>>;

// The name of the text attribute that carries a reinforcement name of the set.
std::string gml_ReinforcementAttribName(int setId);

// Converts the components to kernel entities; when the names are not empty, attaches to the
// entity of component i one text attribute per name stored under key i (named by
// gml_ReinforcementAttribName; texts an earlier installation left are removed first); then marks
// entity i with the set id, the two rules and values[i] (cax_SidedSet_Create_Loop: entities beyond
// the values get no mark), replacing the set id's marks an earlier installation left on the
// entities (each entity carries the mark once), and commits the kernel's delta state. Null
// components are passed over with their value.
void gml_InstallSidedSet(const omu_ObjVarray<gml_GeometricComponent>& components, int setId,
                         const omu_Varray<int>& values, int splitType, int mergeType, const gml_ReinfNames& names);

// Appends the model's components whose entities carry the mark of one of the ids; the flag is the
// kernel retrieval's original-only flag. Nothing for a null model or no ids.
void gml_RetrieveCarriers(const gml_GeometricModel* model, const omu_Varray<int>& ids,
                          omu_ObjVarray<gml_GeometricComponent>& components, bool flag);

// Whether the component's entity carries the mark of one of the ids (false for null).
bool gml_ComponentInSets(const gml_GeometricComponent* component, const cow_List<int>& ids, bool flag);

// The set ids on the component's entity, in attachment order (empty for null).
cow_List<int> gml_ComponentSetIds(const gml_GeometricComponent* component);

// Removes the marks of the set id from the model's body (nothing for a null model or body).
void gml_DeleteSetMarks(const gml_GeometricModel* model, int setId);
