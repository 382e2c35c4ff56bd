// The background triangle mesh: its debug level, construction, slots and their information, the
// building of the element adjacency, and the debug print.
#include "bgm/impl/bgm_TriMesh.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/omu/omu_VaryMatrixUint.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "bgm/impl/bgm_TriMeshInternal.h"
#include "mut/impl/mut_MesException.h"

using bgm_trimesh::MeshError;

namespace {

constexpr const char* kSource = "bgm/impl/bgm_TriMesh";
constexpr double kGrowth = 1.5;
// Shared by all meshes. Any non-zero level prints the messages of the helpers below, Initialize
// asks for a level above 0, and exactly 11 also dumps its node-element table.
int s_Debug = 0;

}  // namespace

namespace bgm_trimesh {

// Leaves by exception, so callers need no fallback value after a failed check. The message may be
// null and is printed only when debugging.
[[noreturn]] void MeshError(int line, const char* message) {
    if (s_Debug) {
        if (message) pnt_debugPrint << message;
        pnt_debugPrint << "\nUnexpected Mesh Error.\n";
    }
    mut_MesException(atr_String(""), false).Throw(kSource, line);
}

void Warn(const char* message) {
    if (s_Debug) pnt_debugPrint << message;
}

void PollInterrupt(int line) { cmdC_WIP::Get().CheckInterrupt(kSource, line); }

}  // namespace bgm_trimesh

void bgm_TriMesh::SetDebug(int level) { s_Debug = level; }
int bgm_TriMesh::DebugLevel() { return s_Debug; }

// Takes ownership of the mesh; the destructor deletes it. Nodes and elements already in it get no
// information until Initialize.
bgm_TriMesh::bgm_TriMesh(btr_Mesh* mesh, bool planar)
    : m_Mesh(mesh),
      m_Planar(planar),
      m_NodeInfo(std::max(mesh ? mesh->NumNodes() : 0, 5)),
      m_ElemInfo(std::max(mesh ? mesh->NumElements() : 0, 5)) {}

bgm_TriMesh::~bgm_TriMesh() {
    m_NodeInfo.deleteAll();
    m_ElemInfo.deleteAll();
    delete m_Mesh;
}

bgm_NodeInfo* bgm_TriMesh::CreateNodeInfo() { return new bgm_NodeInfo(); }
bgm_TriElemInfo* bgm_TriMesh::CreateElemInfo() { return new bgm_TriElemInfo(); }

namespace {

// Puts the information into slot `index` of its array, which follows the mesh's array slot for
// slot.
template <class Info>
void PutInfo(omu_ObjVarray<Info>& infos, int index, Info* info) {
    while (infos.length() < index) infos.appendGrowing(nullptr, kGrowth);
    // After the padding the length is at least index: equal means the slot is the next one,
    // greater means it exists already. With length 3 and index 5, slots 3 and 4 are filled with
    // null and the information is appended as slot 5.
    if (infos.length() == index)
        infos.appendGrowing(info, kGrowth);
    else
        infos.set(index, info);
}

// Deletes the information of slot i and empties the slot; false when it has none.
template <class Info>
bool DropInfo(omu_ObjVarray<Info>& infos, int i) {
    // Slots are emptied, not closed up, so the other indices stay valid; deleting the same slot
    // twice returns false.
    if (i < 0 || i >= infos.length() || !infos.at(i)) return false;
    delete infos.at(i);
    infos.set(i, nullptr);
    return true;
}

}  // namespace

void bgm_TriMesh::Reserve(int nodes, int elems) {
    m_Mesh->Reserve(nodes, elems);
    if (nodes > m_NodeInfo.capacity()) m_NodeInfo.reserve(nodes);
    if (elems > m_ElemInfo.capacity()) m_ElemInfo.reserve(elems);
}

int bgm_TriMesh::AddNode(btr_Node* node) {
    if (!m_Mesh->AddNode(node)) return -1;
    const int index = m_Mesh->NodeArrayLength() - 1;
    PutInfo(m_NodeInfo, index, CreateNodeInfo());
    return index;
}

// The new element starts with -1 on its three sides; linking it to its neighbours is up to the
// caller.
int bgm_TriMesh::AddElement(btr_Element* element) {
    if (!m_Mesh->AddElement(element)) return -1;
    const int index = m_Mesh->ElementArrayLength() - 1;
    PutInfo(m_ElemInfo, index, CreateElemInfo());
    return index;
}

