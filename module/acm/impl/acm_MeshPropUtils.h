#pragma once
// acm_MeshPropUtils: the one place where the system asks which mesh control applies to an entity
// and changes or removes controls (edge seed over part seed, defaults when nothing applies).
// Stateless; the cax_MeshPropUtils_ functions make one on the stack per call.
//
// Direct queries read without a kernel bracket; edits run in their own modifying bracket and
// answer false only when the bracket fails. A coedge given where an edge control is meant (seeds,
// element types) stands for its edge.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_ElemControls.h"
#include "cax/impl/cax_MeshControls.h"
#include "cax/impl/cax_SeedControls.h"

class ENTITY;
class ENTITY_LIST;
class BODY;
class acm_MapRegionProp;
class omi_BlkBitVect;
class gml_CoedgeGI;

class acm_MeshPropUtils {
public:
    bool GcHasEdgeSeedProp(ENTITY* edge, bool& hasProp) const;
    bool GcHasPartSeedProp(BODY* body, bool& hasProp) const;
    bool GcHasAMapRegionProp(ENTITY* entity, bool& hasProp) const;
    bool GcHasASweepRegionProp(ENTITY* entity, bool& hasProp) const;
    // corners: a new array (mem_Free) of the corners' interface objects; none when no control.
    bool GetMapRgnCorners(ENTITY* entity, int& count, void**& corners) const;
    bool GetSweepPathFromProp(ENTITY* entity, bool& edgeAligned, void*& path) const;
    bool GetSeedControlData(ENTITY* edge, BODY* body, cax_SeedControls& out) const;
    bool GetPartSeedControlData(BODY* body, cax_SeedControls& out) const;
    bool GetMeshControlData(ENTITY* entity, cax_MeshControls& out) const;
    bool GetElemControls(ENTITY* entity, int layerId, cax_ElemControls& out) const;
    bool GetMeshOrderData(ENTITY* entity, cax_GeomOrder& order) const;
    bool GetPartnerChildCoed(ENTITY* coedge, void*& out) const;
    bool GetMeshPropFeats(BODY* body, omi_BlkBitVect& bits) const;

    bool ResetMeshControlsMeshTech(ENTITY* entity) const;
    bool ClearMapCornersProp(ENTITY* entity) const;
    bool ClearSweepPathProp(ENTITY* entity) const;
    bool CopyPropFromTo(ENTITY* from, ENTITY* to, int propertyKind) const;
    bool DeleteElemTypeProp(ENTITY* entity, int layerId) const;
    bool DeleteEdgeSeedProp(ENTITY* edge) const;
    bool DeletePartSeedProp(BODY* body) const;
    bool ResetSeedStatus(const ENTITY_LIST& coedges, int status) const;
    bool SetEdgeSeedStatus(ENTITY* edge, int status) const;
    bool MapRgnCornersOnFace(ENTITY* face, const acm_MapRegionProp* control) const;
    // The control's path coedge is a coedge of the face, or of the faces of the 3-D cell.
    bool SweepPathOnRegion(ENTITY* entity, const ENTITY* pathCoedge) const;
};

// --- flat interface (call frame; no error recorded; booleans as 1 or 0)
int cax_MeshPropUtils_GcHasEdgeSeedProp(cax_ENTITY* edge, int* hasProp);
int cax_MeshPropUtils_GcHasPartSeedProp(cax_BODY* body, int* hasProp);
int cax_MeshPropUtils_GcHasAMapRegionProp(cax_ENTITY* entity, int* hasProp);
int cax_MeshPropUtils_GcHasASweepRegionProp(cax_ENTITY* entity, int* hasProp);
int cax_MeshPropUtils_GetMapRgnCorners(cax_ENTITY* entity, int* count, void*** corners);
int cax_MeshPropUtils_GetSweepPathFromProp(cax_ENTITY* entity, int* edgeAligned, gml_CoedgeGI** path);
int cax_MeshPropUtils_GetPartnerChildCoed(cax_ENTITY* coedge, void** out);
int cax_MeshPropUtils_GetSeedControlData(cax_ENTITY* edge, cax_BODY* body, int* seedStatus, int* seedType,
                                         int* seedCreator, int* numElems, double* approxElemSz, double* lfRatio,
                                         double* maxRelativeSag, double* minElemSz, double* minElemSzFactor);
int cax_MeshPropUtils_GetPartSeedControlData(cax_BODY* body, int* seedStatus, int* seedType, int* seedCreator,
                                             int* numElems, double* approxElemSz, double* lfRatio,
                                             double* maxRelativeSag, double* minElemSz, double* minElemSzFactor);
int cax_MeshPropUtils_GetMeshControlData(cax_ENTITY* entity, int* meshTopology, int* meshTechnique,
                                         int* meshAlgorithm, int* meshTransition, int* allowStructAlg,
                                         double* growthRatio);
int cax_MeshPropUtils_GetMeshOrderData(cax_ENTITY* entity, int* geomOrder);
// elemType: the caller's 16 bytes. groupSelector: 1 tri/wedge, 2 tet, else line/quad/hex.
int cax_MeshPropUtils_ElemCtrlParams_GetData(
    cax_ENTITY* entity, int layerId, char* elemType, int* geomOrder, int* elemLibrary, int* hrGlsStiffnessDefined,
    int* bendingHrGlsDefined, int* drillingHrGlsDefined, int* lengthRatioDefined, double* hrGlsStiffness,
    double* bendingHrGls, double* drillingHrGls, int* kinematicSplit, int* hourglassCtrl, double* weightFactor,
    int* soAccuracy, int* stressRate, int* displHrGlsDefined, int* rotHrGlsDefined, int* oopDispHrGlsDefined,
    double* displHrGls, double* rotHrGls, double* oopDispHrGls, double* lengthRatio, int* distortionCtrl,
    int* maxDegradationDefined, int* viscosityDefined, int* linearBulkViskDefined, int* quadraticBulkViskDefined,
    double* maxDegradation, double* viscosity, int* elemDeletion, double* linearBulkVisk, double* quadraticBulkVisk,
    int groupSelector);
void cax_MeshPropUtils_GetMeshPropFeats(cax_BODY* body, omi_BlkBitVect* bits);
int cax_MeshPropUtils_ResetMeshControlsMeshTech(cax_ENTITY* entity);
int cax_MeshPropUtils_ClearMapCornersProp(cax_ENTITY* entity);
int cax_MeshPropUtils_ClearSweepPathProp(cax_ENTITY* entity);
int cax_MeshPropUtils_CopyPropFromTo(cax_ENTITY* from, cax_ENTITY* to, int propertyKind);
int cax_MeshPropUtils_DeleteElemTypeProp(cax_ENTITY* entity, int layerId);
int cax_MeshPropUtils_DeleteEdgeSeedProp(cax_ENTITY* edge);
int cax_MeshPropUtils_DeletePartSeedProp(cax_BODY* body);
int cax_MeshPropUtils_ResetSeedStatus(cax_ENTITY_LIST* coedges, int seedStatus);
