// Basic smoothing of one face and the vertex swaps that both methods share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_Exception.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"
#include "msh/impl/msh_SmootherChains.h"
#include "mut/impl/mut_MesException.h"

namespace {

constexpr const char* kSource = "msh/impl/msh_Smoother";

// The result stays squared. The passes compare these values with each other to find the largest
// move, so no square root is needed. The differences are formed in double and narrowed to float at
// the end.
float SquaredDistance(const float* a, const gsl_Point& b) {
    const double dx = a[0] - b.X(), dy = a[1] - b.Y(), dz = a[2] - b.Z();
    return static_cast<float>(dx * dx + dy * dy + dz * dz);
}

// Squared distance in the parameter plane. Callers that use it as a ratio test must square their
// factor too.
float ParamDistance2(const float* a, float u, float v) {
    const float du = a[0] - u, dv = a[1] - v;
    return du * du + dv * dv;
}

// The density of the coedge when it was created by the user, else null.
dns_EdgeDensity* UserDensity(const msh_DiscreteCoedge* coedge) {
    // A null coedge, or one without a geometric coedge, ends in null here, so callers may pass
    // either without checking first.
    dns_EdgeDensity* density = coedge && coedge->GCoedge() ? dns_GetDensity(coedge->GCoedge()) : nullptr;
    return density && density->SeedCreator() == USER_CREATOR ? density : nullptr;
}

// A missing density counts as not locked.
bool IsLocked(const dns_EdgeDensity* density) {
    return density && (density->EDStatus() == SEED_FIXED || density->SystemFixed());
}

}  // namespace

// ------------------------------------------------------------------------------ discrete copies

msh_Smoother::DiscreteCopies msh_Smoother::TakeDiscreteCopies(const msh_Mesh* mesh) {
    // The caller owns the two copies and must finish with either RestoreDiscreteCopies or
    // DropDiscreteCopies. An array the mesh lacks leaves its pointer null, and both of those
    // methods accept that.
    DiscreteCopies copies;
    if (mesh->Dvl()) copies.vertices = new msh_DiscreteVertexArray(*mesh->Dvl());
    if (mesh->Dcel()) copies.coedges = new msh_DiscreteCoedgeArray(*mesh->Dcel());
    return copies;
}

// Writes each chain's element count into the density of its geometric coedge. SwapVertex changes
// these counts as it goes, so putting the chains back without this step would leave the densities
// describing swaps that no longer exist.
void msh_Smoother::SyncDensityCounts(const msh_DiscreteCoedgeArray* coedges) {
    if (!coedges) return;
    for (unsigned i = 0; i < coedges->NumDEntities(); ++i) {
        const msh_DiscreteCoedge* coedge = coedges->GetDiscreteCoedge(i);
        dns_EdgeDensity* density = coedge && coedge->GCoedge() ? dns_GetDensity(coedge->GCoedge()) : nullptr;
        if (density) density->SetIntproNumElem(static_cast<int>(coedge->NumElements()));
    }
}

// The density counts are taken from the copies, which hold the state before the swaps. The
// pointers are cleared at the end because the mesh now refers to these arrays, and a later
// DropDiscreteCopies would otherwise delete them.
void msh_Smoother::RestoreDiscreteCopies(const msh_Mesh* mesh, DiscreteCopies& copies) {
    auto* writable = const_cast<msh_Mesh*>(mesh);
    SyncDensityCounts(copies.coedges);
    // Setting a null copy over a present array would lose it: only arrays that were copied go back.
    if (copies.vertices) writable->SetDvl(copies.vertices);
    if (copies.coedges) writable->SetDcel(copies.coedges);
    copies.vertices = nullptr;
    copies.coedges = nullptr;
}

// Used when the swaps are kept. Deleting a null pointer does nothing, and clearing the pointers
// makes a second call harmless.
void msh_Smoother::DropDiscreteCopies(DiscreteCopies& copies) {
    delete copies.vertices;
    delete copies.coedges;
    copies.vertices = nullptr;
    copies.coedges = nullptr;
}

// ------------------------------------------------------------------------------ face membership

