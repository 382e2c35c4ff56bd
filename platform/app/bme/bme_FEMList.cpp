#include "app/bme/bme_FEMList.h"

#include <algorithm>
#include <bit>
#include <string>
#include <unordered_set>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_Mesh.h"
#include "app/nex/nex_AssertException.h"

namespace {
[[noreturn]] void Fail(const std::string& text) { NEX_THROW(nex_AssertException(atr_String("bme_FEMList: " + text))); }

std::uint32_t SizeFor(const bme_Mesh* mesh, bme_CType kind) {
    if (!mesh) Fail("a list needs a mesh");
    if (kind == bme_NODE) return mesh->GetNumNodes();
    const std::uint64_t ne = mesh->GetNumElems();
    if (kind == bme_ELEMENT) return static_cast<std::uint32_t>(ne);
    const std::uint64_t per = kind == bme_ELEMENT_FACE ? 8 : 32;
    if (ne * per > 0x7FFFFFFFull)
        Fail(std::to_string(ne) + " elements are more than a face or edge list can number");
    return static_cast<std::uint32_t>(ne * per);
}

// Calls f(global element, row, shape, class) for every element of the mesh.
template <class F>
void ForEachElement(const bme_Mesh& mesh, F&& f) {
    const bme_ElementData& ed = mesh.GetElementData();
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        const unsigned first = cls->GetFirstElemIndex();
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) f(first + i, cls->GetElemConnectivity(i), cls->GetShape(), cls);
    }
}

struct Located {
    const int* row;
    const shp_Topology* shape;
    unsigned nodes;
};
Located Locate(const bme_Mesh& mesh, unsigned element) {
    const bme_ElementClass* cls = mesh.GetElementData().GetElemClass(element);
    return {cls->GetElemConnectivity(element - cls->GetFirstElemIndex()), cls->GetShape(), cls->NumNodesPerElem()};
}

std::uint64_t EdgeKey(int a, int b) {
    const auto lo = static_cast<std::uint32_t>(std::min(a, b)), hi = static_cast<std::uint32_t>(std::max(a, b));
    return (std::uint64_t{lo} << 32) | hi;
}

// End nodes of an element edge code; false when the slot is not an edge of the shape.
bool EdgeEnds(const bme_Mesh& mesh, std::uint32_t code, int& a, int& b) {
    const Located l = Locate(mesh, code / 32);
    if (!l.shape) return false;
    int n[3];
    const int c = l.shape->EdgeConnectivity(l.row, static_cast<int>((code % 32) / 4), static_cast<int>(code % 4), n);
    if (c == 0) return false;
    a = n[0];
    b = n[c - 1];
    return true;
}
// Answers of one face or edge query of the inverse connectivity, in a buffer kept for a whole
// list operation.
class Answers {
public:
    explicit Answers(const bme_FEMConnect& c) : m_Connect(c), m_Refs(2u * std::max(1u, c.GetCapacity())) {}
    const ElementFaceEdge* begin() const { return m_Refs.data(); }
    const ElementFaceEdge* end() const { return m_Refs.data() + m_Count; }
    Answers& ViaEdge(ElementFaceEdge edge) {
        m_Connect.GetElemFacesViaEdge(edge, nullptr, m_Count, m_Refs.data(), nullptr, false);
        return *this;
    }
    Answers& ViaFace(ElementFaceEdge face) {
        m_Connect.GetElementsViaFace(face, nullptr, m_Count, m_Refs.data(), nullptr);
        return *this;
    }

private:
    const bme_FEMConnect& m_Connect;
    std::vector<ElementFaceEdge> m_Refs;
    unsigned m_Count = 0;
};
}  // namespace

bme_FEMList::bme_FEMList(const bme_Mesh* mesh, bme_CType kind)
    : m_Mesh(mesh), m_Kind(kind), m_Size(SizeFor(mesh, kind)), m_Bits((static_cast<std::size_t>(m_Size) + 63) / 64, 0) {}

bme_FEMList::~bme_FEMList() = default;

