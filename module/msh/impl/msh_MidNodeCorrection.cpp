/*
 * Repositions mid nodes of higher-order elements on edges where an end node has a merge count
 * above 1. Elements touching such nodes are picked first; then boundary coedges and after them
 * non-preview faces are walked, and each affected mid node goes to the straight midpoint and,
 * where its type fits, onto the curve or surface. A last pass tests the picked elements and takes
 * the projection back on those that fail. A state per node links the passes, so that a node
 * settled by one entity is passed over by the next.
 */
#include "msh/impl/msh_MidNodeCorrection.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"

namespace {

struct Edge {
    int first, mid, last;
};

// The edges of an element that carry a mid node, each edge once.
void MidEdges(const shp_Topology& shape, const int* row, std::vector<Edge>& out) {
    out.clear();
    const std::uint32_t mask = shp_InverseTopoTable::UniqueEdge(shape);
    int nodes[shp_Topology::kMaxNodes];
    for (int slot = 0; slot < 32; ++slot) {
        // A slot encodes face * kEdgesPerFace + edge, and the mask has a bit for one slot of each
        // edge, so an edge shared by two faces of the element is not listed twice.
        if (!(mask & (1u << slot))) continue;
        const int count = shape.EdgeConnectivity(row, slot / shp_Topology::kEdgesPerFace,
                                                 slot % shp_Topology::kEdgesPerFace, nodes);
        // Two nodes mean a straight edge with nothing to correct. With three nodes 4, 9, 5 the
        // entry is first 4, mid 9, last 5.
        if (count > 2) out.push_back({nodes[0], nodes[1], nodes[count - 1]});
    }
}

class Corrector {
public:
    Corrector(msh_Mesh& mesh, const unsigned* counts, unsigned count)
        : m_Mesh(mesh), m_Counts(counts), m_Count(count),
          m_Nodes(dynamic_cast<msh_NodeData*>(&mesh.GetNodeDataToModify())), m_Elements(mesh.GetElementData()) {}

    unsigned Run() {
        // Node data of another type, or a mesh without merged nodes in higher-order elements,
        // leaves everything untouched.
        if (!m_Nodes || !FindCandidates()) return 0;
        m_Handled.assign(m_Nodes->GetNumNodes(), 0);
        // Coedges must come before faces: a mid node settled on its curve is then marked and not
        // placed again by a face.
        if (msh_DiscreteCoedgeArray* coedges = m_Mesh.Dcel())
            for (unsigned i = 0; i < coedges->NumDEntities(); ++i) {
                auto* c = dynamic_cast<msh_DiscreteCoedge*>(coedges->DEntity(i));
                if (c && c->IsBoundary()) Visit(*c, nullptr, c->GCoedge());
            }
        if (msh_DiscreteFaceArray* faces = m_Mesh.Dfl())
            for (unsigned i = 0; i < faces->NumDEntities(); ++i) {
                auto* f = dynamic_cast<msh_DiscreteFace*>(faces->DEntity(i));
                if (f && !f->IsPreview()) Visit(*f, f->GFace(), nullptr);
            }
        UndoOnBadElements();
        // Nodes that UndoOnBadElements put back are marked kHandled by now and are not counted.
        return static_cast<unsigned>(std::count(m_Handled.begin(), m_Handled.end(), kMoved));
    }

private:
    // States in m_Handled: 0 is not yet visited, kHandled is settled without counting as moved,
    // kMoved is repositioned and still open to being undone.
    static constexpr char kHandled = 1;
    static constexpr char kMoved = 2;

    // A node beyond the count array is taken as not merged.
    bool Merged(int node) const { return node >= 0 && static_cast<unsigned>(node) < m_Count && m_Counts[node] > 1; }

    bool FindCandidates() {
        m_Candidate.assign(m_Elements.GetNumElems(), 0);
        bool any = false;
        for (unsigned c = 0; c < m_Elements.GetNumClasses(); ++c) {
            const bme_ElementClass& cls = *m_Elements.GetClass(c);
            // Skipping classes without a shape here also lets the later passes dereference the
            // shape of a candidate without a test.
            if (!cls.GetShape() || cls.GetShape()->GeometricOrder() < 2) continue;
            for (unsigned e = 0; e < cls.GetNumElems(); ++e) {
                const int* row = cls.GetElemConnectivity(e);
                for (unsigned k = 0; k < cls.NumNodesPerElem(); ++k)
                    if (Merged(row[k])) {
                        // The flag is stored under the mesh-wide element number, which is how
                        // Visit and UndoOnBadElements look it up.
                        m_Candidate[cls.GetFirstElemIndex() + e] = 1;
                        any = true;
                        break;
                    }
            }
        }
        return any;
    }

