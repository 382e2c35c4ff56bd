#pragma once
// Element shapes of the mesh record: node layout, faces, face edges, iso-parametric coordinates
// and shape functions of every element shape, and the element-type properties the mesh tools
// read (shape kind, order, gasket flag, property key).
//
// Node order: corners first, then one mid-side node per corner edge (second-order shapes), then
// face nodes where a shape has them. Faces are listed with their corners in order around the
// face (outward normal by the right-hand rule for solids); face f has up to four edges, edge e
// of face f runs from corner e to corner e + 1 of the face. A face-edge slot is bit 4f + e of
// a 32-bit mask, so a shape has at most 8 faces. Two- and one-dimensional shapes have a single
// face 0 (the element itself, or for lines the one edge).
#include <cstdint>
#include <initializer_list>

#include "app/cow/cow_String.h"
#include "app/g3d/g3d_XForm.h"

// Kind of an element shape.
enum shp_PrimitiveEnum : int {
    shp_POINT = 0,
    shp_LINE2 = 1,
    shp_LINE3 = 2,
    shp_TRI3 = 3,
    shp_TRI6 = 4,
    shp_QUAD4 = 5,
    shp_QUAD8 = 6,
    shp_QUAD9 = 7,  // not built by this record
    shp_HEX8 = 8,
    shp_HEX20 = 9,
    shp_WEDGE6 = 10,
    shp_WEDGE15 = 11,
    shp_TET4 = 12,
    shp_TET10 = 13,
};

// Bits of the property key (LongKey) of a shape. Bits 1, 8, 65 and 100 mark elements of two-
// and three-dimensional shapes that carry no structural volume or area; bits 103 to 108 do the
// same for line shapes.
enum shp_KeyBit : int {
    shp_KEY_RIGID = 1,
    shp_KEY_GASKET = 8,
    shp_KEY_ACOUSTIC_INTERFACE = 65,
    shp_KEY_COHESIVE = 100,
    shp_KEY_LINE_RIGID = 103,
    shp_KEY_LINE_CONNECTOR = 104,
    shp_KEY_LINE_GASKET = 105,
    shp_KEY_LINE_ACOUSTIC_INTERFACE = 106,
    shp_KEY_LINE_SPRING = 107,
    shp_KEY_LINE_DASHPOT = 108,
};

class shp_Topology {
public:
    static constexpr int kMaxNodes = 27;
    static constexpr int kMaxFaces = 8;
    static constexpr int kEdgesPerFace = 4;

    shp_PrimitiveEnum Primitive() const { return m_Primitive; }
    // Name of the topology ("HEX20", "GK3D18" ...).
    const char* Name() const { return m_Name; }
    int GetNumNodes() const { return m_NumNodes; }
    int NumNodes() const { return m_NumNodes; }
    int GetNumCorners() const { return m_NumCorners; }
    // Local position of corner c (corner numbering of the primitive), -1 when out of range.
    int CornerNode(int c) const { return c >= 0 && c < m_NumCorners ? m_CornerPos[c] : -1; }
    int GetNumFaces() const { return m_NumFaces; }
    // 0 point, 1 line, 2 surface, 3 solid.
    int DimensionKind() const { return m_Dimension; }
    int GetDimension() const { return m_Dimension; }
    // Geometric order: 1 linear, 2 with mid-side nodes.
    int GeometricOrder() const { return m_Order; }

    int NumFaceCorners(int face) const;
    // Local node of corner k of a face (the face-corner table, corners in order around the
    // face); -1 out of range.
    int FaceCorner(int face, int k) const {
        return face >= 0 && face < m_NumFaces && k >= 0 && k < m_FaceCornerCount[face] ? m_FaceCorners[face][k] : -1;
    }
    int NumFaceEdges(int face) const { return NumFaceCorners(face) < 3 ? (NumFaceCorners(face) == 2 ? 1 : 0) : NumFaceCorners(face); }
    // All nodes of a face (corners in order, then the mid-side nodes of its edges in order, then
    // its face node); returns the count. `nodes` must hold kMaxNodes entries.
    int FaceConnectivity(int face, int* nodes) const;
    // The same, through an element's connectivity row: node ids instead of local positions.
    int FaceConnectivity(const int* row, int face, int* nodes) const;
    // Number of nodes of a face (corners, mid-side nodes, face node).
    int NumFaceNodes(int face) const;
    // Faces that hold a local node: bit f for face f (0 for a node out of range).
    std::uint32_t NodeFaceMask(int node) const;
    // Mask of the valid face-edge slots (bit 4f + e).
    std::uint32_t ValidFaceEdgeMask() const { return m_ValidMask; }
    // Nodes on edge e of face f: 2 or 3 (0 for an invalid slot).
    int NumNodesOnEdge(int face, int edge) const;
    // Local nodes of edge e of face f in the order start, [mid-side], end; returns the count
    // (0 for an invalid slot).
    int EdgeConnectivity(int face, int edge, int* nodes) const;
    // The same through an element's connectivity row.
    int EdgeConnectivity(const int* row, int face, int edge, int* nodes) const;
    // Local position of the mid-side node between two corners, -1 when there is none.
    int MidSideNode(int cornerA, int cornerB) const;

