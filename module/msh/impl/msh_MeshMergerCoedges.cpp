// The vertex and coedge steps of the topology-based merge: vertices on one geometric vertex
// become one node, and the coedges of the inputs on one geometric coedge are checked in pairs,
// their nodes merged and the result coedge built.

#include "msh/impl/msh_MeshMerger.h"

#include <algorithm>

#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMergerInternal.h"
#include "msh/impl/msh_NodeConnectivity.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_ThrowMes.h"

using namespace msh_merger;

// The first discrete vertex met on a geometric vertex supplies the result node and the result
// vertex; the others on it are reached through the attributes attached to the geometric vertex and
// are just mapped to that node. This runs before the coedge step, which then finds its end nodes
// numbered.
void msh_MeshMerger::MergeVertices() {
    AttachVertexAttribs();
    omi_BlkBitVect processed;
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteVertexArray* vertices = m_Inputs[i]->Dvl();
        for (unsigned j = 0; j < EntityCount(vertices); ++j) {
            const auto* v = static_cast<const msh_DiscreteVertex*>(vertices->DEntity(j));
            const gml_VertexGI* gv = v ? v->GVertex() : nullptr;
            if (!gv) continue;
            // Keyed by the geometric vertex and not by input, so vertices of later inputs on the
            // same place add no second result vertex.
            if (processed.Test(gv->GetGCIndex())) continue;
            processed.Set(gv->GetGCIndex());
            const unsigned node = v->NodeIndex();
            // A node that already has a number keeps it; a new result node is made just for a
            // negative entry.
            int result = _nodeMaps[i][node];
            if (result < 0) result = static_cast<int>(NewResultNode(i, node, ON_VERTEX, 0));
            auto* dv = v->IsPointSet() ? new msh_DiscreteVertex(static_cast<unsigned>(result), gv, v->RefPoint())
                                       : new msh_DiscreteVertex(static_cast<unsigned>(result), gv);
            if (v->ManuallyCreated()) dv->SetManuallyCreated(true);
            m_Dvl->Append(dv);
            // Partners on the same vertex take this number; the first input's position stands.
            for (msh_DiscreteEntityAttrib* a = msh_FindDiscreteEntityAttrib(gv); a; a = msh_NextDiscreteEntityAttrib(a)) {
                if (a->Entity() == v) continue;
                const auto* other = static_cast<const msh_DiscreteVertex*>(a->Entity());
                // If input 0's node 4 became result node 12, input 1's node 17 on the same vertex
                // maps to 12 as well.
                _nodeMaps[a->MeshIndex()][other->NodeIndex()] = result;
            }
        }
    }
    RemoveVertexAttribs();
}

// ---- coedges --------------------------------------------------------------------------------

void msh_MeshMerger::EnsureCoedgeBuffer(unsigned nodeCount) {
    // The buffer grows but does not shrink. The first 2 * nodeCount slots are reset to the
    // all-ones value, which MergeCoedgeNodes reads as "no number yet"; the extra half leaves room
    // for a partner that has mid nodes where this coedge has none. For 100 nodes the size becomes
    // 200.
    if (m_CoedgeBuffer.size() < 128) m_CoedgeBuffer.resize(128);
    if (2 * nodeCount > m_CoedgeBuffer.size()) m_CoedgeBuffer.resize(2 * nodeCount);
    std::fill(m_CoedgeBuffer.begin(), m_CoedgeBuffer.begin() + 2 * nodeCount, static_cast<unsigned>(-1));
}

bool msh_MeshMerger::SameDirection(const msh_DiscreteCoedge* a, const msh_DiscreteCoedge* b) {
    const gml_CoedgeGI* ga = a->GCoedge();
    const gml_CoedgeGI* gb = b->GCoedge();
    // On a closed edge both ends are the same vertex and tell nothing about direction, so the two
    // coedges count as running the same way.
    if (ga->StartVertex() == ga->EndVertex()) return true;
    return gb->StartVertex() == ga->StartVertex();
}

