/*
 * Packs loose field values into the kernel's seed, element and mesh control records and returns
 * them by value. The builders do not check ranges or whether fields agree with one another, so a
 * caller's values go in as they come. Exceptions are the seed positions, which are taken only
 * under a condition, and the element type and mesh algorithm, which go through setters.
 */
#include "gml/impl/gml_ControlRecords.h"

#include <vector>

#include "cax/impl/cax_Types.h"

cax_SeedControls gml_makeSeedControls(cax_SeedStatus status, cax_SeedType type, cax_SeedCreator creator, int numElems,
                                      double approxElemSz, double lfRatio, const cls_xp1DArrayListDouble& positions) {
    cax_SeedControls seed(numElems, approxElemSz, lfRatio, type, status, creator);
    // With status 4 and positions 0.2 and 0.5 the record gets an array of 2; with status 3 the
    // same list is ignored.
    if (static_cast<int>(status) == 4 && !positions.Items().empty()) {
        // The array below needs a pointer to writable doubles, so it points into this local copy,
        // which lives only to the end of the block.
        std::vector<double> values = positions.Items();
        const cax_DoubleArray array{static_cast<int>(values.size()), values.data()};
        seed.SetExplPosns(array);
    }
    return seed;
}

// Long runs of bool and double arguments stand side by side, so two swapped at a call still
// compile. Three flags come first and then their three values, in the same order.
cax_ElemCtrlParams gml_makeElemCtrlParams(
    const cow_String& elemType, cax_GeomOrder geomOrder, cax_ElemLibrary elemLibrary, bool hrGlsStiffnessDefined,
    bool bendingHrGlsDefined, bool drillingHrGlsDefined, double hrGlsStiffness, double bendingHrGls,
    double drillingHrGls, cax_KinematicSplit kinematicSplit, cax_HourglassControl hourglassCtrl, double weightFactor,
    cax_StressRate stressRate, bool displHrGlsDefined, bool rotHrGlsDefined, bool oopDispHrGlsDefined,
    double displHrGls, double rotHrGls, double oopDispHrGls, cax_SoAccuracy soAccuracy,
    cax_DistortionControl distortionCtrl, bool lengthRatioDefined, double lengthRatio, bool maxDegradationDefined,
    bool viscosityDefined, double maxDegradation, double viscosity, cax_ElemDeletion elemDeletion,
    bool linearBulkViskDefined, bool quadraticBulkViskDefined, double linearBulkVisk, double quadraticBulkVisk) {
    cax_ElemCtrlParams p;
    p.SetElemType(elemType.CStr());
    p.m_geomOrder = geomOrder;
    p.m_elemLibrary = elemLibrary;
    // Flags and values are stored independently: a false flag with a stiffness of 0.5 keeps both,
    // and the value is not reset.
    p.m_hrGlsStiffnessDefined = hrGlsStiffnessDefined;
    p.m_bendingHrGlsDefined = bendingHrGlsDefined;
    p.m_drillingHrGlsDefined = drillingHrGlsDefined;
    p.m_hrGlsStiffness = hrGlsStiffness;
    p.m_bendingHrGls = bendingHrGls;
    p.m_drillingHrGls = drillingHrGls;
    p.m_kinematicSplit = kinematicSplit;
    p.m_hourglassCtrl = hourglassCtrl;
    p.m_weightFactor = weightFactor;
    p.m_stressRate = stressRate;
    p.m_displHrGlsDefined = displHrGlsDefined;
    p.m_rotHrGlsDefined = rotHrGlsDefined;
    p.m_oopDispHrGlsDefined = oopDispHrGlsDefined;
    p.m_displHrGls = displHrGls;
    p.m_rotHrGls = rotHrGls;
    p.m_oopDispHrGls = oopDispHrGls;
    p.m_soAccuracy = soAccuracy;
    p.m_distortionCtrl = distortionCtrl;
    p.m_lengthRatioDefined = lengthRatioDefined;
    p.m_lengthRatio = lengthRatio;
    // Here too the two flags come before the two values in the argument list, although the length
    // ratio's flag and value stand together.
    p.m_maxDegradationDefined = maxDegradationDefined;
    p.m_viscosityDefined = viscosityDefined;
    p.m_maxDegradation = maxDegradation;
    p.m_viscosity = viscosity;
    p.m_elemDeletion = elemDeletion;
    p.m_linearBulkViskDefined = linearBulkViskDefined;
    p.m_quadraticBulkViskDefined = quadraticBulkViskDefined;
    p.m_linearBulkVisk = linearBulkVisk;
    p.m_quadraticBulkVisk = quadraticBulkVisk;
    return p;
}

cax_MeshControls gml_makeMeshControls(cax_MeshTopology meshTopology, cax_MeshTechnique meshTechnique,
                                      cax_MeshAlgorithm meshAlgorithm, cax_MeshTransition meshTransition,
                                      cax_AllowStructAlg allowStructAlg, double growthRatio) {
    cax_MeshControls c;
    c.m_meshTopology = meshTopology;
    c.m_meshTechnique = meshTechnique;
    // The only field set through a call; the other five are plain assignments to the zeroed
    // record.
    c.SetMeshAlgorithm(meshAlgorithm);
    c.m_meshTransition = meshTransition;
    c.m_allowStructAlg = allowStructAlg;
    c.m_growthRatio = growthRatio;
    return c;
}
