/*
 * Builds hit records from pick contexts and entity codes, turns them back into contexts, and
 * answers geometric questions about the entity a record names. Those questions go through
 * RecordElement, which decodes the index into an element, its shape and its connectivity row; node
 * records are handled apart, since they name no element. CreateArrow then takes corner or edge
 * coordinates from the mesh and transforms the result, while bmg_IsInterior compares the record
 * with the free faces of the whole mesh. No result is kept between calls, so an interior test
 * gathers the free faces afresh each time.
 */
#include "app/bmg/bmg_HitRecord.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gru/gru_DirectionArrow.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/shp/shp_Topology.h"

namespace {

using Vec = std::array<double, 3>;

// The element a mesh record names, its shape and connectivity row; false for a record of no
// element (a node, another record kind) or an index outside the mesh.
struct Element {
    std::uint32_t index = 0;
    const shp_Topology* shape = nullptr;
    const int* row = nullptr;
};

// Undoes the index packing of each entity kind. Face code 43 gives element 43 / 8 = 5, with local
// face 43 % 8 = 3; edge code 173 gives element 173 / 32 = 5, with local face 13 / 4 = 3 and edge
// 13 % 4 = 1 left for the caller to unpack. On false the element may be partly filled, so its
// pointers must not be used.
bool RecordElement(const bmg_HitRecord& r, const bme_Mesh* mesh, Element& e) {
    if (!mesh || r.HitRecType() != gdy_HITREC_MESH) return false;
    switch (r.Type()) {
        case 1003: e.index = r.Index(); break;
        case 1002: e.index = r.Index() / 8u; break;
        case 1001: e.index = r.Index() / 32u; break;
        default: return false;
    }
    unsigned cls = 0, inClass = 0;
    // The range test comes first so that the class lookup is only asked about elements the mesh
    // has.
    if (e.index >= mesh->GetNumElems() || !mesh->GetElementData().GetClassAndElemIndex(e.index, cls, inClass))
        return false;
    const bme_ElementClass* c = mesh->GetElementData().GetClass(cls);
    e.shape = c ? c->GetShape() : nullptr;
    e.row = c ? c->GetElemConnectivity(inClass) : nullptr;
    return e.shape && e.row;
}

// The corner nodes of face f of the element; empty for a face the shape does not have.
std::vector<int> Corners(const Element& e, int f) {
    std::vector<int> c;
    // The local face is the low three bits of a code, so it can be as high as 7 on a shape with
    // fewer faces.
    if (f < 0 || f >= e.shape->GetNumFaces()) return c;
    for (int k = 0; k < e.shape->NumFaceCorners(f); ++k) c.push_back(e.row[e.shape->FaceCorner(f, k)]);
    return c;
}

// A node without coordinates counts as the origin, so callers need no null test.
Vec At(const bme_Mesh& mesh, int node) {
    const float* p = mesh.GetNodeData().Coord(static_cast<unsigned>(node));
    return p ? Vec{p[0], p[1], p[2]} : Vec{0, 0, 0};
}

// A zero length stays a zero vector instead of dividing by zero; CreateArrow takes such a vector
// as no direction.
Vec Unit(const Vec& v) {
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return n > 0 ? Vec{v[0] / n, v[1] / n, v[2] / n} : Vec{0, 0, 0};
}

Vec Centroid(const bme_Mesh& mesh, const std::vector<int>& nodes) {
    Vec c{0, 0, 0};
    for (int n : nodes) {
        const Vec p = At(mesh, n);
        for (std::size_t i = 0; i < 3; ++i) c[i] += p[i] / double(nodes.size());
    }
    return c;
}

// Sums one term per side, the modulo closing the loop, so a slightly warped face still gets one
// mean normal. The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) adds up to (0, 0, 2) and returns
// (0, 0, 1): the corners run anticlockwise seen from the tip of the normal.
Vec Newell(const bme_Mesh& mesh, const std::vector<int>& c) {
    Vec n{0, 0, 0};
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Vec p = At(mesh, c[i]), q = At(mesh, c[(i + 1) % c.size()]);
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    return Unit(n);
}

// The faces of the mesh that no other element's face covers.
bme_FEMFaceList FreeFaces(const bme_Mesh* mesh) {
    bme_FEMFaceList free(mesh);
    free.SetAll();
    free.SetFree();
    return free;
}

}  // namespace

