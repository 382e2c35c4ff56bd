/*
 * Makes new meshes out of existing ones: first-order shells from picked elements and faces, eight
 * smaller hexahedra from each selected one, and one joined set of nodes and elements from several
 * meshes. The shell build works through two maps from old to new indices, in a fixed order: reset,
 * mark the mid-side nodes, number the nodes, then build the elements. The split keeps its maps
 * local and finds shared edge and face points by their sorted corners. The combiner first collects
 * meshes, then makes node and element data separately; both walk the meshes in the order added,
 * which keeps the node offsets in step.
 */
#include "gme/impl/gme_MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_Utils.h"

gme_MeshBuilder::gme_MeshBuilder() = default;

// The maps are owned arrays that the destructor frees, so a copy starts without them instead of
// sharing the pointers.
gme_MeshBuilder::gme_MeshBuilder(const gme_MeshBuilder&) : mem_AllocationOperators() {}

gme_MeshBuilder::~gme_MeshBuilder() { FreeMaps(); }

void gme_MeshBuilder::FreeMaps() {
    delete[] m_NodeMap;
    delete[] m_ElemMap;
    // Nulling the pointers lets this run again, from the next build or the destructor, without
    // freeing anything twice.
    m_NodeMap = nullptr;
    m_ElemMap = nullptr;
}

// Marks with -2 the map entry of every mid-side node of the listed elements. The map must already
// cover this mesh's nodes. A position counts as mid-side when no face of the shape has it as a
// corner: if the faces of an eight-node quadrilateral have positions 0 to 3 as corners, positions
// 4 to 7 are marked.
void gme_MeshBuilder::Identify2ndOrderNodes(bme_FEMElemList& elements) {
    const bme_Mesh* mesh = elements.GetMesh();
    if (!mesh || !m_NodeMap) return;
    const bme_ElementData& ed = mesh->GetElementData();
    const bme_ElementClass* last = nullptr;
    std::vector<int> midPositions;
    for (int e = elements.First(); e >= 0; e = elements.Next(e)) {
        const bme_ElementClass* cls = ed.GetElemClass(static_cast<unsigned>(e));
        if (cls != last) {  // the mid-side positions of a class are worked out once
            last = cls;
            midPositions.clear();
            const shp_Topology* s = cls->GetShape();
            if (s) {
                std::vector<char> corner(static_cast<std::size_t>(s->NumNodes()), 0);
                int nodes[shp_Topology::kMaxNodes];
                for (int f = 0; f < s->GetNumFaces(); ++f) {
                    s->FaceConnectivity(f, nodes);
                    // This relies on a face's node list giving its corners first, before any
                    // mid-side nodes.
                    for (int k = 0; k < s->NumFaceCorners(f); ++k) corner[static_cast<std::size_t>(nodes[k])] = 1;
                }
                for (int p = 0; p < s->NumNodes(); ++p)
                    if (!corner[static_cast<std::size_t>(p)]) midPositions.push_back(p);
            }
        }
        const int* row = cls->GetElemConnectivity(static_cast<unsigned>(e) - cls->GetFirstElemIndex());
        // Unused connectivity slots are negative and must not be used as an index into the map.
        for (int p : midPositions)
            if (row[p] >= 0) m_NodeMap[row[p]] = -2;
    }
}

void gme_MeshBuilder::Identify2ndOrderNodes(const gme_Mesh* mesh, const cow_List<int>& elements,
                                            const bme_FEMFaceList& faces) {
    bme_FEMElemList list(mesh);
    // The elements owning the picked faces and the elements picked directly go into one list, so
    // the mid-side nodes of both are marked in a single pass.
    list.SetFromFaceList(faces);
    for (int e : elements)
        if (e >= 0 && static_cast<unsigned>(e) < mesh->GetNumElems()) list.Set(static_cast<std::uint32_t>(e));
    Identify2ndOrderNodes(list);
}

