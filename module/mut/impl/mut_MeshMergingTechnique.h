#pragma once

// How a mesh merger joins the meshes of neighbouring entities.
enum mut_MeshMergingTechnique {
    mut_TOP_BASED = 0,            // match nodes along shared vertices, coedges and faces
    mut_TOP_BASED_UNMATCHED = 1,  // match vertex nodes only; partners take over given numbers
    mut_REAL_SPACE = 2            // no topology: every input's nodes and elements side by side
};
