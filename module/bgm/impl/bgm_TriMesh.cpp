#include "bgm/impl/bgm_TriMesh.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/omu/omu_VaryMatrixUint.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "bgm/impl/bgm_EnclosingWalk.h"
#include "mut/impl/mut_MesException.h"

namespace {

constexpr const char* kSource = "bgm/impl/bgm_TriMesh";
constexpr double kGrowth = 1.5;
int s_Debug = 0;

// Plain 3-D arithmetic for the predicates (no length bookkeeping).
struct V3 {
    double x, y, z;
};
V3 Sub(const gsl_Point& a, const gsl_Point& b) { return {a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z()}; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }
V3 Scale(const V3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// False when the vector cannot be normalised.
bool Unit(V3& a) {
    const double len = Len(a);
    if (len == 0.0) return false;
    a = Scale(a, 1.0 / len);
    return true;
}

// The mesh's assertion: the message and "Unexpected Mesh Error." at a non-zero debug level, then
// the meshing failure with an empty reason.
[[noreturn]] void MeshError(int line, const char* message = nullptr) {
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

}  // namespace

void bgm_TriMesh::SetDebug(int level) { s_Debug = level; }
int bgm_TriMesh::DebugLevel() { return s_Debug; }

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
    if (infos.length() == index)
        infos.appendGrowing(info, kGrowth);
    else
        infos.set(index, info);
}

// Deletes the information of slot i and empties the slot; false when it has none.
template <class Info>
bool DropInfo(omu_ObjVarray<Info>& infos, int i) {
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

bool bgm_TriMesh::DeleteElement(int e) {
    if (!DropInfo(m_ElemInfo, e)) return false;
    m_Mesh->DeleteElement(e);
    return true;
}

void bgm_TriMesh::AddSegment(int a, int b) {
    if (Segment(a, b)) return;
    if (bgm_NodeInfo* info = NodeInfo(std::min(a, b))) info->AddLinkedNode(std::max(a, b));
}

void bgm_TriMesh::DeleteSegment(int a, int b) {
    if (bgm_NodeInfo* info = NodeInfo(std::min(a, b))) info->RemoveLinkedNode(std::max(a, b));
}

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

bool bgm_TriMesh::InteriorFaceOrVertexNode(int n) const {
    const bgm_NodeType type = NodeType(n);
    return type == bgm_INTERIOR_NODE || (type == bgm_SEGMENT_NODE && m_Mesh->Node(n)->ParentType() == btr_VERTEX);
}

double bgm_TriMesh::TargetSideLength(int e, int side) const {
    if (e < 0 || side < 0 || side > 2 || e >= m_Mesh->ElementArrayLength() || !m_Mesh->Element(e)) MeshError(__LINE__);
    const bgm_NodeInfo* a = NodeInfo(m_Mesh->NodeId(e, side));
    const bgm_NodeInfo* b = NodeInfo(m_Mesh->NodeId(e, (side + 1) % 3));
    if (!a || !b || a->ElementSize() <= 0.0 || b->ElementSize() <= 0.0) MeshError(__LINE__);
    return (a->ElementSize() + b->ElementSize()) / 2.0;
}

// --- building the adjacency

bool bgm_TriMesh::Initialize() {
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
    for (int n = 0; n < packedNodes; ++n)
        if (table.RowLength(n) > 0) m_NodeInfo.at(n)->SetParentElem(static_cast<int>(table.Entry(n, 0)));

    bool inconsistent = false;
    for (int j = 0; j < packedElems; ++j) {
        bgm_TriElemInfo* info = m_ElemInfo.at(j);
        for (int k = 0; k < 3; ++k) {
            if (info->AdjElem(k) >= 0) continue;
            const int b = m_Mesh->NodeId(j, k), c = m_Mesh->NodeId(j, (k + 1) % 3);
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
                info->SetAdjElem(k, bgm_NO_NEIGHBOUR);
            }
        }
    }
    if (inconsistent) OrientConsistently();
    return true;
}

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
        const auto negatives = std::count_if(component.begin(), component.end(), [&](int e) { return sign[e] < 0; });
        if (negatives > static_cast<long>(component.size() / 2))
            for (int e : component) sign[e] = -sign[e];
    }
    for (int e = 0; e < numElems; ++e) {
        if (sign[e] >= 0) continue;
        btr_Element* element = m_Mesh->Element(e);
        const int n1 = element->ElemNode(1);
        element->SetNode(1, element->ElemNode(2));
        element->SetNode(2, n1);
        bgm_TriElemInfo* info = m_ElemInfo.at(e);
        const int a0 = info->AdjElem(0);
        info->SetAdjElem(0, info->AdjElem(2));
        info->SetAdjElem(2, a0);
    }
}

