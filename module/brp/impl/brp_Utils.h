#pragma once
// Moving between the viewer's picks of part geometry and the interface objects of a part's
// geometric model. A composite hit of geometry (hit-record kind 1000) names components by its
// composite-hit code (12 vertices, 11 edges, 10 faces, 9 cells) and 1-based indices: an edge by
// its edge index (its first coedge stands for it), and with the soft-virtual-topology flag a
// vertex or edge by the integrator's own numbering.
#include <cstdint>

#include "app/cow/cow_List.h"
#include "gml/impl/gml_Types.h"

class ftr_EvaluatedRep;
class gdy_CompositeHitSet;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_InstanceGC;

// The model of the instance's evaluated geometry, or null.
const gml_GeometricModel* brp_ConstGetGM(const ftr_EvaluatedRep* rep, unsigned instanceId);
// The model component type of a composite-hit code (INVALID_COMP_TYPE for other codes).
gml_CompType brp_CompTypeOfHitCode(int code);
// The component of a kind and viewer index in the model, or null.
const gml_GeometricComponent* brp_GetGC(const gml_GeometricModel* model, gml_CompType kind, int index,
                                        bool softVirtualTopology);
// Appends (component, instance id) for every entity of the set's geometry hits; true when every
// hit became a component (also for an empty set). Other kinds of hit make the result false.
bool brp_ConvertCompHitSetToGml(const gdy_CompositeHitSet* hits, const ftr_EvaluatedRep& rep,
                                cow_List<gml_InstanceGC>& out);
