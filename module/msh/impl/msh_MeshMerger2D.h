#pragma once
// Joins surface meshes (one per geometric face) into one surface mesh or one structured side
// mesh: nodes on shared vertices and edges become one node; the discrete faces are copied, not
// matched across inputs.
#include "msh/impl/msh_MeshMerger.h"

class msh_Mesh2D;
class msh_SideMeshTrans;

class msh_MeshMerger2D : public msh_MeshMerger {
public:
    explicit msh_MeshMerger2D(double tolerance) : msh_MeshMerger(tolerance) {}
    msh_MeshMerger2D(const msh_MeshMerger2D& other) : msh_MeshMerger(other) {}
    ~msh_MeshMerger2D() override;

    // Technique 0: edge nodes matched by place (different element counts throw); 1: partner
    // coedges take over the numbers given; 2: real space; anything else: null. With sideMesh
    // the result is a msh_SideMeshUniform. Out of memory leaves as nex_OutOfMemoryException;
    // any other failure removes the transient attributes, frees the partial result and is
    // rethrown.
    msh_Mesh2D* MergeMeshes(const msh_Mesh2D* const* meshes, unsigned n, bool groupClasses, bool sideMesh,
                            mut_MeshMergingTechnique technique, bool keepMerged);
    // The merge with matched edge nodes that keeps only the vertex and coedge arrays; catches
    // nothing (the transient attributes are removed before a failure leaves).
    msh_Mesh2D* MergeMeshesNoNewDF(const msh_Mesh2D* const* meshes, unsigned n, bool groupClasses);

    // Meshes whose edges were meshed from shared mesher edges: the edge nodes are matched through
    // the parent mesher edge of their discrete mesher edges; the result keeps a coedge array only.
    // A mesher edge without parent throws mut_MesException; nothing is caught.
    msh_Mesh2D* MergeMeshes2DTransition(const msh_Mesh2D* const* meshes, unsigned n, bool groupClasses, bool sideMesh);
    // The same for structured side meshes: input coedges listed against their direction are
    // reversed first (and put back when the merge fails); ends of mesher edges are matched only
    // within one group.
    msh_SideMeshTrans* MergeSideMeshes2DTransition(const msh_SideMeshTrans* const* meshes, unsigned n,
                                                   bool groupClasses);

protected:
    void MergeVertices() override;
    void MergeCoedges(bool matchNodes) override;

private:
    msh_Mesh2D* MergeMeshesTopBased(const msh_Mesh* const* meshes, bool groupClasses, bool sideMesh, bool matchNodes,
                                    bool withFaces);
    void CopyFaces2D();
    void MergeMesherVertices();
    // The state of a transition merge (coedge array only) and, after its edge steps, the
    // remaining nodes and the element data handed out.
    void PrepareTransition(const msh_Mesh* const* meshes);
    void FinishTransition(bool groupClasses, msh_NodeData*& nodes, bme_ElementData*& elements);
    void MergeMesherEdges(bool sideMeshes = false);
};
