#pragma once
// Walks over coedge rings and chains, shared by the converter, the queries and the modelling
// operations. Each coedge is given once, whatever the links look like (a damaged ring that
// loops back into itself ends the walk instead of running on).

#include <vector>

class COEDGE;
class WIRE;

// The coedges from start along next, until the walk ends (null) or comes back to a coedge
// already given (a loop's ring, or the end of an open wire, which points at itself).
std::vector<COEDGE*> coedge_ring(COEDGE* start);

// The coedges of the loop ring or wire chain that start lies on, in order. An open chain is
// first followed back along previous to its beginning; for a ring the walk begins next to
// start and ends at start.
std::vector<COEDGE*> coedge_chain(COEDGE* start);

// The coedges of a wire in chain order: an open wire from its first coedge (followed back along
// previous from the wire's coedge), a closed one round from the wire's own coedge.
std::vector<COEDGE*> wire_coedges(WIRE* w);
