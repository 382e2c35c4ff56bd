/*
 * Answers questions about one kernel vertex: its position, tolerance, display mark and the edges
 * meeting at it. The geometric queries derive the vertex handle afresh from the component's kernel
 * entity and fall back to a neutral result when there is none. Neighbours are found by asking the
 * kernel for edges or circuits and following back pointers from their coedges to interface
 * objects. The display mesh is cached, and is reused only while the kernel still records that same
 * mesh as valid.
 */
#include "gml/impl/gml_VertexGI.h"

#include <vector>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "aci/impl/aci_caxVertex.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"

gml_VertexGI::gml_VertexGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_VertexGI::~gml_VertexGI() = default;

gml_GeometricComponent* gml_VertexGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    return FinishClone(new gml_VertexGI(model, entity));
}

void gml_VertexGI::GetCoords(gsl_Point& p) const {
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    cax_Point out{0, 0, 0};
    if (v.vertex) cax_Vertex_GetPoint(&v, &out);
    p.Set(out.x, out.y, out.z);
}

int gml_VertexGI::CountCircuits() const {
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    int n = 0;
    // A failed call must not leave a partial count behind, since CircuitCoedges sizes its array by
    // this number.
    if (v.vertex && cax_Vertex_CountCircuits(&v, &n) != 0) n = 0;
    return n;
}

cax_DisplayMesh* gml_VertexGI::GetFacets(bool recompute) {
    cax_ENTITY self = CaxRepresentation();
    if (!self.entity) return nullptr;
    int state = 0, attempted = 0;
    void* held = nullptr;
    cax_Face_FacetingIsValid(&self, &state, &attempted, &held);
    if (cax_DisplayMesh* mine = GetDisplayMesh()) {
        if (held != mine) {
            // A null here means the kernel dropped its mesh, an ordinary reason to rebuild. A
            // different mesh is unexpected, hence the assertion, but the cached one is discarded
            // in both cases.
            if (held) cax_Assert(0);
            RemoveFacets();
        } else if (!recompute) {
            return mine;
        } else {
            RemoveFacets();
        }
    }
    cax_VERTEX v = CaxVertexFromEntity(self.entity);
    cax_DisplayMesh* mesh = nullptr;
    cax_Vertex_GetVertexFacets(&v, &mesh);
    if (!mesh) return nullptr;
    // The kernel has to accept the mesh before this object keeps it. On refusal the mesh still
    // belongs to this function, which deletes it.
    if (cax_Face_SetFacetingValid(&self, mesh) != 0) {
        cax_DisplayMesh_Delete(mesh);
        return nullptr;
    }
    SetDisplayMesh(mesh);
    return mesh;
}

const gml_CoedgeGI** gml_VertexGI::Coedges(int& n) const {
    n = 0;
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    if (!v.vertex) return nullptr;
    cax_ENTITY_LIST edges{nullptr, 0};
    cax_Vertex_GetEdges(&v, &edges);
    std::vector<const gml_CoedgeGI*> found;
    for (int i = 0; i < edges.count; ++i) {
        cax_EDGE e = CaxEdgeFromEntity(edges.items[i]);
        cax_ENTITY_LIST coedges{nullptr, 0};
        cax_Edge_GetCoedges(&e, &coedges);
        for (int k = 0; k < coedges.count; ++k) {
            const auto* c = dynamic_cast<const gml_CoedgeGI*>(GetFromBackPointer(CaxEntity(coedges.items[k]), false));
            bool seen = false;
            for (const gml_CoedgeGI* f : found) seen = seen || f == c;
            // Only identical interface objects are merged, so an edge with two coedges contributes
            // both. The result follows the kernel's edge order, then the coedge order within each
            // edge.
            if (c && !seen) found.push_back(c);
        }
        // This list is filled anew for each edge, so it is released inside the loop.
        cax_ClearEntityList(&coedges);
    }
    cax_ClearEntityList(&edges);
    if (found.empty()) return nullptr;
    auto** array = static_cast<const gml_CoedgeGI**>(mem_Malloc(sizeof(gml_CoedgeGI*) * found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) array[i] = found[i];
    n = static_cast<int>(found.size());
    return array;
}

int gml_VertexGI::CircuitCount() const { return CountCircuits(); }

gml_CoedgeGI** gml_VertexGI::CircuitCoedges(int& count) const {
    count = 0;
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    const int circuits = v.vertex ? CountCircuits() : 0;
    if (circuits <= 0) return nullptr;
    // One slot per circuit is the upper bound. Circuits without a usable coedge are skipped and
    // the rest close up: if the second of 3 circuits has none, count is 2 and array[1] belongs to
    // circuit 3.
    auto** array = static_cast<gml_CoedgeGI**>(mem_Malloc(sizeof(gml_CoedgeGI*) * static_cast<std::size_t>(circuits)));
    for (int i = 1; i <= circuits; ++i) {
        cax_COEDGE c{nullptr};
        if (cax_Vertex_GetCoedgeOnCircuit(&v, i, &c) != 0 || !c.coedge) continue;
        if (auto* gc = dynamic_cast<gml_CoedgeGI*>(GetFromBackPointer(CaxEntity(c), false))) array[count++] = gc;
    }
    if (count == 0) {
        mem_Free(array);
        return nullptr;
    }
    return array;
}

bool gml_VertexGI::GetAngleBetweenEdges(const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, double& angle) const {
    angle = 0.0;
    if (!c1 || !c2) return false;
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    cax_COEDGE k1 = CaxCoedgeFromEntity(c1->CaxRepresentation().entity);
    cax_COEDGE k2 = CaxCoedgeFromEntity(c2->CaxRepresentation().entity);
    if (!v.vertex || !k1.coedge || !k2.coedge) return false;
    // The kernel writes to a local, so a failing call leaves the caller's angle at 0.
    double a = 0.0;
    if (cax_Vertex_GetAngleBetweenEdges(&v, &k1, &k2, &a) != 0) return false;
    angle = a;
    return true;
}

bool gml_VertexGI::IsTolerant(double& tol) const {
    tol = 0.0;
    cax_VERTEX v = CaxVertexFromEntity(CaxRepresentation().entity);
    // A result of 0 is taken as yes here; anything else returns false with tol still 0.
    if (!v.vertex || cax_Vertex_IsTolerant(&v) != 0) return false;
    cax_Vertex_Get_Toleranace(&v, &tol);
    const double pointTol = gsl_Util::GetTolerance(0);
    // If the geometric tolerance were 0.001, a vertex tolerance of 0.0004 would be raised to 0.001
    // and one of 0.005 kept.
    if (tol < pointTol) tol = pointTol;
    return true;
}
