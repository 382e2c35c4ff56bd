// msh_DiscreteCoedge's edge codes: the local edge number of each boundary element's edge on
// the coedge, evaluated from the element rows, turned with the elements and read back as edges.

#include "msh/impl/msh_DiscreteCoedge.h"

#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/shp/shp_Topology.h"
#include "app/typ/typ_DebugFlags.h"
#include "msh/impl/msh_DiscreteEntityBuilder.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_EdgeCodes.h"
#include "msh/impl/msh_Mesh.h"

namespace {

// The corner index of a node in the element's connectivity row, -1 when it is not a corner.
int CornerOf(const shp_Topology* shape, const int* row, unsigned nodesPerElem, unsigned node) {
    // The result counts corners, not row positions, so callers can do ring arithmetic on it
    // whatever the row layout. The bound on pos keeps a shape with more nodes than the row from
    // reading past its end.
    for (int c = 0; c < shape->GetNumCorners(); ++c) {
        const int pos = shape->CornerNode(c);
        if (pos >= 0 && static_cast<unsigned>(pos) < nodesPerElem && static_cast<unsigned>(row[pos]) == node) return c;
    }
    return -1;
}

// Shapes are grouped by how their edges are numbered. kOther means there is no numbering to look
// up, and callers then keep or default the code.
enum class Family { kTri, kQuad, kTet, kWedge, kHex, kOther };

// Two-dimensional classes are told apart by node count, all others by the shape's primitive.
// First- and second-order variants share a family because the codes depend on corners alone: 4 and
// 8 nodes both give kQuad. A null class or shape gives kOther, so callers may use cls->GetShape()
// unchecked once the family is known.
Family FamilyOf(const bme_ElementClass* cls) {
    const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
    if (!shape) return Family::kOther;
    if (shape->DimensionKind() == 2) {
        switch (cls->NumNodesPerElem()) {
            case 4:
            case 8: return Family::kQuad;
            case 3:
            case 6: return Family::kTri;
            default: return Family::kOther;
        }
    }
    switch (shape->Primitive()) {
        case shp_TET4:
        case shp_TET10: return Family::kTet;
        case shp_WEDGE6:
        case shp_WEDGE15: return Family::kWedge;
        case shp_HEX8:
        case shp_HEX20: return Family::kHex;
        default: return Family::kOther;
    }
}

// The code of the element edge through nodes a and b; `fallback` for shapes without a lookup.
signed char CodeOfPair(const bme_ElementData& data, unsigned element, unsigned a, unsigned b, signed char fallback) {
    // The fallback covers an element index out of range, an unlisted shape and a missing row. Once
    // the family is known, nodes that don't match give 1 instead.
    if (element >= data.GetNumElems()) return fallback;
    const bme_ElementClass* cls = data.GetElemClass(element);
    const int* row = data.GetElemConnectivity(element);
    const Family family = FamilyOf(cls);
    if (family == Family::kOther || !row) return fallback;
    const shp_Topology* shape = cls->GetShape();
    const unsigned perElem = cls->NumNodesPerElem();
    const int ca = CornerOf(shape, row, perElem, a);
    const int cb = CornerOf(shape, row, perElem, b);
    if (family == Family::kQuad || family == Family::kTri) {
        // Code i names the edge from corner i - 1 to corner i, counted round the n corners, and
        // the node order does not matter. On a quadrilateral, corners 3 and 0 give (3 + 1) % 4 ==
        // 0 and so code 4; corners 0 and 3 fail the first test and reach the same 4 through the
        // second.
        const int n = family == Family::kQuad ? 4 : 3;
        if (ca >= 0 && cb >= 0 && ca < n && cb < n) {
            if ((ca + 1) % n == cb) return static_cast<signed char>(ca + 1);
            if ((cb + 1) % n == ca) return static_cast<signed char>(cb + 1);
        }
        // This is reached for a diagonal pair or when either node is not a corner. The warning
        // depends on debug flag 800 being above 1, but the code 1 is returned either way.
        if (typ_DebugFlags::GetDebugFlags(800) > 1) pnt_debugPrint << "WARNING: failed to evaluate edge codes\n";
        return 1;
    }
    if (ca < 0) return 1;
    // Only the first corner is required for solids; a missing second one goes to the lookup as
    // ~0u. The code starts at 0, which stays the answer if the lookup leaves it unset.
    const unsigned second = cb < 0 ? ~0u : static_cast<unsigned>(cb);
    signed char code = 0;
    if (family == Family::kHex) {
        msh_GetEdgeCodeHex(static_cast<unsigned>(ca), second, code);
    } else if (family == Family::kWedge) {
        msh_GetEdgeCodeWedge(static_cast<unsigned>(ca), second, code);
    } else {
        msh_GetEdgeCodeTet(static_cast<unsigned>(ca), second, code);
    }
    return code;
}

}  // namespace

// The caller owns the returned array of one code per element. It is null for a coedge without
// elements, and the held codes are left as they are.
signed char* msh_DiscreteCoedge::EvaluateEdgeCodes(const bme_ElementData& elements) const {
    if (!NumElements()) return nullptr;
    auto* out = static_cast<signed char*>(mem_Calloc(NumElements(), 1));
    return EvaluateEdgeCodes(elements, out);
}

