// The small pieces the construction calls share (api_construct.cpp, api_construct_wires.cpp).
// Private to the kernel.
#pragma once

#include "kernel/geom/spa_values.h"
#include "kernel/topology.h"

namespace construct_parts {

// A new vertex at p.
VERTEX* new_vertex(const SPAposition& p);

// A straight edge between two vertices (range from 0 to the distance); a kernel error when
// they coincide.
EDGE* line_edge(VERTEX* a, VERTEX* b);

}  // namespace construct_parts
