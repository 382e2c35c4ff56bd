/*
 * Turns the facets that the kernel announces for a face into a cax_Mesh: counts first, then nodes,
 * then polygons that refer to the nodes by the ids handed out. In boundary mode
 * begin_global_mesh_output records the face's coedges before the nodes arrive, and the vertex and
 * edge callbacks add their node indexes to that record. save_global_mesh_output then averages the
 * normals, builds the edge chains, marks cone apexes and finds a point inside the face. Data that
 * does not fit the announcement sets the mesh's `common` to 0 or deletes the mesh, and the later
 * callbacks test MeshUsable() before they touch it.
 */
#include "acm/impl/acm_FacetManager.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Entity.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "acm/impl/acm_VirtualChildBPA.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/cone_apex.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace {

constexpr const char* kFacePointName = "wpj_face_point";
// The search compares each new face node with all the stored ones, so its cost grows with the
// square of the node count. Larger meshes skip it.
constexpr int kMergeSearchLimit = 5000;
const double kTinyLength = std::ldexp(1.0, -126);   // smallest normal single-precision value

// The id is the index itself in pointer form, not an address. Index 0 is therefore a null pointer,
// and the same value is returned when a node cannot be stored.
void* IdOf(int index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index)); }
int IndexOf(void* id) { return static_cast<int>(reinterpret_cast<std::intptr_t>(id)); }

cax_Point ToPoint(const SPAposition& p) { return cax_Point{p.x(), p.y(), p.z()}; }

// The point of the face closest to the foot of `position` on its surface, when that point lies
// within the linear tolerance and classifies as inside the face.
bool InsidePointNear(FACE* face, const cax_Point& position, bool perpendicularFirst, cax_Point* out) {
    cax_Point probe = position;
    if (perpendicularFirst) aci_Face::GetPointPerpendicular(face, position, &probe);
    cax_Point closest = probe;
    // A probe found plainly inside on the way to its closest point needs no classification again.
    bool inside = false;
    // `out` is written only on success, so a caller's earlier value survives a refused probe.
    if (!aci_Face::IsPointWithinTol(face, probe, &closest, &inside)) return false;
    if (!inside && aci_Entity::ClassifyPoint(face, closest) != 0) return false;
    *out = closest;
    return true;
}

void SetMeshFacePoint(cax_Mesh* mesh, const cax_Point& p) {
    mesh->refPoint = p;
    mesh->refPointSet = 1;
}

void Normalise(float* v) {
    // Summed in double, since squares of small or large floats could leave the single-precision
    // range. Vectors shorter than the limit keep their value instead of being divided by almost
    // nothing.
    const double len = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (len < kTinyLength) return;
    for (int k = 0; k < 3; ++k) v[k] = static_cast<float>(v[k] / len);
}

}  // namespace

// --- boundary record
acm_FacetBoundaryNodes::acm_FacetBoundaryNodes(int count) : edgeNodes(nullptr), edgeCount(count > 0 ? count : 0) {
    // One node list per coedge slot, owned by this record and freed in the destructor. A negative
    // count is treated as 0 and allocates nothing.
    if (edgeCount > 0) {
        edgeNodes = new aci_DynArray<int>*[edgeCount];
        for (int i = 0; i < edgeCount; ++i) edgeNodes[i] = new aci_DynArray<int>();
    }
}

acm_FacetBoundaryNodes::~acm_FacetBoundaryNodes() {
    for (int i = 0; i < edgeCount; ++i) delete edgeNodes[i];
    delete[] edgeNodes;
}

// --- manager
acm_FacetManager::acm_FacetManager(int mode) : m_mode(mode), m_mergeTol(mode == 3 ? 0.001 : 1e-6) {}

acm_FacetManager::~acm_FacetManager() { FreeBoundaryNodes(); }

void acm_FacetManager::FreeBoundaryNodes() {
    delete m_boundary;
    m_boundary = nullptr;
}

void acm_FacetManager::SetMesh(cax_Mesh* mesh) {
    m_mesh = mesh;
    // Setting a mesh leaves the counters alone, while null also resets them and ends boundary
    // mode. The mesh held before is not deleted here; DeleteMesh does that.
    if (mesh) return;
    m_storedNodes = 0;
    m_triangles = 0;
    m_faceFirstTriangle.clear();
    m_boundaryEdges = 0;
    m_boundaryMode = false;
    FreeBoundaryNodes();
}

