#include "kernel/helpers/coedge_walk.h"

#include <unordered_set>

#include "kernel/topology.h"

std::vector<COEDGE*> coedge_ring(COEDGE* start) {
    std::vector<COEDGE*> out;
    std::unordered_set<COEDGE*> seen;
    for (COEDGE* c = start; c && seen.insert(c).second; c = c->next()) out.push_back(c);
    return out;
}

std::vector<COEDGE*> coedge_chain(COEDGE* start) {
    if (!start) return {};
    std::unordered_set<COEDGE*> seen{start};
    COEDGE* first = start;
    for (COEDGE* c = start->previous(); c && seen.insert(c).second; c = c->previous()) first = c;
    if (first->previous() && seen.count(first->previous()) && first->previous() != start) first = start;
    return coedge_ring(first);
}

std::vector<COEDGE*> wire_coedges(WIRE* w) {
    COEDGE* c = w->coedge();
    std::unordered_set<COEDGE*> seen;
    while (c && c->previous() && c->previous() != c && seen.insert(c).second) c = c->previous();
    if (c && seen.count(c) && c->previous()) c = w->coedge();   // a ring: start anywhere
    return coedge_ring(c);
}
