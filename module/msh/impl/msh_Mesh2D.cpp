/*
 * Handles surface meshes: finds an element at a node, reverses element orientation, aligns it with
 * a face or the z axis, and computes element areas. Geometry is worked out from the node
 * coordinates reached through element connectivity. Every reversal goes through one of the two
 * InvertOrientation forms, which change the connectivity, then invalidate the mesh data, then
 * bring the coedge array's edge codes into line. The space dimension is stored with the mesh but
 * plays no part in these calculations.
 */
#include "msh/impl/msh_Mesh2D.h"

#include <cmath>
#include <numbers>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_MeshForms.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {
const char* const kSource = "msh/impl/msh_Mesh2D";

struct V3 {
    long double x = 0, y = 0, z = 0;
};
V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
long double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
long double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }

// Coordinates arrive as floats and are widened here, so the differences and products that follow
// add little rounding of their own.
V3 NodeAt(const bme_NodeData& nodes, int node) {
    float xyz[3] = {0, 0, 0};
    nodes.GetNodalCoord(static_cast<unsigned>(node), xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

// Component by component within tol, absolutely or relatively.
bool SameVector(const V3& a, const V3& b, double tol, bool relative) {
    auto eq = [&](long double p, long double q) {
        return relative ? gsl_RealRelEqual(static_cast<double>(p), static_cast<double>(q), tol)
                        : gsl_RealEqual(static_cast<double>(p), static_cast<double>(q), tol);
    };
    return eq(a.x, b.x) && eq(a.y, b.y) && eq(a.z, b.z);
}
}  // namespace

msh_Mesh2D::msh_Mesh2D(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
                       bme_ElementClass** classes, const gsl_Matrix* transform, signed char spaceDim)
    : msh_Mesh(tag, numNodes, coords, numClasses, classes, transform), m_SpaceDim(spaceDim) {}

msh_Mesh2D::msh_Mesh2D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform,
                       signed char spaceDim)
    : msh_Mesh(tag, nodes, elements, transform), m_SpaceDim(spaceDim) {}

msh_Mesh2D::msh_Mesh2D(const msh_Mesh2D& other) : msh_Mesh(other), m_SpaceDim(other.m_SpaceDim), m_Uid(other.m_Uid) {}

msh_Mesh2D::msh_Mesh2D(const cls_ReadVisitor& visitor)
    : msh_Mesh(cls_ReadVisitor(visitor)), m_SpaceDim(msh_ReadSpaceDim(visitor)), m_Uid(visitor.GetUid()) {}

msh_Mesh2D& msh_Mesh2D::operator=(const msh_Mesh2D& other) {
    msh_Mesh::operator=(other);
    return *this;
}

msh_Mesh2D::~msh_Mesh2D() = default;

void msh_Mesh2D::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!msh_WriteMeshLevel(visitor, TypeId(), m_Uid, *this)) return;
    msh_WriteSpaceDim(visitor, m_SpaceDim);
}

void msh_Mesh2D::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    msh_AddSpaceDimAttribute(registrar.AddClassMD(
        new cls_TypeAdapter<msh_Mesh2D>("msh_Mesh2D", TypeId(), ClassVersion(), nullptr, msh_Mesh::TypeId())));
}

// --- surface operations

unsigned msh_Mesh2D::GetElementIDAtNode(unsigned node, unsigned& local) const {
    // Scans classes and their elements in order and returns the first hit, so a node shared by
    // several elements yields the one with the lowest position in that scan. The result is a
    // mesh-wide index: the third element (e = 2) of a class starting at 10 gives 12. The scan is
    // linear in the mesh size.
    const bme_ElementData& elements = GetElementData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const unsigned per = cls->NumNodesPerElem();
        for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
            const int* row = cls->GetElemConnectivity(e);
            for (unsigned k = 0; k < per; ++k) {
                // Negative entries are rejected before the cast, which would otherwise turn them
                // into huge unsigned numbers.
                if (row[k] >= 0 && static_cast<unsigned>(row[k]) == node) {
                    local = k;
                    return cls->GetFirstElemIndex() + e;
                }
            }
        }
    }
    // Reached only when no element lists the node; local is then left unset.
    mut_ThrowMesException("msh_Mesh2D: Failed to locate element at node", kSource, __LINE__);
}

void msh_Mesh2D::InvertOrientation() {
    GetElementDataToModify().InvertElementsConnectivities();
    InvalidateMeshData();
    // The edge codes are inverted last because the call is handed the element data with its
    // connectivity already reversed.
    if (Dcel()) Dcel()->InvertEdgeCodes(GetElementData());
}

void msh_Mesh2D::InvertOrientation(const bool* flags) {
    if (!flags) return;
    bme_ElementData& elements = GetElementDataToModify();
    // The flags are indexed by mesh-wide element index, so the array needs one entry for each
    // element of the mesh. That index is turned into a class and a position within it, since
    // connectivity is held per class.
    for (unsigned i = 0; i < elements.GetNumElems(); ++i) {
        if (!flags[i]) continue;
        unsigned c = 0, inClass = 0;
        if (elements.GetClassAndElemIndex(i, c, inClass)) elements.GetClassToModify(c)->InvertElementConnectivity(inClass);
    }
    InvalidateMeshData();
    if (Dcel()) Dcel()->InvertEdgeCodes(GetElementData(), flags);
}

