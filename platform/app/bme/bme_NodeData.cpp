/*
 * Holds node coordinates as one flat float array, three values per node, with optional user labels
 * beside it. Labels cover all nodes or none, and without them a node's label is its index plus
 * one. NodeIndexFromLabel builds a label-to-index map on its first use, so methods that add,
 * remove or relabel nodes drop that map. Node numbers are plain positions: deleting nodes
 * renumbers the rest, and the elements that refer to them must be adjusted by the caller.
 */
#include "app/bme/bme_NodeData.h"

#include <cmath>
#include <string>
#include <utility>

#include "app/bme/bme_Blob.h"
#include "app/bme/bme_Types.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/nex/nex_AssertException.h"
#include "app/uti/uti_CoordCont3D.h"

namespace {
const cls_FieldHandle kNumNodes(0, "numNodes");
const cls_FieldHandle kCoords(1, "coords");
const cls_FieldHandle kLabels(2, "labels");
const cls_FieldHandle kHasLabels(3, "hasLabels");
}  // namespace

// Reserves room without creating nodes: a capacity of 100 sets aside 300 floats, and the array
// stays empty until nodes are appended.
bme_NodeData::bme_NodeData(unsigned, unsigned capacity) { m_Coords.reserve(3u * capacity); }

bme_NodeData::bme_NodeData(const uti_CoordCont3D& coords) : m_Coords(coords.Vector()) {}

bme_NodeData::bme_NodeData(unsigned numNodes, const uti_CoordCont3D& coords) {
    // Checked first because the copy below reads 3 * numNodes floats straight from the container's
    // memory. Asking for fewer nodes than it has takes the leading ones.
    if (numNodes > coords.Size())
        NEX_THROW(nex_AssertException(atr_String("bme_NodeData: " + std::to_string(numNodes) + " nodes asked of " +
                                                 std::to_string(coords.Size()) + " coordinates")));
    m_Coords.assign(coords.Data(), coords.Data() + 3u * numNodes);
}

bme_NodeData::bme_NodeData(std::vector<float> coords, std::vector<int> labels)
    : m_Coords(std::move(coords)), m_Labels(std::move(labels)) {
    // Tests the members because the parameters have been moved from. Seven floats are refused, as
    // are six floats (two nodes) with three labels; an empty label vector is accepted and means
    // default numbering.
    if (m_Coords.size() % 3 != 0 || (!m_Labels.empty() && m_Labels.size() != GetNumNodes()))
        NEX_THROW(nex_AssertException(atr_String("bme_NodeData: " + std::to_string(m_Coords.size()) +
                                                 " coordinates and " + std::to_string(m_Labels.size()) +
                                                 " labels do not describe whole labelled nodes")));
}

// The count of holders starts afresh for the copy, and the label map is not copied but built again
// when needed.
bme_NodeData::bme_NodeData(const bme_NodeData& other)
    : cow_IntrusiveCountedBase(), m_Coords(other.m_Coords), m_Labels(other.m_Labels), m_Uid(other.m_Uid) {}

bme_NodeData::bme_NodeData(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    // The node count comes first because it fixes the lengths asked of both arrays: 3 * n
    // coordinates, widened so that the product does not wrap, and n labels.
    const unsigned n = visitor.Read(kNumNodes, 0u);
    m_Coords = bme_ReadArray<float>(visitor, kCoords, 3u * static_cast<std::size_t>(n), "node coordinates");
    if (visitor.Read(kHasLabels, false)) m_Labels = bme_ReadArray<int>(visitor, kLabels, n, "node labels");
}

bme_NodeData::~bme_NodeData() = default;

bme_NodeData* bme_NodeData::Clone() const { return new bme_NodeData(*this); }

// An index beyond the labels is not refused; it falls back to index + 1, the default numbering.
int bme_NodeData::NodeLabelFromIndex(unsigned index) const {
    if (HasUserNodeLabels() && index < m_Labels.size()) return m_Labels[index];
    return static_cast<int>(index) + 1;
}

// Returns -1 for an unknown label. Without user labels the answer is arithmetic: of 5 nodes,
// labels 1 to 5 give indices 0 to 4, while 0 and 6 give -1.
int bme_NodeData::NodeIndexFromLabel(int label) const {
    if (!HasUserNodeLabels()) {
        if (label >= 1 && static_cast<unsigned>(label) <= GetNumNodes()) return label - 1;
        return -1;
    }
    if (!m_LabelIndex) {
        m_LabelIndex = std::make_unique<std::unordered_map<int, unsigned>>();
        m_LabelIndex->reserve(m_Labels.size());
        // emplace keeps the first entry for a key, so of several nodes with the same label the
        // lowest index is found.
        for (unsigned i = 0; i < m_Labels.size(); ++i) m_LabelIndex->emplace(m_Labels[i], i);
    }
    auto it = m_LabelIndex->find(label);
    return it == m_LabelIndex->end() ? -1 : static_cast<int>(it->second);
}

