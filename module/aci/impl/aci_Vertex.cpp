#include "aci/impl/aci_Vertex.h"

#include "kernel/entity_list.h"
#include "kernel/topology.h"

int aci_Vertex::GetEdges(VERTEX* vertex, ENTITY_LIST& list) {
    if (!vertex) return list.count();
    for (int i = 0; i < vertex->count_edges(); ++i) list.add(vertex->edge(i));
    for (int i = 0; i < list.count(); ++i) {
        ENTITY* e = list[i];
        if (!is_EDGE(e)) continue;
        EDGE* edge = static_cast<EDGE*>(e);
        if (edge->start() != vertex && edge->end() != vertex) continue;   // not round this vertex
        COEDGE* first = edge->coedge();
        COEDGE* c = first;
        while (c) {
            // The neighbouring coedge at the vertex: the previous one where the coedge starts
            // there, the next one otherwise.
            COEDGE* neighbour = c->start() == vertex ? c->previous() : c->next();
            if (neighbour && neighbour->edge()) list.add(neighbour->edge());
            c = c->partner();
            if (c == first) break;
        }
    }
    return list.count();
}
