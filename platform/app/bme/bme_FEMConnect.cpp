#include "app/bme/bme_FEMConnect.h"

#include <algorithm>
#include <string>

#include "app/bme/bme_ElementData.h"
#include "app/nex/nex_AssertException.h"

namespace {
[[noreturn]] void Fail(const std::string& text) { NEX_THROW(nex_AssertException(atr_String("bme_FEMConnect: " + text))); }

// Corner nodes of face f of an element, in face order; returns the count.
int FaceCorners(const shp_Topology& s, const int* row, int f, int* out) {
    int all[shp_Topology::kMaxNodes];
    s.FaceConnectivity(f, all);
    const int n = std::min(4, s.NumFaceCorners(f));
    for (int i = 0; i < n; ++i) out[i] = row[all[i]];
    return n;
}
bool SameCorners(const int* a, const int* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Whether an element's row holds every one of the nodes.
bool RowHolds(const int* row, unsigned count, const int* nodes, int n) {
    for (int i = 0; i < n; ++i)
        if (std::find(row, row + count, nodes[i]) == row + count) return false;
    return true;
}

// Sorts up to four corner ids in place.
void SortCorners(int* c, int n) {
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && c[j - 1] > c[j]; --j) std::swap(c[j - 1], c[j]);
}
}  // namespace

bme_FEMConnect::bme_FEMConnect(const bme_ElementData& elements, unsigned numNodes) : m_Elements(&elements) {
    const unsigned ne = elements.GetNumElems();
    if (ne > bme_MaxEncodedElements)
        Fail(std::to_string(ne) + " elements: the inverse connectivity numbers at most " +
             std::to_string(bme_MaxEncodedElements));
    std::vector<std::uint32_t> counts(numNodes, 0);
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const unsigned npe = cls->NumNodesPerElem();
        if (npe > 128) Fail("elements of more than 128 nodes");
        const std::size_t n = static_cast<std::size_t>(cls->GetNumElems()) * npe;
        const int* conn = cls->GetConnectivityArray();
        for (std::size_t i = 0; i < n; ++i) {
            const int v = conn[i];
            if (v < 0 || static_cast<unsigned>(v) >= numNodes)
                Fail("element " + std::to_string(cls->GetFirstElemIndex() + i / npe) + " uses node " +
                     std::to_string(v) + " of " + std::to_string(numNodes));
            ++counts[static_cast<unsigned>(v)];
        }
    }
    m_Start.resize(static_cast<std::size_t>(numNodes) + 1);
    std::uint64_t pos = 0;
    for (unsigned i = 0; i < numNodes; ++i) {
        m_Start[i] = static_cast<std::uint32_t>(pos);
        pos += 1 + counts[i];
        m_Capacity = std::max(m_Capacity, counts[i]);
        if (pos >= 0xFFFFFFFFull) Fail("too many element references");
    }
    m_Start[numNodes] = static_cast<std::uint32_t>(pos);
    m_Words.assign(pos, 0);
    // counts[i] becomes the fill position of node i.
    for (unsigned i = 0; i < numNodes; ++i) counts[i] = m_Start[i] + 1;
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const unsigned npe = cls->NumNodesPerElem();
        const unsigned first = cls->GetFirstElemIndex();
        const int* conn = cls->GetConnectivityArray();
        for (unsigned e = 0; e < cls->GetNumElems(); ++e)
            for (unsigned k = 0; k < npe; ++k) {
                const unsigned v = static_cast<unsigned>(conn[static_cast<std::size_t>(e) * npe + k]);
                m_Words[counts[v]++] = (first + e) | (k << 25);
            }
    }
    for (unsigned i = 0; i < numNodes; ++i) m_Words[m_Start[i]] = m_Start[i + 1] - m_Start[i] - 1;
}

const std::uint32_t* bme_FEMConnect::NodeElems(unsigned node, unsigned& count) const {
    bme_CheckIndex("node", node, NumNodes());
    count = m_Words[m_Start[node]] & 0x7FFFFFFFu;
    return m_Words.data() + m_Start[node] + 1;
}

void bme_FEMConnect::GetNodeElems(unsigned node, unsigned& count, std::uint32_t* out) const {
    const std::uint32_t* w = NodeElems(node, count);
    std::copy_n(w, count, out);
}

std::uint32_t bme_FEMConnect::GetNodeHeader(unsigned node) const {
    bme_CheckIndex("node", node, NumNodes());
    if (!m_Marked) MarkInteriorNodes();
    return m_Words[m_Start[node]];
}

void bme_FEMConnect::MarkInteriorNodes() const {
    m_Marked = true;
    // 0 untouched, 1 used by a solid, 2 on a free face of a solid.
    std::vector<unsigned char> state(NumNodes(), 0);
    int nodes[shp_Topology::kMaxNodes];
    for (unsigned c = 0; c < m_Elements->GetNumClasses(); ++c) {
        const bme_ElementClass* cls = m_Elements->GetClass(c);
        const shp_Topology* s = cls->GetShape();
        if (!s || s->DimensionKind() != 3) continue;
        for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
            const int* row = cls->GetElemConnectivity(e);
            for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k)
                if (state[static_cast<unsigned>(row[k])] == 0) state[static_cast<unsigned>(row[k])] = 1;
            for (int f = 0; f < s->GetNumFaces(); ++f) {
                if (FaceIsShared(ElementFaceEdge(cls->GetFirstElemIndex() + e, static_cast<unsigned>(f)))) continue;
                const int n = s->FaceConnectivity(row, f, nodes);
                for (int k = 0; k < n; ++k) state[static_cast<unsigned>(nodes[k])] = 2;
            }
        }
    }
    for (unsigned i = 0; i < NumNodes(); ++i)
        if (state[i] == 1) m_Words[m_Start[i]] |= 0x80000000u;
}

