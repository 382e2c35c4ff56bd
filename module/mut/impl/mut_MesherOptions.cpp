/*
 * Holds the meshing defaults and guards each change to them. A setter first tests the lock and
 * then, for shapes and algorithms, whether the value belongs to its set. A refused value is
 * dropped without a report, so a caller must read the option back to learn whether it was taken.
 */
#include "mut/impl/mut_MesherOptions.h"

// Each starting shape and algorithm belongs to the set its setter accepts, so the getters cannot
// return one outside it.
mut_MesherOptions::mut_MesherOptions()
    : m_defElemShape3D(HEX_TOPO),
      m_defElemShape2D(QUAD_TRI_TOPO),
      m_defElemShapeBndr3D(QUAD_TOPO),
      m_defQuadAlgorithm(ADV_FRONT),
      m_defTetAlgorithm(NEW_TET_ALGORITHM),
      m_defAllowMapped(false),
      m_defMinTransition(true),
      m_locked(false) {}

namespace {
// Shared by the 2D and the 3D boundary setters, which accept the same shapes.
bool IsSurfaceShape(cax_MeshTopology s) { return s == TRI_TOPO || s == QUAD_TOPO || s == QUAD_TRI_TOPO; }
}  // namespace

void mut_MesherOptions::SetDefElemShape3D(cax_MeshTopology shape) {
    if (m_locked) return;
    if (shape == TET_TOPO || shape == WEDGE_TOPO || shape == HEX_TOPO || shape == HEX_WEDGE_TOPO) m_defElemShape3D = shape;
}

void mut_MesherOptions::SetDefElemShape2D(cax_MeshTopology shape) {
    if (m_locked) return;
    if (IsSurfaceShape(shape)) m_defElemShape2D = shape;
}

void mut_MesherOptions::SetDefElemShapeBndr3D(cax_MeshTopology shape) {
    if (m_locked) return;
    if (IsSurfaceShape(shape)) m_defElemShapeBndr3D = shape;
}

void mut_MesherOptions::SetDefQuadAlgorithm(cax_MeshAlgorithm algorithm) {
    if (m_locked) return;
    if (algorithm == MEDIAL_AXIS || algorithm == ADV_FRONT) m_defQuadAlgorithm = algorithm;
}

void mut_MesherOptions::SetDefTetAlgorithm(cax_MeshAlgorithm algorithm) {
    if (m_locked) return;
    if (algorithm == OLD_TET_ALGORITHM || algorithm == NEW_TET_ALGORITHM) m_defTetAlgorithm = algorithm;
}

void mut_MesherOptions::SetDefAllowMapped(bool allow) {
    if (!m_locked) m_defAllowMapped = allow;
}

void mut_MesherOptions::SetDefMinTransition(bool minimum) {
    if (!m_locked) m_defMinTransition = minimum;
}