void acm_FacetManager::DeleteMesh() {
    cax_Mesh_Delete(m_mesh);
    m_mesh = nullptr;
}

void acm_FacetManager::announce_counts(int npoly, int nnode, int npolynode) {
    m_mergedNodes = 0;
    // With triangles and quads only, this is the number of quads. It is computed in 64 bits so
    // that the product cannot overflow.
    const long long excess = static_cast<long long>(npolynode) - 3LL * npoly;
    // Quads, and nodes without any polygon, are accepted only in boundary mode.
    const bool reject = npoly < 0 || nnode < 0 || npoly + nnode == 0 || (npoly == 0 && !m_boundaryMode) ||
                        excess < 0 || (excess > 0 && !m_boundaryMode);
    if (reject) {
        if (m_mesh) m_mesh->common = 0;
        return;
    }
    m_announcedNodes = nnode;
    // A mesh that is already set is filled as it is, with the sizes it was made with.
    if (m_mesh) return;
    m_mesh = static_cast<cax_Mesh*>(mem_Malloc(sizeof(cax_Mesh)));
    // Each quad needs two triangles. 10 polygons with 32 corners hold 2 quads, and 32 - 20 = 12
    // elements: 8 triangles and 4 halves.
    cax_Mesh_Init(m_mesh, nnode, npolynode - 2 * npoly, m_boundaryEdges);
}

int acm_FacetManager::StoreNode(const SPAposition& X, const double* normal, int kind, void* owner,
                                const double* param) {
    if (m_storedNodes >= m_mesh->nodeCount) {
        // More nodes than announced: the mesh cannot hold them.
        m_mesh->common = 0;
        return -1;
    }
    const double pos[3] = {X.x(), X.y(), X.z()};
    // Nodes are numbered in the order of storing, and this index is what the triangles, the chains
    // and the returned ids refer to.
    const int index = m_storedNodes++;
    cax_Mesh_SetNativeNode(m_mesh, index, pos, normal, nullptr, kind, owner, param);
    return index;
}

void* acm_FacetManager::announce_global_node(int inode, VERTEX* vertex, const SPAposition& X) {
    if (!MeshUsable()) return IdOf(0);
    const int id = StoreNode(X, nullptr, 0, aci_BackPointer::GetGC(vertex, false), nullptr);
    if (id < 0) return IdOf(0);
    if (m_boundaryMode && m_boundary) {
        // The two lists run in parallel, so BuildEdgeChains can find a vertex in one and read its
        // node from the other.
        m_boundary->vertices.Append(vertex);
        m_boundary->vertexNodes.Append(id);
    }
    return IdOf(id);
}

void* acm_FacetManager::announce_global_node(int inode, EDGE* edge, const SPAposition& X, double t) {
    if (!MeshUsable()) return IdOf(0);
    void* owner = nullptr;
    COEDGE* coedge = edge ? edge->coedge() : nullptr;
    // A virtual child edge takes its owner from acm_VirtualChildBPA. Outside boundary mode the
    // mesh is dropped when there is none, while in boundary mode the node is stored without an
    // owner.
    if (edge && aci_IsChildVirtTopoSingle(edge)) {
        owner = acm_VirtualChildBPA::GetBP(coedge);
        if (!owner && !m_boundaryMode) {
            DeleteMesh();
            return IdOf(0);
        }
    } else {
        owner = aci_BackPointer::GetGC(coedge, false);
    }
    const int id = StoreNode(X, nullptr, 1, owner, &t);
    if (id < 0) return IdOf(0);
    if (m_boundaryMode && m_boundary) {
        // Nodes are added in the order they are announced, which may run against the edge.
        // BuildEdgeChains sorts that out from their parameters.
        const int k = m_boundary->edges.Find(edge);
        if (k >= 0) m_boundary->edgeNodes[k]->Append(id);
    }
    return IdOf(id);
}

