/*
 * Lines up two edges end to end around a common vertex, comparing vertices by pointer, not by
 * position.
 */
#include "aci/impl/aci_EntityRoutines.h"

#include <utility>

#include "kernel/topology.h"

int aci_OrderEdgeVertices(const EDGE* first, const EDGE* second, aci_EdgeVertices* out) {
    aci_EdgeVertices local{};
    // Without an output record the test still runs on a local one, so the return value stays
    // usable.
    aci_EdgeVertices& r = out ? *out : local;
    r.vertices[0] = first ? first->start() : nullptr;
    r.vertices[1] = first ? first->end() : nullptr;
    r.vertices[2] = second ? second->start() : nullptr;
    r.vertices[3] = second ? second->end() : nullptr;
    if (!first || !second) return 0;

    VERTEX* const s1 = r.vertices[0];
    VERTEX* const e1 = r.vertices[1];
    VERTEX* const s2 = r.vertices[2];
    VERTEX* const e2 = r.vertices[3];
    // The null test keeps two missing vertices from counting as shared.
    if (e1 && e1 == s2) return 1;
    if (s1 && s1 == s2) {
        std::swap(r.vertices[0], r.vertices[1]);
        return 1;
    }
    // Edges A-B and C-B become A, B, B, C.
    if (e1 && e1 == e2) {
        std::swap(r.vertices[2], r.vertices[3]);
        return 1;
    }
    if (s1 && s1 == e2) {
        std::swap(r.vertices[0], r.vertices[1]);
        std::swap(r.vertices[2], r.vertices[3]);
        return 1;
    }
    return 0;
}

bool aci_OrderSharedVertex(const EDGE* first, const EDGE* second, aci_EdgeVertices* out) {
    return aci_OrderEdgeVertices(first, second, out) == 1;
}
