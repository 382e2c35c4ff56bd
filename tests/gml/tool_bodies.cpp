/*
 * Measures kernel bodies for the tool-geometry tests. Volume and the face and edge counts pass the
 * raw body pointer to the shared fixtures, while the other body measures wrap it as a generic
 * entity for the cax calls. The helpers that walk edges, vertices or faces start from an empty
 * list, let a query fill it, read the items, then clear the list before returning.
 */
#include "tool_bodies.h"

#include <algorithm>
#include <cmath>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxVertex.h"
#include "cax/impl/cax_EntityList.h"
#include "fixtures/body_measures.h"
#include "kernel/bulletin.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace tool_bodies {

// Not a plain query: each call changes kernel state by emptying the history.
std::size_t LiveEntities() {
    kernel_clear_history();   // deleted entities are held by the history until it is cleared
    return kernel_live_entity_count();
}

double Volume(cax_BODY body) { return kernel_fixtures::volume_of(body.body); }

double Area(cax_BODY body) {
    cax_ENTITY e = CaxEntity(body);
    double area = 0.0;
    cax_Entity_GetArea(&e, &area, 1e-9);
    return area;
}

int FaceCount(cax_BODY body) { return kernel_fixtures::count(body.body, topo_filter::FACE); }
int EdgeCount(cax_BODY body) { return kernel_fixtures::count(body.body, topo_filter::EDGE); }

// A cube of side 10 has 12 edges and gives 120.
double EdgeLength(cax_BODY body) {
    cax_ENTITY e = CaxEntity(body);
    cax_ENTITY_LIST edges{nullptr, 0};
    cax_Entity_GetEdges(&e, &edges);
    double total = 0.0;
    for (int i = 0; i < edges.count; ++i) {
        cax_EDGE edge{static_cast<EDGE*>(edges.items[i])};
        double length = 0.0;
        cax_Edge_GetLength(&edge, &length);
        total += length;
    }
    cax_ClearEntityList(&edges);
    return total;
}

bool HasVertexAt(cax_BODY body, double x, double y, double z) {
    cax_ENTITY e = CaxEntity(body);
    cax_ENTITY_LIST vertices{nullptr, 0};
    cax_Entity_GetVertices(&e, &vertices);
    bool found = false;
    for (int i = 0; i < vertices.count && !found; ++i) {
        cax_VERTEX v{static_cast<VERTEX*>(vertices.items[i])};
        cax_Point p{};
        cax_Vertex_GetPoint(&v, &p);
        // The distance is Euclidean and the comparison strict; the first hit ends the loop.
        found = std::hypot(p.x - x, p.y - y, p.z - z) < 1e-9;
    }
    cax_ClearEntityList(&vertices);
    return found;
}

std::vector<double> FaceAreas(cax_BODY body) {
    cax_ENTITY e = CaxEntity(body);
    cax_ENTITY_LIST faces{nullptr, 0};
    cax_Entity_GetFaces(&e, &faces);
    std::vector<double> areas;
    for (int i = 0; i < faces.count; ++i) {
        cax_ENTITY f{faces.items[i]};
        double area = 0.0;
        cax_Entity_GetArea(&f, &area, 1e-9);
        areas.push_back(area);
    }
    cax_ClearEntityList(&faces);
    // Sorting makes the result independent of the order in which the kernel lists the faces.
    std::sort(areas.begin(), areas.end());
    return areas;
}

}  // namespace tool_bodies
