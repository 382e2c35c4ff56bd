#pragma once
// msh_Mesh3D: a mesh of solid elements in cells. Persistent (800:13, class version 800, over
// msh_Mesh 800:9) with no attributes of its own.
#include "msh/impl/msh_Mesh.h"

class gml_CellGI;

class msh_Mesh3D : public msh_Mesh {
public:
    msh_Mesh3D(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
               bme_ElementClass** classes, const gsl_Matrix* transform);
    msh_Mesh3D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform);
    msh_Mesh3D(const msh_Mesh3D& other);
    explicit msh_Mesh3D(const cls_ReadVisitor& visitor);
    msh_Mesh3D& operator=(const msh_Mesh3D& other);
    ~msh_Mesh3D() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    const cls_Uid& Mesh3DUid() const { return m_Uid; }

    // --- association of a cell meshed as child cells of a mid-point subdivision with the cell
    // itself: vertices, coedges and faces onto their parents, one discrete cell, node types (with
    // the nodes newly on a face projected onto it). Failures are mut_MesException; a throw leaves
    // the arrays of the earlier steps replaced and the current one unchanged.
    void SetOrgDiscreteEntMPS(const gml_CellGI* cell);
    // The steps; each rebuilds its array whole and replaces the mesh's.
    void MapVerticesToOriginal();
    // As the surface mesh does, the partner chain searched after the coedge and also on the
    // same edge.
    void MapCoedgesToOriginal();
    // The discrete faces of the children of each parent face joined into one (at most 19), each
    // bounding the cell.
    void MapFacesToOriginal(const gml_CellGI* cell);
    void SetSingleDiscreteCell(const gml_CellGI* cell);
    void SetNodeTypesAndProject();

    static constexpr std::uint32_t TypeId() { return 0x0320000Du; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_Uid m_Uid;
};