bmg_HitRecord::bmg_HitRecord(const gdy_CompositeHitCTX& context, std::uint32_t index, double depth,
                             const g3d_Point& point)
    : m_RecType(gdy_HitRecKindOf(context.hitRecKind, context.compHitCode)),
      m_Type(bmg_CTypeFromCompType(context.compHitCode)),
      m_Instance(context.instanceId),
      m_Index(index),
      m_Side(context.side),
      m_Depth(depth),
      m_Point(point) {}

bmg_HitRecord bmg_GetMeshHitRecord(int kind, std::uint32_t code, const bme_Mesh*, unsigned instanceId) {
    return bmg_HitRecord(kind, instanceId, code);
}

// Unpacks the encoded value: 1411 is 5 x 256 + 128 + 3, so it becomes a record of element 5 with
// the flag set and surface type 103.
bmg_HitRecord bmg_GetMeshSurfHitRecord(const bmg_EncodedSurface& surface, const bme_Mesh*, unsigned instanceId) {
    bmg_HitRecord r(1003, instanceId, surface.Element());
    r.SetSurfType(surface.SurfType());
    r.SetSurfaceFlag(surface.Flag());
    return r;
}

int bmg_CompTypeFromCType(int kind) {
    switch (kind) {
        case 1000: return gdy_COMPHIT_NODES;
        case 1001: return gdy_COMPHIT_ELEMENT_EDGES;
        case 1002: return gdy_COMPHIT_ELEMENT_FACES;
        case 1003: return gdy_COMPHIT_ELEMENTS;
        default: return 0;
    }
}

// Not a strict inverse of bmg_CompTypeFromCType: both element codes become 1003, so an
// all-elements pick turned into a record and back returns as a plain elements pick.
int bmg_CTypeFromCompType(int compHitType) {
    switch (compHitType) {
        case gdy_COMPHIT_NODES: return 1000;
        case gdy_COMPHIT_ELEMENT_EDGES: return 1001;
        case gdy_COMPHIT_ELEMENT_FACES: return 1002;
        case gdy_COMPHIT_ELEMENTS:
        case gdy_COMPHIT_ALL_ELEMENTS: return 1003;
        default: return 0;
    }
}

// The record's index, depth and point are not passed on, so a caller that needs them must carry
// them separately.
void bmg_HitRecordToGdyCompHitCTX(const bmg_HitRecord& record, gdy_CompositeHitCTX& context) {
    context.hitRecKind = record.HitRecType();
    context.compHitCode = bmg_CompTypeFromCType(record.Type());
    context.side = record.SurfType();
    context.instanceId = record.InstanceId();
}

bool bmg_HitRecord::IsBeamHit(const bme_Mesh* mesh) const {
    Element e;
    return RecordElement(*this, mesh, e) && e.shape->DimensionKind() == 1;
}

bool bmg_HitRecord::NeedsSideInfo(const bme_Mesh* mesh) const {
    Element e;
    // Edge records are left out by the kind test, although RecordElement would accept them.
    return (m_Type == 1003 || m_Type == 1002) && RecordElement(*this, mesh, e) && e.shape->DimensionKind() == 2;
}

