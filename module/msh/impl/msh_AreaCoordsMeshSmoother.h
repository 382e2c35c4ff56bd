#pragma once
// The area-coordinate smoother of the mesh base run on a face mesh associated with geometry: the
// nodes of the discrete coedges on chosen faces (or whose partner coedges lie on one) are held
// fixed, every other node follows the moved nodes at its area coordinates.
#include "gme/impl/gme_AreaCoordsMeshSmoother.h"

class msh_Mesh2D;
class omi_BlkBitVect;

class msh_AreaCoordsMeshSmoother : public gme_AreaCoordsMeshSmoother {
public:
    explicit msh_AreaCoordsMeshSmoother(const msh_Mesh2D* mesh);
    ~msh_AreaCoordsMeshSmoother() override;

    using gme_AreaCoordsMeshSmoother::SetNodeData;
    // Fixes every node of each discrete coedge whose coedge, or one of its partners around the
    // edge, lies on a face of the set (by component index), then prepares the free nodes.
    virtual void SetNodeData(const omi_BlkBitVect& faces);
};
