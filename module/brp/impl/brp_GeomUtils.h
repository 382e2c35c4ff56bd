#pragma once
// Side-dependent neighbours of the geometric model's components, for picks and meshes that name
// one side of a face or coedge by the viewer's side values (gdy_SurfType: 106 and 107 the two
// sides, any other value none in particular).

class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;

// The cell on the given side of a face: for a double-sided face, side 107 gives the front cell of
// an aligned face (the back cell otherwise) and side 106 the back cell of an aligned face (the
// front cell otherwise); every other case the back cell. Null for a null face.
gml_CellGI* brp_GetNeighborCell(const gml_FaceGI* face, int side);

// Of a coedge and its partner on the same edge, the one on the given side. The coedge itself in
// three-dimensional models, for a single coedge and without a partner. Partners on one face are
// told apart by the coedge's parameter direction; otherwise a point just off the coedge's middle,
// across its tangent in the xy plane, decides by which face contains it (three tries with a
// shrinking step, then the coedge).
const gml_CoedgeGI* brp_GetPartnerCoedge(const gml_CoedgeGI* coedge, int side);