bool msh_Smoother::IsFaceNode(const msh_DiscreteFace* face, unsigned node) const {
    // The marks are cached for one face at a time. Repeated queries for the same face cost one
    // array read; a change of face rebuilds the marks, and a change in the node count resizes the
    // whole array.
    if (face != m_MarkedFace || m_FaceMarks.size() != m_NodeCount) {
        if (m_FaceMarks.size() != m_NodeCount) {
            m_FaceMarks.assign(m_NodeCount, 0);
        } else if (m_MarkedFace) {
            // Clearing just the previous face's nodes keeps a change of face proportional to the
            // two faces' sizes instead of to the whole mesh.
            for (unsigned k = 0; k < m_MarkedFace->NumNodes(); ++k)
                if (m_MarkedFace->NodesIndices()[k] < m_NodeCount) m_FaceMarks[m_MarkedFace->NodesIndices()[k]] = 0;
        }
        for (unsigned k = 0; k < face->NumNodes(); ++k)
            if (face->NodesIndices()[k] < m_NodeCount) m_FaceMarks[face->NodesIndices()[k]] = 1;
        m_MarkedFace = face;
    }
    // A node index beyond the node count is answered with false instead of being read.
    return node < m_NodeCount && m_FaceMarks[node] != 0;
}

// ------------------------------------------------------------------------------ basic face pass

void msh_Smoother::SetFaceNodeParams(const msh_Mesh* mesh, const msh_NodeData& work, const msh_DiscreteFace* face,
                                     bool inPlaneXY) {
    (void)mesh;
    const msh_NodeData* records = &work;  // the mesh's node records as the call found them
    const gml_FaceGI* gface = face->GFace();
    const unsigned* nodes = face->NodesIndices();
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = nodes[k];
        // Node indices at or past m_NodeCount have no smoothing record, so the loops over nodes in
        // these methods skip them.
        if (n >= m_NodeCount) continue;
        msh_SmoothNode& rec = m_Nodes[n];
        float xyz[3] = {0, 0, 0};
        work.GetNodalCoord(n, xyz);
        const msh_Node* record = records && static_cast<int>(n) < records->NumNodeRecords() ? &records->GetNode(n)
                                                                                          : nullptr;
        const bool internal = record && record->nodeType == INTERNAL;
        // In the plane the parameters are simply x and y, so no surface inversion is needed and z
        // is forced to zero in both the parameters and the position.
        if (inPlaneXY) {
            rec.param[0] = xyz[0];
            rec.param[1] = xyz[1];
            rec.param[2] = 0;
            rec.position[0] = xyz[0];
            rec.position[1] = xyz[1];
            rec.position[2] = 0;
            if (internal) {
                rec.nodeType = INTERNAL;
                rec.role = msh_SmoothNode::kFree;
            }
        } else {
            // Stored parameters are taken when an internal node has them, which avoids inverting
            // the surface. Other nodes get theirs from their coordinates, and their role is left
            // as it was.
            if (internal && record->paramSet) {
                rec.param[0] = record->paramX;
                rec.param[1] = record->paramY;
                rec.nodeType = INTERNAL;
                rec.role = msh_SmoothNode::kFree;
            } else {
                float u = 0, v = 0;
                ParamsOfPoint(gface, false, gsl_Point(xyz[0], xyz[1], xyz[2]), u, v);
                rec.param[0] = u;
                rec.param[1] = v;
            }
            rec.param[2] = 0;
            rec.position[0] = xyz[0];
            rec.position[1] = xyz[1];
            rec.position[2] = xyz[2];
        }
        // Keeps the starting parameters beside the working ones, which the passes overwrite.
        rec.savedParam[0] = rec.param[0];
        rec.savedParam[1] = rec.param[1];
    }
}

// Runs one face as a transaction: load parameters, copy the discrete arrays, smooth, then test.
// The copies must be taken before DoBasicSmoothing2D, because vertex swaps edit the mesh's own
// chains and vertices even though the mesh is passed as const.
void msh_Smoother::BasicSmoothing(const msh_Mesh* mesh, msh_NodeData& work, msh_DiscreteFace* face,
                                  gme_MeshQualityEvaluator& evaluator) {
    const bool inPlaneXY = IsFaceIn2DSpace(face->GFace());
    SetFaceNodeParams(mesh, work, face, inPlaneXY);
    SetNodesForAreaSmoothing(mesh, face);
    // What a refusal (or an interrupt) must put back: the discrete arrays, and the roles and
    // anchors that the face's vertex swaps changed in the working records.
    DiscreteCopies copies = TakeDiscreteCopies(mesh);
    const std::vector<SavedRole> before = SaveFaceRecords(face);
    try {
        DoBasicSmoothing2D(mesh, face, inPlaneXY, work);
    } catch (...) {
        RestoreDiscreteCopies(mesh, copies);
        throw;
    }
    // On acceptance the swapped arrays stay in the mesh, the moved nodes are written back, and the
    // copies are no longer needed.
    if (FaceTest(work, face, evaluator)) {
        WriteBackFace(mesh, work, face);
        DropDiscreteCopies(copies);
        return;
    }
    // The arrays go back first, then the node records. ResetFaceNodes clears the pointers into the
    // arrays that this call has just replaced.
    RestoreDiscreteCopies(mesh, copies);
    ResetFaceNodes(mesh, work, face, before);
}

