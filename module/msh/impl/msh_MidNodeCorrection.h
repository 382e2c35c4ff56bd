#pragma once
// The last step of a mesh merge: the mid-side nodes of second-order elements next to merged
// nodes are put back on the straight midpoint of their edge (then onto the geometric face or
// edge they lie on), and the moves that leave an element bad are undone.
class msh_Mesh;

class msh_MidNodeCorrection {
public:
    // mergeCounts holds one count per node of the mesh (count entries; nodes beyond count
    // count as unmerged). A node with a count above 1 was merged from several inputs. Only the
    // mid nodes listed by the mesh's boundary discrete coedges and non-preview discrete faces are
    // touched. An element is bad when the solver checks of its type fail it, or, when its type
    // has none, when it is inverted. Returns the number of mid nodes left moved.
    static unsigned Correct(msh_Mesh& mesh, const unsigned* mergeCounts, unsigned count);
};
