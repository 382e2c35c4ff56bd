#pragma once
// Helpers shared by the source files of aci_Coedge (not for use outside the module).

class curve;
class EDGE;
class FACE;
class SPAposition;
class SPAunit_vector;

namespace aci_coedge {

// The curve of the edge; null without an edge or without geometry.
const curve* CurveOf(const EDGE* edge);

// The outward normal of the face at a position near it.
SPAunit_vector FaceNormal(const FACE* f, const SPAposition& p);

}  // namespace aci_coedge