void* acm_FacetManager::announce_global_node(int inode, FACE* face, const SPAposition& X, const SPApar_pos& uv) {
    if (!MeshUsable()) return IdOf(0);
    if (m_boundaryMode) {
        ++m_faceNodes;
        if (!m_mesh->refPointSet) {
            // A face node well inside the parameter ranges is a candidate for the face point.
            double ulow = 0, uhigh = 0, vlow = 0, vhigh = 0;
            aci_Face::GetSurfaceRange(face, &ulow, &uhigh, &vlow, &vhigh);
            const double u = uv.u, v = uv.v;
            if (!aci_Face::IsSingularU(face, u) && !aci_Face::IsSingularV(face, v)) {
                // The margin is a thousandth of the range: for u from 0 to 10, nodes within 0.01
                // of either end are passed over. The first node that also proves to be inside the
                // face wins, and later ones are not tried.
                const float du = static_cast<float>(0.001 * (uhigh - ulow));
                const float dv = static_cast<float>(0.001 * (vhigh - vlow));
                if (std::fabs(u - ulow) >= du && std::fabs(uhigh - u) >= du && std::fabs(v - vlow) >= dv &&
                    std::fabs(vhigh - v) >= dv) {
                    cax_Point p{};
                    if (InsidePointNear(face, ToPoint(X), true, &p)) SetMeshFacePoint(m_mesh, p);
                }
            }
        }
    }
    if ((m_mode == 2 || m_mode == 3) && m_announcedNodes <= kMergeSearchLimit) {
        // Mode 3 joins nodes closer than 0.001, mode 2 those closer than 1e-6. Squared distances
        // are compared, which saves a root for each stored node.
        const double tolSq = m_mergeTol * m_mergeTol;
        for (int i = 0; i < m_storedNodes; ++i) {
            const float* q = m_mesh->positions + 3 * i;
            const double dx = X.x() - q[0], dy = X.y() - q[1], dz = X.z() - q[2];
            if (dx * dx + dy * dy + dz * dz < tolSq) {
                ++m_mergedNodes;
                // The polygon gets the index of the node already stored, so no new node is made
                // and the two places share one.
                return IdOf(i);
            }
        }
    }
    double normal[3] = {0, 0, 0};
    const SURFACE* surf = face ? face->geometry() : nullptr;
    // On an ordinary planar face the normal stays zero here. Other faces, and virtual children
    // even when planar, get the surface normal, turned round when the face is reversed.
    if (surf && !(is_plane(&surf->equation()) && !aci_IsChildVirtTopoSingle(face))) {
        SPAunit_vector n = surf->equation().eval_normal(uv);
        if (face->sense() == REVERSED) n = -n;
        normal[0] = n.x();
        normal[1] = n.y();
        normal[2] = n.z();
    }
    const int id = StoreNode(X, normal, 2, aci_BackPointer::GetGC(face, false), nullptr);
    return IdOf(id < 0 ? 0 : id);
}

void acm_FacetManager::start_indexed_polygon(int ipoly, int npolynode, int ishare) {
    if (!MeshUsable()) return;
    // Any other number of corners has no rule for division into triangles, so the whole mesh is
    // given up.
    if (npolynode != 3 && npolynode != 4) {
        DeleteMesh();
        return;
    }
    if (m_triangles >= m_mesh->elementCount) {
        m_mesh->common = 0;
        return;
    }
    // The corners stay at -1 until their nodes are announced, and AverageNormals skips triangles
    // with such corners.
    cax_Mesh_SetElement(m_mesh, m_triangles, -1, -1, -1);
    ++m_triangles;
}

void acm_FacetManager::announce_indexed_polynode(int ipoly, int i, void* pnode) {
    if (!MeshUsable() || m_triangles == 0) return;
    const int node = IndexOf(pnode);
    // The triangle begun last. It is still the first half of a quad when the fourth corner
    // arrives.
    int* current = m_mesh->elements + 3 * (m_triangles - 1);
    if (i >= 0 && i <= 2) {
        current[i] = node;
    } else if (i == 3) {
        if (m_triangles >= m_mesh->elementCount) {
            m_mesh->common = 0;
            return;
        }
        const int a = current[0], c = current[2];
        // Corners 4, 5, 6, 7 become the triangles 4, 5, 6 and 6, 7, 4, which share the diagonal
        // and turn the same way.
        cax_Mesh_SetElement(m_mesh, m_triangles, c, node, a);
        ++m_triangles;
    }
}

