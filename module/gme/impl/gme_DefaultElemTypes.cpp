/*
 * Looks up default element names in tables indexed by primitive number, sorts primitives into
 * basic shapes, and tests elements and meshes by geometry and dimension. The tests of a single
 * element copy its node positions through LoadPositions into a local table and hand that table to
 * the shape object. The questions about a whole mesh's dimension look at element classes, and the
 * named variants only pass a fixed kind to two general loops. Nothing is cached or changed, so the
 * calls can come in any order.
 */
#include "gme/impl/gme_DefaultElemTypes.h"

#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Util.h"
#include "app/nex/nex_TextException.h"
#include "app/shp/shp_ElementInversion.h"
#include "gme/impl/gme_LabelMap.h"

namespace {

// Default types of the line and surface primitives (1 to 6) per space: deformable and discrete
// rigid. A null name has no default by rule (thrown), an empty one none at all.
struct SurfaceDefaults {
    const char* deformable;
    const char* rigid;
};
constexpr const char* kThrows = nullptr;

// Rows: planar, axisymmetric, axisymmetric with twist, three-dimensional.
const SurfaceDefaults kByPrimitive[6][4] = {
    {{"B21", "R2D2"}, {"SAX1", "RAX2"}, {"MGAX1", kThrows}, {"B31", "RB3D2"}},
    {{"B22", kThrows}, {"SAX2", kThrows}, {"MGAX2", kThrows}, {"B32", kThrows}},
    {{"CPS3", kThrows}, {"CAX3", kThrows}, {"CGAX3", kThrows}, {"S3", "R3D3"}},
    {{"CPS6M", kThrows}, {"CAX6M", kThrows}, {"CGAX6", kThrows}, {"STRI65", kThrows}},
    {{"CPS4R", kThrows}, {"CAX4R", kThrows}, {"CGAX4R", kThrows}, {"S4R", "R3D4"}},
    {{"CPS8R", kThrows}, {"CAX8R", kThrows}, {"CGAX8R", kThrows}, {"S8R", kThrows}},
};

// Solids (8 to 13): deformable and Eulerian; space and twist do not matter.
const char* const kSolidDeformable[6] = {"C3D8R", "C3D20R", "C3D6", "C3D15", "C3D4", "C3D10M"};

[[noreturn]] void ThrowNoDefault() {
    NEX_THROW(nex_TextException(gme_LabelMap::LabelString("gme_DefaultElem_TypeNA")));
}

// Reads the element's node positions (local node order) into xyz; false when a node cannot be
// read. Every call fills its own table, so no element is judged with another one's positions.
bool LoadPositions(const shp_Topology& shape, const bme_NodeData& nodes, const int* nodeIds, double* xyz) {
    // A negative id has to be caught before the cast, which would turn -1 into a huge index. On
    // false the table is left partly filled and must not be used.
    for (int i = 0; i < shape.NumNodes(); ++i) {
        float p[3];
        if (nodeIds[i] < 0 || !nodes.GetNodalCoord(static_cast<unsigned>(nodeIds[i]), p)) return false;
        for (int d = 0; d < 3; ++d) xyz[3 * i + d] = p[d];
    }
    return true;
}

}  // namespace