// --- walks around a node

int bgm_TriMesh::Valency(int n, int& first, int& last) const {
    const bgm_NodeInfo* info = NodeInfo(n);
    if (!info) MeshError(__LINE__);
    const int parent = info->ParentElem();
    if (parent < 0) return 1;
    const int limit = 1000;
    int count = 1, cur = parent;
    for (int steps = 0;; ++steps) {
        if (steps > limit) MeshError(__LINE__, "Mesh Error: corrupt mesh detected in Valency()\n");
        const int nb = AdjElem(cur, NodeIndexInElem(n, cur));
        if (nb == parent) {
            first = last = parent;
            return count;
        }
        if (nb < 0) break;
        ++count;
        cur = nb;
    }
    first = cur;
    cur = parent;
    for (int steps = 0;; ++steps) {
        if (steps > limit) MeshError(__LINE__, "Mesh Error: corrupt mesh detected in Valency()\n");
        const int nb = AdjElem(cur, (NodeIndexInElem(n, cur) + 2) % 3);
        if (nb < 0) break;
        if (nb == parent) MeshError(__LINE__, "Mesh Error: Valency()\n");
        ++count;
        cur = nb;
    }
    last = cur;
    return count;
}

int bgm_TriMesh::Valency(int n) const {
    int first = -1, last = -1;
    return Valency(n, first, last);
}

bool bgm_TriMesh::FullySurroundedByElems(int n) const {
    const int parent = ParentElem(n);
    if (parent < 0) return false;
    int cur = parent;
    for (int steps = 0; steps <= 1000; ++steps) {
        const int nb = AdjElem(cur, NodeIndexInElem(n, cur));
        if (nb == parent) return true;
        if (nb < 0) return false;
        cur = nb;
    }
    MeshError(__LINE__, "Mesh Error: corrupt mesh detected in FullySurroundedByElems()\n");
}

double bgm_TriMesh::AverageEdgeLengthAtNode(int n) const {
    const int parent = ParentElem(n);
    if (parent < 0) MeshError(__LINE__);
    const bool closed = FullySurroundedByElems(n);
    int start = parent;
    if (!closed) {
        for (int steps = 0;; ++steps) {
            if (steps > 1000) MeshError(__LINE__);
            const int nb = AdjElem(start, (NodeIndexInElem(n, start) + 2) % 3);
            if (nb < 0) break;
            start = nb;
        }
    }
    const gsl_Point& pn = P(n);
    double sum = 0.0;
    int edges = 0, cur = start;
    for (int steps = 0;; ++steps) {
        if (steps > 1000) MeshError(__LINE__);
        const int k = NodeIndexInElem(n, cur);
        sum += pn.GetDistance(P(m_Mesh->NodeId(cur, (k + 2) % 3)));
        ++edges;
        const int nb = AdjElem(cur, k);
        if (nb < 0) {
            sum += pn.GetDistance(P(m_Mesh->NodeId(cur, (k + 1) % 3)));
            ++edges;
            break;
        }
        if (nb == start) break;
        cur = nb;
    }
    return sum / edges;
}