void acm_FacetManager::begin_global_mesh_output(ENTITY* entity) {
    // Outside boundary mode one mesh can take several faces, and this index tells where the
    // triangles of each begin.
    if (!m_boundaryMode && is_FACE(entity)) m_faceFirstTriangle.push_back(m_triangles);
    if (!m_boundaryMode || !is_FACE(entity)) return;
    ENTITY_LIST coedges;
    aci_Face::GetCoedges(static_cast<FACE*>(entity), coedges);
    m_boundaryEdges = coedges.iteration_count();
    FreeBoundaryNodes();
    // The order of the coedges fixes the slot number k, which the coedges, edges, node lists and
    // the mesh's edge data all share.
    m_boundary = new acm_FacetBoundaryNodes(m_boundaryEdges);
    for (ENTITY* e : coedges) {
        COEDGE* ce = static_cast<COEDGE*>(e);
        m_boundary->coedges.Append(ce);
        m_boundary->edges.Append(ce->edge());
    }
    // A mesh made before the coedges were known gets its edge slots now.
    if (m_mesh && m_mesh->edgeCount != m_boundaryEdges) cax_DisplayMesh_InitEdgeData(m_mesh, m_boundaryEdges);
}

void acm_FacetManager::AverageNormals() {
    const int n = m_mesh->nodeCount;
    if (n <= 0) return;
    int* uses = static_cast<int*>(mem_Malloc(sizeof(int) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) uses[i] = 0;
    const float* P = m_mesh->positions;
    for (int t = 0; t < m_mesh->elementCount; ++t) {
        const int* c = m_mesh->elements + 3 * t;
        if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= n || c[1] >= n || c[2] >= n) continue;
        const float* p0 = P + 3 * c[0];
        const float* p1 = P + 3 * c[1];
        const float* p2 = P + 3 * c[2];
        double a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            // a and b run from two corners to the middles of the opposite sides. Their cross
            // product is three quarters of that of the triangle's sides, so it has the same
            // direction: the corners (0,0,0), (1,0,0), (0,1,0) give (0,0,0.75), which becomes
            // (0,0,1).
            a[k] = 0.5 * (double(p1[k]) + p2[k]) - p0[k];
            b[k] = 0.5 * (double(p0[k]) + p2[k]) - p1[k];
        }
        float nrm[3] = {static_cast<float>(a[1] * b[2] - a[2] * b[1]), static_cast<float>(a[2] * b[0] - a[0] * b[2]),
                        static_cast<float>(a[0] * b[1] - a[1] * b[0])};
        Normalise(nrm);
        for (int j = 0; j < 3; ++j) {
            float* dst = m_mesh->normals + 3 * c[j];
            // The unit normals are added to what the array already holds, and each triangle weighs
            // the same whatever its size.
            for (int k = 0; k < 3; ++k) dst[k] += nrm[k];
            ++uses[c[j]];
        }
    }
    for (int i = 0; i < n; ++i) {
        // A node that no complete triangle uses keeps the normal it had.
        if (uses[i] == 0) continue;
        float* v = m_mesh->normals + 3 * i;
        for (int k = 0; k < 3; ++k) v[k] /= static_cast<float>(uses[i]);
        Normalise(v);
    }
    mem_Free(uses);
}

