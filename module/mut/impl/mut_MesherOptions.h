#pragma once
// Process-wide meshing defaults that a region without its own mesh controls receives.
// Reached through omi_Singleton<mut_MesherOptions>::Instance(); lives to the end of the process.
// Setters ignore values outside their accepted sets, and every value while the options are locked.

#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_Singleton.h"
#include "cax/impl/cax_Enums.h"

class mut_MesherOptions : public omi_SingletonBase<mut_MesherOptions>, public mem_AllocationOperators {
public:
    mut_MesherOptions();

    void SetDefElemShape3D(cax_MeshTopology shape);     // TET, WEDGE, HEX, HEX_WEDGE
    void SetDefElemShape2D(cax_MeshTopology shape);     // TRI, QUAD, QUAD_TRI
    void SetDefElemShapeBndr3D(cax_MeshTopology shape); // TRI, QUAD, QUAD_TRI
    void SetDefQuadAlgorithm(cax_MeshAlgorithm algorithm);  // MEDIAL_AXIS, ADV_FRONT
    void SetDefTetAlgorithm(cax_MeshAlgorithm algorithm);   // OLD_TET_ALGORITHM, NEW_TET_ALGORITHM
    void SetDefAllowMapped(bool allow);
    void SetDefMinTransition(bool minimum);

    cax_MeshTopology GetDefElemShape3D() const { return m_defElemShape3D; }
    cax_MeshTopology GetDefElemShape2D() const { return m_defElemShape2D; }
    cax_MeshTopology GetDefElemShapeBndr3D() const { return m_defElemShapeBndr3D; }
    cax_MeshAlgorithm GetDefQuadAlgorithm() const { return m_defQuadAlgorithm; }
    cax_MeshAlgorithm GetDefTetAlgorithm() const { return m_defTetAlgorithm; }
    bool GetDefAllowMapped() const { return m_defAllowMapped; }
    bool GetDefMinTransition() const { return m_defMinTransition; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

private:
    cax_MeshTopology m_defElemShape3D;
    cax_MeshTopology m_defElemShape2D;
    cax_MeshTopology m_defElemShapeBndr3D;
    cax_MeshAlgorithm m_defQuadAlgorithm;
    cax_MeshAlgorithm m_defTetAlgorithm;
    bool m_defAllowMapped;
    bool m_defMinTransition;
    bool m_locked;
};
