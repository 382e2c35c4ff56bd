#pragma once
// Seed controls of the components of a geometric model: an edge seed on a coedge's edge, else
// the part seed of the model's body, read through the mesh-control queries. A null component or
// a component without a model answers "no seed" and the default controls.

#include "cax/impl/cax_SeedControls.h"

class gml_CoedgeGI;
class gml_GeometricComponent;
class gml_GeometricModel;

// An edge seed property applies to the component's edge.
bool gml_GcHasEdgeSeedProp(const gml_GeometricComponent* component);
// The component's model has a part seed property.
bool gml_GcHasPartSeedProp(const gml_GeometricComponent* component);
bool gml_GcHasPartSeedProp(const gml_GeometricModel* model);
// The edge's seed property, else the model's part seed, else the default controls.
cax_SeedControls gml_GetSeedControlData(const gml_GeometricComponent* component);
// The model's part seed, else the default controls.
cax_SeedControls gml_GetPartSeedControls(const gml_GeometricModel* model);
// A new array (mem_Free) of the model's coedges 1 .. n, with n; null and 0 when there are none.
gml_CoedgeGI** gml_GetGMCoedges(const gml_GeometricModel* model, int& n);