template <class Visit>
bool bgm_TriMesh::WalkFan(int s, Visit&& visit) const {
    static const char* kCycling = "Bad cycling in ElementContainingTwoNodes(). Mesh is corrupt.\n";
    static const char* kCorrupt = "Mesh corruption found in ElementContainingTwoNodes().\n";
    const int parent = ParentElem(s);
    if (parent < 0) return false;
    const int limit = m_Mesh->ElementArrayLength();
    int steps = 0;
    auto step = [&]() {
        if (++steps % 100 == 0) PollInterrupt(__LINE__);
        if (steps > limit) MeshError(__LINE__, kCorrupt);
    };
    auto positionOf = [&](int e) {
        const btr_Element* element = ElemInfo(e) ? m_Mesh->Element(e) : nullptr;
        const int k = element ? element->GetIndex(s) : -1;
        if (k < 0) MeshError(__LINE__, kCorrupt);
        return k;
    };
    int cur = parent, prev = -1;
    for (;;) {
        if (visit(cur)) return true;
        const int nb = AdjElem(cur, positionOf(cur));
        if (nb < 0) break;
        if (nb == parent) return false;
        if (nb == prev) MeshError(__LINE__, kCycling);
        if (AdjElem(nb, (positionOf(nb) + 2) % 3) != cur) MeshError(__LINE__, kCorrupt);
        prev = cur;
        cur = nb;
        step();
    }
    cur = parent;
    prev = -1;
    for (;;) {
        const int nb = AdjElem(cur, (positionOf(cur) + 2) % 3);
        if (nb < 0) return false;
        if (nb == parent) MeshError(__LINE__, kCorrupt);
        if (nb == prev) MeshError(__LINE__, kCycling);
        if (AdjElem(nb, positionOf(nb)) != cur) MeshError(__LINE__, kCorrupt);
        prev = cur;
        cur = nb;
        step();
        if (visit(cur)) return true;
    }
}

bool bgm_TriMesh::ElementContainingTwoNodes(int a, int b, int& e, int& ia, int& ib) const {
    if (a == b) MeshError(__LINE__);
    auto pass = [&](int s, int t) {
        return WalkFan(s, [&](int cur) {
            const btr_Element* element = m_Mesh->Element(cur);
            const int ks = element->GetIndex(s);
            for (int k : {(ks + 1) % 3, (ks + 2) % 3}) {
                if (element->ElemNode(k) != t) continue;
                e = cur;
                ia = s == a ? ks : k;
                ib = s == a ? k : ks;
                return true;
            }
            return false;
        });
    };
    if (pass(a, b) || pass(b, a)) return true;
    const btr_Node* na = m_Mesh->Node(a);
    const btr_Node* nb = m_Mesh->Node(b);
    if (!na || !nb || na->ParentType() != btr_VERTEX || nb->ParentType() != btr_VERTEX) return false;
    Warn("Exhaustive search in ElementContainingTwoNodes\n");
    for (int i = 0; i < m_Mesh->ElementArrayLength(); ++i) {
        if (i % 100 == 0) PollInterrupt(__LINE__);
        const btr_Element* element = m_Mesh->Element(i);
        if (!element) continue;
        const int ka = element->GetIndex(a), kb = element->GetIndex(b);
        if (ka >= 0 && kb >= 0) {
            e = i;
            ia = ka;
            ib = kb;
            return true;
        }
    }
    return false;
}

bool bgm_TriMesh::ElementContainingTwoNodes(int a, int b, int& e, int& ia) const {
    if (a == b) MeshError(__LINE__);
    return WalkFan(a, [&](int cur) {
        const btr_Element* element = m_Mesh->Element(cur);
        const int k = element->GetIndex(a);
        if (element->ElemNode((k + 1) % 3) != b) return false;
        e = cur;
        ia = k;
        return true;
    });
}

bool bgm_TriMesh::ElementsFromNodes(int a, int b, int& e1, int& i1, int& e2, int& i2) const {
    e1 = i1 = e2 = i2 = -1;
    const bool ab = ElementContainingTwoNodes(a, b, e1, i1);
    const bool ba = ElementContainingTwoNodes(b, a, e2, i2);
    if (!ab) e1 = i1 = -1;
    if (!ba) e2 = i2 = -1;
    return ab || ba;
}

// --- point location

