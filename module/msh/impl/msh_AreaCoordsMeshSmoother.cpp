#include "msh/impl/msh_AreaCoordsMeshSmoother.h"

#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_Mesh2D.h"

msh_AreaCoordsMeshSmoother::msh_AreaCoordsMeshSmoother(const msh_Mesh2D* mesh) : gme_AreaCoordsMeshSmoother(mesh) {}

msh_AreaCoordsMeshSmoother::~msh_AreaCoordsMeshSmoother() = default;

namespace {

bool OnListedFace(const gml_CoedgeGI* coedge, const omi_BlkBitVect& faces) {
    const gml_FaceGI* face = coedge->GetFacePtr();
    return face && faces.Test(face->GetGCIndex());
}

// The coedge or one of its partners around the edge lies on a listed face. The ring is walked
// until it comes back to the coedge (or ends, on a broken ring).
bool EdgeTouchesListedFace(const gml_CoedgeGI* coedge, const omi_BlkBitVect& faces) {
    const gml_CoedgeGI* c = coedge;
    do {
        if (OnListedFace(c, faces)) return true;
        c = c->NextOnEdge();
    } while (c && c != coedge);
    return false;
}

}  // namespace

void msh_AreaCoordsMeshSmoother::SetNodeData(const omi_BlkBitVect& faces) {
    const auto* mesh = static_cast<const msh_Mesh2D*>(m_mesh);
    const msh_DiscreteCoedgeArray* coedges = mesh ? mesh->Dcel() : nullptr;
    if (coedges && !faces.IsEmpty()) {
        for (unsigned i = 0; i < coedges->NumDEntities(); ++i) {
            const auto* dc = static_cast<const msh_DiscreteCoedge*>(coedges->DEntity(i));
            if (!dc || !dc->GCoedge() || !EdgeTouchesListedFace(dc->GCoedge(), faces)) continue;
            const unsigned* nodes = dc->NodesIndices();
            for (unsigned k = 0; k < dc->NumNodes(); ++k)
                if (nodes[k] < NumNodes()) SetFixed(nodes[k], true);
        }
    }
    gme_AreaCoordsMeshSmoother::SetNodeData();
}