std::vector<msh_Smoother::SavedRole> msh_Smoother::SaveFaceRecords(const msh_DiscreteFace* face) const {
    // Only swaps change roles, and only those of vertex and edge nodes.
    std::vector<SavedRole> saved;
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = face->NodesIndices()[k];
        // IsVertexMovable may also turn a vertex node into a fixed one during the passes. Since
        // the role is saved beforehand, that change is undone on refusal as well.
        if (n < m_NodeCount && (m_Nodes[n].role == msh_SmoothNode::kVertex || m_Nodes[n].role == msh_SmoothNode::kEdge))
            saved.push_back({n, m_Nodes[n].role, m_Nodes[n].nodeType});
    }
    return saved;
}

void msh_Smoother::ResetFaceNodes(const msh_Mesh* mesh, msh_NodeData& work, const msh_DiscreteFace* face,
                                  const std::vector<SavedRole>& before) {
    // A refused face leaves no trace: its nodes take the mesh's coordinates again (a later face
    // that shares them must not write this face's moves back), and the vertex and edge nodes
    // their roles from before the swaps.
    const bme_NodeData& meshNodes = mesh->GetNodeData();
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = face->NodesIndices()[k];
        if (n >= m_NodeCount) continue;
        float xyz[3];
        // The working coordinates are overwritten only when the mesh can supply the node, so xyz
        // is not used unfilled.
        if (meshNodes.GetNodalCoord(n, xyz)) work.SetNodalCoord(n, xyz[0], xyz[1], xyz[2]);
        m_Nodes[n].moved = false;
    }
    for (const SavedRole& r : before) {
        msh_SmoothNode& rec = m_Nodes[r.node];
        rec.role = r.role;
        rec.nodeType = r.nodeType;
        // The anchor and coedge pointers may refer to discrete entities from the replaced arrays,
        // so they are cleared, not restored. That is why SavedRole carries just the role and the
        // node type.
        rec.anchor = nullptr;
        rec.coedge1 = nullptr;
        rec.coedge2 = nullptr;
    }
}

// Gathers what the passes need about the face once, so that they share one record: its coedges,
// its vertices, the surface data and the tolerance.
void msh_Smoother::DoBasicSmoothing2D(const msh_Mesh* mesh, msh_DiscreteFace* face, bool inPlaneXY,
                                      msh_NodeData& work) {
    msh_FaceData record;
    record.face = face;
    const gml_FaceGI* gface = face->GFace();
    SetFaceCoedges(mesh, gface, record.coedges);
    SetFaceVertices(mesh, gface, record.vertices, record.vertexCoedges);
    SetSurfaceData(gface, inPlaneXY, record.surface);
    // The passes read the plane flag from the surface data, not from a parameter of their own, so
    // it has to be set before they start.
    record.surface.inPlaneXY = inPlaneXY;
    record.faceTolerance = FaceTolerance(gface);
    BasicSmoothing2D(mesh, record, work);
}

// Each pass goes from the most constrained nodes to the least: vertices, then edge nodes, then
// free nodes. New coordinates go into the working data at once, so the later steps of a pass work
// with the boundary as the earlier ones left it.
void msh_Smoother::BasicSmoothing2D(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work) {
    m_Tolerance = static_cast<float>(record.faceTolerance);
    for (unsigned pass = 0; pass < m_MaxPasses; ++pass) {
        // Polled between passes, when no swap is half done. If it throws, BasicSmoothing puts the
        // discrete arrays back before passing the exception on.
        PollInterrupt();
        // Reset for each pass, since the stopping test concerns the latest pass alone. If nothing
        // moves it stays 0, and the loop ends for any positive tolerance.
        float largest = 0;
        if (m_MoveVertices) BasicSmoothing2DFromVertices(mesh, record, work, largest);
        if (m_MoveAlongEdges) BasicSmoothing2DAlongEdges(mesh, record, work, largest);
        BasicSmoothing2DFree(mesh, record, work, largest);
        if (largest < m_Tolerance) break;
    }
}