template <class F>
void bme_FEMConnect::VisitElemFacesViaEdge(ElementFaceEdge edge, F&& f) const {
    const unsigned element = edge.Element();
    const bme_ElementClass* cls = m_Elements->GetElemClass(element);
    const shp_Topology* s = cls->GetShape();
    if (!s) return;
    const int* row = cls->GetElemConnectivity(element - cls->GetFirstElemIndex());
    int ends[3];
    const int n = s->EdgeConnectivity(row, static_cast<int>(edge.Face()), static_cast<int>(edge.Edge()), ends);
    if (n == 0) return;
    const int a = ends[0], b = ends[n - 1];
    unsigned count = 0;
    const std::uint32_t* words = NodeElems(static_cast<unsigned>(a), count);
    std::uint32_t last = 0xFFFFFFFFu;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t e = WordElement(words[i]);
        if (e == last) continue;  // an element that uses the node twice
        last = e;
        const bme_ElementClass* oc = m_Elements->GetElemClass(e);
        const shp_Topology* os = oc->GetShape();
        if (!os) continue;
        const int* orow = oc->GetElemConnectivity(e - oc->GetFirstElemIndex());
        if (!RowHolds(orow, oc->NumNodesPerElem(), &b, 1)) continue;
        const std::uint32_t mask = os->ValidFaceEdgeMask();
        for (int slot = 0; slot < 32; ++slot) {
            if (!(mask & (1u << slot))) continue;
            const int fc = slot / 4, k = slot % 4;
            if (e == element && static_cast<unsigned>(fc) == edge.Face()) continue;
            int oe[3];
            const int m = os->EdgeConnectivity(orow, fc, k, oe);
            if ((oe[0] == a && oe[m - 1] == b) || (oe[0] == b && oe[m - 1] == a))
                f(ElementFaceEdge(e, static_cast<unsigned>(fc), static_cast<unsigned>(k)), oc);
        }
    }
}

template <class F>
void bme_FEMConnect::VisitElementsViaFace(ElementFaceEdge face, F&& f) const {
    const unsigned element = face.Element();
    const bme_ElementClass* cls = m_Elements->GetElemClass(element);
    const shp_Topology* s = cls->GetShape();
    if (!s || static_cast<int>(face.Face()) >= s->GetNumFaces()) return;
    int corners[4];
    const int n = FaceCorners(*s, cls->GetElemConnectivity(element - cls->GetFirstElemIndex()), static_cast<int>(face.Face()), corners);
    if (n < 2 || n > 4) return;
    SortCorners(corners, n);
    unsigned count = 0;
    const std::uint32_t* words = NodeElems(static_cast<unsigned>(corners[0]), count);
    std::uint32_t last = 0xFFFFFFFFu;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t e = WordElement(words[i]);
        if (e == last || e == element) continue;
        last = e;
        const bme_ElementClass* oc = m_Elements->GetElemClass(e);
        const shp_Topology* os = oc->GetShape();
        if (!os) continue;
        const int* orow = oc->GetElemConnectivity(e - oc->GetFirstElemIndex());
        if (!RowHolds(orow, oc->NumNodesPerElem(), corners, n)) continue;
        for (int fc = 0; fc < os->GetNumFaces(); ++fc) {
            int oc4[4];
            if (FaceCorners(*os, orow, fc, oc4) != n) continue;
            SortCorners(oc4, n);
            if (SameCorners(corners, oc4, n)) f(ElementFaceEdge(e, static_cast<unsigned>(fc), 0u), oc);
        }
    }
}

std::vector<ElementFaceEdge> bme_FEMConnect::ElemFacesViaEdge(ElementFaceEdge edge) const {
    std::vector<ElementFaceEdge> out;
    VisitElemFacesViaEdge(edge, [&](ElementFaceEdge r, const bme_ElementClass*) { out.push_back(r); });
    return out;
}

std::vector<ElementFaceEdge> bme_FEMConnect::ElementsViaFace(ElementFaceEdge face) const {
    std::vector<ElementFaceEdge> out;
    VisitElementsViaFace(face, [&](ElementFaceEdge r, const bme_ElementClass*) { out.push_back(r); });
    return out;
}

void bme_FEMConnect::GetElemFacesViaEdge(ElementFaceEdge edge, const bme_ElementClass*, unsigned& count,
                                         ElementFaceEdge* out, const bme_ElementClass** classes, bool) const {
    count = 0;
    const unsigned limit = 2u * std::max(1u, m_Capacity);
    VisitElemFacesViaEdge(edge, [&](ElementFaceEdge r, const bme_ElementClass* c) {
        if (count >= limit) return;
        out[count] = r;
        if (classes) classes[count] = c;
        ++count;
    });
}

void bme_FEMConnect::GetElementsViaFace(ElementFaceEdge face, const bme_ElementClass*, unsigned& count,
                                        ElementFaceEdge* out, const bme_ElementClass** classes) const {
    count = 0;
    const unsigned limit = 2u * std::max(1u, m_Capacity);
    VisitElementsViaFace(face, [&](ElementFaceEdge r, const bme_ElementClass* c) {
        if (count >= limit) return;
        out[count] = r;
        if (classes) classes[count] = c;
        ++count;
    });
}

bool bme_FEMConnect::FaceIsShared(ElementFaceEdge face) const {
    bool shared = false;
    VisitElementsViaFace(face, [&](ElementFaceEdge, const bme_ElementClass*) { shared = true; });
    return shared;
}

std::size_t bme_FEMConnect::MemoryBytes() const {
    return sizeof(*this) + (m_Start.capacity() + m_Words.capacity()) * sizeof(std::uint32_t);
}
