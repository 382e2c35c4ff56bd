/*
 * Answers questions about a vertex by passing its kernel pointer to aci_Vertex or to the kernel
 * class itself. Each function wraps its work in a lambda run by one of two guards, aci_CaxF or
 * aci_CaxN, and the lambda's 0 or 1 is the status handed to that guard. Null out pointers are
 * mostly tolerated, so a caller can ask for the status alone.
 */
#include "aci/impl/aci_caxVertex.h"

#include "aci/impl/aci_Vertex.h"
#include "aci/impl/aci_caxGuard.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

int cax_Vertex_GetPoint(cax_VERTEX* vertex, cax_Point* out) {
    return aci_CaxF([&] {
        if (!AcisOrNull(vertex)) return 1;
        aci_Vertex::GetPoint(AcisOrNull(vertex), out);
        return 0;
    });
}

int cax_Vertex_Get_Toleranace(cax_VERTEX* vertex, double* out) {
    return aci_CaxF([&] {
        if (!AcisOrNull(vertex)) return 1;
        if (out) *out = AcisOrNull(vertex)->get_tolerance();
        return 0;
    });
}

int cax_Vertex_IsTolerant(cax_VERTEX* vertex) {
    return aci_CaxN([&] { return is_TVERTEX(AcisOrNull(vertex)) ? 0 : 1; });
}

int cax_Vertex_CountCircuits(cax_VERTEX* vertex, int* out) {
    return aci_CaxF([&] {
        const int n = aci_Vertex::CountCircuits(AcisOrNull(vertex));
        if (out) *out = n;
        return 0;
    });
}

int cax_Vertex_GetCoedgeOnCircuit(cax_VERTEX* vertex, int n, cax_COEDGE* out) {
    return aci_CaxN([&] {
        COEDGE* c = aci_Vertex::GetCoedgeOnCircuit(AcisOrNull(vertex), n);
        if (!c) return 1;
        // Written only after a coedge was found, so a caller can step n upwards from 1 and keep
        // the last good handle when status 1 ends the walk.
        if (out) *out = Cax(c);
        return 0;
    });
}

int cax_Vertex_GetFaceHostingVertex(cax_VERTEX* vertex, cax_FACE* out) {
    return aci_CaxN([&] {
        FACE* f = aci_Vertex::GetFaceHostingVertex(AcisOrNull(vertex));
        // Unlike the coedge getter, this overwrites the output with a null handle when there is no
        // face.
        if (out) *out = Cax(f);
        return f ? 0 : 1;
    });
}

int cax_Vertex_GetEdges(cax_VERTEX* vertex, cax_ENTITY_LIST* out) {
    return aci_CaxN([&] {
        ENTITY_LIST edges;
        aci_Vertex::GetEdges(AcisOrNull(vertex), edges);
        // The kernel list is local to the lambda, so its entries have to be transferred to the
        // caller's list before it goes out of scope.
        if (out) Cax(edges, out);
        return 0;
    });
}

int cax_Vertex_GetAngleBetweenEdges(cax_VERTEX* vertex, cax_COEDGE* c1, cax_COEDGE* c2, double* out) {
    return aci_CaxF([&] { return aci_Vertex::GetAngleBetweenEdges(AcisOrNull(vertex), AcisOrNull(c1), AcisOrNull(c2), out) ? 0 : 1; });
}

int cax_Vertex_GetVertexFacets(cax_VERTEX* vertex, cax_DisplayMesh** out) {
    return aci_CaxF([&] {
        cax_DisplayMesh* mesh = aci_Vertex::GetVertexFacets(AcisOrNull(vertex));
        // The mesh is handed over to the caller; with no out pointer nobody could release it, so
        // it is deleted at once.
        if (out)
            *out = mesh;
        else
            cax_DisplayMesh_Delete(mesh);
        return 0;
    });
}