// An index out of range returns false and leaves x, y and z unchanged.
bool bme_NodeData::GetNodalCoord(unsigned index, float& x, float& y, float& z) const {
    if (index >= GetNumNodes()) return false;
    const float* p = m_Coords.data() + 3u * index;
    x = p[0];
    y = p[1];
    z = p[2];
    return true;
}

bool bme_NodeData::GetNodalCoord(unsigned index, float xyz[3]) const {
    return GetNodalCoord(index, xyz[0], xyz[1], xyz[2]);
}

// Compares each axis on its own, not the distance: with tol 0.1, offsets of 0.1 or less on all
// three axes count as equal even though the points may lie farther apart than 0.1.
bool bme_NodeData::AreNodesEqual(unsigned a, unsigned b, float tol) const {
    const float* p = Coord(a);
    const float* q = Coord(b);
    for (int d = 0; d < 3; ++d)
        if (std::fabs(p[d] - q[d]) > tol) return false;
    return true;
}

// The pointer leads into the coordinate array, so appending or deleting nodes can invalidate it.
const float* bme_NodeData::Coord(unsigned index) const {
    bme_CheckIndex("node", index, GetNumNodes());
    return m_Coords.data() + 3u * index;
}

// Later nodes move down by one. Deleting node 2 of 5 erases floats 6 to 8, and old nodes 3 and 4
// become 2 and 3; without user labels their default labels drop by one too.
void bme_NodeData::DeleteNode(unsigned index) {
    bme_CheckIndex("node", index, GetNumNodes());
    m_Coords.erase(m_Coords.begin() + 3 * static_cast<std::ptrdiff_t>(index),
                   m_Coords.begin() + 3 * static_cast<std::ptrdiff_t>(index) + 3);
    if (index < m_Labels.size()) m_Labels.erase(m_Labels.begin() + static_cast<std::ptrdiff_t>(index));
    DropLabelIndex();
}

unsigned bme_NodeData::AppendNode(float x, float y, float z, int label) {
    // Must be decided before the coordinates go in, since afterwards the node count is no longer
    // 0. The first node may start labelling; once unlabelled nodes exist the given label is
    // discarded, so a node appended to three of them answers to 4.
    const bool labelled = GetNumNodes() == 0 || HasUserNodeLabels();
    m_Coords.push_back(x);
    m_Coords.push_back(y);
    m_Coords.push_back(z);
    if (labelled) {
        m_Labels.push_back(label);
    } else {
        m_Labels.clear();
    }
    DropLabelIndex();
    return GetNumNodes() - 1;
}

// A node without a label leaves the nodes without user labels (labels cover every node or none).
unsigned bme_NodeData::AppendNode(float x, float y, float z) {
    m_Coords.push_back(x);
    m_Coords.push_back(y);
    m_Coords.push_back(z);
    m_Labels.clear();
    DropLabelIndex();
    return GetNumNodes() - 1;
}

void bme_NodeData::AppendNodes(const uti_CoordCont3D& coords) {
    // Returns before the labels are cleared, so appending nothing keeps them.
    if (!coords.Size()) return;
    m_Labels.clear();
    DropLabelIndex();
    m_Coords.insert(m_Coords.end(), coords.Data(), coords.Data() + 3 * coords.Size());
}

void bme_NodeData::AppendNodes(const bme_NodeData& other) {
    const unsigned n = other.GetNumNodes();
    if (!n) return;
    // Labels survive only if both sides have them, or if this side is empty and the other has
    // them. It is worked out before the insertion changes the node count.
    const bool keepLabels = (HasUserNodeLabels() || GetNumNodes() == 0) && other.HasUserNodeLabels();
    std::vector<int> labels;
    if (keepLabels) {
        labels = m_Labels;
        // Labels are joined without a duplicate test: {5, 6} and {6, 9} become {5, 6, 6, 9}, and
        // looking up 6 then gives index 1.
        labels.insert(labels.end(), other.m_Labels.begin(), other.m_Labels.end());
    }
    const std::vector<float> add(other.GetCoordArray(), other.GetCoordArray() + 3u * n);  // other may be *this
    m_Coords.insert(m_Coords.end(), add.begin(), add.end());
    // When labels are not kept the vector swapped in is empty, which clears the old ones.
    m_Labels.swap(labels);
    DropLabelIndex();
}

