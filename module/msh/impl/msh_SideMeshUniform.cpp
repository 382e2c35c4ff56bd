/*
 * Renumbers the nodes of a quadrilateral mesh into grid order and then reads the coordinates of
 * whole rows and columns by index arithmetic. SetToGrid needs the element counts per row and
 * column set beforehand. It finds the start corner and the direction of row 0, walks from element
 * to element through GridWalk, checks that the result is a permutation and only then replaces the
 * node store and rewires connectivity and discrete entities. The row and column readers rely on
 * that numbering and do not check that it has been made.
 */
#include "msh/impl/msh_SideMeshUniform.h"

#include <array>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

const char* const kSource = "msh/impl/msh_SideMeshUniform";

[[noreturn]] void CannotSetToGrid(int line) {
    mut_ThrowMesException("msh_SideMeshUniform: cannot set mesh to grid", kSource, line);
}
#define GRID_CHECK(condition) \
    if (!(condition)) CannotSetToGrid(__LINE__)

using Quad = std::array<unsigned, 4>;

// The walk over a grid of quadrilaterals: connectivity, node-to-element table (at most four
// elements a node) and the lookups of the grid order.
class GridWalk {
public:
    // Elements are numbered across all classes in the order read, so an element index here is a
    // position in m_Quads and not an index within its class. A class without four nodes per
    // element, a node index out of range or a fifth element at a node ends the attempt.
    GridWalk(const bme_ElementData& elements, unsigned numNodes) : m_NodeElems(numNodes) {
        for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
            const bme_ElementClass* cls = elements.GetClass(c);
            GRID_CHECK(cls->NumNodesPerElem() == 4);
            for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
                const int* row = cls->GetElemConnectivity(e);
                Quad q{};
                for (int k = 0; k < 4; ++k) {
                    GRID_CHECK(row[k] >= 0 && static_cast<unsigned>(row[k]) < numNodes);
                    q[k] = static_cast<unsigned>(row[k]);
                }
                const unsigned element = static_cast<unsigned>(m_Quads.size());
                for (unsigned node : q) {
                    std::vector<unsigned>& list = m_NodeElems[node];
                    GRID_CHECK(list.size() < 4);
                    // An element that names the same node twice is entered only once; as elements
                    // are added in order, comparing with the last entry is enough.
                    if (list.empty() || list.back() != element) list.push_back(element);
                }
                m_Quads.push_back(q);
            }
        }
    }
    unsigned NumElements() const { return static_cast<unsigned>(m_Quads.size()); }
    unsigned FirstElementOf(unsigned node) const {
        // A node that no element uses has no place in the grid, and front() on its empty list
        // would be undefined.
        GRID_CHECK(!m_NodeElems[node].empty());
        return m_NodeElems[node].front();
    }
    // Of a's two neighbours around element e, the one that is not b.
    unsigned Neighbour(unsigned e, unsigned a, unsigned b) const {
        const int p = Position(e, a);
        // Adding 3 modulo 4 steps back by one without going negative: from position 0 the
        // neighbours are at 3 and 1. Connectivity may run either way round, since the caller names
        // the neighbour it does not want.
        const unsigned before = m_Quads[e][(p + 3) % 4], after = m_Quads[e][(p + 1) % 4];
        GRID_CHECK(before == b || after == b);
        return before == b ? after : before;
    }
    unsigned Opposite(unsigned e, unsigned a) const { return m_Quads[e][(Position(e, a) + 2) % 4]; }
    // The first element of a, other than e, that also holds b.
    unsigned Across(unsigned e, unsigned a, unsigned b) const {
        // Two elements that share both a and b are taken as lying on either side of that edge.
        // With at most four elements per node the nested search stays short. Finding none means
        // the mesh ends where the grid should go on, and this throws.
        for (unsigned f : m_NodeElems[a]) {
            if (f == e) continue;
            for (unsigned g : m_NodeElems[b])
                if (g == f) return f;
        }
        CannotSetToGrid(__LINE__);
    }

private:
    int Position(unsigned e, unsigned node) const {
        for (int k = 0; k < 4; ++k)
            if (m_Quads[e][k] == node) return k;
        CannotSetToGrid(__LINE__);
    }
    std::vector<Quad> m_Quads;
    std::vector<std::vector<unsigned>> m_NodeElems;
};

// Every index in `order` below n and met once.
bool IsPermutation(const std::vector<unsigned>& order, unsigned n) {
    // With the size equal to n, no value out of range and none repeated, each index must occur
    // exactly once, so no final scan for gaps is needed.
    if (order.size() != n) return false;
    std::vector<char> seen(n, 0);
    for (unsigned v : order) {
        if (v >= n || seen[v]) return false;
        seen[v] = 1;
    }
    return true;
}