void bme_FEMList::Set(std::uint32_t i) {
    bme_CheckIndex("list entry", i, m_Size);
    std::uint64_t& w = m_Bits[i >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (i & 63);
    if (!(w & bit)) {
        w |= bit;
        ++m_Count;
    }
}

void bme_FEMList::Reset(std::uint32_t i) {
    if (i >= m_Size) return;
    std::uint64_t& w = m_Bits[i >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (i & 63);
    if (w & bit) {
        w &= ~bit;
        --m_Count;
    }
}

void bme_FEMList::ClearAll() {
    std::fill(m_Bits.begin(), m_Bits.end(), 0);
    m_Count = 0;
}

void bme_FEMList::SetAll() {
    std::fill(m_Bits.begin(), m_Bits.end(), ~std::uint64_t{0});
    if (m_Size % 64) m_Bits.back() = (std::uint64_t{1} << (m_Size % 64)) - 1;
    m_Count = m_Size;
}

int bme_FEMList::FindFrom(std::uint32_t i) const {
    if (i >= m_Size) return -1;
    std::size_t w = i >> 6;
    std::uint64_t bits = m_Bits[w] & (~std::uint64_t{0} << (i & 63));
    while (true) {
        if (bits) return static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        if (++w >= m_Bits.size()) return -1;
        bits = m_Bits[w];
    }
}

void bme_FEMList::CheckMesh(const bme_FEMList& o) const {
    if (o.m_Mesh != m_Mesh) Fail("the lists belong to different meshes");
}

void bme_FEMList::CheckSame(const bme_FEMList& o) const {
    CheckMesh(o);
    if (o.m_Kind != m_Kind || o.m_Size != m_Size) Fail("the lists are of different kinds or sizes");
}

void bme_FEMList::Recount() {
    m_Count = 0;
    for (std::uint64_t w : m_Bits) m_Count += static_cast<unsigned>(std::popcount(w));
}

bme_FEMList& bme_FEMList::operator|=(const bme_FEMList& o) {
    CheckSame(o);
    for (std::size_t i = 0; i < m_Bits.size(); ++i) m_Bits[i] |= o.m_Bits[i];
    Recount();
    return *this;
}

bme_FEMList& bme_FEMList::operator&=(const bme_FEMList& o) {
    CheckSame(o);
    for (std::size_t i = 0; i < m_Bits.size(); ++i) m_Bits[i] &= o.m_Bits[i];
    Recount();
    return *this;
}

bme_FEMList& bme_FEMList::operator-=(const bme_FEMList& o) {
    CheckSame(o);
    for (std::size_t i = 0; i < m_Bits.size(); ++i) m_Bits[i] &= ~o.m_Bits[i];
    Recount();
    return *this;
}

bool bme_FEMList::operator==(const bme_FEMList& o) const {
    return m_Mesh == o.m_Mesh && m_Kind == o.m_Kind && m_Bits == o.m_Bits;
}

// ---- nodes

bme_FEMNodeList::bme_FEMNodeList(const bme_Mesh* mesh) : bme_FEMList(mesh, bme_NODE) {}

void bme_FEMNodeList::SetAll() { bme_FEMList::SetAll(); }

void bme_FEMNodeList::SetFromElemList(const bme_FEMElemList& elements) {
    CheckMesh(elements);
    ClearAll();
    for (int e = elements.First(); e >= 0; e = elements.Next(e)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(e));
        for (unsigned k = 0; k < l.nodes; ++k)
            if (l.row[k] >= 0) Set(static_cast<std::uint32_t>(l.row[k]));
    }
}

void bme_FEMNodeList::SetFromFaceList(const bme_FEMFaceList& faces) {
    CheckMesh(faces);
    ClearAll();
    int nodes[shp_Topology::kMaxNodes];
    for (int f = faces.First(); f >= 0; f = faces.Next(f)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(f) / 8);
        if (!l.shape) continue;
        const int n = l.shape->FaceConnectivity(l.row, f % 8, nodes);
        for (int k = 0; k < n; ++k) Set(static_cast<std::uint32_t>(nodes[k]));
    }
}

void bme_FEMNodeList::SetFromEdgeList(const bme_FEMEdgeList& edges) {
    CheckMesh(edges);
    ClearAll();
    int nodes[3];
    for (int c = edges.First(); c >= 0; c = edges.Next(c)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(c) / 32);
        if (!l.shape) continue;
        const int n = l.shape->EdgeConnectivity(l.row, (c % 32) / 4, c % 4, nodes);
        for (int k = 0; k < n; ++k) Set(static_cast<std::uint32_t>(nodes[k]));
    }
}

bme_FEMNodeList& bme_FEMNodeList::operator-=(const bme_FEMElemList& elements) {
    CheckMesh(elements);
    for (int e = elements.First(); e >= 0; e = elements.Next(e)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(e));
        for (unsigned k = 0; k < l.nodes; ++k)
            if (l.row[k] >= 0) Reset(static_cast<std::uint32_t>(l.row[k]));
    }
    return *this;
}

// ---- elements

bme_FEMElemList::bme_FEMElemList(const bme_Mesh* mesh) : bme_FEMList(mesh, bme_ELEMENT) {}

void bme_FEMElemList::SetAll() { bme_FEMList::SetAll(); }

