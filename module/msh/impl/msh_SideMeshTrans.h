#pragma once
// msh_SideMeshTrans: a side mesh with a transition pattern. Beside the mesh it owns a second node
// store whose two parameters per node are the node's s and t, and reduces them to the distinct s
// values and the distinct t values (within 1e-8), giving each node its column (s index, MS) and
// row (t index, MT). Stored as its msh_Mesh2D (the parametric store and the tables are not
// stored).
#include <memory>

#include "msh/impl/msh_Mesh2D.h"

class msh_SideMeshTrans : public msh_Mesh2D {
public:
    // Space dimension 3; no parametric nodes, no tables.
    msh_SideMeshTrans(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform);
    // The mesh copy with its own copy of the parametric nodes; no tables.
    msh_SideMeshTrans(const msh_SideMeshTrans& other);
    ~msh_SideMeshTrans() override;

    // Takes the store over, deleting the one it replaces.
    void SetParamNodes(msh_NodeData* nodes);
    const msh_NodeData* ParamNodes() const { return m_ParamNodes.get(); }
    // Rebuilds the tables from the parametric nodes of every mesh node. mut_MesException (tables
    // left empty) when the store holds fewer records than the mesh has nodes.
    void SetST();

    const unsigned* MS() const { return m_MS.get(); }
    const unsigned* MT() const { return m_MT.get(); }
    unsigned NS() const { return m_NS; }
    unsigned Nt() const { return m_Nt; }
    const float* S() const { return m_S.get(); }
    const float* T() const { return m_T.get(); }

private:
    void FreeTables();
    void GetSTCoords(unsigned count, float* s, float* t) const;

    std::unique_ptr<msh_NodeData> m_ParamNodes;
    std::unique_ptr<unsigned[]> m_MS;
    std::unique_ptr<unsigned[]> m_MT;
    unsigned m_NS = 0;
    unsigned m_Nt = 0;
    std::unique_ptr<float[]> m_S;
    std::unique_ptr<float[]> m_T;
};
