/*
 * Builds flat tables that answer, for a node, which elements use it and which nodes share an
 * element edge with it. Both start from a count of element uses per node: the count sizes the
 * storage, and a second pass over the connectivity fills it. The node count has to be set before
 * counting, and counting has to come before layout and allocation. The face packing is independent
 * of these arrays and produces records that the node-face matrix is then built from. The arrays
 * are raw and shared between the builds, so a new build replaces what the previous one left in
 * them.
 */
#include "msh/impl/msh_NodeConnectivity.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/shp/shp_Topology.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_Mesh.h"

namespace {

// A null mesh or one without element data gives an empty list. Entries are passed on unchecked,
// which is why the loops over the list test each class for null.
std::vector<const bme_ElementClass*> ClassesOf(const msh_Mesh* mesh) {
    std::vector<const bme_ElementClass*> classes;
    const bme_ElementData* data = mesh ? mesh->GetElementDataPtr() : nullptr;
    if (!data) return classes;
    for (unsigned c = 0; c < data->GetNumClasses(); ++c) classes.push_back(data->GetClass(c));
    return classes;
}

// Edge links by local node number for the element patterns that have them; null for others.
struct Pattern {
    // Points at one of the constant tables below, so it is never freed.
    const int (*links)[2];
    int count;
};

// Links join corner nodes only. No corner occurs in more than three links of any of these tables,
// and LayOutNeighbours depends on that when it reserves three slots per element use; a pattern
// with more links at a node would need more room.
constexpr int kQuad[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
constexpr int kTri[][2] = {{0, 1}, {1, 2}, {2, 0}};
constexpr int kHex[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
constexpr int kWedge[][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
constexpr int kTet[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// Nodes per edge of a shape: 3 when it has mid-side nodes.
int NodesPerEdge(const shp_Topology* shape) { return shape->GeometricOrder() >= 2 ? 3 : 2; }

// Chooses the table from the face count, the nodes per edge and the node count together, since the
// node count alone is ambiguous: four nodes are a quad when the shape has one face and a tet when
// it has more, and six nodes can be a second-order triangle or a linear wedge. Second-order shapes
// get the same corner links as linear ones, so their mid-side nodes never become neighbours. An
// unmatched shape yields null links and is skipped by AddElementLinks.
Pattern PatternOf(const bme_ElementClass* cls) {
    const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
    if (!shape) return {nullptr, 0};
    const int f = shape->GetNumFaces();
    const int e = NodesPerEdge(shape);
    const int n = static_cast<int>(cls->NumNodesPerElem());
    if (f == 1) {
        if ((e == 2 && n == 4) || (e == 3 && (n == 8 || n == 9))) return {kQuad, 4};
        if ((e == 2 && n == 3) || (e == 3 && n == 6)) return {kTri, 3};
        return {nullptr, 0};
    }
    if (f > 1 && e == 2) {
        if (n == 8) return {kHex, 12};
        if (n == 6) return {kWedge, 9};
        if (n == 4) return {kTet, 6};
    }
    if (e == 3) {
        if (f == 6 && n == 20) return {kHex, 12};
        if (f == 5 && n == 15) return {kWedge, 9};
        if (f == 4 && n == 10) return {kTet, 6};
    }
    return {nullptr, 0};
}

template <class T>
void FreeArray(T*& p) {
    // The pointer is nulled as well, so freeing the same member again does nothing.
    delete[] p;
    p = nullptr;
}

}  // namespace

// Nothing is freed here: on a table that still holds arrays this would lose them, so Release frees
// them first.
void msh_NodeConnectivity::Clear() {
    m_Rows = nullptr;
    m_Max = 0;
    m_Counts = nullptr;
    m_NodeCount = 0;
    m_Neighbours = nullptr;
    m_Offsets = nullptr;
    m_NeighbourCounts = nullptr;
    m_RowCount = 0;
    m_RowBlock = nullptr;
}

// The row pointers only point into m_RowBlock, so these two deletes free every row.
void msh_NodeConnectivity::FreeRows() {
    FreeArray(m_Rows);
    FreeArray(m_RowBlock);
    m_RowCount = 0;
}

void msh_NodeConnectivity::Release() {
    FreeRows();
    FreeArray(m_Counts);
    FreeArray(m_Neighbours);
    FreeArray(m_Offsets);
    FreeArray(m_NeighbourCounts);
    Clear();
}

// ---- node-element rows ----------------------------------------------------------------------

void msh_NodeConnectivity::CountNodeElements(unsigned classCount, const bme_ElementClass* const* classes) {
    // m_NodeCount must already be set, and it must exceed every node number in the connectivity,
    // because the numbers index this array directly. An element that lists a node twice counts
    // twice for it.
    FreeArray(m_Counts);
    m_Counts = new unsigned[m_NodeCount]();
    for (unsigned c = 0; c < classCount; ++c) {
        const bme_ElementClass* cls = classes[c];
        if (!cls) continue;
        const unsigned per = cls->NumNodesPerElem();
        const int* conn = cls->GetConnectivityArray();
        const unsigned uses = cls->GetNumElems() * per;
        for (unsigned k = 0; k < uses; ++k) ++m_Counts[conn[k]];
    }
}

void msh_NodeConnectivity::ComputeMaxNodeElements(unsigned classCount, const bme_ElementClass* const* classes) {
    CountNodeElements(classCount, classes);
    m_Max = 0;
    for (unsigned n = 0; n < m_NodeCount; ++n) m_Max = std::max(m_Max, m_Counts[n]);
}

void msh_NodeConnectivity::BuildNodeElements(const msh_Mesh* mesh) {
    const std::vector<const bme_ElementClass*> classes = ClassesOf(mesh);
    BuildNodeElements(mesh ? mesh->GetNumNodes() : 0, static_cast<unsigned>(classes.size()), classes.data());
}

// Works in two passes: the first finds the largest number of uses of any node, the second writes
// the element numbers into rows of that width. Afterwards row n holds m_Counts[n] valid entries
// and the rest of the row is uninitialised, so readers must stop at the count.
void msh_NodeConnectivity::BuildNodeElements(unsigned nodeCount, unsigned classCount,
                                             const bme_ElementClass* const* classes) {
    m_NodeCount = nodeCount;
    ComputeMaxNodeElements(classCount, classes);
    FreeRows();
    // One block holds every row, each with room for the maximum: no allocation per node.
    m_Rows = new int*[nodeCount ? nodeCount : 1]();
    const std::size_t width = m_Max > 0 ? m_Max : 1;
    // The size is computed in size_t so that a large mesh does not overflow unsigned arithmetic.
    m_RowBlock = new int[static_cast<std::size_t>(nodeCount) * width + 1];
    m_RowCount = nodeCount;
    for (unsigned n = 0; n < nodeCount; ++n) m_Rows[n] = m_RowBlock + n * width;
    // The counts are reused as write positions, so they restart at zero and end at the same totals
    // the first pass found.
    std::fill(m_Counts, m_Counts + nodeCount, 0u);
    for (unsigned c = 0; c < classCount; ++c) {
        const bme_ElementClass* cls = classes[c];
        if (!cls) continue;
        const unsigned per = cls->NumNodesPerElem();
        const int* conn = cls->GetConnectivityArray();
        const int first = static_cast<int>(cls->GetFirstElemIndex());
        for (unsigned e = 0; e < cls->GetNumElems(); ++e)
            for (unsigned k = 0; k < per; ++k) {
                const int node = conn[e * per + k];
                // Element numbers are global: with a first index of 100, the class's element 3 is
                // entered as 103.
                m_RowBlock[static_cast<std::size_t>(node) * width + m_Counts[node]++] = first + static_cast<int>(e);
            }
    }
}

// ---- neighbours -----------------------------------------------------------------------------

void msh_NodeConnectivity::LayOutNeighbours() {
    // Running sum over the use counts, three slots per use. Counts of 1, 2 and 1 give offsets 0, 3
    // and 9. The room is an upper bound, since neighbours shared by several elements are entered
    // once.
    FreeArray(m_Offsets);
    m_Offsets = new int[m_NodeCount ? m_NodeCount : 1];
    int running = 0;
    for (unsigned n = 0; n < m_NodeCount; ++n) {
        m_Offsets[n] = running;
        running += 3 * static_cast<int>(m_Counts[n]);
    }
}

// The last node's offset plus its own room gives the total, so LayOutNeighbours must have run on
// the same counts; offsets 0, 3, 9 with a last count of 1 give 12 slots. The neighbour counts
// start at zero because AddNeighbourPair uses them as write positions.
void msh_NodeConnectivity::AllocateNeighbours() {
    FreeArray(m_NeighbourCounts);
    m_NeighbourCounts = new unsigned[m_NodeCount ? m_NodeCount : 1]();
    FreeArray(m_Neighbours);
    const unsigned slots =
        m_NodeCount ? static_cast<unsigned>(m_Offsets[m_NodeCount - 1]) + 3 * m_Counts[m_NodeCount - 1] : 0;
    m_Neighbours = new int[slots ? slots : 1];
}

// Enters the link on both sides at once. The lists therefore stay symmetric, and looking for b in
// the list of a is enough to detect a link that is already there. Nothing checks the room here: it
// relies on the three slots reserved per element use.
void msh_NodeConnectivity::AddNeighbourPair(int a, int b) {
    int* slotsA = m_Neighbours + m_Offsets[a];
    for (unsigned k = 0; k < m_NeighbourCounts[a]; ++k)
        if (slotsA[k] == b) return;
    slotsA[m_NeighbourCounts[a]++] = b;
    m_Neighbours[m_Offsets[b] + static_cast<int>(m_NeighbourCounts[b]++)] = a;
}

void msh_NodeConnectivity::AddElementLinks(const bme_ElementClass* cls) {
    const Pattern pattern = PatternOf(cls);
    if (!pattern.links) return;
    const unsigned per = cls->NumNodesPerElem();
    const int* conn = cls->GetConnectivityArray();
    for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
        const int* row = conn + e * per;
        for (int l = 0; l < pattern.count; ++l) {
            const int a = row[pattern.links[l][0]];
            const int b = row[pattern.links[l][1]];
            // A collapsed element can repeat a corner, and a node must not become its own
            // neighbour.
            if (a != b) AddNeighbourPair(a, b);
        }
    }
}

void msh_NodeConnectivity::BuildNeighbours(const msh_Mesh* mesh) {
    const std::vector<const bme_ElementClass*> classes = ClassesOf(mesh);
    BuildNeighbours(mesh ? mesh->GetNumNodes() : 0, classes.data(), static_cast<unsigned>(classes.size()));
}

void msh_NodeConnectivity::BuildNeighbours(unsigned nodeCount, const bme_ElementClass* const* classes,
                                           unsigned classCount) {
    m_NodeCount = nodeCount;
    CountNodeElements(classCount, classes);
    LayOutNeighbours();
    AllocateNeighbours();
    for (unsigned c = 0; c < classCount; ++c)
        if (classes[c]) AddElementLinks(classes[c]);
}

void msh_NodeConnectivity::BuildFaceNeighbours(const msh_Mesh* mesh, const msh_DiscreteFace* face) {
    m_NodeCount = mesh ? mesh->GetNumNodes() : 0;
    // Not compact, so the records are indexed by global element number. Only the records of this
    // face's elements are filled in; the others are uninitialised, which is why the loops below go
    // through elements[k].
    int* records = PackFaces(mesh, face, false);
    try {
        FreeArray(m_Counts);
        m_Counts = new unsigned[m_NodeCount ? m_NodeCount : 1]();
        const unsigned ne = face ? face->NumElements() : 0;
        const unsigned* elements = face ? face->ElementsIndices() : nullptr;
        for (unsigned k = 0; k < ne; ++k) {
            const int* r = records + 5 * elements[k];
            for (int c = 1; c <= r[0] && c <= 4; ++c) ++m_Counts[r[c]];
        }
        LayOutNeighbours();
        AllocateNeighbours();
        for (unsigned k = 0; k < ne; ++k) {
            const int* r = records + 5 * elements[k];
            if (r[0] == 4) {
                AddNeighbourPair(r[1], r[2]);
                AddNeighbourPair(r[2], r[3]);
                AddNeighbourPair(r[3], r[4]);
                AddNeighbourPair(r[1], r[4]);
            } else if (r[0] == 3) {
                AddNeighbourPair(r[1], r[2]);
                AddNeighbourPair(r[2], r[3]);
                AddNeighbourPair(r[1], r[3]);
            }
        }
    } catch (...) {
        // The records do not belong to the table, so Release would not free them. The table's own
        // arrays are left to the owner.
        FreeRecords(records);
        throw;
    }
    FreeRecords(records);
}

// ---- face packing ---------------------------------------------------------------------------

int msh_NodeConnectivity::PackElementFace(const msh_Mesh* mesh, unsigned element, signed char faceCode, int* record) {
    const bme_ElementData& data = mesh->GetElementData();
    unsigned classIndex = 0, inClass = 0;
    // An element number that cannot be resolved gives a record with zero corners, which the loops
    // over records pass over.
    if (!data.GetClassAndElemIndex(element, classIndex, inClass)) {
        record[0] = 0;
        return 0;
    }
    const bme_ElementClass* cls = data.GetClass(classIndex);
    const shp_Topology* shape = cls->GetShape();
    const int* row = cls->GetElemConnectivity(inClass);
    int face = faceCode;
    // Face codes of three-dimensional shapes count from 1, except for shapes with 12 or 18 nodes,
    // whose codes are used as they are. Code 3 on a 20-node solid thus means face 2. Code 0 stays
    // face 0.
    if (faceCode != 0 && shape && shape->DimensionKind() == 3 && shape->GetNumNodes() != 12 &&
        shape->GetNumNodes() != 18)
        face = faceCode - 1;
    // A record has room for four corners, so a face with more is cut to its first four.
    const int k = shape ? std::min(shape->NumFaceCorners(face), 4) : 0;
    record[0] = k > 0 ? k : 0;
    for (int i = 0; i < k; ++i) record[i + 1] = row[shape->FaceCorner(face, i)];
    return record[0];
}

void msh_NodeConnectivity::PackFacesInto(const msh_Mesh* mesh, int* records, unsigned start,
                                         const msh_DiscreteFace* face) {
    // A face without codes is packed as if every code were 0.
    const signed char* codes = face->ElementCodes();
    for (unsigned k = 0; k < face->NumElements(); ++k)
        PackElementFace(mesh, face->ElementsIndices()[k], codes ? codes[k] : 0, records + start + 5 * k);
}

// Compact layout: record k belongs to the face's k-th element, not to element number k.
int* msh_NodeConnectivity::PackFaces(const msh_Mesh* mesh, const msh_DiscreteFace* face) {
    int* records = new int[5 * static_cast<std::size_t>(face->NumElements()) + 1];
    PackFacesInto(mesh, records, 0, face);
    return records;
}

int* msh_NodeConnectivity::PackFaces(const msh_Mesh* mesh, const msh_DiscreteFace* face, bool compact) {
    if (!mesh || !face) return nullptr;
    if (compact) return PackFaces(mesh, face);
    const unsigned total = mesh->GetElementDataPtr() ? mesh->GetElementData().GetNumElems() : 0;
    int* records = new int[5 * static_cast<std::size_t>(total) + 1];
    const signed char* codes = face->ElementCodes();
    for (unsigned k = 0; k < face->NumElements(); ++k) {
        const unsigned e = face->ElementsIndices()[k];
        if (e < total) PackElementFace(mesh, e, codes ? codes[k] : 0, records + 5 * static_cast<std::size_t>(e));
    }
    return records;
}

void msh_NodeConnectivity::FreeRecords(int* records) { delete[] records; }

// ---- node-face matrix -----------------------------------------------------------------------

void msh_NodeConnectivity::MaxFacesPerNode(const int* records, unsigned recordCount, unsigned nodeCount) {
    // Leaves its result in m_Max, the same member the node-element build uses. BuildNodeFaceMatrix
    // has to follow with the same records before anything else changes it.
    std::vector<unsigned> counts(nodeCount, 0);
    m_Max = 0;
    for (unsigned i = 0; i < recordCount; ++i) {
        const int* r = records + 5 * static_cast<std::size_t>(i);
        for (int c = 1; c <= r[0] && c <= 4; ++c) m_Max = std::max(m_Max, ++counts[r[c]]);
    }
}

int* msh_NodeConnectivity::BuildNodeFaceMatrix(const int* records, unsigned recordCount, unsigned nodeCount) const {
    // One extra column holds the entry count of the row. With m_Max = 3 the rows are 4 wide, so
    // node 2 starts at entry 8, and a node used by records 5 and 7 begins 2, 5, 7.
    const std::size_t width = m_Max + 1;
    int* matrix = new int[static_cast<std::size_t>(nodeCount) * width + 1];
    for (unsigned n = 0; n < nodeCount; ++n) matrix[n * width] = 0;
    for (unsigned i = 0; i < recordCount; ++i) {
        const int* r = records + 5 * static_cast<std::size_t>(i);
        for (int c = 1; c <= r[0] && c <= 4; ++c) {
            int* row = matrix + static_cast<std::size_t>(r[c]) * width;
            // The test keeps a row inside its width if the records name a node more often than
            // m_Max allows; further entries are dropped.
            if (static_cast<unsigned>(row[0]) < m_Max) row[++row[0]] = static_cast<int>(i);
        }
    }
    return matrix;
}