void bme_FEMElemList::SetFromNodeList(const bme_FEMNodeList& nodes) {
    CheckMesh(nodes);
    ClearAll();
    ForEachElement(*m_Mesh, [&](unsigned g, const int* row, const shp_Topology*, const bme_ElementClass* cls) {
        for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k)
            if (row[k] >= 0 && nodes.Test(static_cast<std::uint32_t>(row[k]))) {
                Set(g);
                return;
            }
    });
}

void bme_FEMElemList::SetFromFaceList(const bme_FEMFaceList& faces) {
    CheckMesh(faces);
    ClearAll();
    for (int f = faces.First(); f >= 0; f = faces.Next(f)) Set(static_cast<std::uint32_t>(f) / 8);
}

void bme_FEMElemList::SetFromEdgeList(const bme_FEMEdgeList& edges) {
    CheckMesh(edges);
    ClearAll();
    for (int c = edges.First(); c >= 0; c = edges.Next(c)) Set(static_cast<std::uint32_t>(c) / 32);
}

void bme_FEMElemList::FilterByDimension(bool points, bool lines, bool surfaces, bool solids) {
    const bool keep[4] = {points, lines, surfaces, solids};
    for (int e = First(); e >= 0; e = Next(e)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(e));
        const int d = l.shape ? l.shape->DimensionKind() : -1;
        if (d < 0 || !keep[d]) Reset(static_cast<std::uint32_t>(e));
    }
}

bme_FEMElemList& bme_FEMElemList::operator-=(const bme_FEMNodeList& nodes) {
    CheckMesh(nodes);
    for (int e = First(); e >= 0; e = Next(e)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(e));
        for (unsigned k = 0; k < l.nodes; ++k)
            if (l.row[k] >= 0 && nodes.Test(static_cast<std::uint32_t>(l.row[k]))) {
                Reset(static_cast<std::uint32_t>(e));
                break;
            }
    }
    return *this;
}

// ---- faces

bme_FEMFaceList::bme_FEMFaceList(const bme_Mesh* mesh) : bme_FEMList(mesh, bme_ELEMENT_FACE) {}

void bme_FEMFaceList::SetAll() {
    ClearAll();
    ForEachElement(*m_Mesh, [&](unsigned g, const int*, const shp_Topology* s, const bme_ElementClass*) {
        if (s)
            for (int f = 0; f < s->GetNumFaces(); ++f) Set(g * 8 + static_cast<unsigned>(f));
    });
}

void bme_FEMFaceList::SetFromElemList(const bme_FEMElemList& elements) {
    CheckMesh(elements);
    ClearAll();
    for (int e = elements.First(); e >= 0; e = elements.Next(e)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(e));
        if (l.shape)
            for (int f = 0; f < l.shape->GetNumFaces(); ++f) Set(static_cast<std::uint32_t>(e) * 8 + static_cast<unsigned>(f));
    }
}

void bme_FEMFaceList::SetFromNodeList(const bme_FEMNodeList& nodes) {
    CheckMesh(nodes);
    ClearAll();
    int fn[shp_Topology::kMaxNodes];
    ForEachElement(*m_Mesh, [&](unsigned g, const int* row, const shp_Topology* s, const bme_ElementClass*) {
        if (!s) return;
        for (int f = 0; f < s->GetNumFaces(); ++f) {
            const int n = s->FaceConnectivity(row, f, fn);
            for (int k = 0; k < n; ++k)
                if (nodes.Test(static_cast<std::uint32_t>(fn[k]))) {
                    Set(g * 8 + static_cast<unsigned>(f));
                    break;
                }
        }
    });
}

void bme_FEMFaceList::SetFromEdgeList(const bme_FEMEdgeList& edges) {
    CheckMesh(edges);
    ClearAll();
    const bme_FEMConnect* connect = m_Mesh->CreateInverseConnectivity();
    Answers answers(*connect);
    for (int c = edges.First(); c >= 0; c = edges.Next(c)) {
        const ElementFaceEdge ref = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(c));
        Set(ref.FaceCode());
        for (const ElementFaceEdge& o : answers.ViaEdge(ref)) Set(o.FaceCode());
    }
}

void bme_FEMFaceList::SetFree() {
    const bme_FEMConnect* connect = m_Mesh->CreateInverseConnectivity();
    for (int f = First(); f >= 0; f = Next(f))
        if (connect->FaceIsShared(ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(f))))
            Reset(static_cast<std::uint32_t>(f));
}

void bme_FEMFaceList::SetUnique() {
    const bme_FEMConnect* connect = m_Mesh->CreateInverseConnectivity();
    Answers answers(*connect);
    for (int f = First(); f >= 0; f = Next(f))
        for (const ElementFaceEdge& o : answers.ViaFace(ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(f))))
            if (o.FaceCode() < static_cast<std::uint32_t>(f) && Test(o.FaceCode())) {
                Reset(static_cast<std::uint32_t>(f));
                break;
            }
}