// Starts both maps afresh with -1, meaning no new counterpart. Later steps write -2 for a mid-side
// node or the new index, zero or more. Arrays of an earlier build are freed, so pointers to them
// end here.
void gme_MeshBuilder::ResetMaps(unsigned numNodes, unsigned numElems) {
    FreeMaps();
    m_NodeMap = new int[numNodes ? numNodes : 1];
    m_ElemMap = new int[numElems ? numElems : 1];
    std::fill(m_NodeMap, m_NodeMap + numNodes, -1);
    std::fill(m_ElemMap, m_ElemMap + numElems, -1);
}

// Makes one class of quadrilaterals and one of triangles, reading node numbers through the node
// map, which must be complete by then. Returns null when no record gives an element; otherwise the
// caller owns the result.
bme_ElementData* gme_MeshBuilder::BuildShellElements(const int* records, const unsigned* sources, unsigned count) {
    std::vector<int> quads, tris;
    std::vector<unsigned> quadSrc, triSrc;
    for (unsigned k = 0; k < count; ++k) {
        // A record is five integers: the corner count, then up to four old node indices.
        const int* rec = records + 5u * k;
        // A record without a three- or four-cornered face (a line element picked) gives no element.
        if (rec[0] == 4) {
            for (int j = 1; j <= 4; ++j) quads.push_back(m_NodeMap[rec[j]]);
            quadSrc.push_back(sources[k]);
        } else if (rec[0] >= 3) {
            for (int j = 1; j <= 3; ++j) tris.push_back(m_NodeMap[rec[j]]);
            triSrc.push_back(sources[k]);
        }
    }
    if (quadSrc.empty() && triSrc.empty()) return nullptr;
    std::vector<bme_ElementClass*> classes;
    if (!quadSrc.empty())
        classes.push_back(bme_ElementClass::ConstructObject(static_cast<int>(quadSrc.size()), "S4R", quads.data(), 4));
    if (!triSrc.empty())
        classes.push_back(bme_ElementClass::ConstructObject(static_cast<int>(triSrc.size()), "S3", tris.data(), 3));
    // New elements are numbered class by class, all quadrilaterals before all triangles, whatever
    // the pick order. With three quadrilaterals and two triangles, the triangles become elements 3
    // and 4. The two loops must therefore follow the order in which the classes were added.
    int next = 0;
    for (unsigned s : quadSrc) {
        // Several faces of one element may be picked; the map keeps the first new element while
        // the numbering still moves on. If element 7 gives new elements 0 and 1, its entry stays
        // 0.
        if (m_ElemMap[s] < 0) m_ElemMap[s] = next;
        ++next;
    }
    for (unsigned s : triSrc) {
        if (m_ElemMap[s] < 0) m_ElemMap[s] = next;
        ++next;
    }
    return new bme_ElementData(static_cast<unsigned>(classes.size()), classes.data());
}

