/*
 * Turns the chosen components into a node set, lets the base class make the straight-line move and
 * report which nodes it moved, and then works that moved set down: coedges first, faces second. A
 * node is struck off the set once it has been placed, so a position found on a curve is not
 * overwritten later by a projection onto a neighbouring surface. What is left in the set at the
 * end keeps the position the base class gave it.
 */
#include "msh/impl/msh_MidNodePosController.h"

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_NodeData.h"
#include "app/gsl/gsl_Point.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"

namespace {

// A null entity adds nothing, so callers can pass on the result of a lookup that found none.
void AddNodes(bme_FEMNodeList& set, const msh_DiscreteEntity* de) {
    if (!de) return;
    for (unsigned i = 0; i < de->NumNodes(); ++i) set.Set(de->NodesIndices()[i]);
}

bool Position(const bme_NodeData& nodes, unsigned node, gsl_Point& p) {
    float xyz[3];
    if (!nodes.GetNodalCoord(node, xyz)) return false;
    p = gsl_Point(xyz[0], xyz[1], xyz[2]);
    return true;
}

}  // namespace

msh_MidNodePosController::msh_MidNodePosController(msh_Mesh* mesh) : gme_MidNodePosController(mesh) {}

void msh_MidNodePosController::RelocateMidNodes(const omu_ObjVarray<gml_GeometricComponent>& entities,
                                                double fraction) const {
    // The constructor accepts only an msh_Mesh, which is what makes this downcast valid.
    auto* mesh = static_cast<msh_Mesh*>(m_mesh);
    bme_FEMNodeList tips(mesh);
    for (int k = 0; k < entities.length(); ++k) {
        const gml_GeometricComponent* gc = entities.at(k);
        if (!gc) continue;
        switch (gc->CompType()) {
            case COEDGE_TYPE:
                if (mesh->Dcel()) AddNodes(tips, mesh->Dcel()->GetDiscreteEdge(static_cast<const gml_CoedgeGI*>(gc)));
                break;
            case FACE_TYPE:
                if (mesh->Dfl()) AddNodes(tips, mesh->Dfl()->FindDFace(static_cast<const gml_FaceGI*>(gc)));
                break;
            case VERTEX_TYPE:
                if (mesh->Dvl())
                    AddNodes(tips, mesh->Dvl()->GetDiscreteVertex(static_cast<const gml_VertexGI*>(gc)));
                break;
            default:
                break;
        }
    }
    bme_FEMNodeList moved(mesh), tipsAndCoincident(mesh);
    gme_MidNodePosController::RelocateMidNodes(tips, fraction, moved, tipsAndCoincident);
    // Leaving here keeps an unchanged mesh from being opened for modification and invalidated.
    if (moved.IsEmpty()) return;

    bme_NodeData& nodes = mesh->GetNodeDataToModify();
    if (msh_DiscreteCoedgeArray* dcel = mesh->Dcel())
        for (unsigned c = 0; c < dcel->NumDEntities(); ++c) {
            const msh_DiscreteCoedge* dc = dcel->GetDiscreteCoedge(c);
            if (!dc || !dc->GCoedge()) continue;
            const unsigned ne = dc->NumElements();
            // A chain lists its ne + 1 corner nodes first and then its mid nodes, one per element.
            // With ne = 3 the corners are entries 0 to 3 and the mids entries 4 to 6, so element 1
            // has corners 1 and 2 and mid 5. A chain of at most ne + 1 nodes has no mids to place.
            if (dc->NumNodes() <= ne + 1) continue;
            const unsigned* chain = dc->NodesIndices();
            for (unsigned k = 0; k < ne && ne + 1 + k < dc->NumNodes(); ++k) {
                const unsigned mid = chain[ne + 1 + k];
                if (!moved.Test(mid)) continue;
                gsl_Point a, b;
                if (!Position(nodes, chain[k], a) || !Position(nodes, chain[k + 1], b)) continue;
                double t1 = dc->GCoedge()->EvaluateParameter(a);
                double t2 = dc->GCoedge()->EvaluateParameter(b);
                // A closed chain starts and ends at one node, whose parameter the position alone
                // cannot tell: take the ends of the range there.
                if (chain[0] == chain[ne]) {
                    gsl_Point range;
                    dc->GCoedge()->ParameterRange(range);
                    if (k == 0) t1 = range.X();
                    if (k + 1 == ne) t2 = range.Y();
                }
                // The fraction is measured in curve parameter from the chosen end, and from
                // chain[k] when both ends are chosen. With t1 = 2, t2 = 6 and a fraction of 0.25
                // the result is 3 if chain[k] is chosen and 5 otherwise.
                const double t = tipsAndCoincident.Test(chain[k]) ? t1 + fraction * (t2 - t1) : t2 + fraction * (t1 - t2);
                gsl_Point p;
                dc->GCoedge()->EvaluatePosition(p, t);
                nodes.SetNodalCoord(mid, float(p.X()), float(p.Y()), float(p.Z()));
                moved.Reset(mid);
            }
        }
    auto* mshNodes = dynamic_cast<msh_NodeData*>(&nodes);
    if (msh_DiscreteFaceArray* dfl = mesh->Dfl(); dfl && mshNodes)
        for (unsigned f = 0; f < dfl->NumDEntities() && !moved.IsEmpty(); ++f) {
            const auto* df = static_cast<const msh_DiscreteFace*>(dfl->DEntity(f));
            if (!df || !df->GFace()) continue;
            for (unsigned i = 0; i < df->NumNodes(); ++i) {
                const unsigned node = df->NodesIndices()[i];
                if (!moved.Test(node)) continue;
                // This overload projects the node whatever its kind is, and it also recomputes the
                // surface parameters that the move made stale.
                mshNodes->ProjectNodesOntoSurface(*df->GFace(), node, true);
                moved.Reset(node);
            }
        }
    mesh->InvalidateMeshData();
}