void bme_FEMFaceList::SetNonUnique() {
    const bme_FEMConnect* connect = m_Mesh->CreateInverseConnectivity();
    Answers answers(*connect);
    std::vector<std::uint32_t> add;
    for (int f = First(); f >= 0; f = Next(f))
        for (const ElementFaceEdge& o : answers.ViaFace(ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(f))))
            add.push_back(o.FaceCode());
    for (std::uint32_t a : add) Set(a);
}

void bme_FEMFaceList::MakeEdgeList(bme_FEMEdgeList& edges) const { edges.SetFromFaceList(*this); }

bme_FEMEdgeList* bme_FEMFaceList::MakeEdgeList(bool& mustDelete) const {
    auto* edges = new bme_FEMEdgeList(m_Mesh);
    edges->SetFromFaceList(*this);
    mustDelete = true;
    return edges;
}

// ---- edges

bme_FEMEdgeList::bme_FEMEdgeList(const bme_Mesh* mesh) : bme_FEMList(mesh, bme_ELEMENT_EDGE) {}

void bme_FEMEdgeList::SetAll() {
    ClearAll();
    ForEachElement(*m_Mesh, [&](unsigned g, const int*, const shp_Topology* s, const bme_ElementClass*) {
        if (!s) return;
        const std::uint32_t mask = s->ValidFaceEdgeMask();
        for (unsigned slot = 0; slot < 32; ++slot)
            if (mask & (1u << slot)) Set(g * 32 + slot);
    });
}

void bme_FEMEdgeList::SetFromElemList(const bme_FEMElemList& elements) {
    CheckMesh(elements);
    ClearAll();
    std::unordered_set<std::uint64_t> seen;
    for (int e = elements.First(); e >= 0; e = elements.Next(e)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(e));
        if (!l.shape) continue;
        const std::uint32_t mask = l.shape->ValidFaceEdgeMask();
        for (unsigned slot = 0; slot < 32; ++slot) {
            if (!(mask & (1u << slot))) continue;
            int n[3];
            const int c = l.shape->EdgeConnectivity(l.row, static_cast<int>(slot / 4), static_cast<int>(slot % 4), n);
            if (seen.insert(EdgeKey(n[0], n[c - 1])).second) Set(static_cast<std::uint32_t>(e) * 32 + slot);
        }
    }
}

void bme_FEMEdgeList::SetFromFaceList(const bme_FEMFaceList& faces) {
    CheckMesh(faces);
    ClearAll();
    for (int f = faces.First(); f >= 0; f = faces.Next(f)) {
        const Located l = Locate(*m_Mesh, static_cast<unsigned>(f) / 8);
        if (!l.shape) continue;
        const std::uint32_t mask = l.shape->ValidFaceEdgeMask();
        for (unsigned e = 0; e < 4; ++e)
            if (mask & (1u << (4 * (f % 8) + e))) Set(static_cast<std::uint32_t>(f) / 8 * 32 + static_cast<std::uint32_t>(f % 8) * 4 + e);
    }
}

void bme_FEMEdgeList::SetFromNodeList(const bme_FEMNodeList& nodes) {
    CheckMesh(nodes);
    ClearAll();
    ForEachElement(*m_Mesh, [&](unsigned g, const int* row, const shp_Topology* s, const bme_ElementClass*) {
        if (!s) return;
        const std::uint32_t mask = s->ValidFaceEdgeMask();
        for (unsigned slot = 0; slot < 32; ++slot) {
            if (!(mask & (1u << slot))) continue;
            int n[3];
            const int c = s->EdgeConnectivity(row, static_cast<int>(slot / 4), static_cast<int>(slot % 4), n);
            for (int k = 0; k < c; ++k)
                if (nodes.Test(static_cast<std::uint32_t>(n[k]))) {
                    Set(g * 32 + slot);
                    break;
                }
        }
    });
}

void bme_FEMEdgeList::SetUnique() {
    std::unordered_set<std::uint64_t> seen;
    for (int c = First(); c >= 0; c = Next(c)) {
        int a = 0, b = 0;
        if (!EdgeEnds(*m_Mesh, static_cast<std::uint32_t>(c), a, b) || !seen.insert(EdgeKey(a, b)).second)
            Reset(static_cast<std::uint32_t>(c));
    }
}

void bme_FEMEdgeList::SetNonUnique() {
    const bme_FEMConnect* connect = m_Mesh->CreateInverseConnectivity();
    Answers answers(*connect);
    std::vector<std::uint32_t> add;
    for (int c = First(); c >= 0; c = Next(c))
        for (const ElementFaceEdge& o : answers.ViaEdge(ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(c))))
            add.push_back(o.EdgeCode());
    for (std::uint32_t a : add) Set(a);
}
