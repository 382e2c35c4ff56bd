// Vertex queries reached from the flat interface.

#include <cmath>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Vertex.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "kernel/edge_geom.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

// The edges round the vertex as the kernel lists them (a failed query gives none).
void EdgesAround(VERTEX* vertex, ENTITY_LIST& edges) {
    // The outcome is dropped, so a failure shows up as count 0 in CountCircuits and as null in
    // GetCoedgeOnCircuit.
    aci_CallFrame frame;
    api_q_edges_around_vertex(vertex, &edges);
}

bool HasCurve(const ENTITY* e) { return is_EDGE(e) && static_cast<const EDGE*>(e)->geometry(); }

}  // namespace

void aci_Vertex::GetPoint(const VERTEX* vertex, cax_Point* out) {
    if (!vertex || !out) return;
    const SPAposition p = vertex->position();
    *out = cax_Point{p.x(), p.y(), p.z()};
}

int aci_Vertex::CountCircuits(VERTEX* vertex) {
    if (!vertex) return 0;
    ENTITY_LIST edges;
    EdgesAround(vertex, edges);
    int n = 0;
    for (ENTITY* e : edges)
        if (HasCurve(e)) ++n;
    return n;
}

// Valid numbers run from 1 to the result of CountCircuits, since both skip edges without a curve.
// For edges A, B (no curve) and C, n = 2 gives C's coedge, while n = 3 passes the size test and
// still ends in null.
COEDGE* aci_Vertex::GetCoedgeOnCircuit(VERTEX* vertex, int n) {
    if (!vertex || n < 1) return nullptr;
    ENTITY_LIST edges;
    EdgesAround(vertex, edges);
    if (edges.iteration_count() < n) return nullptr;
    int counted = 0;
    for (ENTITY* e : edges) {
        if (!HasCurve(e)) continue;
        if (++counted == n) return static_cast<EDGE*>(e)->coedge();
    }
    return nullptr;
}

// A missing vertex, edge or coedge is handed on as a null coedge, so GetFace has to accept null.
FACE* aci_Vertex::GetFaceHostingVertex(const VERTEX* vertex) {
    const EDGE* edge = vertex ? vertex->edge(0) : nullptr;
    const COEDGE* coedge = edge ? edge->coedge() : nullptr;
    return aci_Coedge::GetFace(coedge);
}

bool aci_Vertex::GetAngleBetweenEdges(const VERTEX* vertex, const COEDGE* c1, const COEDGE* c2, double* angle) {
    if (angle) *angle = 0.0;
    const EDGE* e1 = c1 ? c1->edge() : nullptr;
    const EDGE* e2 = c2 ? c2->edge() : nullptr;
    if (!vertex || !e1 || !e2 || e1 == e2) return false;
    if (!e1->geometry() || !e2->geometry()) return false;
    // d1 leaves the vertex along c1's edge; d2 arrives at it along c2's edge.
    SPAvector d1, d2;
    // The start is tested first, so a closed edge, which starts and ends at the vertex, is judged
    // by its start direction.
    if (e1->start() == vertex)
        d1 = edge_start_dir(e1);
    else if (e1->end() == vertex)
        d1 = -edge_end_dir(e1);
    else
        return false;
    if (e2->start() == vertex)
        d2 = -edge_start_dir(e2);
    else if (e2->end() == vertex)
        d2 = edge_end_dir(e2);
    else
        return false;
    // Both directions run the same way through the vertex: d1 = (1,0,0) and d2 = (0,1,0) give
    // product 0 and an angle of pi/2, and an edge doubling back gives pi.
    const double c = d1 % d2;
    // Rounding can carry the product of two unit directions just past 1 or -1, where acos would
    // give NaN.
    const double a = c > 1.0 ? 0.0 : (c < -1.0 ? M_PI : std::acos(c));
    if (angle) *angle = a;
    return true;
}

cax_DisplayMesh* aci_Vertex::GetVertexFacets(const VERTEX* vertex) {
    if (!vertex) return nullptr;
    // The caller owns the returned mesh. The block comes raw from mem_Malloc, so Init has to run
    // before the node and the reference point are written.
    cax_DisplayMesh* mesh = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    if (!mesh) return nullptr;
    cax_DisplayMesh_Init(mesh, 1, 0, 0);
    const SPAposition p = vertex->position();
    const double pos[3] = {p.x(), p.y(), p.z()};
    const double zero[3] = {0.0, 0.0, 0.0};
    cax_DisplayMesh_SetNode(mesh, 0, pos, zero, zero);
    // The face point is the vertex's position; its flag stays clear.
    mesh->refPoint = cax_Point{pos[0], pos[1], pos[2]};
    return mesh;
}
