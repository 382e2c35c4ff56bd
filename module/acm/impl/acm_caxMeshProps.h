#pragma once
// Flat interface of the mesh-control attributes: creation of each control on an entity (the
// FirstCreation functions), the hourglass-flag helper and the virtual-child back pointers.
//
// A creation function makes a new control without owner from the arguments and the first id of
// featureIds inside one modifying kernel bracket and applies it with its AttachTo: 0 when the
// control was attached, 1 when it was discarded or the bracket failed (map region and part seed
// always answer 0). featureIds must hold at least one id (otherwise nothing is made: 1, or 0
// where the function always answers 0). No function records a current error.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_ElemCtrlParams.h"
#include "cax/impl/cax_MeshControls.h"
#include "cax/impl/cax_SeedControls.h"
#include "cax/impl/cax_Types.h"

int cax_MeshStylePropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                   int propertyKind, int dominanceLevel, const cax_MeshControls* controls);
int cax_MapRegionPropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                   int propertyKind, int dominanceLevel, cax_ENTITY_LIST* corners);
int cax_SweepRevRegionPropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit,
                                        int howToMerge, int propertyKind, int dominanceLevel, cax_COEDGE* path,
                                        int edgeAligned);
int cax_PartSeedPropFirstCreation(cax_BODY* body, int featureId, double partSeedSize, double maxRelativeSag,
                                  double minElemSizeFactor, int seedStatus);
int cax_EdgeSeedPropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                  int propertyKind, int dominanceLevel, const cax_SeedControls* seed);
// groups: three consecutive groups (line/quad/hex, tri/wedge, tet).
int cax_ElemTypePropFirstCreation(cax_ENTITY* entity, cax_IntArray* featureIds, int howToSplit, int howToMerge,
                                  int propertyKind, int dominanceLevel, const cax_ElemCtrlParams* groups, int layerId);

// Which of the six hourglass values differ from their defaults (1 or 0 each); returns 0.
int cax_ElemCtrlParams_FlagDataChanges(double hrGlsStiffness, double bendingHrGls, double drillingHrGls,
                                       double displHrGls, double rotHrGls, double oopDispHrGls,
                                       int* hrGlsStiffnessDefined, int* bendingHrGlsDefined,
                                       int* drillingHrGlsDefined, int* displHrGlsDefined, int* rotHrGlsDefined,
                                       int* oopDispHrGlsDefined);

// Virtual-child back pointers (the entity as given; a coedge is not replaced). Each returns 0.
int cax_VirtualChildBPA_GetBP(cax_ENTITY* entity, void** out);
int cax_VirtualChildBPA_Change(cax_ENTITY* entity, void* virtualChild);
int cax_VirtualChildBPA_Delete(cax_ENTITY* entity);