// Element i is taken to lie between nodes i and i + 1, so the nodes must already be in chain
// order. The held code, or 0 without codes, doubles as the fallback for shapes that have no
// lookup.
signed char* msh_DiscreteCoedge::EvaluateEdgeCodes(const bme_ElementData& elements, signed char* out) const {
    if (!out) return out;
    for (unsigned i = 0; i < NumElements(); ++i) {
        const signed char held = m_EdgeCodes ? m_EdgeCodes[i] : 0;
        // An element beyond the last node pair keeps its code: with 3 elements and 3 nodes,
        // element 2 would need node 3.
        if (i + 1 >= NumNodes()) {
            out[i] = held;
            continue;
        }
        out[i] = CodeOfPair(elements, ElementsIndices()[i], NodesIndices()[i], NodesIndices()[i + 1], held);
    }
    return out;
}

// Evaluation finishes before the codes are replaced, which matters because it reads the held ones
// as fallbacks.
void msh_DiscreteCoedge::ResetEdgeCodes(const bme_ElementData& elements) {
    SetEdgeCodes(EvaluateEdgeCodes(elements));
}

void msh_DiscreteCoedge::InvertEdgeCodes(const bme_ElementData& elements) { InvertEdgeCodes(elements, nullptr); }

namespace {

// The code of corner edge `code` (between corners code - 1 and code, counted round the n corners)
// once the element is turned over by its shape's inversion permutation (the turned row holds the
// old row's node perm[k] at k). For a fully reversed node order this is 1, 2, 3, 4 -> 3, 2, 1, 4
// on a quadrilateral and 1, 2, 3 -> 2, 1, 3 on a triangle; the platform's turn keeps corner 0 in
// place, and the codes must follow the rows the turn really writes. 0 for a code outside 1..n.
signed char TurnedCode(const shp_Topology& shape, int n, signed char code) {
    if (code < 1 || code > n) return 0;
    const int* perm = shape.InversionPermutation();
    // With a permutation 0, 3, 2, 1 on a quadrilateral, code 4 has a = 3 and b = 0, found at na =
    // 1 and nb = 0. The second adjacency test then matches and gives code 1.
    const int a = code - 1, b = code % n;
    int na = -1, nb = -1;
    for (int k = 0; k < n; ++k) {
        if (perm[k] == a) na = k;
        if (perm[k] == b) nb = k;
    }
    if (na < 0 || nb < 0) return 0;
    if ((na + 1) % n == nb) return static_cast<signed char>(na + 1);
    if ((nb + 1) % n == na) return static_cast<signed char>(nb + 1);
    return 0;
}

}  // namespace

// The rows are not read: each new code follows from the old code and the shape's permutation.
// Every call turns the codes again, so it must run once per turn of the elements. A domain coedge
// or one without codes is left alone.
void msh_DiscreteCoedge::InvertEdgeCodes(const bme_ElementData& elements, const bool* flipped) {
    if (!m_Boundary || !m_EdgeCodes) return;
    for (unsigned i = 0; i < NumElements(); ++i) {
        const unsigned element = ElementsIndices()[i];
        if (element >= elements.GetNumElems()) continue;
        // The flags are indexed by element number, not by position on the coedge, so the array
        // must reach the highest element listed here. Null means that all elements were turned.
        if (flipped && !flipped[element]) continue;
        const bme_ElementClass* cls = elements.GetElemClass(element);
        const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
        if (!shape || shape->DimensionKind() != 2) continue;
        const signed char code = m_EdgeCodes[i];
        if (cls->NumNodesPerElem() == 4 || cls->NumNodesPerElem() == 3)
            m_EdgeCodes[i] = TurnedCode(*shape, static_cast<int>(cls->NumNodesPerElem()), code);
    }
}