namespace {

// A discrete coedge's node list reversed by the two-part rule: the n+1 end nodes reversed, then
// the remaining (mid) nodes reversed apart.
std::vector<unsigned> ReversedCoedgeNodes(const unsigned* nodes, unsigned count, unsigned elements) {
    std::vector<unsigned> out(nodes, nodes + count);
    // With 2 elements the list 1 2 3 4 5 holds the ends 1 2 3 and the mid nodes 4 5, and becomes 3
    // 2 1 5 4. Reversing it as a whole would mix mid nodes with ends. The minimum covers lists
    // shorter than elements + 1.
    const unsigned ends = std::min(count, elements + 1);
    std::reverse(out.begin(), out.begin() + ends);
    std::reverse(out.begin() + ends, out.end());
    return out;
}

}  // namespace

// A result coedge on `source`'s geometric coedge over the given result nodes, the elements of
// `source` shifted by the input's offset, its codes and flags carried over.
static msh_DiscreteCoedge* NewResultCoedge(const msh_DiscreteCoedge* source, const msh_Mesh* input, unsigned offset,
                                           const unsigned* nodes) {
    // The presence of edge codes is what marks a coedge as boundary; it decides the constructor
    // and whether codes or the element sense are carried over.
    const bool boundary = source->EdgeCodes() != nullptr;
    auto* c = source->IsPointSet() ? new msh_DiscreteCoedge(source->GCoedge(), source->RefPoint(), boundary)
                                   : new msh_DiscreteCoedge(source->GCoedge(), boundary);
    const unsigned ne = source->NumElements();
    // The result coedge gets arrays of its own, so shifting the element indices leaves the input
    // untouched.
    auto* elements = CopyUnsigned(source->ElementsIndices(), ne);
    for (unsigned k = 0; k < ne; ++k) elements[k] += offset;
    c->SetDataMembers(source->NumNodes(), ne, CopyUnsigned(nodes, source->NumNodes()), elements);
    if (boundary) c->SetEdgeCodes(CopyCodes(source->EdgeCodes(), ne));
    if (!boundary && !source->ElemGeomSense()) c->SetElemGeomSense(false);
    if (source->ManuallyCreated()) {
        c->SetManuallyCreated(true);
        // The order is judged against the input mesh, because the source's node and element
        // indices refer to that mesh.
        if (!const_cast<msh_DiscreteCoedge*>(source)->IsOrdered(input)) c->SetOrderState(true, false);
    }
    return c;
}

// Gives the coedge's nodes their result numbers and appends the result coedge. As a second result,
// m_CoedgeBuffer holds those numbers in this coedge's node order, which the partner steps rely on.
// EnsureCoedgeBuffer must have been called for its node count.
void msh_MeshMerger::AddCoedge(unsigned input, const msh_DiscreteCoedge* a) {
    const unsigned count = a->NumNodes();
    const unsigned* nodes = a->NodesIndices();
    for (unsigned k = 0; k < count; ++k) {
        int r = _nodeMaps[input][nodes[k]];
        // Nodes numbered earlier, such as those on vertices, keep their number; the rest become
        // new edge nodes.
        if (r < 0) r = static_cast<int>(NewResultNode(input, nodes[k], ON_EDGE, 1));
        m_CoedgeBuffer[k] = static_cast<unsigned>(r);
    }
    m_Dcel->Append(NewResultCoedge(a, m_Inputs[input], m_ElemOffsets[input], m_CoedgeBuffer.data()));
}