bool bgm_TriMesh::DeleteNode(int n) {
    if (!DropInfo(m_NodeInfo, n)) return false;
    m_Mesh->DeleteNode(n);
    return true;
}

// Neighbours still name e after this, and nodes may have it as their parent element; the caller
// has to redirect them.
bool bgm_TriMesh::DeleteElement(int e) {
    if (!DropInfo(m_ElemInfo, e)) return false;
    m_Mesh->DeleteElement(e);
    return true;
}

// A segment is kept once, at the lower-numbered node: 7-3 and 3-7 both put 7 on node 3's list. The
// lookup first prevents a second entry, which DeleteSegment would leave behind, as it removes one
// only.
void bgm_TriMesh::AddSegment(int a, int b) {
    if (Segment(a, b)) return;
    if (bgm_NodeInfo* info = NodeInfo(std::min(a, b))) info->AddLinkedNode(std::max(a, b));
}

void bgm_TriMesh::DeleteSegment(int a, int b) {
    if (bgm_NodeInfo* info = NodeInfo(std::min(a, b))) info->RemoveLinkedNode(std::max(a, b));
}

// A bad index or an element without the node is a fatal error, so callers can use the position
// without a check.
int bgm_TriMesh::NodeIndexInElem(int n, int e) const {
    static const char* kMessage = "Mesh Error: invalid input to NodeIndexInElem()\n";
    if (n < 0 || e < 0 || e >= m_Mesh->ElementArrayLength() || !m_Mesh->Element(e)) MeshError(__LINE__, kMessage);
    const int k = m_Mesh->Element(e)->GetIndex(n);
    if (k < 0) MeshError(__LINE__, kMessage);
    return k;
}

void bgm_TriMesh::NoSide(int line) const { MeshError(line, "Mesh Error: invalid data input to ElementSide()\n"); }

void bgm_TriMesh::NoSuchElement(int line) const { MeshError(line, "\n\nERROR: No such element in AdjElem()\n"); }

void bgm_TriMesh::NoNodeInfo(int line) const { MeshError(line); }

bool bgm_TriMesh::InsideNode(int n) const {
    const bgm_NodeType type = NodeType(n);
    return type == bgm_INTERIOR_NODE || type == bgm_SEGMENT_NODE;
}

// Leaves out segment nodes whose parent is not a vertex, which InsideNode accepts.
bool bgm_TriMesh::InteriorFaceOrVertexNode(int n) const {
    const bgm_NodeType type = NodeType(n);
    return type == bgm_INTERIOR_NODE || (type == bgm_SEGMENT_NODE && m_Mesh->Node(n)->ParentType() == btr_VERTEX);
}

// Side k runs from node k to node k + 1, side 2 back to node 0. The result is the mean of the two
// target sizes, 3 for 2 and 4; an unset size (-1) is a fatal error, so sizes must be given first.
double bgm_TriMesh::TargetSideLength(int e, int side) const {
    if (e < 0 || side < 0 || side > 2 || e >= m_Mesh->ElementArrayLength() || !m_Mesh->Element(e)) MeshError(__LINE__);
    const bgm_NodeInfo* a = NodeInfo(m_Mesh->NodeId(e, side));
    const bgm_NodeInfo* b = NodeInfo(m_Mesh->NodeId(e, (side + 1) % 3));
    if (!a || !b || a->ElementSize() <= 0.0 || b->ElementSize() <= 0.0) MeshError(__LINE__);
    return (a->ElementSize() + b->ElementSize()) / 2.0;
}

// --- building the adjacency

