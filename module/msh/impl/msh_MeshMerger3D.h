#pragma once
// Joins the solid meshes of neighbouring cells into one solid mesh: nodes on shared vertices,
// edges and faces become one node, each shared face keeps one discrete face per side, and a
// shared face whose meshes do not conform becomes an interface (incompatible basic shapes) or
// an error; the discrete cells come along when asked for.
#include "msh/impl/msh_MeshMerger.h"

class gml_CellGI;
class msh_Mesh3D;

class msh_MeshMerger3D : public msh_MeshMerger {
public:
    explicit msh_MeshMerger3D(double tolerance) : msh_MeshMerger(tolerance) {}
    msh_MeshMerger3D(const msh_MeshMerger3D& other) : msh_MeshMerger(other) {}
    ~msh_MeshMerger3D() override;

    // Technique 0: nodes matched along shared coedges and faces; 1: partners take over the
    // numbers given; 2: real space; anything else: null. `cells` (one per input, may be null)
    // is not read. Out of memory leaves as nex_OutOfMemoryException; any other failure removes
    // the transient attributes, frees the partial result and is rethrown.
    msh_Mesh3D* MergeMeshes(const msh_Mesh3D* const* meshes, const gml_CellGI* const* cells, unsigned n,
                            bool copyCells, bool groupClasses, mut_MeshMergingTechnique technique, bool keepMerged);

protected:
    void MergeVertices() override;
    void MergeCoedges(bool matchNodes) override;

private:
    msh_Mesh3D* MergeMeshesTopBased(const msh_Mesh* const* meshes, bool copyCells, bool groupClasses,
                                    bool matchNodes);
    // Each discrete face is paired with at most the first other input's face on its geometric face.
    void MergeFaces3D(bool matchNodes);
};