void msh_Smoother::BasicSmoothing2DFree(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                        float& largestMove) {
    const msh_DiscreteFace* face = record.face;
    const gml_FaceGI* gface = face->GFace();
    const bme_ElementData& elements = mesh->GetElementData();
    const unsigned* counts = m_Connectivity.NeighbourCounts();
    const unsigned* nodes = face->NodesIndices();
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = nodes[k];
        if (n >= m_NodeCount) continue;
        msh_SmoothNode& rec = m_Nodes[n];
        // Vertex, edge and fixed nodes are left to the other steps or stay put. A node without
        // neighbours has nothing to be averaged from.
        if (rec.role != msh_SmoothNode::kFree || !counts || counts[n] == 0) continue;
        float u = rec.param[0], v = rec.param[1];
        // u and v go in as the current parameters and come out as the smoothed ones. On failure
        // the record has not been touched yet, so the node simply keeps its place.
        if (!EvaluateSmoothedPos2D(elements, work, n, record.surface, u, v)) continue;
        rec.param[0] = u;
        rec.param[1] = v;
        gsl_Point p;
        // The new position is evaluated from the parameters, so on a curved face the node stays on
        // the surface instead of drifting off it.
        PointAtParams(gface, record.surface.inPlaneXY, u, v, p);
        float old[3] = {0, 0, 0};
        work.GetNodalCoord(n, old);
        rec.moved = true;
        work.SetNodalCoord(n, static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
        const float moved = SquaredDistance(old, p);
        if (moved > largestMove) largestMove = moved;
    }
}

// Moves the inner nodes of each chain. The smoothed parameters may lie off the edge, so they are
// projected back onto it before anything is stored.
void msh_Smoother::BasicSmoothing2DAlongEdges(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                              float& largestMove) {
    (void)mesh;
    const msh_DiscreteFace* face = record.face;
    const gml_FaceGI* gface = face->GFace();
    const bool inPlaneXY = record.surface.inPlaneXY;
    const unsigned* counts = m_Connectivity.NeighbourCounts();
    for (msh_DiscreteCoedge* coedge : record.coedges) {
        const gml_CoedgeGI* gcoedge = coedge->GCoedge();
        const dns_EdgeDensity* density = gcoedge ? dns_GetDensity(gcoedge) : nullptr;
        // A coedge with no density, or with a fixed one, keeps its nodes where they are.
        if (!density || density->EDStatus() == SEED_FIXED) continue;
        bool biased = false;
        const double ratio = BiasRatio(gcoedge, biased);
        const double step = StepLimit(gcoedge);
        const unsigned corners = msh_ChainCorners(*coedge);
        const unsigned* chain = coedge->NodesIndices();
        // The two chain ends belong to vertices and are left out, which also guarantees that
        // chain[k - 1] and chain[k + 1] exist. With 5 corners, k runs over 1, 2 and 3. With fewer
        // than 3 corners the loop does not run.
        for (unsigned k = 1; k + 1 < corners; ++k) {
            const unsigned n = chain[k];
            if (n >= m_NodeCount || !counts || counts[n] == 0) continue;
            msh_SmoothNode& rec = m_Nodes[n];
            if (rec.role != msh_SmoothNode::kEdge) continue;
            float u = rec.param[0], v = rec.param[1];
            if (!EvaluateSmoothedPos2DAtEdge(face, gcoedge, inPlaneXY, biased, ratio, n, chain[k - 1], chain[k + 1],
                                             record.surface, u, v))
                continue;
            // The node's own anchor takes precedence. SwapVertex sets it to the coedge that gained
            // the node, and the coedge being walked serves when there is none.
            const msh_DiscreteCoedge* anchor = rec.AnchorCoedge() ? rec.AnchorCoedge() : coedge;
            gsl_Point foot;
            double t = 0;
            if (!ProjectOntoEdge(gface, anchor->GCoedge(), inPlaneXY, n, u, v, step, foot, t)) continue;
            // The parameters are taken from the foot point, not from the smoothed u and v, so that
            // they agree with the coordinates stored below.
            ParamsOfPoint(gface, inPlaneXY, foot, rec.param[0], rec.param[1]);
            float old[3] = {0, 0, 0};
            work.GetNodalCoord(n, old);
            rec.moved = true;
            work.SetNodalCoord(n, static_cast<float>(foot.X()), static_cast<float>(foot.Y()),
                               static_cast<float>(foot.Z()));
            const float moved = SquaredDistance(old, foot);
            if (moved > largestMove) largestMove = moved;
        }
    }
}