// Collects the picks, numbers their corner nodes and builds the shells, leaving both maps filled
// for later lookups. Returns null without a mesh, when nothing picked belongs to it, or when the
// picks give no shell; otherwise the caller gets a new mesh with the source's tag and transform.
gme_Mesh* gme_MeshBuilder::BuildMesh2DFirstOrder(const ftr_PrimaryObject*, const gme_Mesh* mesh,
                                                 const gdy_CompositeHitSet* picks) {
    // Freed before the first return, so a refused call does not leave the maps of an earlier build
    // behind.
    FreeMaps();
    if (!mesh) return nullptr;
    const unsigned numElems = mesh->GetNumElems();
    ResetMaps(mesh->GetNumNodes(), numElems);

    cow_List<int> picked;
    gme_GetElementIdsFromHits(picks, picked);
    cow_List<int> elements;  // picked elements of this mesh, in pick order
    // The indices are used below to address the mesh's arrays, so those outside its range are
    // dropped here.
    for (int e : picked)
        if (e >= 0 && static_cast<unsigned>(e) < numElems) elements.Append(e);
    bme_FEMFaceList faces(mesh);
    gme_GetElemFacesFromHits(picks, faces);
    if (elements.IsEmpty() && faces.IsEmpty()) return nullptr;

    // This has to come before the node loop, which recognises the nodes to leave out by their -2.
    Identify2ndOrderNodes(mesh, elements, faces);

    // Nodes: those of the picked faces and elements, ascending, without the mid-side ones.
    bme_FEMNodeList nodes(mesh);
    nodes.SetFromFaceList(faces);
    {
        bme_FEMElemList el(mesh);
        for (int e : elements) el.Set(static_cast<std::uint32_t>(e));
        bme_FEMNodeList elemNodes(mesh);
        elemNodes.SetFromElemList(el);
        nodes |= elemNodes;
    }
    // The count still includes the mid-side nodes, so it is an upper bound on what gets appended.
    auto* nodeData = new bme_NodeData(3, nodes.Count());
    const bme_NodeData& src = mesh->GetNodeData();
    for (int n = nodes.First(); n >= 0; n = nodes.Next(n)) {
        if (m_NodeMap[n] == -2) continue;
        const float* p = src.Coord(static_cast<unsigned>(n));
        m_NodeMap[n] = static_cast<int>(nodeData->AppendNode(p[0], p[1], p[2]));
    }

    // Packed corner records: the picked elements' face 0 in pick order, then the faces.
    const unsigned numRecords = static_cast<unsigned>(elements.Size()) + faces.Count();
    std::vector<int> records(5u * numRecords, 0);
    // source[r] names the old element behind record r. Both arrays must be filled in the same
    // order, elements first and faces after them, or the element map would point to the wrong
    // elements.
    std::vector<unsigned> source(numRecords);
    gme_SetConnectivityFromElem2D(mesh, elements, records.data(), 0);
    unsigned r = 0;
    for (int e : elements) source[r++] = static_cast<unsigned>(e);
    gme_SetConnectivityFromElemFaces(mesh, faces, records.data(), static_cast<unsigned>(elements.Size()));
    // A face index is eight times its element plus the face's place in it, so face 43 belongs to
    // element 5.
    for (int f = faces.First(); f >= 0; f = faces.Next(f)) source[r++] = static_cast<unsigned>(f) / 8u;

    bme_ElementData* elemData = BuildShellElements(records.data(), source.data(), numRecords);
    if (!elemData) {
        // No mesh has taken the nodes over yet, so they are deleted here.
        delete nodeData;
        return nullptr;
    }
    return new gme_Mesh(mesh->Tag(), nodeData, elemData, bme_MESH_ORPHAN, mesh->Transform());
}