// Judges the whole mesh by the first element of its first class and reverses either everything or
// nothing, so it relies on the elements already agreeing with each other. It returns without
// change whenever that element or the face gives no usable normal.
void msh_Mesh2D::SetConsistentOrientation(const gml_FaceGI* face, bool checkAxis) {
    const bme_ElementData& elements = GetElementData();
    if (elements.GetNumClasses() == 0) return;
    const bme_ElementClass* cls = elements.GetClass(0);
    const shp_Topology* shape = cls->GetShape();
    // Only a four-node, single-face shape with two nodes per edge goes on, which also makes the
    // four row entries read below valid.
    if (!shape || cls->GetNumElems() == 0 || shape->GetNumNodes() != 4 || shape->GetNumFaces() != 1 ||
        shape->NumNodesOnEdge(0, 0) != 2)
        return;
    const int* row = cls->GetElemConnectivity(0);
    const bme_NodeData& nodes = GetNodeData();
    const V3 p0 = NodeAt(nodes, row[0]), p1 = NodeAt(nodes, row[1]), p2 = NodeAt(nodes, row[2]),
             p3 = NodeAt(nodes, row[3]);
    // Corner normal at p1, with nb below the one at p3. For the unit square (0,0), (1,0), (1,1),
    // (0,1) both are (0,0,1). If the last two nodes are swapped, nb becomes (0,0,-1), the dot
    // product is -1 and the folded element is not used.
    const V3 na = Cross(Sub(p1, p0), Sub(p2, p1));
    const long double length = Norm(na);
    if (length < 1e-12) return;
    const V3 nb = Cross(Sub(p3, p2), Sub(p0, p3));
    if (Dot(na, nb) < 0) return;
    const V3 n{na.x / length, na.y / length, na.z / length};
    // A normal along +z or -z settles the matter without the face; any other direction falls
    // through to the comparison with the face normal.
    if (checkAxis) {
        if (SameVector(n, {0, 0, 1}, 1e-4, false)) return;
        if (SameVector(n, {0, 0, -1}, 1e-4, false)) {
            InvertOrientation();
            return;
        }
    }
    if (!face) return;
    gsl_Vector normal;
    if (!face->EvaluateNormal(normal, gsl_Point(static_cast<double>(p0.x), static_cast<double>(p0.y),
                                                static_cast<double>(p0.z))))
        return;
    V3 g{normal.GetX(), normal.GetY(), normal.GetZ()};
    // Quick exits for a face normal that already matches n or its opposite. The face normal is not
    // yet scaled to unit length, so other lengths are handled by the angle test below.
    if (SameVector(g, n, 1e-8, true)) return;
    if (SameVector(g, {-n.x, -n.y, -n.z}, 1e-8, true)) {
        InvertOrientation();
        return;
    }
    const long double gl = Norm(g);
    if (gl <= 0) return;
    g = {g.x / gl, g.y / gl, g.z / gl};
    const double s = static_cast<double>(Dot(n, g));
    // For unit vectors the double cross product is n minus its part along g, so r equals 1 - s *
    // s, the squared sine, while s is the cosine. The decision therefore follows the sign of s: s
    // = -0.5 gives r = 0.75 and an angle of about 2.16, beyond pi / 2, so the mesh is reversed; s
    // = 0.5 gives about 0.98 and it stays.
    const double r = static_cast<double>(Dot(n, Cross(Cross(g, n), g)));
    const double pi = std::numbers::pi;
    double angle;
    if (gsl_RealRelEqual(s, 0.0, 1e-8))
        angle = r > 0 ? pi / 2 : 3 * pi / 2;
    else if (gsl_RealRelEqual(r, 0.0, 1e-8))
        angle = s > 0 ? 0.0 : pi;
    else {
        angle = std::atan2(r, s);
        if (angle < 0) angle += 2 * pi;
    }
    // Both bounds are strict, so an element exactly perpendicular to the face normal keeps its
    // orientation.
    if (angle > pi / 2 && angle < 3 * pi / 2) InvertOrientation();
}

// The result is indexed by mesh-wide element index and comes from mem_Malloc, so the caller must
// release it with mem_Free. A mesh without elements gives null.
double* msh_Mesh2D::GetElemAreas(bool squared) const {
    const bme_ElementData& elements = GetElementData();
    const unsigned count = elements.GetNumElems();
    if (count == 0) return nullptr;
    auto* areas = static_cast<double*>(mem_Malloc(sizeof(double) * count));
    const bme_NodeData& nodes = GetNodeData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const shp_Topology* shape = cls->GetShape();
        // The corner count of the shape decides, not the node count: a six-node element with a
        // three-corner face is a triangle, and only its first three nodes are used.
        const bool triangles = shape ? shape->NumFaceCorners(0) == 3 : cls->NumNodesPerElem() == 3;
        for (unsigned e = 0; e < cls->GetNumElems(); ++e) {
            const int* row = cls->GetElemConnectivity(e);
            if (cls->NumNodesPerElem() < 3) {
                areas[cls->GetFirstElemIndex() + e] = 0.0;
                continue;
            }
            const V3 p0 = NodeAt(nodes, row[0]), p1 = NodeAt(nodes, row[1]), p2 = NodeAt(nodes, row[2]);
            long double a = Norm(Cross(Sub(p1, p0), Sub(p2, p0))) / 2;
            // Adds the second triangle across the diagonal p0-p2. A square of side 2 gives 2 + 2 =
            // 4, or 16 when squared is set.
            if (!triangles && cls->NumNodesPerElem() >= 4) a += Norm(Cross(Sub(p2, p0), Sub(NodeAt(nodes, row[3]), p0))) / 2;
            areas[cls->GetFirstElemIndex() + e] = static_cast<double>(squared ? a * a : a);
        }
    }
    return areas;
}
