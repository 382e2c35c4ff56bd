#pragma once
// The second-order form of a part's associated mesh, as the solvers take it: the mesh base's
// order conversion gives every element a mid-side node on each edge (shared between neighbours),
// the ten-node tetrahedra are named C3D10 (the deck's standard solid), and the mid-side nodes of
// the surface elements on each part face are projected onto that face. A projected node that
// would leave a tetrahedron with a Jacobian of zero or below at one of its corners or mid-side
// nodes goes back to its straight edge's middle, so the mesh stays valid for the solver.
class msh_Mesh;
class gml_GeometricModel;

struct mwr_SecondOrderFacts {
    int midNodes = 0;   // added by the conversion
    int projected = 0;  // moved onto their faces
    int keptStraight = 0;  // put back, their move would have turned a tetrahedron
};

// Throws mwr_Error when the conversion fails (the mesh is then as it was).
mwr_SecondOrderFacts mwr_ToSecondOrder(msh_Mesh& mesh, const gml_GeometricModel& model);
