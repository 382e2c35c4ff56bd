// The pieces the dimension-specific mergers share: their preparation of a merge, the vertex and
// coedge steps without the order checks of the generic merge, and the hand-over of the result
// arrays.
#include <algorithm>
#include <vector>

#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMerger.h"
#include "msh/impl/msh_NodeData.h"

namespace {

// Merges the vertices and coedges of several meshes into new result arrays and gives those arrays
// to the result mesh. PrepareSubclassMerge has to run first, because it stores the inputs, sizes
// the node maps and creates the arrays that the two merge steps fill. Both steps attach attributes
// to the geometry, follow them from an entity of one mesh to its partners in others, and remove
// them at the end. HandOverArrays comes last, since it clears the members that the steps test
// before working.
unsigned CountOf(const msh_DiscreteEntityArray* array) { return array ? array->NumDEntities() : 0u; }

}  // namespace

void msh_MeshMerger::PrepareSubclassMerge(const msh_Mesh* const* meshes, bool keptLists) {
    m_Inputs = meshes;
    m_Faces = nullptr;
    _nodeMaps.assign(_numMeshes, {});
    m_ElemOffsets.assign(_numMeshes, 0u);
    unsigned nodes = 0, vertices = 0, coedges = 0, faces = 0, cells = 0, elements = 0;
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_Mesh* m = meshes[i];
        // Stored before the add, so it is the element total of the meshes before this one: meshes
        // of 10, 20 and 5 elements get offsets 0, 10 and 30.
        m_ElemOffsets[i] = elements;
        elements += m->GetElementData().GetNumElems();
        // The -1 stands for a node without a result node; MergeVerticesEach takes any value from 0
        // up as already merged.
        _nodeMaps[i].assign(m->GetNodeData().GetNumNodes(), -1);
        nodes += m->GetNodeData().GetNumNodes();
        vertices += CountOf(m->Dvl());
        coedges += CountOf(m->Dcel());
        faces += CountOf(m->Dfl());
        cells += CountOf(m->Dcl());
    }
    if (keptLists && _keepMergedEntities) {
        for (msh_DiscreteEntityArray*& kept : _mergedEntities)
            if (kept) {
                // Lists left by an earlier merge must go before the assign below, which would
                // overwrite the pointers without freeing them.
                kept->ReleaseEntities(false);
                delete kept;
                kept = nullptr;
            }
        _mergedEntities.assign(_numMeshes, nullptr);
        for (unsigned i = 0; i < _numMeshes; ++i)
            _mergedEntities[i] = new msh_DiscreteEntityArray(CountOf(meshes[i]->Dcel()) + CountOf(meshes[i]->Dfl()));
    }
    _mergeCounts.clear();
    _mergeCounts.reserve(nodes);
    m_ResultNodes = new msh_NodeData(nodes, 2.0);
    // A total of zero leaves the pointer null, which is what makes the vertex and coedge steps
    // return at once.
    m_Dvl = vertices ? new msh_DiscreteVertexArray(vertices) : nullptr;
    m_Dcel = coedges ? new msh_DiscreteCoedgeArray(coedges) : nullptr;
    m_Dfl = nullptr;
    m_Dcl = nullptr;
    m_Interfaces = nullptr;
    if (faces && cells) {
        m_Dcl = new msh_DiscreteCellArray(cells);
        // With cells present the face array starts with room to spare, 14 places for 10 faces;
        // without cells it gets the exact total.
        m_Dfl = new msh_DiscreteFaceArray(static_cast<unsigned>(1.4 * faces));
        m_Interfaces = new msh_InterfaceList(16);
    } else if (faces) {
        m_Dfl = new msh_DiscreteFaceArray(faces);
    }
    m_ElemRenumber.clear();
    m_RemovedElements.clear();
}

void msh_MeshMerger::HandOverArrays(msh_Mesh* result) {
    if (m_Dvl) result->SetDvl(m_Dvl);
    if (m_Dcel) result->SetDcel(m_Dcel);
    if (m_Dfl) result->SetDfl(m_Dfl);
    if (m_Dcl) result->SetDcl(m_Dcl);
    // Cleared so that the merger no longer refers to arrays the result now has, and a second call
    // passes nothing on.
    m_Dvl = nullptr;
    m_Dcel = nullptr;
    m_Dfl = nullptr;
    m_Dcl = nullptr;
}