// A vertex node does not slide by itself, as the geometric vertex cannot move. Instead the node
// moves along an adjacent edge and its chain neighbour takes over the vertex position. Every test
// comes before SwapVertex, so a rejected candidate leaves the chains unchanged.
void msh_Smoother::BasicSmoothing2DFromVertices(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                                float& largestMove) {
    const msh_DiscreteFace* face = record.face;
    const gml_FaceGI* gface = face->GFace();
    const bool inPlaneXY = record.surface.inPlaneXY;
    const bme_ElementData& elements = mesh->GetElementData();
    for (msh_DiscreteVertex* dvertex : record.vertices) {
        // Read again on each pass, because SwapVertex gives the discrete vertex another node.
        const unsigned vnode = dvertex->NodeIndex();
        if (vnode >= m_NodeCount || !IsVertexMovable(gface, vnode)) continue;
        msh_SmoothNode& vrec = m_Nodes[vnode];
        float u = vrec.param[0], v = vrec.param[1];
        if (!VertexCandidate(elements, work, vnode, record.surface, u, v)) continue;
        float tu = 0, tv = 0;
        gsl_Point foot;
        int which = 0;
        if (!VertexTarget(gface, inPlaneXY, vnode, u, v, tu, tv, foot, which)) continue;
        const bool two = vrec.coedge2 != nullptr;
        msh_DiscreteCoedge* gaining = which == 2 ? vrec.coedge2 : vrec.coedge1;
        // With two coedges, the one that holds the target gains an element and the other loses
        // one. If which is 2, coedge2 gains and coedge1 loses. On a closed edge with a single
        // coedge, both names stand for that coedge, which is how SwapVertex recognises the case.
        msh_DiscreteCoedge* losing = two ? (which == 2 ? vrec.coedge1 : vrec.coedge2) : vrec.coedge1;
        // A single closed edge keeps its element count through a swap, so the seed test matters
        // only for two coedges.
        if (two && !SeedTestAllowsSwap(losing, gaining)) continue;
        const unsigned neighbour = SwapNeighbour(vnode, losing, two);
        if (neighbour >= m_NodeCount) continue;
        // Both sides of the test below are squared, so the factor 2.25 means 1.5 times the
        // distance. With the neighbour 2 away (squared 4), the target must be more than 3 away
        // (squared 9).
        msh_SmoothNode& nrec = m_Nodes[neighbour];
        // The target must lie well beyond the neighbour that takes the vertex.
        if (!(ParamDistance2(vrec.param, tu, tv) > 2.25f * ParamDistance2(vrec.param, nrec.param[0], nrec.param[1])))
            continue;
        float old[3] = {0, 0, 0};
        work.GetNodalCoord(vnode, old);
        SwapVertex(mesh, vnode, neighbour, losing, gaining);
        // The neighbour must take the vertex's parameters before these are overwritten with the
        // target. The old coordinates were read above for the same reason.
        nrec.param[0] = vrec.param[0];
        nrec.param[1] = vrec.param[1];
        vrec.param[0] = tu;
        vrec.param[1] = tv;
        vrec.moved = true;
        nrec.moved = true;
        work.SetNodalCoord(vnode, static_cast<float>(foot.X()), static_cast<float>(foot.Y()),
                           static_cast<float>(foot.Z()));
        work.SetNodalCoord(neighbour, old[0], old[1], old[2]);
        const float moved = SquaredDistance(old, foot);
        if (moved > largestMove) largestMove = moved;
    }
}

bool msh_Smoother::VertexCandidate(const bme_ElementData& elements, const msh_NodeData& work, unsigned node,
                                   const msh_SurfaceData& surface, float& u, float& v) {
    // The free-node rule, as if the vertex node were free.
    msh_SmoothNode& rec = m_Nodes[node];
    const int role = rec.role;
    // The role is changed just for the evaluation and is put back on both the normal and the
    // throwing path. Otherwise BasicSmoothing2DFree would treat the vertex node as free and pull
    // it off the vertex.
    rec.role = msh_SmoothNode::kFree;
    bool found = false;
    try {
        found = EvaluateSmoothedPos2D(elements, work, node, surface, u, v);
    } catch (...) {
        rec.role = role;
        throw;
    }
    rec.role = role;
    return found;
}

// ------------------------------------------------------------------------------ vertex swaps