    // Iso-parametric coordinates of a local node, and of the element's centre.
    void GetNodeIsoCoords(int node, double xi[3]) const;
    void IsoParCentroidLocation(double xi[3]) const;
    // Values of the shape functions at xi (NumNodes() values); gasket layouts interpolate with
    // their corners only (zero at the other nodes).
    void ShapeFunctions(const double xi[3], double* n) const;
    // The Jacobian d(x, y, z)/d(xi, eta, zeta) at xi for node positions xyz (3 doubles per local
    // node, NumNodes() nodes): M(row, col) with rows x, y, z and columns the iso-parametric
    // directions (row and column 3 are the identity's). For surface shapes the third column is
    // the z axis and for line shapes the second and third columns are the y and z axes, so that
    // the sign of the determinant tells the orientation in the xy plane.
    g3d_XForm ShapeFunctionJacobian(const double xi[3], const double* xyz) const;
    // The Jacobian's two halves: the shape functions' derivatives at xi in each iso-parametric
    // direction the shape has (derivatives[d * kMaxNodes + i] for node i), which hang on xi
    // alone, and the Jacobian they make with the node positions. The two together are
    // ShapeFunctionJacobian to the bit; the first kept for many elements of one shape (at its
    // nodes, say) saves the shape functions' evaluation for each.
    void ShapeFunctionDerivatives(const double xi[3], double* derivatives) const;
    g3d_XForm JacobianFromDerivatives(const double* derivatives, const double* xyz) const;

    // Local node permutation that reverses an element's orientation: new row[i] = old
    // row[InversionPermutation()[i]].
    const int* InversionPermutation() const { return m_Inversion; }

    // Element-type properties (the shape of one element type).
    // 2 line, 3 triangle, 4 quadrilateral, 5 tetrahedron, 6 hexahedron, 7 wedge (0 point).
    int ShapeKind() const;
    int InterpolationOrder() const { return m_Order; }
    bool IsGasket() const { return m_Gasket; }
    bool IsAlternativeCheck() const { return m_AltCheck; }
    // Space dimension of the element type: 2 for planar and axisymmetric types, otherwise 3.
    int SpaceDimension() const { return m_SpaceDim; }
    // True for the element types of the axisymmetric space (a space dimension of 2).
    bool IsAxisymmetric() const { return m_Axisymmetric; }
    bool LongKey(int bit) const;
    const std::uint64_t* LongKeyWords() const { return m_Key; }

    // The standard topology of a primitive (null for 0 and 7 and unknown values).
    static const shp_Topology* Standard(int primitive);

    // Builds shapes (used by the shape dictionary).
    struct NodeKey {
        int a;  // corner, or first corner of a mid-side node, or -1 - face for a face node
        int b;  // equal to a for a corner
    };
    shp_Topology(const char* name, shp_PrimitiveEnum primitive, int numNodes, const NodeKey* keys);
    shp_Topology(const shp_Topology& base, int spaceDim, bool gasket, bool altCheck,
                 std::initializer_list<int> keyBits, bool axisymmetric = false);

private:
    void Build();

    const char* m_Name = "";
    shp_PrimitiveEnum m_Primitive = shp_POINT;
    int m_NumNodes = 0;
    int m_NumCorners = 0;
    int m_NumFaces = 0;
    int m_Dimension = 0;
    int m_Order = 1;
    int m_SpaceDim = 3;
    bool m_Gasket = false;
    bool m_AltCheck = false;
    bool m_Axisymmetric = false;
    std::uint64_t m_Key[2] = {0, 0};
    NodeKey m_Keys[kMaxNodes] = {};
    int m_CornerPos[8] = {};
    // Per face: corner positions, mid-side positions per edge (-1 none), face node (-1 none).
    int m_FaceCorners[kMaxFaces][4] = {};
    int m_FaceCornerCount[kMaxFaces] = {};
    int m_FaceMid[kMaxFaces][4] = {};
    int m_FaceNode[kMaxFaces] = {};
    std::uint32_t m_ValidMask = 0;
    int m_Inversion[kMaxNodes] = {};
};

using shp_Shape = shp_Topology;

// Edge bookkeeping over the face-edge slots of a shape: the same corner edge appears in two faces
// of a solid.
class shp_InverseTopoTable {
public:
    // The mask reduced to the first occurrence (lowest slot) of every edge.
    static std::uint32_t UniqueEdge(const shp_Topology& shape, std::uint32_t mask);
    static std::uint32_t UniqueEdge(const shp_Topology& shape) { return UniqueEdge(shape, shape.ValidFaceEdgeMask()); }
    // The bit (slot number 4f + e) of the first occurrence of the edge in slot 4f + e; the slot
    // itself when it is the first; -1 for an invalid slot.
    static int NonUniqueEdge(const shp_Topology& shape, int slot);
};

// Element shapes by element type name.
class shp_ShapeDictionary {
public:
    static shp_ShapeDictionary& Instance();
    // The shape of an element type name; null for a name the dictionary does not know.
    const shp_Topology* GetShape(const cow_String& typeName) const;
    const shp_Topology* GetShape(const char* typeName) const;

private:
    shp_ShapeDictionary() = default;
};