// Decides whether two coedges can be matched node by node. Unequal element counts give false if
// either geometric coedge is marked tolerant and throw otherwise. On false the caller adds the
// partner with its own nodes.
bool msh_MeshMerger::CheckCoedgePair(unsigned inputA, const msh_DiscreteCoedge* a, unsigned inputB,
                                     const msh_DiscreteCoedge* b) {
    if (a->NumElements() != b->NumElements()) {
        if (_tolerantEdges.Test(a->GCoedge()->GetGCIndex()) || _tolerantEdges.Test(b->GCoedge()->GetGCIndex()))
            return false;
        mut_ThrowMesException("msh_MeshMerger: failed to merge meshes along edge", kSource, __LINE__);
    }
    // Nodes are matched by their place in the list, so both lists must be ordered along the edge.
    return const_cast<msh_DiscreteCoedge*>(a)->IsOrdered(m_Inputs[inputA]) &&
           const_cast<msh_DiscreteCoedge*>(b)->IsOrdered(m_Inputs[inputB]);
}

// Maps b's nodes to the result numbers that m_CoedgeBuffer holds in a's order. The two end nodes
// are just mapped, since the vertex step settled their place; nodes between them, and mid nodes,
// are also averaged into the result position.
void msh_MeshMerger::MergeCoedgeNodes(const msh_DiscreteCoedge* a, unsigned inputB, const msh_DiscreteCoedge* b) {
    if (a->NumElements() != b->NumElements())
        mut_ThrowMesException("msh_MeshMerger: failed to merge meshes along edge", kSource, __LINE__);
    const unsigned elems = b->NumElements();
    const unsigned count = b->NumNodes();
    const gml_GeometricComponent* edge = a->GCoedge();
    std::vector<int>& map = _nodeMaps[inputB];
    std::vector<unsigned> list(b->NodesIndices(), b->NodesIndices() + count);
    const bool same = SameDirection(a, b);
    if (!same && count == elems + 1) {
        // Opposite way, first order: ends swap, inner nodes mirror and are averaged.
        if (count == 0) return;
        // With the buffer 10 11 12 13 and b's nodes 20 21 22 23, node 20 maps to 13, 23 to 10, 21
        // to 12 and 22 to 11.
        map[list[0]] = static_cast<int>(m_CoedgeBuffer[count - 1]);
        map[list[count - 1]] = static_cast<int>(m_CoedgeBuffer[0]);
        for (unsigned k = 1; k + 1 < count; ++k) {
            const unsigned r = m_CoedgeBuffer[count - 1 - k];
            map[list[k]] = static_cast<int>(r);
            Average(r, inputB, list[k], edge);
        }
        return;
    }
    // Once reversed, entry k of b's list belongs to slot k of the buffer, and one loop serves both
    // directions.
    if (!same) list = ReversedCoedgeNodes(list.data(), count, elems);
    if (count == 0) return;
    map[list[0]] = static_cast<int>(m_CoedgeBuffer[0]);
    for (unsigned k = 1; k < count; ++k) {
        // The n+1 end nodes come first in the list, so index elems is the far vertex and not the
        // last entry when mid nodes follow.
        if (k == elems) {
            map[list[k]] = static_cast<int>(m_CoedgeBuffer[k]);
        } else if (m_CoedgeBuffer[k] == static_cast<unsigned>(-1)) {
            // Reached when b has mid nodes and a has none: with 2 elements a fills slots 0 to 2,
            // and b's slots 3 and 4 are empty. The new number is stored in the buffer so that
            // CopyPartnerCoedge and later partners use the same node.
            m_CoedgeBuffer[k] = NewResultNode(inputB, list[k], ON_EDGE, 1);
        } else {
            map[list[k]] = static_cast<int>(m_CoedgeBuffer[k]);
            Average(m_CoedgeBuffer[k], inputB, list[k], edge);
        }
    }
}

