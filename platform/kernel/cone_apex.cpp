/*
 * Compares squared lengths strictly, so a vertex exactly SPAresabs from the apex gives 0;
 * cylinders return before apex() is asked.
 */
#include "kernel/cone_apex.h"

#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"

int cone_apex(const VERTEX* vertex, const cone& c) {
    if (!vertex || !vertex->geometry() || c.cylinder()) return 0;
    const SPAposition apex = c.apex();
    const SPAvector d = vertex->geometry()->coords() - apex;
    return d.len_sq() < SPAresabs * SPAresabs ? 1 : 0;
}
