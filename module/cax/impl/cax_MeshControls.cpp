/*
 * Constructs and compares mesh-style records. Neither constructor takes an algorithm, so it has to
 * be supplied afterwards through SetMeshAlgorithm or the public field.
 */
#include "cax/impl/cax_MeshControls.h"

cax_MeshControls::cax_MeshControls()
    : m_meshTopology(MTOPO_UNKNOWN),
      m_meshTechnique(MTECH_UNKNOWN),
      m_meshAlgorithm(MALGORITHM_UNKNOWN),
      m_meshTransition(MTRANS_UNKNOWN),
      m_allowStructAlg(ALLOW_STRUCT_ALG_UNKNOWN),
      m_growthRatio(0.0) {}

cax_MeshControls::cax_MeshControls(cax_MeshTopology topology, cax_MeshTechnique technique,
                                   cax_MeshTransition transition, cax_AllowStructAlg allowStructAlg,
                                   double growthRatio)
    : m_meshTopology(topology),
      m_meshTechnique(technique),
      m_meshAlgorithm(MALGORITHM_UNKNOWN),
      m_meshTransition(transition),
      m_allowStructAlg(allowStructAlg),
      m_growthRatio(growthRatio) {}

// Once an algorithm is set, this method can replace it but not return it to unset; passing 0 after
// ADV_FRONT keeps ADV_FRONT.
void cax_MeshControls::SetMeshAlgorithm(cax_MeshAlgorithm algorithm) {
    if (algorithm != MALGORITHM_UNKNOWN) m_meshAlgorithm = algorithm;
}

bool cax_MeshControls::operator==(const cax_MeshControls& other) const {
    // The ratio has no tolerance, so 1.2 and a value computed to within rounding of 1.2 make the
    // records differ.
    return m_meshTopology == other.m_meshTopology && m_meshTechnique == other.m_meshTechnique &&
           m_meshAlgorithm == other.m_meshAlgorithm && m_meshTransition == other.m_meshTransition &&
           m_allowStructAlg == other.m_allowStructAlg && m_growthRatio == other.m_growthRatio;
}
