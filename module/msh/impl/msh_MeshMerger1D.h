#pragma once
// Joins one-dimensional meshes (line elements on edges) into one: the nodes on geometric
// vertices shared by several inputs become one node; every input keeps its own inner edge nodes
// and its discrete coedges.
#include "msh/impl/msh_MeshMerger.h"

class msh_Mesh1D;

class msh_MeshMerger1D : public msh_MeshMerger {
public:
    explicit msh_MeshMerger1D(double tolerance) : msh_MeshMerger(tolerance) {}
    msh_MeshMerger1D(const msh_MeshMerger1D& other) : msh_MeshMerger(other) {}
    ~msh_MeshMerger1D() override;

    // Technique 0 or 1: merged on shared vertices; 2: real space; anything else: null. Nothing is
    // caught: failures, out of memory included, reach the caller as thrown.
    msh_Mesh1D* MergeMeshes(const msh_Mesh1D* const* meshes, int n, bool groupClasses,
                            mut_MeshMergingTechnique technique);

private:
    msh_Mesh1D* MergeMeshesTopBased(const msh_Mesh* const* meshes, bool groupClasses);
    msh_Mesh1D* MergeMeshesRealSpace1D(const msh_Mesh* const* meshes, bool groupClasses);
};
