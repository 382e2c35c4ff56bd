#pragma once
// Builders of the value records of the mesh controls from their stored fields, as the stored
// controls and the scripting layer hand them over.
#include "app/cls/cls_xp1DArrayListDouble.h"
#include "cax/impl/cax_ElemCtrlParams.h"
#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_MeshControls.h"
#include "app/cow/cow_String.h"
#include "cax/impl/cax_SeedControls.h"

// A seed record with the given fields. The list's values become the explicit positions only for
// a status argument of 4 and a list that is not empty (the stored controls drop them anyway).
cax_SeedControls gml_makeSeedControls(cax_SeedStatus status, cax_SeedType type, cax_SeedCreator creator, int numElems,
                                      double approxElemSz, double lfRatio, const cls_xp1DArrayListDouble& positions);

// A parameter group built from the defaults with every field set from the argument of its name;
// the element type name keeps its first 15 characters. Never fails.
cax_ElemCtrlParams gml_makeElemCtrlParams(
    const cow_String& elemType, cax_GeomOrder geomOrder, cax_ElemLibrary elemLibrary, bool hrGlsStiffnessDefined,
    bool bendingHrGlsDefined, bool drillingHrGlsDefined, double hrGlsStiffness, double bendingHrGls,
    double drillingHrGls, cax_KinematicSplit kinematicSplit, cax_HourglassControl hourglassCtrl, double weightFactor,
    cax_StressRate stressRate, bool displHrGlsDefined, bool rotHrGlsDefined, bool oopDispHrGlsDefined,
    double displHrGls, double rotHrGls, double oopDispHrGls, cax_SoAccuracy soAccuracy,
    cax_DistortionControl distortionCtrl, bool lengthRatioDefined, double lengthRatio, bool maxDegradationDefined,
    bool viscosityDefined, double maxDegradation, double viscosity, cax_ElemDeletion elemDeletion,
    bool linearBulkViskDefined, bool quadraticBulkViskDefined, double linearBulkVisk, double quadraticBulkVisk);

// Zeroed mesh controls with the six fields set; the algorithm through SetMeshAlgorithm, so 0
// leaves it 0.
cax_MeshControls gml_makeMeshControls(cax_MeshTopology meshTopology, cax_MeshTechnique meshTechnique,
                                      cax_MeshAlgorithm meshAlgorithm, cax_MeshTransition meshTransition,
                                      cax_AllowStructAlg allowStructAlg, double growthRatio);