    void Midpoint(const Edge& e) {
        const float* a = m_Nodes->Coord(static_cast<unsigned>(e.first));
        const float* b = m_Nodes->Coord(static_cast<unsigned>(e.last));
        m_Nodes->SetNodalCoord(static_cast<unsigned>(e.mid), 0.5f * (a[0] + b[0]), 0.5f * (a[1] + b[1]),
                               0.5f * (a[2] + b[2]));
    }

    void Visit(const msh_DiscreteEntity& entity, const gml_FaceGI* face, const gml_CoedgeGI* coedge) {
        std::unordered_set<unsigned> listed(entity.NodesIndices(), entity.NodesIndices() + entity.NumNodes());
        std::vector<Edge> edges;
        for (unsigned k = 0; k < entity.NumElements(); ++k) {
            const unsigned element = entity.ElementsIndices()[k];
            if (element >= m_Candidate.size() || !m_Candidate[element]) continue;
            const bme_ElementClass* cls = m_Elements.GetElemClass(element);
            MidEdges(*cls->GetShape(), m_Elements.GetElemConnectivity(element), edges);
            for (const Edge& e : edges) {
                if (e.mid < 0 || static_cast<unsigned>(e.mid) >= m_Handled.size() || m_Handled[e.mid]) continue;
                // A mid node that this entity does not list stays unmarked, so that the entity
                // that does list it can still place it.
                if (!listed.count(static_cast<unsigned>(e.mid))) continue;
                // The element may be a candidate because of other nodes; an edge with both ends
                // unmerged keeps its mid node where it is.
                if (!Merged(e.first) && !Merged(e.last)) {
                    m_Handled[e.mid] = kHandled;
                    continue;
                }
                // The midpoint is set first, so projection starts from it. A node whose type does
                // not match the entity, such as an ON_EDGE node reached through a face, stays on
                // the straight midpoint.
                Midpoint(e);
                m_Handled[e.mid] = kMoved;
                const msh_MeshNodeType type = m_Nodes->GetNodeType(static_cast<unsigned>(e.mid));
                if (face && type == ON_FACE)
                    m_Nodes->ProjectNodesOntoSurface(*face, static_cast<unsigned>(e.mid), true);
                else if (coedge && type == ON_EDGE)
                    m_Nodes->ProjectNodeOntoCurve(*coedge, static_cast<unsigned>(e.mid), static_cast<unsigned>(e.first));
            }
        }
    }

    bool Bad(unsigned element) const {
        bool unsupported = false;
        const gme_SolverQualityType grade = m_Mesh.GetSolverQualityChecks(element, unsupported);
        // Elements the solver checks do not support are judged by inversion alone.
        if (unsupported) return gme_ElementIsInverted(&m_Mesh, static_cast<int>(element));
        return grade == gme_SOLVER_QUALITY_FAILED;
    }

    // Runs once in element order. A mid node shared with an earlier bad element is already back at
    // its midpoint, so later elements are tested with that position and do not reset it again.
    void UndoOnBadElements() {
        std::vector<Edge> edges;
        for (unsigned element = 0; element < m_Candidate.size(); ++element) {
            if (!m_Candidate[element] || !Bad(element)) continue;
            MidEdges(*m_Elements.GetElemClass(element)->GetShape(), m_Elements.GetElemConnectivity(element), edges);
            for (const Edge& e : edges) {
                if (e.mid < 0 || static_cast<unsigned>(e.mid) >= m_Handled.size() || m_Handled[e.mid] != kMoved)
                    continue;
                Midpoint(e);
                m_Handled[e.mid] = kHandled;
            }
        }
    }

    msh_Mesh& m_Mesh;
    const unsigned* m_Counts;
    unsigned m_Count;
    msh_NodeData* m_Nodes;
    const bme_ElementData& m_Elements;
    std::vector<char> m_Candidate;
    std::vector<char> m_Handled;
};

}  // namespace

// Works on the mesh in place and returns the number of mid nodes left repositioned; mergeCounts is
// indexed by node number.
unsigned msh_MidNodeCorrection::Correct(msh_Mesh& mesh, const unsigned* mergeCounts, unsigned count) {
    if (!mergeCounts) return 0;
    return Corrector(mesh, mergeCounts, count).Run();
}
