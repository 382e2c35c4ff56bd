#pragma once
// msh_Mesh2D: a mesh of surface elements on faces. Over msh_Mesh it keeps the dimension of the
// space the mesh lies in and adds the surface operations: orientation against the face, element
// areas and the element at a node. Persistent (800:12, class version 800, over msh_Mesh 800:9):
// "spaceDim". The structured side meshes derive from it and are stored as it.
#include "msh/impl/msh_Mesh.h"

class gml_CoedgeGI;
class gml_FaceGI;
class msh_DiscreteCoedge;
class msh_DiscreteCoedgeArray;

class msh_Mesh2D : public msh_Mesh {
public:
    msh_Mesh2D(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
               bme_ElementClass** classes, const gsl_Matrix* transform, signed char spaceDim);
    msh_Mesh2D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform,
               signed char spaceDim);
    msh_Mesh2D(const msh_Mesh2D& other);
    explicit msh_Mesh2D(const cls_ReadVisitor& visitor);
    // Assigns the msh_Mesh part only (the space dimension stays).
    msh_Mesh2D& operator=(const msh_Mesh2D& other);
    ~msh_Mesh2D() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    signed char SpaceDim() const { return m_SpaceDim; }
    void SetSpaceDim(signed char dim) { m_SpaceDim = dim; }
    const cls_Uid& Mesh2DUid() const { return m_Uid; }

    // The first element (class order, then element order) whose connectivity holds the node, as a
    // global index; `local` receives the node's position in it. mut_MesException when none does.
    unsigned GetElementIDAtNode(unsigned node, unsigned& local) const;
    // Turns every element over, and the edge codes of the discrete coedges with them.
    void InvertOrientation();
    // The same for the elements whose flag is set (one flag per element).
    void InvertOrientation(const bool* flags);
    // Makes a first-order quadrilateral mesh face the way the face's normal does, judged by its
    // first element; with checkAxis a mesh whose first element faces +z or -z is decided without
    // the face. Other meshes, degenerate or non-convex first elements are left alone.
    void SetConsistentOrientation(const gml_FaceGI* face, bool checkAxis);
    // One area (or squared area) per element in global order, in a new array from mem_Malloc that
    // the caller frees; null for a mesh without elements.
    double* GetElemAreas(bool squared) const;

    // --- association of a face meshed piecewise (through child coedges, or as child faces of a
    // mid-point subdivision) with the face itself. Failures are mut_MesException; a throw leaves
    // the arrays of the earlier steps replaced and the current one unchanged.
    // Vertices to their parents, coedges joined per face coedge, one discrete face, node types.
    void AssociateWithFace(const gml_FaceGI* face);
    // Vertices and coedges to their parents, one discrete face, node types.
    void SetOrgDiscreteEntMPS(const gml_FaceGI* face);
    // One joined discrete coedge per parent coedge of the discrete coedges, in a new array that
    // the caller owns; the mesh is not changed.
    msh_DiscreteCoedgeArray* BuildOrgDiscrtEdgesFromChildren() const;

    // The steps. Each rebuilds its array whole and replaces the mesh's.
    // A discrete vertex on the parent of each discrete vertex's vertex; the others are dropped.
    void MapVerticesToOriginal();
    // Each discrete coedge onto its coedge's parent (two children joined); those without a parent
    // are dropped.
    void MapCoedgesToOriginal();
    // One discrete coedge per coedge of the face from the discrete coedges on it or its children;
    // a face coedge without one must be the seam partner of one that has one.
    void AssociateCoedgesWithFace(const gml_FaceGI* face);
    // One domain discrete face of the face holding every node and element.
    void SetSingleDiscreteFace(const gml_FaceGI* face);
    // Every node INTERNAL, then ON_EDGE on the discrete coedges and ON_VERTEX on the vertices.
    void SetBoundaryNodeTypes();
    // Joins the chains of `count` discrete coedges into one discrete coedge of the target,
    // appended to `array`; false (nothing appended) when they do not form the target's chain.
    bool SetDiscreteCoedgeFromChildren(const gml_CoedgeGI* target, msh_DiscreteCoedge* const* coedges,
                                       unsigned count, msh_DiscreteCoedgeArray& array) const;
    bool JoinOpenChain(const gml_CoedgeGI* target, msh_DiscreteCoedge* const* coedges, unsigned count,
                       msh_DiscreteCoedgeArray& array) const;
    bool JoinClosedChain(const gml_CoedgeGI* target, msh_DiscreteCoedge* const* coedges, unsigned count,
                         msh_DiscreteCoedgeArray& array) const;
    // The same discrete coedges in head-to-tail order of their coedges, in a new mem_Malloc array.
    static msh_DiscreteCoedge** OrderCoedgeChain(msh_DiscreteCoedge* const* coedges, unsigned count);
    // The parent of the coedge, else the parent of the first coedge around its edge that has one.
    static const gml_CoedgeGI* ParentCoedgeOf(const msh_DiscreteCoedge& coedge);

    static constexpr std::uint32_t TypeId() { return 0x0320000Cu; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    signed char m_SpaceDim = 3;
    cls_Uid m_Uid;
};
