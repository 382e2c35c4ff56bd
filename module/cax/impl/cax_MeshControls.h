#pragma once
// Mesh style of a region.

#include "cax/impl/cax_Enums.h"

class cax_MeshControls {
public:
    cax_MeshControls();
    // The algorithm starts unset (0).
    cax_MeshControls(cax_MeshTopology topology, cax_MeshTechnique technique, cax_MeshTransition transition,
                     cax_AllowStructAlg allowStructAlg, double growthRatio);
    ~cax_MeshControls() {}

    void SetMeshAlgorithm(cax_MeshAlgorithm algorithm);  // 0 leaves the algorithm as it is

    bool operator==(const cax_MeshControls& other) const;  // all six fields, the ratio exactly
    bool operator!=(const cax_MeshControls& other) const { return !(*this == other); }

    cax_MeshTopology m_meshTopology;
    cax_MeshTechnique m_meshTechnique;
    cax_MeshAlgorithm m_meshAlgorithm;
    cax_MeshTransition m_meshTransition;
    cax_AllowStructAlg m_allowStructAlg;
    double m_growthRatio;
};