// Primitives 1 to 6 are looked up by shape and space, 8 to 13 by shape alone; any other number, 7
// included, gives the empty string. Primitive 5 in axisymmetric space with twist reads row 4,
// column 2: CGAX4R when deformable, an exception when discrete rigid.
cow_String gme_GetDefaultElementType(shp_PrimitiveEnum primitive, bdo_Space space, bdo_Analysis analysis,
                                     bool twist) {
    const int p = static_cast<int>(primitive);
    if (p >= 1 && p <= 6) {
        int column = -1;
        switch (space) {
            case bdo_SPACE_TWO_D_PLANAR: column = 0; break;
            case bdo_SPACE_AXISYMMETRIC: column = twist ? 2 : 1; break;
            case bdo_SPACE_THREE_D: column = 3; break;
            // Leaving here keeps column from staying at -1, which would index in front of the
            // table.
            default: return cow_String();
        }
        const SurfaceDefaults& d = kByPrimitive[p - 1][column];
        if (analysis == bdo_ANALYSIS_DEFORMABLE) return cow_String(d.deformable);
        if (analysis == bdo_ANALYSIS_DISCRETE_RIGID) {
            // The null test must come before the string is built. Only rigid entries need it,
            // because every deformable entry in the table is a real name.
            if (d.rigid == kThrows) ThrowNoDefault();
            return cow_String(d.rigid);
        }
        return cow_String();
    }
    // The index is the primitive minus 8, so 12 picks entry 4, C3D4. Eulerian solids other than
    // primitive 8 give the empty string instead of throwing.
    if (p >= 8 && p <= 13) {
        if (analysis == bdo_ANALYSIS_DEFORMABLE) return cow_String(kSolidDeformable[p - 8]);
        if (analysis == bdo_ANALYSIS_EULERIAN && p == 8) return cow_String("EC3D8R");
    }
    return cow_String();
}

gme_BasicElementShape gme_GetBasicShape(const shp_Shape* shape) {
    if (!shape) return BASIC_SHAPE_NONE;
    switch (static_cast<int>(shape->Primitive())) {
        case 0: return BASIC_SHAPE_POINT;
        case 1:
        case 2: return BASIC_SHAPE_LINE;
        case 3:
        case 4: return BASIC_SHAPE_TRI;
        case 5:
        case 6:
        // Counts as a quadrilateral here, although it has no default type and
        // gme_ClassIsSecondOrder returns false for it.
        case 7: return BASIC_SHAPE_QUAD;
        case 8:
        case 9: return BASIC_SHAPE_HEX;
        case 10:
        case 11: return BASIC_SHAPE_WEDGE;
        case 12:
        case 13: return BASIC_SHAPE_TET;
        default: return BASIC_SHAPE_NONE;
    }
}

bool gme_ClassIsSecondOrder(const bme_ElementClass* cls) {
    if (!cls || !cls->GetShape()) return false;
    switch (static_cast<int>(cls->GetShape()->Primitive())) {
        case 2:
        case 4:
        case 6:
        case 9:
        case 11:
        case 13: return true;
        default: return false;
    }
}

bool gme_ElementIsInverted(const shp_Shape* shape, const bme_NodeData& nodes, const int* nodeIds) {
    if (!shape || !nodeIds) return false;
    // Lines are answered before any node is read, so a line with an unreadable node still counts
    // as not inverted, unlike the other shapes.
    if (shape->DimensionKind() == 1) return false;
    double xyz[3 * shp_Topology::kMaxNodes];
    if (!LoadPositions(*shape, nodes, nodeIds, xyz)) return true;
    return shp_ElementIsInverted(*shape, xyz);
}

bool gme_ElementIsInverted(const bme_Mesh* mesh, int element) {
    if (!mesh || element < 0) return false;
    unsigned c = 0, i = 0;
    if (!mesh->GetElementData().GetClassAndElemIndex(static_cast<unsigned>(element), c, i)) return false;
    const bme_ElementClass* cls = mesh->GetElementData().GetClass(c);
    const shp_Topology* s = cls->GetShape();
    // LoadPositions reads as many ids as the shape has nodes, so a shorter row would be read past
    // its end.
    if (!s || static_cast<unsigned>(s->NumNodes()) > cls->NumNodesPerElem()) return false;
    return gme_ElementIsInverted(s, mesh->GetNodeData(), cls->GetElemConnectivity(i));
}