void acm_FacetManager::BuildEdgeChains() {
    acm_FacetBoundaryNodes& b = *m_boundary;
    // The mesh and the record may have different numbers of slots, and only those present in both
    // are filled.
    const int slots = m_mesh->edgeCount < b.edgeCount ? m_mesh->edgeCount : b.edgeCount;
    for (int k = 0; k < slots; ++k) {
        COEDGE* coedge = static_cast<COEDGE*>(b.coedges[k]);
        EDGE* edge = static_cast<EDGE*>(b.edges[k]);
        if (!edge) continue;
        const int vs = b.vertices.Find(edge->start());
        int ve = edge->start() == edge->end() ? vs : b.vertices.Find(edge->end());
        // An end whose vertex was never announced is written into the chain as -1.
        const int startNode = vs >= 0 ? b.vertexNodes[vs] : -1;
        const int endNode = ve >= 0 ? b.vertexNodes[ve] : -1;
        const aci_DynArray<int>& list = *b.edgeNodes[k];
        const int m = list.Count();
        bool againstEdge = false;
        if (startNode != endNode && m > 1) {
            const double first = m_mesh->nativeParams[list[0]];
            const double last = m_mesh->nativeParams[list[m - 1]];
            // Rising parameters on a reversed edge, or falling ones on a forward edge, mean that
            // the nodes run against the edge. For parameters 0.2 to 0.8 on a reversed edge the
            // list is read backwards. One inner node, or the same node at both ends, leaves the
            // order as it is.
            againstEdge = (first < last && edge->sense() == REVERSED) || (first > last && edge->sense() == FORWARD);
        }
        // Room for the inner nodes and the two ends, so an edge without inner nodes still gets a
        // chain of two.
        int* chain = cax_DisplayMesh_SetEdgeData(m_mesh, k, m + 2, coedge);
        if (!chain) continue;
        // The edge's nodes in the edge's direction.
        auto along = [&](int j) { return againstEdge ? list[m - 1 - j] : list[j]; };
        // The chain follows the coedge. With start 1, end 2 and inner nodes 5, 6, 7 along the
        // edge, a forward coedge gives 1, 5, 6, 7, 2 and a reversed one 2, 7, 6, 5, 1.
        if (coedge->sense() == FORWARD) {
            chain[0] = startNode;
            for (int j = 0; j < m; ++j) chain[1 + j] = along(j);
            chain[m + 1] = endNode;
        } else {
            chain[0] = endNode;
            for (int j = 0; j < m; ++j) chain[1 + j] = along(m - 1 - j);
            chain[m + 1] = startNode;
        }
    }
}

void acm_FacetManager::MarkConeApexes(FACE* face) {
    const SURFACE* surf = face->geometry();
    if (!surf || std::string(surf->equation().type_name()) != "cone") return;
    const cone& c = static_cast<const cone&>(surf->equation());
    // The kernel also keeps cylinders as cones, and a cylinder has no apex to mark.
    if (c.cylinder()) return;
    bool anyVertex = false;
    for (int i = 0; i < m_boundary->vertices.Count(); ++i) {
        if (cone_apex(static_cast<VERTEX*>(m_boundary->vertices[i]), c) != 1) continue;
        const int node = m_boundary->vertexNodes[i];
        if (node >= 0 && node < m_mesh->nodeCount) m_mesh->nodeFlags[node] = 1;
        m_mesh->hasSingular = 1;
        anyVertex = true;
    }
    // Positions are compared only when no vertex sits at the apex. Nodes within 1e-6 of it are
    // then marked, as 1e-12 is the squared distance.
    if (anyVertex) return;
    const SPAposition apex = c.apex();
    for (int i = 0; i < m_mesh->nodeCount; ++i) {
        const float* p = m_mesh->positions + 3 * i;
        const double dx = p[0] - apex.x(), dy = p[1] - apex.y(), dz = p[2] - apex.z();
        if (dx * dx + dy * dy + dz * dz < 1e-12) {
            m_mesh->nodeFlags[i] = 1;
            m_mesh->hasSingular = 1;
        }
    }
}

void acm_FacetManager::save_global_mesh_output(ENTITY* entity) {
    if (!m_boundaryMode || !MeshUsable() || !is_FACE(entity)) return;
    FACE* face = static_cast<FACE*>(entity);
    AverageNormals();
    if (m_boundary) {
        BuildEdgeChains();
        MarkConeApexes(face);
    }
    // Must run before the counters are cleared, because the choice of candidates depends on
    // m_faceNodes.
    FindFacePoint(face);
    m_triangles = 0;
    m_boundaryEdges = 0;
    m_faceNodes = 0;
    FreeBoundaryNodes();
}