namespace {
// Sorted corner nodes of an edge or face, padded with -1: the key of a shared entity.
using CornerKey = std::array<int, 4>;
// The new node of each shared edge or face, found through the key's smallest corner: the
// entries of one corner are chained in insertion order, so the lookups of neighbouring elements
// stay near each other in memory whatever the size of the mesh.
class CornerIndex {
public:
    // One chain head per node of the source mesh, -1 for an empty chain; a key's smallest corner
    // must therefore be a valid node index.
    explicit CornerIndex(unsigned numNodes) : m_Head(numNodes, -1) {}
    void Reserve(std::size_t n) { m_Entries.reserve(n); }
    // The node of the key; -1 when it has none yet.
    int Find(const CornerKey& key) const {
        for (int i = m_Head[static_cast<unsigned>(key[0])]; i >= 0; i = m_Entries[static_cast<std::size_t>(i)].next)
            if (m_Entries[static_cast<std::size_t>(i)].key == key) return m_Entries[static_cast<std::size_t>(i)].node;
        return -1;
    }
    void Insert(const CornerKey& key, int node) {
        // The reference stays good across the push_back because only m_Entries grows, not m_Head.
        int& head = m_Head[static_cast<unsigned>(key[0])];
        // The new entry points to the old head and becomes the head itself, so a chain is walked
        // from its newest entry. Duplicates are not checked: callers use Find first.
        m_Entries.push_back({key, node, head});
        head = static_cast<int>(m_Entries.size()) - 1;
    }

private:
    struct Entry {
        CornerKey key;
        int node;
        // An index into m_Entries rather than a pointer, since the vector may move its entries
        // when it grows; -1 ends the chain.
        int next;
    };
    std::vector<int> m_Head;
    std::vector<Entry> m_Entries;
};
// Sorting makes the key independent of the direction in which an element lists its corners: the
// edge 9, 4 gives {4, 9, -1, -1}. Only the filled part is sorted, so the padding stays behind and
// the first entry is a real node, as CornerIndex needs.
CornerKey MakeKey(const int* nodes, int n) {
    CornerKey k = {-1, -1, -1, -1};
    for (int i = 0; i < n && i < 4; ++i) k[static_cast<std::size_t>(i)] = nodes[i];
    // A small insertion sort (at most four entries).
    const int m = std::min(n, 4);
    for (int i = 1; i < m; ++i)
        for (int j = i; j > 0 && k[static_cast<std::size_t>(j - 1)] > k[static_cast<std::size_t>(j)]; --j)
            std::swap(k[static_cast<std::size_t>(j - 1)], k[static_cast<std::size_t>(j)]);
    return k;
}
// Hexahedron corners as unit-cube positions (bit 0 x, bit 1 y, bit 2 z).
constexpr int kHexBits[8] = {0, 1, 3, 2, 4, 5, 7, 6};
}  // namespace