bool msh_Smoother::IsVertexMovable(const gml_FaceGI* face, unsigned node) {
    // This query can change the record. Refusals that rest on the geometry or on a fixed user
    // density set the role to kFixed, so later passes stop at the first test. Refusals due to
    // neighbour count, other faces or spacing leave the role alone, and the vertex is tried again
    // in the next pass.
    msh_SmoothNode& rec = m_Nodes[node];
    if (rec.role != msh_SmoothNode::kVertex) return false;
    // A vertex with a single coedge passes without the density, face and angle tests below.
    if (!rec.coedge2) return true;
    const unsigned* counts = m_Connectivity.NeighbourCounts();
    const unsigned neighbours = counts ? counts[node] : 0;
    if (neighbours == 2 || neighbours > 4) return false;
    const msh_DiscreteCoedge* coedges[2] = {rec.coedge1, rec.coedge2};
    for (const msh_DiscreteCoedge* c : coedges) {
        const dns_EdgeDensity* density = UserDensity(c);
        if (density && density->EDStatus() == SEED_FIXED) {
            rec.role = msh_SmoothNode::kFixed;
            return false;
        }
    }
    for (const msh_DiscreteCoedge* c : coedges) {
        const gml_CoedgeGI* g = c->GCoedge();
        if (!g) return false;
        // Walks the coedges that share this edge until the ring closes or ends. If one lies on
        // another face, the swap is refused, since changing the edge's element count would affect
        // that face too.
        for (const gml_CoedgeGI* p = g->NextOnEdge(); p && p != g; p = p->NextOnEdge())
            if (p->GetFacePtr() != face) return false;
    }
    const msh_DiscreteVertex* dvertex = rec.AnchorVertex();
    const gml_VertexGI* vertex = dvertex ? dvertex->GVertex() : nullptr;
    const gml_CoedgeGI* reference = nullptr;
    // The angle needs the coedge that starts at this vertex. The geometric coedges are known to be
    // non-null here because the loop above returned otherwise.
    if (vertex && rec.coedge1->GCoedge()->StartVertex() == vertex)
        reference = rec.coedge1->GCoedge();
    else if (vertex && rec.coedge2->GCoedge()->StartVertex() == vertex)
        reference = rec.coedge2->GCoedge();
    if (!reference) {
        rec.role = msh_SmoothNode::kFixed;
        return false;
    }
    // Balanced spacing along the two coedges: nothing to gain from a swap this time.
    const unsigned p1 = msh_ChainNeighbourAtEnd(*rec.coedge1, node);
    const unsigned p2 = msh_ChainNeighbourAtEnd(*rec.coedge2, node);
    // The limit of 1.5 applies to squared distances, so it is a length ratio of about 1.22.
    // Spacings of 1.0 and 1.2 give 1.00 and 1.44 and return here; 1.0 and 1.3 give 1.00 and 1.69
    // and go on to the angle test.
    if (p1 < m_NodeCount && p2 < m_NodeCount) {
        const float d1 = ParamDistance2(rec.param, m_Nodes[p1].param[0], m_Nodes[p1].param[1]);
        const float d2 = ParamDistance2(rec.param, m_Nodes[p2].param[0], m_Nodes[p2].param[1]);
        const float larger = std::max(d1, d2), smaller = std::min(d1, d2);
        if (d1 != d2 && larger < 1.5f * smaller) return false;
    }
    double angle = 0;
    try {
        angle = gml_GetMaterialAngle(*vertex, *reference, *face) * 180.0 / M_PI;
    } catch (const nex_Exception&) {
        angle = 0;  // no normal near the vertex: treated as a corner that must stay
    }
    // A straight boundary has 180 degrees, so only a fairly flat vertex may give up its node. A
    // right-angled corner at 90 is fixed, and so is the 0 set after an exception.
    if (angle > 120.0 && angle < 216.0) return true;
    rec.role = msh_SmoothNode::kFixed;
    return false;
}

bool msh_Smoother::VertexTarget(const gml_FaceGI* face, bool inPlaneXY, unsigned node, float u, float v,
                                float& targetU, float& targetV, gsl_Point& foot, int& which) const {
    // Projects the candidate point onto each coedge and keeps the foot nearest to the vertex in
    // parameter space. The outputs are meaningful only when the result is true.
    const msh_SmoothNode& rec = m_Nodes[node];
    gsl_Point current, candidate;
    PointAtParams(face, inPlaneXY, rec.param[0], rec.param[1], current);
    PointAtParams(face, inPlaneXY, u, v, candidate);
    bool found = false;
    float bestDistance = 0;
    const msh_DiscreteCoedge* coedges[2] = {rec.coedge1, rec.coedge2};
    for (int i = 0; i < 2; ++i) {
        const gml_CoedgeGI* g = coedges[i] ? coedges[i]->GCoedge() : nullptr;
        if (!g) continue;
        gsl_Point p;
        double t = 0;
        if (!g->FootParam(candidate, current, p, t, true)) continue;
        gsl_Point range;
        g->ParameterRange(range);
        // The range may run in either direction, hence the min and max.
        const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
        const double eps = (hi - lo) / 1e7;
        // A foot at an end of the edge would put the node on a vertex again. For a range of 0 to
        // 10, eps is 0.000001, and feet within that distance of 0 or 10 are dropped.
        if (t < lo || t > hi || std::fabs(t - lo) <= eps || std::fabs(t - hi) <= eps) continue;
        float pu = 0, pv = 0;
        ParamsOfPoint(face, inPlaneXY, p, pu, pv);
        const float d = ParamDistance2(rec.param, pu, pv);
        // The strict comparison lets the first coedge win a tie.
        if (!found || d < bestDistance) {
            found = true;
            bestDistance = d;
            targetU = pu;
            targetV = pv;
            foot = p;
            which = i + 1;
        }
    }
    return found;
}