bool bgm_TriMesh::Initialize() {
    // Any node information counts as a finished build, so calling AddNode before the first
    // Initialize would leave the adjacency unbuilt.
    if (!m_NodeInfo.isEmpty()) return true;
    const int numNodes = m_Mesh->NodeArrayLength(), numElems = m_Mesh->ElementArrayLength();
    for (int i = 0; i < numNodes; ++i) m_NodeInfo.appendGrowing(m_Mesh->Node(i) ? CreateNodeInfo() : nullptr, kGrowth);
    for (int i = 0; i < numElems; ++i) m_ElemInfo.appendGrowing(m_Mesh->Element(i) ? CreateElemInfo() : nullptr, kGrowth);

    // The arrays must be packed: elements and nodes are taken up to the first empty slot.
    int packedElems = 0, packedNodes = 0;
    while (packedElems < numElems && m_Mesh->Element(packedElems)) ++packedElems;
    while (packedNodes < numNodes && m_Mesh->Node(packedNodes)) ++packedNodes;

    omu_VaryMatrixUint table(numNodes, 3);
    for (int j = 0; j < packedElems; ++j) {
        for (int k = 0; k < 3; ++k) {
            const int n = m_Mesh->NodeId(j, k);
            if (n < 0 || n >= numNodes || !m_Mesh->Node(n)) {
                if (s_Debug > 0) pnt_debugPrint << "Mesh Error: element " << j << " names a missing node " << n << "\n";
                return false;
            }
            table.Append(n, static_cast<unsigned>(j));
        }
    }
    if (s_Debug == 11) {
        pnt_debugPrint << "\nNode-Element Connectivity\n";
        table.Dump(pnt_debugPrint);
    }
    // The parent is the lowest-numbered element at the node, as rows are filled in element order;
    // a node without elements keeps -1.
    for (int n = 0; n < packedNodes; ++n)
        if (table.RowLength(n) > 0) m_NodeInfo.at(n)->SetParentElem(static_cast<int>(table.Entry(n, 0)));

    bool inconsistent = false;
    for (int j = 0; j < packedElems; ++j) {
        bgm_TriElemInfo* info = m_ElemInfo.at(j);
        for (int k = 0; k < 3; ++k) {
            // Set already when the partner element was handled; -1 and -1000 are both negative, so
            // only a real neighbour is skipped.
            if (info->AdjElem(k) >= 0) continue;
            const int b = m_Mesh->NodeId(j, k), c = m_Mesh->NodeId(j, (k + 1) % 3);
            // With both ends equal, each other element around b would pass for a neighbour.
            if (b == c) {
                if (s_Debug > 0) pnt_debugPrint << "Mesh Error: collapsed facet " << j << "\n";
                return false;
            }
            int count = 0, d = -1, pc = -1;
            for (int i = 0; i < table.RowLength(b); ++i) {
                const int other = static_cast<int>(table.Entry(b, i));
                if (other == j) continue;
                const int pos = m_Mesh->Element(other)->GetIndex(c);
                if (pos < 0) continue;
                ++count;
                d = other;
                pc = pos;
            }
            if (count == 0) {
                info->SetAdjElem(k, bgm_NO_NEIGHBOUR);
            } else if (count == 1) {
                info->SetAdjElem(k, d);
                bgm_TriElemInfo* dInfo = m_ElemInfo.at(d);
                // Neighbours of the same sense run along a shared side in opposite directions. For
                // j = (0, 1, 2) and side 0-1, d = (1, 0, 3) has node 1 at pc = 0 followed by node
                // 0, so its side 0 matches. For d = (0, 1, 3) pc is 1 and node 3 follows; the side
                // is (1 + 2) % 3 = 0 and runs the same way as j's.
                if (m_Mesh->NodeId(d, (pc + 1) % 3) == b) {
                    dInfo->SetAdjElem(pc, j);  // d runs c to b: conforming
                } else {
                    if (s_Debug > 0)
                        pnt_debugPrint << "Mesh Warning: Adj facets do not have conforming senses\n"
                                       << "              Facets " << j << " " << d << "\n";
                    dInfo->SetAdjElem((pc + 2) % 3, j);  // d's side that starts at b
                    inconsistent = true;
                }
            } else {
                if (s_Debug > 0)
                    pnt_debugPrint << "Warning: Non-manifold edge detected at " << "element " << j << "  side " << k
                                   << "\n";
                // Three or more elements meet here. Each finds at least two others and gets no
                // neighbour, so walks and the orientation pass stop at this side.
                info->SetAdjElem(k, bgm_NO_NEIGHBOUR);
            }
        }
    }
    if (inconsistent) OrientConsistently();
    return true;
}