// Nodes arrive in the node list's own order rather than along the edge, hence an order that is
// known but not ordered. Node pairs must not be matched with elements until the chain is sorted.
// Without a mesh the coedge ends up with empty lists.
void msh_DiscreteCoedge::BuildDiscreteCoedge(const bme_FEMEdgeList& edges) {
    m_Boundary = true;
    m_Ordered = false;
    m_OrderKnown = true;
    const bme_Mesh* mesh = edges.GetMesh();
    std::vector<unsigned> nodes, elements;
    std::vector<signed char> codes;
    if (mesh) {
        bme_FEMNodeList nodeList(mesh);
        nodeList.SetFromEdgeList(edges);
        for (int n = nodeList.First(); n >= 0; n = nodeList.Next(n)) nodes.push_back(static_cast<unsigned>(n));
        const bme_ElementData& data = mesh->GetElementData();
        for (int bit = edges.First(); bit >= 0; bit = edges.Next(bit)) {
            const bme_EncodedEdge edge(static_cast<std::uint32_t>(bit));
            const unsigned element = edge.ElementIndex();
            // One entry is added per edge, so an element with two edges in the list appears twice.
            // A code is pushed for each entry too, 0 if none can be found, which keeps both lists
            // parallel.
            elements.push_back(element);
            signed char code = 0;
            const bme_ElementClass* cls = element < data.GetNumElems() ? data.GetElemClass(element) : nullptr;
            const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
            if (shape && shape->DimensionKind() == 2) {
                // The encoded edge index counts from 0 and the codes from 1, so index 2 becomes
                // code 3.
                code = static_cast<signed char>(edge.EdgeIndex() + 1);
            } else if (shape && FamilyOf(cls) != Family::kOther) {
                int positions[shp_Topology::kMaxNodes];
                // For solids the edge is known by face and edge index. The first and last of its k
                // positions serve as its ends and are turned into node numbers through the row,
                // since CodeOfPair searches by node.
                const int k = shape->EdgeConnectivity(static_cast<int>(edge.FaceIndex()),
                                                      static_cast<int>(edge.EdgeIndex()), positions);
                const int* row = data.GetElemConnectivity(element);
                const int perElem = static_cast<int>(cls->NumNodesPerElem());
                if (k >= 2 && row && positions[0] < perElem && positions[k - 1] < perElem)
                    code = CodeOfPair(data, element, static_cast<unsigned>(row[positions[0]]),
                                      static_cast<unsigned>(row[positions[k - 1]]), 0);
            }
            codes.push_back(code);
        }
    }
    const auto nn = static_cast<unsigned>(nodes.size());
    const auto ne = static_cast<unsigned>(elements.size());
    ClearIndices();
    SetIndices(nn, ne, msh_CopyIndices(nodes.data(), nn), msh_CopyIndices(elements.data(), ne));
    SetEdgeCodes(msh_CopyCodes(codes.data(), ne));
}

// The code changes only when both nodes are corners joined by an element edge; otherwise the old
// one stays, unlike CodeOfPair, which answers 1. Tetrahedra are left unchanged.
void msh_DiscreteCoedge::UpdateEdgeCode(const msh_Mesh* mesh, unsigned position, unsigned element, unsigned nodeA,
                                        unsigned nodeB) {
    if (!mesh || position >= NumElements()) return;
    const bme_ElementData& data = mesh->GetElementData();
    if (element >= data.GetNumElems()) return;
    const bme_ElementClass* cls = data.GetElemClass(element);
    const Family family = FamilyOf(cls);
    if (family == Family::kOther || family == Family::kTet) return;
    const int* row = data.GetElemConnectivity(element);
    const shp_Topology* shape = cls->GetShape();
    const int a = CornerOf(shape, row, cls->NumNodesPerElem(), nodeA);
    const int b = CornerOf(shape, row, cls->NumNodesPerElem(), nodeB);
    if (a < 0 || b < 0) return;
    signed char code = 0;
    if (family == Family::kQuad || family == Family::kTri) {
        const int n = family == Family::kQuad ? 4 : 3;
        if ((a + 1) % n == b)
            code = static_cast<signed char>(a + 1);
        else if ((b + 1) % n == a)
            code = static_cast<signed char>(b + 1);
        else
            return;
    } else {
        // Corners are numbered as two rings, 0 to half - 1 and half to 2 * half - 1. A pair is an
        // edge when it is adjacent within one ring or half apart across them. On a wedge, 3 and 5
        // share ring 3 and (2 + 1) % 3 == 0 makes them adjacent; on a hexahedron, 5 pairs across
        // with 1. Diagonals are turned away before the lookup.
        const int half = family == Family::kHex ? 4 : 3;
        const int ring = a < half ? 0 : half;
        const bool inRing = b >= ring && b < ring + half &&
                            ((a - ring + 1) % half == b - ring || (b - ring + 1) % half == a - ring);
        const bool across = b == (a < half ? a + half : a - half);
        if (!inRing && !across) return;
        if (family == Family::kHex)
            msh_GetEdgeCodeHex(static_cast<unsigned>(a), static_cast<unsigned>(b), code);
        else
            msh_GetEdgeCodeWedge(static_cast<unsigned>(a), static_cast<unsigned>(b), code);
    }
    // The array is created only once a valid code exists, so a rejected call does not leave a
    // zeroed one behind. Other positions read 0 until they are set.
    if (!m_EdgeCodes) m_EdgeCodes = static_cast<signed char*>(mem_Calloc(NumElements(), 1));
    m_EdgeCodes[position] = code;
}

// Edges are added to what the list already holds, as it is not cleared here. Entries whose code
// does not decode to an element edge are skipped, and a coedge without codes adds nothing.
void msh_DiscreteCoedge::GetElemEdgeList(const msh_Mesh* mesh, bme_FEMEdgeList* out) const {
    if (!mesh || !out || !NumElements() || !m_EdgeCodes) return;
    const bme_ElementData& data = mesh->GetElementData();
    for (unsigned i = 0; i < NumElements(); ++i) {
        ElementFaceEdge edge;
        if (msh_GetElemEdge(data, ElementsIndices()[i], m_EdgeCodes[i], edge)) out->Set(edge.EdgeCode());
    }
}