bool EntitiesWithin(const msh_DiscreteEntityArray* array, unsigned numNodes) {
    // A missing array has no nodes to rewire and passes, as do null entries within an array.
    if (!array) return true;
    for (unsigned i = 0; i < array->NumDEntities(); ++i) {
        const msh_DiscreteEntity* e = array->DEntity(i);
        for (unsigned k = 0; e && k < e->NumNodes(); ++k)
            if (e->NodesIndices()[k] >= numNodes) return false;
    }
    return true;
}

}  // namespace

msh_SideMeshUniform::msh_SideMeshUniform(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements,
                                         const gsl_Matrix* transform)
    : msh_Mesh2D(tag, nodes, elements, transform, 3) {}

msh_SideMeshUniform::msh_SideMeshUniform(const msh_Mesh2D& mesh) : msh_Mesh2D(mesh) {}

msh_SideMeshUniform::msh_SideMeshUniform(const msh_SideMeshUniform& other)
    : msh_Mesh2D(other), m_NumElemInRow(other.m_NumElemInRow), m_NumElemInCol(other.m_NumElemInCol) {}

msh_SideMeshUniform::~msh_SideMeshUniform() = default;

void msh_SideMeshUniform::SetToGrid(const gml_VertexGI& corner, const gml_CoedgeGI& edge) {
    const unsigned R = m_NumElemInRow, C = m_NumElemInCol;
    const unsigned numNodes = GetNumNodes();
    GRID_CHECK(R >= 1 && C >= 1);
    // With R = 3 and C = 2 the mesh must have 4 * 3 = 12 nodes and 6 elements. The walk below
    // indexes its arrays by these products, so they are settled first.
    GRID_CHECK(numNodes == (R + 1) * (C + 1) && GetNumElems() == R * C);
    const GridWalk walk(GetElementData(), numNodes);
    GRID_CHECK(walk.NumElements() == R * C);

    // The corner node: the last discrete vertex on the corner vertex.
    bool found = false;
    unsigned c = 0;
    for (unsigned i = 0; Dvl() && i < Dvl()->NumDEntities(); ++i) {
        const msh_DiscreteVertex* v = Dvl()->GetDiscreteVertex(i);
        if (v && v->GVertex() && *v->GVertex() == corner) {
            c = v->NodeIndex();
            found = true;
        }
    }
    GRID_CHECK(found && c < numNodes);
    // The next node: along the last discrete coedge on the edge.
    const msh_DiscreteCoedge* along = nullptr;
    for (unsigned i = 0; Dcel() && i < Dcel()->NumDEntities(); ++i) {
        const msh_DiscreteCoedge* d = Dcel()->GetDiscreteCoedge(i);
        if (d && d->GCoedge() && d->GCoedge()->SameEdge(&edge)) along = d;
    }
    GRID_CHECK(along && along->NumNodes() >= 2);
    const unsigned* chain = along->NodesIndices();
    const unsigned last = along->NumNodes() - 1;
    // The coedge may run towards the corner or away from it. A chain 7, 3, 9 with the corner at 9
    // gives next = 3, the node before the last.
    GRID_CHECK(chain[0] == c || chain[last] == c);
    const unsigned next = chain[0] == c ? chain[1] : chain[last - 1];
    GRID_CHECK(next < numNodes);

    // The walk: nodeOrder[new] = old node, elemOrder[new] = old element.
    const unsigned W = R + 1;
    std::vector<unsigned> nodeOrder(numNodes), elemOrder(R * C);
    nodeOrder[0] = c;
    nodeOrder[1] = next;
    // If c is a true grid corner it belongs to one element, so the first is the only one. If not,
    // the walk goes wrong and is caught by a failed lookup or by the permutation check.
    elemOrder[0] = walk.FirstElementOf(c);
    nodeOrder[W] = walk.Neighbour(elemOrder[0], c, next);
    nodeOrder[W + 1] = walk.Opposite(elemOrder[0], c);
    // The first row of elements fills two rows of nodes at once. With R = 3 (W = 4) and h = 1, the
    // element across the edge of new nodes 1 and 5 becomes element 1 and supplies new nodes 2 and
    // 6.
    for (unsigned h = 1; h < R; ++h) {
        const unsigned e = walk.Across(elemOrder[h - 1], nodeOrder[h], nodeOrder[W + h]);
        elemOrder[h] = e;
        nodeOrder[h + 1] = walk.Neighbour(e, nodeOrder[h], nodeOrder[W + h]);
        // Uses the node placed on the line above: the neighbour of the new lower node that is not
        // the old lower node is the new upper one.
        nodeOrder[W + h + 1] = walk.Neighbour(e, nodeOrder[h + 1], nodeOrder[h]);
    }
    // Later rows already know their lower nodes and need only the upper ones. With R = 3 and j =
    // 1, row is 4 and up is 8: the first element is reached from element 0 across nodes 4 and 5
    // and gives nodes 8 and 9.
    for (unsigned j = 1; j < C; ++j) {
        const unsigned row = j * W, up = (j + 1) * W;
        unsigned e = walk.Across(elemOrder[(j - 1) * R], nodeOrder[row], nodeOrder[row + 1]);
        elemOrder[j * R] = e;
        nodeOrder[up] = walk.Neighbour(e, nodeOrder[row], nodeOrder[row + 1]);
        nodeOrder[up + 1] = walk.Opposite(e, nodeOrder[row]);
        for (unsigned k = 1; k < R; ++k) {
            e = walk.Across(elemOrder[j * R + k - 1], nodeOrder[row + k], nodeOrder[up + k]);
            elemOrder[j * R + k] = e;
            // One new node per element remains, diagonal to the lower left one. For j = 1, k = 1
            // and R = 3 this is node 10, opposite node 5.
            nodeOrder[up + k + 1] = walk.Opposite(e, nodeOrder[row + k]);
        }
    }
    // A mesh that is not such a grid walks onto some node or element twice.
    GRID_CHECK(IsPermutation(nodeOrder, numNodes) && IsPermutation(elemOrder, R * C));
    // The entities' node lists are rewired through a map of numNodes entries, so their indices are
    // checked while failure still leaves the mesh as it was.
    GRID_CHECK(EntitiesWithin(Dvl(), numNodes) && EntitiesWithin(Dcel(), numNodes) &&
               EntitiesWithin(Dfl(), numNodes) && EntitiesWithin(Dcl(), numNodes));

    // Nothing has changed so far. The new node store in grid order.
    const msh_NodeData* oldRecords = MshNodeData();
    const bme_NodeData& oldNodes = GetNodeData();
    auto* nodes = new msh_NodeData(numNodes, oldRecords ? oldRecords->GrowthRatio() : 2.0);
    for (unsigned old : nodeOrder) {
        if (oldRecords) {
            // Copies the old record through the store's own Append; the other branch has
            // coordinates only to carry over.
            nodes->Append(*oldRecords, old);
        } else {
            float xyz[3] = {0, 0, 0};
            oldNodes.GetNodalCoord(old, xyz);
            nodes->AppendNode(xyz[0], xyz[1], xyz[2]);
        }
    }
    std::vector<int> oldToNew(numNodes);
    cow_List<int> nodeMap;
    // Inverts the walk: nodeOrder 2, 0, 1 gives oldToNew 1, 2, 0. The connectivity update takes it
    // as a plain array and the entity rewiring as a list.
    for (unsigned i = 0; i < numNodes; ++i) oldToNew[nodeOrder[i]] = static_cast<int>(i);
    for (int n : oldToNew) nodeMap.Append(n);
    // The elements keep their order; their connectivity and the entities' nodes follow the nodes.
    GetElementDataToModify().UpdateConnectivity(oldToNew.data(), numNodes);
    // The old store is read through oldRecords and oldNodes, so the copying above has to be
    // finished before it is replaced here.
    SetNodeData(nodes);
    InvalidateMeshData();
    RemoveAndRewireNodeIds(nodeMap);
    InitCoedgesOrdered();
}

float* msh_SideMeshUniform::NodePositions(unsigned first, unsigned step, unsigned count) const {
    // Tests the last node that would be read, so the loop needs no check. With R = 3 and C = 2,
    // column 3 starts at 3 with step 4 and ends at 3 + 4 * 2 = 11, the last of 12 nodes.
    if (count == 0 || first + step * (count - 1) >= GetNumNodes()) return nullptr;
    auto* xyz = static_cast<float*>(mem_Malloc(sizeof(float) * 3 * count));
    for (unsigned i = 0; i < count; ++i) GetNodeData().GetNodalCoord(first + step * i, xyz + 3 * i);
    return xyz;
}

float* msh_SideMeshUniform::GetPosRowNodes(unsigned row) const {
    // Node rows number one more than element rows, so row C itself is valid. The bound for rows is
    // the number of elements in a column, and the other way round below.
    if (row > m_NumElemInCol) return nullptr;
    return NodePositions((m_NumElemInRow + 1) * row, 1, m_NumElemInRow + 1);
}

float* msh_SideMeshUniform::GetPosColNodes(unsigned column) const {
    if (column > m_NumElemInRow) return nullptr;
    return NodePositions(column, m_NumElemInRow + 1, m_NumElemInCol + 1);
}