gsl_Vector gme_ComputeElem2DCentroidNormal(const shp_Topology* shape, const bme_NodeData& nodes, const int* nodeIds) {
    if (!shape || !nodeIds || shape->DimensionKind() != 2) return gsl_Vector();
    double xyz[3 * shp_Topology::kMaxNodes];
    if (!LoadPositions(*shape, nodes, nodeIds, xyz)) return gsl_Vector();
    double xi[3];
    shape->IsoParCentroidLocation(xi);
    const g3d_XForm j = shape->ShapeFunctionJacobian(xi, xyz);
    gsl_Vector u(j.M(0, 0), j.M(1, 0), j.M(2, 0)), v(j.M(0, 1), j.M(1, 1), j.M(2, 1));
    // With both tangents at unit length, their cross product is as long as the sine of the angle
    // between them, whatever the element's size. The limit of 0.01 therefore rejects tangents
    // within about 0.57 degrees of parallel.
    if (!u.Normalize() || !v.Normalize()) return gsl_Vector();
    gsl_Vector c = u.Cross(v);
    if (c.Length() < 0.01) return gsl_Vector();
    c.Normalize();
    return c;
}

bool gme_MeshHasElemsOfType(const bme_Mesh& mesh, int kind) {
    const bme_ElementData& data = mesh.GetElementData();
    for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
        const shp_Topology* s = data.GetClass(c)->GetShape();
        if (s && s->DimensionKind() == kind) return true;
    }
    return false;
}

// A class without a shape fails this test but is merely skipped by gme_MeshHasElemsOfType. Both
// look at classes without asking whether they hold elements.
bool gme_MeshHasElemsOfTypeOnly(const bme_Mesh& mesh, int kind) {
    const bme_ElementData& data = mesh.GetElementData();
    for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
        const shp_Topology* s = data.GetClass(c)->GetShape();
        if (!s || s->DimensionKind() != kind) return false;
    }
    return true;
}

bool gme_MeshHasSolidElems(const bme_Mesh& mesh) { return gme_MeshHasElemsOfType(mesh, 3); }
bool gme_MeshHasShellElems(const bme_Mesh& mesh) { return gme_MeshHasElemsOfType(mesh, 2); }
bool gme_MeshHasBeamElems(const bme_Mesh& mesh) { return gme_MeshHasElemsOfType(mesh, 1); }
bool gme_MeshHasPointElems(const bme_Mesh& mesh) { return gme_MeshHasElemsOfType(mesh, 0); }
bool gme_MeshHasSolidElemsOnly(const bme_Mesh& mesh) { return gme_MeshHasElemsOfTypeOnly(mesh, 3); }
bool gme_MeshHasShellElemsOnly(const bme_Mesh& mesh) { return gme_MeshHasElemsOfTypeOnly(mesh, 2); }
bool gme_MeshHasBeamElemsOnly(const bme_Mesh& mesh) { return gme_MeshHasElemsOfTypeOnly(mesh, 1); }
bool gme_MeshHasPointElemsOnly(const bme_Mesh& mesh) { return gme_MeshHasElemsOfTypeOnly(mesh, 0); }

bool gme_AllElemClassesAre2D(const bme_Mesh* mesh) { return mesh && gme_MeshHasElemsOfTypeOnly(*mesh, 2); }

bool gme_MeshLiesInXY_Plane(const bme_Mesh& mesh) {
    if (gme_MeshHasSolidElems(mesh)) return false;
    const double tol = gsl_Util::GetTolerance();
    const bme_NodeData& nodes = mesh.GetNodeData();
    // Nodes that no element uses are tested too. One without a readable position is passed over,
    // and a mesh without nodes counts as lying in the plane.
    for (unsigned i = 0; i < nodes.GetNumNodes(); ++i) {
        float x = 0, y = 0, z = 0;
        if (!nodes.GetNodalCoord(i, x, y, z)) continue;
        // Both sides of the plane: a node below it lies outside as much as one above.
        if (!gsl_RealEqual(z, 0.0, tol)) return false;
    }
    return true;
}