void msh_MeshMerger::MergeVerticesEach() {
    if (!m_Dvl) return;
    AttachVertexAttribs();
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteVertexArray* vertices = m_Inputs[i]->Dvl();
        if (!vertices) continue;
        for (unsigned j = 0; j < vertices->NumDEntities(); ++j) {
            auto* v = static_cast<msh_DiscreteVertex*>(vertices->DEntity(j));
            // An entry from 0 up means an earlier vertex already gave this node its result node,
            // so no second one is made.
            if (!v || v->NodeIndex() >= _nodeMaps[i].size() || _nodeMaps[i][v->NodeIndex()] >= 0) continue;
            const unsigned r = NewResultNode(i, v->NodeIndex(), ON_VERTEX, 0);
            _nodeMaps[i][v->NodeIndex()] = static_cast<int>(r);
            m_Dvl->Append(new msh_DiscreteVertex(r, v->GVertex()));
            if (!v->GVertex()) continue;
            for (msh_DiscreteEntityAttrib* at = msh_FindDiscreteEntityAttrib(v->GVertex()); at;
                 at = msh_NextDiscreteEntityAttrib(at)) {
                // If node 4 of mesh 0 and node 9 of mesh 1 sit on one geometric vertex, node 4
                // creates r and entry 9 of mesh 1 is set to r here; the test above then skips that
                // vertex when mesh 1 has its turn.
                auto* other = static_cast<msh_DiscreteVertex*>(at->Entity());
                const auto e = static_cast<unsigned>(at->MeshIndex());
                if (other == v || e >= _numMeshes || other->NodeIndex() >= _nodeMaps[e].size()) continue;
                _nodeMaps[e][other->NodeIndex()] = static_cast<int>(r);
            }
        }
    }
    RemoveVertexAttribs();
}

void msh_MeshMerger::MergeCoedgesPartners(bool matchNodes, bool visitOwn) {
    if (!m_Dcel) return;
    AttachCoedgeAttribs();
    std::vector<std::vector<char>> processed(_numMeshes);
    // One flag for each discrete coedge, so that one copied as a partner is not added again in its
    // own turn.
    for (unsigned i = 0; i < _numMeshes; ++i) processed[i].assign(CountOf(m_Inputs[i]->Dcel()), 0);
    for (unsigned i = 0; i < _numMeshes; ++i) {
        const msh_DiscreteCoedgeArray* coedges = m_Inputs[i]->Dcel();
        if (!coedges) continue;
        for (unsigned j = 0; j < coedges->NumDEntities(); ++j) {
            auto* a = static_cast<msh_DiscreteCoedge*>(coedges->DEntity(j));
            if (!a || processed[i][j]) continue;
            processed[i][j] = 1;
            EnsureCoedgeBuffer(a->NumNodes());
            std::fill(m_CoedgeBuffer.begin(), m_CoedgeBuffer.begin() + 2 * a->NumNodes(), ~0u);
            AddCoedge(i, a);
            const gml_CoedgeGI* g = a->GCoedge();
            if (!g) continue;
            bool keptA = false;
            // Without visitOwn the walk starts at the next coedge, and an edge whose ring is just
            // g has nothing to visit. With it, g comes first and the break below ends the round.
            const gml_CoedgeGI* start = visitOwn ? g : g->NextOnEdge();
            for (const gml_CoedgeGI* c = start; c && !(c == g && start != g);) {
                for (msh_DiscreteEntityAttrib* at = msh_FindDiscreteEntityAttrib(c); at;
                     at = msh_NextDiscreteEntityAttrib(at)) {
                    const auto e = static_cast<unsigned>(at->MeshIndex());
                    const auto index = static_cast<unsigned>(at->EntityIndex());
                    auto* b = static_cast<msh_DiscreteCoedge*>(at->Entity());
                    // Coedges of the same mesh are not merged with each other; they stay unflagged
                    // for their own turn.
                    if (b == a || e == i || e >= _numMeshes || index >= processed[e].size() || processed[e][index])
                        continue;
                    processed[e][index] = 1;
                    if (matchNodes) MergeCoedgeNodes(a, e, b);
                    CopyPartnerCoedge(a, e, b);
                    if (_keepMergedEntities) {
                        // The coedge a is recorded once, before its first partner, and not at all
                        // if it has none.
                        if (!keptA) KeepMerged(i, a);
                        keptA = true;
                        KeepMerged(e, b);
                    }
                }
                c = c->NextOnEdge();
                if (c == g) break;
            }
        }
    }
    RemoveCoedgeAttribs();
}