gru_DirectionArrow bmg_HitRecord::CreateArrow(const gsl_Matrix& transform, const bme_Mesh* mesh,
                                              std::vector<g3d_Point>& points, std::vector<g3d_Vector>& vectors,
                                              bool reverse, double t, bool tangent, bool negate, bool coedgeTangent,
                                              const g3d_Point& defaultPoint) const {
    Vec point{defaultPoint.X(), defaultPoint.Y(), defaultPoint.Z()};
    Vec vector{0, 0, 0};
    // Stays false for the default point, which is therefore returned untransformed.
    bool local = false;  // point and vector are the mesh's, to be transformed
    Element e;
    if (mesh && m_RecType == gdy_HITREC_MESH && m_Type == 1000 && m_Index < mesh->GetNumNodes()) {
        point = At(*mesh, static_cast<int>(m_Index));
        local = true;
    } else if (RecordElement(*this, mesh, e)) {
        if (m_Type == 1003) {
            std::vector<int> corners;
            for (int k = 0; k < e.shape->GetNumCorners(); ++k) corners.push_back(e.row[e.shape->CornerNode(k)]);
            point = Centroid(*mesh, corners);
            local = true;
        } else if (m_Type == 1002) {
            const std::vector<int> c = Corners(e, static_cast<int>(m_Index % 8u));
            if (c.size() >= 3) {
                point = Centroid(*mesh, c);
                vector = Newell(*mesh, c);
                if (m_Side == gdy_SURF_SIDE2) vector = {-vector[0], -vector[1], -vector[2]};
                local = true;
            }
        } else {
            int nodes[shp_Topology::kMaxNodes];
            const int n = e.shape->EdgeConnectivity(e.row, static_cast<int>((m_Index % 32u) / 4u),
                                                    static_cast<int>(m_Index % 4u), nodes);
            if (n >= 2) {
                // The edge's ends are the first and last entries, whatever lies between. With
                // nodes 7, 12, 3 and coedgeTangent off, the ends swap to 3 and 7, so t = 0.25 lies
                // a quarter of the way from node 3 and the tangent points to node 7.
                int a = nodes[0], b = nodes[n - 1];
                if (!coedgeTangent && a > b) std::swap(a, b);
                const Vec pa = At(*mesh, a), pb = At(*mesh, b);
                Vec d{pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
                for (std::size_t i = 0; i < 3; ++i) point[i] = pa[i] + t * d[i];
                d = Unit(d);
                // Negating before the cross product turns the in-plane normal as well as the
                // tangent; the point is already fixed and does not move.
                if (negate) d = {-d[0], -d[1], -d[2]};
                // A tangent (1, 0, 0) gives the normal (0, 1, 0). An edge parallel to z has no
                // such normal and yields a zero vector.
                vector = tangent ? d : Unit(Vec{-d[1], d[0], 0.0});  // (0, 0, 1) x d
                if (m_Side == gdy_SURF_SIDE2) vector = {-vector[0], -vector[1], -vector[2]};
                local = true;
            }
        }
    }
    if (local) {
        const gsl_Point p = transform.Transform(gsl_Point(point[0], point[1], point[2]));
        point = {p.X(), p.Y(), p.Z()};
        if (vector != Vec{0, 0, 0}) {
            const gsl_Vector v = transform.Transform(gsl_Vector(vector[0], vector[1], vector[2]));
            vector = {v.StoredX(), v.StoredY(), v.StoredZ()};
        }
    }
    // Comes after the side 107 reversal, so the two cancel when both hold.
    if (reverse) vector = {-vector[0], -vector[1], -vector[2]};
    const g3d_Point gp{static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2])};
    const g3d_Vector gv{static_cast<float>(vector[0]), static_cast<float>(vector[1]), static_cast<float>(vector[2])};
    points.push_back(gp);
    vectors.push_back(gv);
    return gru_DirectionArrow(gp, gv);
}

std::vector<std::uint32_t> bmg_IsInterior(const bmg_HitRecord& record, const bme_Mesh* mesh) {
    if (!mesh || record.HitRecType() != gdy_HITREC_MESH) return {};
    const bme_FEMFaceList free = FreeFaces(mesh);
    bool interior = false;
    if (record.Type() == 1000) {
        if (record.Index() >= mesh->GetNumNodes()) return {};
        bme_FEMNodeList onSurface(mesh);
        onSurface.SetFromFaceList(free);
        interior = !onSurface.Test(record.Index());
    } else {
        Element e;
        if (!RecordElement(record, mesh, e)) return {};
        if (record.Type() == 1002) {
            // A face slot the shape lacks must be refused here: it is not among the free faces, so
            // the negated test below would report it as interior.
            if (Corners(e, static_cast<int>(record.Index() % 8u)).size() < 3) return {};
            interior = !free.Test(record.Index());
        } else if (record.Type() == 1003) {
            interior = true;
            for (int f = 0; f < e.shape->GetNumFaces(); ++f)
                if (free.Test(e.index * 8u + static_cast<std::uint32_t>(f))) interior = false;
        } else {
            int nodes[shp_Topology::kMaxNodes];
            if (e.shape->EdgeConnectivity(e.row, static_cast<int>((record.Index() % 32u) / 4u),
                                          static_cast<int>(record.Index() % 4u), nodes) < 2)
                return {};
            // An edge has a separate code in each face that holds it, so testing against one code
            // per surface edge would miss a pick made through another face and call it interior.
            bme_FEMEdgeList surface(mesh);
            free.MakeEdgeList(surface);
            surface.SetNonUnique();  // every face edge with the ends of a surface edge
            interior = !surface.Test(record.Index());
        }
    }
    return interior ? std::vector<std::uint32_t>{record.Index()} : std::vector<std::uint32_t>{};
}
