#pragma once
// msh_MeshBuilder: a new first-order surface mesh (msh_Mesh2D) made of faces of a mesh associated
// with geometry: the element faces that one discrete face holds on a geometric face, or what was
// picked in the viewer (surface elements, faces of solid elements, whole geometric faces). Every
// collected face becomes one linear shell element on its corner nodes ("S4R" for four corners,
// "S3" for three; the quadrilaterals are numbered first); mid-side nodes are left out. The
// association is carried over: discrete vertices, faces and coedges are rebuilt in the new
// numbering, and what cannot be carried is left out.
//
// The node and element maps of the base (source index -> new index, -1 none, -2 for a mid-side
// node) are made anew by every build. The two flags persist from build to build.

#include "gme/impl/gme_MeshBuilder.h"

class bme_FEMElemList;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;
class msh_DiscreteCoedgeArray;
class msh_DiscreteFace;
class msh_DiscreteVertexArray;
class msh_Mesh;
class msh_Mesh2D;
class msh_NodeData;
class omi_BlkBitVect;

class msh_MeshBuilder : public gme_MeshBuilder {
public:
    msh_MeshBuilder();
    msh_MeshBuilder(const msh_MeshBuilder&) = delete;
    msh_MeshBuilder& operator=(const msh_MeshBuilder&) = delete;
    ~msh_MeshBuilder() override;

    // The mesh of the discrete face of `face` bounding `cell` (else any discrete face of the face);
    // the caller owns it. Null without a discrete-face list or a discrete face for the face.
    msh_Mesh2D* BuildBoundaryMesh1stOrder(const msh_Mesh& mesh, const gml_FaceGI* face, const gml_CellGI* cell);
    // The mesh of the picks (elements, element faces and geometric faces of the part's evaluated
    // geometry); the caller owns it. Null when nothing usable was picked.
    msh_Mesh2D* BuildMesh2DFirstOrder(const ftr_PrimaryObject* part, const gml_CellGI* cell, const msh_Mesh& mesh,
                                      const gdy_CompositeHitSet* picks);
    using gme_MeshBuilder::BuildMesh2DFirstOrder;

    // Some build took picked elements or element faces (never cleared).
    bool PickedElements() const { return m_PickedElements; }
    // Some build met a vertex or coedge of a carried face without a usable discrete entity in the
    // source mesh (never cleared).
    bool IncompleteAssociation() const { return m_IncompleteAssociation; }

private:
    class Build;
    bool m_PickedElements = false;
    bool m_IncompleteAssociation = false;
};
