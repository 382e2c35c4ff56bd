#pragma once
// Moves the mid-side nodes of the element edges that leave chosen geometric entities (a crack
// front, say) to a fixed fraction of the edge, then puts the moved nodes back onto the geometry:
// along the curve on geometric edges, projected onto the surface on geometric faces. Mid-side
// nodes inside the mesh keep the straight-line position.
#include "gme/impl/gme_MidNodePosController.h"

class gml_GeometricComponent;
class msh_Mesh;
template <class T>
class omu_ObjVarray;

class msh_MidNodePosController : public gme_MidNodePosController {
public:
    explicit msh_MidNodePosController(msh_Mesh* mesh);

    // The nodes of the entities' discrete entities are the chosen ones; entities without one (and
    // cells) add nothing.
    void RelocateMidNodes(const omu_ObjVarray<gml_GeometricComponent>& entities, double fraction) const;
};