// Appends the new nodes in three passes, corners with element centres, then edges, then faces, and
// only then connects them, because the children look up points made for the whole selection. A
// given nodeMap needs one entry per source node; it receives the new index of each copied corner
// and -1 elsewhere. The caller owns the returned mesh, and null means nothing was selected.
gme_Mesh* gme_MeshBuilder::BuildMeshSplitElements(const bme_Mesh* mesh, omi_BlkBitVect& elements, int* nodeMap) {
    if (!mesh || elements.IsEmpty()) return nullptr;
    FreeMaps();
    const unsigned numNodes = mesh->GetNumNodes();
    const unsigned numElems = mesh->GetNumElems();
    if (nodeMap) std::fill(nodeMap, nodeMap + numNodes, -1);
    std::vector<int> copied(numNodes, -1);
    const bme_ElementData& ed = mesh->GetElementData();
    const bme_NodeData& src = mesh->GetNodeData();

    std::vector<unsigned> selected;
    selected.reserve(static_cast<std::size_t>(elements.Count()));
    // Set bits beyond the last element are dropped, since every later pass uses these numbers as
    // element indices.
    for (omi_BlkBitVectTrav t(elements); t.More(); t.Next())
        if (static_cast<unsigned>(t.Current()) < numElems) selected.push_back(static_cast<unsigned>(t.Current()));
    if (selected.empty()) return nullptr;

    // An upper bound: a hexahedron that shares nothing has 8 corners, 12 edge points, 6 face
    // points and 1 centre, 27 in all.
    auto* nodeData = new bme_NodeData(3, static_cast<unsigned>(27u * selected.size()));
    std::vector<int> centre(selected.size(), -1);
    try {
        // Corners and element centres.
        for (std::size_t s = 0; s < selected.size(); ++s) {
            const bme_ElementClass* cls = ed.GetElemClass(selected[s]);
            const shp_Topology* shape = cls->GetShape();
            if (!shape) continue;
            int n = 0;
            double w = 0.0;
            // The face count decides how many leading row entries are corners and how much each
            // weighs in the centre: six faces give 8 corners at 1/8, four give 4 at 1/4. Mid-side
            // nodes later in the row play no part. The default case goes on with the next element
            // and leaves its centre at -1.
            switch (shape->GetNumFaces()) {
                case 6: n = 8, w = 0.125; break;
                case 4: n = 4, w = 0.25; break;
                case 5: n = 6, w = 0.16666667; break;
                default: continue;
            }
            const int* row = cls->GetElemConnectivity(selected[s] - cls->GetFirstElemIndex());
            double c[3] = {0, 0, 0};
            for (int k = 0; k < n; ++k) {
                const unsigned node = static_cast<unsigned>(row[k]);
                const float* p = src.Coord(node);
                // Neighbouring elements share corners; the first to reach one copies it and the
                // others reuse its new index.
                if (copied[node] < 0) {
                    copied[node] = static_cast<int>(nodeData->AppendNode(p[0], p[1], p[2]));
                    if (nodeMap) nodeMap[node] = copied[node];
                }
                for (int d = 0; d < 3; ++d) c[d] += w * p[d];
            }
            centre[s] = static_cast<int>(nodeData->AppendNode(static_cast<float>(c[0]), static_cast<float>(c[1]),
                                                              static_cast<float>(c[2])));
        }
        // Edge nodes: each distinct corner edge once, in element and edge order.
        CornerIndex edgeNode(numNodes), faceNode(numNodes);
        // In a large regular block of hexahedra there are about three distinct edges and three
        // distinct faces per element, so four each is usually enough; the storage grows if it is
        // not.
        edgeNode.Reserve(selected.size() * 4);
        faceNode.Reserve(selected.size() * 4);
        for (unsigned e : selected) {
            const bme_ElementClass* cls = ed.GetElemClass(e);
            const shp_Topology* shape = cls->GetShape();
            if (!shape || shape->GetDimension() != 3) continue;
            const int* row = cls->GetElemConnectivity(e - cls->GetFirstElemIndex());
            const std::uint32_t mask = shp_InverseTopoTable::UniqueEdge(*shape);
            for (int slot = 0; slot < 32; ++slot) {
                // Bit 4 * face + edge of the mask selects an edge of the shape; slot 9, for
                // instance, is edge 1 of face 2.
                if (!(mask & (1u << slot))) continue;
                int en[3];
                const int cnt = shape->EdgeConnectivity(row, slot / 4, slot % 4, en);
                if (cnt < 2) continue;
                // The first and last entries are the edge's end corners, so a mid-side node
                // between them does not enter the key.
                const int ends[2] = {en[0], en[cnt - 1]};
                const CornerKey key = MakeKey(ends, 2);
                if (edgeNode.Find(key) >= 0) continue;
                const float* a = src.Coord(static_cast<unsigned>(ends[0]));
                const float* b = src.Coord(static_cast<unsigned>(ends[1]));
                edgeNode.Insert(key, static_cast<int>(nodeData->AppendNode(
                                          static_cast<float>(0.5 * (double(a[0]) + b[0])),
                                          static_cast<float>(0.5 * (double(a[1]) + b[1])),
                                          static_cast<float>(0.5 * (double(a[2]) + b[2])))));
            }
        }
        // Face nodes: each distinct face once, at the mean of its corners.
        for (unsigned e : selected) {
            const bme_ElementClass* cls = ed.GetElemClass(e);
            const shp_Topology* shape = cls->GetShape();
            if (!shape || shape->GetDimension() != 3) continue;
            const int* row = cls->GetElemConnectivity(e - cls->GetFirstElemIndex());
            for (int f = 0; f < shape->GetNumFaces(); ++f) {
                int fn[shp_Topology::kMaxNodes];
                shape->FaceConnectivity(row, f, fn);
                const int corners = shape->NumFaceCorners(f);
                const CornerKey key = MakeKey(fn, corners);
                // Two elements that meet in a face list its corners in different orders, but the
                // sorted key is the same, so the second one finds the node already there.
                if (faceNode.Find(key) >= 0) continue;
                const double w = corners == 4 ? 0.25 : 1.0 / 3.0;
                double c[3] = {0, 0, 0};
                for (int k = 0; k < corners; ++k) {
                    const float* p = src.Coord(static_cast<unsigned>(fn[k]));
                    for (int d = 0; d < 3; ++d) c[d] += w * p[d];
                }
                faceNode.Insert(key, static_cast<int>(nodeData->AppendNode(
                                          static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]))));
            }
        }
        // Eight children per hexahedron, for the parent corners 0, 1, 3, 2, 4, 5, 7, 6.
        std::vector<int> conn;
        unsigned children = 0;
        for (std::size_t s = 0; s < selected.size(); ++s) {
            const bme_ElementClass* cls = ed.GetElemClass(selected[s]);
            const shp_Topology* shape = cls->GetShape();
            if (!shape || shape->GetNumFaces() != 6) continue;
            const int* row = cls->GetElemConnectivity(selected[s] - cls->GetFirstElemIndex());
            // This order visits the corners by rising kHexBits value, 0 to 7, so the children of
            // one element follow each other with x changing fastest, then y, then z.
            static constexpr int kOrder[8] = {0, 1, 3, 2, 4, 5, 7, 6};
            for (int i : kOrder) {
                // Slot j of the child at parent corner i holds the point halfway between corners i
                // and j. The child is thus the parent shrunk to half size towards corner i, and
                // keeps its node order and orientation.
                for (int j = 0; j < 8; ++j) {
                    // For i = 0, slot 0 has no differing bit and takes the corner itself, slot 1
                    // differs by 1 and takes an edge point, slot 2 differs by 3 and takes a face
                    // point, and slot 6 differs by 7 and takes the centre.
                    const int diff = kHexBits[i] ^ kHexBits[j];
                    const int bits = __builtin_popcount(static_cast<unsigned>(diff));
                    if (bits == 0) {
                        conn.push_back(copied[static_cast<unsigned>(row[i])]);
                    } else if (bits == 1) {
                        const int ends[2] = {row[i], row[j]};
                        conn.push_back(edgeNode.Find(MakeKey(ends, 2)));
                    } else if (bits == 2) {
                        // The face holding i and j: the corners that share their common coordinate.
                        const int axis = (~diff) & 7;
                        // With i = 0 and j = 2 the axis bit is 4, and the corners that agree with
                        // i in it are 0, 1, 2 and 3. Exactly four corners always match, which
                        // fills fc; their order does not matter because the key is sorted.
                        int fc[4], k = 0;
                        for (int m = 0; m < 8; ++m)
                            if ((kHexBits[m] & axis) == (kHexBits[i] & axis)) fc[k++] = row[m];
                        conn.push_back(faceNode.Find(MakeKey(fc, 4)));
                    } else {
                        conn.push_back(centre[s]);
                    }
                }
                ++children;
            }
        }
        auto* elemData = new bme_ElementData();
        if (children) elemData->AppendClass(bme_ElementClass::ConstructObject(static_cast<int>(children), "C3D8R",
                                                                              conn.data(), 8));
        elemData->Init();
        return new gme_Mesh(mesh->Tag(), nodeData, elemData, bme_MESH_ORPHAN, mesh->Transform());
    } catch (...) {
        delete nodeData;
        throw;
    }
}