bgm_TriMesh::containment bgm_TriMesh::SideInSpace(const gsl_Point& pa, const gsl_Point& pb, const gsl_Point& pc,
                                                  const gsl_Point& p, double& s) {
    s = 0.0;
    const V3 u = Sub(pb, pa);
    const V3 m = Cross(u, Sub(pc, pa));
    if (Len(m) == 0.0) return DEGENERATE;
    V3 n = Cross(m, u);
    Unit(n);
    s = Dot(n, Sub(p, pa));
    return s > 0.0 ? INSIDE : s < 0.0 ? OUTSIDE : ON_SIDE;
}

bgm_TriMesh::containment bgm_TriMesh::TestPointAgainstElementSide(int a, int b, int c, int node) const {
    return TestPointAgainstElementSide(a, b, c, &P(node));
}

bool bgm_TriMesh::DistanceFromNearestElementIsSmall(int e, double d) const {
    return m_Mesh->AverageSideLength(e) / 2.0 > std::fabs(d);
}

int bgm_TriMesh::EnclosingElementByFastAndExactMatch(const gsl_Point* p, int start) const {
    if (start < 0 || !ElemInfo(start) || !m_Mesh->Element(start)) MeshError(__LINE__);
    struct Access {
        const bgm_TriMesh& mesh;
        const gsl_Point* p;
        void Corners(int e, int nodes[3]) const {
            for (int k = 0; k < 3; ++k) nodes[k] = mesh.m_Mesh->NodeId(e, k);
        }
        int Adj(int e, int k) const { return mesh.AdjElem(e, k); }
        int SideTo(int e, int adj) const { return mesh.ElementSide(e, adj); }
        containment Test(int a, int b, int c) const { return mesh.TestPointAgainstElementSide(a, b, c, p); }
        bool Exists(int e) const { return mesh.ElemInfo(e) && mesh.m_Mesh->Element(e); }
        void Poll(int line) const { PollInterrupt(line); }
        void Warn(const char* message) const { ::Warn(message); }
        [[noreturn]] void Error(int line, const char* message) const { MeshError(line, message); }
    };
    return bgm_EnclosingWalk(Access{*this, p}, start);
}

int bgm_TriMesh::NearestWalk(const gsl_Point& p, int start, std::vector<char>& visited, bool& inside,
                             double& dist) const {
    dist = 1e20;
    inside = false;
    int cur = start, entry = -1, visits = 0;
    for (;;) {
        ++visits;
        if (visits > 10000) {
            Warn("Mesh Warning: 10000 elems visited while searching for enclosing elem.\n");
            return cur;
        }
        if (visits % 100 == 0) PollInterrupt(__LINE__);
        visited[static_cast<std::size_t>(cur)] = 1;
        bool outside = false;
        int next = -1;
        for (int k = 0; k < 3 && next < 0; ++k) {
            if (k == entry) continue;
            const int na = m_Mesh->NodeId(cur, k), nb = m_Mesh->NodeId(cur, (k + 1) % 3);
            double s = 0.0;
            const containment where = TestPointAgainstElementSide(na, nb, m_Mesh->NodeId(cur, (k + 2) % 3), &p, s);
            if (where == DEGENERATE) MeshError(__LINE__, "Mesh Error: collapsed element detected\n");
            if (where != OUTSIDE) continue;
            const int adj = AdjElem(cur, k);
            if (adj >= 0 && adj < static_cast<int>(visited.size()) && !visited[static_cast<std::size_t>(adj)] &&
                m_Mesh->Element(adj)) {
                next = adj;
                continue;
            }
            outside = true;
            const gsl_Point &pa = P(na), &pb = P(nb);
            dist = std::min({dist, p.GetDistance(pa), p.GetDistance(pb)});
            const V3 side = Sub(pb, pa);
            if (std::fabs(s) < dist && Dot(side, Sub(p, pa)) > 0.0 && Dot(side, Sub(p, pb)) < 0.0) dist = std::fabs(s);
        }
        if (next >= 0) {
            entry = ElementSide(next, cur);
            cur = next;
            continue;
        }
        inside = !outside;
        if (!m_Planar) {
            double h = 0.0;
            delete m_Mesh->ProjectPointOntoElement(&p, cur, h);
            if (inside)
                dist = h;
            else if (h > 0.0)
                dist = std::sqrt(dist * dist + h * h);
        } else if (inside) {
            dist = 0.0;
        }
        return cur;
    }
}