// Decides whether one element may pass from the losing to the gaining coedge without working
// against the counts the user asked for. Densities not created by the user impose no such count.
bool msh_Smoother::SeedTestAllowsSwap(const msh_DiscreteCoedge* losing, const msh_DiscreteCoedge* gaining) {
    const dns_EdgeDensity* lost = losing && losing->GCoedge() ? dns_GetDensity(losing->GCoedge()) : nullptr;
    // The last element of a coedge cannot be given away.
    if (lost && lost->IntproNumElem() == 1) return false;
    int score = 0;
    if (const dns_EdgeDensity* user = UserDensity(losing)) {
        if (IsLocked(user)) return false;
        if (user->EDStatus() == SEED_FINER && user->NumElem() == user->IntproNumElem()) return false;
        // The score is -1 when the losing coedge has more elements than requested, 1 when it does
        // not, and 0 without a user density. With 5 requested, 6 present gives -1 and 5 present
        // gives 1.
        score = static_cast<unsigned>(std::max(user->NumElem(), 0)) < losing->NumElements() ? -1 : 1;
    }
    const dns_EdgeDensity* gained = UserDensity(gaining);
    if (!gained) return score <= 0;
    if (IsLocked(gained)) return false;
    // A gaining coedge short of its requested count takes the element whatever the score. One that
    // already has enough takes it only from a coedge with a surplus: if it wants 8 and has 8, the
    // score must be -1.
    if (gaining->NumElements() < static_cast<unsigned>(std::max(gained->NumElem(), 0))) return true;
    return score == -1;
}

unsigned msh_Smoother::SwapNeighbour(unsigned node, const msh_DiscreteCoedge* losing, bool twoCoedges) const {
    const unsigned corners = msh_ChainCorners(*losing);
    const unsigned* chain = losing->NodesIndices();
    if (twoCoedges) {
        if (corners >= 2 && chain[0] == node) return chain[1];
        if (corners >= 2 && chain[corners - 1] == node) return chain[corners - 2];
        mut_MesException(atr_String("msh_Smoother: Discrete Enitities corrupted"), false).Throw(kSource, __LINE__);
    }
    // Too short a chain has no usable neighbour. The value returned fails the caller's range
    // check, so the vertex is skipped.
    if (corners < 3) return ~0u;
    // A closed edge: the neighbour on the side of the coedge's parameter range that the vertex
    // node does not share with the second chain node.
    const gml_CoedgeGI* g = losing->GCoedge();
    if (g && chain[1] < m_NodeCount) {
        gsl_Point range;
        g->ParameterRange(range);
        // Tells which half of the parameter range a node lies in. The vertex of a closed edge sits
        // at both ends of the range, and its evaluated parameter picks one. For a range of 0 to
        // 10, a vertex at 10 and chain[1] at 1 differ, so chain[1] is returned; a vertex at 0
        // matches it, so the other side is taken.
        const auto nearStart = [&](unsigned n) {
            const float* xyz = m_Nodes[n].position;
            const double t = g->EvaluateParameter(gsl_Point(xyz[0], xyz[1], xyz[2]));
            return std::fabs(t - range.X()) < std::fabs(range.Y() - t);
        };
        if (nearStart(node) != nearStart(chain[1])) return chain[1];
    }
    // The chain may or may not repeat its first node at the end. Both 7, 3, 5, 7 and 7, 3, 5 give
    // 5.
    return chain[corners - 1] == chain[0] ? chain[corners - 2] : chain[corners - 1];
}