// Moves a node without changing numbering or labels, so the label map stays valid.
bool bme_NodeData::SetNodalCoord(unsigned index, float x, float y, float z) {
    if (index >= GetNumNodes()) return false;
    float* p = m_Coords.data() + 3u * index;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    return true;
}

// Deletes and renumbers in one pass over a map from old to new index, where a negative entry drops
// the node. For four nodes the map {1, -1, 0, -1} keeps two: old node 2 becomes 0 and old node 0
// becomes 1. The whole map is checked before any member changes, so a refused map leaves the nodes
// as they were.
void bme_NodeData::DeleteNodes(const int* oldToNew) {
    const unsigned n = GetNumNodes();
    if (n && !oldToNew) NEX_THROW(nex_AssertException(atr_String("bme_NodeData::DeleteNodes: no node map")));
    unsigned kept = 0;
    for (unsigned i = 0; i < n; ++i)
        if (oldToNew[i] >= 0) ++kept;
    // Kept nodes need distinct targets below kept, which together fill 0 to kept - 1 without gaps;
    // a gap would leave a node at the origin that nobody supplied.
    std::vector<char> taken(kept, 0);
    for (unsigned i = 0; i < n; ++i) {
        const int t = oldToNew[i];
        if (t < 0) continue;
        if (static_cast<unsigned>(t) >= kept || taken[static_cast<unsigned>(t)])
            NEX_THROW(nex_AssertException(atr_String("bme_NodeData::DeleteNodes: node " + std::to_string(i) +
                                                     " maps to " + std::to_string(t) + ", not a free index below " +
                                                     std::to_string(kept))));
        taken[static_cast<unsigned>(t)] = 1;
    }
    // New arrays are filled because targets may come in any order, and writing in place could
    // overwrite a node not yet moved.
    std::vector<float> coords(3u * kept);
    std::vector<int> labels(HasUserNodeLabels() ? kept : 0);
    for (unsigned i = 0; i < n; ++i) {
        const int t = oldToNew[i];
        if (t < 0) continue;
        for (unsigned d = 0; d < 3; ++d) coords[3u * static_cast<unsigned>(t) + d] = m_Coords[3u * i + d];
        if (!labels.empty()) labels[static_cast<unsigned>(t)] = m_Labels[i];
    }
    m_Coords.swap(coords);
    m_Labels.swap(labels);
    DropLabelIndex();
}

// Gathers the list into contiguous memory for the pointer overload, which checks the count.
void bme_NodeData::SetUserNodeLabels(const cow_List<int>& labels) {
    std::vector<int> v;
    v.reserve(static_cast<std::size_t>(labels.Size()));
    for (int i = 0; i < labels.Size(); ++i) v.push_back(labels[i]);
    SetUserNodeLabels(v.data(), static_cast<unsigned>(v.size()));
}

void bme_NodeData::SetUserNodeLabels(const int* labels, unsigned count) {
    // Enforces one label per node. The values themselves are not checked, so duplicates are
    // accepted.
    if (count != GetNumNodes())
        NEX_THROW(nex_AssertException(atr_String("bme_NodeData: " + std::to_string(count) + " labels for " +
                                                 std::to_string(GetNumNodes()) + " nodes")));
    m_Labels.assign(labels, labels + count);
    DropLabelIndex();
}

void bme_NodeData::ClearUserNodeLabels() {
    m_Labels.clear();
    DropLabelIndex();
}

// Counts the capacity of both arrays, not their size, so room reserved but unused is included.
std::size_t bme_NodeData::MemoryBytes() const {
    return sizeof(*this) + m_Coords.capacity() * sizeof(float) + m_Labels.capacity() * sizeof(int);
}

void bme_NodeData::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kNumNodes, GetNumNodes());
    bme_WriteArray(visitor, kCoords, m_Coords.data(), m_Coords.size());
    // The flag tells the reading constructor whether a label array follows; default numbering is
    // not stored.
    visitor.Write(kHasLabels, HasUserNodeLabels());
    if (HasUserNodeLabels()) bme_WriteArray(visitor, kLabels, m_Labels.data(), m_Labels.size());
}

void bme_NodeData::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<bme_NodeData>("bme_NodeData", TypeId(), ClassVersion(), nullptr, 1u))
        .AddAttribute(kNumNodes, 7, 1, 0)
        .AddAttribute(kCoords, 17, 1, 0)
        .AddAttribute(kLabels, 17, 1, 0)
        .AddAttribute(kHasLabels, 13, 1, 0);
}