// Searches class by class and returns the global index of the first element whose row holds both
// nodes, or -1. The nodes need not share an edge: two opposite corners match as well, and if a
// equals b any element using that node does.
int gme_MeshBuilder::FindElementByNodePair(const bme_ElementData* elements, int a, int b) {
    if (!elements) return -1;
    for (unsigned c = 0; c < elements->GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements->GetClass(c);
        const unsigned n = cls->NumNodesPerElem();
        const int* conn = cls->GetConnectivityArray();
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = conn + static_cast<std::size_t>(i) * n;
            bool hasA = false, hasB = false;
            for (unsigned k = 0; k < n; ++k) {
                hasA = hasA || row[k] == a;
                hasB = hasB || row[k] == b;
            }
            if (hasA && hasB) return static_cast<int>(cls->GetFirstElemIndex() + i);
        }
    }
    return -1;
}

// ---- combiner -------------------------------------------------------------------------------

namespace {

// The combiner copies whole arrays in blocks small enough to stay in the first-level cache, so
// the bulk copy and the pass that adjusts the copy touch main memory once.
constexpr std::size_t kCopyBlock = 4096;

// Appends len connectivity entries with every node index (unused slots are negative) shifted by
// offset. out must have room reserved.
void AppendShifted(std::vector<int>& out, const int* src, std::size_t len, int offset) {
    for (std::size_t k = 0; k < len; k += kCopyBlock) {
        const std::size_t m = std::min(kCopyBlock, len - k);
        const std::size_t at = out.size();
        out.insert(out.end(), src + k, src + k + m);
        // The nodes of the first mesh keep their numbers, so its copy needs no second pass.
        if (offset == 0) continue;
        int* d = out.data() + at;
        for (std::size_t i = 0; i < m; ++i) d[i] = d[i] < 0 ? d[i] : d[i] + offset;
    }
}

// Appends first, first + 1, ... (count values).
void AppendSequence(std::vector<int>& out, int first, std::size_t count) {
    for (std::size_t k = 0; k < count; k += kCopyBlock) {
        const std::size_t m = std::min(kCopyBlock, count - k);
        const std::size_t at = out.size();
        out.resize(at + m);
        // Each block goes on where the last one stopped: with first = 1, the second block begins
        // at k = 4096 with the value 4097.
        std::iota(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), first + static_cast<int>(k));
    }
}

}  // namespace