// Exchanges the roles of the two nodes in the chains, the discrete vertex and the node records;
// parameters and coordinates are left to the caller. If the losing chain is v, n, a and the
// gaining one is b, v, they become n, a and b, v, n.
void msh_Smoother::SwapVertex(const msh_Mesh* mesh, unsigned node, unsigned neighbour, msh_DiscreteCoedge* losing,
                              msh_DiscreteCoedge* gaining) {
    const msh_DiscreteCoedgeArray* all = mesh->Dcel();
    // Finds the other discrete coedges on the same geometric edge. They must change together with
    // the given one, or the chains along that edge would disagree.
    const auto partners = [&](const msh_DiscreteCoedge* of) {
        std::vector<msh_DiscreteCoedge*> out;
        const gml_CoedgeGI* g = of->GCoedge();
        if (!all || !g) return out;
        for (unsigned i = 0; i < all->NumDEntities(); ++i) {
            msh_DiscreteCoedge* c = all->GetDiscreteCoedge(i);
            if (c && c != of && c->GCoedge() && c->GCoedge() != g && c->GCoedge()->SameEdge(g)) out.push_back(c);
        }
        return out;
    };
    msh_SmoothNode& vrec = m_Nodes[node];
    msh_SmoothNode& nrec = m_Nodes[neighbour];
    // Fetched now because the anchor of this record is overwritten below, before the neighbour
    // receives it.
    auto* dvertex = const_cast<msh_DiscreteVertex*>(vrec.AnchorVertex());
    const bool two = losing != gaining;
    if (two) {
        // Checked before anything changes.
        const unsigned corners = msh_ChainCorners(*losing);
        const unsigned* chain = losing->NodesIndices();
        const bool front = corners >= 2 && chain[0] == node;
        if (!front && !(corners >= 2 && chain[corners - 1] == node))
            mut_MesException(atr_String("msh_Smoother: Discrete Enitities corrupted"), false).Throw(kSource, __LINE__);
        const unsigned ne = losing->NumElements();
        // The element and edge code at the vacated end are read before RemoveEndNode shortens the
        // chain, since the gaining chain needs them. With 4 elements the index is 0 at the front
        // and 3 at the back.
        const unsigned at = front ? 0 : ne - 1;
        const unsigned element = ne ? losing->ElementsIndices()[at] : 0;
        const signed char code = ne && losing->EdgeCodes() ? losing->EdgeCodes()[at] : 0;
        std::vector<msh_DiscreteCoedge*> losers = partners(losing);
        losers.insert(losers.begin(), losing);
        for (msh_DiscreteCoedge* c : losers)
            if (msh_ChainHasEnd(*c, node)) c->RemoveEndNode(node);
        // Updated at once, because SeedTestAllowsSwap reads this count for the next vertex in the
        // same pass.
        if (dns_EdgeDensity* d = losing->GCoedge() ? dns_GetDensity(losing->GCoedge()) : nullptr)
            d->SetIntproNumElem(static_cast<int>(losing->NumElements()));
        std::vector<msh_DiscreteCoedge*> gainers = partners(gaining);
        gainers.insert(gainers.begin(), gaining);
        for (msh_DiscreteCoedge* c : gainers)
            if (msh_ChainHasEnd(*c, node)) c->AddEndNode(node, neighbour, element, code);
        if (dns_EdgeDensity* d = gaining->GCoedge() ? dns_GetDensity(gaining->GCoedge()) : nullptr)
            d->SetIntproNumElem(static_cast<int>(gaining->NumElements()));
    } else {
        // On a closed edge the vertex just shifts to the next node of the same chain, so no
        // element changes hands and the density counts stay as they are.
        std::vector<msh_DiscreteCoedge*> on = partners(losing);
        on.insert(on.begin(), losing);
        for (msh_DiscreteCoedge* c : on)
            if (msh_ChainHasEnd(*c, node)) c->MoveVertexNode(node, neighbour);
    }
    if (dvertex) dvertex->SetNodeIndex(neighbour);
    vrec.anchor = gaining;
    vrec.nodeType = ON_EDGE;
    vrec.role = msh_SmoothNode::kEdge;
    vrec.coedge1 = nullptr;
    vrec.coedge2 = nullptr;
    nrec.anchor = dvertex;
    nrec.nodeType = ON_VERTEX;
    nrec.role = msh_SmoothNode::kVertex;
    nrec.coedge1 = gaining;
    // The new vertex node keeps both coedges, so it can be swapped again in a later pass. A null
    // second coedge marks the closed edge for IsVertexMovable and BasicSmoothing2DFromVertices.
    nrec.coedge2 = two ? losing : nullptr;
}
