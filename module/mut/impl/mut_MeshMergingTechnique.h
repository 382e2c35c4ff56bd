#pragma once

// How a mesh merger joins the meshes of neighbouring entities. The underlying type is fixed so
// that a value outside the three (from a caller's integer) stays representable and the mergers'
// range checks can refuse it.
enum mut_MeshMergingTechnique : int {
    mut_TOP_BASED = 0,            // match nodes along shared vertices, coedges and faces
    mut_TOP_BASED_UNMATCHED = 1,  // match vertex nodes only; partners take over given numbers
    mut_REAL_SPACE = 2            // no topology: every input's nodes and elements side by side
};