gme_MeshCombiner::gme_MeshCombiner(int capacity) : m_Capacity(capacity) {
    // With a capacity of zero or less no arrays are made, and AddMesh then refuses every mesh
    // before touching them.
    if (capacity > 0) {
        m_Meshes = new const gme_Mesh*[static_cast<std::size_t>(capacity)]();
        m_Transforms = new const gsl_Matrix*[static_cast<std::size_t>(capacity)]();
    }
}

// Only the two pointer arrays are owned. The meshes and transforms stay the caller's and must live
// until the node and element data have been made.
gme_MeshCombiner::~gme_MeshCombiner() {
    delete[] m_Meshes;
    delete[] m_Transforms;
}

// Refuses a null mesh, one without elements, and any beyond the capacity. A null transform is
// accepted and means that the coordinates are taken over unchanged.
bool gme_MeshCombiner::AddMesh(const gme_Mesh* mesh, const gsl_Matrix* transform) {
    if (!mesh || m_Count >= m_Capacity || mesh->GetNumElems() == 0) return false;
    m_Meshes[m_Count] = mesh;
    m_Transforms[m_Count] = transform;
    ++m_Count;
    m_TotalElems += static_cast<int>(mesh->GetNumElems());
    return true;
}

// Strings the nodes of all meshes together in the order added. Nodes at the same place are not
// merged, so the meshes stay unconnected. The caller owns the result, which is null when no mesh
// was added.
bme_NodeData* gme_MeshCombiner::CreateNodeData() const {
    if (m_Count == 0) return nullptr;
    std::size_t total = 0;
    for (int m = 0; m < m_Count; ++m) total += m_Meshes[m]->GetNumNodes();
    // Coordinates and labels are built in place and handed over whole: no per-node append, no
    // second copy of the labels.
    std::vector<float> coords;
    coords.reserve(3 * total);
    for (int m = 0; m < m_Count; ++m) {
        const bme_NodeData& nd = m_Meshes[m]->GetNodeData();
        const float* p = nd.GetCoordArray();
        const std::size_t n = nd.GetNumNodes();
        const gsl_Matrix* t = m_Transforms[m];
        if (!t) {
            coords.insert(coords.end(), p, p + 3 * n);
            continue;
        }
        for (std::size_t i = 0; i < n; ++i, p += 3) {
            gsl_Point q(p[0], p[1], p[2]);
            q.Transform(*t);
            coords.insert(coords.end(), {static_cast<float>(q.X()), static_cast<float>(q.Y()), static_cast<float>(q.Z())});
        }
    }
    std::vector<int> labels;
    const bme_NodeData& first = m_Meshes[0]->GetNodeData();
    // User labels survive only for a single mesh; those of several could clash, so the nodes are
    // then numbered from 1 to the total.
    if (m_Count == 1 && first.HasUserNodeLabels()) {
        labels.assign(first.GetUserNodeLabels(), first.GetUserNodeLabels() + first.GetNumNodes());
    } else {
        labels.reserve(total);
        AppendSequence(labels, 1, total);
    }
    return new bme_NodeData(std::move(coords), std::move(labels));
}