// Spreads a sign breadth-first over each connected part, +1 for the first element and -1 for those
// of opposite sense, then turns the smaller group. It moves across AdjElem, so the adjacency must
// be complete. On a one-sided surface no signs fit every side, and an element keeps the sign of
// its first reach.
void bgm_TriMesh::OrientConsistently() {
    const int numElems = m_ElemInfo.length();
    std::vector<int> sign(static_cast<std::size_t>(numElems), 0);
    std::vector<int> component;
    std::deque<int> queue;
    int next = 0;
    for (;;) {
        while (next < numElems && (sign[next] != 0 || !m_Mesh->Element(next) || !m_ElemInfo.at(next))) ++next;
        if (next >= numElems) break;
        component.clear();
        sign[next] = 1;
        queue.push_back(next);
        while (!queue.empty()) {
            const int cur = queue.front();
            queue.pop_front();
            component.push_back(cur);
            for (int k = 0; k < 3; ++k) {
                const int nb = m_ElemInfo.at(cur)->AdjElem(k);
                if (nb < 0 || nb >= numElems || sign[nb] != 0 || !m_Mesh->Element(nb) || !m_ElemInfo.at(nb)) continue;
                const int d = m_Mesh->NodeId(cur, k), e = m_Mesh->NodeId(cur, (k + 1) % 3);
                const int pos = m_Mesh->Element(nb)->GetIndex(e);
                const bool conforming = pos >= 0 && m_Mesh->NodeId(nb, (pos + 1) % 3) == d;
                sign[nb] = conforming ? sign[cur] : -sign[cur];
                queue.push_back(nb);
            }
        }
        // Of 5 elements with 3 negative, 3 > 2 swaps the signs and only 2 are turned. At a tie, 2
        // of 4, the first element's sense stays.
        const auto negatives = std::count_if(component.begin(), component.end(), [&](int e) { return sign[e] < 0; });
        if (negatives > static_cast<long>(component.size() / 2))
            for (int e : component) sign[e] = -sign[e];
    }
    for (int e = 0; e < numElems; ++e) {
        if (sign[e] >= 0) continue;
        btr_Element* element = m_Mesh->Element(e);
        // Swapping nodes 1 and 2 turns (a, b, c) into (a, c, b). Side 0 is now a-c, the old side
        // 2, and side 2 is b-a, the old side 0, so these neighbours swap too; side 1 keeps its two
        // nodes. The neighbours' own entries name elements, not sides, and stay right.
        const int n1 = element->ElemNode(1);
        element->SetNode(1, element->ElemNode(2));
        element->SetNode(2, n1);
        bgm_TriElemInfo* info = m_ElemInfo.at(e);
        const int a0 = info->AdjElem(0);
        info->SetAdjElem(0, info->AdjElem(2));
        info->SetAdjElem(2, a0);
    }
}

// Does not look at the debug level. The loops follow the information arrays, so before Initialize
// a filled mesh gives only the mismatch messages here.
void bgm_TriMesh::Debug() const {
    m_Mesh->Debug();
    auto& out = pnt_debugPrint;
    out << "\nStart of Mesh Info Data\n\n";
    if (m_NodeInfo.length() != m_Mesh->NodeArrayLength())
        out << "\n Error: Facet nodes do not match node info! " << "(Was mesh initialized?)\n";
    for (int i = 0; i < m_NodeInfo.length(); ++i) {
        const bgm_NodeInfo* info = m_NodeInfo.at(i);
        if (!info) continue;
        out << "Node " << i << "\tSize " << info->ElementSize() << "\tAdj elem " << info->ParentElem()
            << "\tLinked nodes ";
        // A segment shows at its lower-numbered node only.
        for (int k = 0; k < info->NumLinkedNodes(); ++k) out << "  " << info->LinkedNode(k);
        out << (info->Fixed() ? "\tFixed" : "\tFree ") << "\n";
    }
    out << "\n";
    if (m_ElemInfo.length() != m_Mesh->ElementArrayLength())
        out << "\nError: Facet elements do not match elem info! " << "(Was mesh initialized?)\n";
    for (int i = 0; i < m_ElemInfo.length(); ++i) {
        const bgm_TriElemInfo* info = m_ElemInfo.at(i);
        if (!info) continue;
        out << "Element " << i << "\tNeighbours";
        for (int k = 0; k < 3; ++k) out << "\t" << info->AdjElem(k);
        out << (info->Active() ? "\tActive" : "\tNot active") << "\n";
    }
    out << "\nEnd of Mesh Info Data\n\n";
}