int bgm_TriMesh::NearestElementByExhaustiveSearch(const gsl_Point* p, int start, bool& inside, double& dist) const {
    if (start < 0 || !ElemInfo(start) || !m_Mesh->Element(start)) MeshError(__LINE__);
    std::vector<char> visited(static_cast<std::size_t>(m_Mesh->ElementArrayLength()), 0);
    int best = NearestWalk(*p, start, visited, inside, dist);
    if (DistanceFromNearestElementIsSmall(best, dist)) return best;
    Warn("Mesh Warning: continue exhaustive search to find nearest element\n");
    for (int e = 0; e < m_Mesh->ElementArrayLength(); ++e) {
        if (e % 100 == 0) PollInterrupt(__LINE__);
        if (visited[static_cast<std::size_t>(e)] || !m_Mesh->Element(e) || !ElemInfo(e)) continue;
        bool in = false;
        double d = 0.0;
        const int found = NearestWalk(*p, e, visited, in, d);
        if (d < dist) {
            best = found;
            inside = in;
            dist = d;
        }
        if (DistanceFromNearestElementIsSmall(best, dist)) break;
    }
    if (best < 0) MeshError(__LINE__, "\nMesh Error: nearest element not found via exhaustive search.\n");
    return best;
}

double bgm_TriMesh::InterpolateInElement(int e, const double f[3], const gsl_Point& p) const {
    const gsl_Point &p0 = m_Mesh->ElemPoint(e, 0), &p1 = m_Mesh->ElemPoint(e, 1), &p2 = m_Mesh->ElemPoint(e, 2);
    V3 m = Cross(Sub(p1, p0), Sub(p2, p0));
    if (!Unit(m)) {
        const double d0 = p.GetDistance(p0), d1 = p.GetDistance(p1), d2 = p.GetDistance(p2);
        if (d0 < d1 && d2 > d0) return f[0];
        if (d0 > d1 && d2 > d1) return f[1];
        return f[2];
    }
    V3 q[3] = {Cross(Sub(p2, p1), m), Cross(m, Sub(p2, p0)), Cross(Sub(p1, p0), m)};
    const gsl_Point* through[3] = {&p1, &p0, &p0};
    const gsl_Point* corner[3] = {&p0, &p1, &p2};
    double w[3], sum = 0.0, value = 0.0;
    for (int i = 0; i < 3; ++i) {
        Unit(q[i]);
        const V3 origin{through[i]->X(), through[i]->Y(), through[i]->Z()};
        const double k = -Dot(q[i], origin);
        const V3 at{p.X(), p.Y(), p.Z()}, ci{corner[i]->X(), corner[i]->Y(), corner[i]->Z()};
        w[i] = std::clamp((Dot(q[i], at) + k) / (Dot(q[i], ci) + k), 0.0, 1.0);
        sum += w[i];
        value += w[i] * f[i];
    }
    return value / sum;
}

template <class NodeValue>
bool bgm_TriMesh::SizeAt(const gsl_Point& p, float& size, NodeValue value) const {
    int start = m_Start;
    while (start < m_Mesh->ElementArrayLength() && (!m_Mesh->Element(start) || !ElemInfo(start))) ++start;
    if (start >= m_Mesh->ElementArrayLength()) return false;
    bool inside = false;
    double dist = 0.0;
    const int e = NearestElementByExhaustiveSearch(&p, start, inside, dist);
    if (e < 0) return false;
    const double f[3] = {value(m_Mesh->NodeId(e, 0)), value(m_Mesh->NodeId(e, 1)), value(m_Mesh->NodeId(e, 2))};
    size = static_cast<float>(InterpolateInElement(e, f, p));
    return true;
}

bool bgm_TriMesh::TargetSizeAtCoord(const gsl_Point& p, float& size) const {
    return SizeAt(p, size, [&](int n) { return NodeInfo(n)->ElementSize(); });
}

bool bgm_TriMesh::ActualSizeAtCoord(const gsl_Point& p, float& size) const {
    return SizeAt(p, size, [&](int n) { return AverageEdgeLengthAtNode(n); });
}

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