// Joins classes of the same kind across all meshes into one class each. For meshes with classes A,
// B and A, C the result has A with the elements of both, then B, then C. The caller owns the
// result, which is null when no mesh was added.
bme_ElementData* gme_MeshCombiner::CreateElemData() const {
    if (m_Count == 0) return nullptr;
    struct Source {
        const bme_ElementClass* cls;
        int offset;
    };
    std::vector<Source> remaining;
    int offset = 0;
    for (int m = 0; m < m_Count; ++m) {
        const bme_ElementData& ed = m_Meshes[m]->GetElementData();
        for (unsigned c = 0; c < ed.GetNumClasses(); ++c) remaining.push_back({ed.GetClass(c), offset});
        // The offset has to grow by the full node count of each mesh, just as CreateNodeData lays
        // the nodes out. After a mesh of 100 nodes, node 7 of the next one becomes 107.
        offset += static_cast<int>(m_Meshes[m]->GetNumNodes());
    }
    auto* out = new bme_ElementData();
    try {
        int made = 0;
        std::vector<char> taken(remaining.size(), 0);
        for (std::size_t i = 0; i < remaining.size(); ++i) {
            if (taken[i]) continue;
            const bme_ElementClass* head = remaining[i].cls;
            std::vector<Source> group;
            for (std::size_t j = i; j < remaining.size(); ++j) {
                if (taken[j]) continue;
                const bme_ElementClass* c = remaining[j].cls;
                // Classes join only if element type, control parameters and nodes per element all
                // agree, because the joined class can hold just one of each. The head is taken
                // without comparison, so a group is never empty.
                if (j != i && (std::strcmp(c->GetElemType().c_str(), head->GetElemType().c_str()) != 0 ||
                               c->GetElemControlParams() != head->GetElemControlParams() ||
                               c->NumNodesPerElem() != head->NumNodesPerElem()))
                    continue;
                taken[j] = 1;
                group.push_back(remaining[j]);
            }
            const unsigned n = head->NumNodesPerElem();
            std::vector<int> conn;
            std::vector<int> labels;
            std::size_t groupElems = 0;
            // The sizes are added up first so that the arrays can be reserved, which AppendShifted
            // asks of its caller.
            for (const Source& s : group) groupElems += s.cls->GetNumElems();
            conn.reserve(groupElems * n);
            labels.reserve(groupElems);
            for (const Source& s : group) {
                const unsigned elems = s.cls->GetNumElems();
                AppendShifted(conn, s.cls->GetConnectivityArray(), static_cast<std::size_t>(elems) * n, s.offset);
                if (m_Count == 1 && s.cls->HasLabels())
                    labels.insert(labels.end(), s.cls->GetLabels(), s.cls->GetLabels() + elems);
                else
                    AppendSequence(labels, made + 1, elems);
                made += static_cast<int>(elems);
            }
            // The rows and labels move into the class rather than being copied again.
            auto* nc = new bme_ElementClass(head->GetElemType(), n, std::move(conn), std::move(labels));
            nc->SetElemControlParams(head->GetElemControlParams());
            out->AppendClass(nc);
        }
        // Runs once all classes have been appended.
        out->Init();
    } catch (...) {
        // Nothing else holds the element data yet, so a failure while building has to delete it
        // here.
        delete out;
        throw;
    }
    return out;
}
