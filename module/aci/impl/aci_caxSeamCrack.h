#pragma once
// Flat interface of the seam-crack and element-sense properties. Every function runs the call
// frame and records no current error; a coedge given stands for its edge.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// The flag is true only when *seamCrack is 1. 0 when the property was attached, 1 when it was
// discarded (dominance) or the bracket failed. The handle is written back unchanged.
int cax_SeamCrackPropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                   int propertyKind, int dominanceLevel, int* seamCrack);
// 1 and *out = the flag of the first seam-crack property; 0 and *out = 0 when there is none.
int cax_SeamCrackProp_HasSeamCrack(cax_ENTITY* entity, int* out);
// Loses the first seam-crack property, if any: 1 when the bracket ended without kernel error.
int cax_SeamCrackProp_SeamCrackDelProp(cax_ENTITY* entity);

int cax_ElemGeomSensePropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                       int propertyKind, int dominanceLevel, int* sense);
// *out = 1 when the entity has an element-sense property, else 0; always 0.
int cax_ElemGeomSenseProp_GCHasElemGeomSenseProp(cax_ENTITY* entity, int* out);
// *out = the flag of the first property (1, the default sense, when none): 0 when there is one,
// 1 when there is none.
int cax_ElemGeomSenseProp_GetElemGeomSense(cax_ENTITY* entity, int* out);
