#pragma once
// The sides of faces and coedges as the viewer names them (gdy_SurfType 106 and 107): the cell
// next to a face on a side, and which of a coedge and its partner lies on a side.
#include "app/gdy/gdy_CompositeHit.h"

class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;

// For a double-sided face, the front cell when the side is 107 and the face is aligned or the
// side is 106 and it is not, else the back cell; for any other face the back cell. Null for a
// null face.
const gml_CellGI* brp_GetNeighborCell(const gml_FaceGI* face, gdy_SurfType side);

// The coedge on the given side among a coedge and its partner on the same edge: the coedge itself
// when it is single or has no partner. When the partner bounds another face, a point just off the
// coedge's midpoint, across its tangent in the xy plane (to the other side for 107), decides:
// outside the coedge's face gives the partner, inside it but outside the partner's face the
// coedge, inside both retries closer (three tries), then the coedge. On one face: the partner
// for 106 on a coedge running with increasing parameter or 107 on one running against it.
const gml_CoedgeGI* brp_GetPartnerCoedge(const gml_CoedgeGI* coedge, gdy_SurfType side);