void acm_FacetManager::FindFacePoint(FACE* face) {
    if (!m_boundaryMode || !m_mesh || !face) return;
    bool f[4] = {false, false, false, false};
    if (aci_Face::HasSingularity(face, &f[0], &f[1], &f[2], &f[3])) m_mesh->hasSingular = 1;
    // The sources are tried from cheap to costly: the point already in the mesh, the one stored on
    // the face, then the triangle centroids and finally the isolines. A point found is also stored
    // on the face, so a later mesh can take it over without a search.
    if (m_mesh->refPointSet) {
        const cax_Point& p = m_mesh->refPoint;
        acm_SetFacePointAttrib(SPAposition(p.x, p.y, p.z), face);
        return;
    }
    SPAposition stored;
    if (acm_GetFacePointAttrib(&stored, face)) {
        SetMeshFacePoint(m_mesh, ToPoint(stored));
        return;
    }
    bool found = false;
    cax_Point point{};
    const SURFACE* surf = face->geometry();
    const char* typeName = surf ? surf->equation().type_name() : "";
    // Centroids are left out for spheres and for this blend surface, and for faces with tolerant
    // coedges once face nodes were counted. Such faces go straight to the isolines.
    const bool centroids = m_mesh->elementCount > 0 && (m_faceNodes == 0 || !aci_Face::HasTolerantCoedges(face)) &&
                           !(surf && is_sphere(&surf->equation())) &&
                           std::string(typeName) != "rbblnsur-spline";
    if (centroids) {
        for (int t = 0; t < m_mesh->elementCount && !found; ++t) {
            cax_Point c{};
            cax_DisplayMesh_GetElementCentroid(&c, m_mesh, t);
            found = InsidePointNear(face, c, true, &point);
        }
    }
    if (!found) {
        aci_DynArray<int> counts;
        aci_DynArray<void*> points;
        aci_Face::GetIsolineFacets(face, 2, counts, points);
        int at = 0;
        for (int l = 0; l < counts.Count() && !found; ++l) {
            // The points of all isolines lie one after another: counts 3 and 4 mean that the
            // second line begins at point 3, and `at` moves on by n even when a line gave nothing.
            const int n = counts[l];
            for (int s = 0; s + 1 < n; ++s) {
                const double* a = static_cast<const double*>(points[at + s]);
                const double* b = static_cast<const double*>(points[at + s + 1]);
                const cax_Point mid{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
                cax_Point closest{};
                if (!aci_Face::ClosestPoint(face, mid, &closest)) continue;
                cax_Point onFace{};
                bool inside = false;
                if (!aci_Face::IsPointWithinTol(face, closest, &onFace, &inside)) continue;
                if (inside || aci_Entity::ClassifyPoint(face, closest) == 0) {
                    point = closest;
                    found = true;
                }
                // Segments without a close enough point are passed over, but the first one that
                // reaches the inside test ends its line, whatever the answer.
                break;
            }
            at += n;
        }
        // The points are owned here and freed one by one, after the search has stopped using them.
        for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    }
    if (!found) return;
    SetMeshFacePoint(m_mesh, point);
    acm_SetFacePointAttrib(SPAposition(point.x, point.y, point.z), face);
}

// --- installation and the face point attribute
bool acm_InstallFacetManager() {
    // One manager is created at the first call and kept for good, so a repeated call, also after a
    // failure, hands the same object to the kernel. Mode 1 never merges nodes.
    static acm_FacetManager* installed = nullptr;
    if (!installed) installed = new acm_FacetManager(1);
    outcome result = aci_InCallFrame([&] { return api_set_mesh_manager(installed); });
    if (!result.ok()) {
        aci_StoreAcisError(result.error_number());
        return false;
    }
    return true;
}

void acm_SetFacePointAttrib(const SPAposition& point, ENTITY* entity) {
    if (!entity) return;
    ATTRIB_GEN_NAME* attrib = nullptr;
    // An existing position attribute is overwritten, so that repeated meshing does not pile up
    // attributes on the face.
    if (api_find_named_attribute(entity, kFacePointName, attrib).ok() && attrib && is_ATTRIB_GEN_POSITION(attrib)) {
        static_cast<ATTRIB_GEN_POSITION*>(attrib)->set_value(point);
        return;
    }
    // A split, merge or transform drops the point, since it may then no longer lie inside the
    // face. A copy of the face keeps it.
    api_add_generic_named_attribute(entity, kFacePointName, point, SplitLose, MergeLose, TransLose, CopyCopy);
}

bool acm_GetFacePointAttrib(SPAposition* point, const ENTITY* entity) {
    if (!entity) return false;
    ATTRIB_GEN_NAME* attrib = nullptr;
    if (!api_find_named_attribute(entity, kFacePointName, attrib).ok() || !attrib ||
        !is_ATTRIB_GEN_POSITION(attrib))
        return false;
    // `point` may be null when only the presence of the attribute matters, and it stays untouched
    // when there is none.
    if (point) *point = static_cast<ATTRIB_GEN_POSITION*>(attrib)->value();
    return true;
}