// Appends b's own result coedge over the numbers in m_CoedgeBuffer. These are in a's order, so
// they are turned round when b runs the other way, which keeps the nodes in step with b's element
// list.
void msh_MeshMerger::CopyPartnerCoedge(const msh_DiscreteCoedge* a, unsigned inputB, const msh_DiscreteCoedge* b) {
    const unsigned count = b->NumNodes();
    std::vector<unsigned> nodes(m_CoedgeBuffer.begin(), m_CoedgeBuffer.begin() + count);
    if (!SameDirection(a, b)) nodes = ReversedCoedgeNodes(nodes.data(), count, b->NumElements());
    m_Dcel->Append(NewResultCoedge(b, m_Inputs[inputB], m_ElemOffsets[inputB], nodes.data()));
}

// Adds each coedge not yet taken as a partner, then walks the geometric coedges around its edge
// and handles the discrete coedges that other inputs have on them. The buffer must hold a's
// numbers at the start of every partner, as MergeCoedgeNodes and CopyPartnerCoedge both read it.
void msh_MeshMerger::MergeCoedges(bool matchNodes) {
    AttachCoedgeAttribs();
    std::vector<std::vector<char>> processed(_numMeshes);
    for (unsigned i = 0; i < _numMeshes; ++i) processed[i].assign(EntityCount(m_Inputs[i]->Dcel()), 0);
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteCoedgeArray* coedges = m_Inputs[i]->Dcel();
        for (unsigned j = 0; j < EntityCount(coedges); ++j) {
            if (processed[i][j]) continue;
            auto* a = static_cast<msh_DiscreteCoedge*>(coedges->DEntity(j));
            if (!a || !a->GCoedge()) continue;
            EnsureCoedgeBuffer(a->NumNodes());
            AddCoedge(i, a);
            const gml_CoedgeGI* g = a->GCoedge();
            const gml_CoedgeGI* c = g;
            do {
                for (msh_DiscreteEntityAttrib* at = msh_FindDiscreteEntityAttrib(c); at;
                     at = msh_NextDiscreteEntityAttrib(at)) {
                    const unsigned e = static_cast<unsigned>(at->MeshIndex());
                    const unsigned jb = static_cast<unsigned>(at->EntityIndex());
                    // Another coedge of the same input is not a partner; it is added in its own
                    // turn.
                    if (at->Entity() == a || e == i || processed[e][jb]) continue;
                    auto* b = static_cast<msh_DiscreteCoedge*>(at->Entity());
                    processed[e][jb] = 1;
                    if (!matchNodes) {
                        CopyPartnerCoedge(a, e, b);
                    } else if (CheckCoedgePair(i, a, e, b)) {
                        MergeCoedgeNodes(a, e, b);
                        CopyPartnerCoedge(a, e, b);
                    } else {
                        // The pair cannot be matched, so b is added on its own and shares just the
                        // nodes that already have a number. AddCoedge overwrites the buffer while
                        // doing so.
                        EnsureCoedgeBuffer(b->NumNodes());
                        AddCoedge(e, b);
                        // Back to A's numbers for the partners that follow.
                        EnsureCoedgeBuffer(a->NumNodes());
                        for (unsigned k = 0; k < a->NumNodes(); ++k)
                            m_CoedgeBuffer[k] = static_cast<unsigned>(_nodeMaps[i][a->NodesIndices()[k]]);
                    }
                    if (_keepMergedEntities) {
                        KeepMerged(i, a);
                        KeepMerged(e, b);
                    }
                }
                // The walk ends on coming back to the starting coedge or on a null link, so an
                // edge with a single coedge passes through once.
                c = c->NextOnEdge();
            } while (c && c != g);
        }
    }
    RemoveCoedgeAttribs();
}

// Gives a separate number to each node that is still unmapped, as an internal node. It has to
// follow the steps for shared entities: run earlier, it would number the nodes on both sides of a
// shared edge separately.
void msh_MeshMerger::AddRemainingNodes() {
    for (unsigned i = 0; i < _numMeshes; ++i)
        for (unsigned k = 0; k < _nodeMaps[i].size(); ++k)
            if (_nodeMaps[i][k] < 0) NewResultNode(i, k, INTERNAL, 0);
}
