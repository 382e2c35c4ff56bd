/*
 * Describes element shapes by tables: a base shape supplies corners, faces and iso-parametric
 * coordinates, and a key list says which corner, edge or face each local node belongs to.
 * Construction runs Build, which turns the two into lookup arrays of local node positions. The
 * face and edge queries read those arrays, while the coordinate and shape-function code goes back
 * to the base shape and keys. Topologies made from a base topology copy its arrays and change only
 * the element-type properties. The edge table at the end compares end nodes of face-edge slots to
 * find edges shared by faces.
 */
#include "app/shp/shp_Topology.h"

#include <cmath>
#include <cstring>

namespace {

// Corner layout of the base shapes.
struct Base {
    int corners;
    int dimension;
    int faces;
    // Entries are corner numbers of the base shape, not local node positions; Build translates
    // them through m_CornerPos. Unused entries stay zero, so faceCornerCount must be consulted
    // before reading a row.
    int faceCorners[6][4];
    int faceCornerCount[6];
    double iso[8][3];
    // Corner permutation that reverses orientation. Applying it twice gives the identity, as with
    // {0, 2, 1}, so the node permutation derived from it is its own inverse for corner and
    // mid-side nodes.
    int inversion[8];
};

const Base kLine = {2, 1, 1, {{0, 1}}, {2}, {{-1, 0, 0}, {1, 0, 0}}, {1, 0}};
const Base kTri = {3, 2, 1, {{0, 1, 2}}, {3}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 2, 1}};
const Base kQuad = {4, 2, 1, {{0, 1, 2, 3}}, {4}, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 3, 2, 1}};
// Face corner order fixes the normal direction: face 0 runs 0, 2, 1, and (0,1,0) x (1,0,0) =
// (0,0,-1), which points out of the solid. Reordering a face also renumbers its edges and slots.
const Base kTet = {4,
                   3,
                   4,
                   {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
                   {3, 3, 3, 3},
                   {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                   {0, 2, 1, 3}};
// Corners 3 to 5 lie directly above corners 0 to 2. The interpolation code relies on this when it
// takes c % 3 as the triangle corner, so the numbering cannot change on its own.
const Base kWedge = {6,
                     3,
                     5,
                     {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {0, 3, 5, 2}},
                     {3, 3, 4, 4, 4},
                     {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
                     {0, 2, 1, 3, 5, 4}};
const Base kHex = {8,
                   3,
                   6,
                   {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {3, 7, 6, 2}, {4, 7, 3, 0}},
                   {4, 4, 4, 4, 4, 4},
                   {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                   {0, 3, 2, 1, 4, 7, 6, 5}};

// Null for points, shp_QUAD9 and unknown values, so callers test the result before using it. Both
// orders of a shape share one table because mid-side nodes are described by the keys, not here.
const Base* BaseOf(shp_PrimitiveEnum p) {
    switch (p) {
        case shp_LINE2:
        case shp_LINE3: return &kLine;
        case shp_TRI3:
        case shp_TRI6: return &kTri;
        case shp_QUAD4:
        case shp_QUAD8: return &kQuad;
        case shp_HEX8:
        case shp_HEX20: return &kHex;
        case shp_WEDGE6:
        case shp_WEDGE15: return &kWedge;
        case shp_TET4:
        case shp_TET10: return &kTet;
        default: return nullptr;
    }
}

// The numbers are the values of shp_LINE3, shp_TRI6, shp_QUAD8, shp_HEX20, shp_WEDGE15 and
// shp_TET10, so they must follow the enum if it is renumbered.
bool IsSecondOrderPrimitive(int p) { return p == 2 || p == 4 || p == 6 || p == 9 || p == 11 || p == 13; }

// Linear interpolation function of corner c of a base shape.
double LinearCorner(const Base& b, int c, const double xi[3]) {
    const double* ci = b.iso[c];
    // The shape is recognised by the address of its table, so b must be one of the constants
    // above; a copied Base would match none of these tests and fall through to the wedge formula.
    if (&b == &kLine) return 0.5 * (1 + ci[0] * xi[0]);
    if (&b == &kQuad) return 0.25 * (1 + ci[0] * xi[0]) * (1 + ci[1] * xi[1]);
    if (&b == &kHex) return 0.125 * (1 + ci[0] * xi[0]) * (1 + ci[1] * xi[1]) * (1 + ci[2] * xi[2]);
    if (&b == &kTri || &b == &kTet) {
        if (c == 0) return 1 - xi[0] - xi[1] - (&b == &kTet ? xi[2] : 0.0);
        return xi[c - 1];
    }
    // wedge: triangle coordinate times the linear function in zeta
    const int t = c % 3;
    // Corner 4 gives t = 1, so l is xi[0]; its zeta is 1, which makes the result xi[0] * (1 +
    // xi[2]) / 2.
    const double l = t == 0 ? 1 - xi[0] - xi[1] : xi[t - 1];
    return l * 0.5 * (1 + ci[2] * xi[2]);
}

// Area/volume coordinate of corner c (simplices and the wedge's triangle).
double SimplexCoord(const Base& b, int c, const double xi[3]) {
    const int t = (&b == &kWedge) ? c % 3 : c;
    if (t == 0) return 1 - xi[0] - xi[1] - (&b == &kTet ? xi[2] : 0.0);
    return xi[t - 1];
}

}  // namespace

shp_Topology::shp_Topology(const char* name, shp_PrimitiveEnum primitive, int numNodes, const NodeKey* keys)
    : m_Name(name), m_Primitive(primitive), m_NumNodes(numNodes) {
    for (int i = 0; i < numNodes && i < kMaxNodes; ++i) m_Keys[i] = keys[i];
    Build();
}

// Starts as a full copy of base, so name, nodes, faces and inversion carry over and Build need not
// run again. The flags are replaced, but key bits are added to those already set in base. The
// axisymmetric flag holds only with a space dimension of 2.
shp_Topology::shp_Topology(const shp_Topology& base, int spaceDim, bool gasket, bool altCheck,
                           std::initializer_list<int> keyBits, bool axisymmetric)
    : shp_Topology(base) {
    m_SpaceDim = spaceDim;
    m_Axisymmetric = axisymmetric && spaceDim == 2;
    m_Gasket = gasket;
    m_AltCheck = altCheck;
    // Bit 65 lands in word 1 as bit 1, and bit 100 in word 1 as bit 36. Bits outside 0 to 127 are
    // ignored, matching LongKey, which reports them as unset.
    for (int bit : keyBits)
        if (bit >= 0 && bit < 128) m_Key[bit / 64] |= (std::uint64_t{1} << (bit % 64));
}

void shp_Topology::Build() {
    const Base* b = BaseOf(m_Primitive);
    // Without a base shape the corner, face and dimension counts keep their zero defaults, so the
    // face and edge queries return empty results.
    if (!b) return;
    m_NumCorners = b->corners;
    m_NumFaces = b->faces;
    m_Dimension = b->dimension;
    m_Order = IsSecondOrderPrimitive(m_Primitive) ? 2 : 1;
    // Corner number and node position can differ: in LINE3 the middle node comes second, so corner
    // 1 is at position 2. Starting from -1 marks corners that have no node.
    for (int c = 0; c < 8; ++c) m_CornerPos[c] = -1;
    for (int i = 0; i < m_NumNodes; ++i)
        if (m_Keys[i].a >= 0 && m_Keys[i].a == m_Keys[i].b) m_CornerPos[m_Keys[i].a] = i;
    m_ValidMask = 0;
    for (int f = 0; f < m_NumFaces; ++f) {
        const int n = b->faceCornerCount[f];
        m_FaceCornerCount[f] = n;
        m_FaceNode[f] = -1;
        for (int k = 0; k < 4; ++k) {
            m_FaceCorners[f][k] = k < n ? m_CornerPos[b->faceCorners[f][k]] : -1;
            m_FaceMid[f][k] = -1;
        }
        // A line's single face has two corners but one edge; looping over both would list the same
        // segment again in the opposite direction.
        const int edges = n == 2 ? 1 : n;
        for (int e = 0; e < edges; ++e) {
            // Four bits are reserved per face even when it has three edges, leaving gaps. A
            // tetrahedron gives 0x7777, a wedge 0xFFF77 and a hexahedron 0xFFFFFF.
            m_ValidMask |= 1u << (4 * f + e);
            // MidSideNode wants corner numbers, so the base table is passed rather than the
            // positions just stored in m_FaceCorners. It reads only m_Keys, which the constructor
            // fills before calling Build.
            m_FaceMid[f][e] = MidSideNode(b->faceCorners[f][e], b->faceCorners[f][(e + 1) % n]);
        }
        // Face nodes are keyed -1 - f, so face 0 is -1 and face 5 is -6; this keeps them apart
        // from corner numbers, which start at 0.
        for (int i = 0; i < m_NumNodes; ++i)
            if (m_Keys[i].a == -1 - f) m_FaceNode[f] = i;
    }
    // Orientation reversal: every node goes where its key goes under the corner permutation.
    for (int i = 0; i < m_NumNodes; ++i) {
        m_Inversion[i] = i;
        const NodeKey k = m_Keys[i];
        if (k.a < 0) continue;
        // Both ends of the key are mapped, then matched in either order since an edge has no
        // direction. In TRI6, node 3 with key {0, 1} maps to corners 0 and 2, which is node 5 with
        // key {2, 0}; the full result is {0, 2, 1, 5, 4, 3}.
        const int a = b->inversion[k.a], c = b->inversion[k.b];
        for (int j = 0; j < m_NumNodes; ++j) {
            const NodeKey q = m_Keys[j];
            if ((q.a == a && q.b == c) || (q.a == c && q.b == a)) {
                m_Inversion[i] = j;
                break;
            }
        }
    }
}

int shp_Topology::NumFaceCorners(int face) const {
    return face >= 0 && face < m_NumFaces ? m_FaceCornerCount[face] : 0;
}

int shp_Topology::NumFaceNodes(int face) const {
    int nodes[kMaxNodes];
    return FaceConnectivity(face, nodes);
}

// Rebuilds each face's node list and tests membership, so mid-side and face nodes count as well as
// corners. Corner 0 of a hexahedron is on faces 0, 2 and 5, giving mask 37.
std::uint32_t shp_Topology::NodeFaceMask(int node) const {
    std::uint32_t mask = 0;
    if (node < 0 || node >= m_NumNodes) return mask;
    for (int f = 0; f < m_NumFaces; ++f) {
        int nodes[kMaxNodes];
        const int n = FaceConnectivity(f, nodes);
        for (int i = 0; i < n; ++i)
            if (nodes[i] == node) mask |= 1u << f;
    }
    return mask;
}

// Takes corner numbers of the primitive, in either order, and returns a local node position.
// Corner keys (a equal to b) and face-node keys are skipped.
int shp_Topology::MidSideNode(int cornerA, int cornerB) const {
    if (cornerA == cornerB) return -1;
    for (int i = 0; i < m_NumNodes; ++i) {
        const NodeKey k = m_Keys[i];
        if (k.a < 0 || k.a == k.b) continue;
        if ((k.a == cornerA && k.b == cornerB) || (k.a == cornerB && k.b == cornerA)) return i;
    }
    return -1;
}

// Mid-side nodes follow all corners instead of being interleaved, and absent ones leave no gap.
// Face 0 of HEX20 gives 0, 3, 2, 1, 11, 10, 9, 8.
int shp_Topology::FaceConnectivity(int face, int* nodes) const {
    if (face < 0 || face >= m_NumFaces) return 0;
    const int n = m_FaceCornerCount[face];
    int count = 0;
    for (int k = 0; k < n; ++k) nodes[count++] = m_FaceCorners[face][k];
    const int edges = n == 2 ? 1 : n;
    for (int e = 0; e < edges; ++e)
        if (m_FaceMid[face][e] >= 0) nodes[count++] = m_FaceMid[face][e];
    if (m_FaceNode[face] >= 0) nodes[count++] = m_FaceNode[face];
    return count;
}

int shp_Topology::FaceConnectivity(const int* row, int face, int* nodes) const {
    const int n = FaceConnectivity(face, nodes);
    // Local positions are replaced in place by the row's ids, each entry being read before it is
    // overwritten; row and nodes must therefore be separate arrays.
    for (int i = 0; i < n; ++i) nodes[i] = row[nodes[i]];
    return n;
}

int shp_Topology::NumNodesOnEdge(int face, int edge) const {
    // The range test must come before the shift: edge 4 of face 0 would otherwise address the bit
    // of face 1, edge 0. The mask test below then rejects the fourth edge of a triangular face.
    if (face < 0 || face >= m_NumFaces || edge < 0 || edge > 3) return 0;
    if (!(m_ValidMask & (1u << (4 * face + edge)))) return 0;
    return m_FaceMid[face][edge] >= 0 ? 3 : 2;
}

int shp_Topology::EdgeConnectivity(int face, int edge, int* nodes) const {
    const int count = NumNodesOnEdge(face, edge);
    if (count == 0) return 0;
    const int n = m_FaceCornerCount[face];
    nodes[0] = m_FaceCorners[face][edge];
    if (count == 3) nodes[1] = m_FaceMid[face][edge];
    // The modulo closes the loop, so edge 2 of a triangle runs from corner 2 back to corner 0.
    // With two nodes the end goes in nodes[1], with three in nodes[2]; callers need room for
    // three.
    nodes[count - 1] = m_FaceCorners[face][(edge + 1) % n];
    return count;
}

int shp_Topology::EdgeConnectivity(const int* row, int face, int edge, int* nodes) const {
    const int n = EdgeConnectivity(face, edge, nodes);
    for (int i = 0; i < n; ++i) nodes[i] = row[nodes[i]];
    return n;
}

void shp_Topology::GetNodeIsoCoords(int node, double xi[3]) const {
    xi[0] = xi[1] = xi[2] = 0.0;
    const Base* b = BaseOf(m_Primitive);
    if (!b || node < 0 || node >= m_NumNodes) return;
    const NodeKey k = m_Keys[node];
    if (k.a >= 0) {
        // For a corner both key entries are equal and the average is the corner itself. A mid-side
        // node between (1,0,0) and (0,1,0) gets (0.5, 0.5, 0).
        for (int d = 0; d < 3; ++d) xi[d] = 0.5 * (b->iso[k.a][d] + b->iso[k.b][d]);
        return;
    }
    const int f = -1 - k.a;
    const int n = b->faceCornerCount[f];
    // A face node lies at the mean of its face's corners, for example (0, 0, 1) on face 1 of a
    // hexahedron.
    for (int c = 0; c < n; ++c)
        for (int d = 0; d < 3; ++d) xi[d] += b->iso[b->faceCorners[f][c]][d] / n;
}

// The mean of the corner coordinates: the origin for lines, quadrilaterals and hexahedra, (1/3,
// 1/3, 0) for triangles and wedges, and (1/4, 1/4, 1/4) for tetrahedra.
void shp_Topology::IsoParCentroidLocation(double xi[3]) const {
    xi[0] = xi[1] = xi[2] = 0.0;
    const Base* b = BaseOf(m_Primitive);
    if (!b) return;
    for (int c = 0; c < b->corners; ++c)
        for (int d = 0; d < 3; ++d) xi[d] += b->iso[c][d] / b->corners;
}

void shp_Topology::ShapeFunctions(const double xi[3], double* n) const {
    for (int i = 0; i < m_NumNodes; ++i) n[i] = 0.0;
    const Base* b = BaseOf(m_Primitive);
    if (!b) return;
    // The quadratic formulas sum to one only with the full set of mid-side nodes, so gaskets and
    // layouts with another node count use linear corner functions. Standard is reached only for
    // second-order primitives, for which it returns a topology.
    const bool full = m_Order == 2 && !m_Gasket && m_NumNodes == Standard(m_Primitive)->NumNodes();
    if (!full) {
        for (int c = 0; c < b->corners; ++c)
            if (m_CornerPos[c] >= 0) n[m_CornerPos[c]] = LinearCorner(*b, c, xi);
        return;
    }
    const int dims = b->dimension;
    for (int i = 0; i < m_NumNodes; ++i) {
        const NodeKey k = m_Keys[i];
        if (b == &kTri || b == &kTet) {  // quadratic simplex
            const double la = SimplexCoord(*b, k.a, xi), lb = SimplexCoord(*b, k.b, xi);
            // A corner function is 1 at la = 1 and 0 at la = 0 and 0.5; a mid-side function is 1
            // where la and lb are both 0.5.
            n[i] = k.a == k.b ? la * (2 * la - 1) : 4 * la * lb;
        } else if (b == &kWedge) {  // fifteen-node wedge
            const double zi = b->iso[k.a][2];
            if (k.a == k.b) {
                const double l = SimplexCoord(*b, k.a, xi);
                // At its own corner l = 1 and zi * xi[2] = 1, giving 0.5 * (2 - 0) = 1. Halfway up
                // the vertical edge xi[2] = 0, and 0.5 * (1 - 1) = 0, as the node there requires.
                n[i] = 0.5 * l * ((2 * l - 1) * (1 + zi * xi[2]) - (1 - xi[2] * xi[2]));
            } else if (k.a % 3 == k.b % 3) {  // vertical edge
                n[i] = SimplexCoord(*b, k.a, xi) * (1 - xi[2] * xi[2]);
            } else {
                // Both ends of a horizontal edge lie in the same layer, so zi from the first
                // corner serves for the edge.
                n[i] = 2 * SimplexCoord(*b, k.a, xi) * SimplexCoord(*b, k.b, xi) * (1 + zi * xi[2]);
            }
        } else {  // serendipity line, quadrilateral and hexahedron
            double p[3];
            GetNodeIsoCoords(i, p);
            if (k.a == k.b) {
                double prod = 1, sum = 0;
                for (int d = 0; d < dims; ++d) {
                    prod *= 0.5 * (1 + p[d] * xi[d]);
                    sum += p[d] * xi[d];
                }
                // At the quadrilateral's own corner prod = 1 and sum = 2, giving 1. For corner
                // (-1, -1) at the mid-side point (0, -1), sum is 1 and the value drops to 0.
                n[i] = prod * (sum - (dims - 1));
            } else {
                double prod = 1;
                // The zero coordinate marks the direction along the edge. Comparing exactly with
                // 0.0 works because these coordinates are averages of -1 and 1, which have no
                // rounding error.
                for (int d = 0; d < dims; ++d) prod *= p[d] == 0.0 ? (1 - xi[d] * xi[d]) : 0.5 * (1 + p[d] * xi[d]);
                n[i] = prod;
            }
        }
    }
}

g3d_XForm shp_Topology::ShapeFunctionJacobian(const double xi[3], const double* xyz) const {
    double derivatives[3 * kMaxNodes];
    ShapeFunctionDerivatives(xi, derivatives);
    return JacobianFromDerivatives(derivatives, xyz);
}

void shp_Topology::ShapeFunctionDerivatives(const double xi[3], double* derivatives) const {
    // The shape functions are at most quadratic in each iso-parametric direction, so central
    // differences give their derivatives exactly (up to rounding).
    const double h = 1e-3;
    double np[kMaxNodes], nm[kMaxNodes];
    for (int d = 0; d < 3 && d < m_Dimension; ++d) {
        double a[3] = {xi[0], xi[1], xi[2]}, c[3] = {xi[0], xi[1], xi[2]};
        // The sample points may lie slightly outside the element when xi is on its boundary; the
        // shape functions are plain polynomials without clamping, so this is harmless to the
        // difference.
        a[d] += h;
        c[d] -= h;
        ShapeFunctions(a, np);
        ShapeFunctions(c, nm);
        // The stride is kMaxNodes, not the node count, and must match JacobianFromDerivatives.
        // Only directions the shape has are written, so the rest of the caller's array keeps its
        // previous contents.
        for (int i = 0; i < m_NumNodes; ++i) derivatives[d * kMaxNodes + i] = (np[i] - nm[i]) / (2 * h);
    }
}

g3d_XForm shp_Topology::JacobianFromDerivatives(const double* derivatives, const double* xyz) const {
    g3d_XForm j;
    for (int d = 0; d < 3 && d < m_Dimension; ++d)  // past the shape's directions, the identity's columns
        for (int row = 0; row < 3; ++row) {
            double s = 0;
            // Each column sums derivative times position over the nodes. A two-node line from x =
            // 0 to x = 4 has derivatives -0.5 and 0.5, so M(0, 0) is 2, half its length.
            for (int i = 0; i < m_NumNodes; ++i) s += derivatives[d * kMaxNodes + i] * xyz[3 * i + row];
            j.SetM(row, d, s);
        }
    return j;
}

int shp_Topology::ShapeKind() const {
    switch (m_Primitive) {
        case shp_LINE2:
        case shp_LINE3: return 2;
        case shp_TRI3:
        case shp_TRI6: return 3;
        case shp_QUAD4:
        case shp_QUAD8: return 4;
        case shp_TET4:
        case shp_TET10: return 5;
        case shp_HEX8:
        case shp_HEX20: return 6;
        case shp_WEDGE6:
        case shp_WEDGE15: return 7;
        default: return 0;
    }
}

bool shp_Topology::LongKey(int bit) const {
    if (bit < 0 || bit >= 128) return false;
    return (m_Key[bit / 64] >> (bit % 64)) & 1u;
}

namespace {
using K = shp_Topology::NodeKey;
// Array order is the local node order and must agree with connectivity rows. The pair order inside
// a mid-side key is free, since lookups accept both directions; for a corner the two entries must
// be equal.
const K kLine2[] = {{0, 0}, {1, 1}};
const K kLine3[] = {{0, 0}, {0, 1}, {1, 1}};
const K kTri3[] = {{0, 0}, {1, 1}, {2, 2}};
const K kTri6[] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};
const K kQuad4[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
const K kQuad8[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 1}, {1, 2}, {2, 3}, {3, 0}};
const K kTet4[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
const K kTet10[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
const K kWedge6[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
const K kWedge15[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {0, 1}, {1, 2},
                      {0, 2}, {3, 4}, {4, 5}, {3, 5}, {0, 3}, {1, 4}, {2, 5}};
const K kHex8[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
const K kHex20[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {0, 1}, {1, 2},
                    {2, 3}, {0, 3}, {4, 5}, {5, 6}, {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
}  // namespace

// The topologies are built once, on the first call, and live until the program ends, so the
// pointers can be kept and compared. They carry the default properties: space dimension 3, no
// flags and no key bits.
const shp_Topology* shp_Topology::Standard(int primitive) {
    static const shp_Topology line2("LINE2", shp_LINE2, 2, kLine2);
    static const shp_Topology line3("LINE3", shp_LINE3, 3, kLine3);
    static const shp_Topology tri3("TRI3", shp_TRI3, 3, kTri3);
    static const shp_Topology tri6("TRI6", shp_TRI6, 6, kTri6);
    static const shp_Topology quad4("QUAD4", shp_QUAD4, 4, kQuad4);
    static const shp_Topology quad8("QUAD8", shp_QUAD8, 8, kQuad8);
    static const shp_Topology hex8("HEX8", shp_HEX8, 8, kHex8);
    static const shp_Topology hex20("HEX20", shp_HEX20, 20, kHex20);
    static const shp_Topology wedge6("WEDGE6", shp_WEDGE6, 6, kWedge6);
    static const shp_Topology wedge15("WEDGE15", shp_WEDGE15, 15, kWedge15);
    static const shp_Topology tet4("TET4", shp_TET4, 4, kTet4);
    static const shp_Topology tet10("TET10", shp_TET10, 10, kTet10);
    switch (primitive) {
        case 1: return &line2;
        case 2: return &line3;
        case 3: return &tri3;
        case 4: return &tri6;
        case 5: return &quad4;
        case 6: return &quad8;
        case 8: return &hex8;
        case 9: return &hex20;
        case 10: return &wedge6;
        case 11: return &wedge15;
        case 12: return &tet4;
        case 13: return &tet10;
        default: return nullptr;
    }
}

// First occurrence is judged over the whole shape, not over the given mask. A full tetrahedron
// mask 0x7777 reduces to 0x267, its six edges.
std::uint32_t shp_InverseTopoTable::UniqueEdge(const shp_Topology& shape, std::uint32_t mask) {
    std::uint32_t out = 0;
    mask &= shape.ValidFaceEdgeMask();
    for (int slot = 0; slot < 32; ++slot)
        if ((mask & (1u << slot)) && NonUniqueEdge(shape, slot) == slot) out |= 1u << slot;
    return out;
}

int shp_InverseTopoTable::NonUniqueEdge(const shp_Topology& shape, int slot) {
    if (slot < 0 || slot >= 32 || !(shape.ValidFaceEdgeMask() & (1u << slot))) return -1;
    int ends[3];
    int n = shape.EdgeConnectivity(slot / 4, slot % 4, ends);
    // Only the end nodes identify an edge, so the mid-side node between them, if present, is
    // passed over.
    const int a = ends[0], b = ends[n - 1];
    for (int s = 0; s < slot; ++s) {
        if (!(shape.ValidFaceEdgeMask() & (1u << s))) continue;
        int other[3];
        const int m = shape.EdgeConnectivity(s / 4, s % 4, other);
        const int c = other[0], d = other[m - 1];
        // Neighbouring faces run along a shared edge in opposite directions, hence the reversed
        // test. In a tetrahedron slot 4 runs 0 to 1 and slot 2 runs 1 to 0, so slot 4 returns 2.
        if ((a == c && b == d) || (a == d && b == c)) return s;
    }
    return slot;
}
