/*
 * Translates between corner pairs, edge codes and the faces and nodes behind them, all by constant
 * tables. The corner lookups turn a pair of local corners into a code. In the other direction,
 * msh_GetElemEdgeFaceAndEdge turns a code into a face slot by the shape, and msh_GetElemEdge and
 * msh_GetElemEdgeNodes build on that slot. Codes count from 1 while slots, faces and edges count
 * from 0, and code 0 stands for no edge.
 */
#include "msh/impl/msh_EdgeCodes.h"

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"

namespace {

// The code of the edge from a corner: the two neighbours within its own face ring, else the
// edge across.
struct CornerEdges {
    unsigned a;
    signed char codeA;
    unsigned b;
    signed char codeB;
    signed char across;
};

// The row is the first corner. Corner 5 has {4, 5, 6, 6, 10}: towards 4 is code 5, towards 6 is
// code 6, and towards 1 is code 10. Either direction along an edge gives the same code.
const CornerEdges kHex[8] = {
    {1, 1, 3, 4, 9},  {0, 1, 2, 2, 10}, {1, 2, 3, 3, 11}, {2, 3, 0, 4, 12},
    {5, 5, 7, 8, 9},  {4, 5, 6, 6, 10}, {5, 6, 7, 7, 11}, {4, 8, 6, 7, 12},
};

const CornerEdges kWedge[6] = {
    {1, 1, 2, 3, 7}, {0, 1, 2, 2, 8}, {0, 3, 1, 2, 9}, {4, 4, 5, 6, 7}, {3, 4, 5, 5, 8}, {3, 6, 4, 5, 9},
};

// Corner 3 belongs to no ring, so its row names 0 and 1 and leaves 2 to the last code: 3 towards 2
// gives 6.
const CornerEdges kTet[4] = {{1, 1, 2, 3, 4}, {0, 1, 2, 2, 5}, {1, 2, 0, 3, 6}, {0, 4, 1, 5, 6}};

signed char FromTable(const CornerEdges* table, unsigned corners, unsigned first, unsigned second) {
    if (first >= corners) return 0;
    const CornerEdges& e = table[first];
    if (second == e.a) return e.codeA;
    if (second == e.b) return e.codeB;
    // Reached by any other second corner, adjacent or not: in a hexahedron 0 towards 6 gives 9,
    // just as 0 towards 4 does.
    return e.across;
}

// (face, edge within face) of codes 1, 2, ... of the solid shapes.
struct Slot {
    int face;
    int edge;
};
// An edge of a solid borders two faces, and the table names one of them. Edge numbers need not
// follow the codes: tetrahedron code 1 is edge 2 of face 0.
const Slot kTetSlots[6] = {{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {2, 1}};
const Slot kWedgeSlots[9] = {{0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 1}, {3, 1}};
const Slot kHexSlots[12] = {{0, 3}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1},
                            {1, 2}, {1, 3}, {2, 3}, {2, 1}, {3, 1}, {4, 0}};

}  // namespace

bool msh_GetEdgeCodeHex(unsigned first, unsigned second, signed char& code) {
    code = FromTable(kHex, 8, first, second);
    return true;
}

bool msh_GetEdgeCodeWedge(unsigned first, unsigned second, signed char& code) {
    code = FromTable(kWedge, 6, first, second);
    return true;
}

bool msh_GetEdgeCodeTet(unsigned first, unsigned second, signed char& code) {
    code = FromTable(kTet, 4, first, second);
    return true;
}

bool msh_GetElemEdgeFaceAndEdge(const shp_Shape* shape, signed char code, int& face, int& edge) {
    face = edge = -1;
    if (!shape) return false;
    const Slot* slots = nullptr;
    int count = 0;
    switch (shape->Primitive()) {
        case shp_TET4:
        case shp_TET10:
            slots = kTetSlots;
            count = 6;
            break;
        case shp_WEDGE6:
        case shp_WEDGE15:
            slots = kWedgeSlots;
            count = 9;
            break;
        case shp_HEX8:
        case shp_HEX20:
            slots = kHexSlots;
            count = 12;
            break;
        default:
            // A 2-D element: the edge within its face; the face stays unresolved.
            if (shape->DimensionKind() == 2) edge = code - 1;
            // False even though edge may be set: a 2-D code 3 leaves edge 2 and face -1. The code
            // is not range-checked on this path.
            return false;
    }
    // Keeps code 0, the corner lookups' answer for a corner out of range, from indexing before the
    // table. Code 10 fails for a wedge, which has 9 slots.
    if (code < 1 || code > count) return false;
    face = slots[code - 1].face;
    edge = slots[code - 1].edge;
    return face >= 0 && edge >= 0;
}

bool msh_GetElemEdge(const bme_ElementData& elements, unsigned element, signed char code, ElementFaceEdge& out) {
    if (element >= elements.GetNumElems()) return false;
    int face = -1, edge = -1;
    if (!msh_GetElemEdgeFaceAndEdge(elements.GetElemClass(element)->GetShape(), code, face, edge)) return false;
    out.Set(element, static_cast<unsigned>(face), static_cast<unsigned>(edge));
    return true;
}

bool msh_GetElemEdgeNodes(const bme_Mesh& mesh, unsigned element, signed char code, unsigned& first,
                          unsigned& last, unsigned& mid, bool& linear) {
    mid = ~0u;
    // 12 is the largest table, the hexahedron's; the exact limit for the shape is applied further
    // down.
    if (element >= mesh.GetNumElems() || code < 1 || code > 12) return false;
    const bme_ElementData& elements = mesh.GetElementData();
    const bme_ElementClass* cls = elements.GetElemClass(element);
    const shp_Shape* shape = cls->GetShape();
    int face = -1, edge = -1;
    if (!msh_GetElemEdgeFaceAndEdge(shape, code, face, edge)) return false;
    int positions[shp_Topology::kMaxNodes];
    const int count = shape->EdgeConnectivity(face, edge, positions);
    if (count < 2) return false;
    // Set before the position checks, so linear, like first and last, means something only when
    // the result is true.
    linear = count <= 2;
    const int nodes = static_cast<int>(cls->NumNodesPerElem());
    const int* row = elements.GetElemConnectivity(element);
    // The ends are the outer positions and the middle is positions[1]: with three positions the
    // ends are 0 and 2.
    const int firstPos = positions[0], lastPos = positions[count - 1];
    if (firstPos < 0 || firstPos >= nodes || lastPos < 0 || lastPos >= nodes) return false;
    if (!linear && (positions[1] < 0 || positions[1] >= nodes)) return false;
    first = static_cast<unsigned>(row[firstPos]);
    last = static_cast<unsigned>(row[lastPos]);
    if (!linear) mid = static_cast<unsigned>(row[positions[1]]);
    return true;
}
